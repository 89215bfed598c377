// `PTimeScale`: the horizontal mapping of a time view between project seconds and pixels. Time 0
// lies `offset` pixels from the left edge; `pixelsPerSecond` pixels make one second.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class PTimeScale {
public:
    static constexpr int32 kDefaultOffset = 6;
    static constexpr double kDefaultPixelsPerSecond = 10.0;
    static constexpr double kMinPixelsPerSecond = 0.001;
    static constexpr double kMaxPixelsPerSecond = 100000.0;

    int32 getOffset() const { return offset; }
    void setOffset(int32 pixels) { offset = pixels; }
    double getPixelsPerSecond() const { return pixelsPerSecond; }
    // Clamped to kMinPixelsPerSecond .. kMaxPixelsPerSecond; NaN leaves the zoom unchanged.
    void setPixelsPerSecond(double pixels);

    // The pixel of a time, rounded down; times far out of reach are held to the int32 range.
    int32 secondsToPixel(double seconds) const;
    double pixelToSeconds(int32 pixel) const;

private:
    int32 offset = kDefaultOffset;
    double pixelsPerSecond = kDefaultPixelsPerSecond;
};
