/*
 * Holds a fill colour and an antialias flag, and moves them through two stores: named attributes
 * and a binary archive record. The attribute pair shares its key names, and save and load must
 * agree field by field, as the record has no names or lengths to resynchronise on.
 */
#include "sequencer/ui/graphics/drawing/ubrush.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

// A created brush is white; version 2 archives carry the antialias flag.
CMOBJECT_REGISTER(UBrush, CmObject, 2)

UBrush::UBrush() : colour(1) {}

UBrush::UBrush(const UColor& colour) : colour(colour) {}

UBrush::UBrush(int32 paletteIndex) : colour(paletteIndex) {}

// Leaving antialias out of the initialisers gives it the default from the class, which is false.
UBrush::UBrush(const UBrush& other) : CmObject(other), colour(other.colour) {}

UBrush& UBrush::operator=(const UBrush& other) {
    colour = other.colour;
    antialias = other.antialias;
    return *this;
}

bool UBrush::operator==(const UBrush& other) const {
    return colour == other.colour && antialias == other.antialias;
}

bool UBrush::storeAttributes(FAttributes& attributes) {
    attributes.storeObject("Color", &colour);
    attributes.setInt("Antialias", antialias ? 1 : 0);
    return true;
}

bool UBrush::restoreAttributes(FAttributes& attributes) {
    attributes.restoreObject("Color", &colour);
    int64 value = 0;
    // The flag changes only when the key was found: 1 or 2 turns it on, 0 or -1 turns it off.
    if (attributes.getInt("Antialias", value)) antialias = value > 0;
    return true;
}

bool UBrush::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !colour.save(archive)) return false;
    // These three fixed values carry nothing, but load reads past them to reach the flag, so their
    // sizes and order must stay.
    stream->writeInt16(0);
    stream->writeInt16(1);
    stream->writeFloat(1.0f);
    stream->writeBool(antialias);
    return archive.checkStream() == 0;
}

bool UBrush::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Read in full before anything is kept, so that a cut record leaves the brush as it was.
    UColor readColour;
    int16 unusedA = 0, unusedB = 0;
    float unusedC = 0;
    if (!readColour.load(archive) || !stream->readInt16(unusedA) || !stream->readInt16(unusedB) ||
        !stream->readFloat(unusedC))
        return false;
    // Starts from the current flag, so a version 1 record, which ends before it, changes the
    // colour only.
    bool readAntialias = antialias;
    if (archive.getVersion() >= 2 && !stream->readBool(readAntialias)) return false;
    if (archive.checkStream() != 0) return false;
    colour = readColour;
    antialias = readAntialias;
    return true;
}
