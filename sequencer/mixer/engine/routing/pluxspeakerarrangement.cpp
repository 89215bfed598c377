/*
 * Keeps, compares, stores and exports a list of speaker positions. The arrangement allocates its
 * 32 slots once, in its constructors; loading and assigning write into those objects and never
 * replace them, so each slot keeps its index. Azimuths given in degrees are normalised on the way
 * in, and classify later turns each one into a class bit. That bit depends on the bits already
 * handed out, so getSpeakerMask and exportFlat both walk the used slots in order and pass the
 * running union along.
 */
#include "sequencer/mixer/engine/routing/pluxspeakerarrangement.h"

#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

CMOBJECT_REGISTER(PLUXSpeakerProperties, CmObject, 0)
CMOBJECT_REGISTER(PLUXSpeakerArrangement, CmObject, 0)

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Azimuths from this value on are kept as stored (no normalisation).
constexpr float kUnnormalisedFrom = 1000.0f;
// Azimuths above this mark a low-frequency speaker.
constexpr float kLfeAzimuth = 360.0f;

// Copied bytewise, so the target needs no alignment; the value lands in the byte order of the
// host.
void putInt32(uint8* at, int32 value) {
    std::memcpy(at, &value, sizeof value);
}

void putFloat(uint8* at, float value) {
    std::memcpy(at, &value, sizeof value);
}

// The default short name of a speaker: the whole name in the East Asian user interface
// languages, else its first character.
String shortNameOf(const String& name) {
    if (FLocale::getLanguageTraits(FLocale::instance()->getLanguageIndex())) return name;
    return name.length() > 0 ? String(name, 1) : String();
}

} // namespace

// --- PLUXSpeakerProperties ---

PLUXSpeakerProperties::PLUXSpeakerProperties(const PLUXSpeakerProperties& other)
    : CmObject(other), name(other.name), shortName(other.shortName), azimuth(other.azimuth),
      elevation(other.elevation), radius(other.radius), index(other.index) {}

// The type check must come before the cast. Floats are compared exactly, without a tolerance.
bool PLUXSpeakerProperties::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("PLUXSpeakerProperties")) return false;
    const auto& speaker = static_cast<const PLUXSpeakerProperties&>(*other);
    return name == speaker.name && shortName == speaker.shortName && azimuth == speaker.azimuth &&
           elevation == speaker.elevation && radius == speaker.radius;
}

bool PLUXSpeakerProperties::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    String newName;
    String newShortName;
    float newAzimuth = 0.0f;
    float newElevation = 0.0f;
    float newRadius = 0.0f;
    if (!newName.readFromArchive(archive) || !newShortName.readFromArchive(archive) ||
        !stream->readFloat(newAzimuth) || !stream->readFloat(newElevation) || !stream->readFloat(newRadius))
        return false;
    // All five fields have been read by now, so a cut record leaves the speaker untouched. The
    // names are taken over even when one of the numbers is not finite and the load fails.
    name = newName;
    shortName = newShortName;
    // A field that is no number keeps the value it had.
    const bool finite = std::isfinite(newAzimuth) && std::isfinite(newElevation) && std::isfinite(newRadius);
    setAzimuth(newAzimuth);
    setElevation(newElevation);
    setRadius(newRadius);
    return finite && archive.checkStream() == 0;
}

// The order of the writes has to match the reads in load. The index is not written, since it
// follows from the slot.
bool PLUXSpeakerProperties::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    name.writeToArchive(archive);
    shortName.writeToArchive(archive);
    stream->writeFloat(azimuth);
    stream->writeFloat(elevation);
    stream->writeFloat(radius);
    return archive.checkStream() == 0;
}

void PLUXSpeakerProperties::assign(const PLUXSpeakerProperties& other) {
    if (&other == this) return;
    name = other.name;
    shortName = other.shortName;
    // An azimuth set in radians may lie outside the normal range, so the copy can differ from its
    // source: -180 here becomes 180. The copy constructor takes the value as it is.
    azimuth = normalizeAzimuth(other.azimuth);
    elevation = other.elevation;
    radius = other.radius;
}

float PLUXSpeakerProperties::getAzimuth(bool inRadians) const {
    return inRadians ? toRadians(azimuth) : azimuth;
}

void PLUXSpeakerProperties::setAzimuth(float value, bool inRadians) {
    if (!std::isfinite(value)) return;
    azimuth = inRadians ? toDegrees(value) : normalizeAzimuth(value);
}

float PLUXSpeakerProperties::getElevation(bool inRadians) const {
    return inRadians ? toRadians(elevation) : elevation;
}

void PLUXSpeakerProperties::setElevation(float value, bool inRadians) {
    if (!std::isfinite(value)) return;
    elevation = inRadians ? toDegrees(value) : value;
}

void PLUXSpeakerProperties::setRadius(float value) {
    if (std::isfinite(value)) radius = value;
}

float PLUXSpeakerProperties::normalizeAzimuth(float degrees) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // returns here unchanged.
    if (!(degrees < kUnnormalisedFrom) || (degrees > -90.0f && degrees <= 270.0f)) return degrees;
    // Adding or subtracting whole turns, done at once so that a far-off stored value costs no
    // more than a near one.
    double turned = std::fmod(double(degrees) + 90.0, 360.0);
    // fmod keeps the sign of its dividend, and 0 must count as a full turn because -90 is excluded
    // and 270 included. So -90 gives 0, then 360, then 270, while 300 gives 30 and then -60.
    if (turned <= 0.0) turned += 360.0;
    float result = float(turned - 90.0);
    // Narrowing to float can round, so both bounds are tested once more.
    if (result <= -90.0f) result += 360.0f;
    if (result > 270.0f) result -= 360.0f;
    return result;
}

float PLUXSpeakerProperties::toRadians(float degrees) {
    return degrees / 180.0f * kPi;
}

float PLUXSpeakerProperties::toDegrees(float radians) {
    return radians / kPi * 180.0f;
}

// --- PLUXSpeakerArrangement ---

PLUXSpeakerArrangement::PLUXSpeakerArrangement() {
    // All slots are filled, not just the used ones, because load, assign and the destructor go
    // through the pointers without a null test.
    for (int32 i = 0; i < kMaxSpeakers; ++i) {
        speakers[i] = new PLUXSpeakerProperties;
        speakers[i]->setIndex(i);
    }
    count = 2;
    // With these azimuths classify yields the plain left and right classes: 120 lies just beyond
    // the left-of-center limit of 119.9, and 60 just below the right-of-center start of 60.1. The
    // mask is then 1 + 2 = 3.
    const struct {
        int32 speakerType;
        float azimuth;
    } defaults[] = {{ASpeakerProperty::kLeft, 120.0f}, {ASpeakerProperty::kRight, 60.0f}};
    for (int32 i = 0; i < 2; ++i) {
        const String speakerName(ASpeakerProperty::getSpeakerName(defaults[i].speakerType));
        speakers[i]->setName(speakerName);
        speakers[i]->setShortName(shortNameOf(speakerName));
        speakers[i]->setAzimuth(defaults[i].azimuth);
    }
}

PLUXSpeakerArrangement::PLUXSpeakerArrangement(const PLUXSpeakerArrangement& other) : CmObject(other) {
    for (int32 i = 0; i < kMaxSpeakers; ++i) {
        speakers[i] = new PLUXSpeakerProperties;
        speakers[i]->setIndex(i);
    }
    // Needs the slots created above, as assign writes into existing speakers; it leaves their
    // indices alone.
    assign(other);
}

PLUXSpeakerArrangement::~PLUXSpeakerArrangement() {
    // Gives up the arrangement's own reference to each slot. Pointers from getSpeaker carry none,
    // so they must not be used after this unless the caller took one.
    for (PLUXSpeakerProperties* speaker : speakers) speaker->release();
}

bool PLUXSpeakerArrangement::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("PLUXSpeakerArrangement")) return false;
    const auto& arrangement = static_cast<const PLUXSpeakerArrangement&>(*other);
    if (name != arrangement.name || count != arrangement.count) return false;
    // Only the used slots count; leftovers in higher slots make no difference, and neither does
    // the type.
    for (int32 i = 0; i < count; ++i)
        if (!speakers[i]->isEqual(arrangement.speakers[i])) return false;
    return true;
}

bool PLUXSpeakerArrangement::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Start from unused default speakers, so that nothing of an earlier content survives.
    const PLUXSpeakerProperties fresh;
    for (PLUXSpeakerProperties* speaker : speakers) speaker->assign(fresh);
    // The count grows only with records read whole, so a failed load leaves a usable, possibly
    // empty, list.
    count = 0;
    int32 storedCount = 0;
    if (!name.readFromArchive(archive) || !stream->readInt32(type) || !stream->readInt32(storedCount) ||
        storedCount < 0)
        return false;
    // The records are read one at a time, each into a scratch speaker first: the first that does
    // not read ends the list, so the stored count never decides how much is read past the data.
    // Records beyond the 32 kept speakers are read and dropped.
    auto* scratch = new PLUXSpeakerProperties;
    bool complete = true;
    for (int32 i = 0; i < storedCount; ++i) {
        // One scratch object can serve all records: a load that succeeds has overwritten every
        // field that assign copies.
        if (!scratch->load(archive)) {
            complete = false;
            break;
        }
        // With a stored count of 40, records 0 to 31 are kept and 32 to 39 only move the stream on
        // to the end of the list.
        if (i < kMaxSpeakers) {
            speakers[i]->assign(*scratch);
            count = i + 1;
        }
    }
    scratch->release();
    return complete && archive.checkStream() == 0;
}

bool PLUXSpeakerArrangement::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    name.writeToArchive(archive);
    stream->writeInt32(type);
    // Written before the records because load needs it to know how many follow.
    stream->writeInt32(count);
    for (int32 i = 0; i < count; ++i) speakers[i]->save(archive);
    return archive.checkStream() == 0;
}

void PLUXSpeakerArrangement::assign(const PLUXSpeakerArrangement& other) {
    if (&other == this) return;
    name = other.name;
    count = other.count;
    type = other.type;
    // Slots from count upwards keep what they held before.
    for (int32 i = 0; i < count; ++i) speakers[i]->assign(*other.speakers[i]);
}

void PLUXSpeakerArrangement::setCount(int32 value) {
    // Only the limit moves. Raising the count brings slots back with their last content: going
    // from 5 to 2 and back to 5 shows the same three speakers again.
    count = std::clamp(value, 0, kMaxSpeakers);
}

PLUXSpeakerProperties* PLUXSpeakerArrangement::getSpeaker(int32 index) const {
    return index >= 0 && index < count ? speakers[index] : nullptr;
}

// The first matching test wins, so the order matters: narrow classes come first and are given out
// once, then the broad ones catch the rest. Three speakers at 92 become center, left of center and
// left, in that order. A second one at exactly 90 matches nothing and gets kClassNone.
int32 PLUXSpeakerArrangement::classify(float a, int32 taken) {
    const auto free = [taken](int32 bit) { return (taken & bit) == 0; };
    if (std::fabs(a - 90.0f) < 4.0f && free(kClassCenter)) return kClassCenter;
    // The rear centre is where the normalised range wraps, so it is approached from both ends: -88
    // and 268 are each 2 degrees away from it.
    if ((std::fabs(a + 90.0f) < 4.0f || std::fabs(a - 270.0f) < 4.0f) && free(kClassCenterSurround))
        return kClassCenterSurround;
    // Once this bit is taken, 20 falls through to kClassRight and -5 to kClassRightSurround, while
    // 5 ends as kClassNone.
    if (a >= -10.0f && a <= 30.0f && free(kClassSideRight)) return kClassSideRight;
    // Normalised azimuths stay above -90, so the negative range serves values set in radians or
    // passed in directly.
    if (((a >= 150.0f && a <= 180.0f) || (a >= -180.0f && a <= -170.0f)) && free(kClassSideLeft))
        return kClassSideLeft;
    if (a > -90.0f && a < 0.0f) return kClassRightSurround;
    if (a > 180.0f && a < 270.0f) return kClassLeftSurround;
    if (a >= 60.1f && a < 90.0f && free(kClassRightOfCenter)) return kClassRightOfCenter;
    if (a > 90.0f && a <= 119.9f && free(kClassLeftOfCenter)) return kClassLeftOfCenter;
    if (a > 10.0f && a < 90.0f) return kClassRight;
    if (a > 90.0f && a <= 170.0f) return kClassLeft;
    // Degrees below 1000 are wrapped to at most 270 when set, so a speaker placed in degrees gets
    // here only with 1000 or more.
    if (a >= kLfeAzimuth) return kClassLfe;
    return kClassNone;
}

int32 PLUXSpeakerArrangement::getSpeakerMask(int32* order) const {
    int32 classes[kMaxSpeakers] = {};
    int32 mask = 0;
    for (int32 i = 0; i < count; ++i) {
        // The mask so far is an input, so moving a speaker to another slot can change its class
        // and those of later speakers.
        classes[i] = classify(speakers[i]->getAzimuth(), mask);
        mask |= classes[i];
    }
    if (order) {
        // Entries from count upwards keep this identity order.
        for (int32 i = 0; i < kMaxSpeakers; ++i) order[i] = i;
        for (int32 i = 0; i < count; ++i) {
            // The rank is the number of speakers with a lower class bit. With right (2) in slot 0
            // and left (1) in slot 1, the ranks are 1 and 0, so order starts 1, 0.
            int32 rank = 0;
            for (int32 j = 0; j < count; ++j)
                if (classes[j] < classes[i]) ++rank;
            order[rank] = i;
        }
    }
    return mask;
}

bool PLUXSpeakerArrangement::exportFlat(void* record, int32 capacity) const {
    // Two speakers need 8 + 2 x 112 = 232 bytes. A negative capacity also fails here, before it is
    // converted to size_t below.
    if (!record || capacity < kFlatHeaderSize + count * kFlatSpeakerSize) return false;
    auto* bytes = static_cast<uint8*>(record);
    // The record has gaps (after the radius, after the name, after the class): they are zeroed
    // with the rest, so no earlier memory content leaves with the record.
    std::memset(bytes, 0, size_t(capacity));
    putInt32(bytes, -1);
    putInt32(bytes + 4, count);
    int32 taken = 0;
    for (int32 i = 0; i < count; ++i) {
        const PLUXSpeakerProperties& speaker = *speakers[i];
        uint8* at = bytes + kFlatHeaderSize + i * kFlatSpeakerSize;
        const float degrees = speaker.getAzimuth();
        // A low-frequency speaker has no real direction, so fixed values replace its stored
        // position.
        if (degrees > kLfeAzimuth) {
            putFloat(at + kFlatAzimuthOffset, 10.0f);
            putFloat(at + kFlatElevationOffset, 10.0f);
            putFloat(at + kFlatRadiusOffset, 0.0f);
        } else {
            // Into (-180, 180] degrees, so that the radians lie in (-pi, pi].
            float wrapped = PLUXSpeakerProperties::normalizeAzimuth(degrees);
            // For example, 270 becomes -90 and is written as -pi/2.
            if (wrapped > 180.0f) wrapped -= 360.0f;
            putFloat(at + kFlatAzimuthOffset, PLUXSpeakerProperties::toRadians(wrapped));
            putFloat(at + kFlatElevationOffset, speaker.getElevation());
            putFloat(at + kFlatRadiusOffset, speaker.getRadius());
        }
        String narrow(speaker.getName());
        const char8* text = narrow.text8();
        // A name of 64 bytes or more fills the field without a terminator, but the four zeroed
        // bytes between it and the class still end it.
        std::memcpy(at + kFlatNameOffset, text, std::min(std::strlen(text), size_t(kFlatNameSize)));
        const int32 speakerClass = classify(degrees, taken);
        // Each class bit appears once in the record: a second speaker at 60 is again kClassRight,
        // which is already taken, so 0 is written for it.
        putInt32(at + kFlatClassOffset, (taken & speakerClass) ? 0 : speakerClass);
        taken |= speakerClass;
    }
    return true;
}
