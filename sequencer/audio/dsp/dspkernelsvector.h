// What the vector kernels of every instruction set share: the scalar functions and tails, the
// frame of the 16- and 24-bit writers around their vector blocks, and the driver of gain-ramped
// distribution. Included only by the instruction-set sources (dspkernelssse.cpp,
// dspkernelssse3.cpp, dspkernelsavx2.cpp), never by the generic kernels or any other file.
//
// Each of those sources is compiled with its own -m flags, so everything here has internal
// linkage (an anonymous namespace): every source compiles its own copy for its own instruction
// set, and the linker can never hand a copy built for a newer processor to another source's
// callers (the accelerated objects define no weak code, which a test checks). The code computes
// what the generic kernels compute, so the results stay the generic kernels' bits.
#pragma once

#include "sequencer/audio/dsp/dspsourcewriter.h"
#include "sequencer/base/objects/ftypes.h"

#include <cstring>
#include <emmintrin.h>

namespace {

inline float absScalar(float v) {
    return __builtin_fabsf(v);
}

inline double absScalar(double v) {
    return __builtin_fabs(v);
}

inline float largerPeak(float a, float b) {
    return a > b ? a : b;
}

// The larger of the running maximum and the lanes of a vector of S, each lane only replacing it
// when strictly greater (so NaN lanes and NaN maxima behave as in the scalar loop). The lanes go
// out through an aligned vector store, as the store intrinsics write them (the vector types may
// alias their elements): copying from the vector's address instead would make the compiler keep
// the running vector of the caller's loop in memory.
template <typename S, typename V> S foldPeak(V lanes, S peak) {
    alignas(sizeof(V)) S values[sizeof(V) / sizeof(S)];
    *reinterpret_cast<V*>(values) = lanes;
    for (S v : values)
        if (v > peak) peak = v;
    return peak;
}

// The scalar tails, from sample i to count, as the generic kernels compute them.

// The running peak of the source magnitudes.
template <typename S> S peakTail(const S* source, int32 i, int32 count, S peak) {
    for (; i < count; ++i) {
        S magnitude = absScalar(source[i]);
        if (magnitude > peak) peak = magnitude;
    }
    return peak;
}

// Writes source x gain and returns the running peak of the written magnitudes.
template <typename S> S scaleTailWithPeak(const S* src, S* dst, int32 i, int32 count, float gain, S peak) {
    S g = gain;
    for (; i < count; ++i) {
        S d = src[i] * g;
        dst[i] = d;
        S magnitude = absScalar(d);
        if (magnitude > peak) peak = magnitude;
    }
    return peak;
}

inline bool exceedsTail(const float* buf, int32 i, int32 count, float threshold) {
    for (; i < count; ++i)
        if (absScalar(buf[i]) > threshold) return true;
    return false;
}

// The scalers' cases that need no vector code: nothing to scale, or unity gain (a copy, or
// nothing at all in place). True when the call is done.
template <typename S> bool scaledWithoutVectors(int32 count, const S* src, S* dst, float gain) {
    if (count <= 0) return true;
    if (gain == 1.0f) {
        if (src != dst) std::memmove(dst, src, sizeof(S) * size_t(count));
        return true;
    }
    return false;
}

// The writers clear the source samples they converted when asked to; the generic writer clears
// the tail it converts itself.
inline void clearDone(const float* src, int32 done, bool clear) {
    if (clear && done > 0) std::memset(const_cast<float*>(src), 0, sizeof(float) * size_t(done));
}

// Defines Class::name, a 16- or 24-bit writer of `bytes` bytes a sample: `blocks` (the source's
// vector encoder) converts the whole blocks at the scale `full` and gives their largest scaled
// magnitude; the generic writer converts the rest. The peak is the larger of both, in
// full-scale units.
#define DSP_DEFINE_BLOCK_WRITER(Class, name, blocks, full, bytes, bigEndian)                                 \
    float Class::name(const float* src, void* dst, int32 count, float gain, bool clear) {                    \
        float peak = 0.0f;                                                                                   \
        uint8* out = static_cast<uint8*>(dst);                                                               \
        int32 done = blocks(src, out, count, gain * full, bigEndian, &peak);                                 \
        float tail = DspFloatToIntGeneric::name(src + done, out + bytes * done, count - done, gain, clear);  \
        clearDone(src, done, clear);                                                                         \
        return done > 0 ? largerPeak(peak / full, tail) : tail;                                              \
    }

// Distribution.

// Where a ramp of rampFrames frames from start ends; an end within rounding of zero (relative
// to the larger of start and span) is exactly zero, so that a fade-out holds silence and not a
// residue of float rounding that would let the faded signal through.
inline float rampEnd(float start, float increment, int32 rampFrames) {
    float span = static_cast<float>(rampFrames) * increment;
    float end = start + span;
    float a = absScalar(start), b = absScalar(span);
    float reference = a > b ? a : (b == b ? b : a);
    if (absScalar(end) <= reference * 0x1p-20f) end = 0.0f;
    return end;
}

// One output of a distribution: the gain ramps from start by increment a frame while `ramp` is
// set, then holds at `held`.
template <typename S> struct Lane {
    S* out;
    float start;
    float increment;
    float held;
    bool ramp;
    // The output is written with non-temporal stores where the source's loop has them: a large
    // distribution whose outputs would only push the source out of the caches.
    bool stream = false;
};

// The ramp's gain at frame i, start + (i + 1) x increment, in single precision.
template <typename S> float rampGain(const Lane<S>& lane, int32 i) {
    return lane.start + static_cast<float>(i + 1) * lane.increment;
}

// The ramp's gains four frames at a time (frames i to i + 3), as rampGain computes them one by
// one; 128-bit code, which every instruction set here has.
class RampGains4 {
public:
    template <typename S>
    explicit RampGains4(const Lane<S>& lane)
        : start(_mm_set1_ps(lane.start)), increment(_mm_set1_ps(lane.increment)) {}

    __m128 at(int32 i) const {
        __m128 index = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), _mm_setr_epi32(1, 2, 3, 4)));
        return _mm_add_ps(start, _mm_mul_ps(index, increment));
    }

private:
    __m128 start;
    __m128 increment;
};

template <typename S>
Lane<S> makeLane(S* out, float start, float increment, bool ramp, int32 rampFrames, bool stream = false) {
    bool ramps = ramp && rampFrames > 0;
    return Lane<S>{out,   start, increment, ramps ? rampEnd(start, increment, rampFrames) : start,
                   ramps, stream};
}

// A distribution that writes at least this many bytes to its outputs goes past the caches with
// them: non-temporal stores save reading each output line before it is written.
constexpr int64 kStreamedDistributionBytes = int64(8) << 20;

enum OutputPass { kOtherOutputs, kSourceOutputs, kBothPasses };

// Output by output over chunks of 64 KiB of samples, which stay in the second-level cache, gains
// kept in locals (the caller's array is never written); the destination (when given) comes last
// in each chunk, so that it is written after every output has read the source. An output that
// is the source buffer itself is written in a second pass, after everything else has read the
// unscaled source, and only the one whose write a frame-by-frame evaluation keeps
// (lastSourceWriter; copyDestination names the buffer a caller copies the source to between the
// passes); `pass` runs only one of the two passes.
//
// Each source defines, before it distributes, its own vector loop for one output's frames
// [from, to) (frames before rampEndFrame carry start + (i + 1) x increment, the others the held
// gain):
//   void runLane(const Lane<S>& lane, const S* source, int32 from, int32 to, int32 rampEndFrame);
// found here through its Lane argument.
template <typename S>
void distributeLanes(int32 frames, int32 rampFrames, const S* source, S* const* outputs, const float* gains,
                     const float* increments, int32 outputCount, S* destination, float destinationGain,
                     float destinationIncrement, OutputPass pass = kBothPasses,
                     const S* copyDestination = nullptr) {
    constexpr int32 kChunk = 65536 / int32(sizeof(S));
    if (frames <= 0) return;
    if (outputCount < 0) outputCount = 0;
    int32 ramp = rampFrames < 0 ? 0 : rampFrames > frames ? frames : rampFrames;
    bool outputsRamp = false;
    for (int32 k = 0; k < outputCount && !outputsRamp; ++k) outputsRamp = !(increments[k] == 0.0f);
    bool destinationRamps = !(destinationIncrement == 0.0f);
    int32 rampEndFrame = ramp > 0 ? ramp - 1 : 0;
    const int32 sourceWriter =
        lastSourceWriter<S>(source, outputs, outputCount, destination ? destination : copyDestination);
    // Streamed: the outputs of the first pass that are neither the source nor a destination, the
    // ones only written here (the others are read again, or read back at once by the caller).
    const bool streaming =
        int64(frames) * int64(outputCount) * int64(sizeof(S)) >= kStreamedDistributionBytes;
    bool streamed = false;
    for (int32 second = pass == kSourceOutputs ? 1 : 0; second <= (pass == kOtherOutputs ? 0 : 1); ++second) {
        for (int32 from = 0; from < frames; from += kChunk) {
            int32 to = frames - from > kChunk ? from + kChunk : frames;
            for (int32 k = 0; k < outputCount; ++k)
                if (second == 0 ? outputs[k] != source : k == sourceWriter) {
                    const bool stream = streaming && second == 0 && outputs[k] != destination &&
                                        outputs[k] != copyDestination;
                    streamed = streamed || stream;
                    runLane(makeLane(outputs[k], gains[k], increments[k], outputsRamp, ramp, stream), source,
                            from, to, rampEndFrame);
                }
            if (destination && second == 0)
                runLane(makeLane(destination, destinationGain, destinationIncrement, destinationRamps, ramp),
                        source, from, to, rampEndFrame);
        }
    }
    // The streamed stores are seen by every reader once the distribution returns.
    if (streamed) _mm_sfence();
}

// distributeAndCopy: the outputs other than the source, the source copied to the destination,
// then the output that writes the source itself; *peak becomes sourcePeak, the running peak the
// caller took of the source before anything was written. Always 1.
template <typename S>
int32 distributeAndCopyLanes(int32 frames, int32 rampFrames, const S* source, S* destination,
                             S* const* outputs, const float* gains, const float* increments,
                             int32 outputCount, S* peak, S sourcePeak) {
    distributeLanes<S>(frames, rampFrames, source, outputs, gains, increments, outputCount, nullptr, 0.0f,
                       0.0f, kOtherOutputs, destination);
    if (frames > 0 && destination != source) std::memmove(destination, source, sizeof(S) * size_t(frames));
    distributeLanes<S>(frames, rampFrames, source, outputs, gains, increments, outputCount, nullptr, 0.0f,
                       0.0f, kSourceOutputs, destination);
    *peak = sourcePeak;
    return 1;
}

} // namespace
