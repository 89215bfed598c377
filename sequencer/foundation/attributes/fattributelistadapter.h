// `FAttributeListAdapter`: gives code that holds only an `FUnknown` access to a sorted by-name
// attribute list member (fattributelist.h) through `IAttributeListAccess`.
//
// Made over the address of another object's member, it works on that member and owns nothing:
// the member's owner keeps it alive longer than the adapter. Made without one, it keeps a member of
// its own and releases its list when destroyed; the class factory makes such adapters under the
// two ids of the interface. Used on the thread of the list's owner; no lock.
#pragma once

#include "sequencer/foundation/attributes/iattributelistaccess.h"

class CmOrderedArray;
class FStringIDAttribute;

class FAttributeListAdapter : public CmObject, public IAttributeListAccess {
public:
    // A null member gives the adapter a list of its own.
    explicit FAttributeListAdapter(CmOrderedArray** member = nullptr);
    FAttributeListAdapter(const FAttributeListAdapter&) = delete;
    FAttributeListAdapter& operator=(const FAttributeListAdapter&) = delete;
    ~FAttributeListAdapter() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    bool setInt(const char8* name, int64 value) override;
    bool getInt(const char8* name, int64& out) override;
    int64 getIntValue(const char8* name) override;
    bool setFloat(const char8* name, double value) override;
    bool getFloat(const char8* name, double& out) override;
    double getFloatValue(const char8* name) override;
    bool setString(const char8* name, const char16* text) override;
    const char16* getString(const char8* name) override;
    bool contains(const char8* name) override;
    bool remove(const char8* name) override;
    bool isEmpty() override;
    int32 enumerate(IAttributeListAccess* visitor) override;
    bool setBinary(const char8* name, const void* data, uint32 size) override;
    const void* getBinaryData(const char8* name, uint32 size) override;
    bool getBinary(const char8* name, const void*& data, uint32& size) override;
    bool setObject(const char8* name, FUnknown* object) override;
    CmObject* getObject(const char8* name) override;

private:
    FStringIDAttribute* find(const char8* name) const;

    CmOrderedArray** member;
    bool ownsMember;
};
