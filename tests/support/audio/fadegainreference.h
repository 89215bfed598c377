// The gain the fade streams must apply, worked out afresh for each frame in double precision: a
// curve over begin .. end with constants around it, evaluated exactly at the read's every 100th
// frame and at the curve's borders, a straight line between, and exactly frame by frame in the
// read's exact tail. Values that are not finite numbers count as 0.
#pragma once

#include "sequencer/model/audio/minterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace streamtesting {

struct ReferenceGain {
    int64 begin = INT64_MIN;
    int64 end = INT64_MAX;
    double before = 0.0;
    double after = 0.0;
    // Fitted onto the fade; null: inside.
    MInterpolator* curve = nullptr;
    double factor = 1.0;
    double inside = 1.0;

    static double finite(double value) {
        const float single = float(value);
        return std::isfinite(single) ? double(single) : 0.0;
    }
    int region(int64 index) const { return index < begin ? 0 : index < end ? 1 : 2; }
    double in(int r, int64 index) const {
        if (r == 0) return before;
        if (r == 2) return after;
        return curve ? finite(curve->evaluate(double(index)) * factor) : inside;
    }
    double exact(int64 index) const { return in(region(index), index); }

    // The gain of frame frame of a read whose frame 0 is at index first; exact for the tail.
    double at(int64 first, int32 frame, bool exactTail) const {
        const int64 index = first + frame;
        const int r = region(index);
        if (exactTail) return in(r, index);
        const int64 from = std::max(first + frame / 100 * 100, r == 0 ? INT64_MIN : r == 1 ? begin : end);
        const int64 to = std::min(first + frame / 100 * 100 + 100, r == 0 ? begin : r == 1 ? end : INT64_MAX);
        const double a = in(r, from);
        const double b = in(r, to);
        return a + (b - a) * double(index - from) / double(to - from);
    }
};

// Whether frame frame of a read of frames frames at position lies in the exact tail of a stream of
// frameCount frames.
inline bool inExactTail(int64 position, int32 frames, int32 frame, int64 frameCount) {
    return position + frames + 100 > frameCount && frame >= frames - std::min(frames, 100);
}

} // namespace streamtesting
