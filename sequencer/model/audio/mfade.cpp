/*
 * Builds default fade curves, resizes and swaps the curve of a fade, and reads old crossfade
 * records. A fade's length is not a field but the largest x of its curve, so changing the length
 * means rescaling the curve, and length 0 means having none. `setLength` moves the curve between
 * the active and the stashed slot, and each filled slot owns one reference. Loading drops both
 * slots before it reads. The binary readers of fades and crossfades must also step over objects
 * that older versions wrote behind the curves.
 */
#include "sequencer/model/audio/mfade.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "sequencer/model/project/mtypedreads.h"

// `MFade::load` asks for the version of "MFade", not of the derived class, so the 3 here marks the
// shared binary form while both directions stay at 0.
CMOBJECT_REGISTER_ABSTRACT(MFade, CmObject, 3)
CMOBJECT_REGISTER(MFadeIn, MFade, 0)
CMOBJECT_REGISTER(MFadeOut, MFade, 0)
CMOBJECT_REGISTER(MCrossFade, CmObject, 2)

namespace {

// Clearing the pointer lets callers release a slot twice or fill it later without a dangling
// curve.
void releaseCurve(MInterpolator*& curve) {
    if (curve) curve->release();
    curve = nullptr;
}

// The dropped tail of the version-1 forms: a 64-bit integer and, when positive, a stored path.
void skipStoredPath(CmArchive& archive) {
    // The integer tells whether a path object follows. It must be consumed along with the path, or
    // whatever is read next from the archive would start in the wrong place.
    int64 present = 0;
    if (!archive.getStream()->readInt64(present)) return;
    if (present > 0) {
        if (CmObject* path = archive.readObject("FPath")) path->release();
    }
}

// The pool's curve is cloned because `createDefaultCurve` rescales what it gets; working on the
// pool's own object would alter the preference.
MInterpolator* defaultCurve(const char8* group, bool fadeIn) {
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        if (MInterpolator* curve =
                castToInterpolator(pool->getObject(group, MFade::kDefaultCurveKey, "MInterpolator", 0)))
            return cloneCurve(curve);
    }
    return fadeIn ? makeLinearFadeInCurve(1.0) : makeLinearFadeOutCurve(1.0);
}

// A straight line from (0, from) to (length, to).
MInterpolator* makeLinearCurve(double length, double from, double to) {
    auto* curve = new MLinearInterpolator;
    MPoint start(0.0, from);
    MPoint end(length, to);
    curve->addPoint(&start);
    curve->addPoint(&end);
    curve->fitRangeToPoints();
    return curve;
}

// 0 stands for a missing pool, a missing key and a stored 0 alike.
double defaultLength(const char8* group) {
    double length = 0.0;
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool || !pool->getFloat(group, MFade::kDefaultLengthKey, length)) return 0.0;
    return length;
}

} // namespace

MInterpolator* makeLinearFadeInCurve(double length) {
    return makeLinearCurve(length, 0.0, 1.0);
}

MInterpolator* makeLinearFadeOutCurve(double length) {
    return makeLinearCurve(length, 1.0, 0.0);
}

MInterpolator* getDefaultFadeInCurve() {
    return defaultCurve(MFadeIn::kSettingsGroup, true);
}

MInterpolator* getDefaultFadeOutCurve() {
    return defaultCurve(MFadeOut::kSettingsGroup, false);
}

double getDefaultFadeInLength() {
    return defaultLength(MFadeIn::kSettingsGroup);
}

double getDefaultFadeOutLength() {
    return defaultLength(MFadeOut::kSettingsGroup);
}

// ---- MFade ----

MFade::MFade(MInterpolator* curve) : curve(curve) {}

MFade::MFade(const MFade& other)
    : CmObject(other), curve(cloneCurve(other.curve)), stashedCurve(cloneCurve(other.stashedCurve)),
      splice(other.splice) {}

MFade::~MFade() {
    releaseCurve(curve);
    releaseCurve(stashedCurve);
}

int32 MFade::createDefaultCurve(double length) {
    releaseCurve(curve);
    curve = defaultCurve(getSettingsGroup(), isTypeOf("MFadeIn"));
    // The range is first fitted to the points, so that the rescaling starts from the real extent
    // of the shape. For length 0.5 the built-in fade-out (0, 1)-(1, 0) becomes (0, 1)-(0.5, 0).
    curve->fitRangeToPoints();
    curve->setRange(0.0, length, 0.0, 1.0);
    curve->pointsChanged();
    return MInterpolator::kPointsChangedMessage;
}

double MFade::getLength() const {
    return curve ? curve->getXMax() : 0.0;
}

void MFade::setLength(double length) {
    // A fade without curve reads as length 0, so setting 0 again returns here and keeps the stash.
    if (length == getLength()) return;
    if (length > 0.0) {
        // The stash returns with its old range and is rescaled below: a fade of length 2 set to 0
        // and then to 0.5 has its former shape over 0 to 0.5.
        if (!curve && stashedCurve) {
            curve = stashedCurve;
            stashedCurve = nullptr;
        }
        if (!curve) {
            createDefaultCurve(length);
            curve->fitRangeToPoints();
            curve->pointsChanged();
            return;
        }
        curve->setRange(0.0, length, 0.0, 1.0);
        curve->pointsChanged();
        return;
    }
    if (curve) {
        // An older stash can still be here when `setCurve` supplied a curve while the length was
        // 0. It is released so that the latest shape is the one kept.
        releaseCurve(stashedCurve);
        stashedCurve = curve;
        curve = nullptr;
    }
}

void MFade::setCurve(MInterpolator* newCurve) {
    if (newCurve == curve) {
        // The caller handed over a reference to what the fade holds already.
        if (newCurve) newCurve->release();
        return;
    }
    // A new curve over 0 to 1 that replaces one over 0 to 0.25 is squeezed to 0.25, so the fade
    // keeps its length. Without an old curve the new one keeps its own range, which then sets the
    // length.
    if (curve && newCurve) {
        newCurve->fitRangeToPoints();
        // Both results are stored before they are combined; calling the setters inside the `||`
        // would skip the y axis whenever x had changed.
        const bool x = newCurve->setXRange(curve->getXMin(), curve->getXMax());
        const bool y = newCurve->setYRange(curve->getYMin(), curve->getYMax());
        if (x || y) newCurve->pointsChanged();
    }
    releaseCurve(curve);
    curve = newCurve;
}

// The stashed curve is not written, so a fade saved at length 0 comes back without a shape.
bool MFade::save(CmArchive& archive) {
    if (!archive.writeObject(curve)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeDouble(splice);
    return archive.checkStream() == 0;
}

bool MFade::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    releaseCurve(stashedCurve);
    releaseCurve(curve);
    curve = readArchivedCurve(archive);
    // The version-dependent tail is read only after the curve came through, as its position
    // depends on the curve's end.
    if (archive.getStatus() != 0) return false;
    const int32 version = archive.getClassVersion("MFade");
    if (version == 0) {
        if (CmObject* file = archive.readObject("AudioFile")) file->release();
        // A stored file the program cannot make any more is skipped, not a failed fade.
        if (archive.checkStream() == 0) archive.resetStatus();
    } else if (version == 1) {
        skipStoredPath(archive);
    } else if (version >= 3) {
        double value = 0.5;
        if (stream->readDouble(value)) splice = value;
    }
    return archive.checkStream() == 0;
}

bool MFade::storeAttributes(FAttributes& attributes) {
    if (curve) attributes.setObject(MFade::kCurveKey, curve, false);
    return true;
}

// A missing key leaves the fade without curve, and `splice` keeps its present value.
bool MFade::restoreAttributes(FAttributes& attributes) {
    releaseCurve(stashedCurve);
    releaseCurve(curve);
    curve = readStoredCurve(attributes, MFade::kCurveKey);
    return true;
}

double MFadeIn::getClipStart(const MAudioEvent& event) const {
    return event.getOffset();
}

// With offset 2, length 5 and a fade of 0.5 the fade starts at 6.5; without curve the result is
// the event's end, 7.
double MFadeOut::getClipStart(const MAudioEvent& event) const {
    return event.getOffset() + event.getLength() - getLength();
}

// ---- MCrossFade ----

MCrossFade::MCrossFade(const MCrossFade& other)
    : CmObject(other), leftCurve(cloneCurve(other.leftCurve)), rightCurve(cloneCurve(other.rightCurve)),
      linkedEvent(other.linkedEvent) {
    // The copy points to the same event as the original, unlike the curves, and needs a reference
    // of its own for the destructor to release.
    if (linkedEvent) linkedEvent->addRef();
}

MCrossFade::~MCrossFade() {
    releaseCurve(leftCurve);
    releaseCurve(rightCurve);
    if (linkedEvent) linkedEvent->release();
}

MInterpolator* MCrossFade::takeLeftCurve() {
    MInterpolator* taken = leftCurve;
    // Clearing the field keeps the destructor from releasing the curve the caller now owns.
    leftCurve = nullptr;
    return taken;
}

MInterpolator* MCrossFade::takeRightCurve() {
    MInterpolator* taken = rightCurve;
    rightCurve = nullptr;
    return taken;
}

bool MCrossFade::save(CmArchive&) {
    return true;
}

bool MCrossFade::storeAttributes(FAttributes&) {
    return false;
}

bool MCrossFade::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    releaseCurve(leftCurve);
    releaseCurve(rightCurve);
    leftCurve = readArchivedCurve(archive);
    rightCurve = readArchivedCurve(archive);
    if (archive.getStatus() != 0) return false;
    // The event follows the two curves in the archive; the old link is exchanged for the one read.
    ModelReads::replaceCounted(linkedEvent, ModelReads::readTyped<MAudioEvent>(archive, "MAudioEvent"));
    if (archive.getStatus() != 0) return false;
    const int32 version = archive.getClassVersion("MCrossFade");
    // Version 2 ends with the event. Versions 0 and 1 go on with a 32-bit integer, then an
    // "AudioFile" object or a stored path, all read and dropped.
    if (version <= 1) {
        int32 dropped = 0;
        stream->readInt32(dropped);
        if (version == 0) {
            if (CmObject* file = archive.readObject("AudioFile")) file->release();
            if (archive.checkStream() == 0) archive.resetStatus();
        } else {
            skipStoredPath(archive);
        }
    }
    return archive.checkStream() == 0;
}

// All three fields are replaced, so a missing key clears what the record held.
bool MCrossFade::restoreAttributes(FAttributes& attributes) {
    releaseCurve(leftCurve);
    releaseCurve(rightCurve);
    leftCurve = readStoredCurve(attributes, "Left Curve");
    rightCurve = readStoredCurve(attributes, "Right Curve");
    ModelReads::replaceCounted(linkedEvent,
                               ModelReads::readTyped<MAudioEvent>(attributes, "Linked to", "MAudioEvent"));
    return true;
}
