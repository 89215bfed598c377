/*
 * Turns mouse, wheel and key input into normalised changes of a value and draws the track and
 * handle that show it. `getHandleRect` maps a position to pixels and `positionFromPoint` maps
 * pixels back, so their reversal and offset rules have to change together. A press fills the
 * shared drag state and opens one edit. It then either loops until the button is up or leaves the
 * work to mouse and idle events, with `dragStep` following the pointer and `rampStep` creeping
 * towards it. Both ways close the edit and restore the windows. Drawing uses a position cached
 * from the value's change messages.
 */
#include "sequencer/ui/controls/sliders/uslider.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/sliders/upopupslider.h"
#include "sequencer/ui/controls/utrackingwindows.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cmath>
#include <map>

CMOBJECT_REGISTER(USlider, UControl, 0)

// The state of the current drag; one per slider, reused for every gesture.
struct SliderDragState {
    // The mode in force for this gesture, which can differ from `getMouseMode`: the press may turn
    // relative into touch, or a small ramp into jump.
    int32 mode = 0;
    UPoint lastPoint;
    // Taken at the press and refreshed after each ramp step; `dragStep` doesn't update it.
    URect handleRect;
    // Distance from the start of the travel to the pointer, subtracted before a pixel becomes a
    // position. It includes the arrow zone of a small ramp.
    int32 grabOffset = 0;
    // Position along the track as the ramp sees it, with a reversed value already flipped;
    // `rampStep` flips it back before writing.
    float rampPosition = 0;
    bool rampActive = false;
    // The window active before the gesture and the one given the mouse capture for a drag
    // through window events.
    UTrackingWindows windows;
    // Lets the first ramp step run at once instead of waiting for an interval.
    bool firstStepPending = false;
    uint32 lastStepTick = 0;
    int32 stepInterval = USlider::kRampFirstInterval;
    // Time of the previous `rampStep` call, whether or not it moved the value; `lastStepTick` is
    // the reference for the waiting time.
    uint32 lastTick = 0;
    // Both steps carry the direction in their sign: negative moves towards the low end of the
    // track.
    float fineStep = 0;
    float coarseStep = 0;
    // Pointer offset within the handle or, for a relative drag begun outside it, the distance from
    // the handle's middle.
    int32 clickOffset = 0;
    bool inHandle = false;
    int32 trackLength = 0;
    // Anchor of the fine drag: fine movement is scaled around this position.
    float startPosition = 0;
    // The last position written, kept so that an unchanged one isn't written again.
    float lastPosition = 0;
    float defaultPosition = 0;
    bool hasDefault = false;
};

namespace {

// Extra track room of a small ramp slider: the arrow zones at both ends.
constexpr int32 kSliderArrowZone = 12;
constexpr int32 kSliderSmallHandle = 10;
constexpr int32 kSliderHandle = 16;
constexpr int32 kSliderBorder = 2;
// Pens and brushes of the drawing (standard palette entries and scheme indexes).
constexpr int32 kSliderWedgeBrush = 5;
constexpr int32 kSliderWedgeEdgePen = 4;
constexpr int32 kSliderWedgeSlopePen = 10;
constexpr int32 kSliderFramePenColor = 12;
constexpr int32 kSliderGripDarkPen = 3;
constexpr int32 kSliderGripLightPen = 4;

void sliderAddPoint(UPolygon& polygon, int32 x, int32 y) {
    const double xy[2] = {double(x), double(y)};
    polygon.addPoint(xy);
}

float sliderClamp(float p) {
    return p < 0.f ? 0.f : (p > 1.f ? 1.f : p);
}

// A colour value's colour made lighter for the light-strip handle: hue kept, lightness and
// saturation raised by 50 within 5..250. Cached per colour.
UColor sliderLighter(const UColor& color) {
    // Shared by all sliders and never emptied, so it grows by one entry for each distinct colour.
    static std::map<uint32, uint32> cache;
    const uint32 key = color.getARGB();
    auto found = cache.find(key);
    if (found != cache.end()) return UColor(found->second);
    UColor lighter(color);
    int32 hue = 0, saturation = 0, lightness = 0;
    lighter.getHLS(hue, saturation, lightness);
    // For example, saturation 230 would become 280 and is held at 250, while lightness 100 becomes
    // 150.
    lighter.setHLS(hue, std::clamp(saturation + 50, 5, 250), std::clamp(lightness + 50, 5, 250));
    cache[key] = lighter.getARGB();
    return lighter;
}

void sliderSchemeColor(const UScheme* scheme, const char8* name, UColor& out) {
    // Covers both a missing scheme and a scheme without this colour, so `out` is set either way.
    if (!scheme || !scheme->findColor(name, out))
        out.setARGB(UColor::getStandardColor(USlider::kUnknownColorIndex));
}

// How a value bar runs along its axis: the whole track, from the axis's low end to the handle,
// from the handle to the high end, or between the centre and the handle.
enum class SliderBarRun { kWhole, kFromLow, kFromHigh, kFromCentre };

// Narrows the bar's span low..high on one axis to the run, the handle spanning
// handleLow..handleHigh.
void fitSliderBarAxis(int32& low, int32& high, int32 handleLow, int32 handleHigh, SliderBarRun run) {
    switch (run) {
    case SliderBarRun::kWhole:
        break;
    case SliderBarRun::kFromLow:
        high = handleLow;
        break;
    case SliderBarRun::kFromHigh:
        low = handleHigh;
        break;
    case SliderBarRun::kFromCentre: {
        // With a span of 0 to 100 the centre is 50. A handle at 20 to 30 gives a bar from 30 to
        // 50, and one at 70 to 80 gives 50 to 70. A handle at 45 to 55 leaves low at 55 and high
        // at 50, so no bar remains.
        const int32 centre = low + (high - low) / 2;
        if (handleLow < centre) {
            low = handleHigh;
            high = centre;
        } else {
            low = centre;
            high = handleLow;
        }
        break;
    }
    }
}

} // namespace

//------------------------------------------------------------------------------------------------
// Construction

USlider::USlider() : drag(new SliderDragState) {}

USlider::USlider(const URect& frame, uint32 style, UValue* value)
    : UControl(frame, nullptr, value, style), drag(new SliderDragState) {
    initialize();
}

USlider::USlider(const URect& frame, uint32 style, int32 initial, int32 min, int32 max)
    : UControl(frame, nullptr, nullptr, style), drag(new SliderDragState) {
    auto* own = new UIntValue(min, max);
    // Notifications are off while the starting number is set, so it isn't announced as a change.
    own->enableNotification(false);
    own->setValue(initial);
    own->enableNotification(true);
    setValue(own);
    // Drops the creation reference; from here the control keeps the value alive.
    own->release();
    initialize();
}

USlider::USlider(const URect& frame, uint32 style, int32 initial, int32 min, int32 max, int32 defaultValue)
    : UControl(frame, nullptr, nullptr, style), drag(new SliderDragState) {
    auto* own = new UIntDefValue(min, max, defaultValue);
    own->enableNotification(false);
    own->setValue(initial);
    own->enableNotification(true);
    setValue(own);
    own->release();
    initialize();
}

// The copy gets its own drag state, since that block is deleted by each slider's destructor.
USlider::USlider(const USlider& other)
    : UControl(other), valueBarColor(other.valueBarColor), valueBarHandleColor(other.valueBarHandleColor),
      valueBarBackColor(other.valueBarBackColor), handleSize(other.handleSize),
      cachedPosition(other.cachedPosition), modalTracking(other.modalTracking), tracking(other.tracking),
      drag(new SliderDragState) {
    // Goes through the setter so that the copy takes its own reference and is registered as a
    // dependent of the colour value.
    setColorValue(other.colorValue);
}

USlider::~USlider() {
    // A slider that goes while dragging leaves no idle registration behind.
    if (tracking) enableIdle(false);
    // Unregisters as a dependent as well as releasing, so the colour value doesn't keep a pointer
    // to a dead slider.
    setColorValue(nullptr);
    delete drag;
}

void USlider::initialize() {
    const uint32 style = getStyle();
    if (style & kLightStripMask)
        handleSize = std::min(getClientWidth(), getClientHeight());
    else
        handleSize = (style & kSmallHandleMask) ? kSliderSmallHandle : kSliderHandle;
    updateClientRect();
    // Measured again because the border has just shrunk the client area. A bordered strip of 20 by
    // 100 has a client area of 16 by 96, so its square handle is 16.
    if (style & kLightStripMask) handleSize = std::min(getClientWidth(), getClientHeight());
    cachedPosition = 0;
    modalTracking = (style & kMessageLoop) != 0;
    const UScheme* scheme = getScheme();
    sliderSchemeColor(scheme, kValueBarColor, valueBarColor);
    sliderSchemeColor(scheme, kValueBarHandleColor, valueBarHandleColor);
    sliderSchemeColor(scheme, kValueBarBackColor, valueBarBackColor);
}

void USlider::setHandleSize(int32 size) {
    // Negative sizes are ignored and the old size stays; zero is accepted.
    if (size < 0) return;
    handleSize = size;
    invalidate();
}

// Stores the colour without a redraw, as the two setters below do; it shows at the next paint.
void USlider::setBackColor(const UColor& color) {
    valueBarBackColor = color;
}

void USlider::setForeColor(const UColor& color) {
    valueBarColor = color;
}

void USlider::setHandleColor(const UColor& color) {
    valueBarHandleColor = color;
}

void USlider::setColorValue(UColorValue* newValue) {
    // Needed for more than speed: releasing and then referencing the same object could destroy it
    // in between.
    if (newValue == colorValue) return;
    if (colorValue) {
        colorValue->removeDependent(this);
        colorValue->release();
    }
    colorValue = newValue;
    if (colorValue) {
        colorValue->addRef();
        colorValue->addDependent(this);
    }
}

//------------------------------------------------------------------------------------------------
// Positions

float USlider::getDisplayPosition() const {
    // Display position and value position differ under `kInvert`: a value at 0.2 shows at 0.8.
    // Code that writes a display position back has to undo this flip.
    const float p = getValue()->plugGetNormalized();
    return (getStyle() & kInvert) ? 1.f - p : p;
}

bool USlider::isValueReversed() const {
    // The style flag overrules the value's own wish to be shown reversed.
    return !(getStyle() & kNoReverse) && (getValue()->getKind() & kReversedDisplay) != 0;
}

bool USlider::isReversed() const {
    const uint32 style = getStyle();
    const bool styleReversed =
        isVertical() ? (style & kVerticalSmallReversed) != 0 : (style & kHorizontalSmallReversed) != 0;
    // The two reasons are joined with "or", so a reversed style on a reversed value still reverses
    // once rather than cancelling out.
    return styleReversed || isValueReversed();
}

int32 USlider::getMouseMode() const {
    const uint32 style = getStyle();
    // Style bits win over the application-wide setting, in this order if several are set. The
    // setting is clamped, so an out-of-range number still gives a mode.
    if (style & kJump) return kModeJump;
    if (style & kTouch) return kModeTouch;
    if (style & kRelative) return kModeRelative;
    if (style & kRamp) return kModeRamp;
    return std::clamp<int32>(GApplication::sliderMode, kModeJump, kModeRelative);
}

int32 USlider::getHandleRect(URect& out, float position, int32* trackLength) const {
    const uint32 style = getStyle();
    const bool vertical = isVertical();
    const bool smallRamp = (style & kRamp) && (style & kSmallMask);
    // The travel of the handle's leading edge. It can be zero or negative when the view is no
    // longer than the handle, which callers that divide by it must check.
    const int32 length = (vertical ? getClientHeight() : getClientWidth()) - handleSize -
                         (smallRamp ? 2 * kSliderArrowZone : 0);
    const float travel = float(length) * position;
    float edge = 0;
    if (vertical)
        edge = isReversed() ? travel : float(length) - travel;
    else
        edge = isReversed() ? float(length) - travel : travel;
    // Rounds to the nearest pixel. With a width of 116 and a handle of 16 the travel is 100, so
    // position 0.25 puts the handle at 25 to 41; on a vertical track of the same size it starts at
    // 75.
    int32 lead = int32(std::floor(edge + 0.5f));
    // The travel already excludes both arrow zones; this moves it past the first one.
    if (smallRamp) lead += kSliderArrowZone;
    const int32 far = lead + handleSize;
    if (vertical)
        out.rect = FRect(0, lead, getClientWidth(), far);
    else
        out.rect = FRect(lead, 0, far, getClientHeight());
    if (trackLength) *trackLength = length;
    return far;
}

float USlider::positionFromPoint(const UPoint& point, int32 trackLength, int32 grabOffset, bool fine,
                                 float start) const {
    const uint32 style = getStyle();
    // Inverse of `getHandleRect`: x 33 with a grab offset of 8 on a travel of 100 gives 0.25. The
    // vertical case is flipped because y grows downwards while the minimum lies at the bottom.
    // `trackLength` must not be zero.
    float p = isVertical() ? 1.f - float(point.y - grabOffset) / float(trackLength)
                           : float(point.x - grabOffset) / float(trackLength);
    if ((style & kReversedMask) || isValueReversed()) p = 1.f - p;
    // Fine movement covers a tenth of the distance from the anchor: from 0.5, a raw 0.7 becomes
    // 0.52.
    if (fine) p = (p - start) / 10.f + start;
    // The pointer may be far outside the view during a drag, so the result is held at the ends.
    return sliderClamp(p);
}

bool USlider::getValueBarRect(const URect& handle, URect& out) const {
    uint32 style = getStyle();
    out.rect = FRect(0, 0, getClientWidth(), getClientHeight());
    if (style & kLightStripAuto) {
        // The automatic strip picks its form from the range: -1 to 1 grows from the centre, 0 to
        // 127 from the low end.
        const bool bipolar = getValue()->plugGetMinFloat() < 0.f && getValue()->plugGetMaxFloat() > 0.f;
        style |= bipolar ? kLightStripBilinear : kLightStripLinear;
    }
    // The forms exclude each other in this order: linear, linear-max, bilinear. With none of them
    // the bar covers the whole client area.
    const bool linear = (style & (kLightStripLinear | kPopup)) != 0;
    const bool linearMax = !linear && (style & kLightStripLinearMax);
    const bool bilinear = !linear && !linearMax && (style & kLightStripBilinear);
    const FRect& h = handle.rect;
    FRect& r = out.rect;
    const SliderBarRun run = linear      ? SliderBarRun::kFromLow
                             : linearMax ? SliderBarRun::kFromHigh
                             : bilinear  ? SliderBarRun::kFromCentre
                                         : SliderBarRun::kWhole;
    if (style & kHorizontalMask) {
        fitSliderBarAxis(r.left, r.right, h.left, h.right, run);
    } else if (style & kVerticalMask) {
        // The minimum lies at the bottom: a linear bar runs from the handle down, a linear-max
        // bar from the top to the handle.
        const SliderBarRun mirrored = run == SliderBarRun::kFromLow    ? SliderBarRun::kFromHigh
                                      : run == SliderBarRun::kFromHigh ? SliderBarRun::kFromLow
                                                                       : run;
        fitSliderBarAxis(r.top, r.bottom, h.top, linear ? h.top + handleSize : h.bottom, mirrored);
    }
    // False means there is nothing to fill, for example a horizontal linear bar whose handle
    // stands at the left end.
    return !r.isEmpty();
}

//------------------------------------------------------------------------------------------------
// Notifications and messages

void USlider::notify(CmObject* sender, int32 message) {
    // The colour value affects the look alone, so its messages stop here and don't reach the
    // control's handling of the main value.
    if (colorValue && sender == colorValue) {
        if (message == UValue::kChanged) invalidate();
        return;
    }
    if (sender == getValue()) {
        // Refreshed before the base class handles the message, so a paint that follows finds the
        // new position.
        if (message == UValue::kChanged && getValue()->plugIsEnabled()) cachedPosition = getDisplayPosition();
        if (message == UValue::kFlag2000000Changed && (getStyle() & kShowAutomatedState)) invalidate();
    }
    UControl::notify(sender, message);
}

int32 USlider::handleMessage(FMessage* message) {
    if (message->isMessage(UDesktop::kWheelMessage)) {
        const uint32 style = getStyle();
        const bool horizontalWheel = message->getInt(UDesktop::kWheelAxisKey) == 2;
        // Two cases are rewritten before the base class sees them: a sideways wheel over a
        // horizontal slider, and a wheel over a slider with a reversed style.
        if ((horizontalWheel && !isVertical()) || ((style & kReversedMask) && !(style & kNoReverse))) {
            FMessage resent(UDesktop::kWheelMessage);
            double distance = message->getFloat(UDesktop::kWheelDistanceKey);
            // A turn of the normal wheel changes sign for the reversed style, so 1 becomes -1. A
            // sideways turn keeps its sign and is passed on with axis 1 instead.
            if (!horizontalWheel) distance = -distance;
            resent.setFloat(UDesktop::kWheelDistanceKey, distance);
            resent.setInt(UDesktop::kWheelInvertedKey, message->getInt(UDesktop::kWheelInvertedKey));
            resent.setInt(UDesktop::kWheelAxisKey,
                          horizontalWheel ? 1 : message->getInt(UDesktop::kWheelAxisKey));
            return UControl::handleMessage(&resent);
        }
    }
    return UControl::handleMessage(message);
}

void USlider::attached(UView* parent) {
    UControl::attached(parent);
    // -1 marks "no cached position"; `drawSubViews` then asks the value itself.
    cachedPosition = getValue()->plugIsEnabled() ? getDisplayPosition() : -1.f;
}

void USlider::removed(UView* parent) {
    // Comes before the base call so that the edit is closed and the capture released while the
    // view is still attached.
    if (tracking) endTracking();
    UControl::removed(parent);
}

void USlider::updateClientRect() {
    const int32 b = (getStyle() & kBorder) ? kSliderBorder : 0;
    const FRect& frame = getFrameRect().rect;
    clientRect.rect = FRect(b, b, frame.getWidth() - b, frame.getHeight() - b);
}

//------------------------------------------------------------------------------------------------
// Mouse

bool USlider::fineModifiers() const {
    const UController* ui = UController::instance();
    // Compares for equality, so Shift together with another modifier doesn't count as fine.
    return ui && ui->getModifiers() == IMainLoop::kShift;
}

UPoint USlider::currentMouse() {
    UPoint point;
    getMouseLocation(point);
    return point;
}

// The reset of a key or a click: one begin-edit and end-edit around it (a value that brackets
// its own resets does so itself).
static void sliderResetToDefault(UValue* value) {
    // A value that opens its own edit would otherwise be bracketed twice for one reset.
    const bool ownBrackets = value->hasBracketedEdits();
    if (!ownBrackets) value->beginEdit();
    value->plugResetToDefault();
    if (!ownBrackets) value->endEdit(true);
}

bool USlider::onMouseDown(const UPoint& where) {
    UValue* value = getValue();
    // A press during a running drag or on a disabled value is reported as handled, so it goes no
    // further.
    if (tracking || !value->plugIsEnabled()) return true;
    if (isResetClick()) {
        sliderResetToDefault(value);
        return true;
    }
    UController* ui = UController::instance();
    const int32 modifiers = ui ? ui->getModifiers() : 0;
    const bool alt = (modifiers & IMainLoop::kAlt) != 0;
    const uint32 style = getStyle();
    if (style & kPopup) {
        openPopup();
        return true;
    }

    // Listeners to the edit may drop the slider in mid-gesture. Every return from here on must
    // release this reference.
    addRef();
    SliderDragState& d = *drag;
    const bool vertical = isVertical();
    const bool smallRamp = (style & kRamp) && (style & kSmallMask);
    const float position = getDisplayPosition();
    getHandleRect(d.handleRect, position, &d.trackLength);
    d.inHandle = d.handleRect.rect.pointInside(where.toPoint());
    // Here a press beside the handle is reported as not handled, and nothing has been started yet
    // that would need undoing.
    if ((style & kMouseTransparent) && !d.inHandle) {
        release();
        return false;
    }

    d.mode = getMouseMode();
    // On a small ramp only the arrow zones creep; a press between them jumps to the pointer.
    if (d.mode == kModeRamp && smallRamp) {
        FRect middle(0, 0, getClientWidth(), getClientHeight());
        if (vertical)
            middle.inset(0, kSliderArrowZone);
        else
            middle.inset(kSliderArrowZone, 0);
        if (middle.pointInside(where.toPoint())) d.mode = kModeJump;
    }
    // Touch mode needs the handle itself, so a press beside it is swallowed without effect. Alt
    // lifts this rule, and so does a handle of 4 pixels or less, which would be hard to hit.
    if (d.mode == kModeTouch && !alt && handleSize > 4 && !d.inHandle) {
        release();
        return true;
    }

    const int32 lead = vertical ? d.handleRect.rect.top : d.handleRect.rect.left;
    d.grabOffset = handleSize / 2;
    d.clickOffset = (vertical ? where.y : where.x) - lead;
    // A press inside the handle keeps its exact offset, so the handle doesn't jump under the
    // pointer. A press outside uses the handle's middle: with a handle of 16 that is 8 when
    // vertical and 7 when horizontal.
    if (d.inHandle) d.grabOffset = d.clickOffset;
    if (!vertical && !d.inHandle) d.grabOffset -= 1;
    d.lastPoint = where;
    if (d.mode == kModeRelative) {
        if (d.inHandle) {
            d.mode = kModeTouch;
        } else {
            // A relative drag acts as if the handle's middle had been pressed. With the handle
            // starting at 20, size 16 and a press at 90, the offset is 90 - 20 - 8 = 62, and the
            // remembered point is 28.
            d.clickOffset -= handleSize / 2;
            d.inHandle = true;
            d.lastPoint = UPoint(where.x - d.clickOffset, where.y - d.clickOffset);
        }
    }
    // Pixels are counted from the client's edge but the travel starts 12 further in, so an offset
    // of 8 becomes 20.
    if (smallRamp) d.grabOffset += kSliderArrowZone;

    d.startPosition = d.lastPosition = position;
    d.hasDefault = false;
    float defaultValue = 0;
    const float minimum = value->plugGetMinFloat();
    const float maximum = value->plugGetMaxFloat();
    // The range check avoids a division by zero. A default of 50 in a range of 0 to 200 gives
    // position 0.25.
    if (value->plugGetDefaultFloat(&defaultValue) && maximum - minimum > 0) {
        d.hasDefault = true;
        d.defaultPosition = (defaultValue - minimum) / (maximum - minimum);
    }

    // In ramp mode a press on the handle, or one with Alt, drags instead.
    d.rampActive = !alt && d.mode == kModeRamp && !d.handleRect.rect.pointInside(where.toPoint());
    if (d.rampActive) {
        d.rampPosition = isValueReversed() ? 1.f - position : position;
        float step = kRampFineStep;
        // Below the handle on a vertical track, or left of it on a horizontal one, means towards
        // the low end.
        const bool before = vertical ? where.y > d.handleRect.rect.bottom : where.x < d.handleRect.rect.left;
        if (before) step = -step;
        d.fineStep = step;
        d.coarseStep = 3.f * step;
        if (!value->isTypeOf("UFloatValue") && maximum - minimum > 0) {
            // A value that isn't a float must move by at least one unit, or small steps could be
            // rounded away. In a range of 0 to 10 the least step is 0.1; the direction is kept.
            const float least = 1.f / (maximum - minimum);
            if (std::fabs(d.fineStep) < least) d.fineStep = std::copysign(least, step);
            if (std::fabs(d.coarseStep) < least) d.coarseStep = std::copysign(least, step);
        }
        d.firstStepPending = true;
        d.stepInterval = kRampFirstInterval;
        d.lastStepTick = d.lastTick = UController::getTickCount();
    }

    // Opens the one edit of the gesture. `runModalTracking` or `endTracking` closes it, and each
    // also undoes the `raise` below.
    value->beginEdit();
    d.windows.raise(*this);

    if (!modalTracking) {
        d.windows.capture(*this);
        // Must be set before the first step, because `endTracking` does nothing without it and the
        // edit would stay open.
        tracking = true;
        // Idle calls pace the ramp and also notice a button that came up without a mouse-up event.
        enableIdle(true);
        if (d.rampActive) {
            if (!rampStep()) endTracking();
        } else {
            dragStep();
        }
    } else {
        runModalTracking();
    }
    release();
    return true;
}

void USlider::runModalTracking() {
    SliderDragState& d = *drag;
    UController* ui = UController::instance();
    // At least one step runs even if the button is already up, so a quick click still takes
    // effect. `tracking` stays false here, so the event handlers leave this drag alone.
    do {
        if (d.rampActive) {
            if (!rampStep()) break;
        } else {
            dragStep();
        }
        // Lets pending events, such as the repaint of the moved handle, through while this loop
        // holds control.
        if (ui) ui->flushEvents();
    } while (isMouseStillDown());
    getValue()->endEdit(true);
    d.windows.restore(*this);
}

void USlider::dragStep() {
    SliderDragState& d = *drag;
    UPoint point = currentMouse();
    // Moves the pointer by the offset found at the press, so the handle follows the distance moved
    // rather than the place.
    if (d.mode == kModeRelative) point = UPoint(point.x - d.clickOffset, point.y - d.clickOffset);
    const bool vertical = isVertical();
    // No movement along the track means no change, so a plain click on the handle leaves the value
    // as it is. A press outside the handle isn't stopped here, as it has to move the value at
    // once.
    if (d.inHandle && (vertical ? point.y == d.lastPoint.y : point.x == d.lastPoint.x)) return;
    d.lastPoint = point;
    // A track no longer than the handle has no position to follow: the value stays.
    if (d.trackLength <= 0) return;
    const bool fine = fineModifiers();
    float p = positionFromPoint(point, d.trackLength, d.grabOffset, fine, d.startPosition);
    if (d.hasDefault) {
        // One pixel covers a range of values, so the default could fall between two pixels and be
        // unreachable. On a travel of 100, pixels at 0.25 and 0.26 enclose a default of 0.255,
        // which is then written exactly.
        const float next = positionFromPoint(UPoint(point.x + 1, point.y + 1), d.trackLength, d.grabOffset,
                                             fine, d.startPosition);
        const float low = std::min(p, next);
        const float high = std::max(p, next);
        if (d.defaultPosition > low && d.defaultPosition < high) p = d.defaultPosition;
    }
    // The anchor follows each normal step, so pressing Shift in mid-drag carries on from the
    // current position without a jump.
    if (!fine) d.startPosition = p;
    if (p != d.lastPosition) {
        // `p` is a display position, so the inverted style is undone before writing.
        getValue()->plugSetNormalizedWith((getStyle() & kInvert) ? 1.f - p : p, true);
        d.lastPosition = p;
    }
}

bool USlider::rampStep() {
    SliderDragState& d = *drag;
    const uint32 now = UController::getTickCount();
    // The unsigned difference read as signed stays right when the 32-bit tick counter wraps.
    // `lastTick` is the time of the previous call, so a step falls due one call after the interval
    // has passed.
    if (!d.firstStepPending && !(int32(d.lastTick - d.lastStepTick) > d.stepInterval)) {
        d.lastTick = now;
        return true;
    }
    const UPoint mouse = currentMouse();
    const FRect& h = d.handleRect.rect;
    const bool up = d.fineStep > 0;
    // The ramp ends when the handle has reached the pointer, whichever side it came from. False
    // tells the caller to finish the gesture.
    bool reached = false;
    if (isVertical())
        reached = up ? mouse.y > h.bottom - d.grabOffset : mouse.y <= h.bottom - d.grabOffset;
    else
        reached = up ? mouse.x < h.left + d.grabOffset : !(mouse.x < h.left + d.grabOffset);
    if (reached) return false;

    // Shift selects the small step; the normal one is three times as large, unless the one-unit
    // minimum raised either.
    d.rampPosition = sliderClamp(d.rampPosition + (fineModifiers() ? d.fineStep : d.coarseStep));
    // Goes back from track direction to display position, then from display position to the
    // value's own scale.
    float written = isValueReversed() ? 1.f - d.rampPosition : d.rampPosition;
    if (getStyle() & kInvert) written = 1.f - written;
    getValue()->plugSetNormalizedWith(written, true);

    d.lastPoint = mouse;
    if (d.firstStepPending) {
        d.firstStepPending = false;
    } else {
        // The first wait, counted from the press, uses the longer-lived starting interval; after
        // the second step the repeat interval applies.
        d.stepInterval = kRampInterval;
        d.lastStepTick = d.lastTick;
    }
    // Reads the position back from the value, which may have rounded what was written, so the test
    // against the pointer uses the handle's real place.
    getHandleRect(d.handleRect, getDisplayPosition(), &d.trackLength);
    d.lastTick = now;
    return true;
}

void USlider::endTracking() {
    if (!tracking) return;
    SliderDragState& d = *drag;
    enableIdle(false);
    // Cleared before the window calls below, so a call that comes back here from one of them
    // returns at the top and the edit is closed once.
    tracking = false;
    d.rampActive = false;
    d.windows.releaseCapture();
    d.windows.restore(*this);
    getValue()->endEdit(true);
}

bool USlider::onMouseUp(const UPoint& where) {
    if (!tracking) return UControl::onMouseUp(where);
    endTracking();
    return true;
}

bool USlider::onMouseMove(const UPoint& where) {
    if (!tracking) return UControl::onMouseMove(where);
    // Ramp steps are left to `onIdle`, so moving the mouse doesn't speed them up.
    if (!drag->rampActive) dragStep();
    return true;
}

bool USlider::onMouseExit(const UPoint&) {
    return !tracking;
}

void USlider::onIdle(int64) {
    if (!tracking) return;
    // Ends the drag even when the mouse-up event never reached this view.
    if (!isMouseStillDown()) {
        endTracking();
        return;
    }
    if (drag->rampActive && !rampStep()) endTracking();
}

void USlider::openPopup() {
    URect client;
    getClientSize(client);
    UPoint at;
    int32 flags = UPopupSlider::kHorizontal;
    if (isVertical()) {
        at = UPoint(client.rect.right + 10, client.rect.top + client.rect.getHeight() / 2);
        flags = UPopupSlider::kVertical;
    } else {
        // The popup opens centred 5 pixels below a horizontal slider; a vertical one gets it 10
        // pixels to the right at half height. Both points are client coordinates until the
        // conversion below.
        at = UPoint(client.rect.left + client.rect.getWidth() / 2, client.rect.bottom + 5);
    }
    clientToScreen(at);
    UPopupSlider::open(this, at, getValue(), flags);
}

//------------------------------------------------------------------------------------------------
// Keys

bool USlider::onKeyDown(const UKeyCode& key) {
    UValue* value = getValue();
    // A disabled slider swallows every key, so none reaches the base class.
    if (!value->plugIsEnabled()) return true;
    if (key.modifiers != 0 || !isFocusable()) return UControl::onKeyDown(key);
    switch (key.virtualKey) {
    case UKeyCode::kSpace:
        sliderResetToDefault(value);
        return true;
    case UKeyCode::kEnd:
        // End and Home write the ends of the value's own scale, without regard to an inverted or
        // reversed display.
        value->plugSetNormalizedWith(0.f, true);
        return true;
    case UKeyCode::kHome:
        value->plugSetNormalizedWith(1.f, true);
        return true;
    case UKeyCode::kLeft:
    case UKeyCode::kDown:
        value->decrement();
        return true;
    case UKeyCode::kUp:
    case UKeyCode::kRight:
        value->increment();
        return true;
    case UKeyCode::kPageUp:
        // Ten single steps, each going through the value's own stepping, so its limits apply to
        // every one.
        for (int32 i = 0; i < 10; ++i) value->increment();
        return true;
    case UKeyCode::kPageDown:
        for (int32 i = 0; i < 10; ++i) value->decrement();
        return true;
    default:
        return UControl::onKeyDown(key);
    }
}

//------------------------------------------------------------------------------------------------
// Drawing

bool USlider::drawFrame(const URect& update) {
    if (getStyle() & kBorder) {
        UDrawPort port(this);
        // The border lies outside the client area, so it has to be painted in frame coordinates.
        port.setFrameOrigin();
        URect frame;
        getFrameSize(frame);
        if (const UBrush* brush = getBackgroundBrush(this)) port.setBrush(*brush);
        port.fillRect(frame);
        if (UScheme* scheme = getScheme()) scheme->drawElement(port, frame, UScheme::kPlainFrame, nullptr);
    }
    return UControl::drawFrame(update);
}

bool USlider::drawSubViews(const URect& update) {
    {
        // The inner block ends the life of this port before the base class draws the child views.
        UDrawPort port(this);
        drawTrack(port, update);
        // A disabled slider shows its track without a handle.
        if (getValue()->plugIsEnabled()) {
            URect handle;
            getHandleRect(handle, cachedPosition < 0 ? getDisplayPosition() : cachedPosition);
            drawHandle(port, handle);
        }
    }
    return UView::drawSubViews(update);
}

void USlider::drawTrack(UDrawDevice& port, const URect& update) {
    const uint32 style = getStyle();
    if (style & kNoBackground) return;
    const URect client(FRect(0, 0, getClientWidth(), getClientHeight()));
    UScheme* scheme = getScheme();
    if (style & kLightStripMask) {
        // The outline needs the origin switched to the frame, which `UDrawPort` offers; other
        // devices get the fill alone.
        if (auto* drawPort = dynamic_cast<UDrawPort*>(&port)) {
            drawPort->setFrameOrigin();
            URect frame;
            getFrameSize(frame);
            port.setPen(UPen(scheme ? scheme->getColor(kSliderFramePenColor) : UColor(uint32(0xFF000000))));
            port.frameRect(frame);
            // The fill below uses client coordinates, so the origin has to be set back first.
            drawPort->restoreViewOrigin();
        }
        port.setBrush(UBrush(valueBarBackColor));
        port.fillRect(client);
        return;
    }
    if (style & kVolume) {
        const FRect r(3, 1, client.rect.right - 3, client.rect.bottom - 3);
        UPolygon wedge;
        sliderAddPoint(wedge, r.left, r.bottom);
        sliderAddPoint(wedge, r.right, r.bottom);
        sliderAddPoint(wedge, r.right, r.top);
        port.setStandardBrush(kSliderWedgeBrush);
        port.fillPolygon(wedge);
        port.setStandardPen(kSliderWedgeEdgePen);
        port.moveTo(UPoint(r.left, r.bottom));
        port.lineTo(UPoint(r.right, r.bottom));
        port.lineTo(UPoint(r.right, r.top));
        port.setStandardPen(kSliderWedgeSlopePen);
        port.lineTo(UPoint(r.left, r.bottom));
        return;
    }
    const UBrush* background = getBackgroundBrush(this);
    if (background) port.setBrush(*background);
    port.fillRect(update);
    const bool vertical = isVertical();
    const bool smallRamp = (style & kRamp) && (style & kSmallMask);
    FRect groove = client.rect;
    const int32 cross = vertical ? groove.getWidth() : groove.getHeight();
    // Leaves a thin groove in the middle: a breadth of 20 gives 9 on each side and a groove of 2,
    // a breadth of 21 a groove of 3.
    const int32 across = cross / 2 - 1;
    // Half a handle at each end, so the groove spans the path of the handle's middle.
    int32 startInset = handleSize / 2;
    int32 endInset = handleSize / 2;
    if (smallRamp) {
        startInset += 6;
        endInset += 7;
    }
    if (vertical)
        groove.inset(across, startInset, across, endInset);
    else
        groove.inset(startInset, across, endInset, across);
    if (scheme && !groove.isEmpty())
        scheme->drawEdge(port, URect(FRect(groove.left, groove.top, groove.right - 1, groove.bottom - 1)),
                         true);
    if (!smallRamp) return;
    // The arrow zones: a triangle near each end, pointing outwards.
    const float luminance = background ? background->getColor().getLuminance() : 1.f;
    // The arrows contrast with the background; with no brush it counts as light.
    const int32 arrowColor = luminance > 0.5f ? 0 : 1;
    // A breadth of 20 gives arrows 8 wide and 4 high. On a horizontal slider the first has its tip
    // at x 3 and its base at x 7, from y 6 to 14.
    const int32 base = cross * 2 / 5;
    const int32 height = cross / 5;
    const int32 middle = cross / 2;
    const int32 extent = vertical ? client.rect.getHeight() : client.rect.getWidth();
    auto arrow = [&](int32 tip, int32 direction) {
        UPolygon triangle;
        if (vertical) {
            sliderAddPoint(triangle, middle, tip);
            sliderAddPoint(triangle, middle - base / 2, tip + direction * height);
            sliderAddPoint(triangle, middle + base / 2, tip + direction * height);
        } else {
            sliderAddPoint(triangle, tip, middle);
            sliderAddPoint(triangle, tip + direction * height, middle - base / 2);
            sliderAddPoint(triangle, tip + direction * height, middle + base / 2);
        }
        port.setStandardBrush(arrowColor);
        port.setStandardPen(arrowColor);
        port.fillPolygon(triangle);
        port.framePolygon(triangle);
    };
    arrow(vertical ? 2 : 3, 1);
    arrow(extent - 4, -1);
}

void USlider::drawHandle(UDrawDevice& port, const URect& handle) {
    const uint32 style = getStyle();
    UScheme* scheme = getScheme();
    if (style & kLightStripMask) {
        UColor colour;
        const bool coloured = colorValue && colorValue->getColor(colour);
        URect bar;
        // The bar is skipped when empty, but the handle is still drawn.
        if (getValueBarRect(handle, bar)) {
            port.setBrush(UBrush(coloured ? colour : valueBarColor));
            port.fillRect(bar);
        }
        port.setBrush(UBrush(coloured ? sliderLighter(colour) : valueBarHandleColor));
        port.fillRect(handle);
        return;
    }
    if (scheme) {
        port.setBrush(*scheme->getBrush(0));
        port.fillRect(handle);
        scheme->drawElement(port, handle, UScheme::kButton, nullptr);
    }
    if ((style & kVolume) || !scheme) return;
    // Grip lines across the track.
    FRect grip = handle.rect;
    grip.inset(2, 2, 3, 3);
    const bool vertical = isVertical();
    // Each pair takes 3 pixels: a dark line, a light line and a gap. A handle of 16 gets 4 pairs
    // and one of 10 gets 2.
    const int32 pairs = (handleSize - 2) / 3;
    for (int32 i = 0; i < pairs; ++i) {
        const int32 at = (vertical ? grip.top : grip.left) + 3 * i;
        // Stops before a pair whose second line would fall outside the grip area.
        if ((vertical ? at + 1 >= grip.bottom : at + 1 >= grip.right)) break;
        for (int32 line = 0; line < 2; ++line) {
            port.setPen(scheme->getPen(line == 0 ? kSliderGripDarkPen : kSliderGripLightPen));
            if (vertical) {
                port.moveTo(UPoint(grip.left, at + line));
                port.lineTo(UPoint(grip.right, at + line));
            } else {
                port.moveTo(UPoint(at + line, grip.top));
                port.lineTo(UPoint(at + line, grip.bottom));
            }
        }
    }
}
