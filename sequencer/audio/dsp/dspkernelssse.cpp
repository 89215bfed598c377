// Level-2 kernels: 128-bit SSE vectors, compiled for the x86-64 baseline. Every function here
// has internal linkage, and the scalar tails repeat the generic arithmetic, so results equal
// the generic kernels bit for bit.
#include "sequencer/audio/dsp/dspkernelssse.h"

#include <cstring>
#include <emmintrin.h>

namespace {

__m128 absVector(__m128 v) {
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

float absScalar(float v) {
    return __builtin_fabsf(v);
}

// The larger of the running maximum and the lanes, each lane only replacing it when strictly
// greater (so NaN lanes and NaN maxima behave as in the scalar loop).
float foldPeak(__m128 lanes, float peak) {
    alignas(16) float values[4];
    _mm_store_ps(values, lanes);
    for (float v : values)
        if (v > peak) peak = v;
    return peak;
}

float rampEnd(float start, float increment, int32 rampFrames) {
    float span = static_cast<float>(rampFrames) * increment;
    float end = start + span;
    float a = absScalar(start), b = absScalar(span);
    float reference = a > b ? a : (b == b ? b : a);
    if (absScalar(end) <= reference * 0x1p-20f) end = 0.0f;
    return end;
}

struct Lane {
    float* out;
    float start;
    float increment;
    float held;
    bool ramp;
};

// Frames [from, to) of one output: frames before rampEndFrame carry start + (i + 1) x increment,
// the others the held gain.
void runLane(const Lane& lane, const float* source, int32 from, int32 to, int32 rampEndFrame) {
    float* out = lane.out;
    int32 i = from;
    if (lane.ramp) {
        int32 end = rampEndFrame < to ? rampEndFrame : to;
        const __m128 start = _mm_set1_ps(lane.start), increment = _mm_set1_ps(lane.increment);
        const __m128i steps = _mm_setr_epi32(1, 2, 3, 4);
        for (; i + 4 <= end; i += 4) {
            __m128 index = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), steps));
            __m128 g = _mm_add_ps(start, _mm_mul_ps(index, increment));
            _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(source + i), g));
        }
        for (; i < end; ++i) out[i] = source[i] * (lane.start + static_cast<float>(i + 1) * lane.increment);
    }
    const __m128 held = _mm_set1_ps(lane.held);
    for (; i + 8 <= to; i += 8) {
        __m128 a = _mm_mul_ps(_mm_loadu_ps(source + i), held);
        __m128 b = _mm_mul_ps(_mm_loadu_ps(source + i + 4), held);
        _mm_storeu_ps(out + i, a);
        _mm_storeu_ps(out + i + 4, b);
    }
    for (; i < to; ++i) out[i] = source[i] * lane.held;
}

Lane makeLane(float* out, float start, float increment, bool ramp, int32 rampFrames) {
    bool ramps = ramp && rampFrames > 0;
    return Lane{out, start, increment, ramps ? rampEnd(start, increment, rampFrames) : start, ramps};
}

enum OutputPass { kOtherOutputs, kSourceOutputs, kBothPasses };

// Output by output over chunks of frames that stay in the second-level cache, gains kept in
// locals (the caller's array is never written); the destination (when given) comes last in each
// chunk, so that it is written after every output has read the source. Outputs that are the
// source buffer itself are written in a second pass, after everything else has read the
// unscaled source; `pass` runs only one of the two passes.
void distributeLanes(int32 frames, int32 rampFrames, const float* source, float* const* outputs,
                     const float* gains, const float* increments, int32 outputCount, float* destination,
                     float destinationGain, float destinationIncrement, OutputPass pass = kBothPasses) {
    constexpr int32 kChunk = 16384;
    if (frames <= 0) return;
    if (outputCount < 0) outputCount = 0;
    int32 ramp = rampFrames < 0 ? 0 : rampFrames > frames ? frames : rampFrames;
    bool outputsRamp = false;
    for (int32 k = 0; k < outputCount && !outputsRamp; ++k) outputsRamp = !(increments[k] == 0.0f);
    bool destinationRamps = !(destinationIncrement == 0.0f);
    int32 rampEndFrame = ramp > 0 ? ramp - 1 : 0;
    for (int32 second = pass == kSourceOutputs ? 1 : 0; second <= (pass == kOtherOutputs ? 0 : 1); ++second) {
        for (int32 from = 0; from < frames; from += kChunk) {
            int32 to = frames - from > kChunk ? from + kChunk : frames;
            for (int32 k = 0; k < outputCount; ++k)
                if ((outputs[k] == source) == (second == 1))
                    runLane(makeLane(outputs[k], gains[k], increments[k], outputsRamp, ramp), source, from,
                            to, rampEndFrame);
            if (destination && second == 0)
                runLane(makeLane(destination, destinationGain, destinationIncrement, destinationRamps, ramp),
                        source, from, to, rampEndFrame);
        }
    }
}

float peakOf(const float* source, int32 frames, float peak) {
    int32 i = 0;
    if (frames >= 8) {
        __m128 m0 = _mm_set1_ps(peak), m1 = m0;
        for (; i + 8 <= frames; i += 8) {
            m0 = _mm_max_ps(absVector(_mm_loadu_ps(source + i)), m0);
            m1 = _mm_max_ps(absVector(_mm_loadu_ps(source + i + 4)), m1);
        }
        peak = foldPeak(m1, foldPeak(m0, peak));
    }
    for (; i < frames; ++i) {
        float magnitude = absScalar(source[i]);
        if (magnitude > peak) peak = magnitude;
    }
    return peak;
}

void accumulateVector(int32 count, const float* src, float* dst, float gain) {
    __m128 g = _mm_set1_ps(gain);
    int32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128 a = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(src + i), g), _mm_loadu_ps(dst + i));
        __m128 b = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(src + i + 4), g), _mm_loadu_ps(dst + i + 4));
        _mm_storeu_ps(dst + i, a);
        _mm_storeu_ps(dst + i + 4, b);
    }
    for (; i < count; ++i) dst[i] = src[i] * gain + dst[i];
}

void scaleVector(int32 count, const float* src, float* dst, float gain) {
    if (count <= 0) return;
    if (gain == 1.0f) {
        if (src != dst) std::memmove(dst, src, sizeof(float) * size_t(count));
        return;
    }
    __m128 g = _mm_set1_ps(gain);
    int32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128 a = _mm_mul_ps(_mm_loadu_ps(src + i), g);
        __m128 b = _mm_mul_ps(_mm_loadu_ps(src + i + 4), g);
        _mm_storeu_ps(dst + i, a);
        _mm_storeu_ps(dst + i + 4, b);
    }
    for (; i < count; ++i) dst[i] = src[i] * gain;
}

} // namespace

DspAccumulateFloatSse::DspAccumulateFloatSse() = default;

bool DspAccumulateFloatSse::accumulate(int32 count, const float* src, float* dst, float gain) {
    accumulateVector(count, src, dst, gain);
    return true;
}

bool DspAccumulateFloatSse::accumulateUnaligned(int32 count, const float* src, float* dst, float gain) {
    accumulateVector(count, src, dst, gain);
    return true;
}

DspCopyFloatSse::DspCopyFloatSse() = default;

bool DspCopyFloatSse::scale(int32 count, const float* src, float* dst, float gain) {
    scaleVector(count, src, dst, gain);
    return true;
}

bool DspCopyFloatSse::scaleUnaligned(int32 count, const float* src, float* dst, float gain) {
    scaleVector(count, src, dst, gain);
    return true;
}

DspBufferUtilityFloatSse::DspBufferUtilityFloatSse() = default;

bool DspBufferUtilityFloatSse::scaleWithPeak(int32 count, const float* src, float* dst, float* peak,
                                             float gain) {
    float m = *peak;
    int32 i = 0;
    if (count >= 4) {
        __m128 g = _mm_set1_ps(gain);
        __m128 lanes = _mm_set1_ps(m);
        for (; i + 4 <= count; i += 4) {
            __m128 d = _mm_mul_ps(_mm_loadu_ps(src + i), g);
            _mm_storeu_ps(dst + i, d);
            lanes = _mm_max_ps(absVector(d), lanes);
        }
        m = foldPeak(lanes, m);
    }
    for (; i < count; ++i) {
        float d = src[i] * gain;
        dst[i] = d;
        float magnitude = absScalar(d);
        if (magnitude > m) m = magnitude;
    }
    *peak = m;
    return true;
}

bool DspBufferUtilityFloatSse::exceedsThreshold(int32 count, const float* buf, float threshold) {
    __m128 t = _mm_set1_ps(threshold);
    int32 i = 0;
    for (; i + 4 <= count; i += 4)
        if (_mm_movemask_ps(_mm_cmpgt_ps(absVector(_mm_loadu_ps(buf + i)), t))) return true;
    for (; i < count; ++i)
        if (absScalar(buf[i]) > threshold) return true;
    return false;
}

DspDistributeFloatSse::DspDistributeFloatSse() = default;
DspDistributeFloatSse::~DspDistributeFloatSse() = default;

int32 DspDistributeFloatSse::distribute(int32 frames, int32 rampFrames, const float* source,
                                        float* const* outputs, const float* gains, const float* increments,
                                        int32 outputCount) {
    distributeLanes(frames, rampFrames, source, outputs, gains, increments, outputCount, nullptr, 0.0f, 0.0f);
    return 1;
}

int32 DspDistributeFloatSse::distributeAndScale(int32 frames, int32 rampFrames, const float* source,
                                                float* destination, float* const* outputs, const float* gains,
                                                const float* increments, int32 outputCount,
                                                float destinationGain, float destinationIncrement) {
    distributeLanes(frames, rampFrames, source, outputs, gains, increments, outputCount, destination,
                    destinationGain, destinationIncrement);
    return 1;
}

int32 DspDistributeFloatSse::distributeAndCopy(int32 frames, int32 rampFrames, const float* source,
                                               float* destination, float* const* outputs, const float* gains,
                                               const float* increments, int32 outputCount, float* peak) {
    float m = peakOf(source, frames, *peak);
    distributeLanes(frames, rampFrames, source, outputs, gains, increments, outputCount, nullptr, 0.0f, 0.0f,
                    kOtherOutputs);
    if (frames > 0 && destination != source)
        std::memmove(destination, source, sizeof(float) * size_t(frames));
    distributeLanes(frames, rampFrames, source, outputs, gains, increments, outputCount, nullptr, 0.0f, 0.0f,
                    kSourceOutputs);
    *peak = m;
    return 1;
}
