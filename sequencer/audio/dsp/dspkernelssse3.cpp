// Level 4/7/8 kernels: 128-bit vectors, compiled with -msse3. Every function here has internal
// linkage. The vector paths compute exactly what the generic kernels compute (integer rounding
// half away from zero from the exact remainder, NaN as silence); the last few samples of a block
// are handed to the generic base class, so results never depend on block size or alignment.
#include "sequencer/audio/dsp/dspkernelssse3.h"

#include "sequencer/audio/dsp/dspkernelsvector.h"

#include <cstring>
#include <pmmintrin.h>

namespace {

// Converts float samples to 16- and 24-bit integers and to clamped floats, and scales and mixes
// doubles, in 128-bit vectors. An integer writer, built by DSP_DEFINE_BLOCK_WRITER, runs a block
// encoder that scales, records the peak, quantizes and packs, then gives the remaining samples to
// the generic base class and merges both peaks. The float conversions follow the same split, while
// the double kernels finish with scalar loops of their own. No state outlives a call.
__m128 absVector(__m128 v) {
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

// An ordered compare of v with itself is all ones except in NaN lanes, so the mask turns NaN into
// +0.0 and keeps other values unchanged.
__m128 zeroNan(__m128 v) {
    return _mm_and_ps(v, _mm_cmpord_ps(v, v));
}

// Truncates, then corrects by the remainder. Compare masks are -1 as integers, so subtracting one
// adds 1 and adding one subtracts 1: 2.5 gives 2, remainder 0.5, result 3; -2.5 gives -3. Adding
// 0.5 before truncating would instead turn 0.49999997 into 1, because that sum rounds up to 1.0.
// The input must be free of NaN and within int32 range, which the callers' clamps ensure.
__m128i roundHalfAway(__m128 v) {
    __m128i t = _mm_cvttps_epi32(v);
    __m128 rest = _mm_sub_ps(v, _mm_cvtepi32_ps(t));
    t = _mm_sub_epi32(t, _mm_castps_si128(_mm_cmpge_ps(rest, _mm_set1_ps(0.5f))));
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmple_ps(rest, _mm_set1_ps(-0.5f))));
}

__m128i quantize16(__m128 v) {
    // NaN has to be zeroed before the clamp, since _mm_max_ps would return its second operand and
    // make NaN the negative limit. Clamping before rounding brings a scaled 32768.0 down to 32767.
    v = _mm_min_ps(_mm_max_ps(zeroNan(v), _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    return roundHalfAway(v);
}

__m128i quantize24(__m128 v) {
    // The upper limit is the largest float below 2^31; 2^31 itself would overflow the conversion
    // and come out negative.
    v = _mm_min_ps(_mm_max_ps(zeroNan(v), _mm_set1_ps(-2147483648.0f)), _mm_set1_ps(2147483392.0f));
    // The sample is rounded at 32 bits and then shifted down, which floors it to 24 bits: full
    // scale, 0x7FFFFF80, becomes 0x7FFFFF. The sign copies left in the top byte are masked off by
    // store24.
    return _mm_srai_epi32(roundHalfAway(v), 8);
}

__m128i swapBytes16(__m128i x) {
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

// Four 24-bit samples (low three bytes of each lane) to twelve bytes, nothing written beyond.
void store24(uint8* p, __m128i s, bool bigEndian) {
    const __m128i low24 = _mm_set1_epi32(0x00FFFFFF);
    __m128i u = _mm_and_si128(s, low24);
    if (bigEndian) {
        const __m128i byte = _mm_set1_epi32(0xFF);
        // Exchanges the outer bytes and keeps the middle one: 0x123456 becomes 0x563412, which
        // lies in memory as 12 34 56. The right shift relies on the top byte having been cleared
        // above.
        u = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(u, byte), 16),
                                      _mm_and_si128(u, _mm_set1_epi32(0xFF00))),
                         _mm_srli_epi32(u, 16));
    }
    // Joins neighbouring samples so that each 64-bit half holds 48 bits of data, the odd sample
    // starting at bit 24.
    __m128i even = _mm_and_si128(u, _mm_set_epi32(0, -1, 0, -1));
    __m128i odd = _mm_srli_epi64(u, 32);
    __m128i pairs = _mm_or_si128(even, _mm_slli_epi64(odd, 24));
    __m128i low = _mm_and_si128(pairs, _mm_set_epi32(0, 0, -1, -1));
    // Moves the upper pair from byte 8 down to byte 6, closing the two-byte gap after the lower
    // pair.
    __m128i high = _mm_srli_si128(_mm_and_si128(pairs, _mm_set_epi32(-1, -1, 0, 0)), 2);
    __m128i packed = _mm_or_si128(low, high);
    // Eight bytes and then four: a full 16-byte store would run four bytes past the block, and
    // past the end of the buffer on a last block that fills it.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
    int32 last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
    std::memcpy(p + 8, &last, 4);
}

// Converts the whole blocks of eight samples; returns how many samples it converted and the
// running peak of their scaled values (starting at -scale).
int32 encode16Blocks(const float* src, uint8* dst, int32 count, float k, bool bigEndian, float* peak) {
    __m128 kv = _mm_set1_ps(k);
    __m128 lanes = _mm_set1_ps(*peak);
    int32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128 v0 = _mm_mul_ps(_mm_loadu_ps(src + i), kv);
        __m128 v1 = _mm_mul_ps(_mm_loadu_ps(src + i + 4), kv);
        // Measured before clamping, so the peak can exceed full scale: 1.5 at unity gain scales to
        // 49152 and is stored as 32767, yet the writer reports 49152 / 32768 = 1.5.
        lanes = _mm_max_ps(absVector(v0), lanes);
        lanes = _mm_max_ps(absVector(v1), lanes);
        __m128i packed = _mm_packs_epi32(quantize16(v0), quantize16(v1));
        if (bigEndian) packed = swapBytes16(packed);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), packed);
    }
    *peak = foldPeak(lanes, *peak);
    return i;
}

// Works in blocks of four, so a count of 7 converts 4 samples here and leaves 3 to the generic
// writer.
int32 encode24Blocks(const float* src, uint8* dst, int32 count, float k, bool bigEndian, float* peak) {
    __m128 kv = _mm_set1_ps(k);
    __m128 lanes = _mm_set1_ps(*peak);
    int32 i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128 v = _mm_mul_ps(_mm_loadu_ps(src + i), kv);
        lanes = _mm_max_ps(absVector(v), lanes);
        store24(dst + 3 * i, quantize24(v), bigEndian);
    }
    *peak = foldPeak(lanes, *peak);
    return i;
}

} // namespace

DspConvertFloatToIntSse::DspConvertFloatToIntSse() = default;

// The 24-bit writers scale by 2^31 rather than 2^23 because quantize24 works at 32 bits before its
// shift; the same factor later divides the peak back to full-scale units.
DSP_DEFINE_BLOCK_WRITER(DspConvertFloatToIntSse, toInt16LE, encode16Blocks, 32768.0f, 2, false)
DSP_DEFINE_BLOCK_WRITER(DspConvertFloatToIntSse, toInt16BE, encode16Blocks, 32768.0f, 2, true)
DSP_DEFINE_BLOCK_WRITER(DspConvertFloatToIntSse, toInt24LE, encode24Blocks, 2147483648.0f, 3, false)
DSP_DEFINE_BLOCK_WRITER(DspConvertFloatToIntSse, toInt24BE, encode24Blocks, 2147483648.0f, 3, true)

DspConvertIntToFloatSse::DspConvertIntToFloatSse() = default;

DspConvertFloatSamplesSse::DspConvertFloatSamplesSse() = default;

void DspConvertFloatSamplesSse::fromFloat32LE(const void* src, float* dst, int32 count, float gain) {
    // Must precede the memmove, where a negative count cast to size_t would become a huge length.
    if (count <= 0) return;
    if (gain == 1.0f) {
        std::memmove(dst, src, sizeof(float) * size_t(count));
        return;
    }
    const float* in = static_cast<const float*>(src);
    __m128 g = _mm_set1_ps(gain);
    int32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128 a = _mm_mul_ps(_mm_loadu_ps(in + i), g);
        __m128 b = _mm_mul_ps(_mm_loadu_ps(in + i + 4), g);
        _mm_storeu_ps(dst + i, a);
        _mm_storeu_ps(dst + i + 4, b);
    }
    DspFloatIeeeGeneric::fromFloat32LE(in + i, dst + i, count - i, gain);
}

float DspConvertFloatSamplesSse::toFloat32LE(const float* src, void* dst, int32 count, float gain,
                                             bool clear) {
    float* out = static_cast<float*>(dst);
    const __m128 g = _mm_set1_ps(gain), one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
    __m128 lanes = _mm_setzero_ps();
    int32 i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128 v = _mm_mul_ps(_mm_loadu_ps(src + i), g);
        lanes = _mm_max_ps(absVector(v), lanes);
        // Selecting by compare masks lets NaN through unchanged, as both compares are false for
        // it. The peak was taken before this clamp, so -1.5 is stored as -1.0 but reported as 1.5.
        __m128 above = _mm_cmpgt_ps(v, one), below = _mm_cmplt_ps(v, minusOne);
        v = _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, v));
        v = _mm_or_ps(_mm_and_ps(below, minusOne), _mm_andnot_ps(below, v));
        _mm_storeu_ps(out + i, v);
    }
    float tail = DspFloatIeeeGeneric::toFloat32LE(src + i, out + i, count - i, gain, clear);
    // The generic call clears only the tail it was given, so the first i samples are cleared here,
    // after they have been read.
    clearDone(src, i, clear);
    return i > 0 ? largerPeak(foldPeak(lanes, 0.0f), tail) : tail;
}

DspAccumulateDoubleSse3::DspAccumulateDoubleSse3() = default;

namespace {

void accumulateDouble(int32 count, const double* src, double* dst, float gain) {
    // Widening the float gain to double is exact, and vectors and tail share the same value.
    double gd = gain;
    __m128d g = _mm_set1_pd(gd);
    int32 i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128d a = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(src + i), g), _mm_loadu_pd(dst + i));
        __m128d b = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(src + i + 2), g), _mm_loadu_pd(dst + i + 2));
        _mm_storeu_pd(dst + i, a);
        _mm_storeu_pd(dst + i + 2, b);
    }
    for (; i < count; ++i) dst[i] = src[i] * gd + dst[i];
}

void scaleDouble(int32 count, const double* src, double* dst, float gain) {
    if (scaledWithoutVectors(count, src, dst, gain)) return;
    double gd = gain;
    __m128d g = _mm_set1_pd(gd);
    int32 i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128d a = _mm_mul_pd(_mm_loadu_pd(src + i), g);
        __m128d b = _mm_mul_pd(_mm_loadu_pd(src + i + 2), g);
        _mm_storeu_pd(dst + i, a);
        _mm_storeu_pd(dst + i + 2, b);
    }
    for (; i < count; ++i) dst[i] = src[i] * gd;
}

} // namespace

bool DspAccumulateDoubleSse3::accumulate(int32 count, const double* src, double* dst, float gain) {
    accumulateDouble(count, src, dst, gain);
    return true;
}

bool DspAccumulateDoubleSse3::accumulateUnaligned(int32 count, const double* src, double* dst, float gain) {
    accumulateDouble(count, src, dst, gain);
    return true;
}

// Adds no override, so scaling runs the DspCopyFloatSse code.
DspCopyFloatSse3::DspCopyFloatSse3() = default;

DspCopyDoubleSse3::DspCopyDoubleSse3() = default;

bool DspCopyDoubleSse3::scale(int32 count, const double* src, double* dst, float gain) {
    scaleDouble(count, src, dst, gain);
    return true;
}

bool DspCopyDoubleSse3::scaleUnaligned(int32 count, const double* src, double* dst, float gain) {
    scaleDouble(count, src, dst, gain);
    return true;
}

DspBufferUtilityFloatSse3::DspBufferUtilityFloatSse3() = default;

DspBufferUtilityDoubleSse3::DspBufferUtilityDoubleSse3() = default;

bool DspBufferUtilityDoubleSse3::scaleWithPeak(int32 count, const double* src, double* dst, double* peak,
                                               float gain) {
    double gd = gain;
    double m = *peak;
    int32 i = 0;
    if (count >= 2) {
        __m128d g = _mm_set1_pd(gd);
        __m128d lanes = _mm_set1_pd(m);
        const __m128d sign = _mm_set1_pd(-0.0);
        for (; i + 2 <= count; i += 2) {
            __m128d d = _mm_mul_pd(_mm_loadu_pd(src + i), g);
            _mm_storeu_pd(dst + i, d);
            // The running maximum is the second operand so that a NaN sample does not replace it.
            lanes = _mm_max_pd(_mm_andnot_pd(sign, d), lanes);
        }
        m = foldPeak(lanes, m);
    }
    *peak = scaleTailWithPeak(src, dst, i, count, gain, m);
    return true;
}
