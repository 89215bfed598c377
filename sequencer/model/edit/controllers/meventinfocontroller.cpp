/*
 * Shows the name, times, mute, lock and transposition of one event, or of the first event of a
 * selection, as editable values, and turns a change of a value into undoable commands. Values are
 * made on demand by getParameter and filled by updateValues under the refreshing flag. A user's
 * change arrives in notify, which calls editField; that builds one command per event through
 * createCommand, commits them together and refreshes the fields. In a selection an edit is by
 * default relative: the first event is the reference, and the others change by the same amount.
 */
#include "sequencer/model/edit/controllers/meventinfocontroller.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmacroeditcommands.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/controllers/mrelativetimevalue.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Every lock flag of an event.
constexpr uint32 kInfoLockFlags = MEvent::kPositionLock | MEvent::kSizeLock | MEvent::kFullEditLock;

// The track of the context has any lock flag set.
bool infoTrackLocked(MContext* context) {
    // Any one of the three locks on the track is enough, and updateValues then disables the fields
    // of each event in it, whatever the event's own flags say.
    MTrackEvent* track = context ? context->getTrack() : nullptr;
    return track && (track->getFlags() & kInfoLockFlags) != 0;
}

bool infoHasFlag(MEvent* event, uint32 flag) {
    return (event->getFlags() & flag) != 0;
}

// The node the commands work in: the context's node comes first, and the event's parent node
// serves only when the context has none.
MDataNode* infoNodeOf(MEvent* event, MContext* context) {
    MDataNode* node = context ? context->getDataNode() : nullptr;
    return node ? node : event->getParentNode();
}

// Accepts null for either argument and gives null when neither leads to a root.
MRoot* infoRootOf(MEvent* event, MContext* context) {
    MRoot* root = context ? context->getRoot() : nullptr;
    if (!root && event) root = event->getRoot();
    return root;
}

MEventHandler* infoHandlerOf(MContext* context) {
    MEvent* object = context ? context->getObject() : nullptr;
    return object ? object->getHandler() : nullptr;
}

// The edit bounds of an event in project seconds.
struct InfoBounds {
    // The start must lie in minStart..maxStart and the end in minEnd..maxEnd. These are positions,
    // not lengths, so a length limit is found by subtracting the event's start.
    double minStart = 0.0;
    double maxStart = 0.0;
    double minEnd = 0.0;
    double maxEnd = 0.0;
};

InfoBounds infoBoundsOf(MEvent* event, MContext* context) {
    InfoBounds bounds;
    event->getSizeLimits(context, 0, &bounds.minStart, &bounds.maxStart, &bounds.minEnd, &bounds.maxEnd);
    return bounds;
}

// With a context the result is in project seconds. Without one it is the event's raw start, in
// whatever unit the event uses, so the two must not be mixed in one calculation.
double infoStart(MEvent* event, MContext* context) {
    return context ? context->getEventStart(event) : event->getStart();
}

double infoEnd(MEvent* event, MContext* context) {
    return context ? context->getEventEnd(event) : event->getStart() + event->getLength();
}

// A span of the event's own units in seconds, and back.
double infoSpanToSeconds(MEvent* event, MContext* context, double span) {
    return context ? context->eventSpanToSeconds(event, span) : span;
}

// Inverse of infoSpanToSeconds. Relative edits go through seconds because two events may measure
// in different units: a change is turned into seconds with the reference's context and back with
// the edited event's own.
double infoSecondsToSpan(MEvent* event, MContext* context, double seconds) {
    return context ? context->secondsToEventSpan(event, seconds) : seconds;
}

// Clears the pointer as well, so a second call on the same member does nothing.
template <class T> void infoRelease(T*& value) {
    if (!value) return;
    value->release();
    value = nullptr;
}

// Lets a copied value go: only the controller that made it unbinds it.
template <class T> void infoUnbindAndRelease(T*& value, CmObject* owner) {
    if (!value) return;
    if (value->getController() == owner) value->setController(nullptr, value->getTag(), false);
    infoRelease(value);
}

// Adds the reference that the new holder must later give back; null passes through. The copy
// constructor uses it for each member it shares.
template <class T> T* infoShare(T* value) {
    if (value) value->addRef();
    return value;
}

bool registerInfoControllers() {
    return MEventInfoController::registerControllers();
}
// Runs the registration through a static object, so including this code in the program is enough
// and no caller has to name it.
const OneTimeProcedure infoControllerProcedure(true, &registerInfoControllers, "MEventInfoController", 50);

} // namespace

// The context may be null, as it is when createForEvent builds the controller. Until one is set
// currentEvent answers false, so fields stay unfilled and edits do nothing.
MEventInfoController::MEventInfoController(MEvent* event, MContext* context) : MEventController(event) {
    setViewName(kPartViewName);
    setContext(context);
}

// A controller for a selection starts without events; setEvents supplies the list and the provider
// that finds each event's context.
MEventInfoController::MEventInfoController() : mode(kMulti) {
    setViewName(kPartViewName);
}

// The copy shares the value objects themselves, not their contents. They stay bound to the
// controller that made them, which is why releaseValues compares the owner before it unbinds.
MEventInfoController::MEventInfoController(const MEventInfoController& other)
    : MEventController(other), events(infoShare(other.events)),
      contextProvider(infoShare(other.contextProvider)), nameValue(infoShare(other.nameValue)),
      startValue(infoShare(other.startValue)), endValue(infoShare(other.endValue)),
      lengthValue(infoShare(other.lengthValue)), offsetValue(infoShare(other.offsetValue)),
      mutedValue(infoShare(other.mutedValue)), lockedValue(infoShare(other.lockedValue)),
      transposeValue(infoShare(other.transposeValue)), rootKeyValue(infoShare(other.rootKeyValue)),
      mode(other.mode) {}

// The values are unbound first, while this object is still whole, so that none of those it made
// keeps pointing at a destroyed controller.
MEventInfoController::~MEventInfoController() {
    releaseValues();
    infoRelease(events);
    infoRelease(contextProvider);
}

void MEventInfoController::releaseValues() {
    infoUnbindAndRelease(nameValue, this);
    infoUnbindAndRelease(startValue, this);
    infoUnbindAndRelease(endValue, this);
    infoUnbindAndRelease(lengthValue, this);
    infoUnbindAndRelease(offsetValue, this);
    infoUnbindAndRelease(mutedValue, this);
    infoUnbindAndRelease(lockedValue, this);
    infoUnbindAndRelease(transposeValue, this);
    infoUnbindAndRelease(rootKeyValue, this);
}

int32 MEventInfoController::handleMessage(FMessage* message) {
    // An invalidation rereads every field from the event and is answered as handled; other
    // messages go to the base class.
    if (message && message->isMessage(kInvalidMessage)) {
        refreshField(kAllTags);
        return 1;
    }
    return MEventController::handleMessage(message);
}

void MEventInfoController::setEvents(CmContainer* list, MEventContextProvider* provider) {
    // The new objects are referenced before the old ones are released, so passing the same list or
    // provider again cannot destroy it in between. The fields are not refreshed here.
    if (list) list->addRef();
    if (provider) provider->addRef();
    infoRelease(events);
    infoRelease(contextProvider);
    events = list;
    contextProvider = provider;
}

void MEventInfoController::setStartResizes(bool on) {
    // Changes only its own bit, so the kMulti bit that tells a selection from a single event
    // survives.
    mode = on ? (mode | kStartResizes) : (mode & ~kStartResizes);
}

// This value comes from outside: getParameter never creates it and just returns what was set here,
// or null. It is neither bound to this controller nor filled at this point.
void MEventInfoController::setRootKeyValue(UValue* value) {
    if (value) value->addRef();
    infoRelease(rootKeyValue);
    rootKeyValue = value;
}

// Finds the event whose data the fields show: the controller's own, or the first entry of the
// selection. True only when both event and context are found. On false the event may still be set
// with a null context, so callers that ignore the answer must test both.
bool MEventInfoController::currentEvent(MEvent*& event, MContext*& context) const {
    event = nullptr;
    context = nullptr;
    if (!isMulti()) {
        event = getEvent();
        context = getContext();
    } else if (events && events->count() > 0) {
        CmObject* first = events->at(0);
        // Only the first entry is looked at. If it is not an event the selection shows nothing,
        // even when later entries are events.
        if (first && first->isTypeOf("MEvent")) {
            event = static_cast<MEvent*>(first);
            context = contextProvider ? contextProvider->getEventContext(event) : nullptr;
        }
    }
    return event && context;
}

int32 MEventInfoController::currentModifiers() const {
    IMainLoop* loop = IMainLoop::instance();
    // Without a main loop no keys count as held, which makes an edit of a selection relative.
    return loop ? loop->getModifiers() : 0;
}

// Gives null for a field nobody has asked for yet, as well as for an unknown tag. notify relies on
// this to check that a sender really is the value this controller holds under its tag.
UValue* MEventInfoController::valueOfTag(int32 tag) const {
    switch (tag) {
    case kNameTag:
        return nameValue;
    case kStartTag:
        return startValue;
    case kEndTag:
        return endValue;
    case kLengthTag:
        return lengthValue;
    case kOffsetTag:
        return offsetValue;
    case kMutedTag:
        return mutedValue;
    case kLockedTag:
        return lockedValue;
    case kTransposeTag:
        return transposeValue;
    case kRootKeyTag:
        return rootKeyValue;
    default:
        return nullptr;
    }
}

UValue* MEventInfoController::getParameter(const char8* name) {
    if (!name) return nullptr;
    MEvent* event = nullptr;
    MContext* context = nullptr;
    // The answer is ignored on purpose: a field can be made before an event is known. It then
    // stays unfilled until a later refresh.
    currentEvent(event, context);
    UValue* made = nullptr;
    int32 tag = 0;
    // Compares the text, not the pointer, so a name from any buffer will match.
    auto is = [name](const char8* field) { return std::strcmp(name, field) == 0; };
    if (is(kNameField)) {
        if (!nameValue) made = nameValue = new UStringValue;
        tag = kNameTag;
    } else if (is(kStartField)) {
        if (!startValue) made = startValue = new TTimeValue(TTime(), false);
        tag = kStartTag;
    } else if (is(kEndField)) {
        if (!endValue) made = endValue = new TTimeValue(TTime(), false);
        tag = kEndTag;
    } else if (is(kLengthField)) {
        if (!lengthValue)
            made = lengthValue = new MRelativeTimeValue(event, context, MRelativeTimeValue::kLength, true);
        tag = kLengthTag;
    } else if (is(kOffsetField)) {
        if (!offsetValue)
            made = offsetValue = new MRelativeTimeValue(event, context, MRelativeTimeValue::kOffset, true);
        tag = kOffsetTag;
    } else if (is(kMutedField)) {
        if (!mutedValue) {
            const FTranslator* translator = FTranslator::instance();
            // The order of the entries matters: index 0 is not muted and index 1 is muted, which
            // is what updateValues writes and createCommand reads. The null ends the list.
            const char16* entries[] = {translator->translate(kNotMutedEntry),
                                       translator->translate(kMutedEntry), nullptr};
            made = mutedValue = new UStringListValue(entries);
        }
        tag = kMutedTag;
    } else if (is(kLockedField)) {
        if (!lockedValue) made = lockedValue = new MLockValue(1);
        tag = kLockedTag;
    } else if (is(kTransposeField)) {
        if (!transposeValue) made = transposeValue = new UIntDefValue(-kTransposeLimit, kTransposeLimit, 0);
        tag = kTransposeTag;
    } else if (is(kRootKeyField)) {
        return rootKeyValue;
    } else {
        return MEventController::getParameter(name);
    }
    // Only a newly made value is bound and filled; a later request returns the same object
    // untouched. Binding comes first, so the value already has its tag when the refresh writes to
    // it.
    if (made) {
        made->setController(this, tag, false);
        refreshField(tag);
    }
    return valueOfTag(tag);
}

bool MEventInfoController::ownsTag(int32 tag) const {
    // Relies on the field tags forming one unbroken run from kNameTag to kRootKeyTag; notify tests
    // the same run.
    return (tag >= kNameTag && tag <= kRootKeyTag) || MEventController::ownsTag(tag);
}

const char16* MEventInfoController::getCommandTitle(int32 tag) const {
    switch (tag) {
    case kNameTag:
        return kRenameTitle;
    case kStartTag:
        return kMoveTitle;
    case kEndTag:
    case kLengthTag:
        return kSizeTitle;
    case kOffsetTag:
        return kOffsetTitle;
    case kMutedTag:
        // By the time an edit asks for its title the value already holds the new state, so 1 means
        // the user has just muted the event. The lock title below works the same way.
        return mutedValue && mutedValue->getValue() == 1 ? kMuteTitle : kUnmuteTitle;
    case kLockedTag:
        return lockedValue && lockedValue->isLocked() ? kLockTitle : kUnlockTitle;
    case kTransposeTag:
        return kTransposeTitle;
    case kRootKeyTag:
        return kRootKeyTitle;
    default:
        return nullptr;
    }
}

void MEventInfoController::refreshField(int32 tag) {
    MEvent* event = nullptr;
    MContext* context = nullptr;
    currentEvent(event, context);
    // The earlier state is put back instead of false, so a refresh inside another one does not end
    // the outer one early. While the flag is set, notify does not take the written values for
    // edits by the user.
    const bool was = isRefreshing();
    setRefreshing(true);
    updateValues(tag, event, context);
    setRefreshing(was);
}

void MEventInfoController::updateValues(int32 tag, MEvent* event, MContext* context) {
    if (!event || !context) return;
    if (tag == kAllTags) {
        // Each field is filled by a call of this method with its own tag; fields not made yet are
        // passed over there.
        for (int32 each : {kNameTag, kStartTag, kEndTag, kLengthTag, kOffsetTag, kMutedTag, kLockedTag,
                           kRootKeyTag, kTransposeTag})
            updateValues(each, event, context);
        return;
    }
    // A lock on the track counts for each kind of edit. Otherwise each lock closes its own fields:
    // kPositionLock start and offset, kSizeLock end and length, kFullEditLock name, mute and
    // transposition.
    const bool trackLocked = infoTrackLocked(context);
    const bool otherLocked = trackLocked || infoHasFlag(event, MEvent::kFullEditLock);
    const bool positionLocked = trackLocked || infoHasFlag(event, MEvent::kPositionLock);
    const bool sizeLocked = trackLocked || infoHasFlag(event, MEvent::kSizeLock);
    switch (tag) {
    case kNameTag:
        if (!nameValue) return;
        nameValue->setString(event->getName());
        nameValue->plugSetEnabled(!otherLocked);
        break;
    case kStartTag:
        if (!startValue) return;
        startValue->setSeconds(infoStart(event, context), false);
        startValue->plugSetEnabled(!positionLocked);
        break;
    case kEndTag:
        if (!endValue) return;
        endValue->setSeconds(infoEnd(event, context), false);
        endValue->plugSetEnabled(!sizeLocked);
        break;
    case kLengthTag:
        if (!lengthValue) return;
        // Length and offset are stored in the event's own units, so the value must take over the
        // event's domain before the number is written; otherwise the number would be read in the
        // previous domain.
        lengthValue->adoptDomainOf(event, context);
        lengthValue->setValue(event->getLength());
        lengthValue->plugSetEnabled(!sizeLocked);
        break;
    case kOffsetTag:
        if (!offsetValue) return;
        offsetValue->adoptDomainOf(event, context);
        offsetValue->setValue(event->getOffset());
        offsetValue->plugSetEnabled(!positionLocked);
        break;
    case kMutedTag:
        if (!mutedValue) return;
        mutedValue->setValue(event->isMuted() ? 1 : 0);
        mutedValue->plugSetEnabled(!otherLocked);
        break;
    case kLockedTag:
        if (!lockedValue) return;
        lockedValue->setValue(event->getEditLock());
        // Depends on the track alone: an event's own lock must not disable the field that removes
        // it.
        lockedValue->plugSetEnabled(!trackLocked);
        break;
    case kRootKeyTag:
        if (rootKeyValue) rootKeyValue->setValue(event->getRootKey());
        break;
    case kTransposeTag:
        // No key source is installed: its offset for every root key is 0.
        if (!transposeValue || !infoHandlerOf(context)) return;
        transposeValue->setValue(event->getTranspose());
        transposeValue->plugSetEnabled(!otherLocked);
        break;
    default:
        MEventController::updateValue(tag, event, context);
        break;
    }
}

MCommand* MEventInfoController::createCommand(int32 tag, MEvent* event, MContext* context) {
    // The short form has no reference, so the shown value is taken as it is, and it drops the two
    // answers. A null result here does not tell a refused value from an unchanged one.
    bool invalid = false;
    bool executed = false;
    return createCommand(tag, event, context, invalid, executed, nullptr, nullptr);
}

// Builds the command that brings one event to the shown value, without adding it to a builder.
// Null with invalid unset means there is nothing to do for this event (locked, unchanged or not
// fitting); null with invalid set means the value is out of range, and editField then drops the
// whole edit.
MCommand* MEventInfoController::createCommand(int32 tag, MEvent* event, MContext* context, bool& invalid,
                                              bool& executed, MEvent* reference, MContext* referenceContext) {
    if (!event || !context) return nullptr;
    // The reference itself is never relative: it takes the shown value directly, and the other
    // events take that value plus their distance from it.
    const bool relative = reference && reference != event && referenceContext;
    MDataNode* node = infoNodeOf(event, context);
    const uint32 flags = event->getFlags();
    switch (tag) {
    case kNameTag: {
        if (!nameValue || (flags & MEvent::kFullEditLock)) return nullptr;
        const String& text = nameValue->getString();
        const char16* name = event->getName();
        // A null name counts as empty, so clearing the field of an unnamed event makes no command.
        if (String(name ? name : u"") == text) return nullptr;
        return new MRenameCommand(event, text.text16(), node);
    }
    case kStartTag: {
        if (!startValue) return nullptr;
        MEventHandler* handler = infoHandlerOf(context);
        if (handler && handler->blocksTimeEdits(true)) return nullptr;
        const double shown = startValue->getSeconds();
        const double start = infoStart(event, context);
        if (getStartResizes()) {
            if ((flags & (MEvent::kPositionLock | MEvent::kSizeLock)) || event->isPointEvent())
                return nullptr;
            double f = shown;
            // Keeps the distance to the reference: with the reference at 4 s, 5 s typed and this
            // event at 10 s, f becomes 5 + 10 - 4 = 11 s.
            if (relative) f += start - infoStart(reference, referenceContext);
            const InfoBounds bounds = infoBoundsOf(event, context);
            // Written as a negated test so that a value that is not a number is refused too.
            if (!(f >= bounds.minStart && f <= bounds.maxStart)) {
                invalid = true;
                return nullptr;
            }
            if (f == start) return nullptr;
            return new MSizeStartCommand(event, context, context->secondsToLocal(f));
        }
        if (flags & MEvent::kPositionLock) return nullptr;
        double local;
        // Under a tempo change equal distances in seconds are not equal in ticks, so the unit is
        // chosen by this event's context.
        if (context->getTimeDomain().isMusical()) {
            // Musical contexts move by ticks, so a relative edit keeps the musical distance.
            double ticks = context->secondsToTicks(shown);
            if (relative)
                ticks += context->secondsToTicks(start) -
                         referenceContext->secondsToTicks(infoStart(reference, referenceContext));
            local = context->ticksToLocal(ticks);
        } else {
            double f = shown;
            if (relative) f += start - infoStart(reference, referenceContext);
            // A move that would put an event before the project start refuses the edit for the
            // whole selection, so the spacing between the events is never squeezed.
            if (f < 0.0) {
                invalid = true;
                return nullptr;
            }
            local = context->secondsToLocal(f);
        }
        // Compared in local units, after conversion, because that is what the command would store;
        // equal means no command.
        if (local == event->getStart()) return nullptr;
        return new MMoveInsideCommand(event, node, local, event->getPriority(), -1);
    }
    case kEndTag: {
        if (!endValue || (flags & MEvent::kSizeLock) || event->isPointEvent()) return nullptr;
        double f = endValue->getSeconds();
        const double end = infoEnd(event, context);
        if (relative) f += end - infoEnd(reference, referenceContext);
        // Stands before the bounds test, so an end that is already out of bounds but unchanged
        // does not make the edit invalid.
        if (f == end) return nullptr;
        const InfoBounds bounds = infoBoundsOf(event, context);
        if (!(f >= bounds.minEnd && f <= bounds.maxEnd)) {
            invalid = true;
            return nullptr;
        }
        return new MSizeEndCommand(event, context, context->secondsToLocal(f));
    }
    case kLengthTag: {
        if (!lengthValue || (flags & MEvent::kSizeLock) || event->isPointEvent()) return nullptr;
        // The limits are first applied to the event whose length is shown, since the typed number
        // is in its units.
        MEvent* target = relative ? reference : event;
        MContext* targetContext = relative ? referenceContext : context;
        const InfoBounds bounds = infoBoundsOf(target, targetContext);
        const double targetStart = infoStart(target, targetContext);
        // The shown length is in the shown event's units: clamped in seconds, then back.
        double seconds = infoSpanToSeconds(target, targetContext, lengthValue->getTimeValue());
        // Turns end positions into lengths: with the start at 4 s and ends allowed from 4.5 to 10
        // s, the length is kept in 0.5..6 s, so 8 s becomes 6 s. The std::max keeps the upper
        // limit from falling below the lower one, which std::clamp requires.
        seconds = std::clamp(seconds, bounds.minEnd - targetStart,
                             std::max(bounds.minEnd, bounds.maxEnd) - targetStart);
        double length = infoSecondsToSpan(target, targetContext, seconds);
        if (relative) {
            // The difference, not the length, is passed on: if the reference grows from 2 to 3 s,
            // an event of 5 s becomes 6 s. The reference still has its old length here, because
            // the commands have not run yet.
            const double change = length - target->getLength();
            const double changeSeconds = infoSpanToSeconds(target, targetContext, change);
            const double own = infoSpanToSeconds(event, context, event->getLength()) + changeSeconds;
            const InfoBounds mine = infoBoundsOf(event, context);
            const double start = infoStart(event, context);
            // Other events are not clamped: one that cannot take the full change makes the edit
            // invalid, so the selection never changes by unequal amounts.
            if (!(own >= mine.minEnd - start && own <= mine.maxEnd - start)) {
                invalid = true;
                return nullptr;
            }
            length = infoSecondsToSpan(event, context, own);
        }
        // A length at or below kMinLength gives no command but does not set invalid, so other
        // events of the selection can still change.
        if (length != event->getLength() && length > kMinLength)
            return new MLengthCommand(event, node, length);
        return nullptr;
    }
    case kOffsetTag: {
        // An offset shifts the content inside the event, so events without a content node have
        // nothing to edit.
        if (!offsetValue || (flags & MEvent::kPositionLock) || event->isPointEvent() ||
            !event->hasContentNode())
            return nullptr;
        double offset = offsetValue->getTimeValue();
        if (relative) {
            // The change is carried over in seconds because reference and event may use different
            // units. Unlike start and end, the result is not checked against any bounds.
            const double change =
                infoSpanToSeconds(reference, referenceContext, offset - reference->getOffset());
            offset = event->getOffset() + infoSecondsToSpan(event, context, change);
        }
        if (offset == event->getOffset()) return nullptr;
        return new MOffsetCommand(event, node, offset);
    }
    case kMutedTag: {
        if (!mutedValue || (flags & MEvent::kFullEditLock)) return nullptr;
        const bool muted = mutedValue->getValue() == 1;
        // A selection gets one common state: events already in it are passed over, and the
        // reference plays no part.
        if (muted == event->isMuted()) return nullptr;
        return new MMuteCommand(event, node, muted);
    }
    case kLockedTag: {
        MTrackEvent* track = context->getTrack();
        // Tracks flagged kNoTrackNumber take no lock edits, and neither do the events inside them.
        if (!lockedValue || (track && (track->getTrackFlags() & MTrackEvent::kNoTrackNumber))) return nullptr;
        const int32 lock = lockedValue->getValue();
        if (lock == event->getEditLock()) return nullptr;
        return new MEditLockCommand(event, node, int16(lock));
    }
    case kTransposeTag: {
        MEventHandler* handler = infoHandlerOf(context);
        if (!transposeValue || !handler) return nullptr;
        int32 t = transposeValue->getValue();
        // With the reference at 2, 5 typed and this event at -1, t is 5 + (-1 - 2) = 2. The clamp
        // below keeps the sum within kTransposeLimit either way, so at the limit the distance
        // between events can shrink.
        if (relative) t += event->getTranspose() - reference->getTranspose();
        t = std::clamp(t, -kTransposeLimit, kTransposeLimit);
        if (t == event->getTranspose()) return nullptr;
        FObject* made = handler->createTransposeOperation(event, nullptr, t);
        if (!made) return nullptr;
        // The handler answers with a general object; anything that is not a command is released
        // here, since nobody else would do it.
        if (!made->isTypeOf("MCommand")) {
            made->release();
            return nullptr;
        }
        // A handler may have run the command already: it is then recorded as done.
        auto* command = static_cast<MCommand*>(made);
        if (command->getState() == kActionDone) executed = true;
        return command;
    }
    default:
        return MEventController::createCommand(tag, event, context);
    }
}

// Fits a typed end to the whole selection before any command is made: it intersects the ranges
// that the events allow and clamps the shown value to the result. True means the field was
// changed. Without this step one event at its limit would make createCommand refuse the edit for
// all.
bool MEventInfoController::prepareCommands(int32 tag, const Candidates& candidates, bool& invalid,
                                           MEvent* reference, MContext* referenceContext) {
    if (tag != kEndTag || !isMulti() || !endValue) return false;
    double lowest = -HUGE_VAL;
    double highest = HUGE_VAL;
    bool any = false;
    const double referenceEnd = reference && referenceContext ? infoEnd(reference, referenceContext) : 0.0;
    for (const auto& [event, context] : candidates) {
        // These events get no command from createCommand either, so their bounds must not narrow
        // the range.
        if ((event->getFlags() & MEvent::kSizeLock) || event->isPointEvent()) continue;
        const InfoBounds bounds = infoBoundsOf(event, context);
        // Relative: what the shown end may be so that this event's end stays in its bounds.
        const double shift = reference && reference != event ? infoEnd(event, context) - referenceEnd : 0.0;
        // Example: the reference ends at 8 s, this event at 12 s with maxEnd 15 s. The shift is 4,
        // so the shown end may be at most 11 s; a typed 13 s becomes 11 s and this event ends
        // exactly at 15 s.
        lowest = std::max(lowest, bounds.minEnd - shift);
        highest = std::min(highest, bounds.maxEnd - shift);
        any = true;
    }
    if (!any) return false;
    // No single end suits all the events, so the edit is refused. Leaving here also keeps
    // std::clamp from getting crossed limits.
    if (lowest > highest) {
        invalid = true;
        return false;
    }
    const double shown = endValue->getSeconds();
    const double clamped = std::clamp(shown, lowest, highest);
    if (clamped == shown) return false;
    const bool was = isRefreshing();
    // The clamped value is written as a refresh; otherwise notify would take it for a new edit and
    // start editField again.
    setRefreshing(true);
    endValue->setSeconds(clamped, false);
    setRefreshing(was);
    return true;
}

// After an edit, moves the transport to the edge that changed, through the transport's own
// command. It does so only in edit mode and while stopped, so playback is not disturbed. Gives the
// command's name, or null when nothing was done.
const char8* MEventInfoController::locateField(int32 tag) {
    const char8* name = nullptr;
    if (tag == kStartTag)
        name = "Locate Selection";
    else if (tag == kEndTag || tag == kLengthTag)
        name = "Locate Selection End";
    if (!name) return nullptr;
    TransportDevice* transport = TransportDevice::getInstance();
    if (!transport || !transport->isEditMode() || transport->isRunning()) return nullptr;
    GCommand command("Transport", name);
    command.perform(0);
    return name;
}

void MEventInfoController::clearOverlapsOf(int32 tag, MEvent* event, MContext* context,
                                           MCommandBuilder& builder, OverlapCommands& overlaps) {
    // Only a change of where an event lies or ends can make it cover another.
    if (tag != kStartTag && tag != kEndTag && tag != kLengthTag) return;
    if (!event || !context || event->isPointEvent()) return;
    MEvent* object = context->getObject();
    MEventHandler* handler = object ? object->getHandler() : nullptr;
    // Only handlers that ask for it have overlaps removed; for the others events may lie on top of
    // each other.
    if (!handler || !handler->deleteOverlaps()) return;
    // One post command per context, run after every edit of the field.
    for (const auto& [known, command] : overlaps)
        if (known == context) {
            command->addEdited(event);
            return;
        }
    // The list keeps the pointer just to find the command again for the next event; the builder
    // receives it as a pending command.
    auto* command = new MRemoveOverlapsPostCommand(context, event);
    overlaps.emplace_back(context, command);
    builder.addPending(command);
}

// Carries out a user's change of one field: checks it against all the events, builds the commands,
// enters them as one undo step and rereads the fields. True when something was entered. The value
// already holds the new content when this is called.
bool MEventInfoController::editField(int32 tag) {
    MEvent* current = nullptr;
    MContext* currentContext = nullptr;
    if (!currentEvent(current, currentContext)) return false;
    const char16* title = getCommandTitle(tag);
    const char16* shownTitle = title ? FTranslator::instance()->translate(title) : nullptr;
    MRoot* root = infoRootOf(current, currentContext);
    MCommandBuilder builder(root);
    Candidates candidates;
    bool invalid = false;
    bool executed = false;
    bool entered = false;
    OverlapCommands overlaps;
    if (isMulti()) {
        for (int32 i = 0; events && i < events->count(); i++) {
            CmObject* entry = events->at(i);
            if (!entry || !entry->isTypeOf("MEvent")) continue;
            auto* event = static_cast<MEvent*>(entry);
            MContext* context = contextProvider ? contextProvider->getEventContext(event) : nullptr;
            // Entries that are not events, or for which no context is found, drop out silently and
            // do not stop the edit of the rest.
            if (context) candidates.emplace_back(event, context);
        }
        // The modifiers must match the mask exactly; another key held as well makes the edit
        // relative again. Without a reference each event takes the shown value itself.
        const bool absolute = currentModifiers() == kAllEventsSameValueMask;
        MEvent* reference = absolute ? nullptr : current;
        MContext* referenceContext = absolute ? nullptr : currentContext;
        // Must run before the first createCommand, which reads the end value this call may have
        // clamped.
        const bool prepared = prepareCommands(tag, candidates, invalid, reference, referenceContext);
        if (invalid) {
            refreshField(tag);
            return false;
        }
        // The reference goes last: a command its handler runs at once (a transposition) must not
        // move the reference before the others are measured against it.
        std::stable_partition(candidates.begin(), candidates.end(),
                              [reference](const auto& candidate) { return candidate.first != reference; });
        for (const auto& [event, context] : candidates) {
            bool ran = false;
            MCommand* command = createCommand(tag, event, context, invalid, ran, reference, referenceContext);
            // Collected over the loop: one command that has already run is enough to have the
            // macro recorded as done and not performed a second time.
            executed = executed || ran;
            if (invalid) {
                if (command) command->release();
                // Nothing of the edit is performed: the builder goes unperformed.
                refreshField(tag);
                return false;
            }
            if (command) {
                builder.add(command);
                // Called only for events that got a command, so an event left unchanged does not
                // remove its neighbours.
                clearOverlapsOf(tag, event, context, builder, overlaps);
            }
        }
        if (!executed) {
            entered = builder.commit(shownTitle);
        } else if (!builder.isEmpty()) {
            MCommand::performAsDone(builder.getMacro(), shownTitle, root);
            entered = true;
        }
        if (prepared || !entered) refreshField(tag);
    } else {
        candidates.emplace_back(current, currentContext);
        const bool prepared = prepareCommands(tag, candidates, invalid, nullptr, nullptr);
        MCommand* command =
            invalid ? nullptr
                    : createCommand(tag, current, currentContext, invalid, executed, nullptr, nullptr);
        if (invalid) {
            if (command) command->release();
            refreshField(tag);
            return false;
        }
        // A command that its handler has already run is only recorded; committing it through the
        // builder would apply the change twice.
        if (command && executed) {
            MCommand::performAsDone(command, shownTitle, root);
            command->release();
            entered = true;
        } else if (command) {
            builder.add(command);
            clearOverlapsOf(tag, current, currentContext, builder, overlaps);
            entered = builder.commit(shownTitle);
        }
        if (prepared) refreshField(tag);
    }
    // The fields show what the edit left (a move changes the end too, a refused edit nothing).
    refreshField(kAllTags);
    // Follows the refresh and only a real change, so a refused or empty edit leaves the transport
    // where it was.
    if (entered) locateField(tag);
    return entered;
}

// Tells whether a message can mean that the shown event now lies elsewhere in time: its context or
// node reports, the tempo or signature track does, or the root does during an update. The context
// must not be null.
bool MEventInfoController::shownPlacementChanged(CmObject* sender, MContext* context) const {
    MDataNode* node = context->getDataNode();
    if (sender == context || (node && sender == node)) return true;
    MRoot* root = context->getRoot();
    if (!root) return false;
    if (sender == root->getTempoTrackEvent() || sender == root->getSignatureTrackEvent()) return true;
    // The root reports while the shown node, or a node that holds one of its users, waits for its
    // update pass.
    if (sender != root || !node) return false;
    constexpr uint32 kPending = MDataNode::UpdateContent | MDataNode::UpdateEvents;
    if (node->getUpdateFlags() & kPending) return true;
    // The node can be used by several events. A pending update in a node that holds one of them
    // counts as well, since it may have changed that event's place.
    for (CmLinkedListIterator it(&node->getUsers()); !it.isDone();) {
        auto* user = static_cast<MEvent*>(it.next());
        MDataNode* holder = user ? user->getParentNode() : nullptr;
        if (holder && (holder->getUpdateFlags() & kPending)) return true;
    }
    return false;
}

void MEventInfoController::notify(CmObject* sender, int32 message) {
    MEvent* event = nullptr;
    MContext* context = nullptr;
    if (sender && currentEvent(event, context)) {
        // Comes before the test for edited values and ends the handling: all fields are reread,
        // because a tempo change, for example, can shift start and end while the event itself
        // stays untouched.
        if (shownPlacementChanged(sender, context)) {
            refreshField(kAllTags);
            return;
        }
        // While a refresh runs the values report changes too, but those came from the event and
        // must not be written back to it as commands.
        if (!isRefreshing() && message == UValue::kChanged && sender->isTypeOf("UValue")) {
            const int32 tag = static_cast<UValue*>(sender)->getTag();
            // Comparing the pointer as well as the tag keeps out values of other controllers that
            // happen to use the same numbers.
            if (tag >= kNameTag && tag <= kRootKeyTag && valueOfTag(tag) == sender) {
                editField(tag);
                return;
            }
        }
    }
    MEventController::notify(sender, message);
}

// Steps a field up or down, making the value first if needed. A positive count raises it, a
// negative one lowers it, and zero or an unknown field does nothing.
void MEventInfoController::nudgeValue(const char8* name, int32 steps) {
    UValue* value = name ? getParameter(name) : nullptr;
    if (!value || steps == 0) return;
    const int32 tag = value->getTag();
    // Switches move one entry whatever the size of steps, so a nudge by 3 acts like a nudge by 1.
    if (tag == kMutedTag || tag == kLockedTag) {
        if (steps > 0)
            value->increment();
        else
            value->decrement();
        return;
    }
    if (tag == kTransposeTag) {
        // The whole distance is set at once and reported once, so a nudge by 12 becomes one edit
        // and not twelve.
        value->setValue(value->getValue() + steps);
        value->valueEdited();
        return;
    }
    // Time fields: without a time view to give a grid step, the value's own step, |steps| times.
    if (tag == kStartTag || tag == kEndTag || tag == kLengthTag || tag == kOffsetTag)
        for (int32 i = 0; i < std::abs(steps); i++) {
            if (steps > 0)
                value->increment();
            else
                value->decrement();
        }
}

// Factory for a single event. Null for a target of another type; the controller starts without a
// context, which has to be set later.
FUnknown* MEventInfoController::createForEvent(FObject* target, FComponentDescription*) {
    if (!target || !target->isTypeOf("MPartEvent")) return nullptr;
    return static_cast<FObject*>(new MEventInfoController(static_cast<MEvent*>(target), nullptr));
}

// The target serves only to check the type. It is not put into the selection, which has to come
// through setEvents.
FUnknown* MEventInfoController::createForSelection(FObject* target, FComponentDescription*) {
    if (!target || !target->isTypeOf("MPartEvent")) return nullptr;
    return static_cast<FObject*>(new MEventInfoController);
}

bool MEventInfoController::registerControllers() {
    static constexpr const char8* kComponent = "MPartEvent";
    FComponentRegistry& registry = FComponentRegistry::instance();
    bool ok = true;
    // Looking first makes a repeated call harmless and leaves a controller that is already
    // registered for this type in place.
    if (!registry.findComponent("EventController", String(kComponent)))
        ok = registry.registerCompiledIn("EventController", kComponent, 1, &createForEvent) && ok;
    // The registration call stands before && ok, so the second kind is still registered when the
    // first one failed, and the result is true only if neither did.
    if (!registry.findComponent("MultiEventController", String(kComponent)))
        ok = registry.registerCompiledIn("MultiEventController", kComponent, 1, &createForSelection) && ok;
    return ok;
}
