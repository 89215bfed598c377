/*
 * Implements a named preset that holds one counted reference to its settings object. The
 * constructor and takeObject take over the caller's reference, a copy adds its own, and the
 * destructor gives it back. Attributes and binary archives both carry the name, the object and the
 * two flags, and both ways of reading them back swap the object through takeObject.
 */
#include "sequencer/ui/presets/fpreset.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

// The base of presets and lists is found by name (so that stored data naming another class is
// refused before anything is made) but never created.
CMOBJECT_REGISTER_ABSTRACT(FPresetItem, CmObject, 0)

FUnknown* FPreset::newInstance() {
    return static_cast<FObject*>(new FPreset);
}
MetaClass FPreset::metaClass("FPreset", &FPreset::newInstance, nullptr, &FPresetItem::metaClass, 0);
const MetaClass* FPreset::getMetaClass() const {
    return &FPreset::metaClass;
}

namespace {
// Archives written by older versions name the class by its old name; it makes an `FPreset`.
MetaClass legacyPresetClass(FPreset::kLegacyClassName, &FPreset::newInstance, nullptr, nullptr, 0);
} // namespace

FUnknown* FPresetItem::newInstance() {
    return nullptr;
}

FPresetItem::FPresetItem(const char16* text) : name(text ? text : u"") {}

void FPresetItem::setName(const char16* text) {
    name.assign(text ? text : u"");
}

FPreset::FPreset(CmObject* object, const char16* name)
    : FPresetItem(name), object(object), flags(kCanModify) {}

// A copy shares the settings object instead of cloning it, so a change made to the object through
// one preset shows in the other.
FPreset::FPreset(const FPreset& other) : FPresetItem(other), object(other.object), flags(other.flags) {
    if (object) object->addRef();
}

FPreset::~FPreset() {
    if (object) object->release();
}

int32 FPreset::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FPresetItem")) return CmObject::compare(other);
    const int32 order =
        name.compare(static_cast<const FPresetItem*>(other)->getName(), ConstString::kCaseSensitive);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// A null text empties the name and still marks it edited.
void FPreset::setName(const char16* text) {
    if (!canModify()) return;
    FPresetItem::setName(text);
    flags |= kNameEdited;
}

// The caller must bring a reference of its own even when passing the object already held: with a
// count of 2, the release leaves 1, which the preset keeps.
void FPreset::takeObject(CmObject* newObject) {
    if (object) object->release();
    object = newObject;
}

void FPreset::setCanModify(bool state) {
    if (state)
        flags |= kCanModify;
    else
        flags &= ~kCanModify;
}

bool FPreset::storeAttributes(FAttributes& attributes) {
    attributes.setString(kNameKey, name);
    attributes.setObjectIfNotNull(kObjectKey, object, false);
    // Only the exceptions are stored: a set with neither key stands for a modifiable preset with
    // an edited name, flags 3.
    if (!canModify()) attributes.setInt(kNoModifyKey, 1);
    if (!isNameEdited()) attributes.setInt(kUnrenamedKey, 1);
    return true;
}

bool FPreset::restoreAttributes(FAttributes& attributes) {
    String text;
    attributes.getString(kNameKey, text);
    // Assigned directly, because setName would ignore the text while kCanModify is clear, as it is
    // after default construction, and would otherwise mark the name edited.
    name = text;
    takeObject(attributes.getObject(kObjectKey, "CmObject"));
    flags = 0;
    if (attributes.getIntValue(kNoModifyKey) == 0) flags |= kCanModify;
    if (attributes.getIntValue(kUnrenamedKey) == 0) flags |= kNameEdited;
    return true;
}

bool FPreset::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !name.writeToArchive(archive)) return false;
    if (!archive.writeObject(object)) return false;
    stream->writeUInt32(flags);
    return archive.checkStream() == 0;
}

bool FPreset::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !name.readFromArchive(archive)) return false;
    takeObject(archive.readObject("CmObject"));
    uint32 stored = 0;
    if (!stream->readUInt32(stored)) return false;
    // Other bits are dropped: a stored 7 becomes 3.
    flags = stored & (kCanModify | kNameEdited);
    return archive.checkStream() == 0;
}
