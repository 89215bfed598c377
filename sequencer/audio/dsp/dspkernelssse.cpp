// Level-2 kernels: 128-bit SSE vectors, compiled for the x86-64 baseline. Every function here
// has internal linkage, and the scalar tails (dspkernelsvector.h) are the generic arithmetic,
// so results equal the generic kernels bit for bit.
#include "sequencer/audio/dsp/dspkernelssse.h"

#include "sequencer/audio/dsp/dspkernelsvector.h"

#include <emmintrin.h>

namespace {

// Scales, mixes, measures and distributes float samples in 128-bit vectors, with scalar loops
// finishing what does not fill a block. The accumulate and scale methods forward to loops in the
// anonymous namespace, while the peak and threshold methods hold their own. Distribution goes
// through the shared distributeLanes, which cuts the frames into chunks and calls back into
// runLane here for one output at a time. Nothing is kept between calls; a running peak travels
// through the caller's pointer.
__m128 absVector(__m128 v) {
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

// Frames [from, to) of one output: frames before rampEndFrame carry start + (i + 1) x increment,
// the others the held gain.
void runLane(const Lane<float>& lane, const float* source, int32 from, int32 to, int32 rampEndFrame) {
    float* out = lane.out;
    int32 i = from;
    if (lane.ramp) {
        // rampEndFrame is one short of the ramp length, so the ramp's last frame already takes the
        // held gain. With start 1.0, increment -0.25 and a ramp of 4 frames it is 3: frames 0 to 2
        // get 0.75, 0.5 and 0.25, and frame 3 gets held, which rampEnd made exactly 0. In a chunk
        // that begins past the ramp, both ramp loops are skipped.
        int32 end = rampEndFrame < to ? rampEndFrame : to;
        // Gains come from the absolute frame index rather than from summed increments, so chunk
        // and block borders do not change them.
        const RampGains4 gains(lane);
        for (; i + 4 <= end; i += 4)
            _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(source + i), gains.at(i)));
        for (; i < end; ++i) out[i] = source[i] * rampGain(lane, i);
    }
    const __m128 held = _mm_set1_ps(lane.held);
    // Ordinary stores serve any size here; lane.stream is not read.
    for (; i + 8 <= to; i += 8) {
        __m128 a = _mm_mul_ps(_mm_loadu_ps(source + i), held);
        __m128 b = _mm_mul_ps(_mm_loadu_ps(source + i + 4), held);
        _mm_storeu_ps(out + i, a);
        _mm_storeu_ps(out + i + 4, b);
    }
    for (; i < to; ++i) out[i] = source[i] * lane.held;
}

float peakOf(const float* source, int32 frames, float peak) {
    int32 i = 0;
    if (frames >= 8) {
        __m128 m0 = _mm_set1_ps(peak), m1 = m0;
        for (; i + 8 <= frames; i += 8) {
            // The operand order matters: _mm_max_ps returns its second operand when either one is
            // NaN, so a NaN sample leaves the running maximum alone, just as the scalar test in
            // peakTail does.
            m0 = _mm_max_ps(absVector(_mm_loadu_ps(source + i)), m0);
            m1 = _mm_max_ps(absVector(_mm_loadu_ps(source + i + 4)), m1);
        }
        peak = foldPeak(m1, foldPeak(m0, peak));
    }
    return peakTail(source, i, frames, peak);
}

// Multiply and add stay two separately rounded steps; a fused multiply-add would round once and
// could change the last bit. A count of zero or less leaves dst untouched.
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
    // Past this line the count is positive and the gain is not 1; unity gain moves the samples
    // instead of multiplying them.
    if (scaledWithoutVectors(count, src, dst, gain)) return;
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

// Shares its loop with accumulateUnaligned, because the loop's loads and stores make no demand on
// alignment.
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

// The peak is that of the scaled samples, not of the source: with gain 2 and an incoming peak of
// 1.0, a source sample of -0.75 stores -1.5 and raises *peak to 1.5.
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
    *peak = scaleTailWithPeak(src, dst, i, count, gain, m);
    return true;
}

bool DspBufferUtilityFloatSse::exceedsThreshold(int32 count, const float* buf, float threshold) {
    __m128 t = _mm_set1_ps(threshold);
    int32 i = 0;
    // Strictly greater: a sample equal to the threshold does not count, and NaN compares false.
    // The first block with a hit ends the scan.
    for (; i + 4 <= count; i += 4)
        if (_mm_movemask_ps(_mm_cmpgt_ps(absVector(_mm_loadu_ps(buf + i)), t))) return true;
    return exceedsTail(buf, i, count, threshold);
}

DspDistributeFloatSse::DspDistributeFloatSse() = default;
DspDistributeFloatSse::~DspDistributeFloatSse() = default;

int32 DspDistributeFloatSse::distribute(int32 frames, int32 rampFrames, const float* source,
                                        float* const* outputs, const float* gains, const float* increments,
                                        int32 outputCount) {
    distributeLanes<float>(frames, rampFrames, source, outputs, gains, increments, outputCount, nullptr, 0.0f,
                           0.0f);
    return 1;
}

// The destination ramps when its own increment is nonzero, whatever the outputs do, but over the
// same number of frames.
int32 DspDistributeFloatSse::distributeAndScale(int32 frames, int32 rampFrames, const float* source,
                                                float* destination, float* const* outputs, const float* gains,
                                                const float* increments, int32 outputCount,
                                                float destinationGain, float destinationIncrement) {
    distributeLanes<float>(frames, rampFrames, source, outputs, gains, increments, outputCount, destination,
                           destinationGain, destinationIncrement);
    return 1;
}

int32 DspDistributeFloatSse::distributeAndCopy(int32 frames, int32 rampFrames, const float* source,
                                               float* destination, float* const* outputs, const float* gains,
                                               const float* increments, int32 outputCount, float* peak) {
    // peakOf is evaluated as an argument, so it has read the whole source before anything is
    // written. An output may be the source buffer itself, and its scaled samples would otherwise
    // enter the peak.
    return distributeAndCopyLanes(frames, rampFrames, source, destination, outputs, gains, increments,
                                  outputCount, peak, peakOf(source, frames, *peak));
}
