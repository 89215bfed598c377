/*
 * Holds the flags, length and four curves of automatic fades, compares and copies them, and moves
 * them through two stored forms. Each curve slot owns one reference, and slots are exchanged
 * through `replaceCounted`, while copies get clones. The two ways back in differ: the current
 * binary form replaces all four slots, even with null, whereas the attribute form leaves a slot
 * alone when its key is missing. Both pass the length through `nonNegative`. A static object hands
 * `seedDefault` over for start-up, and `getDefault` later reads the seeded entry from the default
 * pool.
 */
#include "sequencer/model/audio/mautofadesetting.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/project/mtypedreads.h"

#include <cmath>

// The current binary form has version 0 although the earlier one carries the higher number 1, so
// `load` tests for exactly 1 and cannot order the versions by size.
CMOBJECT_REGISTER(MAutoFadeSetting, CmObject, 0)

namespace {

// The earlier form of this program wrote class version 1.
constexpr int32 kEarlierVersion = 1;

const OneTimeProcedure seedStart(true, &MAutoFadeSetting::seedDefault, "MAutoFadeSetting", 50);

// The comparison is written so that NaN fails it too: -0.5 and NaN both give 0, 0.02 stays 0.02.
double nonNegative(double value) {
    return value > 0.0 ? value : 0.0;
}

// The field takes over the curve's reference and releases the curve it held.
using ModelReads::replaceCounted;

// With a null on either side the pointers decide, so two nulls are equal and a null never equals a
// curve; `isEqual` is reached with two real curves.
bool sameCurve(const MInterpolator* a, const MInterpolator* b) {
    if (!a || !b) return a == b;
    return a->isEqual(b);
}

// A curve under key replaces the field; a missing key leaves it.
void restoreCurve(FAttributes& attributes, const char8* key, MInterpolator*& slot) {
    if (MInterpolator* curve = readStoredCurve(attributes, key)) replaceCounted(slot, curve);
}

} // namespace

MAutoFadeSetting::MAutoFadeSetting(const MAutoFadeSetting& other)
    : CmObject(other), flags(other.flags), fadeLength(other.fadeLength),
      fadeInCurve(cloneCurve(other.fadeInCurve)), fadeOutCurve(cloneCurve(other.fadeOutCurve)),
      crossfadeInCurve(cloneCurve(other.crossfadeInCurve)),
      crossfadeOutCurve(cloneCurve(other.crossfadeOutCurve)) {}

MAutoFadeSetting::~MAutoFadeSetting() {
    replaceCounted(fadeInCurve, nullptr);
    replaceCounted(fadeOutCurve, nullptr);
    replaceCounted(crossfadeInCurve, nullptr);
    replaceCounted(crossfadeOutCurve, nullptr);
}

void MAutoFadeSetting::setFadeInCurve(MInterpolator* curve) {
    replaceCounted(fadeInCurve, curve);
}

void MAutoFadeSetting::setFadeOutCurve(MInterpolator* curve) {
    replaceCounted(fadeOutCurve, curve);
}

void MAutoFadeSetting::setCrossfadeInCurve(MInterpolator* curve) {
    replaceCounted(crossfadeInCurve, curve);
}

void MAutoFadeSetting::setCrossfadeOutCurve(MInterpolator* curve) {
    replaceCounted(crossfadeOutCurve, curve);
}

// The type is checked before the cast because the pool entry may hold another kind of object.
// Without clone the caller gets the pool's own setting, so changing it changes the program
// default.
MAutoFadeSetting* MAutoFadeSetting::getDefault(bool clone) {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return nullptr;
    CmObject* found =
        pool->getObject(MAutoFadeSetting::kAutoFadeGroup, MAutoFadeSetting::kEntry, "MAutoFadeSetting", 0);
    if (!found || !found->isTypeOf("MAutoFadeSetting")) return nullptr;
    auto* setting = static_cast<MAutoFadeSetting*>(found);
    return clone ? new MAutoFadeSetting(*setting) : setting;
}

bool MAutoFadeSetting::seedDefault() {
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(MAutoFadeSetting::kAutoFadeGroup, 0, true) : nullptr;
    // A group that already holds something is left as it is, so a stored default survives the next
    // start.
    if (!group || !group->isEmpty()) return true;
    auto* setting = new MAutoFadeSetting;
    setting->fadeLength = 0.01;
    setting->setFadeInCurve(makeLinearFadeInCurve(1.0));
    // The crossfade slot gets its own clone because both slots release their curve in the
    // destructor; sharing one pointer would need a second reference. The fade-in curve must
    // therefore be set first.
    setting->setCrossfadeInCurve(cloneCurve(setting->fadeInCurve));
    setting->setFadeOutCurve(makeLinearFadeOutCurve(1.0));
    setting->setCrossfadeOutCurve(cloneCurve(setting->fadeOutCurve));
    group->setObject(MAutoFadeSetting::kEntry, setting);
    return true;
}

// Lengths are compared without tolerance, so 0.01 and 0.0100001 make two settings different.
bool MAutoFadeSetting::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("MAutoFadeSetting")) return false;
    const auto* setting = static_cast<const MAutoFadeSetting*>(other);
    return flags == setting->flags && fadeLength == setting->fadeLength &&
           sameCurve(fadeInCurve, setting->fadeInCurve) && sameCurve(fadeOutCurve, setting->fadeOutCurve) &&
           sameCurve(crossfadeInCurve, setting->crossfadeInCurve) &&
           sameCurve(crossfadeOutCurve, setting->crossfadeOutCurve);
}

bool MAutoFadeSetting::storeAttributes(FAttributes& attributes) {
    attributes.setInt(MAutoFadeSetting::kAutoFadeFlagsKey, flags);
    attributes.setFloat(MAutoFadeSetting::kLengthKey, fadeLength);
    attributes.setObjectIfNotNull(MAutoFadeSetting::kFadeInKey, fadeInCurve, false);
    attributes.setObjectIfNotNull(MAutoFadeSetting::kFadeOutKey, fadeOutCurve, false);
    attributes.setObjectIfNotNull(MAutoFadeSetting::kCrossInKey, crossfadeInCurve, false);
    attributes.setObjectIfNotNull(MAutoFadeSetting::kCrossOutKey, crossfadeOutCurve, false);
    return true;
}

bool MAutoFadeSetting::restoreAttributes(FAttributes& attributes) {
    int64 value = 0;
    // Just the low 16 bits are kept: a stored 65543 (0x10007) becomes 7, all three fades.
    if (attributes.getInt(MAutoFadeSetting::kAutoFadeFlagsKey, value)) flags = int16(value);
    double length = 0.0;
    if (attributes.getFloat(MAutoFadeSetting::kLengthKey, length)) fadeLength = nonNegative(length);
    restoreCurve(attributes, MAutoFadeSetting::kFadeInKey, fadeInCurve);
    restoreCurve(attributes, MAutoFadeSetting::kFadeOutKey, fadeOutCurve);
    restoreCurve(attributes, MAutoFadeSetting::kCrossInKey, crossfadeInCurve);
    restoreCurve(attributes, MAutoFadeSetting::kCrossOutKey, crossfadeOutCurve);
    return true;
}

bool MAutoFadeSetting::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (archive.getClassVersion("MAutoFadeSetting") == kEarlierVersion) {
        uint8 on = 0;
        double in = 0.0, out = 0.0, cross = 0.0;
        // All four values are read before a field changes, so a short stream leaves the setting as
        // it was. The fade-out and crossfade lengths are read to move past them and then dropped.
        // With on 1 and lengths 0.02, 0.05 and 0.03 the result is flags 7 and `fadeLength` 0.02;
        // the curves stay untouched.
        if (!stream->readUChar8(on) || !stream->readDouble(in) || !stream->readDouble(out) ||
            !stream->readDouble(cross)) {
            archive.checkStream();
            return false;
        }
        if (archive.checkStream() != 0) return false;
        flags = on ? int16(kAllFades) : int16(0);
        fadeLength = nonNegative(in);
        return true;
    }
    int16 storedFlags = 0;
    double length = 0.0;
    if (!stream->readInt16(storedFlags) || !stream->readDouble(length)) {
        archive.checkStream();
        return false;
    }
    flags = storedFlags;
    fadeLength = nonNegative(length);
    // The order must match `save`, since the curves carry no key here. A null result clears the
    // slot.
    replaceCounted(fadeInCurve, readArchivedCurve(archive));
    replaceCounted(fadeOutCurve, readArchivedCurve(archive));
    replaceCounted(crossfadeInCurve, readArchivedCurve(archive));
    replaceCounted(crossfadeOutCurve, readArchivedCurve(archive));
    return archive.checkStream() == 0;
}

bool MAutoFadeSetting::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt16(flags);
    stream->writeDouble(fadeLength);
    // Null curves are passed on as well, because `load` reads four objects in every case; leaving
    // one out would shift the following curves into the wrong slots.
    if (!archive.writeObject(fadeInCurve) || !archive.writeObject(fadeOutCurve) ||
        !archive.writeObject(crossfadeInCurve) || !archive.writeObject(crossfadeOutCurve))
        return false;
    return archive.checkStream() == 0;
}
