/*
 * Holds one project's setup values and moves them between four places: the settings group for new
 * projects, the audio device, the binary archive and the attribute form. A new object starts from
 * the header's built-in values, and readDefaults then overlays the device's rates and the stored
 * settings. The binary load and save must agree field by field, because the stream carries no
 * names, while the attribute form finds its entries by key and leaves several out at their neutral
 * value. Sample rate, sample size and pull factors pass through small shared checks on the way in.
 */
#include "sequencer/app/project/parrangesetup.h"

#include "sequencer/app/project/parrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <cmath>

CMOBJECT_REGISTER(PArrangeSetup, CmObject, PArrangeSetup::kClassVersion)

namespace {

// A stored rate or pull factor the device and the position arithmetic can work with.
bool isUsableFactor(double value) {
    // NaN and infinity fail isfinite, and zero and negative values fail the comparison, so callers
    // keep or substitute a working value.
    return std::isfinite(value) && value > 0.0;
}

// Compared as a double so that a stored rate beyond the float range is refused before it is
// narrowed.
bool isLegalSampleRate(double rate) {
    // Both bounds are inclusive. NaN fails both comparisons and so counts as illegal without a
    // test of its own.
    return rate >= PArrangeSetup::kMinSampleRate && rate <= PArrangeSetup::kMaxSampleRate;
}

FDefaults* defaultsGroup() {
    FDefaultPool* pool = FDefaultPool::instance();
    // Null when there is no pool, in which case readDefaults and storeDefaults return without
    // touching anything.
    return pool ? pool->getDefaults(PArrangeSetup::kDefaultsGroup, 0, true) : nullptr;
}

} // namespace

PArrangeSetup::PArrangeSetup(bool takeDefaults) {
    if (takeDefaults) readDefaults();
}

// The base part is default-constructed and only the setup fields are copied, through the
// assignment below. clone() relies on this path too.
PArrangeSetup::PArrangeSetup(const PArrangeSetup& other) : CmObject() {
    *this = other;
}

PArrangeSetup& PArrangeSetup::operator=(const PArrangeSetup& other) {
    if (this == &other) return *this;
    // Every field of the class has to be listed here by hand. A new field that is left out would
    // be lost in copies and clones without any error.
    start = other.start;
    length = other.length;
    frameType = other.frameType;
    timeType = other.timeType;
    displayOffset = other.displayOffset;
    barOffset = other.barOffset;
    sampleRate = other.sampleRate;
    pullFactor = other.pullFactor;
    filmPullFactor = other.filmPullFactor;
    sampleSize = other.sampleSize;
    panLaw = other.panLaw;
    recordFileType = other.recordFileType;
    volumeMax = other.volumeMax;
    return *this;
}

double PArrangeSetup::getMaxGainFactor() const {
    return volumeMax == 1 ? 4.0 : 2.0;
}

void PArrangeSetup::getPanLawName(String& out) const {
    // Codes 2 and 3 share one name, although applySetup tells them apart through the mixer's
    // pan-law flag. Codes 0 and 4 both reach the default branch.
    switch (panLaw) {
    case 1:
        out = "-6dB";
        break;
    case 2:
    case 3:
        out = "-3dB";
        break;
    case 5:
        out = "-4.5dB";
        break;
    case 6:
        out = FTranslator::instance()->translate(u"Equal Power");
        break;
    default:
        out = "0dB";
        break;
    }
}

int32 PArrangeSetup::legalSampleSize(int32 bits) {
    return (bits == 16 || bits == 24 || bits == 32) ? bits : kDefaultSampleSize;
}

void PArrangeSetup::readDefaults() {
    FDefaults* group = defaultsGroup();
    if (!group) return;
    IArrangementSystem& system = PArrangement::getSystem();
    if (system.hasAudioDevice()) {
        const double rate = system.getDeviceSampleRate();
        const double pull = system.getDevicePullFactor();
        if (isUsableFactor(rate)) sampleRate = static_cast<float>(rate);
        if (isUsableFactor(pull)) pullFactor = pull;
    }
    // One scratch variable serves all integer entries. A field is assigned only when its entry was
    // found, so a missing entry leaves the earlier value.
    int32 number = 0;
    double seconds = 0.0;
    if (group->getInt(kFrameTypeKey, number)) frameType = number;
    if (group->getFloat(kStartTimeKey, seconds) && std::isfinite(seconds))
        start.setTime(TTime(gSecondsDomain, seconds));
    if (group->getFloat(kLengthKey, seconds) && std::isfinite(seconds))
        length.setTime(TTime(gSecondsDomain, seconds));
    if (group->getInt(kSampleSizeKey, number)) sampleSize = number;
    // Runs whether or not an entry was found, so the field is legal either way: a stored 20
    // becomes 24.
    sampleSize = legalSampleSize(sampleSize);
    if (group->getInt(kRecordFileTypeKey, number)) recordFileType = number;
    if (group->getInt(kPanLawKey, number)) panLaw = number;
    if (group->getInt(kVolumeMaxKey, number)) volumeMax = number;
}

void PArrangeSetup::storeDefaults() const {
    FDefaults* group = defaultsGroup();
    if (!group) return;
    group->setInt(kFrameTypeKey, frameType);
    // Times go out as plain seconds, the unit in which readDefaults rebuilds them.
    group->setFloat(kStartTimeKey, start.convertTo(gSecondsDomain));
    group->setFloat(kLengthKey, length.convertTo(gSecondsDomain));
    group->setInt(kSampleSizeKey, sampleSize);
    group->setInt(kRecordFileTypeKey, recordFileType);
    group->setInt(kPanLawKey, panLaw);
    group->setInt(kVolumeMaxKey, volumeMax);
}

bool PArrangeSetup::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The version tests below are cumulative: each newer version appends fields to the older
    // layout. Version 2, for example, passes the tests for 0 and 1 and stops after the pull
    // factor.
    const int32 stored = archive.getVersion();
    if (!start.load(archive) || !length.load(archive)) return false;
    if (!stream->readInt32(frameType) || !stream->readInt32(timeType)) return false;
    float rate = 0.0f;
    if (!stream->readFloat(rate)) return false;
    // The value is consumed from the stream even when it is refused, so the following fields stay
    // aligned. A stored 8000 gives 44100.
    sampleRate = isLegalSampleRate(rate) ? rate : kDefaultSampleRate;
    int32 bits = 0;
    if (!stream->readInt32(bits)) return false;
    sampleSize = legalSampleSize(bits);
    if (stored > 0) {
        // The offsets are read back as they were written: without them a reopened project
        // would lose its display and bar offsets.
        TTime offset(displayOffset);
        if (!offset.load(archive)) return false;
        displayOffset = offset;
        // The reserved word is read and dropped, because the pull factor that follows in newer
        // versions would otherwise start four bytes too early.
        int32 reserved = 0;
        if (!stream->readInt32(panLaw) || !stream->readInt32(recordFileType) ||
            !stream->readInt32(barOffset) || !stream->readInt32(reserved))
            return false;
    }
    // Reset before the version tests, so an older archive that ends early gives neutral values
    // instead of whatever this object held before.
    pullFactor = 1.0;
    filmPullFactor = 1.0;
    volumeMax = 0;
    if (stored > 1) {
        double pull = 1.0;
        if (!stream->readDouble(pull)) return false;
        pullFactor = isUsableFactor(pull) ? pull : 1.0;
    }
    if (stored > 2) {
        double film = 1.0;
        if (!stream->readDouble(film)) return false;
        filmPullFactor = isUsableFactor(film) ? film : 1.0;
    }
    if (stored > 3 && !stream->readInt32(volumeMax)) return false;
    return archive.checkStream() == 0;
}

bool PArrangeSetup::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (!start.save(archive) || !length.save(archive)) return false;
    // The results of the single writes are not looked at here; the stream check at the end decides
    // whether the save succeeded.
    stream->writeInt32(frameType);
    stream->writeInt32(timeType);
    stream->writeFloat(sampleRate);
    stream->writeInt32(sampleSize);
    if (!displayOffset.save(archive)) return false;
    stream->writeInt32(panLaw);
    stream->writeInt32(recordFileType);
    stream->writeInt32(barOffset);
    // Fills the reserved word that load skips.
    stream->writeInt32(0);
    stream->writeDouble(pullFactor);
    stream->writeDouble(filmPullFactor);
    stream->writeInt32(volumeMax);
    return archive.checkStream() == 0;
}

bool PArrangeSetup::storeAttributes(FAttributes& attributes) {
    // Leaving out a zero start works only because restoreAttributes turns a missing entry back
    // into zero. The other conditional entries below have the same counterpart there.
    if (start.value != 0.0) attributes.storeObject("Start", &start);
    attributes.storeObject("Length", &length);
    attributes.setInt("FrameType", frameType);
    attributes.setInt("TimeType", timeType);
    attributes.setFloat("SampleRate", sampleRate);
    if (pullFactor != 1.0) attributes.setFloat("PullFactor", pullFactor);
    attributes.setInt("SampleSize", sampleSize);
    attributes.setInt("PanLaw", panLaw);
    if (recordFileType != 0) attributes.setInt("RecordFile", recordFileType);
    attributes.setInt("VolumeMax", volumeMax);
    if (displayOffset.value != 0.0) attributes.storeObject("DisplayOffset", &displayOffset);
    if (barOffset != 0) attributes.setInt("BarOffset", barOffset);
    return true;
}

bool PArrangeSetup::restoreAttributes(FAttributes& attributes) {
    // A missing entry means zero, so the old value must not survive when an object already in use
    // is restored.
    if (!attributes.restoreObject("Start", &start)) start.value = 0.0;
    attributes.restoreObject("Length", &length);
    // Cleared first, so missing entries give 0 here, not the built-in type 5.
    frameType = 0;
    timeType = 0;
    attributes.getInt("FrameType", frameType);
    attributes.getInt("TimeType", timeType);
    // Rate and size are bounded as the binary load bounds them: the rate divides every
    // conversion between seconds and samples, and the size goes into every take file.
    double rate = sampleRate;
    // The range is tested on the double before narrowing; a refused value leaves the present rate
    // alone.
    if (attributes.getFloat("SampleRate", rate) && isLegalSampleRate(rate))
        sampleRate = static_cast<float>(rate);
    int32 bits = sampleSize;
    if (attributes.getInt("SampleSize", bits)) sampleSize = legalSampleSize(bits);
    attributes.getInt("PanLaw", panLaw);
    // Zero is the value storeAttributes omits, so it has to be set before the lookup; the built-in
    // type 1 would otherwise remain.
    recordFileType = 0;
    attributes.getInt("RecordFile", recordFileType);
    double pull = 1.0;
    // An absent entry and an unusable one both end as 1.0, the value that is omitted on storing.
    pullFactor = attributes.getFloat("PullFactor", pull) && isUsableFactor(pull) ? pull : 1.0;
    volumeMax = 0;
    attributes.getInt("VolumeMax", volumeMax);
    if (!attributes.restoreObject("DisplayOffset", &displayOffset)) displayOffset.value = 0.0;
    barOffset = 0;
    attributes.getInt("BarOffset", barOffset);
    return true;
}
