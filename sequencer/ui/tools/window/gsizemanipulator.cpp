/*
 * Turns a mouse drag into a new position for one edge or corner of a rect and hands the outcome to
 * the viewer as one action. run() builds the rubber bands, then on each pass reads the mouse,
 * scrolls, snaps, limits and moves the bands; perform() compares currentRect with initialRect and
 * sends both when they differ. currentRect is filled by run(), so perform() belongs after it. The
 * edit modifiers are read live on each pass and once more in perform(). Bands and distances run in
 * parallel and exist only during a drag.
 */
#include "sequencer/ui/tools/window/gsizemanipulator.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/graphics/drawing/urubberband.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gmanipulationhooks.h"
#include "sequencer/ui/tools/window/gmanipulatortracking.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(GSizeManipulator, GManipulator, 0)

namespace {

// The mask of a function of "Size Objects"; 0 when the group or the function is missing.
int32 sizeModifierMask(const char8* function) {
    // A missing pool, group or function gives 0, so callers must read 0 as "no such modifier" and
    // not as "no keys held".
    GEditModifierPool* pool = GEditModifierPool::instance();
    GEditModifiers* group = pool ? pool->getModifiers(GSizeManipulator::kModifierGroup) : nullptr;
    return group ? group->getModifier(function) : 0;
}

bool sizeModifierGroupExists() {
    GEditModifierPool* pool = GEditModifierPool::instance();
    return pool && pool->getModifiers(GSizeManipulator::kModifierGroup);
}

// The whole square of margin around p has to fit, borders included: with visible from 0 to 100 and
// a margin of 10, x = 90 is inside and x = 91 is not.
bool pointRectInside(const FRect& visible, const UPoint& p, int32 margin) {
    return p.x - margin >= visible.left && p.x + margin <= visible.right && p.y - margin >= visible.top &&
           p.y + margin <= visible.bottom;
}

} // namespace

GSizeManipulator::GSizeManipulator() : additionalObjects(new CmArray(0, 10)) {}

// Both limits start out equal; setCommonPositionLimit() can part them later. currentRect stays
// empty until run() fills it.
GSizeManipulator::GSizeManipulator(GViewer* viewer, const UPoint& start, int32 sizeFlags,
                                   const FRect& objectRect, const FRect& limitRect, CmObject* object)
    : GManipulator(viewer, start, nullptr), sizeFlags(sizeFlags), startCopy(start), initialRect(objectRect),
      limitRect(limitRect), commonLimitRect(limitRect), object(object),
      additionalObjects(new CmArray(0, 10)) {
    if (viewer && viewer->isCrossHairEnabled()) addHook(new GCrossHairCursorManipHook(true, true));
}

// Bands and distances are left out, so a copy starts without a drag. It gets an array of its own
// because the destructor releases the array; a shared one would be released twice.
GSizeManipulator::GSizeManipulator(const GSizeManipulator& other)
    : GManipulator(other), sizeFlags(other.sizeFlags), offset(other.offset), startCopy(other.startCopy),
      initialRect(other.initialRect), currentRect(other.currentRect), limitRect(other.limitRect),
      commonLimitRect(other.commonLimitRect), limitPosition(other.limitPosition),
      limitEnabled(other.limitEnabled), object(other.object), additionalObjects(new CmArray(0, 10)) {
    for (int32 i = 0; i < other.additionalObjects->count(); ++i)
        additionalObjects->add(other.additionalObjects->at(i));
}

GSizeManipulator::~GSizeManipulator() {
    releaseBands();
    additionalObjects->release();
}

URubberBand* GSizeManipulator::getBand(int32 index) const {
    return index >= 0 && index < countBands() ? bands[size_t(index)] : nullptr;
}

void GSizeManipulator::addAdditionalObject(CmObject* added) {
    additionalObjects->add(added);
}

void GSizeManipulator::setLimitPosition(double seconds) {
    limitPosition = seconds;
    limitEnabled = true;
}

void GSizeManipulator::getCurrentRect(FRect& out) const {
    out = currentRect;
}

void GSizeManipulator::getInitialRect(FRect& out) const {
    out = initialRect;
}

int32 GSizeManipulator::getHorizontalDelta() const {
    // With both flags set the left edge wins, in the same order as in bandEdges() and
    // writePosition(). A left edge dragged from 100 to 80 gives -20.
    if (sizeFlags & kLeftEdge) return currentRect.left - initialRect.left;
    if (sizeFlags & kRightEdge) return currentRect.right - initialRect.right;
    return 0;
}

int32 GSizeManipulator::getVerticalDelta() const {
    if (sizeFlags & kTopEdge) return currentRect.top - initialRect.top;
    if (sizeFlags & kBottomEdge) return currentRect.bottom - initialRect.bottom;
    return 0;
}

bool GSizeManipulator::isCommonPositionHeld() {
    // The held keys must equal the mask, so one extra key turns this off. Without the test for 0,
    // an undefined modifier would count as held whenever no key is down.
    const int32 mask = sizeModifierMask(kCommonPosition);
    return mask != 0 && Tracking::heldModifiers() == mask;
}

bool GSizeManipulator::isSnappingEnabled() {
    if (sizeFlags & kNoSnapping) return false;
    if (!sizeModifierGroupExists()) return true;
    // A mask of 0 is sorted out before the comparison; otherwise having no key held would match it
    // and switch snapping off.
    const int32 mask = sizeModifierMask(kDisableSnapping);
    if (mask == 0) return true;
    return Tracking::heldModifiers() != mask;
}

int32 GSizeManipulator::bandEdges(int32 flags) {
    int32 edges = 0;
    if (flags & kLeftEdge)
        edges |= URubberBand::kLeftEdge;
    else if (flags & kRightEdge)
        edges |= URubberBand::kRightEdge;
    if (flags & kTopEdge)
        edges |= URubberBand::kTopEdge;
    else if (flags & kBottomEdge)
        edges |= URubberBand::kBottomEdge;
    return edges;
}

void GSizeManipulator::releaseBands() {
    // The vectors hold one reference per band. Distances are cleared along with them so that both
    // keep the same indexes.
    for (URubberBand* band : bands) band->release();
    bands.clear();
    distances.clear();
}

void GSizeManipulator::makeBands() {
    releaseBands();
    const int32 edges = bandEdges(sizeFlags);
    auto addBand = [&](const FRect& rect, int32 distance) {
        // The two vectors must grow together, since moveBands() looks up a band's distance by its
        // index.
        bands.push_back(new URubberBand(viewer, URect(rect), startCopy, edges));
        distances.push_back(distance);
    };
    if (!(sizeFlags & kSizeSelection)) {
        addBand(initialRect, 0);
        return;
    }
    GSelection* chosen = viewer ? viewer->getSelection() : nullptr;
    if (!chosen) return;
    // The object under the mouse comes first, so that run() takes its starting rect from the front
    // band. The loop skips it, or it would get a second band.
    if (object) addBand(initialRect, 0);
    for (int32 i = 0; i < chosen->count(); ++i) {
        CmObject* member = chosen->at(i);
        if (!member || member == object) continue;
        URect rect;
        if (!viewer->getObjectRect(member, rect)) continue;
        // Each band keeps the distance of its sized vertical edge from the initial rect's.
        int32 distance = 0;
        // With the initial left edge at 100 and a member's at 140 the distance is 40, so dragging
        // to 90 puts that member's band edge at 130. When only a top or bottom edge is sized the
        // distance stays 0.
        if (edges & URubberBand::kLeftEdge)
            distance = rect.rect.left - initialRect.left;
        else if (edges & URubberBand::kRightEdge)
            distance = rect.rect.right - initialRect.right;
        addBand(rect.rect, distance);
    }
}

void GSizeManipulator::writePosition(int32 x, int32 y) {
    if (sizeFlags & kLeftEdge)
        currentRect.left = x;
    else if (sizeFlags & kRightEdge)
        currentRect.right = x;
    if (sizeFlags & kTopEdge)
        currentRect.top = y;
    else if (sizeFlags & kBottomEdge)
        currentRect.bottom = y;
}

int32 GSizeManipulator::limitX(int32 x, bool common) const {
    const FRect& limit = common ? commonLimitRect : limitRect;
    // This check also protects std::clamp, which needs its lower bound not to exceed the upper
    // one. With limits 0 and 500, x = 520 becomes 500.
    if (limit.getWidth() <= 0) return x;
    return std::clamp(x, limit.left, limit.right);
}

void GSizeManipulator::moveBands(int32 x, int32 y, bool common) {
    for (size_t i = 0; i < bands.size(); ++i) {
        // The first band follows the mouse position itself; the common position drops the
        // distances of the others, which lines up all sized edges at x.
        const int32 distance = (i == 0 || common) ? 0 : distances[i];
        bands[i]->track(UPoint(x + distance, y));
    }
}

bool GSizeManipulator::run() {
    if (!viewer) return false;
    const int32 edges = bandEdges(sizeFlags);
    // The names describe the edge, not the movement: vertical means a left or right edge is sized
    // and x counts, horizontal means a top or bottom edge and y counts.
    const bool vertical = (edges & (URubberBand::kLeftEdge | URubberBand::kRightEdge)) != 0;
    const bool horizontal = (edges & (URubberBand::kTopEdge | URubberBand::kBottomEdge)) != 0;
    const bool corner = vertical && horizontal;

    // Must be set before makeBands(), which passes it to every band as its start point.
    startCopy = UPoint(start.x + offset.x, start.y + offset.y);
    makeBands();
    // Without a band (sizing the selection of a viewer that has none) the edges are written into
    // the initial rect, so that the action never carries a rect made of the sized edge alone.
    currentRect = bands.empty() ? initialRect : bands.front()->getBandRect();

    Tracking tracking(viewer);
    for (URubberBand* band : bands) band->show();
    UPoint position(start.x + offset.x, start.y + offset.y);
    // Seeded with the start position, so a pass in which nothing moves or snaps reports nothing.
    int32 lastX = position.x;
    int32 lastY = position.y;
    int32 snapY = position.y;
    bool lastCommon = false;
    bool autoScroll = true;
    bool cancelled = false;
    notifyHooks(position, kBegin, true);

    while (tracking.buttonDown()) {
        // position includes the offset and the mouse does not, so it is taken off for the call and
        // added again to the result.
        const UPoint mouse = tracking.mouse(UPoint(position.x - offset.x, position.y - offset.y));
        position = UPoint(mouse.x + offset.x, mouse.y + offset.y);
        const bool common = isCommonPositionHeld();
        // Leaving the loop still hides the bands and sends kEnd to the hooks. currentRect is not
        // put back; the return value is what reports the cancel.
        if ((sizeFlags & kEscapeCancels) && Tracking::escapeHeld()) {
            cancelled = true;
            break;
        }
        // Sizing a single edge pins the other axis to the start, so that drifting sideways neither
        // scrolls the view nor moves the bands.
        if (!corner) {
            if (vertical) position.y = start.y;
            if (horizontal) position.x = start.x;
        }
        if (autoScroll && !pointRectInside(tracking.visible, position, kAutoScrollMargin)) {
            const URect around(FRect(position.x - kAutoScrollMargin, position.y - kAutoScrollMargin,
                                     position.x + kAutoScrollMargin, position.y + kAutoScrollMargin));
            // A scroll changes the visible rect, which has to be read again for the next test. If
            // the viewer cannot scroll, further attempts stop until the position changes.
            if (viewer->makeRectVisible(around, 0))
                tracking.readVisible();
            else
                autoScroll = false;
            for (URubberBand* band : bands) band->show();
        }
        // Without kWriteClamped the rect takes the position before snapping and limits; the bands
        // still show the adjusted one.
        if (!(sizeFlags & kWriteClamped)) writePosition(position.x, position.y);

        // When only a left or right edge is sized, snapping is given the unchanged start height,
        // and the y it returns is not used.
        UPoint snapped(position.x, horizontal ? position.y : snapY);
        if (isSnappingEnabled()) viewer->snapPoint(snapped, this);
        int32 x = snapped.x;
        int32 y = position.y;
        if (horizontal) {
            y = snapped.y;
            snapY = snapped.y;
        }
        // Limiting comes after snapping, so a snap point beyond the limit cannot win: with a right
        // limit of 500, a snap to 512 ends at 500.
        x = limitX(x, common);
        if (sizeFlags & kWriteClamped) writePosition(x, y);

        // A change of the common-position keys counts as a move too, because the bands must jump
        // even while the mouse rests.
        if (x != lastX || y != lastY || common != lastCommon) {
            autoScroll = true;
            phase = kMove;
            const UPoint moved(x, y);
            viewer->trackManipulation(this, moved);
            callHooks(moved);
            moveBands(x, y, common);
            lastX = x;
            lastY = y;
            lastCommon = common;
        }
    }

    for (URubberBand* band : bands) band->hide();
    notifyHooks(UPoint(lastX, lastY), kEnd, true);
    releaseBands();
    return !cancelled;
}

bool GSizeManipulator::perform() {
    // A completion that returns true replaces the default action entirely.
    if (completion && completion->perform(this)) return true;
    if (!viewer) return true;
    FRect now;
    FRect before;
    getCurrentRect(now);
    getInitialRect(before);
    // A press without any change of the rect sends nothing and still counts as handled.
    if (now == before) return true;

    // The keys held now decide, not those of the last pass in run().
    const bool common = isCommonPositionHeld();
    auto* action = new GAction(GCommand::kEditCategory, kSizeAction);
    // The two rects are made for the action and not released here; the object and the array are
    // passed with false because the action does not own them.
    action->setObject(kNewSize, new URect(now), true);
    action->setObject(kOldSize, new URect(before), true);
    if (sizeFlags & kAlternative) action->setInt(kAlternativeAttribute, 1);
    if (!isSnappingEnabled()) action->setInt(kNoSnappingAttribute, 1);
    if (common) action->setInt(kCommonPositionAttribute, 1);
    if (object) action->setObject(kObjectAttribute, object, false);
    if (additionalObjects->count() > 0) action->setObject(kAdditionalObjects, additionalObjects, false);
    if (sizeFlags & kSizeSelection) action->setInt(kSizeSelectionAttribute, 1);
    // The limit of the mode in use is sent. An empty one is left out, so a missing kMaxSize means
    // that there is no limit.
    const FRect& limit = common ? commonLimitRect : limitRect;
    if (!limit.isEmpty()) action->setObject(kMaxSize, new URect(limit), true);
    action->setInt(kLimitEnabled, limitEnabled ? 1 : 0);
    if (limitEnabled) action->setFloat(kLimitPositionSeconds, limitPosition);

    viewer->interpretAction(action);
    // The array belongs to the manipulator.
    action->removeAttribute(kAdditionalObjects);
    action->release();
    return true;
}
