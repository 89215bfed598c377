/*
 * Maps seconds to pixels as offset + seconds * pixelsPerSecond and back: with offset 6 and 10
 * pixels a second, 2.55 seconds is pixel 31, which maps back to 2.5.
 */
#include "sequencer/editors/time/ptimescale.h"

#include <algorithm>
#include <cmath>
#include <limits>

void PTimeScale::setPixelsPerSecond(double pixels) {
    if (std::isnan(pixels)) return;
    pixelsPerSecond = std::clamp(pixels, kMinPixelsPerSecond, kMaxPixelsPerSecond);
}

int32 PTimeScale::secondsToPixel(double seconds) const {
    const double pixel = std::floor(offset + seconds * pixelsPerSecond);
    constexpr double kLow = std::numeric_limits<int32>::min();
    constexpr double kHigh = std::numeric_limits<int32>::max();
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(pixel)) return offset;
    return static_cast<int32>(std::clamp(pixel, kLow, kHigh));
}

double PTimeScale::pixelToSeconds(int32 pixel) const {
    return (static_cast<double>(pixel) - offset) / pixelsPerSecond;
}
