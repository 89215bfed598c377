// The archive wrappers of attribute trees: `FXmlObject` (an id: the address the object had when it
// was stored), `FXmlInstance` (class name, id and the object's own attribute tree; the object is
// created by class name the first time somebody asks) and `FXmlReference` (an id standing for an
// instance stored elsewhere in the same tree).
//
// Made when a tree is prepared for storage and when an archive is read; a wrapper with an id
// hashes and compares like the object whose address the id is. An instance owns its object and its
// attributes, a reference owns its instance. One thread at a time, with the tree.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class FAttributes;

class FXmlObject : public CmObject {
public:
    FOBJECT_TYPE(FXmlObject, CmObject)

    explicit FXmlObject(uint64 id = 0) : id(id) {}

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override;

    // Not retained.
    virtual CmObject* getObject() = 0;
    virtual FAttributes* getAttributes() = 0;
    virtual bool isClass(const char8* className) = 0;

    uint64 getId() const { return id; }

protected:
    uint64 id;
};

class FXmlInstance : public FXmlObject {
public:
    FOBJECT_TYPE(FXmlInstance, FXmlObject)

    // Takes over the reference to attributes.
    FXmlInstance(uint64 id, const char8* className, FAttributes* attributes);
    FXmlInstance(const FXmlInstance& other);
    FXmlInstance& operator=(const FXmlInstance&) = delete;
    ~FXmlInstance() override;

    CmObject* clone() const override { return new FXmlInstance(*this); }

    // Made on the first call, by class name, and restored from the attributes, which are dropped
    // afterwards. With expectedClass a made object of another type is refused (null, and the
    // instance stays without object). Not retained.
    CmObject* getObject() override { return makeObject(nullptr); }
    CmObject* makeObject(const char8* expectedClass);
    FAttributes* getAttributes() override { return attributes; }
    bool isClass(const char8* name) override;

    const char8* getClassName8() const { return className.text8(); }
    // Sets an object that already exists (retained).
    void setObject(CmObject* object);
    CmObject* peekObject() const { return object; }

private:
    CmObject* object = nullptr;
    FAttributes* attributes;
    String className;
};

class FXmlReference : public FXmlObject {
public:
    FOBJECT_TYPE(FXmlReference, FXmlObject)

    // Retains the instance.
    explicit FXmlReference(FXmlInstance* instance);
    explicit FXmlReference(uint64 id) : FXmlObject(id) {}
    FXmlReference(const FXmlReference& other);
    FXmlReference& operator=(const FXmlReference&) = delete;
    ~FXmlReference() override;

    CmObject* clone() const override { return new FXmlReference(*this); }

    CmObject* getObject() override;
    FAttributes* getAttributes() override;
    bool isClass(const char8* className) override;

    FXmlInstance* getInstance() const { return instance; }
    // Retains the instance; releases an earlier one.
    void setInstance(FXmlInstance* newInstance);

private:
    FXmlInstance* instance = nullptr;
};
