// `FadeGainShape` and `FadeGainRamp`, the gain over time that the fade and crossfade streams
// apply. A shape is a curve over the indices begin .. end (times a factor, or a constant without a
// curve) with a constant gain before and after it; the ramp walks a read's frames through it.
//
// A curve evaluation costs far more than the multiply-add per sample, so the ramp evaluates the
// shape exactly at every 100th frame of the read and draws a straight line between (in single
// precision). A line never crosses the curve's begin or end: there the ramp evaluates again, the
// line before the border ending at the curve's own value there, so the step from a constant to
// the curve (a source that starts later, a fade without a curve) stays at its frame. A gain that
// is not a finite number counts as 0. The ramp keeps its own search hint on the curve; `exact`
// writes the curve's: one thread at a time.
#pragma once

#include "sequencer/model/audio/minterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

struct FadeGainShape {
    // Frames between two exact evaluations.
    static constexpr int32 kStep = 100;

    int64 begin = INT64_MIN;
    int64 end = INT64_MAX;
    float before = 0.0f;
    float after = 0.0f;
    // Null: inside within begin .. end.
    MInterpolator* curve = nullptr;
    double factor = 1.0;
    float inside = 1.0f;

    static float finite(double value) {
        const float gain = static_cast<float>(value);
        return std::isfinite(gain) ? gain : 0.0f;
    }
    // 0 before begin, 1 inside, 2 from end on.
    int32 regionOf(int64 index) const { return index < begin ? 0 : index < end ? 1 : 2; }
    // The gain of region at index (also at an index outside it: the region's formula).
    float in(int32 region, int64 index) const {
        if (region == 0) return before;
        if (region == 2) return after;
        if (!curve) return inside;
        return finite(curve->evaluate(double(index)) * factor);
    }
    // The same with the caller's segment hint of the curve.
    float in(int32 region, int64 index, int32& hint) const {
        if (region == 0) return before;
        if (region == 2) return after;
        if (!curve) return inside;
        return finite(curve->evaluateWithHint(double(index), hint) * factor);
    }
    float exact(int64 index) const { return in(regionOf(index), index); }
};

class FadeGainRamp {
public:
    // The read's frame 0 is at index first.
    FadeGainRamp(const FadeGainShape& shape, int64 first) : shape(shape), index(first) {}

    // The line the next frames follow: frame k of it (from 0) has the gain slope x (step + k) +
    // start; it covers the answered number of frames (at least 1).
    int32 line(float& lineStart, float& lineSlope, int32& lineStep) {
        if (left == 0) anchor();
        lineStart = start;
        lineSlope = slope;
        lineStep = step;
        return left;
    }
    // Moves on by frames frames of the current line (at most what `line` answered).
    void advance(int32 frames) {
        step += frames;
        left -= frames;
        index += frames;
        frame += frames;
    }
    // The gain of the next frame.
    float next() {
        if (left == 0) anchor();
        const float gain = slope * float(step) + start;
        advance(1);
        return gain;
    }

private:
    void anchor() {
        const int32 region = shape.regionOf(index);
        const int64 border = region == 0 ? shape.begin : region == 1 ? shape.end : INT64_MAX;
        const int64 span =
            std::min<int64>(FadeGainShape::kStep - frame % FadeGainShape::kStep, border - index);
        // A line goes on from where the last one ended, unless a border lies between.
        start = continues && region == lastRegion ? end : shape.in(region, index, hint);
        end = shape.in(region, index + span, hint);
        slope = (end - start) / float(span);
        left = int32(span);
        step = 0;
        lastRegion = region;
        continues = index + span < border;
    }

    const FadeGainShape& shape;
    int64 index;
    // The ramp's own place on the curve: its anchors rise, so each search is a step or two.
    int32 hint = 0;
    int32 frame = 0;
    int32 left = 0;
    int32 step = 0;
    int32 lastRegion = -1;
    bool continues = false;
    float start = 0.0f;
    float end = 0.0f;
    float slope = 0.0f;
};
