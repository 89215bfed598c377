/*
 * Implements the audio event, a stretch of a clip with volume, fades, a snap point and links to
 * the events it crossfades with. The clip is exchanged in one place, which keeps reference and
 * attachment in step and rescales the event's own times when the sample rate changes. Rarer values
 * such as sync offset, pitch and stretch factor, volume curve and partner links are entries in the
 * event's attribute list, where a missing entry means the default. A crossfade is a following link
 * on the left event plus a preceding link on the right one, which is rebuilt from the first after
 * reading. Editing methods take project seconds and convert through the context, while offset,
 * length, snap point and fade lengths share the event's own unit.
 */
#include "sequencer/model/audio/maudioevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/maudioeditmethods.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/mpitchfactors.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtypedreads.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <algorithm>
#include <cmath>

// 4 is also the newest class version loadTail tells apart, so a change to the stored tail needs a
// higher number here and a branch there.
CMOBJECT_REGISTER(MAudioEvent, MEvent, 4)

namespace {

// Folds a lane into a priority. Lane 2 with priority 5 becomes 2 * 65536 + 5 = 131077, so a higher
// lane outranks a lower one as long as plain priorities stay within 0 to 65535.
constexpr int32 kPriorityLaneStep = 65536;
// The first class version that stores the partner link instead of a crossfade record.
constexpr int32 kPartnerLinkVersion = 3;
// The first class version whose lane follows the volume and whose priority needs no lane step.
constexpr int32 kLaneAfterVolumeVersion = 4;

template <class T> void releaseSlot(T*& slot) {
    if (slot) slot->release();
    slot = nullptr;
}

// An entry that holds anything but an audio event reads as no partner; load and restoreAttributes
// use this to find and drop bad links.
MAudioEvent* entryEvent(const MEvent& event, int32 id) {
    const FIntIDAttribute* entry = event.findAttribute(id);
    return entry ? castToMAudioEvent(entry->getObject()) : nullptr;
}

// Leaves out untouched unless a float entry exists; an entry of another kind counts as missing.
bool entryFloat(const MEvent& event, int32 id, double& out) {
    const FIntIDAttribute* entry = event.findAttribute(id);
    if (!entry || !entry->isFloat()) return false;
    out = entry->getFloat();
    return true;
}

// Read from the defaults pool on each call, so a changed setting applies at once. A missing pool
// or key means off.
bool mutedAsDeletedPreference() {
    FDefaultPool* pool = FDefaultPool::instance();
    int32 on = 0;
    return pool && pool->getInt(MAudioEvent::kMutedAsDeletedSection, MAudioEvent::kMutedAsDeletedKey, on) &&
           on != 0;
}

using ModelReads::readTyped;

} // namespace

MAudioEvent* castToMAudioEvent(FObject* object) {
    return object && object->isTypeOf("MAudioEvent") ? static_cast<MAudioEvent*>(object) : nullptr;
}

MAudioEvent* queryMAudioEvent(FUnknown* unknown) {
    return castToMAudioEvent(castToCmObject(unknown));
}

// ---- construction ----

MAudioEvent::MAudioEvent() = default;

MAudioEvent::MAudioEvent(PAudioClip* clip) {
    // No clip is held yet, so taking this one sends no rate message and scales nothing.
    setDataObject(clip);
    // The clip's sync point is taken over only when the clip counts in samples; otherwise the snap
    // point keeps its default.
    if (clip && clip->getTimeDomain().type == TTimeDomain::kSamples) snapPoint = double(clip->getSyncPoint());
}

MAudioEvent::MAudioEvent(const MAudioEvent& other)
    : MEvent(other), volume(other.volume), start(other.start), length(other.length), offset(other.offset),
      snapPoint(other.snapPoint), priority(other.priority), lane(other.lane), audioFlags(other.audioFlags),
      description(other.description) {
    // A copy is nobody's crossfade partner: both links stay with the original.
    removeAttribute(kNextPartnerKey);
    removeAttribute(kPrevPartnerKey);
    // Set explicitly, so the copy has the offset whether or not the base's copy carried the entry
    // over.
    setSyncOffset(other.getSyncOffset());
    // The clip is left out of the initialiser list on purpose: only setDataObject adds the
    // reference and attaches the copy to the clip, which the destructor later undoes.
    setDataObject(other.clip);
    // Fades are cloned, not shared, so changing a fade of the copy leaves the original's alone.
    if (other.fadeIn) fadeIn = static_cast<MFadeIn*>(other.fadeIn->clone());
    if (other.fadeOut) fadeOut = static_cast<MFadeOut*>(other.fadeOut->clone());
}

MAudioEvent::~MAudioEvent() {
    // The partners hold this event without a reference: their links to it go with it, so that no
    // partner is left pointing at a freed event.
    if (MAudioEvent* next = getNextPartner())
        if (next->getPrevPartner() == this) next->removeAttribute(kPrevPartnerKey);
    // The comparison with this protects a partner that has been linked to another event since; its
    // newer link must survive.
    if (MAudioEvent* prev = getPrevPartner())
        if (prev->getNextPartner() == this) prev->removeAttribute(kNextPartnerKey);
    // Detaches the event, so the clip is not left with a pointer to a freed one. With null as the
    // new clip no rate message is sent during destruction.
    setDataObject(nullptr);
    releaseSlot(fadeIn);
    releaseSlot(fadeOut);
}

MEvent* MAudioEvent::duplicate(int32 mode) {
    // Mode 1 gives no copy, so callers have to test the result for null.
    if (mode == 1) return nullptr;
    return static_cast<MEvent*>(clone());
}

// ---- clip ----

bool MAudioEvent::setDataObject(PAudioClip* newClip) {
    // Setting the same clip again must stop here: releasing first could free the clip before the
    // new reference is added, and the rest would detach and attach for nothing.
    if (newClip == clip) return true;
    if (clip && newClip) {
        const double oldRate = clip->getSampleRate();
        const double newRate = newClip->getSampleRate();
        // Going from 44100 to 48000 Hz gives about 1.088, so an offset of 44100 frames becomes
        // 48000 and still means one second into the clip. An unknown old rate gives 1.0 and scales
        // nothing.
        const double ratio = oldRate > 0.0 ? newRate / oldRate : 1.0;
        if (ratio != 1.0 && std::isfinite(ratio) && ratio > 0.0) {
            FMessage message(MAudioEvent::kClipRateChangedMessage);
            message.setFloat(MAudioEvent::kFactorAttribute, ratio);
            // Handled before the exchange, so the event still has its old clip while its times are
            // converted.
            handleMessage(&message);
        }
    }
    if (clip) {
        // Detaching comes first because the release may free the clip.
        clip->detachEvent(this);
        clip->release();
    }
    clip = newClip;
    if (clip) {
        clip->addRef();
        clip->attachEvent(this);
    }
    return true;
}

bool MAudioEvent::setDataNode(MDataNode* node) {
    PAudioClip* newClip = castToAudioClip(node);
    // A null node takes the clip away, but a node that is no audio clip is refused and leaves the
    // current clip in place.
    if (node && !newClip) return false;
    return setDataObject(newClip);
}

MDataNode* MAudioEvent::getDataNode() const {
    return clip;
}

MEditMethods* MAudioEvent::getEditMethods() const {
    return &MAudioEditMethods::instance();
}

int16 MAudioEvent::getRootKey() const {
    // Without a clip the answer is -1.
    return clip ? int16(clip->getRootKey()) : int16(-1);
}

bool MAudioEvent::isTransposeLocked() const {
    return clip && clip->isTransposeLocked();
}

// A tempo of zero or less counts as unknown. On false the caller's variable is unchanged, and a
// null pointer is fine for just asking.
bool MAudioEvent::getOriginalTempo(double* tempo) const {
    if (!clip) return false;
    const double value = clip->getTempo();
    if (value <= 0.0) return false;
    if (tempo) *tempo = value;
    return true;
}

int16 MAudioEvent::getTranspose() const {
    const double factor = getPitchFactor();
    // Written as a negated comparison so that NaN is caught too; semitones are a logarithm of the
    // factor and need it positive and finite.
    if (!(factor > 0.0) || !std::isfinite(factor)) return 0;
    return int16(PitchFactors::semitones(factor));
}

// ---- simple values ----

double MAudioEvent::getSnapOffset() const {
    // Measures from the visible start and stays inside the event. With offset 1000 and length 500,
    // a snap point of 900 gives 0, 1200 gives 200 and 1600 gives 500.
    if (snapPoint <= offset) return 0.0;
    if (snapPoint > offset + length) return length;
    return snapPoint - offset;
}

const char16* MAudioEvent::getDescriptionOrNull() const {
    return description.isEmpty() ? nullptr : description.text16();
}

void MAudioEvent::setDescription(const char16* text) {
    description = String(text ? text : u"");
}

// Description "Verse" on a clip named "Guitar" gives "Verse (Guitar)". If one of the two is empty
// the other stands alone, without brackets.
String MAudioEvent::getDisplayName() const {
    const String base = clip ? clip->getName() : String();
    if (description.isEmpty()) return base;
    String name = description;
    if (!base.isEmpty()) {
        name.append(u" (");
        name.append(base);
        name.append(u")");
    }
    return name;
}

double MAudioEvent::getSyncOffset() const {
    double value = 0.0;
    return entryFloat(*this, kSyncOffsetKey, value) ? value : 0.0;
}

void MAudioEvent::setSyncOffset(double value) {
    // Tiny values remove the entry, so rounding left over from repeated moves does not stay behind
    // as an offset. NaN needs its own test because comparisons with it are false.
    if (value == 0.0 || std::fabs(value) < kSyncEpsilon || std::isnan(value))
        removeAttribute(kSyncOffsetKey);
    else
        setAttributeFloat(kSyncOffsetKey, value);
}

double MAudioEvent::getPitchFactor() const {
    double value = 1.0;
    return entryFloat(*this, kPitchFactorKey, value) ? value : 1.0;
}

void MAudioEvent::setPitchFactor(double value) {
    // Only exactly 1.0 removes the entry; there is no tolerance here, unlike for the sync offset.
    if (value == 1.0)
        removeAttribute(kPitchFactorKey);
    else
        setAttributeFloat(kPitchFactorKey, value);
}

double MAudioEvent::getStretchFactor() const {
    double value = 1.0;
    return entryFloat(*this, kStretchFactorKey, value) ? value : 1.0;
}

void MAudioEvent::setStretchFactor(double value) {
    if (value == 1.0)
        removeAttribute(kStretchFactorKey);
    else
        setAttributeFloat(kStretchFactorKey, value);
}

MInterpolator* MAudioEvent::getVolumeCurve() const {
    const FIntIDAttribute* entry = findAttribute(kVolumeCurveKey);
    return entry ? castToInterpolator(entry->getObject()) : nullptr;
}

void MAudioEvent::setVolumeCurve(MInterpolator* curve) {
    if (!curve) {
        removeAttribute(kVolumeCurveKey);
        return;
    }
    // The entry owns the curve, whereas the partner links hold their events without a reference.
    setAttributeObjectByKind(kVolumeCurveKey, curve, EventAttributes::kOwnedObject);
}

// ---- partners ----

MAudioEvent* MAudioEvent::getNextPartner() const {
    return entryEvent(*this, kNextPartnerKey);
}

MAudioEvent* MAudioEvent::getPrevPartner() const {
    return entryEvent(*this, kPrevPartnerKey);
}

bool MAudioEvent::isCrossfadePartner(const MAudioEvent* event) const {
    // The null test is needed because a missing partner is null as well: without it, null would
    // count as a partner of an event that has none.
    return event && (event == getNextPartner() || event == getPrevPartner());
}

void MAudioEvent::setPrevPartner(MAudioEvent* event) {
    if (!event) {
        removeAttribute(kPrevPartnerKey);
        return;
    }
    // Neither stored nor copied, because this link merely mirrors the partner's following link and
    // is set again from it after reading.
    setAttributeObjectByKind(kPrevPartnerKey, event, 0,
                             EventAttributes::kNotStored | EventAttributes::kNotCopied);
}

// A null right event ends the crossfade of left. An event cannot be linked to itself.
void MAudioEvent::linkCrossfade(MAudioEvent* left, MAudioEvent* right) {
    if (!left || left == right) return;
    // The former successor loses its link back only if it still points to left. When right is that
    // same event, the link is simply set again below.
    if (MAudioEvent* old = left->getNextPartner())
        if (old->getPrevPartner() == left) old->setPrevPartner(nullptr);
    if (right) {
        left->setAttributeObjectByKind(kNextPartnerKey, right, 0);
        right->setPrevPartner(left);
    } else {
        left->removeAttribute(kNextPartnerKey);
    }
}

void MAudioEvent::setFollowsOverlap(bool on) {
    // The flag has the opposite sense of the argument: the bit is set when the event does not
    // follow the overlap, so flags of 0 mean that it does.
    audioFlags = on ? uint16(audioFlags & ~kAsymmetricCrossfade) : uint16(audioFlags | kAsymmetricCrossfade);
}

// ---- fades ----

double MAudioEvent::getFadeInLength() const {
    return fadeIn ? fadeIn->getLength() : 0.0;
}

double MAudioEvent::getFadeOutLength() const {
    return fadeOut ? fadeOut->getLength() : 0.0;
}

void MAudioEvent::setFadeInLength(double value) {
    // Setting a length creates a missing fade, even for length 0, so afterwards the event has a
    // fade object.
    if (!fadeIn) fadeIn = new MFadeIn;
    fadeIn->setLength(value);
}

void MAudioEvent::setFadeOutLength(double value) {
    if (!fadeOut) fadeOut = new MFadeOut;
    fadeOut->setLength(value);
}

double MAudioEvent::getFadeInSplice() const {
    // A missing fade reads as the middle, 0.5.
    return fadeIn ? fadeIn->getSplice() : 0.5;
}

double MAudioEvent::getFadeOutSplice() const {
    return fadeOut ? fadeOut->getSplice() : 0.5;
}

void MAudioEvent::setFadeInSplice(double value) {
    // Ignored without a fade, unlike the length setters, so the length has to be set before the
    // splice.
    if (fadeIn) fadeIn->setSplice(value);
}

void MAudioEvent::setFadeOutSplice(double value) {
    if (fadeOut) fadeOut->setSplice(value);
}

void MAudioEvent::replaceFadeIn(MFadeIn* fade) {
    // Takes over the caller's reference: the callers in this code pass a fresh clone or an object
    // just read and do not release it. Null removes the fade.
    ModelReads::replaceCounted(fadeIn, fade);
}

void MAudioEvent::replaceFadeOut(MFadeOut* fade) {
    ModelReads::replaceCounted(fadeOut, fade);
}

double MAudioEvent::getFadeOutClipStart() const {
    // A position in the clip, not in the event: offset 1000, length 5000 and a fade of 800 give
    // 5200.
    return offset + length - getFadeOutLength();
}

// ---- snap and sync ----

void MAudioEvent::clampSnapPoint() {
    // A snap point outside the event goes back to 0.0, not to the nearer edge; both edges count as
    // inside.
    if (snapPoint < offset || snapPoint > offset + length) snapPoint = 0.0;
}

// Moves the answer to the nearer edge without changing the stored snap point, in contrast to
// clampSnapPoint.
double MAudioEvent::getClampedSnapPoint(bool limit) const {
    if (!limit) return snapPoint;
    if (snapPoint < offset) return offset;
    if (snapPoint > offset + length) return offset + length;
    return snapPoint;
}

void MAudioEvent::setStartKeepingSync(double value) {
    const double old = start;
    start = value;
    // Start plus sync offset stays the same: moving the start from 10 to 12 lowers the sync offset
    // by 2.
    setSyncOffset(getSyncOffset() + (old - value));
}

bool MAudioEvent::isPlayedInArrangement(bool mutedAsDeleted) const {
    // Flag bit 2 locks the event out of playback (a take still being recorded).
    if (getFlags() & kRecording) return false;
    // Muting takes an event out of the arrangement only when muted counts as deleted; the
    // recording flag above does so in either case.
    return !(mutedAsDeleted && (getFlags() & kMuted));
}

bool MAudioEvent::isPlayedInArrangement() const {
    return isPlayedInArrangement(mutedAsDeletedPreference());
}

bool MAudioEvent::getOffsetLimits(MContext* context, double* min, double* max) const {
    if (min) *min = 0.0;
    if (!max) return true;
    *max = 0.0;
    // Without a clip there is nothing to shift within, so both limits are 0.
    if (!clip) return true;
    // The context's methods take a non-const event; the cast is there for these calls and nothing
    // is changed through it here.
    auto* self = const_cast<MAudioEvent*>(this);
    const double frames = double(clip->getFrameCount());
    // In project seconds: what the clip holds beyond the event's length.
    if (context) {
        *max = std::max(0.0, context->eventSpanToSeconds(self, frames) - context->getEventLength(self));
    } else if (clip->getSampleRate() > 0.0f) {
        *max = std::max(0.0, (frames - length) / double(clip->getSampleRate()));
    }
    return true;
}

// ---- editing in a context ----

namespace {

// The largest finite double, standing for no upper limit.
constexpr double kUnlimited = 1.7976931348623157e308;
// Tolerances in seconds for gluing: content origins must agree closely, while edges may be a
// millisecond apart, about 44 samples at 44100 Hz.
constexpr double kOriginTolerance = 1e-5;
constexpr double kAdjacentTolerance = 0.001;
constexpr double kVolumeTolerance = 1e-5;
constexpr double kDefaultProjectRate = 44100.0;

// The length of one project sample in seconds, about 0.0000227 at 44100 Hz. The default rate steps
// in without a context or project and for a rate of zero or less, so the result is always
// positive.
double projectSample(MContext* context) {
    MRoot* root = context ? context->getRoot() : nullptr;
    const double rate = root ? root->getSampleRate() : kDefaultProjectRate;
    return rate > 0.0 ? 1.0 / rate : 1.0 / kDefaultProjectRate;
}

} // namespace

double MAudioEvent::getNextCrossfadeOverlap(MContext* context) const {
    MAudioEvent* next = getNextPartner();
    if (!next || !context) return 0.0;
    auto* self = const_cast<MAudioEvent*>(this);
    // An end at 10.0 and a partner starting at 9.5 give 0.5. With a gap between the two the result
    // is negative.
    return context->getEventEnd(self) - context->getEventStart(next);
}

bool MAudioEvent::split(MContext* context, double seconds, MEvent** left, MEvent** right) {
    // Both results are cleared before anything can fail, so a caller never reads an old pointer
    // after false.
    if (left) *left = nullptr;
    if (right) *right = nullptr;
    if (!context || !left || !right) return false;
    if (!clip) return MPartEvent::splitEvent(this, context, seconds, left, right);
    // The end less the overlap is the partner's start: for an event from 0 to 10 whose partner
    // starts at 9, a cut at 9.5 lies in the crossfade. Both crossfade tests come before the split,
    // while the event still has its original edges.
    const bool inNextCrossfade =
        getNextPartner() && seconds >= context->getEventEnd(this) - getNextCrossfadeOverlap(context);
    MAudioEvent* prev = getPrevPartner();
    // The start plus the predecessor's overlap is the predecessor's end, so this catches cuts in
    // the first part that both events cover.
    const bool inPrevCrossfade =
        prev && seconds <= context->getEventStart(this) + prev->getNextCrossfadeOverlap(context);
    MEvent* l = nullptr;
    MEvent* r = nullptr;
    if (!MPartEvent::splitEvent(this, context, seconds, &l, &r)) return false;
    // The left piece keeps the fade-in and the right one the fade-out, so the cut itself gets no
    // fade. A kept fade longer than its piece is shortened to the piece.
    if (fadeIn || fadeOut) {
        if (auto* piece = castToMAudioEvent(l)) {
            if (piece->fadeIn && piece->getFadeInLength() > piece->length)
                piece->setFadeInLength(piece->length);
            piece->replaceFadeOut(nullptr);
        }
        if (auto* piece = castToMAudioEvent(r)) {
            if (piece->fadeOut && piece->getFadeOutLength() > piece->length)
                piece->setFadeOutLength(piece->length);
            piece->replaceFadeIn(nullptr);
        }
        // The right piece would lie wholly inside the overlap with the next event, so it is
        // released and handed out as null.
        if (inNextCrossfade && r) {
            r->release();
            r = nullptr;
        }
        if (inPrevCrossfade && l) {
            l->release();
            l = nullptr;
        }
    }
    *left = l;
    *right = r;
    // One piece is enough for true, so callers have to test each pointer.
    return l || r;
}

// Builds a new event and leaves both originals as they are; the caller removes them and owns the
// result. Null means the two do not fit together.
MEvent* MAudioEvent::glue(MContext* context, MEvent* other) {
    if (!context || !other) return nullptr;
    auto* audio = castToMAudioEvent(other);
    // A part event does the gluing itself, with the roles swapped; other kinds of event are
    // refused.
    if (!audio) return other->isTypeOf("MAudioPartEvent") ? other->glue(context, this) : nullptr;
    // The arguments may come in either order, so the earlier start decides which event leads; on a
    // tie it is this one.
    MAudioEvent* first = context->getEventStart(this) <= context->getEventStart(audio) ? this : audio;
    MAudioEvent* second = first == this ? audio : this;
    if (!first->clip || first->clip != second->clip) return nullptr;
    // Equal content origins mean that both events show the clip at the same place in the project,
    // as two halves of one cut do. Otherwise the audio of the second would shift when joined.
    if (std::fabs(context->getContentOrigin(first) - context->getContentOrigin(second)) > kOriginTolerance)
        return nullptr;
    const double firstEnd = context->getEventEnd(first);
    if (std::fabs(firstEnd - context->getEventStart(second)) > kAdjacentTolerance) return nullptr;
    if (std::isnan(first->getFadeOutLength()) || std::isnan(second->getFadeInLength())) return nullptr;
    if (std::fabs(double(first->volume) - double(second->volume)) > kVolumeTolerance) return nullptr;
    // The clone brings the first event's start, offset and fade-in; the fade-out comes from the
    // second event, since that is where the joined one ends.
    auto* joined = static_cast<MAudioEvent*>(first->clone());
    joined->replaceFadeOut(second->fadeOut ? static_cast<MFadeOut*>(second->fadeOut->clone()) : nullptr);
    // For events from 0 to 4 and 4 to 7 the joined length is 7. The maximum keeps the result from
    // getting shorter than the first event.
    const double end = std::max(firstEnd, context->getEventEnd(second));
    context->setEventLengthSeconds(joined, end - context->getEventStart(first));
    return joined;
}

bool MAudioEvent::snapToContent(MContext* context, double* seconds) {
    if (!clip) return false;
    PClipAudio* audio = clip->getAudio();
    // False is reserved for an event without a clip. A position that cannot be moved still gives
    // true and leaves the seconds as they were.
    if (!context || !seconds || !audio || !std::isfinite(*seconds)) return true;
    const double eventStart = context->getEventStart(this);
    // Turns the project position into a clip frame: the distance from the event's start in the
    // event's units, plus the offset.
    const double frame = context->secondsToEventSpan(this, *seconds - eventStart) + offset;
    if (!std::isfinite(frame) || frame < 0.0 || frame > double(audio->getFrameCount())) return true;
    const int64 position = std::llround(frame);
    const int64 crossing = audio->findZeroCrossing(position);
    // A position already on a crossing is not written back, so it does not pick up rounding errors
    // from the conversion there and back.
    if (crossing != position)
        *seconds = eventStart + context->eventSpanToSeconds(this, double(crossing) - offset);
    return true;
}

void MAudioEvent::trimStart(MContext* context, double seconds) {
    if (!context) return;
    // Remembered as a clip position before the trim moves the offset, so the fade ends at the same
    // audio afterwards. With offset 0 and a fade of 1000, trimming 400 off leaves a fade of 600;
    // trimming past 1000 leaves 0.
    const double fadeInEnd = offset + getFadeInLength();
    context->trimEventStart(this, seconds);
    // When the fade-out would begin before the new start, it is cut to span the whole event.
    if (fadeOut && getFadeOutClipStart() < offset) setFadeOutLength(length);
    if (fadeIn) setFadeInLength(std::max(0.0, fadeInEnd - offset));
}

void MAudioEvent::trimEnd(MContext* context, double seconds) {
    if (!context) return;
    // The mirror of trimStart: the point where the fade-out begins stays put. If it begins at 4200
    // and the end moves from 5000 to 4700, the fade shrinks from 800 to 500; a later end makes it
    // longer.
    const double fadeOutStart = getFadeOutClipStart();
    context->trimEventEnd(this, seconds);
    const double end = offset + length;
    if (fadeIn && offset + getFadeInLength() > end) setFadeInLength(std::max(0.0, end - offset));
    if (fadeOut) setFadeOutLength(std::max(0.0, end - fadeOutStart));
}

void MAudioEvent::getResizeLimits(MContext* context, bool withinClip, double* minStart, double* maxStart,
                                  double* minEnd, double* maxEnd) const {
    auto* self = const_cast<MAudioEvent*>(this);
    const double sample = projectSample(context);
    const double ownStart = context ? context->getEventStart(self) : start;
    const double ownEnd = context ? context->getEventEnd(self) : start + length;
    MAudioEvent* next = getNextPartner();
    MAudioEvent* prev = getPrevPartner();
    // The start may go up to one sample before the partner's start, or before the event's own end
    // without a partner, so at least a sample is left.
    if (maxStart) *maxStart = (next && context ? context->getEventStart(next) : ownEnd) - sample;
    if (minEnd) *minEnd = prev && context ? context->getEventEnd(prev) : ownStart + sample;
    // These bounds remain when there is no clip or no context to measure with.
    double lower = 0.0, upper = kUnlimited;
    if (clip && context) {
        const double clipLength = context->eventSpanToSeconds(self, double(clip->getFrameCount()));
        if (withinClip) {
            // With the content origin at 2 s and a clip of 10 s the event may reach from 2 to 12;
            // the flag lifts the upper bound only.
            lower = context->getContentOrigin(self);
            upper = (audioFlags & kEndMayPassClip) ? kUnlimited : lower + clipLength;
        } else {
            const double before =
                context->eventSpanToSeconds(self, double(clip->getFrameCount()) - offset - length);
            lower = ownStart - before;
            upper = ownEnd + context->eventSpanToSeconds(self, offset);
        }
    }
    if (minStart) *minStart = lower;
    if (maxEnd) *maxEnd = upper;
}

// ---- messages ----

void MAudioEvent::scaleOwnTimes(double factor) {
    offset *= factor;
    length *= factor;
    snapPoint *= factor;
    if (fadeIn) fadeIn->setLength(fadeIn->getLength() * factor);
    if (fadeOut) fadeOut->setLength(fadeOut->getLength() * factor);
}

int32 MAudioEvent::handleMessage(FMessage* message) {
    if (message && message->isMessage(MAudioEvent::kClipRateChangedMessage)) {
        const double factor = message->getFloat(MAudioEvent::kFactorAttribute);
        // Musical lengths do not depend on the sample rate and stay as they are. The message
        // counts as handled even when nothing was scaled.
        if (message->hasAttribute(MAudioEvent::kFactorAttribute) && std::isfinite(factor) &&
            !getTimeDomain().isMusical())
            scaleOwnTimes(factor);
        return 1;
    }
    if (message && message->isMessage("Rate Changed")) {
        if (clip) clip->updateState(PAudioClip::kUpdateState);
        return 1;
    }
    if (message && message->isMessage("AdjustTimeDomain")) {
        if (clip && clip->getTimeDomain().type != TTimeDomain::kSeconds) {
            // Older projects kept these values in seconds: the clip's rate turns them into its units.
            const double rate = (1.0 / clip->getTimeDomain().period);
            // A period of 1/48000 s gives a rate of 48000, so a stored length of 2.0 seconds
            // becomes 96000 samples.
            if (rate > 0.0) scaleOwnTimes(rate);
        }
        return 1;
    }
    return MEvent::handleMessage(message);
}

// ---- attribute form ----

bool MAudioEvent::storeAttributes(FAttributes& attributes) {
    attributes.setFloat(kStartKey, start);
    attributes.setFloat(kLengthKey, length);
    // Values at their default are left out, and restoreAttributes fills the same defaults in.
    // Start, length and priority are written always, because reading leaves the current value when
    // they are missing.
    if (offset != 0.0) attributes.setFloat(kOffsetKey, offset);
    if (snapPoint != 0.0) attributes.setFloat("SnapPoint", snapPoint);
    attributes.setInt("Priority", priority);
    if (lane != 0) attributes.setInt("Lane", lane);
    if (volume != 1.0f) attributes.setFloat("Volume", volume);
    if (!description.isEmpty()) attributes.setString("Description", description.text16());
    attributes.setObject("AudioClip", clip, false);
    // Only the storable flag bits are written, so transient states of the event do not reach the
    // file.
    if (const uint32 stored = getFlags() & getStorableFlags()) attributes.setInt(kFlagsKey, int64(stored));
    if (audioFlags != 0) attributes.setInt("AudioEventFlags", audioFlags);
    if (fadeIn) attributes.setObject("FadeIn", fadeIn, false);
    if (fadeOut) attributes.setObject("FadeOut", fadeOut, false);
    attributes.storeAdditionalAttributes(getAttributeListMember());
    // Written always, also when the event keeps no entry.
    if (!attributes.contains(FAttributes::kAdditionalAttributesKey))
        attributes.setObject(FAttributes::kAdditionalAttributesKey, new FAttributes, true);
    return true;
}

bool MAudioEvent::restoreAttributes(FAttributes& attributes) {
    double value = 0.0;
    // A missing or non-finite start or length keeps the present value instead of falling back to a
    // default.
    if (attributes.getFloat(kStartKey, value) && std::isfinite(value)) start = value;
    if (attributes.getFloat(kLengthKey, value) && std::isfinite(value)) length = value;
    offset = attributes.getFloat(kOffsetKey, value) && std::isfinite(value) ? value : 0.0;
    snapPoint = attributes.getFloat("SnapPoint", value) && std::isfinite(value) ? value : 0.0;
    int64 number = 0;
    if (attributes.getInt("Priority", number)) priority = int32(number);
    if (attributes.getInt("Lane", number)) {
        lane = int32(number);
    } else {
        lane = 0;
        // Data with "Vertical" instead of "Lane" also gets the lane folded into its priority: lane
        // 3 and priority 2 give 3 * 65536 + 2 = 196610. The sum is formed in 64 bits and narrowed
        // at the end.
        if (attributes.getInt("Vertical", number)) {
            lane = int32(number);
            if (lane != 0) priority = int32(int64(priority) + int64(lane) * kPriorityLaneStep);
        }
    }
    volume = attributes.getFloat("Volume", value) ? float(value) : 1.0f;
    String text;
    description = attributes.getString("Description", text) ? text : String();
    if (PAudioClip* read = readTyped<PAudioClip>(attributes, "AudioClip", "PAudioClip")) {
        setDataObject(read);
        // setDataObject has added a reference of its own, so the one from reading is given back.
        // The fades below need no release because the event takes theirs over.
        read->release();
    }
    // Stored bits are added to the present flags; reading never clears one.
    if (attributes.getInt(kFlagsKey, number)) setFlags(getFlags() | (uint32(number) & getStorableFlags()));
    audioFlags = attributes.getInt("AudioEventFlags", number) ? uint16(number) : uint16(0);
    if (MFadeIn* read = readTyped<MFadeIn>(attributes, "FadeIn", "MFadeIn")) replaceFadeIn(read);
    if (MFadeOut* read = readTyped<MFadeOut>(attributes, "FadeOut", "MFadeOut")) replaceFadeOut(read);
    attributes.restoreAdditionalAttributes(getAttributeListMember());
    // The link entries are only trusted when they hold audio events.
    if (findAttribute(kNextPartnerKey) && !getNextPartner()) removeAttribute(kNextPartnerKey);
    // The link back is set by the preceding event when that one is read, as happens for this
    // event's successor just below.
    removeAttribute(kPrevPartnerKey);
    if (MAudioEvent* next = getNextPartner()) {
        // An event linked to itself would be its own crossfade partner, so such a link is dropped.
        if (next == this)
            removeAttribute(kNextPartnerKey);
        else
            next->setPrevPartner(this);
    }
    return true;
}

// ---- binary form ----

void MAudioEvent::storeAudioFlagsEntry() {
    // The binary tail has no place for these flags; they travel as a temporary entry in the
    // attribute list, which the base writes.
    if (audioFlags != 0) setAttributeInt(kAudioFlagsKey, audioFlags);
}

void MAudioEvent::takeAudioFlagsEntry() {
    if (const FIntIDAttribute* entry = findAttribute(kAudioFlagsKey)) {
        if (entry->isInteger()) audioFlags = uint16(entry->getInt());
        // Removed once read, so the field remains the only holder of the flags and no stale entry
        // stays in the list.
        removeAttribute(kAudioFlagsKey);
    }
}

bool MAudioEvent::save(CmArchive& archive) {
    storeAudioFlagsEntry();
    const bool written = MEvent::save(archive);
    // Comes before the test of the result, so the temporary entry is gone after a failed save too.
    removeAttribute(kAudioFlagsKey);
    if (!written) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // From here on the order is the format: loadTail reads the same values in the same sequence,
    // so a change on one side needs the other and a new class version.
    stream->writeInt32(priority);
    if (!archive.writeObject(fadeIn) || !archive.writeObject(fadeOut)) return false;
    stream->writeDouble(snapPoint);
    stream->writeStringRecord(description);
    // Fills the place where versions before 4 kept the lane; loadTail reads it and then takes the
    // lane that follows the volume.
    stream->writeInt32(0);
    stream->writeFloat(volume);
    stream->writeInt32(lane);
    return archive.checkStream() == 0;
}

bool MAudioEvent::load(CmArchive& archive) {
    if (!MEvent::load(archive)) return false;
    // Repairs what the base has read: a length of at least one unit and an offset that is neither
    // negative nor NaN.
    if (length < 1.0) length = 1.0;
    if (offset < 0.0 || std::isnan(offset)) offset = 0.0;
    takeAudioFlagsEntry();
    // A stored preceding link is never trusted: it is rebuilt from the partner's following link.
    removeAttribute(kPrevPartnerKey);
    // A link to the event itself or to something that is no audio event has to go before loadTail
    // sets the partner's link back.
    if (findAttribute(kNextPartnerKey) && (!getNextPartner() || getNextPartner() == this))
        removeAttribute(kNextPartnerKey);
    return loadTail(archive);
}

bool MAudioEvent::loadTail(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 version = archive.getClassVersion("MAudioEvent");
    int32 storedPriority = 0;
    if (!stream->readInt32(storedPriority)) {
        // The error is also recorded in the archive, so whoever reads the surrounding objects
        // learns of it.
        archive.setError(CmArchive::kStreamError, "MAudioEvent");
        return false;
    }
    priority = storedPriority;
    if (MFadeIn* read = readTyped<MFadeIn>(archive, "MFadeIn")) replaceFadeIn(read);
    // Null from the read can mean that no fade was stored or that reading failed; the archive's
    // status tells the two apart.
    if (archive.getStatus() != 0) return false;
    if (MFadeOut* read = readTyped<MFadeOut>(archive, "MFadeOut")) replaceFadeOut(read);
    if (archive.getStatus() != 0) return false;

    if (version >= kPartnerLinkVersion) {
        // The following link itself came with the attribute list; only the partner's link back is
        // missing.
        if (MAudioEvent* next = getNextPartner()) next->setPrevPartner(this);
    } else if (auto* record = readTyped<MCrossFade>(archive, "MCrossFade")) {
        // Older versions kept a crossfade record instead. Its link becomes a partner link, its
        // left curve goes to this event's fade-out and its right curve to the partner's fade-in,
        // each fade being created if missing.
        MAudioEvent* linked = record->getLinkedEvent();
        if (linked && linked != this) {
            linkCrossfade(this, linked);
            if (!fadeOut) fadeOut = new MFadeOut;
            fadeOut->setCurve(record->takeLeftCurve());
            if (!linked->fadeIn) linked->fadeIn = new MFadeIn;
            linked->fadeIn->setCurve(record->takeRightCurve());
        }
        record->release();
    }
    if (archive.getStatus() != 0) return false;

    double storedSnap = 0.0;
    String text;
    int32 storedLane = 0;
    if (!stream->readDouble(storedSnap) || !stream->readStringRecord(text) ||
        !stream->readInt32(storedLane)) {
        archive.setError(CmArchive::kStreamError, "MAudioEvent");
        return false;
    }
    // A snap point that is not finite falls back to 0.0, as a damaged volume below falls back to
    // 1.0.
    snapPoint = std::isfinite(storedSnap) ? storedSnap : 0.0;
    description = text;
    lane = storedLane;
    // Volume and lane follow in every archive this program reads (its archives carry no older
    // format without them).
    float storedVolume = 1.0f;
    int32 laneAfter = 0;
    if (!stream->readFloat(storedVolume) || !stream->readInt32(laneAfter)) {
        archive.setError(CmArchive::kStreamError, "MAudioEvent");
        return false;
    }
    volume = std::isfinite(storedVolume) ? storedVolume : 1.0f;
    if (version >= kLaneAfterVolumeVersion) lane = laneAfter;
    // Uses lane + 1, unlike the attribute form, so even lane 0 is lifted by a full step: lane 0
    // with priority 7 becomes 65543.
    if (version < kLaneAfterVolumeVersion)
        priority = int32(int64(priority) + (int64(lane) + 1) * kPriorityLaneStep);
    return archive.checkStream() == 0;
}
