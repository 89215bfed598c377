/*
 * Answers queries about one speaker from static tables: names, keys and mask bits in one, angles
 * in another. Lookups by type share a linear search whose index serves both the speaker table and
 * the parallel list of full names, so a row added or moved in one needs the same change in the
 * other. Negative codes have no row; getName, getShortName and getPlugSpeakerMask treat them
 * before any search. Of the methods here, only isEqual and compare normalise the type. The lookups
 * take the raw code, so speaker -1 equals Left yet is named "Speaker 1".
 */
#include "sequencer/audio/streams/aspeakerproperty.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(ASpeakerProperty, CmObject, 0)

namespace {

// The speaker table in its fixed order: the mask conversions walk it from the top, so Left and
// Right stand before Mono. Plug-in bit 19 (0x80000) is the plug-in format's mono speaker; the
// ambisonic, top-side and centre-surround-pair speakers have no channel-mask bit.
const SpeakerInfo kSpeakerTable[ASpeakerProperty::kSpeakerInfoCount] = {
    {ASpeakerProperty::kLeft, u"L", nullptr, "left", 0x1, 0x1},
    {ASpeakerProperty::kRight, u"R", nullptr, "right", 0x2, 0x2},
    {ASpeakerProperty::kMono, u"M", nullptr, "mono", 0x80000, 0x80000},
    {ASpeakerProperty::kCenter, u"C", nullptr, "center", 0x4, 0x4},
    {ASpeakerProperty::kLfe, u"Lfe", nullptr, "lfe", 0x8, 0x8},
    {ASpeakerProperty::kLeftSurround, u"Ls", nullptr, "left surround", 0x10, 0x10},
    {ASpeakerProperty::kRightSurround, u"Rs", nullptr, "right surround", 0x20, 0x20},
    {ASpeakerProperty::kLeftOfCenter, u"Lc", nullptr, "left of center", 0x40, 0x40},
    {ASpeakerProperty::kRightOfCenter, u"Rc", nullptr, "right of center", 0x80, 0x80},
    {ASpeakerProperty::kCenterSurround, u"Cs", nullptr, "center surround", 0x100, 0x100},
    {ASpeakerProperty::kSideLeft, u"Lss", u"Sl", "side left", 0x200, 0x200},
    {ASpeakerProperty::kSideRight, u"Rss", u"Sr", "side right", 0x400, 0x400},
    {ASpeakerProperty::kTopMiddle, u"Tm", nullptr, "top middle", 0x800, 0x800},
    {ASpeakerProperty::kTopFrontLeft, u"Tfl", nullptr, "top front left", 0x1000, 0x1000},
    {ASpeakerProperty::kTopFrontCenter, u"Tfc", nullptr, "top front center", 0x2000, 0x2000},
    {ASpeakerProperty::kTopFrontRight, u"Tfr", nullptr, "top front right", 0x4000, 0x4000},
    {ASpeakerProperty::kTopRearLeft, u"Trl", nullptr, "top rear left", 0x8000, 0x8000},
    {ASpeakerProperty::kTopRearCenter, u"Trc", nullptr, "top rear center", 0x10000, 0x10000},
    {ASpeakerProperty::kTopRearRight, u"Trr", nullptr, "top rear right", 0x20000, 0x20000},
    {ASpeakerProperty::kLfe2, u"Lfe2", nullptr, "lfe2", 0x40000, 0x40000},
    {ASpeakerProperty::kAmbisonicW, u"W", nullptr, "b-w", 0x100000, 0},
    {ASpeakerProperty::kAmbisonicX, u"X", nullptr, "b-x", 0x200000, 0},
    {ASpeakerProperty::kAmbisonicY, u"Y", nullptr, "b-y", 0x400000, 0},
    {ASpeakerProperty::kAmbisonicZ, u"Z", nullptr, "b-z", 0x800000, 0},
    {ASpeakerProperty::kTopSideLeft, u"Tsl", nullptr, "top side left", 0x1000000, 0},
    {ASpeakerProperty::kTopSideRight, u"Tsr", nullptr, "top side right", 0x2000000, 0},
    {ASpeakerProperty::kLeftOfCenterSurround, u"Lcs", nullptr, "left of cs", 0x4000000, 0},
    {ASpeakerProperty::kRightOfCenterSurround, u"Rcs", nullptr, "right of cs", 0x8000000, 0},
    {ASpeakerProperty::kUndefined, u"U", nullptr, "undefined", 0, 0},
};

// The full names, at the same indexes as the table rows; translated on first use.
FTranslatedString kFullNames[ASpeakerProperty::kSpeakerInfoCount] = {
    {u"Left", nullptr},
    {u"Right", nullptr},
    {u"Mono", nullptr},
    {u"Center", nullptr},
    {u"Lfe", nullptr},
    {u"Left Surround", nullptr},
    {u"Right Surround", nullptr},
    {u"Left of Center", nullptr},
    {u"Right of Center", nullptr},
    {u"Center Surround", nullptr},
    {u"Side Left", nullptr},
    {u"Side Right", nullptr},
    {u"Top Middle", nullptr},
    {u"Top Front Left", nullptr},
    {u"Top Front Center", nullptr},
    {u"Top Front Right", nullptr},
    {u"Top Rear Left", nullptr},
    {u"Top Rear Center", nullptr},
    {u"Top Rear Right", nullptr},
    {u"Lfe2", nullptr},
    {u"W", nullptr},
    {u"X", nullptr},
    {u"Y", nullptr},
    {u"Z", nullptr},
    {u"Top Side Left", nullptr},
    {u"Top Side Right", nullptr},
    {u"Left of Center Surround", nullptr},
    {u"Right of Center Surround", nullptr},
    {u"Undefined", nullptr},
};

// Translates every full name once the translator is there, so that later readers on other
// threads find the table complete.
bool translateSpeakerNames() {
    // The returned text is dropped; the call is made for its effect on the entry, which is why
    // kFullNames is not const. A name asked for earlier is translated by the reader's own call to
    // get.
    for (FTranslatedString& name : kFullNames) FTranslatedString::get(name);
    return true;
}

const OneTimeProcedure kTranslateSpeakerNames(true, &translateSpeakerNames, "ASpeakerProperty", 0);

// The static speaker of type Undefined, made with the table.
const ASpeakerProperty kUndefinedSpeaker(ASpeakerProperty::kUndefined);

// One row of the speaker position table. Layout -1 matches every layout; rows for particular
// layouts stand ahead of the row for any layout of the same speaker.
struct SpeakerPosition {
    int32 layout;
    int32 speaker;
    // Degrees, running from 0 at the right over 90 in front to 180 at the left, with -90 behind.
    // The values are not brought into one range: 225 and -160 both stand in the table, so code
    // that compares angles has to wrap them itself.
    float azimuth;
};

// A caller that passes -1 as its layout type matches the general rows alone.
constexpr int32 kAnyLayout = -1;

// The values stand as the layouts define them, Left Surround in Quadro at 225 and the Lfe
// speakers at 3600 (out of the circle: they have no direction) included.
const SpeakerPosition kSpeakerPositions[] = {
    {kAnyLayout, ASpeakerProperty::kMono, 90},
    {kAnyLayout, ASpeakerProperty::kCenter, 90},
    {kAnyLayout, ASpeakerProperty::kTopFrontCenter, 90},
    {11, ASpeakerProperty::kLeft, 135},
    {13, ASpeakerProperty::kLeft, 135},
    {20, ASpeakerProperty::kLeft, 135},
    {22, ASpeakerProperty::kLeft, 135},
    {24, ASpeakerProperty::kLeft, 135},
    {26, ASpeakerProperty::kLeft, 135},
    {kAnyLayout, ASpeakerProperty::kLeft, 120},
    {kAnyLayout, ASpeakerProperty::kTopFrontLeft, 120},
    {11, ASpeakerProperty::kRight, 45},
    {13, ASpeakerProperty::kRight, 45},
    {20, ASpeakerProperty::kRight, 45},
    {22, ASpeakerProperty::kRight, 45},
    {24, ASpeakerProperty::kRight, 45},
    {26, ASpeakerProperty::kRight, 45},
    {kAnyLayout, ASpeakerProperty::kRight, 60},
    {kAnyLayout, ASpeakerProperty::kTopFrontRight, 60},
    {11, ASpeakerProperty::kLeftSurround, 225},
    {kAnyLayout, ASpeakerProperty::kLeftSurround, -160},
    {kAnyLayout, ASpeakerProperty::kTopRearLeft, -160},
    {11, ASpeakerProperty::kRightSurround, -45},
    {kAnyLayout, ASpeakerProperty::kRightSurround, -20},
    {kAnyLayout, ASpeakerProperty::kTopRearRight, -20},
    {kAnyLayout, ASpeakerProperty::kLeftOfCenter, 115},
    {kAnyLayout, ASpeakerProperty::kRightOfCenter, 65},
    {kAnyLayout, ASpeakerProperty::kCenterSurround, -90},
    {kAnyLayout, ASpeakerProperty::kTopRearCenter, -90},
    {kAnyLayout, ASpeakerProperty::kSideLeft, 180},
    {kAnyLayout, ASpeakerProperty::kSideRight, 0},
    {kAnyLayout, ASpeakerProperty::kTopMiddle, 0},
    {kAnyLayout, ASpeakerProperty::kLfe, 3600},
    {kAnyLayout, ASpeakerProperty::kLfe2, 3600},
};

// Straight ahead, the same angle as Center. Speakers without a position row get it, among them the
// ambisonic ones, Undefined and the numbered speakers.
constexpr float kDefaultAzimuth = 90;

// Gives the row index, which differs from the type code: kMono is 0 but stands at index 2, and
// kUndefined stands at index 28.
int32 indexOfType(int32 type) {
    for (int32 i = 0; i < ASpeakerProperty::kSpeakerInfoCount; ++i)
        if (kSpeakerTable[i].type == type) return i;
    // Reached for negative codes and for codes from 28 up to just below kUndefined; callers must
    // test for it before they index a table.
    return -1;
}

// The speaker number k of a numbered speaker -k, as a 64-bit value so that the lowest int32
// has one too.
int64 speakerNumber(int32 type) {
    return -int64(type);
}

} // namespace

// Maps every code into 1 to 2147483647. The lowest int32 is caught before the negation because
// negating it would overflow.
int32 ASpeakerProperty::normalizeType(int32 type) {
    if (type == 0) return 1;
    // The lowest int32 has no positive counterpart; it counts as the greatest type.
    if (type == INT32_MIN) return kUndefined;
    // Numbered speakers fall together with named ones here: -5 becomes 5, the code of Left
    // Surround.
    return type < 0 ? -type : type;
}

bool ASpeakerProperty::isEqual(const CmObject* other) const {
    // The class check must come before the cast below, which does not verify the type itself.
    if (!other || !FObject::classNameIs(other->getClassName(), "ASpeakerProperty")) return false;
    return normalizeType(type) == normalizeType(static_cast<const ASpeakerProperty*>(other)->type);
}

// A result of 0 does not prove equality: an object that is no speaker also gives 0, while isEqual
// answers false for it.
int32 ASpeakerProperty::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("ASpeakerProperty")) return 0;
    const int32 a = normalizeType(type);
    const int32 b = normalizeType(static_cast<const ASpeakerProperty*>(other)->type);
    // Undefined normalises to the greatest value, so without these two tests ahead of the numeric
    // comparison it would sort last instead of first.
    if (a == kUndefined) return b == kUndefined ? 0 : -1;
    if (b == kUndefined) return 1;
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

bool ASpeakerProperty::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Memory streams stop at their end without reporting an error, so a short read is caught
    // here and the type stays as it was.
    int32 value = 0;
    if (!stream->readInt32(value)) return false;
    if (archive.checkStream() != 0) return false;
    type = value;
    return true;
}

bool ASpeakerProperty::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(type);
    // The outcome of the write is judged by the archive's stream check alone.
    return archive.checkStream() == 0;
}

void ASpeakerProperty::getName(String& out) const {
    if (type < 0) {
        out.printf("Speaker %lld", static_cast<long long>(speakerNumber(type)));
        return;
    }
    const int32 index = indexOfType(type);
    if (index < 0)
        out.assign(u"???");
    else
        out.assign(FTranslatedString::get(kFullNames[index]));
}

// For Side Left, variant 1 gives "Sl" and any other variant "Lss". Left has no alternative, so it
// gives "L" for every variant.
void ASpeakerProperty::getShortName(String& out, int32 variant) const {
    if (type < 0) {
        out.printf("S%lld", static_cast<long long>(speakerNumber(type)));
        return;
    }
    const SpeakerInfo* info = getSpeakerInfo(type);
    if (!info)
        out.assign(u"???");
    else if (variant == 1 && info->alternativeShortName)
        out.assign(info->alternativeShortName);
    else
        out.assign(info->shortName);
}

// Numbered speakers have no key, so a speaker stored by key alone cannot bring back a code such as
// -3; the binary form of save keeps it.
const char8* ASpeakerProperty::getKey() const {
    const SpeakerInfo* info = getSpeakerInfo(type);
    return info ? info->key : nullptr;
}

bool ASpeakerProperty::setTypeFromKey(const char8* key) {
    const SpeakerInfo* info = findSpeakerInfo(key);
    if (!info) return false;
    type = info->type;
    return true;
}

uint64 ASpeakerProperty::getPlugSpeakerMask() const {
    // Speaker -1 gives bit 0 and -64 gives bit 63; -65 wraps round to bit 0 again, so distinct
    // numbered speakers can share a bit. The modulo also keeps the shift below the 64-bit width,
    // beyond which it would be undefined.
    if (type < 0) return uint64(1) << ((speakerNumber(type) - 1) % 64);
    const SpeakerInfo* info = getSpeakerInfo(type);
    return info ? info->plugSpeakerBit : 0;
}

uint32 ASpeakerProperty::getChannelMaskBit() const {
    const SpeakerInfo* info = getSpeakerInfo(type);
    return info ? info->channelMaskBit : 0;
}

int32 ASpeakerProperty::getNextType() const {
    // Left is skipped because it normalises to the same value as Mono.
    if (type == kMono) return kRight;
    // Has to be handled before the last line, where adding 1 to the largest int32 would overflow.
    if (type == kUndefined) return kMono;
    // Numbered speakers count away from zero, -1 to -2; the lowest int32 stays put, as it has no
    // successor.
    if (type < 0) return type == INT32_MIN ? type : type - 1;
    return type + 1;
}

// The first matching row wins, so the table order decides: Left in layout 11 meets its own row and
// gives 135, while in a layout without one it falls to the general row and gives 120.
float ASpeakerProperty::getAzimuth(int32 layoutType) const {
    for (const SpeakerPosition& row : kSpeakerPositions)
        if (row.speaker == type && (row.layout == layoutType || row.layout == kAnyLayout)) return row.azimuth;
    return kDefaultAzimuth;
}

float ASpeakerProperty::getElevation() const {
    if (type == kTopMiddle) return 90;
    // Relies on the numeric order of the type codes, so renumbering them would change the result.
    // Numbered speakers are negative and end at 0.
    if (type > kTopMiddle) return 45;
    return 0;
}

// Goes by the raw type, so numbered speaker -1 is not a front speaker although it equals Left.
// Some speakers, such as Lfe and Top Middle, belong to none of the front, rear and side groups.
bool ASpeakerProperty::isFrontSpeaker() const {
    switch (type) {
    case kMono:
    case kLeft:
    case kRight:
    case kCenter:
    case kLeftOfCenter:
    case kRightOfCenter:
    case kTopFrontLeft:
    case kTopFrontCenter:
    case kTopFrontRight:
        return true;
    default:
        return false;
    }
}

bool ASpeakerProperty::isRearSpeaker() const {
    switch (type) {
    case kLeftSurround:
    case kRightSurround:
    case kCenterSurround:
    case kTopRearLeft:
    case kTopRearCenter:
    case kTopRearRight:
        return true;
    default:
        return false;
    }
}

bool ASpeakerProperty::isSideSpeaker() const {
    return type == kSideLeft || type == kSideRight;
}

// Keys are unique in the table, so at most one row can match; "LEFT" finds the row of kLeft.
const SpeakerInfo* ASpeakerProperty::findSpeakerInfo(const char8* key) {
    if (!key) return nullptr;
    const ConstString wanted(key);
    for (const SpeakerInfo& info : kSpeakerTable)
        if (wanted.compare(ConstString(info.key), ConstString::kCaseInsensitive) == 0) return &info;
    return nullptr;
}

// The pointer leads into the static table: it stays valid while the program runs, and the caller
// must not free it.
const SpeakerInfo* ASpeakerProperty::getSpeakerInfo(int32 type) {
    const int32 index = indexOfType(type);
    return index < 0 ? nullptr : &kSpeakerTable[index];
}

// Callers can walk the table by counting up from 0 until null comes back, which happens at 29.
const SpeakerInfo* ASpeakerProperty::getSpeakerInfoAt(int32 index) {
    if (index < 0 || index >= kSpeakerInfoCount) return nullptr;
    return &kSpeakerTable[index];
}

// Unlike getName, this builds no text for a numbered speaker: -3 gives null here and "Speaker 3"
// there.
const char16* ASpeakerProperty::getSpeakerName(int32 type) {
    const int32 index = indexOfType(type);
    return index < 0 ? nullptr : FTranslatedString::get(kFullNames[index]);
}

// Static initialisers in other source files must not rely on this object, since C++ leaves the
// order of initialisation between source files open.
const ASpeakerProperty& ASpeakerProperty::getUndefinedSpeaker() {
    return kUndefinedSpeaker;
}
