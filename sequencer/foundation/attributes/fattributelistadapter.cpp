/*
 * Gives named get, set, enumerate and binary access to a sorted attribute list that is reached
 * only through the address of a pointer. Setters pass that address on, so the list can come into
 * being on the first write, while lookups and removals pass the pointer as it is and create
 * nothing. Numbers and strings go straight into cells; byte blocks are kept as `CmBuffer` objects
 * and recognised again by their type. Pointers handed out by the getters stay with the list and
 * come without a reference for the caller.
 */
#include "sequencer/foundation/attributes/fattributelistadapter.h"

#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <new>

namespace {

// The class reaches `FUnknown` through two bases, so the cast settles which of them the caller
// gets.
FUnknown* newAttributeList() {
    auto* adapter = new FAttributeListAdapter;
    return static_cast<IAttributeListAccess*>(adapter);
}

// Other modules ask the class factory for an attribute list by interface id.
MetaClass listRecord("", &newAttributeList, &IAttributeListAccess::iid, &CmObject::metaClass);
MetaClass alternativeListRecord("", &newAttributeList, &IAttributeListAccess::kAlternativeIid,
                                &CmObject::metaClass);

// Null for a missing cell, for a cell without an object and for an object of another class, so
// callers need a single test.
CmBuffer* bufferOf(FStringIDAttribute* cell) {
    CmObject* object = cell ? cell->getObject() : nullptr;
    return object && object->isTypeOf("CmBuffer") ? static_cast<CmBuffer*>(object) : nullptr;
}

} // namespace

// Without a member the adapter allocates a pointer of its own, starting at null, so that the other
// methods work through `member` in the same way in both cases.
FAttributeListAdapter::FAttributeListAdapter(CmOrderedArray** member)
    : member(member), ownsMember(member == nullptr) {
    if (ownsMember) this->member = new CmOrderedArray*(nullptr);
}

// A borrowed member is left alone. For an own one the list has to be released before the pointer
// that leads to it is deleted.
FAttributeListAdapter::~FAttributeListAdapter() {
    if (!ownsMember) return;
    if (*member) (*member)->release();
    delete member;
}

// One pointer answers both ids, and the caller gets its own reference with it.
tresult FAttributeListAdapter::queryInterface(const TUID& id, void** obj) {
    if (id == IAttributeListAccess::iid || id == IAttributeListAccess::kAlternativeIid) {
        addRef();
        *obj = static_cast<IAttributeListAccess*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

FStringIDAttribute* FAttributeListAdapter::find(const char8* name) const {
    return findAttributeValue(*member, name);
}

bool FAttributeListAdapter::setInt(const char8* name, int64 value) {
    return setAttributeValueInt(member, name, value, 0);
}

// Tells a missing name from a stored 0, which `getIntValue` can't; `out` keeps its value when the
// name is missing.
bool FAttributeListAdapter::getInt(const char8* name, int64& out) {
    FStringIDAttribute* cell = find(name);
    if (!cell) return false;
    out = cell->getInt();
    return true;
}

int64 FAttributeListAdapter::getIntValue(const char8* name) {
    FStringIDAttribute* cell = find(name);
    return cell ? cell->getInt() : 0;
}

bool FAttributeListAdapter::setFloat(const char8* name, double value) {
    return setAttributeValueFloat(member, name, value, 0);
}

bool FAttributeListAdapter::getFloat(const char8* name, double& out) {
    FStringIDAttribute* cell = find(name);
    if (!cell) return false;
    out = cell->getFloat();
    return true;
}

double FAttributeListAdapter::getFloatValue(const char8* name) {
    FStringIDAttribute* cell = find(name);
    return cell ? cell->getFloat() : 0;
}

// The text is stored as a copy, so the caller's buffer may go away after the call.
bool FAttributeListAdapter::setString(const char8* name, const char16* text) {
    return setAttributeValueString(member, name, text, false, 0);
}

const char16* FAttributeListAdapter::getString(const char8* name) {
    FStringIDAttribute* cell = find(name);
    return cell ? cell->getString16() : nullptr;
}

bool FAttributeListAdapter::contains(const char8* name) {
    return find(name) != nullptr;
}

bool FAttributeListAdapter::remove(const char8* name) {
    return removeAttributeValue(*member, name);
}

bool FAttributeListAdapter::isEmpty() {
    return !*member || (*member)->count() == 0;
}

// Replays number and string cells as set calls on the visitor. The result is the count at the
// start, not the number of calls: an integer, a string and an object cell give two calls and a
// result of 3. A null visitor just gets the count.
int32 FAttributeListAdapter::enumerate(IAttributeListAccess* visitor) {
    CmOrderedArray* list = getOrCreateAttributeList(member);
    if (!list) return 0;
    int32 n = list->count();
    // A visitor may be this very list: the walk ends at the count it started with.
    for (int32 i = 0; visitor && i < n && i < list->count(); i++) {
        auto* cell = static_cast<FStringIDAttribute*>(list->at(i));
        const char8* name = cell->getName();
        if (cell->isInteger())
            visitor->setInt(name, cell->getInt());
        else if (cell->isFloat())
            visitor->setFloat(name, cell->getFloat());
        else if (cell->isString())
            visitor->setString(name, cell->getString16());
    }
    return n;
}

// The new buffer starts with one reference, which the cell takes over on success. If the cell
// can't be made, or the buffer didn't take in the full size, that reference is dropped here.
bool FAttributeListAdapter::setBinary(const char8* name, const void* data, uint32 size) {
    if (!name || !data || size == 0) return false;
    auto* buffer = new (std::nothrow) CmBuffer(data, size);
    if (!buffer) return false;
    if (buffer->getFillSize() != size || !setAttributeValueObject(member, name, buffer, 1, 0)) {
        buffer->release();
        return false;
    }
    return true;
}

// `size` is the least the caller needs: a block of 8 bytes answers a request for 4, but a request
// for 9 gives null.
const void* FAttributeListAdapter::getBinaryData(const char8* name, uint32 size) {
    CmBuffer* buffer = bufferOf(find(name));
    return buffer && buffer->getFillSize() >= size ? buffer->getMemory() : nullptr;
}

bool FAttributeListAdapter::getBinary(const char8* name, const void*& data, uint32& size) {
    CmBuffer* buffer = name ? bufferOf(find(name)) : nullptr;
    if (!buffer) return false;
    data = buffer->getMemory();
    size = buffer->getFillSize();
    return true;
}

bool FAttributeListAdapter::setObject(const char8* name, FUnknown* object) {
    if (!name) return false;
    // A null object means removal and counts as success even when there was no such entry.
    if (!object) {
        removeAttributeValue(*member, name);
        return true;
    }
    // A `CmObject` is stored weakly: the cell takes no reference, so somebody else has to keep the
    // object alive.
    if (CmObject* cmObject = castToCmObject(object))
        return setAttributeValueObject(member, name, cmObject, 0, 0);
    auto* wrapper = new (std::nothrow) CmDelegatingUnknown(object);
    if (!wrapper) return false;
    if (!setAttributeValueObject(member, name, wrapper, 1, 0)) {
        wrapper->release();
        return false;
    }
    object->release();
    return true;
}

CmObject* FAttributeListAdapter::getObject(const char8* name) {
    FStringIDAttribute* cell = find(name);
    return cell ? cell->getObject() : nullptr;
}
