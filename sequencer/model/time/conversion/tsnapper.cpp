/*
 * Moves a time or pixel position to a nearby grid line, event edge or song cursor, depending on
 * the chosen mode. `snapTime` works out the candidates the mode uses, drops event and cursor
 * candidates that lie too many pixels away, and keeps the nearest; `snapPixel` wraps it in
 * conversions from and to pixels. Candidates come from the owner's time view, and for a dragged
 * event its end may snap as well as its start. The mode lives in a list value that copies of a
 * snapper share. The zero-crossing option is one value for the whole process, and exists between
 * loading and saving the defaults.
 */
#include "sequencer/model/time/conversion/tsnapper.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/time/conversion/isnapperowner.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/core/idragpacks.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(PTimeSnapper, CmObject, 0)
CMOBJECT_REGISTER(PSnapper, PTimeSnapper, 0)

namespace {

// `storeAttributes` and `restoreAttributes` must agree on this key; with another one, modes stored
// earlier are no longer found.
const char8 kModeKey[] = "Mode";
const char8 kZeroCrossingGroup[] = "lumaTone";
const char8 kZeroCrossingKey[] = "lumaTone";

// The order is tied to the mode numbers, since the constructor puts name i at entry i. The texts
// are also what is passed to the translator.
const char16* const kModeNames[PSnapper::kModeCount] = {
    u"Grid",
    u"Grid Relative",
    u"Events",
    u"Shuffle",
    u"Magnetic Cursor",
    u"Grid + Cursor",
    u"Events + Cursor",
    u"Grid + Events + Cursor",
};

// The modifiers that keep the snapper off the event edges where the view asks for it.
constexpr int32 kEdgeSnapModifiers = IMainLoop::kAlt | IMainLoop::kControl | IMainLoop::kMeta;

// Null until the defaults are loaded and again once they are saved, so its users test it first.
UValue* zeroCrossingOption = nullptr;

// The option follows the defaults file: made and read after it is loaded, written into it and
// let go before it is saved.
const bool zeroCrossingCallbacks = [] {
    // Registered during static initialisation, so the callbacks are in place before the main
    // program asks for the defaults.
    FDefaultPool::addAfterLoadCallback(&PSnapper::restoreZeroCrossingOption);
    FDefaultPool::addBeforeSaveCallback(&PSnapper::storeZeroCrossingOption);
    return true;
}();

// Times may come in different domains, so they are brought to seconds before they are compared.
double snapSeconds(const TTime& time) {
    return time.convertTo(gSecondsDomain);
}

// How far a candidate lies from the time given, in seconds.
double distance(const TTime& candidate, const TTime& time) {
    return std::fabs(snapSeconds(candidate) - snapSeconds(time));
}

} // namespace

//------------------------------------------------------------------------------------------------
// PTimeSnapper
//------------------------------------------------------------------------------------------------

bool PTimeSnapper::snapTime(TTime& time, FObject*, int32 flags) {
    return owner && owner->snapToScaleGrid(time, flags);
}

bool PTimeSnapper::snapPixel(int32& x, int32 flags) {
    if (isShuffleMode() || !owner) return false;
    // With snapping off the pixel stays as it is and this counts as success; in shuffle mode or
    // without an owner the answer is false.
    if (!owner->isSnapOn()) return true;
    TTime time;
    owner->pixelToTime(x, time);
    const bool snapped = snapTime(time, nullptr, flags);
    x = owner->timeToPixel(time);
    return snapped;
}

//------------------------------------------------------------------------------------------------
// PSnapper
//------------------------------------------------------------------------------------------------

PSnapper::PSnapper(ISnapperOwner* owner) : PTimeSnapper(owner) {
    // Without an owner no mode value is made, and `getMode` then answers kGrid.
    if (!owner) return;
    const char16* names[kModeCount + 1];
    FTranslator* translator = FTranslator::instance();
    for (int32 i = 0; i < kModeCount; i++)
        names[i] = translator ? translator->translate(kModeNames[i]) : kModeNames[i];
    // The array has one slot more than there are modes, for the null that ends the list.
    names[kModeCount] = nullptr;
    mode = new UStringListValue(names);
    // Being the controller is what brings changes of the value to `notify`.
    mode->setController(this, kTagMode, false);
}

// The mode value is shared, not duplicated: choosing a mode in one snapper changes it in the
// other. Its controller stays the same, so the copy is not told of changes.
PSnapper::PSnapper(const PSnapper& other) : PTimeSnapper(other), mode(other.mode), origin(other.origin) {
    if (mode) mode->addRef();
}

PSnapper::~PSnapper() {
    if (!mode) return;
    // A copy may keep the value alive: it must not report to a snapper that is gone.
    if (mode->getController() == this) mode->setController(nullptr, kTagMode, false);
    mode->release();
}

void PSnapper::notify(CmObject* sender, int32 message) {
    if (mode && sender == mode && message == UValue::kChanged) {
        modeChanged();
        return;
    }
    PTimeSnapper::notify(sender, message);
}

void PSnapper::modeChanged() {
    if (!owner) return;
    const int32 current = getMode();
    // The grid lines are hidden in the three modes that snap to events or the cursor without using
    // the grid.
    owner->setGridLinesShown(current != kEvents && current != kMagneticCursor && current != kEventsCursor);
}

bool PSnapper::storeAttributes(FAttributes& attributes) {
    if (mode) attributes.setInt(kModeKey, getMode());
    return true;
}

bool PSnapper::restoreAttributes(FAttributes& attributes) {
    // A missing key is no error and leaves the mode as it is.
    if (!attributes.contains(kModeKey)) return true;
    int64 stored = 0;
    // The range is checked on the 64-bit number, before the cast. After it, 4294967296 would have
    // become 0 and passed as kGrid.
    if (!attributes.getInt(kModeKey, stored) || stored < 0 || stored >= kModeCount) return false;
    if (mode) mode->getPlug()->setValueEdited(static_cast<int32>(stored));
    return true;
}

int32 PSnapper::getMode() const {
    if (!mode) return kGrid;
    const int32 current = mode->getValue();
    // An out-of-range number falls back to kGrid, so callers can rely on a valid mode.
    return current >= 0 && current < kModeCount ? current : kGrid;
}

bool PSnapper::isShuffleMode() const {
    return mode && owner && owner->isSnapOn() && getMode() == kShuffle;
}

bool PSnapper::snapsToZeroCrossing() const {
    return zeroCrossingOption && zeroCrossingOption->getValue() != 0;
}

// The origin takes over the domain of the given time, and later shifts are calculated in that
// domain. An origin at 0 acts like none.
void PSnapper::setOrigin(const TTime& time) {
    origin.value = 0.0;
    origin.domain = time.domain;
    origin.setTime(time);
}

void PSnapper::clearOrigin() {
    // Zero is enough to switch the origin off, because `addOrigin` and `subtractOrigin` return
    // early on it; the domain may stay.
    origin.value = 0.0;
}

// While the transport runs the song cursor keeps moving, so it is no target to snap to. Without a
// transport it is not suppressed.
bool PSnapper::cursorSuppressed() {
    TGTransport* transport = TGTransport::getTransport();
    return transport && transport->getState() == TGTransport::Running;
}

bool PSnapper::snapTime(TTime& time, FObject* context, int32 flags) {
    if (!owner || !owner->isSnapOn()) {
        // Even with snapping off a time before 0 is brought to 0, and the call counts as
        // successful.
        if (time.value < 0.0) time.value = 0.0;
        return true;
    }
    const int32 current = getMode();
    if (current == kShuffle) return false;
    // This relies on the numbering: the modes from kMagneticCursor upwards use the cursor. A new
    // mode without it has to be placed below.
    const bool withCursor = current >= kMagneticCursor && !cursorSuppressed();

    // The grid result, the event result and the cursor result, each only where the mode uses it
    // and, for events and the cursor, only within the magnetic range of the time given.
    TTime grid(time);
    if (current == kGrid || current == kGridCursor || current == kGridEventsCursor) snapToGrid(grid, flags);
    if (current == kGridRelative) {
        addOrigin(grid);
        snapToGrid(grid, flags);
        subtractOrigin(grid);
    }
    TTime event(time);
    // The mode is tested first, so the view is not searched for edges in modes that ignore them.
    const bool hasEvent = (current == kEvents || current == kEventsCursor || current == kGridEventsCursor) &&
                          snapToEvents(event, time, context, flags) && withinMagneticRange(event, time);
    TTime cursor(time);
    const bool hasCursor =
        withCursor && snapToCursor(cursor, time, context) && withinMagneticRange(cursor, time);

    // time holds the unsnapped input until a case writes to it, and the distances below are
    // measured from that input. Without a usable candidate the event and cursor modes leave it
    // alone and still return true.
    switch (current) {
    case kGrid:
    case kGridRelative:
        time.setTime(grid);
        break;
    case kEvents:
        if (hasEvent) time.setTime(event);
        break;
    case kMagneticCursor:
        if (hasCursor) time.setTime(cursor);
        break;
    case kEventsCursor:
        // The event has to be strictly nearer to win; at equal distance the cursor is taken.
        if (hasCursor)
            time.setTime(hasEvent && distance(event, time) < distance(cursor, time) ? event : cursor);
        else if (hasEvent)
            time.setTime(event);
        break;
    case kGridEventsCursor:
        // An event as near as the grid line replaces it, and the next case then lets the cursor
        // win if it is strictly nearer. With the three equally far away the event is the result.
        if (hasEvent && distance(event, time) <= distance(grid, time)) grid.setTime(event);
        [[fallthrough]];
    case kGridCursor:
        time.setTime(hasCursor && distance(cursor, time) < distance(grid, time) ? cursor : grid);
        break;
    default:
        break;
    }
    return true;
}

// Unlike the base version this goes on to `snapTime` when snapping is off, so a pixel before time
// 0 is still moved to 0.
bool PSnapper::snapPixel(int32& x, int32 flags) {
    if (getMode() == kShuffle || !owner) return false;
    TTime time;
    owner->pixelToTime(x, time);
    const bool snapped = snapTime(time, nullptr, flags);
    x = owner->timeToPixel(time);
    return snapped;
}

//------------------------------------------------------------------------------------------------
// Building blocks
//------------------------------------------------------------------------------------------------

ISnapperTimeView* PSnapper::findTimeView() const {
    // The current view has priority, then the first view the owner can give. The result may be
    // null, which the callers below check.
    if (!owner) return nullptr;
    if (ISnapperTimeView* view = owner->getCurrentTimeView()) return view;
    const int32 count = owner->countViews();
    for (int32 i = 0; i < count; i++)
        if (ISnapperTimeView* view = owner->getTimeView(i)) return view;
    return nullptr;
}

void PSnapper::snapToGrid(TTime& time, int32 flags) const {
    if (ISnapperTimeView* view = findTimeView()) view->snapToGrid(time, flags);
}

// The subtraction happens in the origin's domain and the result is converted back, so time keeps
// its own domain.
void PSnapper::subtractOrigin(TTime& time) const {
    if (origin.value == 0.0) return;
    time.value =
        TTimeDomain::convert(origin.domain, time.domain, time.convertTo(origin.domain) - origin.value);
}

void PSnapper::addOrigin(TTime& time) const {
    if (origin.value == 0.0) return;
    time.value =
        TTimeDomain::convert(origin.domain, time.domain, time.convertTo(origin.domain) + origin.value);
}

MEvent* PSnapper::draggedEvent(FObject* dragged) {
    if (!dragged) return nullptr;
    if (MEvent* event = castToMEvent(dragged)) return event;
    IDragPacks* packs = IDragPacks::instance();
    UDragPack* pack = packs ? packs->asDragPack(dragged) : nullptr;
    // For a drag pack the object at index 0 stands for the whole drag; its length decides where
    // the end lies.
    return pack ? castToMEvent(packs->getDragObject(pack, 0, "MEvent")) : nullptr;
}

bool PSnapper::eventEndFor(TTime& end, const TTime& start, FObject* dragged) const {
    ISnapperTimeView* view = findTimeView();
    MEvent* event = view ? draggedEvent(dragged) : nullptr;
    MContext* context = event ? view->getEventContext(event) : nullptr;
    if (!context) return false;
    TTime local(context->getEventTimeDomain(event), 0.0);
    context->toContextTime(start, local);
    // The length is added in the event's own time domain, which is why start is converted to it
    // first and the sum is made absolute afterwards. end is written on success, so a caller's
    // value survives a false return.
    local.value += event->getLength();
    context->localTimeToAbsolute(local, end);
    return true;
}

bool PSnapper::eventStartFor(TTime& start, const TTime& end, FObject* dragged) const {
    ISnapperTimeView* view = findTimeView();
    MEvent* event = view ? draggedEvent(dragged) : nullptr;
    MContext* context = event ? view->getEventContext(event) : nullptr;
    if (!context) return false;
    TTime local(context->getEventTimeDomain(event), 0.0);
    context->toContextTime(end, local);
    // The reverse of `eventEndFor`: given where the end should lie, it steps back by the length to
    // find the start.
    local.value -= event->getLength();
    const TTime inContext(context->getTimeDomain(), local);
    context->localTimeToAbsolute(inContext, start);
    return true;
}

bool PSnapper::snapToEventEdge(TTime& time, int32 flags) const {
    ISnapperTimeView* view = findTimeView();
    double edge = 0.0;
    // The view looks for edges in seconds, and time is left untouched when it finds none.
    if (!view || !view->findNearestEventEdge(snapSeconds(time), flags, edge)) return false;
    time.setTime(TTime(gSecondsDomain, edge));
    return true;
}

bool PSnapper::snapToCursor(TTime& result, const TTime& time, FObject* dragged) const {
    ISnapperTimeView* view = findTimeView();
    if (!view) return false;
    TTime cursor(time.domain, 0.0);
    view->getSongCursor(cursor);
    TTime end(time);
    // With start 10, length 4 and cursor 13, the end at 14 is nearer to the cursor than the start,
    // 1 against 3, so the event moves to 9 and ends on the cursor. At equal distance the start is
    // used.
    if (eventEndFor(end, time, dragged) && distance(cursor, time) > distance(cursor, end) &&
        eventStartFor(result, cursor, dragged))
        return true;
    result.setTime(cursor);
    return true;
}

bool PSnapper::snapToEvents(TTime& result, const TTime& time, FObject* dragged, int32 flags) const {
    ISnapperTimeView* view = findTimeView();
    if (!view) return false;
    FObject* tool = view->getCurrentTool();
    // A view without a tool passes; a tool that is not a GSelectTool turns event snapping off.
    if (tool && !tool->isTypeOf("GSelectTool")) return false;
    if (view->getOptions() & ISnapperTimeView::kModifiersSuppressEdgeSnap) {
        IMainLoop* controller = IMainLoop::instance();
        if (controller && (controller->getModifiers() & kEdgeSnapModifiers)) return false;
    }
    IDragPacks* packs = dragged ? IDragPacks::instance() : nullptr;
    if (UDragPack* pack = packs ? packs->asDragPack(dragged) : nullptr)
        if (!view->allowsSnapping(pack)) return false;

    TTime start(time);
    // The start has to find an edge before the end is tried, so without one there is no event
    // result.
    if (!snapToEventEdge(start, flags)) return false;
    TTime end(time);
    if (eventEndFor(end, time, dragged)) {
        TTime endEdge(end);
        // With start 10, length 4, an edge at 11 near the start and one at 13.5 near the end, the
        // distances are 1 and 0.5. The end wins and the new start is 9.5.
        if (snapToEventEdge(endEdge, flags) && distance(start, time) > distance(endEdge, end) &&
            eventStartFor(result, endEdge, dragged))
            return true;
    }
    result.setTime(start);
    return true;
}

bool PSnapper::withinMagneticRange(const TTime& a, const TTime& b) const {
    if (!owner) return false;
    // Widened to 64 bits because the difference of two int32 positions can overflow. The range is
    // in pixels, so the time it covers depends on how the owner maps time to pixels.
    const int64 apart = int64(owner->timeToPixel(a)) - int64(owner->timeToPixel(b));
    return apart <= kMagneticRange && apart >= -kMagneticRange;
}

//------------------------------------------------------------------------------------------------
// The snap-to-zero-crossing option
//------------------------------------------------------------------------------------------------

UValue* PSnapper::getZeroCrossingOption() {
    return zeroCrossingOption;
}

bool PSnapper::restoreZeroCrossingOption() {
    // A second load reuses the existing value, so pointers obtained from `getZeroCrossingOption`
    // stay valid across it.
    if (!zeroCrossingOption) zeroCrossingOption = new UValue;
    int64 stored = 0;
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(kZeroCrossingGroup, 0, true) : nullptr;
    // A missing group or entry counts as off. Below, positive numbers become 1 and others 0, so 5
    // is read as 1 and -1 as 0.
    if (!group || !group->getInt(kZeroCrossingKey, stored)) stored = 0;
    zeroCrossingOption->setValue(stored > 0 ? 1 : 0);
    return true;
}

bool PSnapper::storeZeroCrossingOption() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (pool && zeroCrossingOption) {
        if (FDefaults* group = pool->getDefaults(kZeroCrossingGroup, 0, true))
            group->setInt(kZeroCrossingKey, zeroCrossingOption->getValue() > 0 ? 1 : 0);
    }
    // The value is released even when there is no pool to write to. Until the next restore
    // `snapsToZeroCrossing` answers false.
    if (zeroCrossingOption) {
        zeroCrossingOption->release();
        zeroCrossingOption = nullptr;
    }
    return true;
}
