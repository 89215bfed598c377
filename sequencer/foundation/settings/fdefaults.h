// `FDefaults`: one group of the defaults pool (fdefaultpool.h): a name, a version and a sorted
// list of named values (integers, floats, texts, objects and, for the pool's interface layer,
// interfaces), stored as attributes "Group", "Version" and "Values".
//
// The pool owns its groups; a group owns its values. No locking: main thread only, like the pool.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmOrderedArray;
class FAttributes;

class FDefaults : public CmObject {
public:
    FOBJECT_TYPE(FDefaults, CmObject)

    explicit FDefaults(const char8* name = nullptr, int32 version = 0);
    FDefaults(const FDefaults& other);
    FDefaults& operator=(const FDefaults&) = delete;
    ~FDefaults() override;

    // Same name without regard to case.
    bool isEqual(const CmObject* other) const override;
    // Name order without regard to case: the order of the pool's group list.
    int32 compare(const CmObject* other) const override;
    // "Group", "Version" (only when not 0) and the nested set "Values".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new FDefaults(*this); }

    const String& getName() const { return name; }
    int32 getVersion() const { return version; }

    // Set or replace; true when stored.
    bool setInt(const char8* name, int64 value);
    bool setInt(const char8* name, int32 value) { return setInt(name, int64(value)); }
    bool setFloat(const char8* name, double value);
    bool setString(const char8* name, const char16* text);
    bool setString(const char8* name, const char8* text);
    // Takes over the caller's reference; a null object removes the value.
    bool setObject(const char8* name, CmObject* object);

    // Store only when no value of that name exists; false otherwise.
    bool initInt(const char8* name, int64 value);
    bool initInt(const char8* name, int32 value) { return initInt(name, int64(value)); }
    bool initFloat(const char8* name, double value);
    bool initString(const char8* name, const char16* text);
    bool initString(const char8* name, const char8* text);

    bool getInt(const char8* name, int64& out) const;
    bool getInt(const char8* name, int32& out) const;
    // 0 when missing.
    int64 getInt(const char8* name) const;
    bool getFloat(const char8* name, double& out) const;
    double getFloat(const char8* name) const;
    // Null when missing or not a text.
    const char16* getString(const char8* name);
    const char8* getString8(const char8* name);
    // Null when missing or, with a type name, not of that class; no reference added.
    CmObject* getObject(const char8* name, const char8* typeName = nullptr) const;

    bool contains(const char8* name) const;
    bool remove(const char8* name);
    void removeAll();
    bool isEmpty() const;

    // Interface values, for the interface layer of the pool: owned (the caller's reference is
    // taken over); null removes. The getter adds no reference.
    bool setInterface(const char8* name, FUnknown* unknown);
    FUnknown* getInterface(const char8* name) const;

private:
    String name;
    CmOrderedArray* values = nullptr;
    int32 version = 0;
};
