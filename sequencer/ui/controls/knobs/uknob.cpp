/*
 * Turns a value's normalised position into a point on a circle and mouse points back into
 * positions. A press opens an edit on the value, captures the mouse and runs a first drag step;
 * mouse moves run further steps, and mouse up, an idle call that finds the button released, or
 * removal from the parent closes the edit. Drag steps work in display positions, and inversion is
 * applied only where the value is read or written. The bitmap and film-strip knobs replace the
 * drawing and keep this drag logic, sharing the radius and the last handle point with it.
 */
#include "sequencer/ui/controls/knobs/uknob.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/sliders/upopupslider.h"
#include "sequencer/ui/controls/utrackingwindows.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <cmath>

CMOBJECT_REGISTER(UKnob, UControl, 0)
CMOBJECT_REGISTER(UBitmapKnob, UKnob, 0)
CMOBJECT_REGISTER(UAnimatedKnob, UKnob, 0)

// The state of the current drag; one per knob, reused for every gesture.
struct KnobDragState {
    // Reset to (-1, -1) for each drag so that the first step is not taken for a mouse at rest.
    UPoint lastMouse{-1, -1};
    bool linear = false;
    bool fine = false;
    // Turns the handle by the angle the mouse travels instead of moving it to the mouse. Read only
    // when linear is false.
    bool relative = false;
    float coefficient = 1.0f;
    bool firstMove = false;
    // In a linear drag, the point from which the mouse distance is measured; basePosition is the
    // position that belongs to it.
    UPoint anchor;
    float basePosition = 0;
    float currentPosition = 0;
    double rotationCos = 0;
    double rotationSin = 0;
    // The last position the jump guard accepted. It stays put while the guard holds the knob at an
    // end.
    float lastPosition = 0;
    float jumpLimit = 0;
    // The window active before the drag and the one given the mouse capture.
    UTrackingWindows windows;
};

namespace {

constexpr double kKnobPi = 3.14159265358979323846;
// The bounded knob's travel (3/2 pi) and its start at 7:30 (5/4 pi from 12 o'clock).
constexpr double kKnobTravel = 4.71238898038469;
constexpr double kKnobBoundedStart = 3.9269907;
// Half a turn from 12 o'clock, which is 6 o'clock.
constexpr double kKnobEndlessStart = 3.1415927;
// The start angle measured from 3 o'clock, for the rotated handle.
constexpr double kKnobHandleStart = 2.356194490192345;
constexpr double kKnobDegrees = 57.29577951308232;
// The value text of "showvalue": scheme font 6 in standard colour 1.
constexpr int32 kKnobValueFont = 6;
constexpr int32 kKnobValueColor = 1;
// Pixels of a "shaped" film-strip frame with a smaller alpha do not take clicks.
constexpr int32 kKnobShapedAlpha = 50;
// The left button of a mouse event.
constexpr int32 kKnobLeftButton = 1;

// Without a controller the result is 0, the same as no key held.
int32 knobModifiers() {
    const UController* ui = UController::instance();
    return ui ? ui->getModifiers() : 0;
}

} // namespace

//------------------------------------------------------------------------------------------------
// UKnob

UKnob::UKnob() : drag(new KnobDragState) {}

UKnob::UKnob(const URect& frame, uint32 style, UValue* value)
    : UControl(frame, nullptr, value, style), radius(frame.rect.getWidth() / 2), drag(new KnobDragState) {}

// The tracking flag is not copied and the drag state is new, so a copy made during a drag is not
// dragging itself.
UKnob::UKnob(const UKnob& other)
    : UControl(other), lastHandlePoint(other.lastHandlePoint), radius(other.radius), drag(new KnobDragState) {
}

UKnob::~UKnob() {
    delete drag;
}

// Decides both the angle mapping in valueToPoint and pointToValue and whether dragStep applies the
// jump guard.
bool UKnob::isEndless() const {
    return (getStyle() & kAlphaDial) || getValue()->isWrapping();
}

float UKnob::getDisplayPosition() const {
    const float p = getValue()->plugGetNormalized();
    return (getStyle() & kInvert) ? 1.f - p : p;
}

// Mirrors getDisplayPosition: 1 - p undoes itself, so with "invert" a display position of 0.2 is
// stored as 0.8 and read back as 0.2.
void UKnob::setDisplayPosition(UValue* value, float position) {
    value->plugSetNormalizedWith((getStyle() & kInvert) ? 1.f - position : position, true);
}

// The angle runs clockwise from 12 o'clock, hence sine for x and minus cosine for y, as y grows
// downwards. With radius 20 a bounded position of 0.5 gives a full turn and the point (20, 0), the
// top of the circle. The added 0.5 rounds to the nearest pixel.
UPoint UKnob::valueToPoint(UValue* value) const {
    float p = value->plugGetNormalized();
    if (getStyle() & kInvert) p = 1.f - p;
    float angle;
    if (isEndless())
        angle = static_cast<float>(p * 2 * kKnobPi) + static_cast<float>(kKnobEndlessStart);
    else
        angle = static_cast<float>(p * kKnobTravel) + static_cast<float>(kKnobBoundedStart);
    const double r = radius;
    return UPoint(static_cast<int32>(std::sin(double(angle)) * r + r + 0.5),
                  static_cast<int32>(r - std::cos(double(angle)) * r + 0.5));
}

// Works out t, the fraction of a turn counterclockwise from 3 o'clock, and maps it to a clockwise
// position. The result is a display position, so "invert" is left to setDisplayPosition.
float UKnob::pointToValue(const UPoint& point) const {
    const double r = radius;
    const double dx = point.x - r;
    const double dy = r - point.y;
    double t;
    // A point level with the centre would divide by zero. The centre itself counts as 9 o'clock,
    // which is 1/6 on a bounded knob.
    if (dy == 0)
        t = dx > 0 ? 0.0 : kKnobPi;
    else
        t = -std::atan(dx / dy) + kKnobPi / 2;
    // The arctangent covers only half a turn; points below the centre need the other half added.
    if (dy < 0) t += kKnobPi;
    t /= 2 * kKnobPi;
    if (isEndless()) {
        // Moves the origin to 6 o'clock: 9 o'clock has t = 0.5, so u = 0.75 and the position is
        // 0.25.
        const double u = t >= 0.75 ? t - 0.75 : t + 0.25;
        return static_cast<float>(1 - u);
    }
    // The open quarter at the bottom has no position of its own. Its left half gives 0 and its
    // right half 1.
    if (t > 0.625 && t < 0.875) return t < 0.75 ? 0.f : 1.f;
    // Stretches the remaining three quarters of a turn to 0..1. At 3 o'clock t = 0, so u = 0.125 *
    // 4 / 3 = 0.167 and the position is 0.833; 12 o'clock gives 0.5.
    const double u = t >= 0.875 ? (t - 0.875) * 4 / 3 : (t + 0.125) * 4 / 3;
    return static_cast<float>(1 - u);
}

bool UKnob::isInside(const UPoint& where) const {
    const FRect& client = getClientRect().rect;
    const double cx = client.left + client.getWidth() / 2.0;
    const double cy = client.top + client.getHeight() / 2.0;
    const double dx = where.x - cx;
    const double dy = where.y - cy;
    return std::sqrt(dx * dx + dy * dy) <= getClientWidth() / 2;
}

// Corners of the frame outside the circle are refused even though the control's own test accepts
// them.
bool UKnob::hitTest(const UPoint& where) const {
    return UControl::hitTest(where) && isInside(where);
}

int32 UKnob::handleMessage(FMessage* message) {
    if (message->isMessage(UDesktop::kWheelMessage) && message->getInt(UDesktop::kWheelAxisKey) == 2) {
        // The message received is left unchanged. A new one with axis 1 carries its distance and
        // inverted flag to the control's wheel handling, and is released once that has answered.
        FMessage* vertical = new FMessage(UDesktop::kWheelMessage);
        vertical->setFloat(UDesktop::kWheelDistanceKey, message->getFloat(UDesktop::kWheelDistanceKey));
        vertical->setFloat(UDesktop::kWheelInvertedKey,
                           static_cast<float>(message->getInt(UDesktop::kWheelInvertedKey)));
        vertical->setInt(UDesktop::kWheelAxisKey, 1);
        const int32 result = UControl::handleMessage(vertical);
        vertical->release();
        return result;
    }
    return UControl::handleMessage(message);
}

bool UKnob::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        // Computed from the value on each draw, so the handle follows changes made elsewhere as
        // well as drags.
        const UPoint handle = valueToPoint(getValue());
        drawBackground(port, false);
        drawHandle(port, handle);
    }
    return UView::drawSubViews(update);
}

void UKnob::drawBackgroundUnderHandle(UDrawDevice& port, bool) {
    drawBackground(port, true);
}

void UKnob::drawBackground(UDrawDevice& port, bool) {
    if (getStyle() & kNoDraw) return;
    port.setPen(UPen(UColor(kPenColor), kPenWidth, true));
    URect circle(FRect(0, 0, getClientWidth(), getClientHeight()));
    circle.rect.inset(1, 1);
    port.frameArc(circle, 0.f, static_cast<float>(2 * kKnobPi));
}

void UKnob::drawHandle(UDrawDevice& port, const UPoint& handle) {
    // Leaves before lastHandlePoint is stored, so with "nodraw" a plain knob does not record where
    // its handle would be.
    if (getStyle() & kNoDraw) return;
    port.setPen(UPen(UColor(kPenColor), kPenWidth, true));
    port.moveTo(UPoint(getClientWidth() / 2, getClientHeight() / 2));
    port.lineTo(handle);
    lastHandlePoint = handle;
}

void UKnob::openPopupSlider() {
    // One pixel right of the client area at half its height, converted to screen coordinates
    // because the slider opens outside this view.
    UPoint at(getClientWidth() + 1, static_cast<int32>(getClientRect().rect.top) + getClientHeight() / 2);
    clientToScreen(at);
    UPopupSlider::open(this, at, getValue(), UPopupSlider::kVertical);
}

bool UKnob::onMouseDown(const UPoint& where) {
    // A second press during a drag is swallowed; starting again would open another edit without
    // closing the first.
    if (tracking) return true;
    if (resetOnClickAsEdit()) return true;
    const UController* ui = UController::instance();
    const bool leftClick = ui && ui->getMouseEventButtons() == kKnobLeftButton;
    // The comparison is exact: Alt together with another key falls through to beginDrag, which
    // swaps linear and circular for it.
    if (((getStyle() & kPopupSlider) && leftClick) || knobModifiers() == IMainLoop::kAlt) {
        openPopupSlider();
        return true;
    }
    beginDrag(where);
    drag->windows.capture(*this);
    tracking = true;
    drag->windows.raise(*this);
    enableIdle(true);
    // Runs a step at once, so in absolute circular mode the handle jumps to the click without
    // waiting for a move. In relative mode this step records the angle between mouse and handle.
    dragStep();
    return true;
}

// Fixes the drag's mode from the program-wide mode, the style and the keys held, then sets the
// starting positions. The order matters: keys modify the mode, and "alphaDial" has the last word
// against linear.
void UKnob::beginDrag(const UPoint& where) {
    KnobDragState& d = *drag;
    d.lastMouse = UPoint(-1, -1);
    // Paired with the endEdit in endTracking, so the steps in between belong to one edit.
    getValue()->beginEdit();
    const int32 modifiers = knobModifiers();
    const int16 mode = GApplication::knobMode;
    d.linear = mode == kModeLinear || (getStyle() & kLinear);
    d.relative = !d.linear && mode == kModeRelative;
    // The fine step matters only for linear drags. On a circular drag, Shift without Alt swaps
    // absolute and relative instead.
    d.fine = (modifiers & IMainLoop::kShift) != 0;
    if (modifiers & IMainLoop::kAlt)
        d.linear = !d.linear;
    else if (d.fine)
        d.relative = mode == kModeCircular;
    if (getStyle() & kAlphaDial) d.linear = false;
    d.anchor = where;
    d.rotationCos = d.rotationSin = 0;
    d.coefficient = 1.0f;
    d.firstMove = true;
    d.lastPosition = 0;
    d.jumpLimit = 0;
    d.currentPosition = d.basePosition = getDisplayPosition();
    if (d.linear) {
        d.coefficient = d.fine ? kLinearFineStep : kLinearStep;
    } else {
        d.jumpLimit = kJumpLimit;
        // Starting the guard at the clicked position lets an absolute drag jump any distance on
        // its first step. A relative drag begins at the value's own position.
        d.lastPosition = d.relative ? d.currentPosition : pointToValue(where);
    }
}

// Reads the mouse, derives a display position v by the drag's mode, guards it against crossing the
// open quarter, and sets the value only if v changed.
void UKnob::dragStep() {
    KnobDragState& d = *drag;
    UPoint mouse;
    getMouseLocation(mouse);
    if (mouse.x == d.lastMouse.x && mouse.y == d.lastMouse.y) {
        d.firstMove = false;
        return;
    }
    d.lastMouse = mouse;
    const double r = radius;
    float v;
    if (d.linear) {
        const bool shift = (knobModifiers() & IMainLoop::kShift) != 0;
        // Shift may be pressed or let go during the drag. Base and anchor move to the present
        // position and mouse, so only later movement uses the new step and the value does not
        // jump.
        if (shift != d.fine) {
            d.fine = shift;
            d.coefficient = d.fine ? kLinearFineStep : kLinearStep;
            d.basePosition = d.currentPosition;
            d.anchor = mouse;
        }
        // Right and up both raise the position and their distances add: 20 pixels right and 10 up
        // make 30 * 0.005 = 0.15, or 0.015 with the fine step.
        v = static_cast<float>((mouse.x - d.anchor.x) + (d.anchor.y - mouse.y)) * d.coefficient +
            d.basePosition;
    } else if (!d.relative) {
        v = pointToValue(mouse);
    } else if (d.firstMove) {
        // Stores the rotation that carries the mouse's angle onto the handle's. The value stays as
        // it is in this step; later steps apply the same rotation to the mouse.
        const double a1 = std::atan2(r - mouse.y, mouse.x - r);
        const UPoint h = valueToPoint(getValue());
        d.anchor = h;
        const double a2 = std::atan2(r - h.y, h.x - r);
        const float delta = static_cast<float>(a2) - static_cast<float>(a1);
        d.rotationCos = std::cos(double(delta));
        d.rotationSin = std::sin(double(delta));
        v = d.currentPosition;
    } else {
        const double dx = mouse.x - r;
        const double dy = r - mouse.y;
        // Rotates the mouse about the centre, with y turned upwards for the calculation and back
        // again for the point. A mouse 90 degrees ahead of the handle at the start therefore stays
        // 90 degrees ahead.
        const UPoint rotated(static_cast<int32>(r + dx * d.rotationCos - dy * d.rotationSin),
                             static_cast<int32>(r - (dx * d.rotationSin + dy * d.rotationCos)));
        v = pointToValue(rotated);
    }
    // Keeps a bounded knob from flipping between its ends. With lastPosition 0.95, a mouse
    // crossing the bottom to 0.02 is a fall of 0.93, more than 0.5, so v becomes 1. As
    // lastPosition stays 0.95, the knob rests at 1 until the mouse is back within 0.5 of it.
    if (!d.linear && !isEndless()) {
        if (d.lastPosition - v > d.jumpLimit)
            v = 1.0f;
        else if (v - d.lastPosition > d.jumpLimit)
            v = 0.0f;
        else
            d.lastPosition = v;
    }
    // While the knob rests at an end, v repeats and the value is not set again.
    if (v != d.currentPosition) {
        setDisplayPosition(getValue(), v);
        d.currentPosition = v;
    }
    d.firstMove = false;
}

void UKnob::endTracking() {
    // Mouse up, idle and removal can all arrive for one drag; this test makes sure the edit is
    // closed once.
    if (!tracking) return;
    tracking = false;
    enableIdle(false);
    drag->windows.releaseCapture();
    drag->windows.restore(*this);
    getValue()->endEdit(true);
}

bool UKnob::onMouseUp(const UPoint& where) {
    if (!tracking) return UControl::onMouseUp(where);
    endTracking();
    return true;
}

bool UKnob::onMouseMove(const UPoint& where) {
    if (!tracking) return UControl::onMouseMove(where);
    dragStep();
    return true;
}

void UKnob::onIdle(int64) {
    // Catches a button released without a mouse up reaching this view, which would otherwise leave
    // the edit and the capture open.
    if (tracking && !isMouseStillDown()) endTracking();
}

void UKnob::removed(UView* parent) {
    // Comes before the base call so that a knob taken out during a drag still closes its edit and
    // gives the capture back.
    endTracking();
    UControl::removed(parent);
}

//------------------------------------------------------------------------------------------------
// UBitmapKnob

UBitmapKnob::UBitmapKnob() = default;

UBitmapKnob::UBitmapKnob(const URect& frame, uint32 style, UValue* value, UBitmap* handleBitmap,
                         UBitmap* backgroundBitmap, const UPoint& offsetPoint)
    : UKnob(frame, style, value), handle(handleBitmap), background(backgroundBitmap), offset(offsetPoint) {
    // Without a handle bitmap the radius stays half the frame's width and drawHandle falls back to
    // the plain line.
    if (!handleBitmap) return;
    halfHandle = handleBitmap->getHeight() / 2;
    const int32 width = frame.rect.getWidth();
    // With an offset the handle point is the bitmap's top left corner, so the circle is smaller by
    // the handle's height. Width 40 and handle height 10 give radius 15: points run from 0 to 30
    // and the handle ends at 40.
    radius = (offset.x == 0 && offset.y == 0) ? width / 2 : (width - handleBitmap->getHeight()) / 2;
    // A handle as large as the background is a full-size picture: when rotated, it is drawn over
    // the whole client area and not at the handle point.
    sameSize = backgroundBitmap && handleBitmap->getWidth() == backgroundBitmap->getWidth() &&
               handleBitmap->getHeight() == backgroundBitmap->getHeight();
    if (style & kRotateHandle) makeRotatedHandle();
}

UBitmapKnob::UBitmapKnob(const UBitmapKnob& other)
    : UKnob(other), rotatedHandle(other.rotatedHandle), handle(other.handle), background(other.background),
      offset(other.offset), halfHandle(other.halfHandle), sameSize(other.sameSize) {
    // Both knobs release the shared bitmap in their destructors, so the copy needs a reference of
    // its own.
    if (rotatedHandle) rotatedHandle->addRef();
}

UBitmapKnob::~UBitmapKnob() {
    dropRotatedHandle();
}

void UBitmapKnob::dropRotatedHandle() {
    if (rotatedHandle) rotatedHandle->release();
    rotatedHandle = nullptr;
}

// Amounts to 135 - 270 * p, brought into 0..360: position 0.5 gives 0, and 0.75 gives -67.5,
// returned as 292.5. The last two tests clamp what positions outside 0..1 would produce.
float UBitmapKnob::getHandleAngle() const {
    const double p = getDisplayPosition();
    double degrees = ((p * kKnobTravel + kKnobHandleStart) - kKnobTravel) * -kKnobDegrees;
    if (degrees < 0) degrees += 360;
    if (degrees < 0) degrees = 0;
    if (degrees > 360) degrees = 360;
    return static_cast<float>(degrees);
}

// Leaves rotatedHandle null when there is no handle bitmap, so callers must test it.
void UBitmapKnob::makeRotatedHandle() {
    dropRotatedHandle();
    if (UBitmap* bitmap = handle.getBitmap()) rotatedHandle = bitmap->createRotated(getHandleAngle(), false);
}

UPoint UBitmapKnob::fitHandlePoint(const UPoint& point) const {
    const FRect& client = getClientRect().rect;
    const int32 cx = static_cast<int32>(client.left) + getClientWidth() / 2;
    const int32 cy = static_cast<int32>(client.top) + getClientHeight() / 2;
    // A knob without a radius (narrower than 2 pixels) has no circle to keep the handle on.
    if (radius <= 0) return UPoint(cx, cy);
    // Shrinks the distance from the centre so that the handle's outer edge meets the circle.
    // Radius 20 and half handle 5 give 0.75: the top point, 20 above the centre, moves to 15 above
    // it.
    const float f = static_cast<float>(radius - halfHandle) / static_cast<float>(radius);
    return UPoint(static_cast<int32>((point.x - cx) * f) + cx, static_cast<int32>((point.y - cy) * f) + cy);
}

void UBitmapKnob::drawHandleBitmap(UBitmap* bitmap, UDrawDevice& port, const UPoint& point) {
    const int32 w = bitmap->getWidth();
    const int32 h = bitmap->getHeight();
    const URect source(FRect(0, 0, w, h));
    if (offset.x == 0 && offset.y == 0) {
        // The handle is centred on the pulled-in point using the size of the bitmap passed in, so
        // a rotated bitmap of another size keeps its centre there.
        const UPoint at = fitHandlePoint(point);
        const int32 left = at.x - w / 2;
        const int32 top = at.y - h / 2;
        port.drawBitmap(bitmap, source, URect(FRect(left, top, left + w, top + h)), 0);
    } else {
        port.drawBitmap(bitmap, source, URect(FRect(point.x, point.y, point.x + w, point.y + h)), 0);
    }
}

void UBitmapKnob::drawHandle(UDrawDevice& port, const UPoint& point) {
    UBitmap* bitmap = handle.getBitmap();
    if (!bitmap) {
        // Returns without the value text, so "showvalue" has an effect only with a handle bitmap.
        UKnob::drawHandle(port, point);
        return;
    }
    if (!(getStyle() & kRotateHandle)) {
        drawHandleBitmap(bitmap, port, point);
    } else {
        // Built on demand: notify and setBitmapSize only drop the old one, and several changes
        // between two draws cost one rotation.
        if (!rotatedHandle) makeRotatedHandle();
        if (rotatedHandle) {
            if (!sameSize) {
                drawHandleBitmap(rotatedHandle, port, point);
            } else {
                const URect source(FRect(0, 0, rotatedHandle->getWidth(), rotatedHandle->getHeight()));
                port.drawBitmap(rotatedHandle, source,
                                URect(FRect(0, 0, getClientWidth(), getClientHeight())), 0);
            }
        }
    }
    lastHandlePoint = point;
    if (getStyle() & kShowValue) {
        String text;
        getValue()->toString(text);
        // Without a scheme the text is drawn in the font the port already has.
        if (UScheme* scheme = getScheme()) {
            UFont font(scheme->getFont(kKnobValueFont));
            font.setColor(UColor(kKnobValueColor));
            port.setFont(font);
        }
        port.drawString(text.text16(), URect(FRect(2, 1, getClientWidth(), getClientHeight())), 0, 0);
    }
}

void UBitmapKnob::drawBackground(UDrawDevice& port, bool force) {
    UBitmap* bitmap = background.getBitmap();
    // With "shaped" the background is left out unless the caller forces it.
    if (!bitmap || ((getStyle() & kShaped) && !force)) return;
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    port.drawBitmap(bitmap, URect(FRect(offset.x, offset.y, offset.x + w, offset.y + h)),
                    URect(FRect(0, 0, w, h)), 0);
}

void UBitmapKnob::drawBackgroundUnderHandle(UDrawDevice& port, bool force) {
    UBitmap* bitmap = background.getBitmap();
    if (!bitmap || ((getStyle() & kShaped) && !force)) return;
    UBitmap* handleBitmap = handle.getBitmap();
    // A handle point of -1 means no handle has been drawn yet, so there is no spot to restore and
    // the whole background is drawn.
    if (!handleBitmap || lastHandlePoint.x == -1) {
        drawBackground(port, true);
        return;
    }
    const int32 hx = lastHandlePoint.x;
    const int32 hy = lastHandlePoint.y;
    const int32 w = handleBitmap->getWidth();
    const int32 h = handleBitmap->getHeight();
    // The source is shifted by the offset just as in drawBackground, so the restored piece matches
    // its surroundings.
    port.drawBitmap(bitmap,
                    URect(FRect(hx + offset.x, hy + offset.y, hx + 1 + w + offset.x, hy + 1 + h + offset.y)),
                    URect(FRect(hx, hy, hx + 1 + w, hy + 1 + h)), 0);
}

void UBitmapKnob::notify(CmObject* sender, int32 message) {
    // Dropped before the base call, so a redraw started from there already builds the handle for
    // the new angle.
    if (sender == getValue() && message == 1 && handle.getSource() && (getStyle() & kRotateHandle))
        dropRotatedHandle();
    UKnob::notify(sender, message);
}

bool UBitmapKnob::resized(const URect& oldClient) {
    if (getStyle() & kSizable) {
        // The width alone sets the side of the square; the height is not considered.
        const int32 side = static_cast<int32>(getClientRect().rect.right);
        setBitmapSize(UPoint(side, side));
    }
    return UKnob::resized(oldClient);
}

void UBitmapKnob::setBitmapSize(const UPoint& size) {
    // Only a full-size rotating handle is scaled with the background; a smaller one keeps its
    // size. The rotated copy was made at the old size and has to go first.
    if (sameSize && (getStyle() & kRotateHandle)) {
        dropRotatedHandle();
        handle.setSize(size.x, size.y);
    }
    background.setSize(size.x, size.y);
}

//------------------------------------------------------------------------------------------------
// UAnimatedKnob

UAnimatedKnob::UAnimatedKnob() = default;

UAnimatedKnob::UAnimatedKnob(const URect& frame, uint32 style, UValue* value, UBitmap* strip)
    : UKnob(frame, style, value), filmStrip(strip) {}

UAnimatedKnob::UAnimatedKnob(const UAnimatedKnob& other) : UKnob(other), filmStrip(other.filmStrip) {}

UAnimatedKnob::~UAnimatedKnob() = default;

void UAnimatedKnob::drawHandle(UDrawDevice& port, const UPoint& point) {
    // The cast gives null for a missing bitmap or one that is not a film strip; nothing is drawn
    // then, but the handle point is still recorded.
    if (auto* strip = dynamic_cast<UFilmStrip*>(filmStrip.getBitmap()))
        strip->drawFrameForValue(&port, UPoint(0, 0), getDisplayPosition(), 0);
    lastHandlePoint = point;
}

bool UAnimatedKnob::resized(const URect& oldClient) {
    if (getStyle() & kSizable) {
        const int32 side = static_cast<int32>(getClientRect().rect.right);
        setBitmapSize(UPoint(side, side));
    }
    return UKnob::resized(oldClient);
}

void UAnimatedKnob::setBitmapSize(const UPoint& size) {
    filmStrip.setSize(size.x, size.y);
}

bool UAnimatedKnob::onMouseDown(const UPoint& where) {
    if (getStyle() & kShaped)
        if (auto* strip = dynamic_cast<UFilmStrip*>(filmStrip.getBitmap()))
            if (strip->getPixelAlpha(strip->getFrameIndex(getDisplayPosition()), where) < kKnobShapedAlpha)
                return false;
    return UKnob::onMouseDown(where);
}
