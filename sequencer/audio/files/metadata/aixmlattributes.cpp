/*
 * Stores the named entries of one element in an attribute list whose pointer starts as null, so
 * readers here treat null as an empty container. The set calls pass the address of that pointer,
 * while the typed getters go through find and then check what kind of value the entry holds. Child
 * containers and lists stored here belong to their entry, and the destructor releases the list
 * that holds them.
 */
#include "sequencer/audio/files/metadata/aixmlattributes.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <new>

CMOBJECT_REGISTER(AIXmlAttributes, CmObject, 0)

namespace {

// Passed when an object is stored: on success the entry keeps the reference handed in, on failure
// the caller still has it and must release it.
constexpr int32 kOwned = 1;

} // namespace

AIXmlAttributes::AIXmlAttributes(const AIXmlAttributes& other) : CmObject(other) {
    copyAttributeList(&entries, other.entries);
}

AIXmlAttributes::~AIXmlAttributes() {
    if (entries) entries->release();
}

bool AIXmlAttributes::setText(const char8* name, const char8* text) {
    if (!name || !text) return false;
    return setAttributeValueString8(&entries, name, text, false);
}

bool AIXmlAttributes::setText(const char8* name, const char16* text) {
    if (!name || !text) return false;
    return setAttributeValueString(&entries, name, text, false);
}

// The reference to child is used up on failure too, even for a null name, so a caller never
// releases it afterwards.
bool AIXmlAttributes::setChild(const char8* name, AIXmlAttributes* child) {
    if (!name || !child) {
        if (child) child->release();
        return false;
    }
    if (setAttributeValueObject(&entries, name, child, kOwned)) return true;
    child->release();
    return false;
}

// The entry owns the list's only reference; the returned pointer is borrowed and must not be
// released by the caller.
CmArray* AIXmlAttributes::setEmptyList(const char8* name) {
    if (!name) return nullptr;
    auto* list = new (std::nothrow) CmArray(0, -1);
    if (!list) return nullptr;
    list->setOwnership(CmContainer::kOwning);
    if (!setAttributeValueObject(&entries, name, list, kOwned)) {
        list->release();
        return nullptr;
    }
    return list;
}

bool AIXmlAttributes::addToList(const char8* name, AIXmlAttributes* item) {
    if (!item) return false;
    CmArray* list = getList(name);
    // getList also gives null when name holds a text or a single child, so such an entry is
    // replaced by the new list.
    if (!list) list = setEmptyList(name);
    if (list && list->add(item)) return true;
    item->release();
    return false;
}

bool AIXmlAttributes::remove(const char8* name) {
    return entries && removeAttributeValue(entries, name);
}

FStringIDAttribute* AIXmlAttributes::find(const char8* name) const {
    return entries ? findAttributeValue(entries, name) : nullptr;
}

const char8* AIXmlAttributes::getText8(const char8* name) const {
    FStringIDAttribute* entry = find(name);
    // Wide text, as stored by the char16 overload of setText, gives null here although the entry
    // exists; find still returns its cell.
    if (!entry || !entry->isString() || entry->isWide()) return nullptr;
    return entry->getString8();
}

AIXmlAttributes* AIXmlAttributes::getChild(const char8* name) const {
    return childOf(find(name));
}

CmArray* AIXmlAttributes::getList(const char8* name) const {
    return listOf(find(name));
}

int32 AIXmlAttributes::count() const {
    return entries ? entries->count() : 0;
}

FStringIDAttribute* AIXmlAttributes::entryAt(int32 index) const {
    if (!entries || index < 0 || index >= entries->count()) return nullptr;
    return static_cast<FStringIDAttribute*>(entries->at(index));
}

AIXmlAttributes* AIXmlAttributes::childOf(const FStringIDAttribute* entry) {
    CmObject* object = entry ? entry->getObject() : nullptr;
    return object && object->isTypeOf("AIXmlAttributes") ? static_cast<AIXmlAttributes*>(object) : nullptr;
}

CmArray* AIXmlAttributes::listOf(const FStringIDAttribute* entry) {
    CmObject* object = entry ? entry->getObject() : nullptr;
    return object && object->isTypeOf("CmArray") ? static_cast<CmArray*>(object) : nullptr;
}
