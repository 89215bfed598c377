// Window mouse dispatch: the desktop's mouse window, the position of the last mouse event, presses
// and releases handed to the view tree, right clicks, moving a window by its client area, and the
// hover view (the one view under the mouse that follows it).
#include "sequencer/ui/window/windows/uwindow.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/script/uieventcollection.h"
#include "sequencer/ui/script/uiscriptrecorder.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindowdesk.h"

namespace {

// Window position minus the screen point of the press that started the client drag.
UPoint& grabOffset() {
    // One offset is shared by all windows, so it describes one client drag at a time.
    // startClientDrag sets it before kClientDragging goes on, and the move case of
    // handleMouseEvent reads it only while that flag is set.
    static UPoint offset;
    return offset;
}

// Views that take right presses.
class RightPressFilter : public FObjectFilter {
public:
    // The cast is unchecked, so this filter may only be passed to searches that offer views, as
    // findSubViewAt does in onMouseDown.
    bool matches(FObject* object) override {
        auto* view = static_cast<UView*>(object);
        return (view->getFlags() & UView::kTakesRightClicks) != 0;
    }
};

// windowToClient converts in place. Working on a copy keeps the caller's window point intact, so
// the same point can be converted again for the next view.
UPoint toView(const UView* view, const UPoint& windowPoint) {
    UPoint p(windowPoint);
    view->windowToClient(p);
    return p;
}

} // namespace

bool UWindow::handleMouseEvent(int32 type, const UPoint& point, int32 buttons, int32 modifiers) {
    // The position is stored before the macro check, so getMousePosition stays current even for
    // events that are then refused.
    hasMouseLocation = true;
    mouseLocation = point;
    UController* ui = UController::instance();
    // While a macro runs the mouse takes no part (the pointer may still leave the window).
    if (ui && ui->isMouseInputBlocked() && type != kMouseExit) return false;
    const bool render = getWindowType() == kRender;

    switch (type) {
    case kMouseMove: {
        if (!render) {
            UWindow* other = windowdesk::mouseWindow();
            if (other && other != this) {
                // The exit handlers of the other window may run code that closes this one; the
                // extra reference keeps the object alive until the check below.
                addRef();
                other->handleMouseEvent(kMouseExit, UPoint(0, 0), 0, modifiers);
                // Only the reference held here is left: the window was closed meanwhile.
                bool gone = getRefCount() == 1;
                release();
                if (gone) return false;
            }
            windowdesk::setMouseWindow(this);
            // A running drag is handled before the dispatch check and before hover tracking, so
            // the window follows the mouse and no view sees these moves.
            if (stateFlags & kClientDragging) {
                UPoint screen(point);
                windowToScreen(screen);
                screen.offset(grabOffset().x, grabOffset().y);
                setPosition(screen);
                return true;
            }
            // While a press or release is still being handled, for instance when its handler runs
            // a nested event loop, the hover view must not change.
            if (ui && ui->isMouseDispatching()) return false;
        }
        return trackHover(point);
    }
    case kMouseExit: {
        hasMouseLocation = false;
        // A window that no longer has the mouse only forgets its position; the cursor and the
        // desktop's mouse window now belong to another window.
        if (windowdesk::mouseWindow() != this) return false;
        if (hoverView) {
            UView* old = hoverView;
            // Cleared before the call, so that code run by onMouseExit finds no hover view. The
            // reference is given back only after the call, which keeps the view alive through it.
            hoverView = nullptr;
            old->onMouseExit(toView(old, point));
            if (old != this) old->release();
        }
        windowdesk::setMouseWindow(nullptr);
        windowdesk::resetCursor();
        if (!render) windowdesk::onMouseLeave(this);
        return true;
    }
    case kMouseDown: {
        if (!render) {
            UWindow* other = windowdesk::mouseWindow();
            if (other && other != this) other->handleMouseEvent(kMouseExit, UPoint(0, 0), 0, modifiers);
            windowdesk::setMouseWindow(this);
            // onMouseDown takes no button argument and reads the buttons back from the controller,
            // so they must be stored first. The point is kept there in screen coordinates.
            if (ui) {
                UPoint screen(point);
                windowToScreen(screen);
                ui->setMouseEvent(screen, uint16(buttons));
                ui->setModifiers(modifiers);
            }
        }
        // A handler may close the window during the press; this reference keeps it valid until the
        // result is returned.
        addRef();
        bool handled = onMouseDown(point);
        release();
        return handled;
    }
    case kMouseUp: {
        if (!render && windowdesk::mouseWindow() != this) return false;
        addRef();
        if (!render && ui) ui->setModifiers(modifiers);
        bool handled = false;
        // The hover view gets the release first, and the window's own path runs only if it
        // declines. The window itself is left out here because onMouseUp below covers it.
        if (hoverView && hoverView != this) {
            UView* hover = hoverView;
            hover->addRef();
            handled = hover->onMouseUp(toView(hover, point));
            hover->release();
        }
        if (!handled) handled = onMouseUp(point);
        // The buttons are cleared only now because onMouseUp still reads them. Hover tracking
        // follows, since views may have moved or changed during the click, but is skipped if a
        // handler hid the window.
        if (!render && ui) ui->setMouseEvent(UPoint(0, 0), 0);
        if (shown) trackHover(point);
        release();
        return handled;
    }
    case kMouseLeave:
        windowdesk::setMouseWindow(nullptr);
        hasMouseLocation = false;
        return false;
    default:
        return false;
    }
}

// Runs a press through fixed stages: the desktop, the end of a running edit, the recorders, the
// views, and last a client drag. The first taker among desktop, views and drag decides the result.
bool UWindow::onMouseDown(const UPoint& where) {
    UController* ui = UController::instance();
    if (windowdesk::onMouseDown(this, ui ? ui->getMouseEventButtons() : 0)) return true;
    // setMouseDispatching hands back the previous value. If it was already set, this is a press
    // inside another one: it is refused, and the flag stays on for the outer call to reset.
    bool wasDispatching = ui ? ui->setMouseDispatching(true) : false;
    if (wasDispatching) return false;

    // In the same window the edit ends when the press lands on any view but the edited one. In
    // another window it ends unless that window has kNoActivate. This happens before the views get
    // the press, so they see the finished edit.
    if (UView* editing = windowdesk::editingView()) {
        bool end = false;
        if (editing->getWindow() == this)
            end = findSubViewAt(where, true, nullptr) != editing;
        else
            end = !(style & kNoActivate);
        if (end) {
            windowdesk::endEditing(nullptr);
            if (ui) ui->flushEvents();
        }
    }
    UIScriptRecorder& recorder = UIScriptRecorder::instance();
    if (recorder.isEnabled()) recorder.recordMouseDown(this, where);
    if (UIEventCollection* events = UIEventCollection::find(); events && events->isEnabled())
        events->mouseDown(this, where);

    bool handled = false;
    // Without a controller the press counts as button value 1 and takes the ordinary path through
    // UView::onMouseDown.
    int32 buttons = ui ? ui->getMouseEventButtons() : 1;
    if (buttons == 4) {
        // A right click is offered in turn to the view that asks for such clicks, to the
        // controller, and to the context menu. Each step runs only if the one before did not
        // handle it.
        RightPressFilter takesRight;
        UView* rightView = findSubViewAt(where, true, &takesRight);
        if (rightView) handled = rightView->onMouseDown(toView(rightView, where));
        if (!handled) {
            UView* under = findSubViewAt(where, true, nullptr);
            if (!under) under = this;
            if (controller) {
                auto* message = new FMessage(WindowMessage::kRightMouseClick);
                message->setObject(WindowMessage::kWindowAttribute, this, 0);
                message->setObject(WindowMessage::kMouseViewAttribute, under, 0);
                message->setObject(WindowMessage::kPositionAttribute, new UPoint(where), 1);
                int32 answer = sendToController(message);
                message->release();
                // Only the answer 1 stops here; with any other answer the context menu still gets
                // its chance.
                if (answer == 1) handled = true;
            }
            if (!handled) handled = showContextMenu(under, true);
        }
    } else {
        handled = UView::onMouseDown(where);
    }
    // Dragging is the last resort, so a movable window still lets its views take the press first.
    if (!handled && (style & kClientMovable)) {
        startClientDrag(where);
        handled = true;
    }
    if (ui) ui->setMouseDispatching(wasDispatching);
    return handled;
}

bool UWindow::onMouseUp(const UPoint& where) {
    UController* ui = UController::instance();
    if (windowdesk::onMouseUp(this, ui ? ui->getMouseEventButtons() : 0)) return true;
    // Checked before the dispatch flag and the recorders, so the release that ends a drag reaches
    // no view and is not recorded.
    if (stateFlags & kClientDragging) {
        endClientDrag();
        return true;
    }
    if (ui && ui->isMouseDispatching()) return false;
    bool wasDispatching = ui ? ui->setMouseDispatching(true) : false;
    UIScriptRecorder& recorder = UIScriptRecorder::instance();
    if (recorder.isEnabled()) recorder.recordMouseUp(this, where);
    if (UIEventCollection* events = UIEventCollection::find(); events && events->isEnabled())
        events->mouseUp(this, where);
    bool handled = UView::onMouseUp(where);
    if (ui) ui->setMouseDispatching(wasDispatching);
    return handled;
}

bool UWindow::onMouseMove(const UPoint&) {
    // Declining means that trackHover drops the window as hover view on the next move and searches
    // the sub views again.
    return false;
}

bool UWindow::onMouseEnter(const UPoint&) {
    // Declining lets trackHover go on to the sub views instead of making the window itself the
    // hover view.
    return false;
}

bool UWindow::onMouseExit(const UPoint&) {
    // True tells trackHover that the hover may be dropped.
    return true;
}

// Serves the current hover view first and searches for a new one only when that view lets go, is
// hidden or declines the move. Returns true if some view follows the mouse afterwards.
bool UWindow::trackHover(const UPoint& point) {
    const bool render = getWindowType() == kRender;
    if (!render) {
        windowdesk::onMouseMove(this);
        UIScriptRecorder& recorder = UIScriptRecorder::instance();
        if (recorder.isEnabled()) recorder.recordMouseMove(this, point);
        if (UIEventCollection* events = UIEventCollection::find(); events && events->isEnabled())
            events->mouseMoved(this, point);
    }

    // hoverView holds a reference on its view, except when it is the window itself, which would
    // otherwise keep itself alive. Every change of hoverView has to respect this.
    auto dropHover = [this] {
        UView* old = hoverView;
        hoverView = nullptr;
        if (old && old != this) old->release();
    };

    if (hoverView && hoverView->isShowing()) {
        UPoint p = toView(hoverView, point);
        URect visible;
        bool inside = hoverView->getVisibleClientRect(visible) && visible.rect.pointInside(p.toPoint());
        if (!inside || !isEnabled()) {
            // A view may answer false to keep the mouse outside its visible area, and then goes on
            // receiving moves below. A disabled window overrides that refusal.
            bool letGo = hoverView->onMouseExit(p);
            if (letGo || !isEnabled()) {
                // Compared before dropHover, which clears hoverView. A cursor set by some other
                // view is left alone.
                if (!render && windowdesk::cursorOwner() == hoverView) windowdesk::resetCursor();
                dropHover();
            }
        }
        if (hoverView) {
            // A view that declines the move is dropped, and the search below runs for the same
            // event, so another view can take over without a further mouse move.
            if (hoverView->onMouseMove(p)) return true;
            hoverView->onMouseExit(p);
            dropHover();
        }
    }
    if (!isEnabled()) return false;

    if (onMouseEnter(point)) {
        if (hoverView != this) dropHover();
        hoverView = this;
        return true;
    }

    CmArray under;
    collectSubViewsAt(point, under, true, nullptr);
    // The views are asked from the last collected to the first, and the first to accept wins. The
    // window is skipped because it was asked above.
    for (int32 i = under.count() - 1; i >= 0; --i) {
        auto* view = static_cast<UView*>(under.at(i));
        if (view == this || !view->isEnabled()) continue;
        if (view->onMouseEnter(toView(view, point))) {
            // If the same view accepts again, its reference is kept as it is; releasing it first
            // could destroy the view.
            if (view != hoverView) {
                dropHover();
                view->addRef();
                hoverView = view;
            }
            return true;
        }
    }

    // No view took the mouse, so none chooses the cursor. With a client area of 200 by 100 the
    // tested rectangle is 0, 0, 199, 99; outside it the cursor is left alone.
    if (!render && FRect(0, 0, getClientWidth() - 1, getClientHeight() - 1).pointInside(point.toPoint()))
        windowdesk::resetCursor();
    return false;
}

// Posts the update instead of tracking at once, so the caller finishes its own change first.
// Requests for a view that is not the hover view, or made during a press or release, are dropped.
void UWindow::scheduleHoverUpdate(UView* view) {
    if (!view || view != hoverView) return;
    UController* ui = UController::instance();
    if (ui && ui->isMouseDispatching()) return;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(this, new FMessage("handleMouseMove"), true);
}

void UWindow::checkMouseOverView() {
    scheduleHoverUpdate(hoverView);
}

// Replaces the hover view from outside trackHover. The old view gets onMouseExit only if a mouse
// position is known; the new one gets no onMouseEnter call.
void UWindow::setHoverView(UView* view) {
    if (view == hoverView) return;
    if (UView* old = hoverView) {
        hoverView = nullptr;
        UPoint where;
        if (getMousePosition(where)) old->onMouseExit(toView(old, where));
        if (old != this) old->release();
    }
    hoverView = view;
    if (view && view != this) view->addRef();
}

// Prefers the position of the last event and otherwise asks the desktop, converting from screen
// coordinates. When it returns false, out is left unchanged.
bool UWindow::getMousePosition(UPoint& out) {
    if (hasMouseLocation) {
        out = mouseLocation;
        return true;
    }
    if (windowdesk::mouseWindow() == this) return false;
    UPoint screen;
    if (!windowdesk::getMouseLocation(screen)) return false;
    screenToWindow(screen);
    out = screen;
    return true;
}

int32 UWindow::getMouseButtons() const {
    UController* ui = UController::instance();
    return ui ? ui->getMouseButtons() : 0;
}

void UWindow::startClientDrag(const UPoint& where) {
    UPoint screen(where);
    windowToScreen(screen);
    UPoint position;
    getPosition(position);
    // With the window at 100, 100 and the press at screen point 130, 110 the offset is -30, -10. A
    // later move to 200, 150 then places the window at 170, 140, so the grabbed spot stays under
    // the mouse.
    grabOffset().set(position.x - screen.x, position.y - screen.y);
    stateFlags |= kClientDragging;
    windowdesk::setCaptureWindow(this);
}

void UWindow::endClientDrag() {
    windowdesk::setCaptureWindow(nullptr);
    stateFlags &= ~kClientDragging;
}
