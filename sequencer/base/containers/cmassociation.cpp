#include "sequencer/base/containers/cmassociation.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"

CMOBJECT_REGISTER(CmAssociation, CmObject, 0)

CmAssociation::CmAssociation(const CmAssociation& other)
    : CmObject(other), key(other.key ? other.key->clone() : nullptr),
      value(other.value ? other.value->clone() : nullptr), holdsClones(true) {}

CmAssociation& CmAssociation::operator=(const CmAssociation& other) {
    if (&other == this) return *this;
    CmObject* newKey = other.key ? other.key->clone() : nullptr;
    CmObject* newValue = other.value ? other.value->clone() : nullptr;
    // Clones made by an earlier copy have no other holder; overwriting them would lose them.
    if (holdsClones) {
        if (key) key->release();
        if (value) value->release();
    }
    key = newKey;
    value = newValue;
    holdsClones = true;
    return *this;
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
    key = archive.readObject("CmObject", true);
    value = key ? archive.readObject("CmObject", true) : nullptr;
    holdsClones = false;
    if (key && value) return true;
    // A half-read pair is given up; the key read so far has no other holder.
    if (key) key->release();
    key = nullptr;
    return false;
}

bool CmAssociation::storeAttributes(FAttributes& attributes) {
    attributes.setObjectIfNotNull("Key", key, false);
    attributes.setObjectIfNotNull("Obj", value, false);
    return true;
}

bool CmAssociation::restoreAttributes(FAttributes& attributes) {
    // Both come retained for this association, which hands them on to its dictionary.
    key = attributes.getObject("Key");
    value = attributes.getObject("Obj");
    holdsClones = false;
    return true;
}
