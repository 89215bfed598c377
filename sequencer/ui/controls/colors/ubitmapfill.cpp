/*
 * Paints one colour into a bitmap's pixels through `colorize` and tiles that bitmap when drawn,
 * with the opacity kept apart as the bitmap's alpha. `fill` does the painting and counts it, and
 * both `setColor` and `skinChanged` go through it. `setColor` also updates the stored colour,
 * which `skinChanged` leaves alone.
 */
#include "sequencer/ui/controls/colors/ubitmapfill.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(UBitmapFill, UBitmap, 0)
CMOBJECT_REGISTER(USkinBitmapFill, UBitmapFill, 0)

namespace {

// Every pixel becomes the colour (the plain mode of colorize).
constexpr int32 kPlainFill = 0;

} // namespace

UBitmapFill::UBitmapFill() = default;

UBitmapFill::UBitmapFill(int32 width, int32 height, const UColor& colour, double opacity)
    : UBitmap(UPoint(width, height), 0), fillColor(colour) {
    fill(colour);
    setOpacity(opacity);
}

// The fill count is not taken over: a copy starts at 0 although it has the other's colour.
UBitmapFill::UBitmapFill(const UBitmapFill& other) : UBitmap(other), fillColor(other.fillColor) {
    setAlpha(other.getAlpha());
}

void UBitmapFill::fill(const UColor& colour) {
    colorize(colour, kPlainFill);
    ++fillCount;
}

void UBitmapFill::setColor(const UColor& colour) {
    if (colour == fillColor) return;
    fillColor = colour;
    fill(colour);
}

double UBitmapFill::setOpacity(double opacity) {
    setAlpha(std::clamp(opacity, 0.0, 1.0));
    return getAlpha();
}

void UBitmapFill::draw(UDrawDevice& port, const URect& rect, const URect& clip) {
    port.drawBitmapTiled(this, rect, clip, URect());
}

void UBitmapFill::draw(UDrawDevice& port, const URect& rect) {
    draw(port, rect, rect);
}

USkinBitmapFill::USkinBitmapFill() = default;

USkinBitmapFill::USkinBitmapFill(int32 width, int32 height, const char8* colorName, uint32 fallbackColor,
                                 double opacity)
    : UBitmapFill(width, height, UColor(fallbackColor), opacity), colorName(colorName ? colorName : ""),
      fallback(fallbackColor) {
    // The base constructor has already painted the fallback colour, so this is the second fill.
    skinChanged();
}

void USkinBitmapFill::skinChanged() {
    fill(UColor(colorName.c_str(), UColor(fallback)));
}
