/*
 * Implements a media attribute that writes itself to an attribute tree and reads itself back.
 * Storing picks one kind from the value cell, records it under "Type" and writes the value under a
 * key of that kind. Restoring reads "Type" first and uses it to choose the key, so both switches
 * must handle the same kinds with the same keys.
 */
#include "sequencer/model/media/pstringidmediaattribute.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/media/imediaattributes.h"

namespace TolMedia {

namespace {

// The value kinds of the stored "Type" key.
enum StoredType : int32 {
    // These numbers are written out with the entry, so changing one would make entries already
    // stored read back as another kind.
    kStoredNone = 0,
    kStoredInteger = 1,
    kStoredObject = 2,
    kStoredFloat = 4,
    kStoredString = 8,
    kStoredInterface = 0x100,
};

} // namespace

FUnknown* PStringIDMediaAttribute::newInstance() {
    return static_cast<FObject*>(new PStringIDMediaAttribute);
}
MetaClass PStringIDMediaAttribute::metaClass("TolMedia::PStringIDMediaAttribute",
                                             &PStringIDMediaAttribute::newInstance, nullptr,
                                             &FStringIDAttribute::metaClass, 0);
const MetaClass* PStringIDMediaAttribute::getMetaClass() const {
    return &PStringIDMediaAttribute::metaClass;
}

// With checkBases false only this exact class name matches, which is what isA relies on.
bool PStringIDMediaAttribute::isTypeOf(const char8* name, bool checkBases) const {
    return FObject::classNameIs(name, "TolMedia::PStringIDMediaAttribute") ||
           (checkBases && FStringIDAttribute::isTypeOf(name, true));
}

PStringIDMediaAttribute::PStringIDMediaAttribute(const char8* id, int32 mediaFlags)
    : FStringIDAttribute(id, 0, false), mediaFlags(mediaFlags) {}

PStringIDMediaAttribute::PStringIDMediaAttribute(const PStringIDMediaAttribute& other)
    : FStringIDAttribute(other), mediaFlags(other.mediaFlags) {}

// Deletion is just a bit in the flags word, so a deleted entry still has its ID and value.
bool PStringIDMediaAttribute::isDeleted() const {
    return (mediaFlags & IMediaAttributes::kDeleted) != 0;
}

bool PStringIDMediaAttribute::storeAttributes(FAttributes& attributes) {
    attributes.setString8("ID", getName());
    int32 type = kStoredNone;
    // The first test that holds decides the kind, and the interface is asked for last. An integer
    // 42 is stored as "Type" 1 and "Long" 42.
    if (isInteger())
        type = kStoredInteger;
    else if (isObject())
        type = kStoredObject;
    else if (isFloat())
        type = kStoredFloat;
    else if (isString())
        type = kStoredString;
    else if (getInterface())
        type = kStoredInterface;
    attributes.setInt("Type", type);
    attributes.setInt(kFlagsKey, mediaFlags);
    switch (type) {
    case kStoredInteger:
        attributes.setInt("Long", getIntRaw());
        break;
    case kStoredFloat:
        attributes.setFloat("Float", getFloatRaw());
        break;
    case kStoredString:
        attributes.setString("String", textView());
        break;
    case kStoredObject:
        // The tree borrows the object; the entry keeps it.
        if (CmObject* object = getObject()) attributes.setObject("Object", object, false);
        break;
    // An interface has no value key: only its "Type" of 0x100 is written, and restoring it leaves
    // the cell empty. The same goes for an entry without a value.
    default:
        break;
    }
    return true;
}

bool PStringIDMediaAttribute::restoreAttributes(FAttributes& attributes) {
    String id;
    // An entry stored without an ID keeps the name it has.
    if (attributes.getString("ID", id)) setName(id.text8());
    int32 type = kStoredNone;
    attributes.getInt("Type", type);
    attributes.getInt(kFlagsKey, mediaFlags);
    // Cleared before the value is read, so that a missing value key or a "Type" without a case
    // leaves an empty cell and not the old value.
    clear();
    switch (type) {
    case kStoredInteger: {
        int64 value = 0;
        if (attributes.getInt("Long", value)) setInt(value);
        break;
    }
    case kStoredFloat: {
        double value = 0;
        if (attributes.getFloat("Float", value)) setFloat(value);
        break;
    }
    case kStoredString: {
        String text;
        if (attributes.getString("String", text)) setString16(text.text16(), false);
        break;
    }
    case kStoredObject:
        // Taken over as read: the tree handed out one reference.
        if (CmObject* object = attributes.getObject("Object")) setObject(object, kOwned);
        break;
    default:
        break;
    }
    return true;
}

} // namespace TolMedia
