#include "sequencer/ui/commands/gkeycommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>

CMOBJECT_REGISTER(GKeyCommand, CmObject, 0)

GKeyCommand::GKeyCommand() : category(""), name("") {}

GKeyCommand::GKeyCommand(const char8* categoryText, const char8* nameText, const UKeyCode& stroke)
    : category(categoryText ? categoryText : ""), name(nameText ? nameText : "") {
    setKey(stroke, true);
}

GKeyCommand::GKeyCommand(const GKeyCommand& other)
    : CmObject(other), key(other.key), packedKey(other.packedKey), category(other.category),
      name(other.name) {}

int32 GKeyCommand::packKey(const UKeyCode& stroke) {
    UKeyCode normal = stroke;
    normal.normalize();
    return static_cast<int32>(normal.toInt());
}

void GKeyCommand::setKey(const UKeyCode& stroke, bool lowerCase) {
    key = stroke;
    if (lowerCase) key.character = toLower(key.character);
    packedKey = packKey(stroke);
}

void GKeyCommand::setName(const char8* newName) {
    name.assign(newName ? newName : "");
}

bool GKeyCommand::isCommand(const char8* categoryText, const char8* nameText) const {
    return categoryText && nameText && std::strcmp(category.text8(), categoryText) == 0 &&
           std::strcmp(name.text8(), nameText) == 0;
}

bool GKeyCommand::isEqual(const CmObject* other) const {
    if (other == this) return true;
    const auto* entry =
        other && other->isTypeOf("GKeyCommand") ? static_cast<const GKeyCommand*>(other) : nullptr;
    return entry && isCommand(entry->category.text8(), entry->name.text8());
}

int32 GKeyCommand::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("GKeyCommand")) return CmObject::compare(other);
    const auto* entry = static_cast<const GKeyCommand*>(other);
    int32 order = std::strcmp(category.text8(), entry->category.text8());
    if (order == 0) order = std::strcmp(name.text8(), entry->name.text8());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool GKeyCommand::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !category.readFromArchive(archive) || !name.readFromArchive(archive)) return false;
    uint8 low = 0;
    uint8 second = 0;
    uint8 third = 0;
    if (!stream->readUChar8(low) || !stream->readUChar8(second) || !stream->readUChar8(third)) return false;
    UKeyCode stroke;
    if (third & kHighCharacterBit)
        stroke.set(static_cast<char16>(low | (second << 8)), 0, third & ~kHighCharacterBit);
    else
        stroke.set(low, second, third);
    setKey(stroke, false);
    return true;
}

bool GKeyCommand::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !category.writeToArchive(archive) || !name.writeToArchive(archive)) return false;
    const bool high = key.character >= 256;
    const auto low = static_cast<uint8>(key.character & 0xff);
    const auto second = static_cast<uint8>(high ? key.character >> 8 : key.virtualKey);
    const auto third =
        static_cast<uint8>((key.modifiers & ~kHighCharacterBit) | (high ? kHighCharacterBit : 0));
    return stream->writeUChar8(low) && stream->writeUChar8(second) && stream->writeUChar8(third);
}
