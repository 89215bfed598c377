/*
 * Turns a held mouse button into repeated steps of a value, without a loop that waits.
 * onMouseDown() takes a reference, makes the first step and starts a timer; its messages reach
 * tick() through handleMessage(), and tick() polls the pointer and steps again when due. Release,
 * removal from the parent or a missed release all end in finish(), which undoes what the press set
 * up. A non-null timer means that a press is being tracked, and pressedHalf and nextStepAt belong
 * to that press.
 */
#include "sequencer/ui/controls/buttons/uupdownbox.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/utimer.h"

#include <algorithm>

CMOBJECT_REGISTER(UUpDownBox, UControl, 0)

namespace {

constexpr int32 kUpDownHalfFrame = 9;
constexpr int32 kUpDownPressedFrame = 10;
constexpr int32 kUpDownBrush = 0;

UColor upDownStandardColor(int32 index) {
    UColor c;
    c.setStandardColor(index);
    return c;
}

// A filled and outlined triangle of size s in its box at (x, y), pointing as named.
void drawTriangle(UDrawDevice& port, int32 x, int32 y, int32 s, uint32 direction) {
    // The box is 2s across the direction and s along it, with y growing downwards. For kUp and s =
    // 3 the tip is (3, 0) and the base runs from (6, 3) to (0, 3).
    double points[3][2];
    switch (direction) {
    case UUpDownBox::kUp:
        points[0][0] = s, points[0][1] = 0, points[1][0] = 2 * s, points[1][1] = s;
        points[2][0] = 0, points[2][1] = s;
        break;
    case UUpDownBox::kDown:
        points[0][0] = s, points[0][1] = s, points[1][0] = 2 * s, points[1][1] = 0;
        points[2][0] = 0, points[2][1] = 0;
        break;
    case UUpDownBox::kLeft:
        points[0][0] = 0, points[0][1] = s, points[1][0] = s, points[1][1] = 0;
        points[2][0] = s, points[2][1] = 2 * s;
        break;
    default:
        points[0][0] = 0, points[0][1] = 0, points[1][0] = s, points[1][1] = s;
        points[2][0] = 0, points[2][1] = 2 * s;
        break;
    }
    UPolygon polygon(8);
    for (auto& p : points) {
        const double xy[2] = {p[0] + x, p[1] + y};
        polygon.addPoint(xy);
    }
    port.fillPolygon(polygon);
    port.framePolygon(polygon);
}

} // namespace

UUpDownBox::UUpDownBox() : UUpDownBox(URect(FRect(0, 0, 10, 20)), kUpDown, nullptr, nullptr) {}

UUpDownBox::UUpDownBox(const URect& frame, uint32 style, UValue* value, const char16* title)
    : UControl(frame, title, value, style) {
    arrowColor =
        (style & kLedLook) ? UColor("datafieldledgadget", upDownStandardColor(1)) : upDownStandardColor(0);
    backgroundColor = upDownStandardColor(1);
    clientRect.rect = FRect(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight());
}

// The tracking fields are left at their defaults, so a copy made during a press has no timer and
// is not held.
UUpDownBox::UUpDownBox(const UUpDownBox& other)
    : UControl(other), arrowColor(other.arrowColor), backgroundColor(other.backgroundColor) {}

UUpDownBox::~UUpDownBox() {
    // finish() is not used here, as it would also write the value and release a reference on an
    // object already being destroyed.
    if (timer) {
        UTimer* running = timer;
        timer = nullptr;
        UTimer::stop(running);
    }
}

void UUpDownBox::stepDown() {
    if (UValue* value = getValue()) value->decrement();
}

void UUpDownBox::stepUp() {
    if (UValue* value = getValue()) value->increment();
}

FRect UUpDownBox::upHalf() const {
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    // kUpDown wins if both layout bits are set, here and in downHalf(), so the two always agree.
    // An odd height gives the extra row to the lower half: 21 splits into 0 to 10 and 10 to 21.
    if (getStyle() & kUpDown) return FRect(0, 0, w, h / 2);
    if (getStyle() & kLeftRight) return FRect(w / 2, 0, w, h);
    return FRect(0, 0, w, h);
}

FRect UUpDownBox::downHalf() const {
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    if (getStyle() & kUpDown) return FRect(0, h / 2, w, h);
    if (getStyle() & kLeftRight) return FRect(0, 0, w / 2, h);
    return FRect();
}

void UUpDownBox::setArrowColor(const UColor& color) {
    arrowColor = color;
    invalidate();
}

void UUpDownBox::setBackgroundColor(const UColor& color) {
    backgroundColor = color;
    invalidate();
}

bool UUpDownBox::redrawRect(const URect& rect) {
    if (getStyle() & kTransparent) return true;
    return UControl::redrawRect(rect);
}

bool UUpDownBox::drawSubViews(const URect& update) {
    const uint32 style = getStyle();
    if (style & kTransparent) return UControl::drawSubViews(update);
    UScheme* scheme = getScheme();
    const bool led = (style & kLedLook) != 0;
    UDrawPort port(this);
    port.setPen(UPen(arrowColor));
    auto fillHalf = [&](const FRect& half, bool pressed) {
        if (led)
            port.setBrush(UBrush(backgroundColor));
        else if (scheme)
            if (const UBrush* brush = scheme->getBrush(kUpDownBrush)) port.setBrush(*brush);
        port.fillRect(URect(half));
        if (!led && scheme)
            scheme->drawElement(port, URect(half), pressed ? kUpDownPressedFrame : kUpDownHalfFrame, nullptr);
    };
    if (hasHalves()) {
        const FRect up = upHalf();
        const FRect down = downHalf();
        fillHalf(up, pressedHalf == 1);
        fillHalf(down, pressedHalf == -1);
        const FRect& first = (style & kUpDown) ? up : down;
        // The half measured is the one whose size was rounded down, so one s fits both. In a 10 by
        // 20 box each half is 10 by 10 and s is 3, which puts the upper arrow's box at (1, 2)
        // after centring and the shift by one.
        int32 s = std::min(first.getWidth(), first.getHeight()) / 3;
        s = std::max(s, led ? 2 : 1);
        // fillHalf() leaves its own brush in the port, so the arrow brush has to be set after both
        // halves are filled.
        port.setBrush(UBrush(arrowColor));
        const bool vertical = (style & kUpDown) != 0;
        // Box sizes: 2s across the direction, s along it.
        const int32 boxW = vertical ? 2 * s : s;
        const int32 boxH = vertical ? s : 2 * s;
        auto place = [&](const FRect& half, uint32 direction) {
            int32 x = half.left + (half.getWidth() - boxW) / 2;
            int32 y = half.top + (half.getHeight() - boxH) / 2;
            // The LED look replaces just the coordinate along the arrow's direction with a fixed
            // distance from the box's edge; the other one stays centred.
            if (!led) {
                --x;
                --y;
            } else if (direction == kUp) {
                y = 3;
            } else if (direction == kDown) {
                y = getClientHeight() - 4 - boxH;
            } else if (direction == kLeft) {
                x = 0;
            } else {
                x = getClientWidth() - 2 - boxW;
            }
            drawTriangle(port, x, y, s, direction);
        };
        place(up, vertical ? kUp : kRight);
        place(down, vertical ? kDown : kLeft);
    } else {
        UValue* value = getValue();
        // The pressed look of the single button follows the value, not pressedHalf, so a change
        // from elsewhere shows too.
        const bool on = value && value->getValue() != 0;
        fillHalf(FRect(0, 0, getClientWidth(), getClientHeight()), on);
        const int32 s = std::max(std::min(getClientWidth(), getClientHeight()) / 5, 1);
        uint32 direction = 0;
        // The first bit found in this order wins; with none of them set no arrow is drawn.
        for (uint32 bit : {uint32(kUp), uint32(kDown), uint32(kLeft), uint32(kRight)})
            if (!direction && (style & bit)) direction = bit;
        if (direction) {
            const bool vertical = direction == kUp || direction == kDown;
            const int32 boxW = vertical ? 2 * s : s;
            const int32 boxH = vertical ? s : 2 * s;
            int32 x = (getClientWidth() - boxW) / 2;
            int32 y = (getClientHeight() - boxH) / 2;
            // Off sits one pixel up and on one pixel right, so a press moves the arrow by one both
            // ways: from (7, 7) to (8, 8) around a centre of (7, 8).
            if (on)
                ++x;
            else
                --y;
            port.setBrush(UBrush(arrowColor));
            drawTriangle(port, x, y, s, direction);
        }
    }
    return UControl::drawSubViews(update);
}

int32 UUpDownBox::halfUnderPointer() {
    UPoint where;
    if (!getMouseLocation(where)) return 0;
    // The up half is asked first, so it wins any point that both halves would accept.
    if (upHalf().pointInside(where.toPoint())) return 1;
    if (downHalf().pointInside(where.toPoint())) return -1;
    return 0;
}

bool UUpDownBox::onMouseDown(const UPoint& where) {
    UValue* value = getValue();
    if (!value || !isEnabled()) return false;
    // A press still being tracked is ended first, so that its timer and reference are given back
    // before new ones are taken.
    if (timer) finish();
    // The box stays alive until the button is let go.
    addRef();
    nextStepAt = UController::getTickCount();
    if (hasHalves()) {
        // A press outside both halves steps nothing but still starts the timer, so moving onto a
        // half later begins stepping.
        pressedHalf = upHalf().pointInside(where.toPoint())     ? 1
                      : downHalf().pointInside(where.toPoint()) ? -1
                                                                : 0;
        if (pressedHalf == 1)
            stepUp();
        else if (pressedHalf == -1)
            stepDown();
        nextStepAt += kFirstRepeat;
    } else {
        value->getPlug()->setValueWith(value->getMax(), true);
        pressedHalf = 1;
        // This delay counts only with kRepeat; without it tick() leaves the value at its maximum
        // until finish().
        nextStepAt += 300;
    }
    if (!(getStyle() & kTransparent)) invalidate();
    // The timer starts after the first step. Should that step get the box detached, finish() has
    // nothing to stop yet, and the first tick ends the press instead.
    timer = new UTimer(this, 1, kPollInterval);
    return true;
}

bool UUpDownBox::onMouseUp(const UPoint& where) {
    if (!timer) return UControl::onMouseUp(where);
    finish();
    return true;
}

int32 UUpDownBox::handleMessage(FMessage* message) {
    if (message && message->isMessage(UTimer::kTimerMessage)) {
        // A timer message that arrives after finish() is dropped here and not passed to the base
        // class.
        if (!timer) return 0;
        tick();
        return 1;
    }
    return UControl::handleMessage(message);
}

void UUpDownBox::tick() {
    // Polling the button catches a release for which onMouseUp() was never called.
    if (!isAttached() || !isMouseStillDown()) {
        finish();
        return;
    }
    const uint32 now = UController::getTickCount();
    // The signed difference stays right when the tick counter wraps: with nextStepAt at 0xFFFFFFFB
    // and now at 5 it is 10, so the step is due.
    const bool due = int32(now - nextStepAt) >= 0;
    if (!hasHalves()) {
        UValue* value = getValue();
        if (due && (getStyle() & kRepeat) && value) {
            // Going through the minimum makes each repeat a real change; setting the maximum again
            // would leave the value as it was.
            value->getPlug()->setValueWith(value->getMin(), true);
            value->getPlug()->setValueWith(value->getMax(), true);
            nextStepAt = now + kNextRepeats;
        }
        return;
    }
    const int32 under = halfUnderPointer();
    if (under != pressedHalf) {
        pressedHalf = under;
        if (!(getStyle() & kTransparent)) invalidate();
    }
    // Off both halves nextStepAt stays as it is, so a pointer that comes back after that time
    // steps on the same tick.
    if (!due || under == 0) return;
    if (under == 1)
        stepUp();
    else
        stepDown();
    // Counted from now and not from the missed time, so a late tick causes no burst: due at 1200
    // but handled at 1207, the next step is at 1257.
    nextStepAt = now + kNextRepeats;
}

void UUpDownBox::finish() {
    // This guard pairs each addRef() of a press with exactly one release(), however many paths
    // lead here. The timer is cleared before the value is written, so a nested call returns at
    // once.
    if (!timer) return;
    UTimer* running = timer;
    timer = nullptr;
    UTimer::stop(running);
    pressedHalf = 0;
    if (!hasHalves())
        if (UValue* value = getValue()) value->getPlug()->setValueWith(value->getMin(), true);
    if (!(getStyle() & kTransparent)) invalidate();
    // Must stay last, since it may drop the final reference to the box.
    release();
}

void UUpDownBox::removed(UView* parent) {
    finish();
    UControl::removed(parent);
}
