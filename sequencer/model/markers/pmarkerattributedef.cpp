/*
 * Describes one marker attribute by type, name and ID text, and stores it either as keyed
 * attributes or as a binary sequence in an archive. The constructors build the ID from a prefix
 * and a number or key, and both storage forms carry the finished ID, so loading does not rebuild
 * it.
 */
#include "sequencer/model/markers/pmarkerattributedef.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>

CMOBJECT_REGISTER(PMarkerAttributeDef, CmObject, 0)

PMarkerAttributeDef::PMarkerAttributeDef() : name(kDefaultName), idString(kInvalidIDString) {}

PMarkerAttributeDef::PMarkerAttributeDef(const char16* name, int32 type, int32 userNumber)
    : type(type), name(name ? name : u"") {
    idString.printf("%s%i", kIDPrefix, userNumber);
}

PMarkerAttributeDef::PMarkerAttributeDef(const char16* name, int32 type, const char8* key)
    : type(type), name(name ? name : u"") {
    // A key equal to the bare prefix is kept as it is instead of being doubled. Other keys are
    // appended, so "abc" gives the prefix followed by abc, and null gives the prefix alone.
    if (key && std::strcmp(key, kIDPrefix) == 0)
        idString.assign(key);
    else
        idString.printf("%s%s", kIDPrefix, key ? key : "");
}

PMarkerAttributeDef::PMarkerAttributeDef(const PMarkerAttributeDef& other)
    : CmObject(other), type(other.type), name(other.name), idString(other.idString) {}

bool PMarkerAttributeDef::matches(const char16* otherName, int32 otherType) const {
    // A null name matches nothing, not even an empty name.
    return otherName && type == otherType && name.compare(ConstString(otherName)) == 0;
}

bool PMarkerAttributeDef::storeAttributes(FAttributes& attributes) {
    attributes.setInt(kTypeKey, type);
    attributes.setString(kNameKey, name.text16());
    attributes.setString8(kIDStringKey, idString.text8());
    return true;
}

bool PMarkerAttributeDef::restoreAttributes(FAttributes& attributes) {
    attributes.getInt(kTypeKey, type);
    String text;
    // A missing name or ID entry leaves the current value in place, and the method still returns
    // true.
    if (attributes.getString(kNameKey, text)) name.assign(text.text16());
    String id;
    if (attributes.getString(kIDStringKey, id)) idString.assign(id.text8());
    return true;
}

bool PMarkerAttributeDef::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(type);
    name.writeToArchive(archive);
    idString.writeToArchive(archive);
    return archive.checkStream() == 0;
}

bool PMarkerAttributeDef::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    String readName;
    String readID;
    int32 readType = 0;
    // The order must mirror save: type, name, ID. Reading into locals first means that a failed
    // read leaves the members unchanged.
    if (!stream->readInt32(readType) || !readName.readFromArchive(archive) ||
        !readID.readFromArchive(archive)) {
        archive.checkStream();
        return false;
    }
    type = readType;
    name.assign(readName.text16());
    idString.assign(readID.text8());
    return archive.checkStream() == 0;
}
