/*
 * One group's values live in an attribute list that is reached by key through shared helper
 * functions. The list pointer stays null until something is stored, so the setters pass its
 * address. Setters refuse a null or empty key, and restoring goes through the same setters, so
 * values read from a file obey the same rules. The object and interface setters take over the
 * caller's reference whatever the outcome, while the getters hand out pointers without adding one.
 */
#include "sequencer/foundation/settings/fdefaults.h"

#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <new>

namespace {

// Despite its name, this checks the keys of values, not the name of the group.
bool hasGroupName(const char8* name) {
    return name && name[0];
}

} // namespace

FDefaults::FDefaults(const char8* groupName, int32 groupVersion) : name(groupName), version(groupVersion) {}

// values starts as null through its member initialiser, and the copy gets a list of its own, which
// its destructor releases.
FDefaults::FDefaults(const FDefaults& other) : CmObject(other), name(other.name), version(other.version) {
    copyAttributeList(&values, other.values);
}

FDefaults::~FDefaults() {
    if (values) values->release();
}

// The version plays no part: "Mixer" with version 1 equals "mixer" with version 2.
bool FDefaults::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FDefaults")) return false;
    return name.compare(static_cast<const FDefaults*>(other)->name, ConstString::kCaseInsensitive) == 0;
}

int32 FDefaults::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FDefaults")) return CmObject::compare(other);
    int32 result = name.compare(static_cast<const FDefaults*>(other)->name, ConstString::kCaseInsensitive);
    // Reduced to -1, 0 or 1, whatever size of difference the text comparison returns.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool FDefaults::storeAttributes(FAttributes& attributes) {
    attributes.setString("Group", name);
    // A new group already has version 0, so leaving it out reads back the same.
    if (version != 0) attributes.setInt("Version", version);
    // The set borrows the values: the pool writes it out before any of them changes.
    attributes.storeAdditionalAttributes(&values, "Values", true);
    // A group whose values are all kept out of the file still writes its empty set.
    if (attributes.getAttributes("Values")) return true;
    auto* tree = new (std::nothrow) FAttributes;
    return tree && attributes.setObject("Values", tree, true);
}

// Existing values aren't cleared: a restored key replaces its old value and other keys stay. The
// pool therefore restores into newly made groups.
bool FDefaults::restoreAttributes(FAttributes& attributes) {
    String text;
    if (attributes.getString("Group", text)) {
        name = text;
        // Group names are looked up as 8-bit text, while the file may have given a wide one.
        name.toMultiByte(0);
    }
    attributes.getInt("Version", version);
    FAttributes* tree = attributes.getAttributes("Values");
    if (!tree) return true;
    for (int32 i = 0; i < tree->countAttributes(); i++) {
        FStringIDAttribute* entry = tree->entryAt(i);
        const char8* key = entry->getName();
        if (!hasGroupName(key)) continue;
        // The type is tested first, so each value is read in its own form and keeps its type. An
        // entry of a type not listed here is skipped.
        if (entry->isInteger()) {
            setInt(key, entry->getIntRaw());
        } else if (entry->isFloat()) {
            setFloat(key, entry->getFloatRaw());
        } else if (entry->isString()) {
            if (entry->isWide())
                setString(key, entry->getString16());
            else
                setString(key, entry->getString8());
        } else if (entry->isObject()) {
            // Instance wrappers read from a file become their objects here (made by class name).
            if (CmObject* object = tree->getObject(key)) setObject(key, object);
        }
    }
    return true;
}

bool FDefaults::setInt(const char8* key, int64 value) {
    return hasGroupName(key) && setAttributeValueInt(&values, key, value);
}

bool FDefaults::setFloat(const char8* key, double value) {
    return hasGroupName(key) && setAttributeValueFloat(&values, key, value);
}

bool FDefaults::setString(const char8* key, const char16* text) {
    if (!hasGroupName(key)) return false;
    // Null removes the value, yet the result is false because nothing was stored. An empty text
    // isn't null and goes on to be stored.
    if (!text) return remove(key), false;
    return setAttributeValueString(&values, key, text, false);
}

bool FDefaults::setString(const char8* key, const char8* text) {
    if (!hasGroupName(key)) return false;
    if (!text) return remove(key), false;
    return setAttributeValueString8(&values, key, text, false);
}

// The reference is used up on every path: the list keeps it on success, and a bad key or a failed
// store releases it here. Callers must not release the object again after false.
bool FDefaults::setObject(const char8* key, CmObject* object) {
    if (!hasGroupName(key)) {
        if (object) object->release();
        return false;
    }
    if (!object) return remove(key), false;
    if (setAttributeValueObject(&values, key, object, 1)) return true;
    object->release();
    return false;
}

bool FDefaults::setInterface(const char8* key, FUnknown* unknown) {
    if (!hasGroupName(key)) {
        if (unknown) unknown->release();
        return false;
    }
    if (!unknown) return remove(key), false;
    if (setAttributeValueUnknown(&values, key, unknown, 1)) return true;
    unknown->release();
    return false;
}

// Meant for defaults after loading: if the file gave "Zoom" 150, initInt("Zoom", 100) leaves 150
// and returns false. A value of any type under that key counts as present.
bool FDefaults::initInt(const char8* key, int64 value) {
    return !contains(key) && setInt(key, value);
}

bool FDefaults::initFloat(const char8* key, double value) {
    return !contains(key) && setFloat(key, value);
}

bool FDefaults::initString(const char8* key, const char16* text) {
    return !contains(key) && setString(key, text);
}

bool FDefaults::initString(const char8* key, const char8* text) {
    return !contains(key) && setString(key, text);
}

// True means that the key exists, not that the value was stored as an integer. A missing key
// leaves out untouched.
bool FDefaults::getInt(const char8* key, int64& out) const {
    FStringIDAttribute* cell = hasGroupName(key) ? findAttributeValue(values, key) : nullptr;
    if (!cell) return false;
    out = cell->getInt();
    return true;
}

bool FDefaults::getInt(const char8* key, int32& out) const {
    int64 value = 0;
    if (!getInt(key, value)) return false;
    // Only the low 32 bits survive: a stored 4294967297 comes out as 1. Use the int64 form for
    // values that may be larger.
    out = int32(value);
    return true;
}

// A stored 0 and a missing key look the same here; the form with an out parameter tells them
// apart.
int64 FDefaults::getInt(const char8* key) const {
    int64 value = 0;
    getInt(key, value);
    return value;
}

bool FDefaults::getFloat(const char8* key, double& out) const {
    FStringIDAttribute* cell = hasGroupName(key) ? findAttributeValue(values, key) : nullptr;
    if (!cell) return false;
    out = cell->getFloat();
    return true;
}

double FDefaults::getFloat(const char8* key) const {
    double value = 0;
    getFloat(key, value);
    return value;
}

const char16* FDefaults::getString(const char8* key) {
    FStringIDAttribute* cell = hasGroupName(key) ? findAttributeValue(values, key) : nullptr;
    return cell ? cell->getString16() : nullptr;
}

const char8* FDefaults::getString8(const char8* key) {
    FStringIDAttribute* cell = hasGroupName(key) ? findAttributeValue(values, key) : nullptr;
    return cell ? cell->getString8() : nullptr;
}

CmObject* FDefaults::getObject(const char8* key, const char8* typeName) const {
    FStringIDAttribute* cell = hasGroupName(key) ? findAttributeValue(values, key) : nullptr;
    if (!cell) return nullptr;
    CmObject* object = cell->getObject();
    // A value stored as an interface is still found when a CmObject stands behind it. The type
    // check below then applies to both kinds, and a mismatch returns null but leaves the value in
    // place.
    if (!object) object = castToCmObject(cell->getInterface());
    if (object && typeName && !object->isTypeOf(typeName)) return nullptr;
    return object;
}

FUnknown* FDefaults::getInterface(const char8* key) const {
    FStringIDAttribute* cell = hasGroupName(key) ? findAttributeValue(values, key) : nullptr;
    return cell ? cell->getInterface() : nullptr;
}

bool FDefaults::contains(const char8* key) const {
    return hasGroupName(key) && findAttributeValue(values, key) != nullptr;
}

bool FDefaults::remove(const char8* key) {
    return hasGroupName(key) && values && removeAttributeValue(values, key);
}

// The emptied list is kept for later stores, so isEmpty has to test the count as well as the
// pointer.
void FDefaults::removeAll() {
    if (values) values->removeAll();
}

bool FDefaults::isEmpty() const {
    return !values || values->count() == 0;
}
