#include "sequencer/base/containers/cmassociation.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"

CMOBJECT_REGISTER(CmAssociation, CmObject, 0)

CmAssociation::CmAssociation(const CmAssociation& other)
    : CmObject(other), key(other.key ? other.key->clone() : nullptr),
      value(other.value ? other.value->clone() : nullptr), holdsKey(key != nullptr),
      holdsValue(value != nullptr) {}

CmAssociation::~CmAssociation() {
    releaseHeld();
}

void CmAssociation::releaseHeld() {
    if (holdsKey && key) key->release();
    if (holdsValue && value) value->release();
    key = value = nullptr;
    holdsKey = holdsValue = false;
}

CmAssociation& CmAssociation::operator=(const CmAssociation& other) {
    if (&other == this) return *this;
    CmObject* newKey = other.key ? other.key->clone() : nullptr;
    CmObject* newValue = other.value ? other.value->clone() : nullptr;
    // What this association held has no other holder through it; overwriting would lose it.
    releaseHeld();
    key = newKey;
    value = newValue;
    holdsKey = key != nullptr;
    holdsValue = value != nullptr;
    return *this;
}

void CmAssociation::setValue(CmObject* newValue) {
    // The same pointer again keeps whatever reference is held for it.
    if (newValue == value) return;
    if (holdsValue && value) value->release();
    value = newValue;
    holdsValue = false;
}

void CmAssociation::setKey(CmObject* newKey) {
    if (newKey == key) return;
    if (holdsKey && key) key->release();
    key = newKey;
    holdsKey = false;
}

bool CmAssociation::isEqual(const CmObject* other) const {
    if (!other || !key || !other->isTypeOf("CmAssociation")) return false;
    return key->isEqual(static_cast<const CmAssociation*>(other)->key);
}

int32 CmAssociation::compare(const CmObject* other) const {
    if (!other || !key || !other->isTypeOf("CmAssociation")) return -1;
    return key->compare(static_cast<const CmAssociation*>(other)->key);
}

uint32 CmAssociation::hash(uint32 size) const {
    return key ? key->hash(size) : CmObject::hash(size);
}

bool CmAssociation::save(CmArchive& archive) {
    return archive.writeObject(key, true) && archive.writeObject(value, true);
}

bool CmAssociation::load(CmArchive& archive) {
    releaseHeld();
    // Each comes with one reference for this association; a dictionary may take them over.
    key = archive.readObject("CmObject", true);
    value = key ? archive.readObject("CmObject", true) : nullptr;
    holdsKey = key != nullptr;
    holdsValue = value != nullptr;
    // A pair holding itself would never be freed.
    if (key && value && key != this && value != this) return true;
    // A half-read pair is given up; the key read so far has no other holder.
    releaseHeld();
    return false;
}

bool CmAssociation::storeAttributes(FAttributes& attributes) {
    attributes.setObjectIfNotNull("Key", key, false);
    attributes.setObjectIfNotNull("Obj", value, false);
    return true;
}

bool CmAssociation::restoreAttributes(FAttributes& attributes) {
    releaseHeld();
    // Both come retained for this association; a dictionary may take them over.
    key = attributes.getObject("Key");
    value = attributes.getObject("Obj");
    holdsKey = key != nullptr;
    holdsValue = value != nullptr;
    // A pair holding itself would never be freed: refused, holding nothing.
    if (key == this || value == this) {
        releaseHeld();
        return false;
    }
    return true;
}
