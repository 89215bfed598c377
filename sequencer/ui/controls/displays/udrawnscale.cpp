/*
 * Turns a normalised value into a pixel length snapped to the step, and builds the value position,
 * the bar's two parts and the peak mark on that one calculation, so that they agree. The mouse
 * loop goes the other way, from a pixel to an integer in the value's range, and sets it inside one
 * edit. The peak value is a plain pointer that relies on the dependency: notify() drops it when
 * the value goes away, otherwise the destructor ends the dependency.
 */
#include "sequencer/ui/controls/displays/udrawnscale.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>

CMOBJECT_REGISTER(UDrawnScale, UControl, 0)

namespace {

// Palette entries of the lit and the dark part.
constexpr int32 kLitColor = 16;
constexpr int32 kDarkColor = 0;
// The value flag that turns the mouse direction round.
constexpr uint32 kInverted = 0x4;
// The fine movement while the modifier is held.
constexpr int32 kFineDivisor = 10;

} // namespace

UDrawnScale::UDrawnScale() = default;

UDrawnScale::UDrawnScale(const URect& size, UValue* value, uint32 style)
    : UDrawnScale(size, value, nullptr, style) {}

UDrawnScale::UDrawnScale(const URect& size, UValue* value, UValue* peakValue, uint32 style)
    : UControl(size, nullptr, value, style) {
    dependOn(peakValue);
}

UDrawnScale::UDrawnScale(const UDrawnScale& other) : UControl(other), step(other.step) {
    dependOn(other.peakValue);
}

UDrawnScale::~UDrawnScale() {
    if (peakValue) peakValue->removeDependent(this);
}

void UDrawnScale::dependOn(UValue* peak) {
    peakValue = peak;
    if (peakValue) peakValue->addDependent(this);
}

float UDrawnScale::getNormalizedValue() const {
    return getValue()->plugGetNormalized();
}

float UDrawnScale::getNormalizedPeak() const {
    return peakValue ? peakValue->plugGetNormalized() : 0.0f;
}

// Rounds down twice, first to a whole pixel and then to the step: 0.75 of 150 pixels is 112.5, cut
// to 112, and a step of 10 gives 110.
int32 UDrawnScale::snappedLength(float v, int32 pixels) const {
    return snap(static_cast<int32>(v * static_cast<float>(pixels)));
}

int32 UDrawnScale::positionIn(int32 width, int32 height) const {
    const float v = getNormalizedValue();
    if (getStyle() & kVertical) return height - snappedLength(v, height);
    return snappedLength(v, width);
}

int32 UDrawnScale::getValuePosition() {
    return positionIn(getClientWidth(), getClientHeight());
}

FRect UDrawnScale::peakRect(int32 width, int32 height) {
    if (!peakValue) return FRect();
    peakPosition = getNormalizedPeak();
    if (peakPosition <= 0.0f) return FRect();
    if (getStyle() & kVertical) {
        const int32 top = height - snappedLength(peakPosition, height);
        return FRect(0, top, width, std::min(top + step, height));
    }
    const int32 left = snappedLength(peakPosition, width);
    return FRect(left, 0, std::min(left + step, width), height);
}

// Both parts share one edge, so there is no gap between them. A vertical bar 100 high at 0.75 with
// step 10 is lit from row 30 to 100 and dark from 0 to 30; restRight counts only for horizontal
// bars.
void UDrawnScale::splitBar(int32 width, int32 height, int32 restRight, FRect& lit, FRect& rest) const {
    const float v = getNormalizedValue();
    if (getStyle() & kVertical) {
        const int32 q = snappedLength(v, height);
        lit = FRect(0, height - q, width, height);
        rest = FRect(0, 0, width, height - q);
    } else {
        const int32 p = snappedLength(v, width);
        lit = FRect(0, 0, p, height);
        rest = FRect(p, 0, restRight, height);
    }
}

bool UDrawnScale::draw(const URect&) {
    const int32 width = getClientWidth();
    const int32 height = getClientHeight();
    FRect lit;
    FRect dark;
    splitBar(width, height, width, lit, dark);
    UDrawPort port(this);
    if (!lit.isEmpty()) {
        port.setStandardBrush(kLitColor);
        port.fillRect(URect(lit));
    }
    if (!dark.isEmpty()) {
        port.setStandardBrush(kDarkColor);
        port.fillRect(URect(dark));
    }
    const FRect peak = peakRect(width, height);
    if (!peak.isEmpty()) {
        port.setStandardBrush(kLitColor);
        port.fillRect(URect(peak));
    }
    return true;
}

void UDrawnScale::notify(CmObject* sender, int32 message) {
    UControl::notify(sender, message);
    if (!peakValue || sender != peakValue) return;
    if (message == UValue::kChanged) {
        redraw();
    } else if (message == UValue::kDestroyed) {
        // The pointer is cleared as well, or the destructor and the next draw would use a value
        // that is gone.
        peakValue->removeDependent(this);
        peakValue = nullptr;
    }
}

int32 UDrawnScale::handleMessage(FMessage* message) {
    if (message && message->isMessage(UDesktop::kWheelMessage)) return 1;
    return UControl::handleMessage(message);
}

bool UDrawnScale::onMouseDown(const UPoint& where) {
    UValue* value = getValue();
    const uint32 style = getStyle();
    if (!(style & kInteractive) || !value->plugIsEnabled()) return UControl::onMouseDown(where);

    const bool vertical = (style & kVertical) != 0;
    const int64 minimum = value->getMin();
    // Held in 64 bits, as a value spanning all of int32 has a range of 4294967295, and the loop
    // multiplies the range by pixel counts.
    const int64 range = int64(value->getMax()) - minimum;
    const int64 length = vertical ? getClientHeight() : getClientWidth();
    // A scale without length has no position to follow.
    if (length <= 0) return true;
    const bool inverted = value->hasFlag(kInverted);
    int64 anchor = int64(value->getValue()) - minimum;

    // The loop may run the idle step, which could close the window holding the scale, and the
    // value may be replaced meanwhile: both stay alive until the edit ends.
    addRef();
    value->addRef();
    value->beginEdit();
    UController* ui = UController::instance();
    int32 last = value->getValue();
    UPoint point = where;
    do {
        int64 pos;
        if (vertical) {
            pos = inverted ? ((point.y + 1) * range) / length : ((length - point.y) * range) / length;
        } else {
            // Doubling, adding 1 and halving as an integer rounds to the nearest step: x 37 of 100
            // over a range of 10 gives 8.4, cut to 8, then 4.
            pos = static_cast<int64>(double(point.x) / double(length) * double(range * 2) + 1.0) / 2;
            if (inverted) pos = range - pos;
        }
        const bool fine = ui && (ui->getModifiers() & UController::kShift) != 0;
        // The anchor stands still while Shift is held, so the movement is not added again on each
        // pass. With the anchor at 40, a pointer at 90 gives 45.
        if (fine) pos = (pos - anchor) / kFineDivisor + anchor;
        // A pointer outside the client pushes pos past the range, so the sum is brought into int32
        // before the cast.
        const int64 wanted = std::clamp<int64>(pos + minimum, INT32_MIN, INT32_MAX);
        const int32 result = value->limitValue(static_cast<int32>(wanted));
        if (!fine) anchor = int64(result) - minimum;
        if (result != last) {
            value->setValueWith(result, true);
            last = result;
        }
        getMouseLocation(point);
        if (ui) ui->idle();
    } while (isMouseStillDown());
    // The local pointer ends the edit on the value that began it, even if the control has another
    // by now. The scale's own reference goes last, since that release may destroy it.
    value->endEdit(true);
    value->release();
    release();
    return true;
}
