#include "sequencer/ui/graphics/filters/adjusthslfilter.h"

#include "sequencer/ui/graphics/graphics.h"

#include <algorithm>
#include <cmath>

namespace {

// An angle brought into 0..360 by whole turns. Angles far outside (a hue parameter nobody
// checked) are first cut by fmod, so that the turns never take long.
double wrapDegrees(double angle) {
    if (angle < -3600 || angle > 3600) angle = std::fmod(angle, 360.0);
    while (angle < 0) angle += 360;
    while (angle > 360) angle -= 360;
    return angle;
}

// One channel of HSL turned back into RGB: p and q from lightness and saturation, x the
// channel's angle in 0..360.
double channelValue(double p, double q, double x) {
    if (x < 60) return p + (q - p) * x / 60;
    if (x < 180) return q;
    if (x < 240) return p + (q - p) * (240 - x) / 60;
    return p;
}

// A channel in 0..1 as a byte; what is not a number (from parameters that are not) gives 0.
uint32 toByte(double value) {
    return filterpixels::lowByte(value * 255);
}

} // namespace

void AdjustHSLFilter::initParameters() {
    addFloatParameter(kHueOffset, 0.5);
    addFloatParameter(kSaturationShift, 0.5);
    addFloatParameter(kLuminanceShift, 0.5);
}

void AdjustHSLFilter::render() {
    Graphics::IBitmap* source = getSourceBitmap();
    if (!source) return;
    const double hue = (findFloat(kHueOffset) - 0.5) * 360;
    const double lum = (findFloat(kLuminanceShift) - 0.5) * 200;
    const double sat = (findFloat(kSaturationShift) - 0.5) * 200;
    if (hue == 0 && lum == 0 && sat == 0) {
        // Nothing changes: the source itself is the result.
        source->addRef();
        setResult(source);
        return;
    }
    setResult(createResultBitmap());
    if (!getResult()) return;

    saturationMultiplier = std::clamp(sat / 100, -1.0, 1.0) + 1;
    const double truncated = std::trunc(lum);
    const int32 direction = truncated > 0 ? 1 : (truncated < 0 ? -1 : 0);
    const double k = std::clamp(direction * lum / 100, 0.0, 1.0) * 0.5 + 1;
    const double e = std::pow(k, 2);
    for (int32 i = 0; i < 256; i++) {
        if (direction < 0) {
            const double m = i / 255.0;
            const double o = (1 - m) * 0.9 + 0.1;
            curve[i] = m + (o - std::pow(o, 1 / e));
        } else {
            const double l = i / 255.0;
            const double m = 1 - l;
            curve[i] = l + (m - std::pow(m, e));
        }
    }

    UBitmapAccessor from(source, UBitmapAccessor::kReadPremultiplied);
    UBitmapAccessor to(getResult(), UBitmapAccessor::kWritePremultiplied);
    walkPixels(from, to, [&](const uint8* in, uint8* out) {
        const uint32 pixel = from.readPixel(in);
        if (pixel == 0) {
            to.writePixel(out, 0);
            return;
        }
        const double r = (pixel >> 16 & 0xFF) * 0.0039215686;
        const double g = (pixel >> 8 & 0xFF) * 0.0039215686;
        const double b = (pixel & 0xFF) * 0.0039215686;
        const double high = std::max({r, g, b}), low = std::min({r, g, b});
        const double lightness = (high + low) * 0.5;
        double h = 0, s = 0;
        if (high != low) {
            const double c = high - low;
            s = lightness <= 0.5 ? c / (high + low) : c / (2 - c);
            if (r == high)
                h = (g - b) / c;
            else if (g == high)
                h = (b - r) / c + 2;
            else
                h = (r - g) / c + 4;
            h *= 0.16666666667;
            if (h < 0) h += 1;
        }
        const double newLightness = curve[int32(lightness * 255) & 0xFF];
        const double newSaturation = std::clamp(s * saturationMultiplier, 0.0, 1.0);
        double red = newLightness, green = newLightness, blue = newLightness;
        if (newSaturation != 0) {
            const double q = newLightness < 0.5 ? (newSaturation + 1) * newLightness
                                                : newSaturation + newLightness - newSaturation * newLightness;
            const double p = 2 * newLightness - q;
            const double angle = h * 360 + hue;
            red = channelValue(p, q, wrapDegrees(angle + 120));
            green = channelValue(p, q, wrapDegrees(angle));
            blue = channelValue(p, q, wrapDegrees(angle - 120));
        }
        // A premultiplied colour never exceeds its alpha.
        const uint32 alpha = std::max(pixel >> 24, toByte(std::max({red, green, blue})));
        to.writePixel(out, alpha << 24 | toByte(red) << 16 | toByte(green) << 8 | toByte(blue));
    });
}
