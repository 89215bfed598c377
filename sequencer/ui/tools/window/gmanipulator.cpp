#include "sequencer/ui/tools/window/gmanipulator.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/drawing/urubberband.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gmanipulationhooks.h"
#include "sequencer/ui/tools/window/gmanipulatortracking.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cstdlib>

CMOBJECT_REGISTER_ABSTRACT(GManipulationHook, CmObject, 0)
CMOBJECT_REGISTER(GManipulator, CmObject, 0)
CMOBJECT_REGISTER(GNullManipulator, GManipulator, 0)
CMOBJECT_REGISTER(GDirectManipulator, GManipulator, 0)
CMOBJECT_REGISTER(GSelectManipulator, GManipulator, 0)
CMOBJECT_REGISTER(GLineManipulator, GManipulator, 0)

namespace {

// Control held: the modifier mask is exactly Control, as masks are compared everywhere.
constexpr int32 kControlMask = UKeyCode::kControl;

bool insideRect(const FRect& rect, const UPoint& point) {
    return rect.pointInside(FPoint(point.x, point.y));
}

} // namespace

// --- GManipulator ---

GManipulator::GManipulator() : hooks(new CmArray(0, 10)) {
    hooks->setOwnership(CmContainer::kNotOwning);
}

GManipulator::GManipulator(GViewer* viewer, const UPoint& start, GSelection* selection)
    : viewer(viewer), selection(selection), start(start), hooks(new CmArray(0, 10)), phase(kBegin),
      flags(kSuspendsAutoScroll) {
    hooks->setOwnership(CmContainer::kOwning);
}

GManipulator::GManipulator(const GManipulator& other)
    : CmObject(other), subject(other.subject), viewer(other.viewer), completion(other.completion),
      selection(other.selection), start(other.start), hooks(new CmArray(0, 10)), phase(other.phase),
      flags(other.flags), overlayDrawing(other.overlayDrawing) {
    if (subject) subject->addRef();
    hooks->setOwnership(other.hooks->getOwnership());
}

GManipulator::~GManipulator() {
    setSubject(nullptr);
    hooks->release();
}

bool GManipulator::run() {
    return true;
}

bool GManipulator::perform() {
    return completion ? completion->perform(this) : false;
}

void GManipulator::addHook(GManipulationHook* hook) {
    if (hook) hooks->add(hook);
}

bool GManipulator::hasHookWithId(int32 id) const {
    for (int32 i = 0; i < hooks->count(); ++i)
        if (GManipulationHook* hook = getHook(i); hook && hook->getHookId() == id) return true;
    return false;
}

int32 GManipulator::countHooks() const {
    return hooks->count();
}

GManipulationHook* GManipulator::getHook(int32 index) const {
    return static_cast<GManipulationHook*>(hooks->at(index));
}

void GManipulator::callHooks(const UPoint& where) {
    for (int32 i = 0; i < hooks->count(); ++i)
        if (GManipulationHook* hook = getHook(i)) hook->onManipulate(this, where);
}

void GManipulator::notifyHooks(const UPoint& where, int32 newPhase, bool tellViewer) {
    phase = newPhase;
    if (tellViewer && viewer) viewer->trackManipulation(this, where);
    callHooks(where);
}

void GManipulator::drawFeedback(bool show, const UPoint& where) {
    const int32 previous = phase;
    phase = show ? kMove : kEnd;
    for (int32 i = 0; i < hooks->count(); ++i) {
        GManipulationHook* hook = getHook(i);
        if (hook && hook->isTypeOf(GDrawFeedbackManipHook::metaClass.getClassName()))
            hook->onManipulate(this, where);
    }
    phase = previous;
}

UDrawPort* GManipulator::beginOverlayDraw(UView* view) {
    return overlayDrawing.beginDraw(view ? view : viewer);
}

void GManipulator::invalidateOverlay(const URect& rect, UView* view, bool now) {
    overlayDrawing.invalidateFeedback(rect, view ? view : viewer, now);
}

// --- GManipulator::Tracking ---

GManipulator::Tracking::Tracking(GViewer* viewer) : viewer(viewer) {
    viewer->addRef();
    window = viewer->getWindow();
    if (window) {
        window->addRef();
        desktop = UDesktop::instance();
        if (desktop) {
            previousCapture = desktop->getCaptureWindow();
            if (previousCapture) previousCapture->addRef();
            desktop->setCaptureWindow(window);
        }
    }
    readVisible();
}

GManipulator::Tracking::~Tracking() {
    if (desktop) desktop->setCaptureWindow(previousCapture);
    if (previousCapture) previousCapture->release();
    if (window) window->release();
    viewer->release();
}

void GManipulator::Tracking::readVisible() {
    URect rect;
    viewer->getVisibleClientRect(rect);
    visible = rect.rect;
}

bool GManipulator::Tracking::buttonDown() {
    if (UController* ui = UController::instance()) ui->flushEvents();
    return viewer->getMouseButtons() != 0;
}

UPoint GManipulator::Tracking::mouse(const UPoint& last) {
    UPoint point;
    return viewer->getMousePosition(point) ? point : last;
}

int32 GManipulator::Tracking::heldModifiers() {
    UController* ui = UController::instance();
    return ui ? ui->getModifiers() : 0;
}

bool GManipulator::Tracking::escapeHeld() {
    UController* ui = UController::instance();
    return ui && ui->isEscapePressed();
}

void GManipulator::setSubject(CmObject* object) {
    if (subject == object) return;
    if (object) object->addRef();
    CmObject* old = subject;
    subject = object;
    if (old) old->release();
}

// --- GNullManipulator ---

GNullManipulator::GNullManipulator(bool result) {
    phase = result ? kBegin : kNoPhase;
    flags = result ? kSuspendsAutoScroll : 0;
    completion = &this->result;
}

GNullManipulator::GNullManipulator(const GNullManipulator& other) : GManipulator(other) {
    completion = &result;
}

bool GNullManipulator::Result::perform(GManipulator* manipulator) {
    return manipulator->getPhase() > kNoPhase;
}

// --- GDirectManipulator ---

GDirectManipulator::GDirectManipulator(GViewer* viewer, const UPoint& start, int32 options, CmObject* target)
    : GManipulator(viewer, start, nullptr), target(target), options(options) {}

bool GDirectManipulator::moveTo(const UPoint& where) {
    return viewer ? viewer->moveDirect(this, where) : false;
}

bool GDirectManipulator::run() {
    if (!viewer) return false;
    const bool tell = (options & kTrackInViewer) != 0;
    const bool alwaysLocked = (options & kAxisLock) && Tracking::heldModifiers() == kControlMask;

    UPoint begin(start.x + offset.x, start.y + offset.y);
    if (options & kSnap) viewer->snapPoint(begin, this);
    moveTo(begin);
    notifyHooks(begin, kBegin, tell);
    phase = kMove;

    Tracking tracking(viewer);
    UPoint last = begin;
    UPoint mouse = start;
    bool autoScroll = (options & kAutoScroll) != 0;
    // With Control pressed during the drag: 0 no axis, 1 horizontal, 2 vertical.
    int32 axis = 0;
    while (tracking.buttonDown()) {
        if (!(options & kEscapeDoesNotCancel) && Tracking::escapeHeld()) {
            cancelled = true;
            break;
        }
        mouse = tracking.mouse(mouse);
        UPoint position(mouse.x + offset.x, mouse.y + offset.y);
        if (options & kSnap) viewer->snapPoint(position, this);

        if (options & kAxisLock) {
            const bool control = Tracking::heldModifiers() == kControlMask;
            if (alwaysLocked || (control && axis == 0)) {
                const int32 dx = std::abs(begin.x - position.x);
                const int32 dy = std::abs(begin.y - position.y);
                axis = dx > dy ? 1 : 2;
            } else if (!control) {
                axis = 0;
            }
            if (axis == 1) position.y = begin.y;
            if (axis == 2) position.x = begin.x;
        }

        if (autoScroll && !insideRect(tracking.visible, position)) {
            phase = kEnd;
            drawFeedback(false, last);
            if (viewer->makePointVisible(position, 0))
                tracking.readVisible();
            else
                autoScroll = false;
            phase = kMove;
            drawFeedback(true, last);
        }

        const FRect& visible = tracking.visible;
        if (!(options & kNoClampX))
            position.x = std::clamp(position.x, visible.left, std::max(visible.left, visible.right));
        if (!(options & kNoClampY))
            position.y = std::clamp(position.y, visible.top, std::max(visible.top, visible.bottom));

        if (position.x != last.x || position.y != last.y) {
            moveTo(position);
            if (tell) viewer->trackManipulation(this, position);
            callHooks(position);
            last = position;
            autoScroll = (options & kAutoScroll) != 0;
        } else {
            UController::sleep(5);
        }
    }
    moveTo(last);
    notifyHooks(last, kEnd, tell);
    return true;
}

// --- GSelectManipulator ---

GSelectManipulator::GSelectManipulator() = default;

GSelectManipulator::GSelectManipulator(GViewer* viewer, const UPoint& start, GSelection* selection)
    : GManipulator(viewer, start, selection) {
    if (viewer)
        band = new URubberBand(viewer, URect(FRect(start.x, start.y, start.x, start.y)), start, kBandMode);
}

GSelectManipulator::GSelectManipulator(const GSelectManipulator& other) : GManipulator(other) {}

GSelectManipulator::~GSelectManipulator() {
    if (band) band->release();
}

void GSelectManipulator::getRect(URect& out) const {
    if (band) band->getRect(out);
}

bool GSelectManipulator::run() {
    if (!band || !viewer) return false;
    band->show();
    notifyHooks(start, kBegin, true);
    Tracking tracking(viewer);
    UPoint position = start;
    bool cancelled = false;
    while (tracking.buttonDown()) {
        if (Tracking::escapeHeld()) {
            cancelled = true;
            break;
        }
        const UPoint mouse = tracking.mouse(position);
        if (!insideRect(tracking.visible, mouse) && viewer->makePointVisible(mouse, 0))
            tracking.readVisible();
        if (mouse.x == position.x && mouse.y == position.y && phase == kMove) {
            UController::sleep(5);
            continue;
        }
        position = mouse;
        band->track(position);
        phase = kMove;
        viewer->trackManipulation(this, position);
        callHooks(position);
    }
    band->hide();
    phase = kEnd;
    viewer->trackManipulation(this, position);
    callHooks(position);
    return !cancelled;
}

bool GSelectManipulator::perform() {
    if (completion && completion->perform(this)) return true;
    if (!viewer) return false;
    GSelection* chosen = viewer->getSelection();
    URect rect;
    getRect(rect);
    CmLinkedList list;
    if (!viewer->collectObjectsInRect(rect, list) || !chosen) return false;

    if (Tracking::heldModifiers() == kControlMask) {
        UWindow* window = viewer->getWindow();
        const bool wasCollecting = window && window->isCollectingUpdates();
        if (window) window->collectUpdates(true);
        chosen->setChangeNotification(false);
        viewer->beginSelectionChange(chosen);
        for (int32 i = 0; i < list.count(); ++i) {
            CmObject* object = list.at(i);
            if (chosen->contains(object))
                chosen->remove(object);
            else
                chosen->add(object);
        }
        chosen->setChangeNotification(true);
        viewer->endSelectionChange(chosen);
        if (window) {
            window->collectUpdates(wasCollecting);
            if (!wasCollecting) window->redraw();
        }
    } else {
        chosen->setChangeNotification(false);
        for (int32 i = 0; i < list.count(); ++i) chosen->add(list.at(i));
        chosen->setChangeNotification(true);
        viewer->endSelectionChange(chosen);
    }
    if (list.count() == 1) viewer->focusObject(list.at(0), false);
    return true;
}

// --- GLineManipulator ---

GLineManipulator::GLineManipulator(GViewer* viewer, const UPoint& start)
    : GManipulator(viewer, start, nullptr), end(start) {}

UPoint GLineManipulator::getStartPoint() const {
    return end.x < start.x ? end : start;
}

UPoint GLineManipulator::getEndPoint() const {
    return end.x < start.x ? start : end;
}

bool GLineManipulator::run() {
    if (!viewer) return false;
    notifyHooks(start, kBegin, true);
    auto* line = new URubberBand(viewer, URect(FRect(end.x, end.y, end.x, end.y)), end, URubberBand::kLine);
    line->show();
    Tracking tracking(viewer);
    // The loop runs at least once, even when the button is up already.
    bool first = true;
    while (first || tracking.buttonDown()) {
        first = false;
        const UPoint mouse = tracking.mouse(UPoint(end.x - offset.x, end.y - offset.y));
        UPoint point(mouse.x + offset.x, mouse.y + offset.y);
        if (isVerticalOnly()) point.x = start.x;
        if (!insideRect(tracking.visible, point)) {
            line->hide();
            viewer->makePointVisible(point, 0);
            tracking.readVisible();
        }
        const FRect& visible = tracking.visible;
        point.x = std::clamp(point.x, visible.left, std::max(visible.left, visible.right));
        point.y = std::clamp(point.y, visible.top, std::max(visible.top, visible.bottom));
        if (limit.getWidth() > 0 || limit.getHeight() > 0) {
            point.x = std::clamp(point.x, limit.left, std::max(limit.left, limit.right));
            point.y = std::clamp(point.y, limit.top, std::max(limit.top, limit.bottom));
        }
        end = point;
        line->track(end);
        phase = kMove;
        viewer->trackManipulation(this, end);
        callHooks(end);
    }
    line->hide();
    line->release();
    notifyHooks(end, kEnd, true);
    return true;
}

bool GLineManipulator::perform() {
    if (completion && completion->perform(this)) return true;
    if (!viewer) return true;
    UPoint from = getStartPoint();
    UPoint to = getEndPoint();
    if (from.x == to.x && from.y == to.y) return true;
    auto* action = new GAction(GCommand::kEditCategory, kLineManipulation);
    action->setObject(kStartAttribute, &from, false);
    action->setObject(kEndAttribute, &to, false);
    viewer->interpretAction(action);
    action->removeAttribute(kEndAttribute);
    action->removeAttribute(kStartAttribute);
    action->release();
    return true;
}
