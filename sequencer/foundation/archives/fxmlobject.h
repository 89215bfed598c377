// The archive wrappers of attribute trees: `FXmlObject` (an id: the address the object had when it
// was stored), `FXmlInstance` (class name, id and the object's own attribute tree; the object is
// created by class name the first time somebody asks) and `FXmlReference` (an id standing for an
// instance stored elsewhere in the same tree).
//
// Made when a tree is prepared for storage and when an archive is read; a wrapper with an id
// hashes and compares like the object whose address the id is. An instance owns its object and its
// attributes; a reference owns its instance, unless it is weak: a reference inside the instance's
// own attributes (directly or through other instances) would otherwise keep the instance alive
// for ever. A weak reference never dangles: the instance clears it when it dies, and from then
// on the reference answers null. One thread at a time, with the tree.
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

class FXmlReference;

// An object stored elsewhere, by class name, id and attribute tree; makes the object on demand.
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

    // True when handing target to the object whose restore (from an instance, on this thread)
    // runs now would make target hold itself: target's own restore is still running and every
    // restore from it to the running one belongs to a container, an association or an attribute
    // tree, each of which keeps a reference to what it restores.
    static bool wouldHoldItself(const CmObject* target);

    const char8* getClassName8() const { return className.text8(); }
    // Sets an object that already exists (retained).
    void setObject(CmObject* object);
    CmObject* peekObject() const { return object; }

private:
    friend class FXmlReference;

    CmObject* object = nullptr;
    FAttributes* attributes;
    String className;
    // The weak references to this instance, linked through the references themselves.
    FXmlReference* weakReferences = nullptr;
};

// An id standing for an instance defined elsewhere in the same tree; strong (retains its
// instance) or weak (cleared when the instance dies).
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

    // Null once the instance of a weak reference has died.
    FXmlInstance* getInstance() const { return instance; }
    // Retains the instance (or, weak, registers with it); lets go of an earlier one.
    void setInstance(FXmlInstance* newInstance, bool weak = false);
    // Keeps the same instance without holding it; nothing when unresolved or weak already.
    void makeWeak();
    bool isWeak() const { return weak; }

private:
    friend class FXmlInstance;

    void unlink();

    FXmlInstance* instance = nullptr;
    bool weak = false;
    // The neighbours in the weak list of the instance.
    FXmlReference* previousWeak = nullptr;
    FXmlReference* nextWeak = nullptr;
};
