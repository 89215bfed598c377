/*
 * Converts blocks of float or double samples to and from integer and 32-bit float file data, and
 * scales, mixes, delays and distributes sample buffers. The work is done by function templates in
 * the unnamed namespace; macros at the end stamp out the class members, each a thin call that
 * fixes format, byte order and sample type. Encoding applies gain and scale, notes the peak, then
 * runs quantize and store; decoding runs load and multiplies by gain and decodeScale. Whatever
 * outlives a block, such as a running peak, a delay ring or a ramp's start gain, is passed in by
 * the caller. Since faster kernels must match these bits, the order of the additions and the type
 * in which each product is rounded are part of the contract.
 */
#include "sequencer/audio/dsp/dspkernelsgeneric.h"

#include "sequencer/audio/dsp/dspsourcewriter.h"

#include <cmath>
#include <cstring>

// The reference arithmetic of the library. Every accelerated kernel produces the same bits
// as the code here, so that the bytes of a recorded file, and every mix, depend neither on the
// processor nor on the block size or alignment. Conventions kept throughout:
// - integer rounding is half away from zero, computed exactly (truncate, then look at the
//   exact remainder), and a NaN sample encodes as silence;
// - 24-bit samples are formed at the 2^31 scale and keep the top three bytes, for every byte
//   order and sample type;
// - a peak is the largest magnitude before clipping; NaN never becomes the peak, and a block
//   without samples (or with NaN only) has the peak 0;
// - ramped gains are evaluated in closed form, start + (i + 1) x increment, so that every
//   vector width gives the same gains, and a ramp that ends within rounding of zero ends at
//   exactly zero.

namespace {

// The order of the values carries meaning: the templates below pick their branch with comparisons
// such as F <= kInt16BE, so formats must stay sorted by width, with the two 8-bit ones first. A
// value inserted in the wrong place would silently get another format's size and scale.
enum Format { kInt8, kUInt8, kInt16LE, kInt16BE, kInt24LE, kInt24BE, kInt32LE, kInt32BE };

// Bytes one sample takes in file data, and so the stride of every encoder and decoder loop. For
// kInt24BE it is 3, so sample 5 starts at byte 15.
template <int F> constexpr int32 kBytes = F <= kUInt8 ? 1 : F <= kInt16BE ? 2 : F <= kInt24BE ? 3 : 4;

// Keeps 31 - shift within 0..31, so that the bit shifts in quantize and decodeBlock stay defined
// and the scale never drops below 1. A shift of 40 acts as 31, and -3 acts as 0.
int32 clampShift(int32 shift) {
    return shift < 0 ? 0 : shift > 31 ? 31 : shift;
}

// Full-scale factor of the encoders.
template <int F> float encodeScale(int32 shift) {
    // The 24-bit scale is 2^31 and not 2^23, because quantize rounds at 32-bit precision and then
    // drops the low byte. The shift matters for the 32-bit formats alone: a shift of 8 gives 2^23,
    // which leaves the sample right-aligned in its 32-bit word.
    if constexpr (F <= kUInt8)
        return 128.0f;
    else if constexpr (F <= kInt16BE)
        return 32768.0f;
    else if constexpr (F <= kInt24BE)
        return 2147483648.0f;
    else
        return std::ldexp(1.0f, 31 - shift);
}

// Scale 2^-n of the decoders.
template <int F> float decodeScale() {
    // Unlike the encoder, the 24-bit case uses 2^-23, because load returns a sign-extended value
    // in -8388608..8388607. The 32-bit case needs no shift here, since decodeBlock has already
    // moved the sample up to the top of the word.
    if constexpr (F <= kUInt8)
        return 0x1p-7f;
    else if constexpr (F <= kInt16BE)
        return 0x1p-15f;
    else if constexpr (F <= kInt24BE)
        return 0x1p-23f;
    else
        return 0x1p-31f;
}

// Rounds by truncating and then correcting by one. 2.5 truncates to 2 with a remainder of 0.5 and
// becomes 3; -2.5 truncates to -2 with -0.5 and becomes -3. Adding 0.5 before truncating would be
// wrong for the float just below 0.5, whose sum rounds up to 1.0. The value must be finite and fit
// an int64, which quantize ensures by testing NaN and range first.
template <typename S> int64 roundHalfAway(S v) {
    int64 t = static_cast<int64>(v);
    // Exact for both sample types: a value large enough to have no fraction bits converts to t and
    // back unchanged, which leaves a remainder of 0.
    S rest = v - static_cast<S>(t);
    // Without branches: the remainder of audio data is as good as random.
    return t + int64(rest >= S(0.5)) - int64(rest <= S(-0.5));
}

// The integer sample for the scaled value v (for unsigned 8-bit: v already carries the offset).
template <int F, typename S> int32 quantize(S v, int32 shift) {
    // True for NaN alone. The test has to come first, because NaN fails every range comparison
    // below and would reach a cast to integer, which is undefined for it. 128 is the midpoint of
    // the unsigned format and so stands for silence.
    if (v != v) return F == kUInt8 ? 128 : 0;
    // Both 8-bit formats drop the fraction instead of rounding. Here that is toward zero, so 0.9
    // and -0.9 both give 0 and 126.7 gives 126.
    if constexpr (F == kInt8) {
        if (v >= S(127)) return 127;
        // Strictly below, so that exactly -128 falls through to the cast, which gives the same
        // -128.
        if (v < S(-128)) return -128;
        return static_cast<int32>(v);
    } else if constexpr (F == kUInt8) {
        // The value already includes the 128, so truncation rounds downward relative to silence: a
        // scaled sample of -0.5 arrives as 127.5 and becomes 127, while +0.5 arrives as 128.5 and
        // becomes 128.
        if (v >= S(255)) return 255;
        if (v < S(0)) return 0;
        return static_cast<int32>(v);
    } else if constexpr (F <= kInt16BE) {
        // Clipping before rounding is enough here: anything below 32767 rounds to at most 32767,
        // and anything from -32768 upward rounds to at least -32768, so the result always fits 16
        // bits.
        if (v >= S(32767)) return 32767;
        if (v < S(-32768)) return -32768;
        return static_cast<int32>(roundHalfAway(v));
    } else if constexpr (F <= kInt24BE) {
        int32 w;
        // 2147483392 is 0x7FFFFF00, the largest 32-bit value whose low byte is zero. From there up
        // the result is the 24-bit maximum, and below it the rounded value still fits an int32.
        if (v >= S(2147483392.0))
            w = 0x7FFFFF00;
        else if (v < S(-2147483648.0))
            w = INT32_MIN;
        else
            w = static_cast<int32>(roundHalfAway(v));
        // An arithmetic shift, so the dropped byte rounds the 24-bit result downward: 255 becomes
        // 0 and -1 stays -1. A sample of 0.5 is 1073741824 at this scale and ends as 4194304, or
        // 0x400000. The vector kernels have to take the top three bytes in the same way, not round
        // at 24 bits.
        return w >> 8;
    } else {
        // Full scale shrinks with the shift, and top is one less than full. With a shift of 8,
        // full is 8388608 and top is 8388607, so the allowed range is -8388608..8388607. The shift
        // is done in int64 because 1 << 31 does not fit an int32.
        S full = static_cast<S>(int64(1) << (31 - shift));
        int64 top = static_cast<int64>(0x7FFFFFFFu >> shift);
        if (v >= full) return static_cast<int32>(top);
        if (v < -full) return static_cast<int32>(-(int64(1) << (31 - shift)));
        int64 r = roundHalfAway(v);
        // A value just under full can still round up to full itself: with a shift of 8, 8388607.5
        // rounds to 8388608. This second limit brings it back to top; without it the sample would
        // leave its range, and with a shift of 0 the cast would no longer fit an int32.
        return static_cast<int32>(r > top ? top : r);
    }
}

// Writes the sample byte by byte, so p needs no alignment and the file's byte order does not
// depend on the host's. Bytes above the format's width are dropped, which loses nothing because
// quantize has already limited the range.
template <int F> void store(uint8* p, int32 x) {
    // Unsigned, so that taking the bytes of a negative sample is plain modular arithmetic: -2 in
    // 16 bits is 0xFFFE and is written as FE FF in little-endian order.
    uint32 u = static_cast<uint32>(x);
    if constexpr (F <= kUInt8) {
        p[0] = static_cast<uint8>(u);
    } else if constexpr (F == kInt16LE) {
        p[0] = uint8(u), p[1] = uint8(u >> 8);
    } else if constexpr (F == kInt16BE) {
        p[0] = uint8(u >> 8), p[1] = uint8(u);
    } else if constexpr (F == kInt24LE) {
        p[0] = uint8(u), p[1] = uint8(u >> 8), p[2] = uint8(u >> 16);
    } else if constexpr (F == kInt24BE) {
        p[0] = uint8(u >> 16), p[1] = uint8(u >> 8), p[2] = uint8(u);
    } else if constexpr (F == kInt32LE) {
        p[0] = uint8(u), p[1] = uint8(u >> 8), p[2] = uint8(u >> 16), p[3] = uint8(u >> 24);
    } else {
        p[0] = uint8(u >> 24), p[1] = uint8(u >> 16), p[2] = uint8(u >> 8), p[3] = uint8(u);
    }
}

// The integer read from file data; 32-bit values come back raw, before any shift.
template <int F> int32 load(const uint8* p) {
    // Signed results come from a narrowing cast for 8 and 16 bits, and from an arithmetic shift
    // for 24 bits: the three bytes are assembled in the top of the word and moved down by 8, which
    // copies the sign. Bytes FF FF FF form 0xFFFFFF00 and give -1. Unsigned 8-bit is recentred, so
    // 128 reads as 0 and 0 reads as -128.
    if constexpr (F == kInt8)
        return static_cast<int8>(p[0]);
    else if constexpr (F == kUInt8)
        return int32(p[0]) - 128;
    else if constexpr (F == kInt16LE)
        return static_cast<int16>(uint16(p[0] | p[1] << 8));
    else if constexpr (F == kInt16BE)
        return static_cast<int16>(uint16(p[1] | p[0] << 8));
    else if constexpr (F == kInt24LE)
        return static_cast<int32>(uint32(p[0]) << 8 | uint32(p[1]) << 16 | uint32(p[2]) << 24) >> 8;
    else if constexpr (F == kInt24BE)
        return static_cast<int32>(uint32(p[2]) << 8 | uint32(p[1]) << 16 | uint32(p[0]) << 24) >> 8;
    else if constexpr (F == kInt32LE)
        return static_cast<int32>(uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24);
    else
        return static_cast<int32>(uint32(p[3]) | uint32(p[2]) << 8 | uint32(p[1]) << 16 | uint32(p[0]) << 24);
}

// Zeroes the caller's source after it has been encoded, for callers that want to reuse it as an
// empty mix buffer. It casts const away, so when clear is set the buffer behind src must really be
// writable.
template <typename S> void clearSamples(const S* src, int32 count, bool clear) {
    // A negative count must not get past this test, because converting it to size_t would turn it
    // into an enormous length.
    if (clear && count > 0) std::memset(const_cast<S*>(src), 0, sizeof(S) * size_t(count));
}

// Encodes one block and returns its peak in units of full scale. The peak is tracked on the scaled
// value before clipping and divided back at the end: for 16-bit, a sample of 1.5 at gain 1 becomes
// 49152, is stored as 32767 and reports 1.5. With a count of zero or less nothing is written and
// the peak is 0.
template <int F, typename S>
float encodeBlock(const S* src, void* dstBytes, int32 count, float gain, bool clear, int32 shift) {
    shift = clampShift(shift);
    uint8* dst = static_cast<uint8*>(dstBytes);
    float scale = encodeScale<F>(shift);
    // The product is formed in float even for double samples and widened afterwards. Forming it in
    // double could give a different factor, and with it different output bytes.
    S k = static_cast<S>(gain * scale);
    float peak = 0.0f;
    for (int32 i = 0; i < count; ++i) {
        S v = src[i] * k;
        S magnitude = std::fabs(v);
        // The running peak is a float, so for double samples each new maximum is narrowed when it
        // is kept and the next sample is compared with the narrowed value.
        if (magnitude > peak) peak = static_cast<float>(magnitude);
        // The offset of the unsigned format is added here, after the peak has been taken from v;
        // otherwise silence would report a peak of 1.0. The byte position is computed in size_t so
        // that a long block does not overflow an int32.
        store<F>(dst + size_t(i) * kBytes<F>, quantize<F>(F == kUInt8 ? v + S(128) : v, shift));
    }
    // Comes after the loop because every sample has to be read before the source is zeroed.
    clearSamples(src, count, clear);
    // The divisor cannot be zero: the smallest scale is 1, reached with a shift of 31. It holds no
    // gain, so the returned peak includes the gain's effect.
    return peak / scale;
}

// Sums two sources, each with its own gain, and writes the same encoded sample to both
// destinations, so both pointers must be valid. The peak is that of the sum: two 16-bit samples of
// 0.75 give 24576 + 24576 = 49152, stored as 32767 with a peak of 1.5. The sources are left as
// they are, and 32-bit output uses the whole word, with no shift.
template <int F, typename S>
float mixBlock(const S* srcA, const S* srcB, void* dstA, void* dstB, int32 count, float gainA, float gainB) {
    float scale = encodeScale<F>(0);
    S kA = static_cast<S>(gainA * scale), kB = static_cast<S>(gainB * scale);
    float peak = 0.0f;
    for (int32 i = 0; i < count; ++i) {
        S a = srcA[i] * kA, b = srcB[i] * kB;
        S v = a + b;
        S magnitude = std::fabs(v);
        if (magnitude > peak) peak = static_cast<float>(magnitude);
        // For unsigned 8-bit the offset joins a before b is added. Float addition rounds at each
        // step, so (a + 128) + b can differ in the last bit from (a + b) + 128, and a faster
        // kernel has to add in this order too. The peak above uses v, which has no offset.
        int32 x = F == kUInt8 ? quantize<F>((a + S(128)) + b, 0) : quantize<F>(v, 0);
        store<F>(static_cast<uint8*>(dstA) + size_t(i) * kBytes<F>, x);
        store<F>(static_cast<uint8*>(dstB) + size_t(i) * kBytes<F>, x);
    }
    return peak / scale;
}

// Encodes two channels into one stream of left, right pairs. In 24-bit a frame takes 6 bytes, with
// left at 6i and right at 6i + 3. It clips like encodeBlock, but it measures no peak and does not
// clear its sources.
template <int F, typename S>
void interleaveBlock(const S* srcL, const S* srcR, void* dstBytes, int32 frames, float gainL, float gainR) {
    uint8* dst = static_cast<uint8*>(dstBytes);
    float scale = encodeScale<F>(0);
    S kL = static_cast<S>(gainL * scale), kR = static_cast<S>(gainR * scale);
    // Zero for the signed formats, where adding it cannot change the quantized integer.
    S offset = F == kUInt8 ? S(128) : S(0);
    for (int32 i = 0; i < frames; ++i) {
        store<F>(dst + size_t(2 * i) * kBytes<F>, quantize<F>(srcL[i] * kL + offset, 0));
        store<F>(dst + size_t(2 * i + 1) * kBytes<F>, quantize<F>(srcR[i] * kR + offset, 0));
    }
}

// Converts the integer to the sample type before multiplying. A float keeps 24 significant bits,
// so a 32-bit sample is rounded here: 0x7FFFFFFF becomes 2^31 and decodes to exactly 1.0 at gain
// 1, while the double version stays just below 1.
template <typename S> S decodedValue(int32 s, float k) {
    return static_cast<S>(static_cast<S>(s) * static_cast<S>(k));
}

// Decodes one block, with the gain folded into the scale: a 16-bit sample of 16384 at gain 1 is
// multiplied by 2^-15 and gives 0.5. Nothing is clipped, so a gain above 1 can produce samples
// beyond full scale.
template <int F, typename S>
void decodeBlock(const void* srcBytes, S* dst, int32 count, float gain, int32 shift) {
    const uint8* src = static_cast<const uint8*>(srcBytes);
    shift = clampShift(shift);
    // Formed in float for both sample types, like the encoder's factor; the double decoder widens
    // this rounded product.
    float k = gain * decodeScale<F>();
    for (int32 i = 0; i < count; ++i) {
        int32 s = load<F>(src + size_t(i) * kBytes<F>);
        // Moves a right-aligned sample to the top of the word, the counterpart of the shift in
        // quantize. A 24-bit value of 0x400000 with a shift of 8 becomes 0x40000000 and decodes to
        // 0.5. The shift is done unsigned so that bits leaving the top, the sign copies of a
        // negative sample, are simply discarded.
        if constexpr (F >= kInt32LE) s = static_cast<int32>(static_cast<uint32>(s) << shift);
        dst[i] = decodedValue<S>(s, k);
    }
}

// Splits left, right pairs into two buffers, each with its own gain. It takes no shift, so 32-bit
// samples are read as using the whole word. In 16-bit, frame 3 has its left sample at byte 12 and
// its right one at byte 14.
template <int F, typename S>
void deinterleaveBlock(const void* srcBytes, S* dstL, S* dstR, int32 frames, float gainL, float gainR) {
    const uint8* src = static_cast<const uint8*>(srcBytes);
    float kL = gainL * decodeScale<F>(), kR = gainR * decodeScale<F>();
    for (int32 i = 0; i < frames; ++i) {
        dstL[i] = decodedValue<S>(load<F>(src + size_t(2 * i) * kBytes<F>), kL);
        dstR[i] = decodedValue<S>(load<F>(src + size_t(2 * i + 1) * kBytes<F>), kR);
    }
}

// 32-bit float file data.
float loadFloat(const uint8* p, bool bigEndian) {
    // The bits travel as an integer: memcpy accepts any alignment, and the swap happens before the
    // pattern becomes a float, so a byte-reversed pattern is never handled as a number. Swapping
    // for big-endian data alone means the host is taken to be little-endian.
    uint32 u;
    std::memcpy(&u, p, 4);
    if (bigEndian) u = __builtin_bswap32(u);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The reverse of loadFloat: the float's bits are copied out, swapped as an integer when the file
// is big-endian, and written to an address of any alignment.
void storeFloat(uint8* p, float f, bool bigEndian) {
    uint32 u;
    std::memcpy(&u, &f, 4);
    if (bigEndian) u = __builtin_bswap32(u);
    std::memcpy(p, &u, 4);
}

// Applies the gain to one sample read from a file. With unity set the value is passed on without
// arithmetic. For double output both factors are widened first, which makes the product exact,
// since two 24-bit significands fit in the 53 bits of a double; a float product widened afterwards
// would already be rounded.
template <typename S> S readScaled(float x, float gain, bool unity) {
    if (unity) return static_cast<S>(x);
    if constexpr (sizeof(S) == sizeof(float))
        return x * gain;
    else
        return static_cast<S>(x) * static_cast<S>(gain);
}

// Reads 32-bit float file data into float or double samples, leaving values beyond full scale as
// they are.
template <typename S>
void readFloat32(const void* srcBytes, S* dst, int32 count, float gain, bool bigEndian) {
    // Needed for the memmove below, where a negative count would become a huge size; the loop
    // alone would cope with it.
    if (count <= 0) return;
    const uint8* src = static_cast<const uint8*>(srcBytes);
    bool unity = gain == 1.0f;
    // Little-endian floats at unity gain already have the layout of the destination, so the block
    // is moved bit for bit. memmove also allows src and dst to overlap. Double output has a
    // different sample size and cannot take this path.
    if constexpr (sizeof(S) == sizeof(float)) {
        if (unity && !bigEndian) {
            std::memmove(dst, src, size_t(count) * 4);
            return;
        }
    }
    for (int32 i = 0; i < count; ++i)
        dst[i] = readScaled<S>(loadFloat(src + 4 * size_t(i), bigEndian), gain, unity);
}

// Splits frames of 8 bytes, with left at 8i and right at 8i + 4, into two buffers.
template <typename S>
void readFloat32Stereo(const void* srcBytes, S* dstL, S* dstR, int32 frames, float gainL, float gainR,
                       bool bigEndian) {
    const uint8* src = static_cast<const uint8*>(srcBytes);
    // One flag covers both channels: if just one gain is 1, both channels go through the
    // multiplication, which leaves the numeric value of a sample at gain 1 unchanged.
    bool unity = gainL == 1.0f && gainR == 1.0f;
    for (int32 i = 0; i < frames; ++i) {
        dstL[i] = readScaled<S>(loadFloat(src + 8 * size_t(i), bigEndian), gainL, unity);
        dstR[i] = readScaled<S>(loadFloat(src + 8 * size_t(i) + 4, bigEndian), gainR, unity);
    }
}

// Limits to -1..1. NaN fails both comparisons and is returned as it is, so float files keep it,
// unlike the integer formats, where quantize turns it into silence.
float clipFull(float v) {
    return v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
}

// Raises the peak to the magnitude of v if that is larger. NaN fails the comparison and is
// skipped. The callers pass the value before clipping, so overloads stay visible in the result.
void raisePeak(float& peak, float v) {
    float magnitude = std::fabs(v);
    if (magnitude > peak) peak = magnitude;
}

// Writes 32-bit float file data and returns the peak. With clip set, 0.8 at gain 2 is stored as
// 1.0 and reported as 1.6; without it 1.6 is stored too. The toFloat32 members pass clip as true
// and the scaleToFloat32 members pass false.
template <typename S>
float writeFloat32(const S* src, void* dstBytes, int32 count, float gain, bool clip, bool bigEndian) {
    uint8* dst = static_cast<uint8*>(dstBytes);
    float peak = 0.0f;
    for (int32 i = 0; i < count; ++i) {
        // A double sample is narrowed to float before the gain is applied, so there are two
        // roundings, in this order. Multiplying in double and narrowing once could change the last
        // bit.
        float v = static_cast<float>(src[i]) * gain;
        raisePeak(peak, v);
        storeFloat(dst + 4 * size_t(i), clip ? clipFull(v) : v, bigEndian);
    }
    return peak;
}

// Sums two sources, each with its own gain, into one or two float destinations. The mixToFloat32
// members clip and fill both destinations; the sumToFloat32 members pass null for dstB and store
// the sum unclipped. dstA has to be valid in either case.
template <typename S>
float writeFloat32Pair(const S* srcA, const S* srcB, void* dstA, void* dstB, int32 count, float gainA,
                       float gainB, bool clip, bool bigEndian) {
    float peak = 0.0f;
    for (int32 i = 0; i < count; ++i) {
        float a = static_cast<float>(srcA[i]) * gainA;
        float b = static_cast<float>(srcB[i]) * gainB;
        float v = a + b;
        raisePeak(peak, v);
        // Placed after raisePeak so that the returned peak can exceed 1 and shows how far the sum
        // went over.
        if (clip) v = clipFull(v);
        storeFloat(static_cast<uint8*>(dstA) + 4 * size_t(i), v, bigEndian);
        if (dstB) storeFloat(static_cast<uint8*>(dstB) + 4 * size_t(i), v, bigEndian);
    }
    return peak;
}

// Writes two channels as left, right pairs of 8 bytes per frame. There is no clipping and no peak
// here: a sample of 1.5 at gain 1 is stored as 1.5, whereas interleaveBlock has to limit it.
template <typename S>
void interleaveFloat32(const S* srcL, const S* srcR, void* dstBytes, int32 frames, float gainL, float gainR,
                       bool bigEndian) {
    uint8* dst = static_cast<uint8*>(dstBytes);
    for (int32 i = 0; i < frames; ++i) {
        storeFloat(dst + 8 * size_t(i), static_cast<float>(srcL[i]) * gainL, bigEndian);
        storeFloat(dst + 8 * size_t(i) + 4, static_cast<float>(srcR[i]) * gainR, bigEndian);
    }
}

// Buffer operations.
template <typename S> S widen(float gain) {
    // The double operations use the float gain's own value, so 0.1f arrives as about 0.1000000015
    // and not as the double nearest to 0.1.
    return static_cast<S>(gain);
}

// Copies a block and allows the buffers to overlap. Copying a buffer onto itself is skipped, and
// the test on count keeps a negative value from becoming a huge size.
template <typename S> void copySamples(const S* src, S* dst, int32 count) {
    if (count > 0 && src != dst) std::memmove(dst, src, sizeof(S) * size_t(count));
}

// Adds the scaled source to what dst already holds. There is no shortcut for a gain of 0 or 1, so
// an infinity or NaN in the source still reaches dst: infinity times 0 is NaN.
template <typename S> bool accumulateOne(int32 count, const S* src, S* dst, float gain) {
    S g = widen<S>(gain);
    // Two roundings, one for the product and one for the sum. A fused multiply-add would round
    // once and could change the last bit, so this expression must not be contracted into one.
    for (int32 i = 0; i < count; ++i) dst[i] = src[i] * g + dst[i];
    return true;
}

// Adds one scaled source to several destinations. The product is taken once per sample and before
// any write, so a destination may be the source buffer itself. A destination listed twice receives
// the sample twice, and a dstCount of zero or less changes nothing.
template <typename S>
bool accumulateMany(int32 count, const S* src, S* const* dsts, int32 dstCount, float gain) {
    if (dstCount == 1) return accumulateOne(count, src, dsts[0], gain);
    S g = widen<S>(gain);
    for (int32 i = 0; i < count; ++i) {
        S v = src[i] * g;
        for (int32 d = 0; d < dstCount; ++d) dsts[d][i] = v + dsts[d][i];
    }
    return true;
}

// Adds the sources at index i strictly in list order. Float addition is not associative: 1e8, -1e8
// and 1 summed in this order give 1, but adding the last two first loses the 1 and gives 0. A
// kernel that works on blocks therefore has to keep the source order for each sample. srcCount
// must be at least 1, which the callers check.
template <typename S> S sumAt(const S* const* srcs, int32 srcCount, int32 i) {
    S s = srcs[0][i];
    for (int32 k = 1; k < srcCount; ++k) s = s + srcs[k][i];
    return s;
}

// Adds the sum of several sources to dst. The gain multiplies the finished sum, not each source,
// which saves products and also fixes where the rounding happens.
template <typename S>
bool accumulateSources(int32 count, const S* const* srcs, S* dst, int32 srcCount, float gain) {
    // Without sources there is nothing to add, and srcs[0] must not be read.
    if (srcCount < 1) return true;
    S g = widen<S>(gain);
    for (int32 i = 0; i < count; ++i) dst[i] = sumAt(srcs, srcCount, i) * g + dst[i];
    return true;
}

// Writes the scaled source over dst. Unity gain becomes a plain copy, which does nothing when both
// are the same buffer. A gain of 0 is still multiplied, so negative samples become -0 and NaN
// stays NaN.
template <typename S> bool scaleOne(int32 count, const S* src, S* dst, float gain) {
    if (gain == 1.0f) {
        copySamples(src, dst, count);
        return true;
    }
    S g = widen<S>(gain);
    for (int32 i = 0; i < count; ++i) dst[i] = src[i] * g;
    return true;
}

// Writes one scaled source to several destinations. As in accumulateMany, v is read before any
// destination is written, so the source may be among them.
template <typename S> bool scaleMany(int32 count, const S* src, S* const* dsts, int32 dstCount, float gain) {
    if (dstCount == 1) return scaleOne(count, src, dsts[0], gain);
    S g = widen<S>(gain);
    for (int32 i = 0; i < count; ++i) {
        // Unity passes the sample through untouched, which matches the copy that scaleOne makes
        // for a single destination.
        S v = gain == 1.0f ? src[i] : src[i] * g;
        for (int32 d = 0; d < dstCount; ++d) dsts[d][i] = v;
    }
    return true;
}

// Writes the scaled sum of several sources over dst.
template <typename S>
bool scaleSources(int32 count, const S* const* srcs, S* dst, int32 srcCount, float gain) {
    // With no sources dst keeps its old contents; it is not filled with silence, so a caller that
    // needs silence has to clear it.
    if (srcCount < 1) return true;
    // A single source takes the path through scaleOne, with its copy at unity gain. For two or
    // more the sum is multiplied even by 1, which does not change its value.
    if (srcCount == 1) return scaleOne(count, srcs[0], dst, gain);
    S g = widen<S>(gain);
    for (int32 i = 0; i < count; ++i) dst[i] = sumAt(srcs, srcCount, i) * g;
    return true;
}

// Scales a block and raises a running peak. The peak is both input and output, so a caller can
// carry it from block to block: starting from 0.5, a sample of 0.4 at gain 2 raises it to 0.8,
// while 0.2 at gain 2 gives 0.4 and leaves 0.5. It measures the magnitude after the gain, and an
// empty block leaves it unchanged.
template <typename S> bool scaleWithPeakImpl(int32 count, const S* src, S* dst, S* peak, float gain) {
    S g = widen<S>(gain);
    S m = *peak;
    for (int32 i = 0; i < count; ++i) {
        S d = src[i] * g;
        dst[i] = d;
        S magnitude = std::fabs(d);
        if (magnitude > m) m = magnitude;
    }
    *peak = m;
    return true;
}

// A delay line of D = (writePos - readPos) mod ringSize samples: each chunk is written into the
// ring first and then read, so a delay shorter than the chunk still reads what was just
// written. Equal positions are a delay of zero (the source passes straight through); positions
// outside the ring leave everything untouched.
template <typename S>
bool delayThroughRingImpl(int32 count, const S* src, S* dst, S* ring, int32 ringSize, int32 writePos,
                          int32 readPos) {
    if (count <= 0 || ringSize <= 0 || writePos < 0 || writePos >= ringSize || readPos < 0 ||
        readPos >= ringSize)
        return true;
    // The positions are taken by value, so the caller has to advance its own copies, wrapped at
    // ringSize, before the next block.
    int32 w = writePos, r = readPos, rest = count;
    while (rest > 0) {
        // Limits the chunk so that writing cannot destroy samples that are still to be read. With
        // w at or past r the run may go to the end of the ring; with w below r it must stop at r.
        // For a ring of 8 with w = 2 and r = 5, at most 3 samples are written to slots 2..4 while
        // 5..7 are read. The limit is at least 1, so the loop always advances.
        int32 n = w >= r ? ringSize - w : r - w;
        if (n > rest) n = rest;
        // The chunk leaves src before the same stretch of dst is written, and both pointers
        // advance by n per round, so src and dst may be the same buffer. src must not overlap the
        // ring.
        std::memcpy(ring + w, src, sizeof(S) * size_t(n));
        // The part of the read that fits before the end of the ring. A split can happen only when
        // w was below r: for a ring of 8 with w = 1 and r = 6, n is 5, and the read takes slots 6
        // and 7 first.
        int32 m = ringSize - r < n ? ringSize - r : n;
        std::memmove(dst, ring + r, sizeof(S) * size_t(m));
        w += n;
        // Equality is enough, because the limits on n keep w from passing ringSize.
        if (w == ringSize) w = 0;
        r += m;
        if (r == ringSize) r = 0;
        src += n;
        dst += m;
        // The first part ended exactly at the end of the ring, so r is now 0 and the rest
        // continues from there. In the example above this reads slots 0, 1 and 2, where 1 and 2
        // were written in this same round; that is the delay of 3 samples at work.
        if (m < n) {
            std::memmove(dst, ring + r, sizeof(S) * size_t(n - m));
            r += n - m;
            if (r == ringSize) r = 0;
            dst += n - m;
        }
        rest -= n;
    }
    return true;
}

// Fills the buffer with +value at even and -value at odd indices: 0.25 over 3 samples gives 0.25,
// -0.25, 0.25. The sign restarts with plus in every call, so after a block of odd length the
// pattern does not continue across the boundary.
template <typename S> bool fillAlternatingImpl(int32 count, S* buf, S value) {
    if (count <= 0) return true;
    // Also true for -0. The memset gives +0 everywhere, where the loop would leave -0 in half of
    // the slots.
    if (value == S(0)) {
        std::memset(buf, 0, sizeof(S) * size_t(count));
        return true;
    }
    for (int32 i = 0; i < count; ++i) buf[i] = (i & 1) ? -value : value;
    return true;
}

// Adds the same alternating pattern to existing samples, starting with plus at index 0. Calling it
// again with -value takes the pattern out, apart from rounding.
template <typename S> bool addAlternatingImpl(int32 count, S* buf, S value) {
    // Leaves the buffer bit for bit as it was; adding +0 would turn a stored -0 into +0.
    if (value == S(0)) return true;
    for (int32 i = 0; i < count; ++i) buf[i] = (i & 1) ? buf[i] - value : buf[i] + value;
    return true;
}

// Stops at the first sample whose magnitude is strictly above the threshold. A sample equal to it
// does not count, nor does NaN, and an empty block returns false. With a threshold of 0 this asks
// whether the block holds anything but silence.
template <typename S> bool exceedsThresholdImpl(int32 count, const S* buf, float threshold) {
    S t = widen<S>(threshold);
    for (int32 i = 0; i < count; ++i)
        if (std::fabs(buf[i]) > t) return true;
    return false;
}

// Distribution.
bool anyRamp(const float* increments, int32 outputCount) {
    // Written as a negated equality so that a NaN increment counts as a ramp. One moving output
    // sets the flag for all of them; that is harmless for the others, because an increment of 0
    // yields the start gain on every frame.
    for (int32 k = 0; k < outputCount; ++k)
        if (!(increments[k] == 0.0f)) return true;
    return false;
}

// Where a ramp ends; an end within rounding of zero is exactly zero, so that a fade-out holds
// silence and not a residue of float rounding (the vector kernels' rampEnd does the same).
float rampEnd(float start, float increment, int32 rampFrames) {
    // The tolerance is relative, about one millionth of the larger of the start and the distance
    // covered. From a start of 1, an end of 5e-7 becomes 0, while 2e-6 is kept. A fade-in from 0
    // is not affected, because its end equals its span and lies far above the limit.
    float span = static_cast<float>(rampFrames) * increment;
    float end = start + span;
    float reference = std::fmax(std::fabs(start), std::fabs(span));
    if (std::fabs(end) <= reference * 0x1p-20f) end = 0.0f;
    return end;
}

// Writes out[i] = source[i] x gain, the gain ramping over the first rampFrames frames when
// `ramp` is set (rampFrames already within 0..frames).
template <typename S>
void rampedProduct(int32 frames, int32 rampFrames, bool ramp, const S* source, S* out, float start,
                   float increment) {
    // With a start of 0, an increment of 0.25, 4 ramp frames and 6 frames in all, the gains are
    // 0.25, 0.5, 0.75, 1, 1, 1. The first frame already has one increment applied, so a following
    // block that starts from the end gain continues without a repeated step.
    int32 i = 0;
    float held = start;
    // Without a ramp, or with a ramp length of 0, the start gain holds for the whole block and the
    // increment is ignored.
    if (ramp && rampFrames > 0) {
        held = rampEnd(start, increment, rampFrames);
        // Stops one frame early: the last ramp frame belongs to the loop below and uses the end
        // gain from rampEnd, snapped to zero where that applies. Each gain is computed in float
        // from the frame index and not by repeated addition, so rounding does not build up, and it
        // is widened only afterwards.
        for (; i < rampFrames - 1; ++i)
            out[i] = source[i] * static_cast<S>(start + static_cast<float>(i + 1) * increment);
    }
    S g = static_cast<S>(held);
    for (; i < frames; ++i) out[i] = source[i] * g;
}

// The increment is per frame, so a ramp longer than the block is cut off and not compressed: 512
// ramp frames in a block of 256 end at start + 256 x increment. A negative length means no ramp.
int32 clampRamp(int32 frames, int32 rampFrames) {
    return rampFrames < 0 ? 0 : rampFrames > frames ? frames : rampFrames;
}

// An output may be the source buffer itself. Such an output is written in a second pass, after
// every other output and the destination have read the unscaled source, and only the one whose
// write a frame-by-frame evaluation keeps (lastSourceWriter).
enum OutputPass { kOtherOutputs, kSourceOutput };

// Runs one of the two passes over the outputs. Outputs are overwritten, not added to, so if a
// buffer is listed twice the later entry wins. The sourceWriter index matters in the kSourceOutput
// pass alone, where at most one output is written.
template <typename S>
void distributeOutputs(int32 frames, int32 rampFrames, const S* source, S* const* outputs, const float* gains,
                       const float* increments, int32 outputCount, OutputPass pass, int32 sourceWriter) {
    if (outputCount <= 0 || frames <= 0) return;
    // Decided over all outputs together, so each one takes the same path through rampedProduct.
    bool ramp = anyRamp(increments, outputCount);
    int32 ramped = clampRamp(frames, rampFrames);
    // Outputs are matched to the source by their start address. In the first pass all others are
    // written while the source is intact; in the second the chosen one is scaled in place, each
    // sample being read before it is overwritten.
    for (int32 k = 0; k < outputCount; ++k)
        if (pass == kOtherOutputs ? outputs[k] != source : k == sourceWriter)
            rampedProduct(frames, ramped, ramp, source, outputs[k], gains[k], increments[k]);
}

// Distributes a source to its outputs with no separate destination, hence the nullptr passed to
// lastSourceWriter. The two passes must stay in this order: the second may overwrite the source
// that the first reads.
template <typename S>
void distributeAll(int32 frames, int32 rampFrames, const S* source, S* const* outputs, const float* gains,
                   const float* increments, int32 outputCount) {
    const int32 writer = lastSourceWriter<S>(source, outputs, outputCount, nullptr);
    distributeOutputs(frames, rampFrames, source, outputs, gains, increments, outputCount, kOtherOutputs,
                      writer);
    distributeOutputs(frames, rampFrames, source, outputs, gains, increments, outputCount, kSourceOutput,
                      writer);
}

// Like distributeAll, with one more scaled copy that goes to destination with its own gain and
// increment. It is written between the two passes, while the source has not yet been overwritten
// by an output. The result is 1 even for an empty block.
template <typename S>
int32 distributeAndScaleImpl(int32 frames, int32 rampFrames, const S* source, S* destination,
                             S* const* outputs, const float* gains, const float* increments,
                             int32 outputCount, float destinationGain, float destinationIncrement) {
    const int32 writer = lastSourceWriter<S>(source, outputs, outputCount, destination);
    distributeOutputs(frames, rampFrames, source, outputs, gains, increments, outputCount, kOtherOutputs,
                      writer);
    // The destination decides for itself whether it ramps, independent of the outputs' increments,
    // but it shares their ramp length.
    if (frames > 0)
        rampedProduct(frames, clampRamp(frames, rampFrames), !(destinationIncrement == 0.0f), source,
                      destination, destinationGain, destinationIncrement);
    distributeOutputs(frames, rampFrames, source, outputs, gains, increments, outputCount, kSourceOutput,
                      writer);
    return 1;
}

// Distributes the source, copies it unscaled to destination and raises the caller's running peak
// by the source's magnitudes. The peak therefore describes the signal before any output gain, and
// it is only raised, not reset.
template <typename S>
int32 distributeAndCopyImpl(int32 frames, int32 rampFrames, const S* source, S* destination,
                            S* const* outputs, const float* gains, const float* increments, int32 outputCount,
                            S* peak) {
    // The source is measured before the first write, since an output that is the source buffer
    // would replace these samples with scaled ones. The result is kept in a local and stored at
    // the end.
    S m = *peak;
    for (int32 i = 0; i < frames; ++i) {
        S magnitude = std::fabs(source[i]);
        if (magnitude > m) m = magnitude;
    }
    const int32 writer = lastSourceWriter<S>(source, outputs, outputCount, destination);
    distributeOutputs(frames, rampFrames, source, outputs, gains, increments, outputCount, kOtherOutputs,
                      writer);
    // Has to come before the second pass, or destination would receive the scaled samples. If
    // destination is the source buffer, copySamples does nothing.
    copySamples(source, destination, frames);
    distributeOutputs(frames, rampFrames, source, outputs, gains, increments, outputCount, kSourceOutput,
                      writer);
    *peak = m;
    return 1;
}

} // namespace

// Class members: each operation names the format it handles.
#define DSP_CONSTRUCT(Name) Name::Name() = default;

// Each line defines a defaulted constructor outside its class. None of them sets up tables or
// settings, so a kernel is ready for use as soon as it exists.
DSP_CONSTRUCT(DspIntToFloatGeneric)
DSP_CONSTRUCT(DspIntToDoubleGeneric)
DSP_CONSTRUCT(DspFloatIeeeGeneric)
DSP_CONSTRUCT(DspDoubleIeeeGeneric)
DSP_CONSTRUCT(DspFloatToIntGeneric)
DSP_CONSTRUCT(DspDoubleToIntGeneric)
DSP_CONSTRUCT(DspFloatAccumulatorGeneric)
DSP_CONSTRUCT(DspDoubleAccumulatorGeneric)
DSP_CONSTRUCT(DspFloatScalerGeneric)
DSP_CONSTRUCT(DspDoubleScalerGeneric)
DSP_CONSTRUCT(DspFloatUtilityGeneric)
DSP_CONSTRUCT(DspDoubleUtilityGeneric)
DSP_CONSTRUCT(DspRampDistributorGeneric)
DSP_CONSTRUCT(DspRampDistributorDoubleGeneric)

DspRampDistributor::~DspRampDistributor() = default;
DspRampDistributorDouble::~DspRampDistributorDouble() = default;
// The AVX2 distributors derive from these two classes and declare their destructors with override,
// so these are virtual, and deleting through a base pointer runs the derived destructor first.
DspRampDistributorGeneric::~DspRampDistributorGeneric() = default;
DspRampDistributorDoubleGeneric::~DspRampDistributorDoubleGeneric() = default;

// Defines the integer decoders of one class for the sample type S. Passing 0 as the shift is
// required for the narrower formats, where decodeBlock does not use it; fromInt32LE and
// fromInt32BE are the two that hand on a caller's shift. The sample type of each template call is
// deduced from dst, so a format is wired up by its enum value alone.
#define DSP_DEFINE_INT_TO_SAMPLE(Name, S)                                                                    \
    void Name::fromInt8(const void* src, S* dst, int32 count, float gain) {                                  \
        decodeBlock<kInt8>(src, dst, count, gain, 0);                                                        \
    }                                                                                                        \
    void Name::deinterleaveFromInt8(const void* src, S* dstL, S* dstR, int32 frames, float gainL,            \
                                    float gainR) {                                                           \
        deinterleaveBlock<kInt8>(src, dstL, dstR, frames, gainL, gainR);                                     \
    }                                                                                                        \
    void Name::fromUInt8(const void* src, S* dst, int32 count, float gain) {                                 \
        decodeBlock<kUInt8>(src, dst, count, gain, 0);                                                       \
    }                                                                                                        \
    void Name::deinterleaveFromUInt8(const void* src, S* dstL, S* dstR, int32 frames, float gainL,           \
                                     float gainR) {                                                          \
        deinterleaveBlock<kUInt8>(src, dstL, dstR, frames, gainL, gainR);                                    \
    }                                                                                                        \
    void Name::fromInt16LE(const void* src, S* dst, int32 count, float gain) {                               \
        decodeBlock<kInt16LE>(src, dst, count, gain, 0);                                                     \
    }                                                                                                        \
    void Name::deinterleaveFromInt16LE(const void* src, S* dstL, S* dstR, int32 frames, float gainL,         \
                                       float gainR) {                                                        \
        deinterleaveBlock<kInt16LE>(src, dstL, dstR, frames, gainL, gainR);                                  \
    }                                                                                                        \
    void Name::fromInt16BE(const void* src, S* dst, int32 count, float gain) {                               \
        decodeBlock<kInt16BE>(src, dst, count, gain, 0);                                                     \
    }                                                                                                        \
    void Name::deinterleaveFromInt16BE(const void* src, S* dstL, S* dstR, int32 frames, float gainL,         \
                                       float gainR) {                                                        \
        deinterleaveBlock<kInt16BE>(src, dstL, dstR, frames, gainL, gainR);                                  \
    }                                                                                                        \
    void Name::fromInt24LE(const void* src, S* dst, int32 count, float gain) {                               \
        decodeBlock<kInt24LE>(src, dst, count, gain, 0);                                                     \
    }                                                                                                        \
    void Name::deinterleaveFromInt24LE(const void* src, S* dstL, S* dstR, int32 frames, float gainL,         \
                                       float gainR) {                                                        \
        deinterleaveBlock<kInt24LE>(src, dstL, dstR, frames, gainL, gainR);                                  \
    }                                                                                                        \
    void Name::fromInt24BE(const void* src, S* dst, int32 count, float gain) {                               \
        decodeBlock<kInt24BE>(src, dst, count, gain, 0);                                                     \
    }                                                                                                        \
    void Name::deinterleaveFromInt24BE(const void* src, S* dstL, S* dstR, int32 frames, float gainL,         \
                                       float gainR) {                                                        \
        deinterleaveBlock<kInt24BE>(src, dstL, dstR, frames, gainL, gainR);                                  \
    }                                                                                                        \
    void Name::fromInt32LE(const void* src, S* dst, int32 count, float gain, int32 shift) {                  \
        decodeBlock<kInt32LE>(src, dst, count, gain, shift);                                                 \
    }                                                                                                        \
    void Name::deinterleaveFromInt32LE(const void* src, S* dstL, S* dstR, int32 frames, float gainL,         \
                                       float gainR) {                                                        \
        deinterleaveBlock<kInt32LE>(src, dstL, dstR, frames, gainL, gainR);                                  \
    }                                                                                                        \
    void Name::fromInt32BE(const void* src, S* dst, int32 count, float gain, int32 shift) {                  \
        decodeBlock<kInt32BE>(src, dst, count, gain, shift);                                                 \
    }                                                                                                        \
    void Name::deinterleaveFromInt32BE(const void* src, S* dstL, S* dstR, int32 frames, float gainL,         \
                                       float gainR) {                                                        \
        deinterleaveBlock<kInt32BE>(src, dstL, dstR, frames, gainL, gainR);                                  \
    }

// Both sample types share the templates above. DspIntToDoubleAvx2 overrides none of these members,
// so on that level decoding to double runs this very code, while DspIntToFloatAvx2 replaces the
// plain 16, 24 and 32-bit decoders and inherits the 8-bit and deinterleaving ones.
DSP_DEFINE_INT_TO_SAMPLE(DspIntToFloatGeneric, float)
DSP_DEFINE_INT_TO_SAMPLE(DspIntToDoubleGeneric, double)

#define DSP_DEFINE_SAMPLE_TO_INT_FORMAT(Name, S, Width, FLE, FBE)                                            \
    float Name::toInt##Width##LE(const S* src, void* dst, int32 count, float gain, bool clear) {             \
        return encodeBlock<FLE>(src, dst, count, gain, clear, 0);                                            \
    }                                                                                                        \
    float Name::toInt##Width##BE(const S* src, void* dst, int32 count, float gain, bool clear) {             \
        return encodeBlock<FBE>(src, dst, count, gain, clear, 0);                                            \
    }                                                                                                        \
    float Name::mixToInt##Width##LE DSP_MIX_TO_INT_PARAMS(S) {                                               \
        return mixBlock<FLE>(srcA, srcB, dstA, dstB, count, gainA, gainB);                                   \
    }                                                                                                        \
    float Name::mixToInt##Width##BE DSP_MIX_TO_INT_PARAMS(S) {                                               \
        return mixBlock<FBE>(srcA, srcB, dstA, dstB, count, gainA, gainB);                                   \
    }

#define DSP_DEFINE_SAMPLE_TO_INT(Name, S)                                                                    \
    float Name::toInt8(const S* src, void* dst, int32 count, float gain) {                                   \
        return encodeBlock<kInt8>(src, dst, count, gain, false, 0);                                          \
    }                                                                                                        \
    float Name::mixToInt8 DSP_MIX_TO_INT_PARAMS(S) {                                                         \
        return mixBlock<kInt8>(srcA, srcB, dstA, dstB, count, gainA, gainB);                                 \
    }                                                                                                        \
    float Name::toUInt8(const S* src, void* dst, int32 count, float gain) {                                  \
        return encodeBlock<kUInt8>(src, dst, count, gain, false, 0);                                         \
    }                                                                                                        \
    float Name::mixToUInt8 DSP_MIX_TO_INT_PARAMS(S) {                                                        \
        return mixBlock<kUInt8>(srcA, srcB, dstA, dstB, count, gainA, gainB);                                \
    }                                                                                                        \
    DSP_DEFINE_SAMPLE_TO_INT_FORMAT(Name, S, 16, kInt16LE, kInt16BE)                                         \
    DSP_DEFINE_SAMPLE_TO_INT_FORMAT(Name, S, 24, kInt24LE, kInt24BE)                                         \
    float Name::toInt32LE(const S* src, void* dst, int32 count, float gain, bool clear, int32 shift) {       \
        return encodeBlock<kInt32LE>(src, dst, count, gain, clear, shift);                                   \
    }                                                                                                        \
    float Name::toInt32BE(const S* src, void* dst, int32 count, float gain, bool clear, int32 shift) {       \
        return encodeBlock<kInt32BE>(src, dst, count, gain, clear, shift);                                   \
    }                                                                                                        \
    float Name::mixToInt32LE DSP_MIX_TO_INT_PARAMS(S) {                                                      \
        return mixBlock<kInt32LE>(srcA, srcB, dstA, dstB, count, gainA, gainB);                              \
    }                                                                                                        \
    float Name::mixToInt32BE DSP_MIX_TO_INT_PARAMS(S) {                                                      \
        return mixBlock<kInt32BE>(srcA, srcB, dstA, dstB, count, gainA, gainB);                              \
    }                                                                                                        \
    void Name::interleaveToInt8 DSP_INTERLEAVE_PARAMS(S) {                                                   \
        interleaveBlock<kInt8>(srcL, srcR, dst, frames, gainL, gainR);                                       \
    }                                                                                                        \
    void Name::interleaveToUInt8 DSP_INTERLEAVE_PARAMS(S) {                                                  \
        interleaveBlock<kUInt8>(srcL, srcR, dst, frames, gainL, gainR);                                      \
    }                                                                                                        \
    void Name::interleaveToInt16LE DSP_INTERLEAVE_PARAMS(S) {                                                \
        interleaveBlock<kInt16LE>(srcL, srcR, dst, frames, gainL, gainR);                                    \
    }                                                                                                        \
    void Name::interleaveToInt16BE DSP_INTERLEAVE_PARAMS(S) {                                                \
        interleaveBlock<kInt16BE>(srcL, srcR, dst, frames, gainL, gainR);                                    \
    }                                                                                                        \
    void Name::interleaveToInt24LE DSP_INTERLEAVE_PARAMS(S) {                                                \
        interleaveBlock<kInt24LE>(srcL, srcR, dst, frames, gainL, gainR);                                    \
    }                                                                                                        \
    void Name::interleaveToInt24BE DSP_INTERLEAVE_PARAMS(S) {                                                \
        interleaveBlock<kInt24BE>(srcL, srcR, dst, frames, gainL, gainR);                                    \
    }

DSP_DEFINE_SAMPLE_TO_INT(DspFloatToIntGeneric, float)
DSP_DEFINE_SAMPLE_TO_INT(DspDoubleToIntGeneric, double)

#define DSP_DEFINE_SAMPLE_IEEE(Name, S)                                                                      \
    void Name::fromFloat32LE(const void* src, S* dst, int32 count, float gain) {                             \
        readFloat32(src, dst, count, gain, false);                                                           \
    }                                                                                                        \
    void Name::deinterleaveFromFloat32LE(const void* src, S* dstL, S* dstR, int32 frames, float gainL,       \
                                         float gainR) {                                                      \
        readFloat32Stereo(src, dstL, dstR, frames, gainL, gainR, false);                                     \
    }                                                                                                        \
    void Name::fromFloat32BE(const void* src, S* dst, int32 count, float gain) {                             \
        readFloat32(src, dst, count, gain, true);                                                            \
    }                                                                                                        \
    void Name::deinterleaveFromFloat32BE(const void* src, S* dstL, S* dstR, int32 frames, float gainL,       \
                                         float gainR) {                                                      \
        readFloat32Stereo(src, dstL, dstR, frames, gainL, gainR, true);                                      \
    }                                                                                                        \
    float Name::toFloat32LE(const S* src, void* dst, int32 count, float gain, bool clear) {                  \
        float peak = writeFloat32(src, dst, count, gain, true, false);                                       \
        clearSamples(src, count, clear);                                                                     \
        return peak;                                                                                         \
    }                                                                                                        \
    float Name::toFloat32BE(const S* src, void* dst, int32 count, float gain, bool clear) {                  \
        float peak = writeFloat32(src, dst, count, gain, true, true);                                        \
        clearSamples(src, count, clear);                                                                     \
        return peak;                                                                                         \
    }                                                                                                        \
    float Name::mixToFloat32LE DSP_MIX_TO_INT_PARAMS(S) {                                                    \
        return writeFloat32Pair(srcA, srcB, dstA, dstB, count, gainA, gainB, true, false);                   \
    }                                                                                                        \
    float Name::mixToFloat32BE DSP_MIX_TO_INT_PARAMS(S) {                                                    \
        return writeFloat32Pair(srcA, srcB, dstA, dstB, count, gainA, gainB, true, true);                    \
    }                                                                                                        \
    void Name::interleaveToFloat32LE DSP_INTERLEAVE_PARAMS(S) {                                              \
        interleaveFloat32(srcL, srcR, dst, frames, gainL, gainR, false);                                     \
    }                                                                                                        \
    void Name::interleaveToFloat32BE DSP_INTERLEAVE_PARAMS(S) {                                              \
        interleaveFloat32(srcL, srcR, dst, frames, gainL, gainR, true);                                      \
    }                                                                                                        \
    float Name::sumToFloat32LE(const S* srcA, const S* srcB, void* dst, int32 count, float gainA,            \
                               float gainB) {                                                                \
        return writeFloat32Pair(srcA, srcB, dst, static_cast<void*>(nullptr), count, gainA, gainB, false,    \
                                false);                                                                      \
    }                                                                                                        \
    float Name::sumToFloat32BE(const S* srcA, const S* srcB, void* dst, int32 count, float gainA,            \
                               float gainB) {                                                                \
        return writeFloat32Pair(srcA, srcB, dst, static_cast<void*>(nullptr), count, gainA, gainB, false,    \
                                true);                                                                       \
    }                                                                                                        \
    float Name::scaleToFloat32LE(const S* src, void* dst, int32 count, float gain) {                         \
        return writeFloat32(src, dst, count, gain, false, false);                                            \
    }                                                                                                        \
    float Name::scaleToFloat32BE(const S* src, void* dst, int32 count, float gain) {                         \
        return writeFloat32(src, dst, count, gain, false, true);                                             \
    }

DSP_DEFINE_SAMPLE_IEEE(DspFloatIeeeGeneric, float)
DSP_DEFINE_SAMPLE_IEEE(DspDoubleIeeeGeneric, double)

#define DSP_DEFINE_BUFFER_OPS(Acc, Scl, Utl, S)                                                              \
    bool Acc::accumulate(int32 count, const S* src, S* dst, float gain) {                                    \
        return accumulateOne(count, src, dst, gain);                                                         \
    }                                                                                                        \
    bool Acc::accumulateToMany(int32 count, const S* src, S* const* dsts, int32 dstCount, float gain) {      \
        return accumulateMany(count, src, dsts, dstCount, gain);                                             \
    }                                                                                                        \
    bool Acc::accumulateSum(int32 count, const S* const* srcs, S* dst, int32 srcCount, float gain) {         \
        return accumulateSources(count, srcs, dst, srcCount, gain);                                          \
    }                                                                                                        \
    bool Acc::accumulateUnaligned(int32 count, const S* src, S* dst, float gain) {                           \
        return accumulateOne(count, src, dst, gain);                                                         \
    }                                                                                                        \
    bool Acc::accumulateSumUnaligned(int32 count, const S* const* srcs, S* dst, int32 srcCount,              \
                                     float gain) {                                                           \
        return accumulateSources(count, srcs, dst, srcCount, gain);                                          \
    }                                                                                                        \
    bool Scl::scale(int32 count, const S* src, S* dst, float gain) {                                         \
        return scaleOne(count, src, dst, gain);                                                              \
    }                                                                                                        \
    bool Scl::scaleToMany(int32 count, const S* src, S* const* dsts, int32 dstCount, float gain) {           \
        return scaleMany(count, src, dsts, dstCount, gain);                                                  \
    }                                                                                                        \
    bool Scl::scaleSum(int32 count, const S* const* srcs, S* dst, int32 srcCount, float gain) {              \
        return scaleSources(count, srcs, dst, srcCount, gain);                                               \
    }                                                                                                        \
    bool Scl::scaleUnaligned(int32 count, const S* src, S* dst, float gain) {                                \
        return scaleOne(count, src, dst, gain);                                                              \
    }                                                                                                        \
    bool Scl::scaleSumUnaligned(int32 count, const S* const* srcs, S* dst, int32 srcCount, float gain) {     \
        return scaleSources(count, srcs, dst, srcCount, gain);                                               \
    }                                                                                                        \
    bool Utl::scaleWithPeak(int32 count, const S* src, S* dst, S* peak, float gain) {                        \
        return scaleWithPeakImpl(count, src, dst, peak, gain);                                               \
    }                                                                                                        \
    bool Utl::delayThroughRing(int32 count, const S* src, S* dst, S* ring, int32 ringSize, int32 writePos,   \
                               int32 readPos) {                                                              \
        return delayThroughRingImpl(count, src, dst, ring, ringSize, writePos, readPos);                     \
    }                                                                                                        \
    bool Utl::fillAlternating(int32 count, S* buf, S value) {                                                \
        return fillAlternatingImpl(count, buf, value);                                                       \
    }                                                                                                        \
    bool Utl::addAlternating(int32 count, S* buf, S value) {                                                 \
        return addAlternatingImpl(count, buf, value);                                                        \
    }                                                                                                        \
    bool Utl::exceedsThreshold(int32 count, const S* buf, float threshold) {                                 \
        return exceedsThresholdImpl(count, buf, threshold);                                                  \
    }

DSP_DEFINE_BUFFER_OPS(DspFloatAccumulatorGeneric, DspFloatScalerGeneric, DspFloatUtilityGeneric, float)
DSP_DEFINE_BUFFER_OPS(DspDoubleAccumulatorGeneric, DspDoubleScalerGeneric, DspDoubleUtilityGeneric, double)

#define DSP_DEFINE_DISTRIBUTOR(Name, S)                                                                      \
    int32 Name::distribute(int32 frames, int32 rampFrames, const S* source, S* const* outputs,               \
                           const float* gains, const float* increments, int32 outputCount) {                 \
        distributeAll(frames, rampFrames, source, outputs, gains, increments, outputCount);                  \
        return 1;                                                                                            \
    }                                                                                                        \
    int32 Name::distributeAndScale(int32 frames, int32 rampFrames, const S* source, S* destination,          \
                                   S* const* outputs, const float* gains, const float* increments,           \
                                   int32 outputCount, float destinationGain, float destinationIncrement) {   \
        return distributeAndScaleImpl(frames, rampFrames, source, destination, outputs, gains, increments,   \
                                      outputCount, destinationGain, destinationIncrement);                   \
    }                                                                                                        \
    int32 Name::distributeAndCopy(int32 frames, int32 rampFrames, const S* source, S* destination,           \
                                  S* const* outputs, const float* gains, const float* increments,            \
                                  int32 outputCount, S* peak) {                                              \
        return distributeAndCopyImpl(frames, rampFrames, source, destination, outputs, gains, increments,    \
                                     outputCount, peak);                                                     \
    }

DSP_DEFINE_DISTRIBUTOR(DspRampDistributorGeneric, float)
DSP_DEFINE_DISTRIBUTOR(DspRampDistributorDoubleGeneric, double)
