// How a scroll view is scrolled from the user's side: the wheel, hand scrolling with the middle
// button, page steps, make-visible requests (paced or animated) and the pause between paced
// steps. Every position change goes through the values, so the view moves the content.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/uscrollvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/mscontrol.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int32 kScrollShift = 1;
constexpr int32 kScrollControl = 4;
constexpr uint16 kScrollMiddleButton = 2;
constexpr int64 kScrollHorizontalAxis = 2;

// The value may limit or refuse the position, so success is judged by reading it back: true means
// it really moved.
bool setAsEdit(UValue* value, int32 position) {
    if (!value) return false;
    const int32 before = value->getValue();
    value->plugSetValueEdited(position);
    return value->getValue() != before;
}

void sendToWindow(UWindow* window, const char8* id) {
    FMessage message(id);
    window->handleMessage(&message);
}

} // namespace

// Wheel messages are handled here and answer 1 when consumed, even if nothing moved. An axis
// without a scroll range answers 0. Context menu requests stop here with 0, and the rest goes to
// the client view.
int32 UScrollView::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UDesktop::kWheelMessage)) {
        UController* ui = UController::instance();
        const int32 modifiers = ui ? ui->getModifiers() : 0;
        const bool horizontal = (modifiers & (kScrollShift | kScrollControl)) != 0 ||
                                (style & kWheelHorizontal) ||
                                message->getInt(UDesktop::kWheelAxisKey) == kScrollHorizontalAxis;
        UValue* value = nullptr;
        int32 step = 0;
        // A view without a vertical value is scrolled horizontally by the plain wheel.
        if (!horizontal && vValue) {
            value = vValue;
            // One unit of wheel distance moves a fifth of the visible height, counted in scroll
            // units: 300 pixels with a unit of 10 give 30, then a step of 6.
            step = clipView->getFrameRect().rect.getHeight();
            if (vUnit > 0) step /= vUnit;
            step /= 5;
        } else {
            if (!hValue) return 1;
            value = hValue;
            step = clipView->getFrameRect().rect.getWidth();
            if (hUnit > 0) step /= hUnit;
            // A tenth of the width, with the sign turned round: at 400 pixels without a unit the
            // step is -40, so a distance of 1 raises the horizontal position by 40, while the same
            // distance lowers a vertical one.
            step /= -10;
        }
        if (value->getMax() == value->getMin()) return 0;
        const double distance = message->getFloat(UDesktop::kWheelDistanceKey);
        // An infinite or NaN distance has no meaningful position and must not reach the integer
        // cast; the message still counts as handled.
        if (!std::isfinite(distance)) return 1;
        const double moved = std::trunc(double(step) * distance);
        // The limits are applied in double, because converting a double outside the int32 range is
        // undefined.
        const double next = std::clamp(double(value->getValue()) - moved, -2147483648.0, 2147483647.0);
        value->plugSetValueEdited(static_cast<int32>(next));
        return 1;
    }
    if (message->isMessage(UScrollClient::kContextMenuMessage)) return 0;
    return clientView ? clientView->handleMessage(message) : 0;
}

// Middle-button hand scrolling runs its own event loop until the buttons are up or `flushEvents`
// answers false. Other buttons take the default path.
bool UScrollView::onMouseDown(const UPoint& where) {
    UController* ui = UController::instance();
    if (!ui || !(ui->getMouseEventButtons() & kScrollMiddleButton)) return UView::onMouseDown(where);
    UWindow* window = getWindow();
    if (!window) return false;
    // Events handled inside the loop may close the window or drop this view, so both are held
    // until the closing message is sent and the cursor is back.
    addRef();
    window->addRef();
    sendToWindow(window, kWillScrollMessage);
    const UPoint start(where.x, where.y);
    const int32 h0 = getHScrollPos(), v0 = getVScrollPos();
    UDesktop* desktop = UDesktop::instance();
    // Remembered so that the cursor stack is popped only if this call pushed onto it.
    const bool pushed = desktop && desktop->pushCursor(UCursor::getNamedCursor(kHandCursor), this);
    UPoint last(where.x, where.y);
    do {
        UPoint now;
        if (getMousePosition(now) && (now.x != last.x || now.y != last.y)) {
            last = now;
            // The position is computed from the start of the drag, not from the last pass, so
            // limiting at an end adds up no error. Starting at 100, a drag 30 pixels upward asks
            // for 130, and returning the mouse asks for 100 again.
            if (vValue) vValue->plugSetValueEdited(v0 + (start.y - now.y));
            if (hValue) hValue->plugSetValueEdited(h0 + (start.x - now.x));
        }
    } while (getMouseButtons() != 0 && ui->flushEvents());
    if (pushed) desktop->popCursor();
    sendToWindow(window, MsControl::kScrollDoneMessage);
    window->release();
    release();
    return true;
}

// The sign gives the sense and the size the axis: -1 and 1 are horizontal, -2 and 2 vertical. Only
// a `UScrollValue` knows a page step, so a plain value answers false. True means the step was
// applied, not that the position changed.
bool UScrollView::scrollPage(int32 direction) {
    UValue* value = nullptr;
    if (direction == -1 || direction == 1)
        value = hValue;
    else if (direction == -2 || direction == 2)
        value = vValue;
    else
        return false;
    auto* scroll = value && value->isTypeOf("UScrollValue") ? static_cast<UScrollValue*>(value) : nullptr;
    if (!scroll) return false;
    const int32 step = scroll->getPageStep();
    scroll->plugSetValueEdited(scroll->getValue() + (direction < 0 ? -step : step));
    return true;
}

// Answers a position in the value's own units without setting it. The two rectangles must share
// one coordinate system, since only their differences count.
int32 UScrollView::getScrollTarget(bool vertical, const FRect& rect, const FRect& visible) const {
    UValue* value = vertical ? vValue : hValue;
    if (!value) return 0;
    const int32 rStart = vertical ? rect.top : rect.left, rEnd = vertical ? rect.bottom : rect.right;
    const int32 vStart = vertical ? visible.top : visible.left,
                vEnd = vertical ? visible.bottom : visible.right;
    const bool before = rStart < vStart && rEnd < vEnd;
    const bool after = vStart < rStart && vEnd < rEnd;
    // A rectangle that lies inside the visible range, or covers all of it, leaves the position as
    // it is.
    if (!before && !after) return value->getValue();
    const int32 unit = vertical ? vUnit : hUnit;
    const int64 position = int64(value->getValue()) * (unit > 0 ? unit : 1);
    const bool tooLong = vEnd - vStart < rEnd - rStart;
    // The shortest move that brings the rectangle in. With 0 to 100 visible, 150 to 170 gives 170
    // - 100 = 70. One longer than the view is aligned at its start instead: 150 to 300 gives 150.
    // The sum is kept in 64 bits so it cannot overflow.
    const int64 delta = (rStart < vStart || tooLong) ? int64(rStart) - vStart : int64(rEnd) - vEnd;
    int64 target = position + delta;
    if (unit > 0) target /= unit;
    target = std::clamp<int64>(target, INT32_MIN, INT32_MAX);
    int32 t = static_cast<int32>(target);
    const int32 current = value->getValue();
    if (value->isTypeOf("UScrollValue"))
        if (const IScrollSnapFilter* filter = static_cast<UScrollValue*>(value)->getSnapFilter()) {
            // Down to a snap point while that still moves the way the rectangle asks, else up.
            const int32 down = filter->snap(t, IScrollSnapFilter::kBelow);
            // From position 0 with a target of 70, snap points every 50 give 50. With points every
            // 100 the lower one is 0, which would not move at all, so the upper one, 100, is
            // taken.
            const bool onTheWay = delta > 0 ? down > current : down < current;
            t = t == current || onTheWay ? down : filter->snap(t, IScrollSnapFilter::kAbove);
        }
    return value->limitValue(t);
}

bool UScrollView::makeVisible(const URect& rect, int32 flags) {
    if (!clientView) return false;
    URect visible;
    clientView->getVisibleClientRect(visible);
    // Both targets are computed before either value is set, because a move on one axis already
    // changes the visible rectangle.
    const int32 hTarget = getScrollTarget(false, rect.rect, visible.rect);
    const int32 vTarget = getScrollTarget(true, rect.rect, visible.rect);
    UController* ui = UController::instance();
    if (ui && ui->animationsEnabled && (flags & kAnimated)) {
        // A running animation is stopped first, or it would keep pulling the values toward its old
        // target. The animated path answers true even if neither axis has to move.
        UAnimationTimer::remove(this);
        if (hValue && hTarget != hValue->getValue())
            animateLinear(&animationPart, 0, hValue->getValue(), hTarget, kAnimationDuration, this);
        if (vValue && vTarget != vValue->getValue())
            animateLinear(&animationPart, 1, vValue->getValue(), vTarget, kAnimationDuration, this);
        return true;
    }
    bool changed = false;
    // The call stands left of `||` so that it runs whatever `changed` already is.
    if (hValue) changed = setAsEdit(hValue, hTarget) || changed;
    if (vValue) changed = setAsEdit(vValue, vTarget) || changed;
    if (changed) {
        UWindow* window = getWindow();
        // Lets the movement appear before the pause below; skipped while the window collects its
        // updates.
        if (ui && window && !window->isCollectingUpdates()) ui->flushEvents();
        if (flags & kPaced) waitScrollInterval(kScrollInterval);
    }
    return changed;
}

// Axis 0 and 1 are the numbers `makeVisible` gave to the animation. False reports that the axis
// has no value any more; fractions are cut off.
bool UScrollView::animationStep(int32 axis, double value) {
    UValue* target = axis == 0 ? hValue : vValue;
    if (!target) return false;
    target->plugSetValueEdited(static_cast<int32>(std::clamp(value, -2147483648.0, 2147483647.0)));
    return true;
}

// Keeps paced steps at least `interval` ms apart, counted from the last step and not from this
// call. The time is stored with the view, so `UScroller` and `makeVisible` share one rhythm. The
// first call finds no time and does not wait.
void UScrollView::waitScrollInterval(int32 interval) {
    if (interval <= 0) interval = kScrollInterval;
    uint32 now = UController::getTickCount();
    if (FStringIDAttribute* last = findAttributeValue(attributeList, kLastScrollKey)) {
        // The stored time passes through uint32 to undo the sign of the attribute's integer. Last
        // step at 1000, now 1020, interval 50: wait 30 and store 1050.
        const int64 wait = int64(interval) + int64(uint32(last->getInt())) - int64(now);
        if (wait > 0) {
            UController::sleep(static_cast<int32>(wait));
            now += static_cast<uint32>(wait);
        }
    }
    setAttributeValueInt(&attributeList, kLastScrollKey, now);
}
