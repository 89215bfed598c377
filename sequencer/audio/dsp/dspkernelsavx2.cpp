// Level-9 kernels: 256-bit vectors, compiled with -mavx2 -mfma. Every function here, those of
// dspkernelsvector.h included, has internal linkage, so no AVX code can leak into callers on
// older processors. Products and sums are rounded separately (the file is compiled without
// contraction), and the last samples of a block go to the generic base class, so results equal
// the generic kernels bit for bit.
#include "sequencer/audio/dsp/dspkernelsavx2.h"

#include "sequencer/audio/dsp/dspkernelsvector.h"

#include <cstring>
#include <immintrin.h>

namespace {

// The constant -0.0f has just the sign bit set, so and-not clears that bit and leaves the rest:
// -0.25 becomes 0.25, and a NaN stays a NaN.
__m256 absVector(__m256 v) {
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v);
}
__m256d absVector(__m256d v) {
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}

__m256 zeroNan(__m256 v) {
    return _mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q));
}

// Rounds to nearest with ties away from zero. v must lie within int32 range, since the truncating
// conversion yields 0x80000000 for anything else; the callers clamp first.
__m256i roundHalfAway(__m256 v) {
    __m256i t = _mm256_cvttps_epi32(v);
    // The rest is exact, as the truncated value came from a float. Testing it avoids the error of
    // adding 0.5 before truncation, which would turn 0.49999997 into 1.
    __m256 rest = _mm256_sub_ps(v, _mm256_cvtepi32_ps(t));
    // A true compare is the integer -1 in its lane, so subtracting the mask adds one: 2.5
    // truncates to 2 with rest 0.5 and becomes 3. The return line adds the mask of the negative
    // side: -2.5 gives -2, rest -0.5, then -3.
    t = _mm256_sub_epi32(t, _mm256_castps_si256(_mm256_cmp_ps(rest, _mm256_set1_ps(0.5f), _CMP_GE_OQ)));
    return _mm256_add_epi32(t, _mm256_castps_si256(_mm256_cmp_ps(rest, _mm256_set1_ps(-0.5f), _CMP_LE_OQ)));
}

// Takes samples already scaled so that full scale is 32768. The positive limit is one step lower
// than the negative one: +1.0 arrives as 32768.0 and leaves as 32767, while -1.0 reaches -32768.
// NaN becomes 0.
__m256i quantize16(__m256 v) {
    v = _mm256_min_ps(_mm256_max_ps(zeroNan(v), _mm256_set1_ps(-32768.0f)), _mm256_set1_ps(32767.0f));
    return roundHalfAway(v);
}

// Takes samples scaled to the 32-bit range, not to 2^23, and returns the 24-bit value
// sign-extended in each lane.
__m256i quantize24(__m256 v) {
    // The upper limit is 2^31 - 256, which fits an int32 and shifts down to 8388607, the largest
    // 24-bit value. Clamping at 2^31 itself would overflow the conversion and flip the sign.
    v = _mm256_min_ps(_mm256_max_ps(zeroNan(v), _mm256_set1_ps(-2147483648.0f)),
                      _mm256_set1_ps(2147483392.0f));
    // The arithmetic shift drops the low eight bits, so this last step rounds towards minus
    // infinity: 255 becomes 0 and -1 stays -1. Half scale, 1073741824, becomes 4194304.
    return _mm256_srai_epi32(roundHalfAway(v), 8);
}

__m256i swapBytes16(__m256i x) {
    // The right shift must be the logical one: an arithmetic shift would smear the sign of a
    // negative sample over the byte moved up. 0x1234 becomes 0x3412.
    return _mm256_or_si256(_mm256_slli_epi16(x, 8), _mm256_srli_epi16(x, 8));
}

__m256i swapBytes32(__m256i x) {
    // The byte shuffle works inside each 128-bit half and its indices count from the start of that
    // half, which is why the same sixteen indices appear twice.
    const __m256i order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0,
                                           7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    return _mm256_shuffle_epi8(x, order);
}

// Writes exactly 12 bytes, as 8 and then 4. A plain 16-byte store would overrun the end of the
// buffer on the last group.
void store12(uint8* p, __m128i packed) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
    // Moves bytes 8 to 11 down to the bottom; the four filler bytes above them are never stored.
    int32 last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
    std::memcpy(p + 8, &last, 4);
}

// Eight 24-bit samples (low three bytes of each lane) to 24 bytes, nothing written beyond.
void store24(uint8* p, __m256i s, bool bigEndian) {
    // Each half packs its four samples into its low 12 bytes by skipping the top byte of every
    // lane; an index of -1 writes a zero byte.
    const __m256i little = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2,
                                            4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // Same packing with the three bytes of each sample reversed, so the byte swap costs no extra
    // step.
    const __m256i big = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                                         5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    __m256i packed = _mm256_shuffle_epi8(s, bigEndian ? big : little);
    store12(p, _mm256_castsi256_si128(packed));
    // The shuffle cannot move bytes across the two halves, so samples 4 to 7 still sit in the
    // upper half and are stored separately at bytes 12 to 23.
    store12(p + 12, _mm256_extracti128_si256(packed, 1));
}

// Converts whole groups of 16 and returns how many samples were done; the caller must finish the
// remaining 0 to 15. *peak is both the start value and the result, in units of the scaled samples,
// so it has to be divided by full scale afterwards.
int32 encode16Blocks(const float* src, uint8* dst, int32 count, float k, bool bigEndian, float* peak) {
    __m256 kv = _mm256_set1_ps(k);
    __m256 lanes = _mm256_set1_ps(*peak);
    int32 i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256 v0 = _mm256_mul_ps(_mm256_loadu_ps(src + i), kv);
        __m256 v1 = _mm256_mul_ps(_mm256_loadu_ps(src + i + 8), kv);
        // The peak is taken before clamping and can therefore exceed full scale. The operand order
        // matters: max returns its second operand when either is NaN, so a NaN sample leaves the
        // running peak as it was.
        lanes = _mm256_max_ps(absVector(v0), lanes);
        lanes = _mm256_max_ps(absVector(v1), lanes);
        // The pack works per 128-bit half and yields the quarters v0 low, v1 low, v0 high, v1
        // high. 0xD8 selects quarters 0, 2, 1, 3, which restores the sample order.
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(quantize16(v0), quantize16(v1)), 0xD8);
        if (bigEndian) packed = swapBytes16(packed);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * i), packed);
    }
    *peak = foldPeak(lanes, *peak);
    return i;
}

// Works like encode16Blocks in groups of 8 samples and 24 bytes, leaving 0 to 7 to the caller. k
// must scale to the 32-bit range, because quantize24 removes the low eight bits itself.
int32 encode24Blocks(const float* src, uint8* dst, int32 count, float k, bool bigEndian, float* peak) {
    __m256 kv = _mm256_set1_ps(k);
    __m256 lanes = _mm256_set1_ps(*peak);
    int32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 v = _mm256_mul_ps(_mm256_loadu_ps(src + i), kv);
        lanes = _mm256_max_ps(absVector(v), lanes);
        // Output groups lie 24 bytes apart and store24 writes no more than that, so the final
        // group may end exactly at the end of dst.
        store24(dst + 3 * i, quantize24(v), bigEndian);
    }
    *peak = foldPeak(lanes, *peak);
    return i;
}

// Writes right-aligned integers of 32 - shift bits in 32-bit words. shift must already be within 0
// to 31, as both shifts below depend on it. k has to contain the same full scale that is derived
// here, and the peak comes back in that scale.
int32 encode32Blocks(const float* src, uint8* dst, int32 count, float k, int32 shift, bool bigEndian,
                     float* peak) {
    // With shift 8 this is 2^23 = 8388608, and top below is 8388607. The 64-bit one is needed
    // because with shift 0 the result is 2^31, which an int32 cannot hold.
    float full = static_cast<float>(int64(1) << (31 - shift));
    const __m256 kv = _mm256_set1_ps(k), fullv = _mm256_set1_ps(full), minusFull = _mm256_set1_ps(-full);
    // 2147483520 is the largest float below 2^31. It replaces full only for shift 0, where
    // converting 2^31 would overflow to the most negative integer.
    const __m256 ceiling = _mm256_set1_ps(full < 2147483520.0f ? full : 2147483520.0f);
    const __m256i top = _mm256_set1_epi32(static_cast<int32>(0x7FFFFFFFu >> shift));
    __m256 lanes = _mm256_set1_ps(*peak);
    int32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 v = _mm256_mul_ps(_mm256_loadu_ps(src + i), kv);
        lanes = _mm256_max_ps(absVector(v), lanes);
        // Tested on the unclamped value, since after the clamp a sample at full scale could no
        // longer be told from one just below it. NaN compares false and ends up as 0.
        __m256 above = _mm256_cmp_ps(v, fullv, _CMP_GE_OQ);
        __m256 bounded = _mm256_min_ps(_mm256_max_ps(zeroNan(v), minusFull), ceiling);
        // Rounding can still step past the top: with shift 8 a value of 8388607.5 rounds to
        // 8388608 and is brought back to 8388607.
        __m256i r = _mm256_min_epi32(roundHalfAway(bounded), top);
        // Matters for shift 0, where the ceiling leaves an overloaded sample at 2147483520; the
        // blend lifts it to 2147483647. For larger shifts the minimum has already produced top.
        r = _mm256_blendv_epi8(r, top, _mm256_castps_si256(above));
        // The swap has to come last, as the minimum and the blend need the lanes in native byte
        // order.
        if (bigEndian) r = swapBytes32(r);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), r);
    }
    *peak = foldPeak(lanes, *peak);
    return i;
}

// Shift counts outside 0 to 31 are undefined for the scalar shifts that use this value. -3 becomes
// 0 and 40 becomes 31.
int32 clampShift(int32 shift) {
    return shift < 0 ? 0 : shift > 31 ? 31 : shift;
}

// Decodes whole groups of 16 and returns the number of samples done. k holds the gain together
// with the factor that brings the integers to the range of -1 to 1.
int32 decode16Blocks(const uint8* src, float* dst, int32 count, float k, bool bigEndian) {
    const __m256 kv = _mm256_set1_ps(k);
    const __m128i swap = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    int32 i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i + 16));
        // Bytes are swapped before widening, because the sign extension needs the true high byte
        // at the top of each 16-bit value.
        if (bigEndian) a = _mm_shuffle_epi8(a, swap), b = _mm_shuffle_epi8(b, swap);
        // Sign extension to 32 bits and the conversion to float are both exact for 16-bit input,
        // so the product is the only step that rounds.
        _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(a)), kv));
        _mm256_storeu_ps(dst + i + 8, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(b)), kv));
    }
    return i;
}

// Eight samples read as two 16-byte loads at bytes 0 and 12 of the group: the loop stops while
// at least 28 bytes are left, so nothing beyond the source is read.
int32 decode24Blocks(const uint8* src, float* dst, int32 count, float k, bool bigEndian) {
    const __m256 kv = _mm256_set1_ps(k);
    // Puts each sample into the upper three bytes of its lane with a zero byte below, so that the
    // sign bit lands in bit 31.
    const __m256i little = _mm256_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2,
                                            -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    const __m256i big = _mm256_setr_epi8(-1, 2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2, 1, 0,
                                         -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9);
    const __m256i order = bigEndian ? big : little;
    int32 i = 0;
    // Ten samples are 30 bytes and cover the 28 that the two loads touch; nine are only 27. So a
    // count of 9 decodes nothing here, and up to 9 samples are left to the caller.
    for (; i + 10 <= count; i += 8) {
        const uint8* p = src + 3 * i;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
        // Bytes 0 to 11 and 12 to 23 go to separate halves, so both can use the same shuffle
        // indices; the last four bytes of each load are ignored.
        __m256i x = _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
        // The arithmetic shift brings the value down and extends its sign: bytes FF FF FF become
        // 0xFFFFFF00 and then -1.
        __m256i s = _mm256_srai_epi32(_mm256_shuffle_epi8(x, order), 8);
        _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_cvtepi32_ps(s), kv));
    }
    return i;
}

// Reads right-aligned integers and moves them to the top of the word, so full scale is 2^31
// whatever the shift and k needs no adjustment for it.
int32 decode32Blocks(const uint8* src, float* dst, int32 count, float k, int32 shift, bool bigEndian) {
    const __m256 kv = _mm256_set1_ps(k);
    // One count held in a vector register shifts all lanes alike; this form is used because shift
    // is known only at run time.
    const __m128i shiftCount = _mm_cvtsi32_si128(shift);
    int32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
        if (bigEndian) x = swapBytes32(x);
        // Follows the byte swap, as it works on the numeric value. With shift 8, 0x007FFFFF
        // becomes 0x7FFFFF00, and any bits above the 24-bit value are pushed out.
        x = _mm256_sll_epi32(x, shiftCount);
        _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_cvtepi32_ps(x), kv));
    }
    return i;
}

// Adds src times gain to dst. Unaligned loads and stores accept any float address, and a count of
// zero or less passes through all loops without touching memory.
void accumulateFloat(int32 count, const float* src, float* dst, float gain) {
    const __m256 g = _mm256_set1_ps(gain);
    int32 i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256 a = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(src + i), g), _mm256_loadu_ps(dst + i));
        __m256 b =
            _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(src + i + 8), g), _mm256_loadu_ps(dst + i + 8));
        __m256 c =
            _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(src + i + 16), g), _mm256_loadu_ps(dst + i + 16));
        __m256 d =
            _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(src + i + 24), g), _mm256_loadu_ps(dst + i + 24));
        // The four results are stored only after all 32 samples of both buffers have been read, so
        // src may be the same buffer as dst.
        _mm256_storeu_ps(dst + i, a);
        _mm256_storeu_ps(dst + i + 8, b);
        _mm256_storeu_ps(dst + i + 16, c);
        _mm256_storeu_ps(dst + i + 24, d);
    }
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(dst + i,
                         _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(src + i), g), _mm256_loadu_ps(dst + i)));
    // Same order of operations as the vectors, product first and then the sum, so a sample does
    // not depend on whether it falls into a block or into the tail.
    for (; i < count; ++i) dst[i] = src[i] * gain + dst[i];
}

// The sum of several sources times gain (added to dst when Accumulate), block by block: 32
// samples (four vectors) of every source are added in the sources' order and only then scaled,
// so each sample is the generic kernels' sum bit for bit, and each source is read once a block
// instead of once a sample (a bus of a hundred sources no longer gathers one sample at a time).
// dst may be one of the sources (each block is read whole before it is written).
template <bool Accumulate>
void sumSourcesFloat(int32 count, const float* const* srcs, float* dst, int32 srcCount, float gain) {
    const __m256 g = _mm256_set1_ps(gain);
    int32 i = 0;
    for (; i + 32 <= count; i += 32) {
        // The sum starts from the first source rather than from zero, so srcCount must be at least
        // 1; both callers check this. Starting from +0.0 would also turn a sum of negative zeros
        // into positive zero.
        const float* first = srcs[0] + i;
        __m256 a = _mm256_loadu_ps(first);
        __m256 b = _mm256_loadu_ps(first + 8);
        __m256 c = _mm256_loadu_ps(first + 16);
        __m256 d = _mm256_loadu_ps(first + 24);
        for (int32 k = 1; k < srcCount; ++k) {
            const float* src = srcs[k] + i;
            a = _mm256_add_ps(a, _mm256_loadu_ps(src));
            b = _mm256_add_ps(b, _mm256_loadu_ps(src + 8));
            c = _mm256_add_ps(c, _mm256_loadu_ps(src + 16));
            d = _mm256_add_ps(d, _mm256_loadu_ps(src + 24));
        }
        a = _mm256_mul_ps(a, g);
        b = _mm256_mul_ps(b, g);
        c = _mm256_mul_ps(c, g);
        d = _mm256_mul_ps(d, g);
        // dst is added after the scaling, so the gain applies to the sources alone: sources 1, 2
        // and 3 with gain 0.5 on a dst of 10 give 6, then 3, then 13.
        if constexpr (Accumulate) {
            a = _mm256_add_ps(a, _mm256_loadu_ps(dst + i));
            b = _mm256_add_ps(b, _mm256_loadu_ps(dst + i + 8));
            c = _mm256_add_ps(c, _mm256_loadu_ps(dst + i + 16));
            d = _mm256_add_ps(d, _mm256_loadu_ps(dst + i + 24));
        }
        _mm256_storeu_ps(dst + i, a);
        _mm256_storeu_ps(dst + i + 8, b);
        _mm256_storeu_ps(dst + i + 16, c);
        _mm256_storeu_ps(dst + i + 24, d);
    }
    // The remaining groups of eight keep the same order of additions. Adding the sources in
    // another order could change the last bit, as float addition is not associative.
    for (; i + 8 <= count; i += 8) {
        __m256 a = _mm256_loadu_ps(srcs[0] + i);
        for (int32 k = 1; k < srcCount; ++k) a = _mm256_add_ps(a, _mm256_loadu_ps(srcs[k] + i));
        a = _mm256_mul_ps(a, g);
        if constexpr (Accumulate) a = _mm256_add_ps(a, _mm256_loadu_ps(dst + i));
        _mm256_storeu_ps(dst + i, a);
    }
    // The last 0 to 7 samples are gathered one at a time across all sources.
    for (; i < count; ++i) {
        float sum = srcs[0][i];
        for (int32 k = 1; k < srcCount; ++k) sum = sum + srcs[k][i];
        dst[i] = Accumulate ? sum * gain + dst[i] : sum * gain;
    }
}

void accumulateDouble(int32 count, const double* src, double* dst, float gain) {
    // The gain is widened to double once, and both the vectors and the scalar tail use that value,
    // so all products are formed in double precision.
    double gd = gain;
    const __m256d g = _mm256_set1_pd(gd);
    int32 i = 0;
    // Vectors hold four doubles, so a block is 16 samples here; groups of 4 and single samples
    // follow.
    for (; i + 16 <= count; i += 16) {
        __m256d a = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(src + i), g), _mm256_loadu_pd(dst + i));
        __m256d b =
            _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(src + i + 4), g), _mm256_loadu_pd(dst + i + 4));
        __m256d c =
            _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(src + i + 8), g), _mm256_loadu_pd(dst + i + 8));
        __m256d d =
            _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(src + i + 12), g), _mm256_loadu_pd(dst + i + 12));
        _mm256_storeu_pd(dst + i, a);
        _mm256_storeu_pd(dst + i + 4, b);
        _mm256_storeu_pd(dst + i + 8, c);
        _mm256_storeu_pd(dst + i + 12, d);
    }
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd(dst + i,
                         _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(src + i), g), _mm256_loadu_pd(dst + i)));
    for (; i < count; ++i) dst[i] = src[i] * gd + dst[i];
}

void scaleFloat(int32 count, const float* src, float* dst, float gain) {
    // A true result ends the call, so dst must then be complete. The loops below run only when the
    // helper declines.
    if (scaledWithoutVectors(count, src, dst, gain)) return;
    const __m256 g = _mm256_set1_ps(gain);
    int32 i = 0;
    // Each block is loaded in full before its first store, so scaling a buffer in place works.
    for (; i + 32 <= count; i += 32) {
        __m256 a = _mm256_mul_ps(_mm256_loadu_ps(src + i), g);
        __m256 b = _mm256_mul_ps(_mm256_loadu_ps(src + i + 8), g);
        __m256 c = _mm256_mul_ps(_mm256_loadu_ps(src + i + 16), g);
        __m256 d = _mm256_mul_ps(_mm256_loadu_ps(src + i + 24), g);
        _mm256_storeu_ps(dst + i, a);
        _mm256_storeu_ps(dst + i + 8, b);
        _mm256_storeu_ps(dst + i + 16, c);
        _mm256_storeu_ps(dst + i + 24, d);
    }
    for (; i + 8 <= count; i += 8) _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_loadu_ps(src + i), g));
    for (; i < count; ++i) dst[i] = src[i] * gain;
}

void scaleDouble(int32 count, const double* src, double* dst, float gain) {
    if (scaledWithoutVectors(count, src, dst, gain)) return;
    double gd = gain;
    const __m256d g = _mm256_set1_pd(gd);
    int32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256d a = _mm256_mul_pd(_mm256_loadu_pd(src + i), g);
        __m256d b = _mm256_mul_pd(_mm256_loadu_pd(src + i + 4), g);
        _mm256_storeu_pd(dst + i, a);
        _mm256_storeu_pd(dst + i + 4, b);
    }
    // There is no step of four here: up to 7 samples are left for this loop.
    for (; i < count; ++i) dst[i] = src[i] * gd;
}

// Distribution, as in the level-2 kernels but eight frames per step (dspkernelsvector.h drives
// it). Frames [from, to) of one output: frames before rampEndFrame carry start + (i + 1) x
// increment, the others the held gain.
// Stores 8 frames at out: streamed (past the caches) when stream is set, out then 32-byte aligned.
inline void storeLaneFrames(float* out, __m256 frames, bool stream) {
    // The streaming store faults on an address that is not a multiple of 32, so a caller may set
    // stream only after advancing to the frame given by alignedStart.
    if (stream)
        _mm256_stream_ps(out, frames);
    else
        _mm256_storeu_ps(out, frames);
}

// The frames before the first 32-byte boundary of a streamed output at or after from (at most
// to): written one by one, so that the vector stores after them are aligned.
inline int32 alignedStart(const float* out, int32 from, int32 to) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(out + from);
    // An address 20 bytes past a boundary needs 12 more bytes, so 3 frames. The outer mask turns
    // the 32 of an already aligned address into 0.
    const int32 before = int32(((32 - (at & 31)) & 31) / sizeof(float));
    // An address that is not a multiple of 4 never meets a 32-byte boundary in whole floats, so
    // the entire range is left to the scalar loop. The same happens when the range ends before the
    // boundary. If to lies before from, the result is to and the caller's loop does not run.
    return (at & 3) != 0 || to - from < before ? to : from + before;
}

// Writes the ramped frames first and the held ones after them, with one counter i running through
// both parts. Each part goes from a scalar head (streamed outputs only) to blocks of 32, groups of
// 8 and single frames.
void runLane(const Lane<float>& lane, const float* source, int32 from, int32 to, int32 rampEndFrame) {
    float* out = lane.out;
    int32 i = from;
    const bool stream = lane.stream;
    if (lane.ramp) {
        // The ramp may end inside this range, after it or before from. In the last case end is
        // below i, none of the ramp loops run, and all frames get the held gain.
        int32 end = rampEndFrame < to ? rampEndFrame : to;
        // If this head reaches end, the vector loops below have no frames left, so no unaligned
        // address gets to the streaming store.
        if (stream)
            for (const int32 aligned = alignedStart(out, i, end); i < aligned; ++i)
                out[i] = source[i] * rampGain(lane, i);
        const __m256 start = _mm256_set1_ps(lane.start), increment = _mm256_set1_ps(lane.increment);
        // The frame numbers i + 1 .. i + 8 as integers, converted for each vector: exact as the
        // scalar conversion of each is.
        __m256i index = _mm256_add_epi32(_mm256_set1_epi32(i), _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8));
        const __m256i eight = _mm256_set1_epi32(8);
        // Each call also moves index on by eight, so the calls must be made once per vector and in
        // rising frame order; the argument only selects the source frames.
        auto rampFrames = [&](int32 at) {
            // The gain is computed from the frame number instead of being summed up step by step,
            // so no rounding error builds up. With start 0 and increment 0.125, frames 0 to 7 get
            // 0.125 to 1.0.
            const __m256 g = _mm256_add_ps(start, _mm256_mul_ps(_mm256_cvtepi32_ps(index), increment));
            index = _mm256_add_epi32(index, eight);
            return _mm256_mul_ps(_mm256_loadu_ps(source + at), g);
        };
        for (; i + 32 <= end; i += 32) {
            // Declarators are initialized from left to right, which keeps index in step with the
            // frames. As arguments of a single call their order would be unspecified.
            const __m256 a = rampFrames(i), b = rampFrames(i + 8), c = rampFrames(i + 16),
                         d = rampFrames(i + 24);
            storeLaneFrames(out + i, a, stream);
            storeLaneFrames(out + i + 8, b, stream);
            storeLaneFrames(out + i + 16, c, stream);
            storeLaneFrames(out + i + 24, d, stream);
        }
        // Continues with the index left by the blocks. Steps of 8 floats are 32 bytes, so the
        // alignment gained by the head is kept.
        for (; i + 8 <= end; i += 8) storeLaneFrames(out + i, rampFrames(i), stream);
        for (; i < end; ++i) out[i] = source[i] * rampGain(lane, i);
    }
    // The single frames at the end of the ramp may have broken the alignment, so it is restored.
    // On an aligned output a ramp ending at frame 13 leaves frames 13 to 15 to this loop, and the
    // vectors resume at 16.
    if (stream)
        for (const int32 aligned = alignedStart(out, i, to); i < aligned; ++i) out[i] = source[i] * lane.held;
    const __m256 held = _mm256_set1_ps(lane.held);
    for (; i + 32 <= to; i += 32) {
        __m256 a = _mm256_mul_ps(_mm256_loadu_ps(source + i), held);
        __m256 b = _mm256_mul_ps(_mm256_loadu_ps(source + i + 8), held);
        __m256 c = _mm256_mul_ps(_mm256_loadu_ps(source + i + 16), held);
        __m256 d = _mm256_mul_ps(_mm256_loadu_ps(source + i + 24), held);
        storeLaneFrames(out + i, a, stream);
        storeLaneFrames(out + i + 8, b, stream);
        storeLaneFrames(out + i + 16, c, stream);
        storeLaneFrames(out + i + 24, d, stream);
    }
    // At most three groups of eight are left, still aligned when streaming; the final loop uses
    // ordinary stores.
    for (; i + 8 <= to; i += 8)
        storeLaneFrames(out + i, _mm256_mul_ps(_mm256_loadu_ps(source + i), held), stream);
    for (; i < to; ++i) out[i] = source[i] * lane.held;
}

// Same two parts for doubles, but with ordinary stores throughout: lane.stream is not looked at,
// so no alignment head is needed.
void runLane(const Lane<double>& lane, const double* source, int32 from, int32 to, int32 rampEndFrame) {
    double* out = lane.out;
    int32 i = from;
    if (lane.ramp) {
        int32 end = rampEndFrame < to ? rampEndFrame : to;
        const RampGains4 gains(lane);
        // The ramp gains are floats and are widened just before the product, as the cast in the
        // scalar tail does. Computing the ramp in double would give slightly different samples.
        for (; i + 4 <= end; i += 4)
            _mm256_storeu_pd(out + i,
                             _mm256_mul_pd(_mm256_loadu_pd(source + i), _mm256_cvtps_pd(gains.at(i))));
        for (; i < end; ++i) out[i] = source[i] * static_cast<double>(rampGain(lane, i));
    }
    const __m256d held = _mm256_set1_pd(static_cast<double>(lane.held));
    // When fewer than eight frames remain, the scalar loop takes them all.
    for (; i + 8 <= to; i += 8) {
        __m256d a = _mm256_mul_pd(_mm256_loadu_pd(source + i), held);
        __m256d b = _mm256_mul_pd(_mm256_loadu_pd(source + i + 4), held);
        _mm256_storeu_pd(out + i, a);
        _mm256_storeu_pd(out + i + 4, b);
    }
    for (; i < to; ++i) out[i] = source[i] * static_cast<double>(lane.held);
}

// Returns the larger of the given peak and the largest magnitude in source; passing the previous
// result carries the peak on from block to block.
float peakOf(const float* source, int32 frames, float peak) {
    int32 i = 0;
    if (frames >= 16) {
        // Two independent maxima let the two halves of a block proceed without waiting for each
        // other. Both start from the given peak, so it cannot be lost.
        __m256 m0 = _mm256_set1_ps(peak), m1 = m0;
        for (; i + 16 <= frames; i += 16) {
            // The running maximum is the second operand so that NaN samples are skipped.
            m0 = _mm256_max_ps(absVector(_mm256_loadu_ps(source + i)), m0);
            m1 = _mm256_max_ps(absVector(_mm256_loadu_ps(source + i + 8)), m1);
        }
        peak = foldPeak(m1, foldPeak(m0, peak));
    }
    // Starts at the first frame not yet covered, which is frame 0 for a block of fewer than 16.
    return peakTail(source, i, frames, peak);
}

double peakOf(const double* source, int32 frames, double peak) {
    int32 i = 0;
    // Below eight frames the vectors are skipped and the whole block goes to peakTail with the
    // peak unchanged.
    if (frames >= 8) {
        __m256d m0 = _mm256_set1_pd(peak), m1 = m0;
        for (; i + 8 <= frames; i += 8) {
            m0 = _mm256_max_pd(absVector(_mm256_loadu_pd(source + i)), m0);
            m1 = _mm256_max_pd(absVector(_mm256_loadu_pd(source + i + 4)), m1);
        }
        peak = foldPeak(m1, foldPeak(m0, peak));
    }
    return peakTail(source, i, frames, peak);
}

} // namespace

DspFloatToIntAvx2::DspFloatToIntAvx2() = default;

// The number after the full scale is the sample size in bytes and the flag selects big-endian
// output. The 24-bit writers pass 2^31 instead of 2^23 because encode24Blocks quantizes from the
// 32-bit range.
DSP_DEFINE_BLOCK_WRITER(DspFloatToIntAvx2, toInt16LE, encode16Blocks, 32768.0f, 2, false)
DSP_DEFINE_BLOCK_WRITER(DspFloatToIntAvx2, toInt16BE, encode16Blocks, 32768.0f, 2, true)
DSP_DEFINE_BLOCK_WRITER(DspFloatToIntAvx2, toInt24LE, encode24Blocks, 2147483648.0f, 3, false)
DSP_DEFINE_BLOCK_WRITER(DspFloatToIntAvx2, toInt24BE, encode24Blocks, 2147483648.0f, 3, true)

float DspFloatToIntAvx2::toInt32LE(const float* src, void* dst, int32 count, float gain, bool clear,
                                   int32 shift) {
    // The clamped shift is for the block kernel and the full scale; the generic call receives the
    // caller's own value.
    int32 s = clampShift(shift);
    float full = static_cast<float>(int64(1) << (31 - s));
    float peak = 0.0f;
    uint8* out = static_cast<uint8*>(dst);
    // Gain and full scale are merged into one factor. With shift 16 and gain 1, a sample of 0.5
    // becomes 16384.
    int32 done = encode32Blocks(src, out, count, gain * full, s, false, &peak);
    float tail =
        DspFloatToIntGeneric::toInt32LE(src + done, out + 4 * done, count - done, gain, clear, shift);
    // Only the converted samples are cleared, and only after they were read; the generic call gets
    // the flag for the rest.
    clearDone(src, done, clear);
    // The block peak is in integer units and is divided by full scale to match the tail: 16384 /
    // 32768 is 0.5 again. When no block was done, the tail's peak is the whole result.
    return done > 0 ? largerPeak(peak / full, tail) : tail;
}

float DspFloatToIntAvx2::toInt32BE(const float* src, void* dst, int32 count, float gain, bool clear,
                                   int32 shift) {
    int32 s = clampShift(shift);
    float full = static_cast<float>(int64(1) << (31 - s));
    float peak = 0.0f;
    uint8* out = static_cast<uint8*>(dst);
    // Differs from the little-endian version in the flag and the generic function. With shift 8 a
    // sample of 0.5 is 0x00400000, stored as the bytes 00 40 00 00.
    int32 done = encode32Blocks(src, out, count, gain * full, s, true, &peak);
    float tail =
        DspFloatToIntGeneric::toInt32BE(src + done, out + 4 * done, count - done, gain, clear, shift);
    clearDone(src, done, clear);
    return done > 0 ? largerPeak(peak / full, tail) : tail;
}

DspIntToFloatAvx2::DspIntToFloatAvx2() = default;

void DspIntToFloatAvx2::fromInt16LE(const void* src, float* dst, int32 count, float gain) {
    const uint8* in = static_cast<const uint8*>(src);
    // 2^-15 brings the integer range to -1 to just below 1: 16384 gives 0.5 times the gain. The
    // generic call applies its own scaling and therefore receives the plain gain.
    int32 done = decode16Blocks(in, dst, count, gain * 0x1p-15f, false);
    DspIntToFloatGeneric::fromInt16LE(in + 2 * done, dst + done, count - done, gain);
}

void DspIntToFloatAvx2::fromInt16BE(const void* src, float* dst, int32 count, float gain) {
    const uint8* in = static_cast<const uint8*>(src);
    int32 done = decode16Blocks(in, dst, count, gain * 0x1p-15f, true);
    // Source and destination advance by different sizes: two bytes a sample in, one float out.
    DspIntToFloatGeneric::fromInt16BE(in + 2 * done, dst + done, count - done, gain);
}

void DspIntToFloatAvx2::fromInt24LE(const void* src, float* dst, int32 count, float gain) {
    const uint8* in = static_cast<const uint8*>(src);
    // The scale is 2^-23, as decode24Blocks returns true 24-bit values and not left-aligned ones.
    int32 done = decode24Blocks(in, dst, count, gain * 0x1p-23f, false);
    DspIntToFloatGeneric::fromInt24LE(in + 3 * done, dst + done, count - done, gain);
}

void DspIntToFloatAvx2::fromInt24BE(const void* src, float* dst, int32 count, float gain) {
    const uint8* in = static_cast<const uint8*>(src);
    int32 done = decode24Blocks(in, dst, count, gain * 0x1p-23f, true);
    // Up to nine samples arrive here, one more than a full vector, because of the read limit in
    // decode24Blocks.
    DspIntToFloatGeneric::fromInt24BE(in + 3 * done, dst + done, count - done, gain);
}

void DspIntToFloatAvx2::fromInt32LE(const void* src, float* dst, int32 count, float gain, int32 shift) {
    const uint8* in = static_cast<const uint8*>(src);
    // 2^-31 fits every shift, since the kernel first moves the value to the top of the word.
    int32 done = decode32Blocks(in, dst, count, gain * 0x1p-31f, clampShift(shift), false);
    DspIntToFloatGeneric::fromInt32LE(in + 4 * done, dst + done, count - done, gain, shift);
}

void DspIntToFloatAvx2::fromInt32BE(const void* src, float* dst, int32 count, float gain, int32 shift) {
    const uint8* in = static_cast<const uint8*>(src);
    // The shift is clamped for the kernel alone; the generic call below gets it unchanged.
    int32 done = decode32Blocks(in, dst, count, gain * 0x1p-31f, clampShift(shift), true);
    DspIntToFloatGeneric::fromInt32BE(in + 4 * done, dst + done, count - done, gain, shift);
}

DspFloatIeeeAvx2::DspFloatIeeeAvx2() = default;

void DspFloatIeeeAvx2::fromFloat32LE(const void* src, float* dst, int32 count, float gain) {
    // Needed before the copy: a negative count converted to size_t would become an enormous
    // length.
    if (count <= 0) return;
    // At unity gain the bytes are copied as they are, so NaN patterns survive unchanged. memmove
    // also permits src and dst to overlap.
    if (gain == 1.0f) {
        std::memmove(dst, src, sizeof(float) * size_t(count));
        return;
    }
    // File data may sit at any byte offset: whole vectors use unaligned loads, the rest goes
    // to the generic code, which reads bytes.
    const uint8* in = static_cast<const uint8*>(src);
    const __m256 g = _mm256_set1_ps(gain);
    int32 i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(dst + i,
                         _mm256_mul_ps(_mm256_loadu_ps(reinterpret_cast<const float*>(in + 4 * i)), g));
    DspFloatIeeeGeneric::fromFloat32LE(in + 4 * i, dst + i, count - i, gain);
}

float DspFloatIeeeAvx2::toFloat32LE(const float* src, void* dst, int32 count, float gain, bool clear) {
    float* out = static_cast<float*>(dst);
    const __m256 g = _mm256_set1_ps(gain), one = _mm256_set1_ps(1.0f), minusOne = _mm256_set1_ps(-1.0f);
    __m256 lanes = _mm256_setzero_ps();
    int32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 v = _mm256_mul_ps(_mm256_loadu_ps(src + i), g);
        // Measured before the limiting below, so overloads show: a scaled sample of 1.5 is stored
        // as 1.0 but reported as 1.5.
        lanes = _mm256_max_ps(absVector(v), lanes);
        // Both compares are false for NaN, so a NaN reaches the output as NaN; a min and max pair
        // would replace it with a limit.
        v = _mm256_blendv_ps(v, one, _mm256_cmp_ps(v, one, _CMP_GT_OQ));
        v = _mm256_blendv_ps(v, minusOne, _mm256_cmp_ps(v, minusOne, _CMP_LT_OQ));
        _mm256_storeu_ps(out + i, v);
    }
    float tail = DspFloatIeeeGeneric::toFloat32LE(src + i, out + i, count - i, gain, clear);
    // Clears the vector part after it has been read; the remaining samples were handed to the
    // generic call together with the flag.
    clearDone(src, i, clear);
    return i > 0 ? largerPeak(foldPeak(lanes, 0.0f), tail) : tail;
}

DspDoubleToIntAvx2::DspDoubleToIntAvx2() = default;
DspIntToDoubleAvx2::DspIntToDoubleAvx2() = default;

DspFloatAccumulatorAvx2::DspFloatAccumulatorAvx2() = default;

bool DspFloatAccumulatorAvx2::accumulate(int32 count, const float* src, float* dst, float gain) {
    // The kernel makes no use of alignment, so this method and the unaligned one share it and give
    // the same results.
    accumulateFloat(count, src, dst, gain);
    return true;
}

bool DspFloatAccumulatorAvx2::accumulateUnaligned(int32 count, const float* src, float* dst, float gain) {
    accumulateFloat(count, src, dst, gain);
    return true;
}

bool DspFloatAccumulatorAvx2::accumulateSum(int32 count, const float* const* srcs, float* dst, int32 srcCount,
                                            float gain) {
    // With no source there is no srcs[0] to read; dst then stays as it is and the call still
    // reports true.
    if (srcCount >= 1) sumSourcesFloat<true>(count, srcs, dst, srcCount, gain);
    return true;
}

bool DspFloatAccumulatorAvx2::accumulateSumUnaligned(int32 count, const float* const* srcs, float* dst,
                                                     int32 srcCount, float gain) {
    return accumulateSum(count, srcs, dst, srcCount, gain);
}

DspDoubleAccumulatorAvx2::DspDoubleAccumulatorAvx2() = default;

bool DspDoubleAccumulatorAvx2::accumulate(int32 count, const double* src, double* dst, float gain) {
    accumulateDouble(count, src, dst, gain);
    return true;
}

bool DspDoubleAccumulatorAvx2::accumulateUnaligned(int32 count, const double* src, double* dst, float gain) {
    accumulateDouble(count, src, dst, gain);
    return true;
}

DspFloatScalerAvx2::DspFloatScalerAvx2() = default;

bool DspFloatScalerAvx2::scale(int32 count, const float* src, float* dst, float gain) {
    scaleFloat(count, src, dst, gain);
    return true;
}

bool DspFloatScalerAvx2::scaleUnaligned(int32 count, const float* src, float* dst, float gain) {
    scaleFloat(count, src, dst, gain);
    return true;
}

bool DspFloatScalerAvx2::scaleSum(int32 count, const float* const* srcs, float* dst, int32 srcCount,
                                  float gain) {
    // One source is a plain scale (a copy at unity gain), as in the generic kernel.
    if (srcCount == 1)
        scaleFloat(count, srcs[0], dst, gain);
    else if (srcCount > 1)
        sumSourcesFloat<false>(count, srcs, dst, srcCount, gain);
    // With a srcCount of zero or less dst is not written, not even with zeros.
    return true;
}

bool DspFloatScalerAvx2::scaleSumUnaligned(int32 count, const float* const* srcs, float* dst, int32 srcCount,
                                           float gain) {
    // Sums use unaligned access as well, so nothing is done differently for unaligned buffers.
    return scaleSum(count, srcs, dst, srcCount, gain);
}

DspDoubleScalerAvx2::DspDoubleScalerAvx2() = default;

bool DspDoubleScalerAvx2::scale(int32 count, const double* src, double* dst, float gain) {
    scaleDouble(count, src, dst, gain);
    return true;
}

bool DspDoubleScalerAvx2::scaleUnaligned(int32 count, const double* src, double* dst, float gain) {
    scaleDouble(count, src, dst, gain);
    return true;
}

DspFloatUtilityAvx2::DspFloatUtilityAvx2() = default;

bool DspFloatUtilityAvx2::scaleWithPeak(int32 count, const float* src, float* dst, float* peak, float gain) {
    // *peak is input and output: the search starts from the caller's value, so the result never
    // falls below it.
    float m = *peak;
    int32 i = 0;
    if (count >= 8) {
        const __m256 g = _mm256_set1_ps(gain);
        __m256 lanes = _mm256_set1_ps(m);
        for (; i + 8 <= count; i += 8) {
            __m256 d = _mm256_mul_ps(_mm256_loadu_ps(src + i), g);
            _mm256_storeu_ps(dst + i, d);
            // The peak is that of the scaled samples, as written to dst. A NaN is written but does
            // not enter the peak.
            lanes = _mm256_max_ps(absVector(d), lanes);
        }
        m = foldPeak(lanes, m);
    }
    *peak = scaleTailWithPeak(src, dst, i, count, gain, m);
    return true;
}

bool DspFloatUtilityAvx2::exceedsThreshold(int32 count, const float* buf, float threshold) {
    const __m256 t = _mm256_set1_ps(threshold);
    int32 i = 0;
    // Stops at the first group with a sample above the threshold. The compare is strict and
    // ordered, so a magnitude equal to the threshold does not count, nor does a NaN.
    for (; i + 8 <= count; i += 8)
        if (_mm256_movemask_ps(_mm256_cmp_ps(absVector(_mm256_loadu_ps(buf + i)), t, _CMP_GT_OQ)))
            return true;
    return exceedsTail(buf, i, count, threshold);
}

DspDoubleUtilityAvx2::DspDoubleUtilityAvx2() = default;

DspRampDistributorAvx2::DspRampDistributorAvx2() = default;
DspRampDistributorAvx2::~DspRampDistributorAvx2() = default;

int32 DspRampDistributorAvx2::distribute(int32 frames, int32 rampFrames, const float* source,
                                         float* const* outputs, const float* gains, const float* increments,
                                         int32 outputCount) {
    // The null destination with zero gain and increment means that only the listed outputs are
    // written.
    distributeLanes<float>(frames, rampFrames, source, outputs, gains, increments, outputCount, nullptr, 0.0f,
                           0.0f);
    return 1;
}

int32 DspRampDistributorAvx2::distributeAndScale(int32 frames, int32 rampFrames, const float* source,
                                                 float* destination, float* const* outputs,
                                                 const float* gains, const float* increments,
                                                 int32 outputCount, float destinationGain,
                                                 float destinationIncrement) {
    // The destination is handled along with the outputs but has its own gain and increment.
    distributeLanes<float>(frames, rampFrames, source, outputs, gains, increments, outputCount, destination,
                           destinationGain, destinationIncrement);
    return 1;
}

int32 DspRampDistributorAvx2::distributeAndCopy(int32 frames, int32 rampFrames, const float* source,
                                                float* destination, float* const* outputs, const float* gains,
                                                const float* increments, int32 outputCount, float* peak) {
    // The arguments are evaluated before the call, so the peak is measured on the source before
    // any output is written, even if one shares its buffer. The search starts from the caller's
    // *peak.
    return distributeAndCopyLanes(frames, rampFrames, source, destination, outputs, gains, increments,
                                  outputCount, peak, peakOf(source, frames, *peak));
}

DspDistributeDoubleAvx2::DspDistributeDoubleAvx2() = default;
DspDistributeDoubleAvx2::~DspDistributeDoubleAvx2() = default;

int32 DspDistributeDoubleAvx2::distribute(int32 frames, int32 rampFrames, const double* source,
                                          double* const* outputs, const float* gains, const float* increments,
                                          int32 outputCount) {
    // The float gains and increments are passed on unconverted; runLane for doubles widens each
    // gain at the product.
    distributeLanes<double>(frames, rampFrames, source, outputs, gains, increments, outputCount, nullptr,
                            0.0f, 0.0f);
    return 1;
}

int32 DspDistributeDoubleAvx2::distributeAndScale(int32 frames, int32 rampFrames, const double* source,
                                                  double* destination, double* const* outputs,
                                                  const float* gains, const float* increments,
                                                  int32 outputCount, float destinationGain,
                                                  float destinationIncrement) {
    distributeLanes<double>(frames, rampFrames, source, outputs, gains, increments, outputCount, destination,
                            destinationGain, destinationIncrement);
    return 1;
}

int32 DspDistributeDoubleAvx2::distributeAndCopy(int32 frames, int32 rampFrames, const double* source,
                                                 double* destination, double* const* outputs,
                                                 const float* gains, const float* increments,
                                                 int32 outputCount, double* peak) {
    // As in the float version, peakOf has read the whole source before the distribution begins;
    // here the peak is kept in double.
    return distributeAndCopyLanes(frames, rampFrames, source, destination, outputs, gains, increments,
                                  outputCount, peak, peakOf(source, frames, *peak));
}
