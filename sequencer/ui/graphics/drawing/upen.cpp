/*
 * Compares and archives a line style, and turns its style number into the stroke record that
 * drawing uses. The number decides: the pen's own record is handed out for style 2 only, while
 * every other value gets a shared constant. save and load must handle the same fields in the same
 * order, since the pen writes its values without tags.
 */
#include "sequencer/ui/graphics/drawing/upen.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(UPen, CmObject, 0)

namespace {

Graphics::penStyleRecord makeDotted() {
    Graphics::penStyleRecord dotted{};
    dotted.count = 2;
    dotted.dashes[0] = 1.0;
    dotted.dashes[1] = 1.0;
    return dotted;
}

const Graphics::penStyleRecord kSolidRecord{};

bool sameRecord(const Graphics::penStyleRecord& a, const Graphics::penStyleRecord& b) {
    if (a.cap != b.cap || a.join != b.join || a.miterLimit != b.miterLimit || a.dashOffset != b.dashOffset ||
        a.count != b.count)
        return false;
    // All twelve entries matter, even those past count: two records with count 2 and the same
    // first two dashes still differ if dashes[5] differs.
    for (int32 i = 0; i < 12; i++)
        if (a.dashes[i] != b.dashes[i]) return false;
    return true;
}

} // namespace

UPen::UPen() = default;

UPen::UPen(int32 standardColorIndex) : colour(standardColorIndex) {}

UPen::UPen(const UColor& colour) : colour(colour) {}

UPen::UPen(const UColor& colour, int32 width, bool antialias)
    : width(width), colour(colour), antialias(antialias) {}

UPen::UPen(const UPen& other)
    : CmObject(other), style(other.style), styleRecord(other.styleRecord), width(other.width),
      colour(other.colour), antialias(other.antialias) {}

UPen& UPen::operator=(const UPen& other) {
    style = other.style;
    styleRecord = other.styleRecord;
    width = other.width;
    colour = other.colour;
    antialias = other.antialias;
    return *this;
}

bool UPen::operator==(const UPen& other) const {
    // The record is compared whatever the style is, so two solid pens that draw alike are unequal
    // when one still carries a custom record.
    return colour == other.colour && width == other.width && style == other.style &&
           antialias == other.antialias && sameRecord(styleRecord, other.styleRecord);
}

const Graphics::penStyleRecord& UPen::dottedRecord() {
    static const Graphics::penStyleRecord dotted = makeDotted();
    return dotted;
}

const Graphics::penStyleRecord& UPen::getStrokeRecord() const {
    if (style == kDotted) return dottedRecord();
    // This reference points into the pen: it ends with the pen, and a later setStyleRecord or load
    // changes what it shows.
    if (style == kCustom) return styleRecord;
    // Solid, and any style a stored pen may carry that this code does not know.
    return kSolidRecord;
}

void UPen::setStyleRecord(const Graphics::penStyleRecord& record) {
    styleRecord = record;
    style = kCustom;
}

bool UPen::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !colour.save(archive)) return false;
    stream->writeInt16(0);
    stream->writeInt16(static_cast<int16>(style));
    stream->writeInt32(width);
    stream->writeFloat(1.0f);
    stream->writeBool(antialias);
    // The results of the single writes are not looked at; the stream's state is asked once here
    // for all of them.
    return archive.checkStream() == 0;
}

bool UPen::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Read in full before anything is kept, so that a cut record leaves the pen as it was.
    UColor readColour;
    int16 unused = 0, readStyle = 0;
    int32 readWidth = 0;
    float unusedFloat = 0;
    bool readAntialias = false;
    // Reading stops at the first failure and follows save's order: colour, int16, style, width,
    // float, flag.
    if (!readColour.load(archive) || !stream->readInt16(unused) || !stream->readInt16(readStyle) ||
        !stream->readInt32(readWidth) || !stream->readFloat(unusedFloat) || !stream->readBool(readAntialias))
        return false;
    if (archive.checkStream() != 0) return false;
    colour = readColour;
    style = readStyle;
    // The stroke record is not stored.
    styleRecord = Graphics::penStyleRecord{};
    width = readWidth;
    antialias = readAntialias;
    return true;
}
