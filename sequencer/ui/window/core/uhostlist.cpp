/*
 * Implements a growing list that owns one reference per entry, taken in add and in the copy
 * constructor and given back in the destructor. A static creator lets the class factory make empty
 * lists by interface id.
 */
#include "sequencer/ui/window/core/uhostlist.h"

#include "sequencer/base/objects/metaclass.h"

#include <new>

CMOBJECT_REGISTER(UHostList, CmObject, 0)

namespace {

// Components that know only the interface get a new empty list by its class id.
FUnknown* newHostListInterface() {
    // The cast chooses the IHostList side of the object as the FUnknown handed out.
    return static_cast<IHostList*>(new UHostList);
}

const TUID kHostListClassId = IHostList::iid;
MetaClass hostListById(nullptr, &newHostListInterface, &kHostListClassId, nullptr);

} // namespace

UHostList::UHostList() {
    entries.reserve(kInitialCapacity);
}

UHostList::UHostList(const UHostList& other) : CmObject(other), IHostList(), entries(other.entries) {
    // Copying the vector duplicates only the pointers; without these references the two
    // destructors would release each entry twice for one reference.
    for (FUnknown* entry : entries) entry->addRef();
}

UHostList::~UHostList() {
    for (FUnknown* entry : entries) entry->release();
}

tresult UHostList::queryInterface(const TUID& iid, void** obj) {
    if (iid == IHostList::iid) {
        addRef();
        *obj = static_cast<IHostList*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32 UHostList::count() {
    return static_cast<int32>(entries.size());
}

FUnknown* UHostList::at(int32 index) {
    // Negative values must be refused before the cast to size_t, which would turn them into huge
    // indexes.
    if (index < 0 || index >= count()) return nullptr;
    return entries[static_cast<size_t>(index)];
}

void UHostList::add(FUnknown* entry) {
    if (!entry) return;
    entry->addRef();
    entries.push_back(entry);
}

int32 UHostList::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("UHostList")) return 1;
    const auto& theirs = static_cast<const UHostList*>(other)->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i >= theirs.size()) return 1;
        CmObject* mine = castToCmObject(entries[i]);
        if (!mine) return -1;
        CmObject* their = castToCmObject(theirs[i]);
        if (!their) return 1;
        if (const int32 result = mine->compare(their)) return result;
    }
    return 0;
}

CmObject* UHostList::clone() const {
    return new (std::nothrow) UHostList(*this);
}
