// `UHostList`: a list of interface pointers that a component loaded at run time can fill and
// hand back to the program. Components make one through the class factory, by the class name
// "UHostList" (the object) or by the class id of `IHostList` (the interface); the program only
// registers the creators. Each entry holds one reference, given back when the list goes away.
// Main thread only; nothing here locks.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class IHostList : public FUnknown {
public:
    // Also the class id under which the class factory makes a new empty list.
    static constexpr TUID iid = makeTUID(0x8E8562D8, 0x67F54576, 0x817561CF, 0xC2B134E3);

    virtual int32 count() = 0;
    // The entry at index (no reference added), null out of range.
    virtual FUnknown* at(int32 index) = 0;
    // Appends with a reference added; null is ignored.
    virtual void add(FUnknown* entry) = 0;

protected:
    ~IHostList() = default;
};

class UHostList : public CmObject, public IHostList {
public:
    CMOBJECT_CLASS(UHostList, CmObject)

    static constexpr int32 kInitialCapacity = 10;

    UHostList();
    // The same entries, each with a reference of its own.
    UHostList(const UHostList& other);
    UHostList& operator=(const UHostList&) = delete;
    ~UHostList() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    int32 count() override;
    FUnknown* at(int32 index) override;
    void add(FUnknown* entry) override;

    // Entry by entry with the entries' own compare, the first difference deciding. Not a list:
    // 1. An entry that is not an object gives -1 on this side, then 1 on the other; missing
    // entries of the other list give 1; a longer other list with equal entries gives 0.
    int32 compare(const CmObject* other) const override;
    CmObject* clone() const override;

private:
    std::vector<FUnknown*> entries;
};
