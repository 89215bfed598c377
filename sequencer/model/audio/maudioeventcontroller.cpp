/*
 * Turns the audio fields of an event into editable values and turns edits of those values back
 * into event or clip commands. Display flows from getParameter through refreshAudioField into
 * updateValues, which reads the event and writes the value; edits flow from notify to the base's
 * editField, and createCommand and createAudioCommand build the command for one target. Both
 * directions share the base's refreshing flag: it has to be set around the controller's own
 * writes, or notify would take them for user edits. Tags tie the parts together, since a value is
 * bound under its tag and then recognised, refreshed, titled and edited by it. Names and tags that
 * are not audio fields pass to the base class.
 */
#include "sequencer/model/audio/maudioeventcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/audio/commands/maudioeventcommands.h"
#include "sequencer/model/audio/commands/mclipcommands.h"
#include "sequencer/model/audio/commands/mfadecommands.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mpitchfactors.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mnumerichelpers.h"
#include "sequencer/model/edit/controllers/mrelativetimevalue.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One of these flags on the track is enough to make the whole context read-only.
constexpr uint32 kAudioInfoLockFlags = MEvent::kPositionLock | MEvent::kSizeLock | MEvent::kFullEditLock;

// The context shows its events read-only: its track carries a lock flag.
bool audioInfoReadOnly(MContext* context) {
    // A missing context counts as read-only, while a context without a track counts as writable.
    MTrackEvent* track = context ? context->getTrack() : nullptr;
    return !context || (track && (track->getFlags() & kAudioInfoLockFlags) != 0);
}

// Null and events of another type both give null, so callers need a single check. The type test is
// what makes the static cast valid.
MAudioEvent* asAudioEvent(MEvent* event) {
    return event && event->isTypeOf("MAudioEvent") ? static_cast<MAudioEvent*>(event) : nullptr;
}

// The context's own node takes precedence; the event's parent is used only when there is no
// context or it has no node. The event must not be null.
MDataNode* audioInfoNodeOf(MEvent* event, MContext* context) {
    MDataNode* node = context ? context->getDataNode() : nullptr;
    return node ? node : event->getParentNode();
}

// An event without a clip gives an empty string, so the name fields show blank instead of failing.
String clipNameOf(const MAudioEvent* event) {
    PAudioClip* clip = event->getClip();
    return clip ? String(clip->getName()) : String();
}

// A span of the event's units in seconds, and back.
double audioSpanToSeconds(MEvent* event, MContext* context, double span) {
    // Without a context no conversion is possible and the number passes through unchanged, here
    // and in the inverse below.
    return context ? context->eventSpanToSeconds(event, span) : span;
}

double audioSecondsToSpan(MEvent* event, MContext* context, double seconds) {
    return context ? context->secondsToEventSpan(event, seconds) : seconds;
}

// The project time of the event's snap point.
double snapSecondsOf(MAudioEvent* event, MContext* context) {
    // The snap offset counts from the event's start. Without a context the result is the plain sum
    // in the event's units: start 8 and offset 2 give 10.
    return context ? context->eventPositionToSeconds(event, event->getSnapOffset())
                   : event->getStart() + event->getSnapOffset();
}

// The decibel value by class name, in the volume's range; null while no such class exists or
// the class is no floating-point value.
UFloatValue* newVolumeValue() {
    // The caller owns the reference returned. An object of the wrong class is released before null
    // is answered, so it does not leak.
    ClassFactory* factory = ClassFactory::instance();
    CmObject* object =
        factory ? castToCmObject(factory->createInstance(MAudioEventController::kDbValueClass)) : nullptr;
    if (!object) return nullptr;
    if (!object->isTypeOf("UFloatValue")) {
        object->release();
        return nullptr;
    }
    auto* value = static_cast<UFloatValue*>(object);
    value->plugSetMaxFloat(MAudioEventController::kMaxVolumeDb);
    value->plugSetMinFloat(MAudioEventController::kMinVolumeDb);
    return value;
}

template <class T> void audioInfoRelease(T*& value, CmObject* owner) {
    if (!value) return;
    // Values can be shared between copies of a controller, so the link is cut only when it points
    // to this owner; another controller's binding stays intact. Cutting it before the release
    // keeps a value that lives on from calling a destroyed controller.
    if (value->getController() == owner) value->setController(nullptr, value->getTag(), false);
    value->release();
    // The caller's pointer is cleared through the reference, so a second release of the same field
    // does nothing.
    value = nullptr;
}

// Takes the reference that audioInfoRelease later gives back; a field not made yet stays null in
// the copy.
template <class T> T* audioInfoShare(T* value) {
    if (value) value->addRef();
    return value;
}

bool registerAudioEventControllers() {
    return MAudioEventController::registerControllers();
}
const OneTimeProcedure audioEventControllerProcedure(true, &registerAudioEventControllers,
                                                     "MAudioEventController", 50);

} // namespace

MAudioEventController::MAudioEventController(MEvent* event, MContext* context)
    : MEventInfoController(event, context) {
    setViewName(kViewName);
}

MAudioEventController::MAudioEventController() {
    setViewName(kViewName);
}

// The copy points at the same value objects, not at duplicates, so a change of a value's content
// is seen through both controllers. Nothing here rebinds the audio values, which keep the
// controller they had.
MAudioEventController::MAudioEventController(const MAudioEventController& other)
    : MEventInfoController(other), fileNameValue(audioInfoShare(other.fileNameValue)),
      eventNameValue(audioInfoShare(other.eventNameValue)),
      snapPointValue(audioInfoShare(other.snapPointValue)), fadeInValue(audioInfoShare(other.fadeInValue)),
      fadeOutValue(audioInfoShare(other.fadeOutValue)), volumeValue(audioInfoShare(other.volumeValue)),
      followTransposeValue(audioInfoShare(other.followTransposeValue)),
      tuneValue(audioInfoShare(other.tuneValue)) {}

MAudioEventController::~MAudioEventController() {
    releaseAudioValues();
}

void MAudioEventController::releaseAudioValues() {
    audioInfoRelease(fileNameValue, this);
    audioInfoRelease(eventNameValue, this);
    audioInfoRelease(snapPointValue, this);
    audioInfoRelease(fadeInValue, this);
    audioInfoRelease(fadeOutValue, this);
    audioInfoRelease(volumeValue, this);
    audioInfoRelease(followTransposeValue, this);
    audioInfoRelease(tuneValue, this);
}

// Null has two meanings here: the tag belongs to no audio field, or the field's value has not been
// requested yet.
UValue* MAudioEventController::audioValueOfTag(int32 tag) const {
    switch (tag) {
    case kFileNameTag:
        return fileNameValue;
    case kEventNameTag:
        return eventNameValue;
    case kSnapPointTag:
        return snapPointValue;
    case kVolumeTag:
        return volumeValue;
    case kFadeInTag:
        return fadeInValue;
    case kFadeOutTag:
        return fadeOutValue;
    case kFollowTransposeTag:
        return followTransposeValue;
    case kTuneTag:
        return tuneValue;
    default:
        return nullptr;
    }
}

// Never creates a value, unlike getParameter. An audio value not made yet is looked up in the base
// too.
UValue* MAudioEventController::findParameterByTag(int32 tag) const {
    UValue* value = audioValueOfTag(tag);
    return value ? value : MEventInfoController::findParameterByTag(tag);
}

bool MAudioEventController::ownsTag(int32 tag) const {
    // The range test also takes in 141431, which has no field: audioValueOfTag answers null for it
    // and the switches on audio tags fall to their default.
    return (tag >= kFileNameTag && tag <= kTuneTag) || MEventInfoController::ownsTag(tag);
}

UValue* MAudioEventController::getParameter(const char8* name) {
    if (!name) return nullptr;
    MEvent* event = nullptr;
    MContext* context = nullptr;
    currentEvent(event, context);
    auto is = [name](const char8* field) { return std::strcmp(name, field) == 0; };
    // Set only when this call creates the value; it decides below whether the value still has to
    // be bound and filled.
    UValue* made = nullptr;
    int32 tag = 0;
    if (is(kFileNameField)) {
        if (!fileNameValue) made = fileNameValue = new UStringValue;
        tag = kFileNameTag;
    } else if (is(kEventNameField)) {
        if (!eventNameValue) made = eventNameValue = new UStringValue;
        tag = kEventNameTag;
    } else if (is(kSnapPointField)) {
        if (!snapPointValue) made = snapPointValue = new TTimeValue(TTime(), false);
        tag = kSnapPointTag;
    } else if (is(kFadeInField)) {
        if (!fadeInValue)
            made = fadeInValue = new MRelativeTimeValue(event, context, MRelativeTimeValue::kLength, true);
        tag = kFadeInTag;
    } else if (is(kFadeOutField)) {
        if (!fadeOutValue)
            made = fadeOutValue = new MRelativeTimeValue(event, context, MRelativeTimeValue::kLength, true);
        tag = kFadeOutTag;
    } else if (is(kVolumeField)) {
        // May stay null when no volume value can be made. Nothing is then bound, null is returned,
        // and the next request tries again.
        if (!volumeValue) made = volumeValue = newVolumeValue();
        tag = kVolumeTag;
    } else if (is(kFollowTransposeField)) {
        if (!followTransposeValue) {
            const FTranslator* translator = FTranslator::instance();
            auto* menu = new UMenu;
            // The entry numbers 0 and 1 are relied on elsewhere: updateValues selects 0 for a
            // transpose-locked clip, and the command locks the clip for a value below 1.
            menu->addItem(ConstString(translator->translate(kIndependentEntry)), 0, nullptr);
            menu->addItem(ConstString(translator->translate(kFollowEntry)), 1, nullptr);
            made = followTransposeValue = new UMenuValue(menu, 0);
            // Gives up the local reference from new, now that the menu has been handed to the
            // value.
            menu->release();
        }
        tag = kFollowTransposeTag;
    } else if (is(kTuneField)) {
        if (!tuneValue) made = tuneValue = new UIntDefValue(kMinTune, kMaxTune, 0);
        tag = kTuneTag;
    } else {
        return MEventInfoController::getParameter(name);
    }
    // A value that already existed is returned as it stands, without a refresh. A new one gets its
    // controller and tag first and is then filled under the refreshing flag, so the filling is not
    // mistaken for an edit.
    if (made) {
        made->setController(this, tag, false);
        refreshAudioField(tag);
    }
    return audioValueOfTag(tag);
}

// The two name fields share one title, though only the event name yields a command; a file rename
// goes straight to the pool.
const char16* MAudioEventController::getCommandTitle(int32 tag) const {
    switch (tag) {
    case kFileNameTag:
    case kEventNameTag:
        return kDescriptionTitle;
    case kSnapPointTag:
        return kSnapPointTitle;
    case kVolumeTag:
        return kVolumeTitle;
    case kFadeInTag:
        return kFadeInTitle;
    case kFadeOutTag:
        return kFadeOutTitle;
    case kFollowTransposeTag:
        return kFollowTransposeTitle;
    case kTuneTag:
        return kTuneTitle;
    default:
        return MEventInfoController::getCommandTitle(tag);
    }
}

void MAudioEventController::refreshAudioField(int32 tag) {
    MEvent* event = nullptr;
    MContext* context = nullptr;
    currentEvent(event, context);
    // The earlier state is restored rather than cleared, so a refresh nested in another one does
    // not end the outer one early.
    const bool was = isRefreshing();
    setRefreshing(true);
    updateValues(tag, event, context);
    setRefreshing(was);
}

void MAudioEventController::updateValues(int32 tag, MEvent* shown, MContext* context) {
    MAudioEvent* event = asAudioEvent(shown);
    if (tag == kAllTags) {
        // The audio fields are skipped for an event of another type or without a context, and they
        // keep their last content. The base call below still runs, with the event as passed in.
        if (event && context)
            for (int32 each : {kFileNameTag, kEventNameTag, kFadeInTag, kFadeOutTag, kSnapPointTag,
                               kVolumeTag, kFollowTransposeTag, kTuneTag})
                updateValues(each, event, context);
        MEventInfoController::updateValues(tag, shown, context);
        return;
    }
    if (tag < kFileNameTag || tag > kTuneTag) {
        MEventInfoController::updateValues(tag, shown, context);
        return;
    }
    // From here on only a single audio tag is left, and without an audio event and a context there
    // is nothing to read.
    if (!event || !context) return;
    // The locks build on each other: a read-only track blocks the names and volume, as does the
    // event's full edit lock, and muting additionally blocks the fades and the tune.
    const bool readOnly = audioInfoReadOnly(context);
    const bool otherLocked = readOnly || (event->getFlags() & MEvent::kFullEditLock) != 0;
    const bool fadeLocked = otherLocked || event->isMuted();
    switch (tag) {
    case kFileNameTag:
        if (!fileNameValue) return;
        fileNameValue->setString(clipNameOf(event).text16());
        fileNameValue->plugSetEnabled(!otherLocked);
        break;
    case kEventNameTag: {
        if (!eventNameValue) return;
        const String& description = event->getDescription();
        // Shows the clip's name in place of an empty description. The edit path reverses this by
        // storing an empty description when the clip's name is entered.
        eventNameValue->setString(description.isEmpty() ? clipNameOf(event).text16() : description.text16());
        eventNameValue->plugSetEnabled(!otherLocked);
        break;
    }
    case kFadeInTag:
        if (!fadeInValue) return;
        // The domain is adopted before the length is set, because the length is a number in the
        // event's own units and has to be read in them.
        fadeInValue->adoptDomainOf(event, context);
        fadeInValue->setValue(event->getFadeInLength());
        fadeInValue->plugSetEnabled(!fadeLocked);
        break;
    case kFadeOutTag:
        if (!fadeOutValue) return;
        fadeOutValue->adoptDomainOf(event, context);
        fadeOutValue->setValue(event->getFadeOutLength());
        fadeOutValue->plugSetEnabled(!fadeLocked);
        break;
    case kSnapPointTag:
        if (!snapPointValue) return;
        snapPointValue->setSeconds(snapSecondsOf(event, context), false);
        // Moving the snap point moves the event, so the position lock decides here and not the
        // full edit lock. createAudioCommand tests the same flag.
        snapPointValue->plugSetEnabled(!readOnly && (event->getFlags() & MEvent::kPositionLock) == 0);
        break;
    case kVolumeTag:
        if (!volumeValue) return;
        // -1000 dB for silence: the value's range makes it its minimum.
        volumeValue->setValueFloat(static_cast<float>(gainToDb(event->getVolume())));
        volumeValue->plugSetEnabled(!otherLocked);
        break;
    case kFollowTransposeTag: {
        if (!followTransposeValue) return;
        PAudioClip* clip = event->getClip();
        // An event without a clip shows entry 1, the same as a clip whose transpose is not locked.
        followTransposeValue->setValue(clip && clip->isTransposeLocked() ? 0 : 1);
        break;
    }
    case kTuneTag:
        if (!tuneValue) return;
        // Only the cents part of the pitch factor is shown; whole semitones are kept apart and
        // preserved by the tune edit.
        tuneValue->setValue(PitchFactors::cents(event->getPitchFactor()));
        tuneValue->plugSetEnabled(!fadeLocked);
        break;
    default:
        break;
    }
}

MCommand* MAudioEventController::createCommand(int32 tag, MEvent* target, MContext* context, bool& invalid,
                                               bool& executed, MEvent* reference,
                                               MContext* referenceContext) {
    MAudioEvent* event = asAudioEvent(target);
    const bool audioTag = tag > kFileNameTag - 1 && tag <= kTuneTag;
    // Offset and root key are fields of the base, but for audio events they depend on the clip, so
    // their commands are built here.
    const bool audioBaseTag = tag == kOffsetTag || tag == kRootKeyTag;
    if (!audioTag && !audioBaseTag)
        return MEventInfoController::createCommand(tag, target, context, invalid, executed, reference,
                                                   referenceContext);
    // The audio fields edit audio events only; the offset and root key of other events are the
    // base's.
    if (!event) {
        if (audioTag) return nullptr;
        return MEventInfoController::createCommand(tag, target, context, invalid, executed, reference,
                                                   referenceContext);
    }
    // A null result with invalid left alone means there is nothing to do, as opposed to a rejected
    // entry, which sets invalid.
    if (!context || audioInfoReadOnly(context)) return nullptr;
    MAudioEvent* shown = nullptr;
    // A reference that is the target itself leaves shown null, and the edit is then absolute: the
    // target takes the entered value. Any other reference must be an audio event with a context,
    // since the change is measured against it.
    if (reference && reference != target) {
        shown = asAudioEvent(reference);
        if (!shown || !referenceContext) return nullptr;
    }
    return createAudioCommand(tag, event, context, invalid, shown, referenceContext);
}

MCommand* MAudioEventController::createAudioCommand(int32 tag, MAudioEvent* event, MContext* context,
                                                    bool& invalid, MAudioEvent* shown,
                                                    MContext* shownContext) {
    // The event is known to be an audio event and the context writable at this point. A null shown
    // means an absolute edit, otherwise a relative one.
    MDataNode* node = audioInfoNodeOf(event, context);
    const uint32 flags = event->getFlags();
    const bool fullLock = (flags & MEvent::kFullEditLock) != 0;
    PAudioClip* clip = event->getClip();
    switch (tag) {
    case kOffsetTag: {
        MRelativeTimeValue* value = getOffsetValue();
        if (!value || (flags & MEvent::kPositionLock) || !clip) return nullptr;
        double offset = value->getTimeValue();
        if (shown) {
            // The change travels through seconds because the two events may measure in different
            // units. With both in seconds, moving the shown offset from 1 to 3 takes another event
            // from 2 to 4.
            const double change = audioSpanToSeconds(shown, shownContext, offset - shown->getOffset());
            offset = event->getOffset() + audioSecondsToSpan(event, context, change);
        }
        // The event must still end within the clip: a clip of 10 s and an event of 4 s allow
        // offsets up to 6 s. The result is negative when the event is longer than its clip.
        const double largest =
            audioSecondsToSpan(event, context, clip->getLengthSeconds()) - event->getLength();
        if (shown) {
            // A relative edit that does not fit is rejected, not clamped, so the distances between
            // the events are kept. The negated test also rejects a NaN, for which both comparisons
            // are false.
            if (!(offset >= 0.0 && offset <= largest)) {
                invalid = true;
                return nullptr;
            }
        } else {
            // A single event is clamped instead: with a limit of 6, an entry of 8 becomes 6. The
            // inner max keeps the upper bound from falling below 0, which std::clamp requires.
            offset = std::clamp(offset, 0.0, std::max(0.0, largest));
        }
        if (offset == event->getOffset()) return nullptr;
        return new MOffsetCommand(event, node, offset);
    }
    case kRootKeyTag: {
        UValue* value = getRootKeyValue();
        if (!value || !clip) return nullptr;
        // The root key belongs to the clip, so the command addresses the clip and not the event.
        // The shown event plays no part; the entered key is used as it is.
        return new PAudioRootKeyCommand(clip, int16(value->getValue()));
    }
    case kFileNameTag: {
        if (!fileNameValue || fullLock || !clip) return nullptr;
        const String text = fileNameValue->getString();
        PPool* pool = clip->getPool();
        // The rename happens at once, and null is returned even when it succeeds, because no
        // command is left to run. A clip without a pool is not renamed.
        if (pool && text != clip->getName()) pool->renameMediumFile(clip, text.text16(), true);
        const bool was = isRefreshing();
        setRefreshing(true);
        // The field is rewritten from the clip, so it shows the name the clip really has after the
        // attempt. The flag keeps this write from starting another edit.
        fileNameValue->setString(clip->getName().text16());
        setRefreshing(was);
        return nullptr;
    }
    case kEventNameTag: {
        if (!eventNameValue || fullLock) return nullptr;
        String text = eventNameValue->getString();
        // Entering the clip's own name clears the description, so the field goes on following the
        // clip's name. With a clip named "Take", entering "Take" stores an empty description.
        if (clip && text == clip->getName()) text = String();
        if (text == event->getDescription()) return nullptr;
        return new MAEDescriptionCommand(event, node, text.text16());
    }
    case kSnapPointTag: {
        if (!snapPointValue || (flags & MEvent::kPositionLock)) return nullptr;
        const double entered = snapPointValue->getSeconds();
        // Moves the start by the distance between the entered and the current snap time. Start 10
        // s, snap point 12 s and an entry of 15 s give a new start of 13 s. The snap offset within
        // the event stays as it was.
        const double seconds = context->getEventStart(event) + entered - snapSecondsOf(event, context);
        // The start may not lie before project time 0, even if the entered snap time itself is
        // positive: with the snap point 2 s after the start, an entry of 1 s is rejected.
        if (seconds < 0.0) {
            invalid = true;
            return nullptr;
        }
        const double start = context->secondsToLocal(seconds);
        if (start == event->getStart()) return nullptr;
        return new MMoveInsideCommand(event, node, start, event->getPriority(), -1);
    }
    case kVolumeTag: {
        if (!volumeValue || fullLock) return nullptr;
        const double entered = volumeValue->getValueFloat();
        double level = entered;
        // Relative to the shown event; from a silent one no change can be measured, so every event
        // takes the entered level.
        if (shown && shown->getVolume() > 0.0f)
            level = entered - gainToDb(shown->getVolume()) + gainToDb(event->getVolume());
        // Also catches a silent target: its -1000 dB plus a change of 3 gives -997, which becomes
        // -60.
        level = std::clamp(level, double(kMinVolumeDb), double(kMaxVolumeDb));
        const float gain = static_cast<float>(dbToGain(level));
        if (gain == event->getVolume()) return nullptr;
        return new MAudioVolumeCommand(event, node, gain);
    }
    case kFadeInTag:
    case kFadeOutTag: {
        const bool in = tag == kFadeInTag;
        MRelativeTimeValue* value = in ? fadeInValue : fadeOutValue;
        // These are the conditions under which updateValues disables the fade values, tested again
        // because a command can be requested for other events than the displayed one.
        if (!value || fullLock || event->isMuted()) return nullptr;
        const double current = in ? event->getFadeInLength() : event->getFadeOutLength();
        double length = value->getTimeValue();
        if (shown) {
            const double shownLength = in ? shown->getFadeInLength() : shown->getFadeOutLength();
            const double change = audioSpanToSeconds(shown, shownContext, length - shownLength);
            // The change is converted through seconds as for the offset. With both events in
            // seconds, a shown fade going from 1 to 1.5 takes a fade of 2 to 2.5.
            length = current + audioSecondsToSpan(event, context, change);
        }
        // A fade can be as long as its event but no longer, and the other fade is not considered.
        // The max keeps the bounds in order if the event length were negative.
        length = std::clamp(length, 0.0, std::max(0.0, event->getLength()));
        // Writes a clamped length back, so an entry of 6 on an event of length 4 is displayed as
        // 4. A relative edit skips this, because the value then stands for the shown event and not
        // for this target.
        if (!shown && length != value->getTimeValue()) {
            const bool was = isRefreshing();
            setRefreshing(true);
            value->setValue(length);
            setRefreshing(was);
        }
        if (length == current) return nullptr;
        if (in) return new MFadeInLengthCommand(event, node, length);
        return new MFadeOutLengthCommand(event, node, length);
    }
    case kFollowTransposeTag:
        if (!followTransposeValue || !clip) return nullptr;
        // Entry 0 locks the clip's transpose and entry 1 unlocks it. The setting is the clip's, so
        // the event itself is not changed.
        return new PAudioClipTransposeLockCommand(clip, followTransposeValue->getValue() < 1);
    case kTuneTag: {
        int32 k = tuneValue ? tuneValue->getValue() : 0;
        // Applies the shown event's change in cents: shown from 10 to 15 takes an event at -5 to
        // 0.
        if (shown)
            k += PitchFactors::cents(event->getPitchFactor()) - PitchFactors::cents(shown->getPitchFactor());
        const double current = event->getPitchFactor();
        // Rebuilds the factor from the event's own whole semitones and the new cents. An event at
        // 3 semitones and 20 cents with an entry of 30 ends at 3 semitones and 30 cents.
        const double factor =
            PitchFactors::semitoneFactor(PitchFactors::semitones(current)) * PitchFactors::centFactor(k);
        if (factor == current) return nullptr;
        return new PAudioPitchCommand(event, node, factor);
    }
    default:
        return nullptr;
    }
}

void MAudioEventController::notify(CmObject* sender, int32 message) {
    if (isMulti()) {
        // Returning here skips the base as well, so the message is dropped entirely when the
        // selection is empty or starts with another kind of event.
        CmContainer* list = getEvents();
        CmObject* first = list && list->count() > 0 ? list->at(0) : nullptr;
        if (!first || !first->isTypeOf("MAudioEvent")) return;
    }
    if (!isRefreshing() && message == UValue::kChanged && sender && sender->isTypeOf("UValue")) {
        const int32 tag = static_cast<UValue*>(sender)->getTag();
        // Compares the object as well as the tag, so a foreign value that happens to carry an
        // audio tag is not taken for a field of this controller.
        if (tag >= kFileNameTag && tag <= kTuneTag && audioValueOfTag(tag) == sender) {
            MEvent* event = nullptr;
            MContext* context = nullptr;
            // A handled edit ends here and does not reach the base. Without a current event the
            // message is passed on instead.
            if (currentEvent(event, context)) {
                editField(tag);
                return;
            }
        }
    }
    MEventInfoController::notify(sender, message);
}

void MAudioEventController::nudgeValue(const char8* name, int32 steps) {
    // getParameter creates and fills the value if needed, so a nudge works on a field that has not
    // been requested before and starts from the event's present state.
    UValue* value = name ? getParameter(name) : nullptr;
    if (!value) return;
    switch (value->getTag()) {
    case kSnapPointTag:
        // Only the sign counts: 5 steps move the snap point by one increment, and 0 does nothing.
        if (steps >= 1)
            value->increment();
        else if (steps < 0)
            value->decrement();
        return;
    case kVolumeTag: {
        // The cast holds because newVolumeValue accepts nothing but a UFloatValue. Ten steps raise
        // the level by 1 dB.
        auto* level = static_cast<UFloatValue*>(value);
        level->setValueFloatEdited(level->getValueFloat() + float(steps) * kVolumeNudgeDb);
        return;
    }
    case kFadeInTag:
    case kFadeOutTag:
        // Each increment or decrement is a separate call, so -3 steps make three decrements. Zero
        // steps leave the loop unentered.
        for (int32 i = 0; i < std::abs(steps); i++) {
            if (steps > 0)
                value->increment();
            else
                value->decrement();
        }
        return;
    case kTuneTag:
        // The new number is set first and then reported through valueEdited, so that the nudge
        // counts as a user edit.
        value->setValue(value->getValue() + steps);
        value->valueEdited();
        return;
    default:
        MEventInfoController::nudgeValue(name, steps);
        return;
    }
}

const char8* MAudioEventController::locateField(int32 tag) {
    if (tag != kSnapPointTag && tag != kFadeInTag && tag != kFadeOutTag)
        return MEventInfoController::locateField(tag);
    TransportDevice* transport = TransportDevice::getInstance();
    // Null tells the caller that nothing was located. A running transport is left alone, so its
    // position does not jump during playback.
    if (!transport || !transport->isEditMode() || transport->isRunning()) return nullptr;
    MEvent* shown = nullptr;
    MContext* context = nullptr;
    if (!currentEvent(shown, context)) return nullptr;
    MAudioEvent* event = asAudioEvent(shown);
    if (!event) return nullptr;
    double seconds = 0.0;
    const char8* field = nullptr;
    if (tag == kSnapPointTag) {
        if (!snapPointValue) return nullptr;
        // The snap point comes from the displayed value, which must therefore exist already. The
        // fades below are read from the event and work without their values.
        seconds = snapPointValue->getSeconds();
        field = kSnapPointField;
    } else if (tag == kFadeInTag) {
        seconds = context->eventPositionToSeconds(event, event->getFadeInLength());
        field = kFadeInField;
    } else {
        // The fade-out length is counted back from the event's end: an event ending at 20 s with a
        // fade of 2 s locates to 18 s.
        seconds = context->positionBeforeEndToSeconds(event, event->getFadeOutLength());
        field = kFadeOutField;
    }
    transport->locate(TTime(TTimeDomain::kSeconds, 0.0, seconds), TransportDevice::kLocateUser);
    return field;
}

// Creates a controller for one event; a target of another type gives null. No context is known at
// this point, so null is passed for it.
FUnknown* MAudioEventController::createForEvent(FObject* target, FComponentDescription*) {
    if (!target || !target->isTypeOf("MAudioEvent")) return nullptr;
    return static_cast<FObject*>(new MAudioEventController(static_cast<MEvent*>(target), nullptr));
}

// The target serves only for the type check and is not stored; the new controller starts without
// events and is filled through setEvents.
FUnknown* MAudioEventController::createForSelection(FObject* target, FComponentDescription*) {
    if (!target || !target->isTypeOf("MAudioEvent")) return nullptr;
    return static_cast<FObject*>(new MAudioEventController);
}

bool MAudioEventController::registerControllers() {
    FComponentRegistry& registry = FComponentRegistry::instance();
    bool ok = true;
    // Looking for the component first makes a repeated call harmless: an entry already present is
    // kept and counts as success.
    if (!registry.findComponent(kEventCategory, String(kComponentName)))
        ok = registry.registerCompiledIn(kEventCategory, kComponentName, kEventPriority, &createForEvent) &&
             ok;
    if (!registry.findComponent(kMultiEventCategory, String(kComponentName)))
        ok = registry.registerCompiledIn(kMultiEventCategory, kComponentName, kMultiEventPriority,
                                         &createForSelection) &&
             ok;
    return ok;
}
