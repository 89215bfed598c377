/*
 * Turns a block of audio frames from one format into another: sample width and form, byte order,
 * channel count, channel layout, gain and rate. `convert` checks both formats, tries a single
 * kernel call when one side is float and the rates agree, and otherwise runs the needed stages one
 * after another. The stages hand the data on through scratch buffers that belong to the converter
 * and are reused from call to call, so one converter serves one call at a time. Blocks of one
 * stream have to come in order, because the resampler may hold frames between them.
 */
#include "sequencer/audio/streams/audioconverter.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/streams/alsamplerateconverter.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobuffer.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audiostream.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

// Every stage below works on little-endian data: a big-endian source is swapped while it is
// copied into scratch memory (never in the caller's buffer), and a big-endian destination is
// swapped in place once everything else is done.

namespace {

using ConverterFormat = AudioConverter::FormatBlock;

int32 bytesOf(const ConverterFormat& format) {
    return format.sampleSize / 8;
}

bool isBigEndian(const ConverterFormat& format) {
    return format.byteOrder != 0 && format.sampleSize > 8;
}

bool isFloat(const ConverterFormat& format) {
    return format.sampleFormat == AudioConverter::kFloatingPoint;
}

// Rates change before the other stages when the rate goes down, or when the destination is
// 24-bit and the source is not (24-bit data stays out of the resampler's integer paths).
bool resamplesSourceFormat(const ConverterFormat& s, const ConverterFormat& d) {
    // Going from 16-bit at 44100 to 24-bit at 48000 raises the rate, yet the 16-bit data are
    // resampled, because the second test holds. `maxOutputFrames` and `convertStaged` both ask
    // here, so the room is worked out for the same format that reaches the resampler.
    return s.rate > d.rate || (bytesOf(d) == 3 && bytesOf(s) != 3);
}

bool isValidFormat(const ConverterFormat& format) {
    if (format.channels < 1) return false;
    if (format.sampleSize != 8 && format.sampleSize != 16 && format.sampleSize != 24 &&
        format.sampleSize != 32)
        return false;
    switch (format.sampleFormat) {
    case AudioConverter::kUnsignedInteger:
        if (format.sampleSize != 8) return false;
        break;
    case AudioConverter::kSignedInteger:
        break;
    case AudioConverter::kFloatingPoint:
        if (format.sampleSize != 32) return false;
        break;
    default:
        return false;
    }
    if (format.frameFormat < AudioConverter::kInterleaved ||
        format.frameFormat > AudioConverter::kChannelBuffers)
        return false;
    // Frames must be packed: 24-bit stereo needs a frame size of 6, and a padded 8 is refused. The
    // stages step by channels times sample bytes and would drift through padded data.
    return format.frameSize == format.channels * bytesOf(format);
}

// A mono block has the same bytes in every layout.
int32 converterLayoutOf(const ConverterFormat& format) {
    return format.channels == 1 ? AudioConverter::kInterleaved : format.frameFormat;
}

// The sample encodings the kernels know.
enum SampleKind {
    kInt8,
    kUInt8,
    kInt16LE,
    kInt16BE,
    kInt24LE,
    kInt24BE,
    kInt32LE,
    kInt32BE,
    kFloatLE,
    kFloatBE
};

// The byte order is passed apart from the format because the staged path has already swapped its
// data: there a big-endian format is asked for with false. The direct path reads and writes the
// caller's bytes as they are and uses the overload below.
SampleKind kindOf(const ConverterFormat& format, bool bigEndian) {
    switch (format.sampleSize) {
    case 8:
        return format.sampleFormat == AudioConverter::kUnsignedInteger ? kUInt8 : kInt8;
    case 16:
        return bigEndian ? kInt16BE : kInt16LE;
    case 24:
        return bigEndian ? kInt24BE : kInt24LE;
    default:
        if (isFloat(format)) return bigEndian ? kFloatBE : kFloatLE;
        return bigEndian ? kInt32BE : kInt32LE;
    }
}

SampleKind kindOf(const ConverterFormat& format) {
    return kindOf(format, isBigEndian(format));
}

// File data of any kind to float, times gain.
void decode(DspConverterImpl& kernel, SampleKind kind, const void* src, float* dst, int32 count, float gain) {
    DspIntToFloat& ints = kernel.intToFloat();
    switch (kind) {
    case kInt8:
        return ints.fromInt8(src, dst, count, gain);
    case kUInt8:
        return ints.fromUInt8(src, dst, count, gain);
    case kInt16LE:
        return ints.fromInt16LE(src, dst, count, gain);
    case kInt16BE:
        return ints.fromInt16BE(src, dst, count, gain);
    case kInt24LE:
        return ints.fromInt24LE(src, dst, count, gain);
    case kInt24BE:
        return ints.fromInt24BE(src, dst, count, gain);
    case kInt32LE:
        return ints.fromInt32LE(src, dst, count, gain, 0);
    case kInt32BE:
        return ints.fromInt32BE(src, dst, count, gain, 0);
    case kFloatLE:
        return kernel.floatIeee().fromFloat32LE(src, dst, count, gain);
    case kFloatBE:
        return kernel.floatIeee().fromFloat32BE(src, dst, count, gain);
    }
}

// Float to file data of any kind, times gain; integers clip at full scale, floats keep
// values beyond it (a float file may hold them).
void encode(DspConverterImpl& kernel, SampleKind kind, const float* src, void* dst, int32 count, float gain) {
    DspFloatToInt& ints = kernel.floatToInt();
    switch (kind) {
    case kInt8:
        ints.toInt8(src, dst, count, gain);
        return;
    case kUInt8:
        ints.toUInt8(src, dst, count, gain);
        return;
    case kInt16LE:
        ints.toInt16LE(src, dst, count, gain, false);
        return;
    case kInt16BE:
        ints.toInt16BE(src, dst, count, gain, false);
        return;
    case kInt24LE:
        ints.toInt24LE(src, dst, count, gain, false);
        return;
    case kInt24BE:
        ints.toInt24BE(src, dst, count, gain, false);
        return;
    case kInt32LE:
        ints.toInt32LE(src, dst, count, gain, false, 0);
        return;
    case kInt32BE:
        ints.toInt32BE(src, dst, count, gain, false, 0);
        return;
    case kFloatLE:
        kernel.floatIeee().fromFloat32LE(src, static_cast<float*>(dst), count, gain);
        return;
    case kFloatBE:
        kernel.floatIeee().scaleToFloat32BE(src, dst, count, gain);
        return;
    }
}

// Interleaved stereo file data to two float channels; false for kinds without a split kernel.
bool split(DspConverterImpl& kernel, SampleKind kind, const void* src, float* left, float* right,
           int32 frames, float gain) {
    // 32-bit integers fall to the default: nothing has been written when false comes back, and
    // `convert` then takes the staged path.
    DspIntToFloat& ints = kernel.intToFloat();
    switch (kind) {
    case kInt8:
        ints.deinterleaveFromInt8(src, left, right, frames, gain, gain);
        return true;
    case kUInt8:
        ints.deinterleaveFromUInt8(src, left, right, frames, gain, gain);
        return true;
    case kInt16LE:
        ints.deinterleaveFromInt16LE(src, left, right, frames, gain, gain);
        return true;
    case kInt16BE:
        ints.deinterleaveFromInt16BE(src, left, right, frames, gain, gain);
        return true;
    case kInt24LE:
        ints.deinterleaveFromInt24LE(src, left, right, frames, gain, gain);
        return true;
    case kInt24BE:
        ints.deinterleaveFromInt24BE(src, left, right, frames, gain, gain);
        return true;
    case kFloatLE:
        kernel.floatIeee().deinterleaveFromFloat32LE(src, left, right, frames, gain, gain);
        return true;
    case kFloatBE:
        kernel.floatIeee().deinterleaveFromFloat32BE(src, left, right, frames, gain, gain);
        return true;
    default:
        return false;
    }
}

// Two float channels to interleaved stereo file data; false for kinds without a join kernel.
bool join(DspConverterImpl& kernel, SampleKind kind, const float* left, const float* right, void* dst,
          int32 frames, float gain) {
    DspFloatToInt& ints = kernel.floatToInt();
    switch (kind) {
    case kInt8:
        ints.interleaveToInt8(left, right, dst, frames, gain, gain);
        return true;
    case kUInt8:
        ints.interleaveToUInt8(left, right, dst, frames, gain, gain);
        return true;
    case kInt16LE:
        ints.interleaveToInt16LE(left, right, dst, frames, gain, gain);
        return true;
    case kInt16BE:
        ints.interleaveToInt16BE(left, right, dst, frames, gain, gain);
        return true;
    case kInt24LE:
        ints.interleaveToInt24LE(left, right, dst, frames, gain, gain);
        return true;
    case kInt24BE:
        ints.interleaveToInt24BE(left, right, dst, frames, gain, gain);
        return true;
    case kFloatLE:
        kernel.floatIeee().interleaveToFloat32LE(left, right, dst, frames, gain, gain);
        return true;
    case kFloatBE:
        kernel.floatIeee().interleaveToFloat32BE(left, right, dst, frames, gain, gain);
        return true;
    default:
        return false;
    }
}

// Where the samples of one side of a conversion are.
struct Samples {
    uint8* base = nullptr;           // interleaved frames or channel blocks
    uint8* const* buffers = nullptr; // channel buffers
    int32 layout = AudioConverter::kInterleaved;
    int32 channels = 0;
    int32 bytes = 0;
    // Also the distance between channel blocks: in that layout, changing it moves where
    // `channelStart` finds the channels after the first.
    int32 frames = 0;

    bool isContiguous() const { return layout != AudioConverter::kChannelBuffers; }
    size_t totalBytes() const { return size_t(frames) * size_t(channels) * size_t(bytes); }
    // With 16-bit stereo and 100 frames, channel 1 begins at byte 2 when interleaved (stride 4)
    // and at byte 200 in channel blocks (stride 2).
    uint8* channelStart(int32 channel) const {
        switch (layout) {
        case AudioConverter::kInterleaved:
            return base + size_t(channel) * size_t(bytes);
        case AudioConverter::kChannelBlocks:
            return base + size_t(channel) * size_t(frames) * size_t(bytes);
        default:
            return buffers[channel];
        }
    }
    // Bytes from one frame of a channel to the next.
    size_t stride() const {
        return layout == AudioConverter::kInterleaved ? size_t(channels) * size_t(bytes) : size_t(bytes);
    }
};

// The caller's buffer seen through its format; false when a pointer is missing. The kernels
// and stages only read through a source description, so the cast away from const is safe.
bool describe(const ConverterFormat& format, const void* buffer, int32 frames, Samples& samples) {
    // frames must be the count the buffer is laid out for, since it places the channel blocks. The
    // pointers of channel buffers are looked at here once, and the stages use them unchecked.
    samples.layout = converterLayoutOf(format);
    samples.channels = format.channels;
    samples.bytes = bytesOf(format);
    samples.frames = frames;
    uint8* bytes = static_cast<uint8*>(const_cast<void*>(buffer));
    if (format.frameFormat != AudioConverter::kChannelBuffers) {
        samples.base = bytes;
        return true;
    }
    uint8* const* pointers = reinterpret_cast<uint8* const*>(bytes);
    for (int32 c = 0; c < format.channels; ++c)
        if (!pointers[c]) return false;
    if (samples.layout == AudioConverter::kInterleaved)
        samples.base = pointers[0];
    else
        samples.buffers = pointers;
    return true;
}

Samples contiguous(uint8* memory, int32 layout, int32 channels, int32 bytes, int32 frames) {
    Samples samples;
    samples.base = memory;
    samples.layout = layout;
    samples.channels = channels;
    samples.bytes = bytes;
    samples.frames = frames;
    return samples;
}

// Swapping turns the bytes 12 34 56 into 56 34 12. The two ranges must be apart: in place, the
// first byte would be overwritten before it is read for the last one. `swapInPlace` is there for
// that.
template <int Bytes, bool Swap>
void copyStrided(const uint8* from, size_t fromStride, uint8* to, size_t toStride, int32 frames) {
    for (int32 i = 0; i < frames; ++i, from += fromStride, to += toStride)
        for (int b = 0; b < Bytes; ++b) to[b] = from[Swap ? Bytes - 1 - b : b];
}

template <bool Swap> void copyChannel(const Samples& from, const Samples& to, int32 channel) {
    const uint8* f = from.channelStart(channel);
    uint8* t = to.channelStart(channel);
    switch (from.bytes) {
    case 1:
        return copyStrided<1, false>(f, from.stride(), t, to.stride(), from.frames);
    case 2:
        return copyStrided<2, Swap>(f, from.stride(), t, to.stride(), from.frames);
    case 3:
        return copyStrided<3, Swap>(f, from.stride(), t, to.stride(), from.frames);
    default:
        return copyStrided<4, Swap>(f, from.stride(), t, to.stride(), from.frames);
    }
}

// Copies samples between two descriptions of the same channels, width and frames, in any
// pair of layouts, reversing the bytes of every sample when swap is set.
void moveSamples(const Samples& from, const Samples& to, bool swap) {
    bool whole = from.isContiguous() && from.layout == to.layout;
    if (!swap || from.bytes == 1) {
        if (whole) {
            std::memcpy(to.base, from.base, from.totalBytes());
            return;
        }
        if (from.layout != AudioConverter::kInterleaved && to.layout != AudioConverter::kInterleaved) {
            size_t bytes = size_t(from.frames) * size_t(from.bytes);
            for (int32 c = 0; c < from.channels; ++c)
                std::memcpy(to.channelStart(c), from.channelStart(c), bytes);
            return;
        }
    }
    // Reached when the bytes must be swapped, as a plain copy has returned above. The sample count
    // fits 32 bits because `convert` limits frames times channels before any data move.
    if (whole) {
        // One run of samples: the same as a single channel of all of them.
        Samples f =
            contiguous(from.base, AudioConverter::kChannelBlocks, 1, from.bytes, from.frames * from.channels);
        Samples t = contiguous(to.base, AudioConverter::kChannelBlocks, 1, to.bytes, f.frames);
        if (swap)
            copyChannel<true>(f, t, 0);
        else
            copyChannel<false>(f, t, 0);
        return;
    }
    for (int32 c = 0; c < from.channels; ++c) {
        if (swap && from.bytes > 1)
            copyChannel<true>(from, to, c);
        else
            copyChannel<false>(from, to, c);
    }
}

// Callers leave one-byte samples out: the last branch takes any other width for four bytes and
// would mix up neighbours.
void swapInPlace(uint8* p, size_t count, int32 bytes) {
    for (size_t i = 0; i < count; ++i, p += bytes) {
        if (bytes == 2) {
            std::swap(p[0], p[1]);
        } else if (bytes == 3) {
            std::swap(p[0], p[2]);
        } else {
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
    }
}

void swapInPlace(const Samples& samples) {
    if (samples.bytes == 1) return;
    if (samples.isContiguous()) {
        swapInPlace(samples.base, size_t(samples.frames) * size_t(samples.channels), samples.bytes);
        return;
    }
    for (int32 c = 0; c < samples.channels; ++c)
        swapInPlace(samples.channelStart(c), size_t(samples.frames), samples.bytes);
}

// Little-endian integer samples, read and written left-justified in 32 bits so that every
// change of width keeps the high bytes and drops or zero-fills the low ones.
template <int Bytes, bool Unsigned> int32 loadJustified(const uint8* p) {
    // The exclusive or with 0x80 moves the unsigned midpoint to zero: 0x80 loads as 0 and 0xFF as
    // 0x7F000000. A 16-bit 0x1234 loads as 0x12340000, so the sign bit ends up in the same place
    // for every width.
    if constexpr (Bytes == 1)
        return int32(uint32(Unsigned ? p[0] ^ 0x80u : p[0]) << 24);
    else if constexpr (Bytes == 2)
        return int32(uint32(p[0]) << 16 | uint32(p[1]) << 24);
    else if constexpr (Bytes == 3)
        return int32(uint32(p[0]) << 8 | uint32(p[1]) << 16 | uint32(p[2]) << 24);
    else
        return int32(uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24);
}

// Dropped bits are cut off, not rounded: a 24-bit 255 becomes a 16-bit 0, while -1 stays -1, so
// the error goes downwards. Widening adds zero bytes and turns the 16-bit 0x1234 into the 24-bit
// 0x123400.
template <int Bytes, bool Unsigned> void storeJustified(uint8* p, int32 x) {
    uint32 u = uint32(x);
    if constexpr (Bytes == 1) {
        p[0] = uint8(Unsigned ? (u >> 24) ^ 0x80u : u >> 24);
    } else if constexpr (Bytes == 2) {
        p[0] = uint8(u >> 16), p[1] = uint8(u >> 24);
    } else if constexpr (Bytes == 3) {
        p[0] = uint8(u >> 8), p[1] = uint8(u >> 16), p[2] = uint8(u >> 24);
    } else {
        p[0] = uint8(u), p[1] = uint8(u >> 8), p[2] = uint8(u >> 16), p[3] = uint8(u >> 24);
    }
}

template <int FromBytes, bool FromUnsigned, int ToBytes, bool ToUnsigned>
void justifyLoop(const uint8* from, uint8* to, int32 count) {
    for (int32 i = 0; i < count; ++i, from += FromBytes, to += ToBytes)
        storeJustified<ToBytes, ToUnsigned>(to, loadJustified<FromBytes, FromUnsigned>(from));
}

template <int FromBytes, bool FromUnsigned>
void justifyTo(const uint8* from, uint8* to, int32 count, int32 toBytes, bool toUnsigned) {
    switch (toBytes) {
    case 1:
        if (toUnsigned) return justifyLoop<FromBytes, FromUnsigned, 1, true>(from, to, count);
        return justifyLoop<FromBytes, FromUnsigned, 1, false>(from, to, count);
    case 2:
        return justifyLoop<FromBytes, FromUnsigned, 2, false>(from, to, count);
    default:
        return justifyLoop<FromBytes, FromUnsigned, 3, false>(from, to, count);
    }
}

void changeIntegerWidth(const uint8* from, const ConverterFormat& s, uint8* to, const ConverterFormat& d,
                        int32 count) {
    bool toUnsigned = d.sampleFormat == AudioConverter::kUnsignedInteger;
    switch (bytesOf(s)) {
    case 1:
        if (s.sampleFormat == AudioConverter::kUnsignedInteger)
            return justifyTo<1, true>(from, to, count, bytesOf(d), toUnsigned);
        return justifyTo<1, false>(from, to, count, bytesOf(d), toUnsigned);
    case 2:
        return justifyTo<2, false>(from, to, count, bytesOf(d), toUnsigned);
    case 3:
        return justifyTo<3, false>(from, to, count, bytesOf(d), toUnsigned);
    default:
        return justifyTo<4, false>(from, to, count, bytesOf(d), toUnsigned);
    }
}

// Integer to integer keeps the high bytes, except that nothing widens into 32-bit integers;
// float to and from integers goes through the kernels at unity gain.
bool sampleStageSupported(const ConverterFormat& s, const ConverterFormat& d) {
    // Asked only when size or form differ, so 32-bit integers on both sides do not come here,
    // while 16-bit to 32-bit integers makes the whole conversion fail. Float to 32-bit integers is
    // allowed.
    if (isFloat(s) || isFloat(d)) return true;
    return d.sampleSize != 32;
}

// Treats the data as a flat run of count samples, so it works for interleaved frames and channel
// blocks alike. Both sides are little-endian here, hence false for the kinds; a big-endian
// destination is swapped at the end. Two float formats do not meet here, as they would differ in
// neither size nor form.
void sampleStage(DspConverterImpl& kernel, const uint8* from, const ConverterFormat& s, uint8* to,
                 const ConverterFormat& d, int32 count) {
    if (isFloat(d))
        decode(kernel, kindOf(s, false), from, reinterpret_cast<float*>(to), count, 1.0f);
    else if (isFloat(s))
        encode(kernel, kindOf(d, false), reinterpret_cast<const float*>(from), to, count, 1.0f);
    else
        changeIntegerWidth(from, s, to, d, count);
}

// Channel counts: 24-bit samples change only between exact multiples.
bool channelStageSupported(const ConverterFormat& d, int32 in, int32 out) {
    // From 2 to 6 channels or from 6 to 2 works in 24 bits, from 4 to 6 or 6 to 4 does not. The
    // destination's width is what counts, because the sample stage has run before the channels
    // change.
    if (bytesOf(d) != 3) return true;
    return out > in ? out % in == 0 : in % out == 0;
}

// Gives the sample's real value, unlike `loadJustified`, so it can be summed and scaled. The
// 24-bit case is built at the top of 32 bits and shifted down to carry the sign: FF FF FF gives
// -1. Unsigned bytes keep their offset: silence loads as 128.
int64 loadInteger(const uint8* p, int32 bytes, bool isUnsigned) {
    switch (bytes) {
    case 1:
        return isUnsigned ? int64(p[0]) : int64(int8(p[0]));
    case 2:
        return int16(uint16(p[0] | p[1] << 8));
    case 3:
        return int32(uint32(p[0]) << 8 | uint32(p[1]) << 16 | uint32(p[2]) << 24) >> 8;
    default:
        return int32(uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24);
    }
}

// Writes the low bytes without clipping, so value must already fit the width. Negative values work
// through two's complement: -2 in three bytes is FE FF FF.
void storeInteger(uint8* p, int64 value, int32 bytes) {
    uint32 u = uint32(value);
    for (int32 b = 0; b < bytes; ++b) p[b] = uint8(u >> (8 * b));
}

float loadFloat(const uint8* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

void storeFloat(uint8* p, float f) {
    std::memcpy(p, &f, 4);
}

// The mean of k samples in the destination format.
void storeMean(const uint8* from, int32 k, uint8* to, const ConverterFormat& d) {
    // 8-bit, 16-bit and 32-bit means are cut towards zero, 24-bit ones are rounded: the samples -3
    // and 0 give -1 in 16 bits and -2 in 24. Unsigned samples are averaged with their offset,
    // which comes out right because the mean keeps it: 100 and 103 give 101.
    int32 bytes = bytesOf(d);
    if (isFloat(d)) {
        float sum = 0.0f;
        for (int32 i = 0; i < k; ++i) sum += loadFloat(from + size_t(i) * 4);
        storeFloat(to, sum / float(k));
        return;
    }
    bool isUnsigned = d.sampleFormat == AudioConverter::kUnsignedInteger;
    if (bytes == 3) {
        double sum = 0.0;
        for (int32 i = 0; i < k; ++i) sum += double(loadInteger(from + size_t(i) * 3, 3, false));
        double mean = std::round(sum / double(k));
        mean = mean > 8388607.0 ? 8388607.0 : mean < -8388608.0 ? -8388608.0 : mean;
        storeInteger(to, int64(mean), 3);
        return;
    }
    int64 sum = 0;
    for (int32 i = 0; i < k; ++i) sum += loadInteger(from + size_t(i) * size_t(bytes), bytes, isUnsigned);
    storeInteger(to, sum / k, bytes);
}

// Interleaved frames of in channels to interleaved frames of out channels.
void channelStage(const uint8* from, int32 in, uint8* to, int32 out, const ConverterFormat& d, int32 frames) {
    // Walks interleaved frames, so the caller gathers blocks first. Equal channel counts do not
    // come here. from and to must be separate memory, since a widened frame would run over frames
    // not yet read.
    size_t bytes = size_t(bytesOf(d));
    size_t inFrame = size_t(in) * bytes, outFrame = size_t(out) * bytes;
    for (int32 i = 0; i < frames; ++i, from += inFrame, to += outFrame) {
        if (out > in && out % in == 0) {
            int32 k = out / in;
            // Going from 2 to 6, k is 3 and c / k yields 0 0 0 1 1 1: each input channel fills a
            // group of neighbouring outputs at its full level.
            for (int32 c = 0; c < out; ++c)
                std::memcpy(to + size_t(c) * bytes, from + size_t(c / k) * bytes, bytes);
        } else if (out > in) {
            // From 2 to 5 channels the input takes outputs 0 and 1, and its last channel is
            // repeated in 2, 3 and 4.
            std::memcpy(to, from, inFrame);
            for (int32 c = in; c < out; ++c)
                std::memcpy(to + size_t(c) * bytes, from + inFrame - bytes, bytes);
        } else if (in % out == 0) {
            // From 6 to 2, k is 3: output 0 is the mean of inputs 0 to 2 and output 1 that of
            // inputs 3 to 5. Taking the mean instead of the sum keeps the level within full scale.
            int32 k = in / out;
            for (int32 c = 0; c < out; ++c)
                storeMean(from + size_t(c) * size_t(k) * bytes, k, to + size_t(c) * bytes, d);
        } else {
            // With no whole ratio, as from 5 to 2, the first out channels are kept and the rest
            // are dropped without being mixed in.
            std::memcpy(to, from, outFrame);
        }
    }
}

// v x gain rounded half away from zero and saturated to [low, high]; NaN gives silence.
int64 scaleInteger(int64 v, float gain, int64 low, int64 high) {
    double p = double(v) * double(gain);
    // NaN comes from a NaN gain, or from zero times an infinite one. It has to be caught first: it
    // fails both comparisons below and would reach the integer conversion, which has no defined
    // result for it.
    if (p != p) return 0;
    // The limits are tested before the conversion, so that a huge product cannot overflow int64.
    // In between, 100 x 0.125 = 12.5 becomes 13 and -12.5 becomes -13.
    if (p >= double(high)) return high;
    if (p <= double(low)) return low;
    return int64(std::round(p));
}

// count samples of the destination format times gain; from and to may be the same memory.
void gainStage(const uint8* from, uint8* to, const ConverterFormat& d, int32 count, float gain) {
    // Each sample is read before its result is written to the same index, which is what lets
    // `convertStaged` scale scratch data in place. Float samples are not clipped and may leave the
    // range of -1 to 1.
    int32 bytes = bytesOf(d);
    if (isFloat(d)) {
        for (int32 i = 0; i < count; ++i)
            storeFloat(to + size_t(i) * 4, loadFloat(from + size_t(i) * 4) * gain);
        return;
    }
    bool isUnsigned = d.sampleFormat == AudioConverter::kUnsignedInteger;
    // For 2 bytes the shift is 16, giving 32767 and -32768; for 3 it is 8, giving 8388607 and
    // -8388608.
    int64 high = int64(INT32_MAX) >> (32 - 8 * bytes);
    int64 low = -high - 1;
    for (int32 i = 0; i < count; ++i) {
        const uint8* f = from + size_t(i) * size_t(bytes);
        uint8* t = to + size_t(i) * size_t(bytes);
        if (isUnsigned) {
            // Unsigned 8-bit samples scale around 128.
            int64 v = scaleInteger(int64(f[0]) - 128, gain, -128, 127);
            // A byte of 200 at gain 2 is 72 x 2 = 144, held at 127, and is stored as 255.
            t[0] = uint8(v + 128);
        } else {
            storeInteger(t, scaleInteger(loadInteger(f, bytes, false), gain, low, high), bytes);
        }
    }
}

} // namespace

AudioConverter::AudioConverter(int32 quality) : quality(quality), kernel(new DspConverterKernel) {
    for (AudioBuffer*& buffer : scratch) buffer = new AudioBuffer;
}

AudioConverter::~AudioConverter() {
    for (AudioBuffer* buffer : scratch) {
        AudioBufferPool::recycleToGlobal(*buffer);
        buffer->release();
    }
    if (rateConverter) rateConverter->release();
    delete kernel;
}

// Copies the settings alone. Scratch memory and resampler start anew, so the clone carries none of
// the frames held here.
CmObject* AudioConverter::clone() const {
    auto* copy = new AudioConverter(quality);
    copy->source = source;
    copy->destination = destination;
    copy->gain = gain;
    return copy;
}

AudioConverter::FormatBlock AudioConverter::formatOf(IAudioStreamFormat& stream) {
    FormatBlock format;
    format.rate = stream.getSampleRate();
    format.frameSize = int16(stream.getFrameSize());
    format.sampleSize = int16(stream.getSampleSize());
    format.sampleFormat = stream.getSampleFormat();
    format.byteOrder = int16(stream.getByteOrder());
    format.channels = int16(stream.getChannelCount());
    format.frameFormat = stream.getFrameFormat();
    return format;
}

AudioConverter::FormatBlock AudioConverter::formatOf(IAudioAccessor& accessor) {
    FormatBlock format;
    format.rate = accessor.getSampleRate();
    format.frameSize = accessor.getFrameSize();
    format.sampleSize = accessor.getSampleSize();
    format.sampleFormat = accessor.getSampleFormat();
    format.byteOrder = accessor.getByteOrder();
    format.channels = accessor.getChannelCount();
    format.frameFormat = accessor.getFrameFormat();
    return format;
}

// Only the resampler carries anything from one block to the next; the other stages finish each
// sample or frame within the call. Before the first rate change there is nothing to reset.
void AudioConverter::reset() {
    if (rateConverter) rateConverter->reset();
}

// Blocks stay with the converter between calls, so this is the memory held, not the memory the
// last call needed.
uint32 AudioConverter::getScratchBytes() const {
    uint32 total = 0;
    for (const AudioBuffer* buffer : scratch) total += buffer->getSize();
    return total;
}

int32 AudioConverter::maxOutputFrames(int32 frames) const {
    // When the rates differ, the rate stage may write straight into the destination, which
    // therefore needs this many frames of room; the count really produced comes back from
    // `convert`.
    if (source.rate == destination.rate) return frames;
    // The resampler takes 16-bit data of more than two channels through its filter even when it
    // interpolates otherwise (and stays with the filter); the filter pads the end of the stream
    // with more frames than interpolation, so its room is the one to ask for.
    const ConverterFormat& resampled = resamplesSourceFormat(source, destination) ? source : destination;
    int32 rateQuality = quality;
    if (rateQuality <= 0 && ((bytesOf(resampled) == 2 && resampled.channels > 2) ||
                             (rateConverter && rateConverter->getQuality() >= 1)))
        rateQuality = 1;
    return ALSampleRateConverter::maxOutputFrameCount(frames, source.rate, destination.rate, rateQuality);
}

// Each use has a buffer of its own, so a stage can read the result of one while it fills another.
// Growing a buffer does not keep its contents, and the address holds until the same use asks for
// more. Null means too large or out of memory, and the conversion then fails.
uint8* AudioConverter::scratchFor(ScratchUse use, uint64 bytes) {
    AudioBuffer& buffer = *scratch[use];
    // Empty blocks (the end of a stream) still get a valid address.
    if (bytes == 0) bytes = AudioBuffer::kAlignment;
    if (bytes <= buffer.getSize()) return static_cast<uint8*>(buffer.getData());
    // The pool takes 32-bit sizes; a larger one would be cut short by the cast below and give a
    // block too small.
    if (bytes > UINT32_MAX) return nullptr;
    // A block too small goes back to the pool, which may hold one large enough.
    AudioBufferPool::recycleToGlobal(buffer);
    try {
        AudioBufferPool::allocateFromGlobal(buffer, uint32(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return static_cast<uint8*>(buffer.getData());
}

// channels is the count of the format being resampled, the source's when the rate changes first
// and the destination's when it changes last. Settings are written only when they differ, so
// blocks of one stream run on without the resampler being set up again.
ALSampleRateConverter* AudioConverter::prepareRateConverter(int32 channels) {
    if (!rateConverter) rateConverter = new ALSampleRateConverter(1, 44100.0, 48000.0, quality);
    ALSampleRateConverter& c = *rateConverter;
    if (c.inputRate != double(source.rate) || c.outputRate != double(destination.rate)) {
        c.inputRate = source.rate;
        c.outputRate = destination.rate;
        c.updateRatio();
    }
    if (c.getChannelCount() != channels) c.setChannelCount(channels);
    return c.getRatio() != 0.0 ? rateConverter : nullptr;
}

// frames goes in as source frames and comes out as destination frames. It is changed on success
// alone; after false the destination's contents are not to be relied on.
bool AudioConverter::convert(void* destinationBuffer, const void* sourceBuffer, int32& frames, bool atEnd) {
    if (!destinationBuffer || !sourceBuffer || frames < 0) return false;
    if (!isValidFormat(source) || !isValidFormat(destination)) return false;
    // Kernel counts are 32-bit.
    int32 channels = source.channels > destination.channels ? source.channels : destination.channels;
    // The larger channel count covers the data before and after the channel stage: with 6 channels
    // on one side, up to 357913941 frames pass.
    if (int64(frames) * channels > INT32_MAX) return false;
    bool sameRate = source.rate == destination.rate;
    if (sameRate) {
        if (frames == 0) return true;
        if (convertDirect(destinationBuffer, sourceBuffer, frames)) return true;
    } else {
        // Written as a negated test so that a NaN rate is refused too.
        if (!(source.rate > 0.0f) || !(destination.rate > 0.0f)) return false;
        if (int64(maxOutputFrames(frames)) * channels >= INT32_MAX) return false;
        // An empty block changes nothing unless it ends the stream, when the rate stage may
        // still hold frames.
        if (frames == 0 && !atEnd) return true;
    }
    return convertStaged(destinationBuffer, sourceBuffer, frames, atEnd);
}

// One kernel call (one per channel for channel buffers) from source to destination, where
// one side is little-endian 32-bit float at the same channel count. False when the formats
// do not allow it.
bool AudioConverter::convertDirect(void* destinationBuffer, const void* sourceBuffer, int32 frames) {
    // Needs equal rates, which `convert` has checked. Each false return comes before anything is
    // written, so the staged path can still start from the beginning.
    if (source.channels != destination.channels) return false;
    bool toFloat = isFloat(destination) && !isBigEndian(destination);
    bool fromFloat = isFloat(source) && !isBigEndian(source);
    if (!toFloat && !fromFloat) return false;
    Samples from, to;
    if (!describe(source, sourceBuffer, frames, from) ||
        !describe(destination, destinationBuffer, frames, to))
        return false;
    DspConverterImpl& k = *kernel->implementation;
    if (from.layout == to.layout) {
        if (toFloat) {
            SampleKind kind = kindOf(source);
            if (from.isContiguous()) {
                decode(k, kind, from.base, reinterpret_cast<float*>(to.base), frames * from.channels, gain);
                return true;
            }
            for (int32 c = 0; c < from.channels; ++c)
                decode(k, kind, from.channelStart(c), reinterpret_cast<float*>(to.channelStart(c)), frames,
                       gain);
            return true;
        }
        SampleKind kind = kindOf(destination);
        if (from.isContiguous()) {
            encode(k, kind, reinterpret_cast<const float*>(from.base), to.base, frames * from.channels, gain);
            return true;
        }
        for (int32 c = 0; c < from.channels; ++c)
            encode(k, kind, reinterpret_cast<const float*>(from.channelStart(c)), to.channelStart(c), frames,
                   gain);
        return true;
    }
    // Layouts differ from here on. The split and join kernels handle interleaved stereo against
    // two separate channels, and `channelStart` finds those in blocks and buffers alike.
    if (source.channels != 2) return false;
    if (toFloat && from.layout == kInterleaved)
        return split(k, kindOf(source), from.base, reinterpret_cast<float*>(to.channelStart(0)),
                     reinterpret_cast<float*>(to.channelStart(1)), frames, gain);
    if (fromFloat && to.layout == kInterleaved)
        return join(k, kindOf(destination), reinterpret_cast<const float*>(from.channelStart(0)),
                    reinterpret_cast<const float*>(from.channelStart(1)), to.base, frames, gain);
    return false;
}

// The chain of stages: the source in interleaved little-endian order when needed, the rate
// when it lowers the rate (or keeps 24 bits out of the resampler's integer paths), sample width
// and form, channel count, gain, the rate when it raises the rate, then the destination's layout
// and byte order. Every stage writes into scratch memory or the destination; the source is only
// read.
bool AudioConverter::convertStaged(void* destinationBuffer, const void* sourceBuffer, int32& frames,
                                   bool atEnd) {
    const ConverterFormat& s = source;
    const ConverterFormat& d = destination;
    bool rateChange = !(s.rate == d.rate);
    bool sampleChange = s.sampleSize != d.sampleSize || s.sampleFormat != d.sampleFormat;
    bool channelChange = s.channels != d.channels;
    bool gainChange = gain != 1.0f;
    if (sampleChange && !sampleStageSupported(s, d)) return false;
    if (channelChange && !channelStageSupported(d, s.channels, d.channels)) return false;
    bool rateFirst = rateChange && resamplesSourceFormat(s, d);
    bool rateLast = rateChange && !rateFirst;
    Samples from, to;
    if (!describe(s, sourceBuffer, frames, from)) return false;

    bool bigEndian = isBigEndian(s);
    // current describes the newest data, currentIsSource says whether it is still the caller's
    // buffer, and bigEndian gives its byte order. A stage that produces new data has to update the
    // first two, or the next stage would read old data.
    Samples current = from;
    if (rateChange || sampleChange || channelChange || gainChange) {
        bool currentIsSource = true;
        // The channel and rate stages step by interleaved frames, so blocks are gathered for them.
        // The sample and gain stages treat data as a flat run and take blocks as they are, but
        // channel buffers are no single run and must be gathered for any stage.
        bool gather = from.layout == kChannelBuffers ||
                      (from.layout == kChannelBlocks && (channelChange || rateChange));
        if (gather || bigEndian) {
            uint8* memory = scratchFor(kSourceLayout, from.totalBytes());
            if (!memory && from.totalBytes()) return false;
            current =
                contiguous(memory, gather ? kInterleaved : from.layout, from.channels, from.bytes, frames);
            if (frames) moveSamples(from, current, bigEndian);
            currentIsSource = false;
            bigEndian = false;
        }
        // Asked after gathering, which may have changed the layout. If it is true, every stage
        // stays in scratch and the move at the end fills the destination; if false, the last stage
        // writes there directly.
        bool relayout = current.layout != converterLayoutOf(d);
        // The memory a stage writes: the destination when nothing follows it, else scratch.
        auto target = [&](ScratchUse use, bool later, int32 count, int32 channels, int32 bytes,
                          Samples& out) {
            // later has to cover every stage still to come. If one were forgotten, data in an
            // intermediate width or channel count would land in the destination, which may be too
            // small for them.
            if (!later && !relayout) return describe(d, destinationBuffer, count, out);
            uint8* memory = scratchFor(use, uint64(count) * uint64(channels) * uint64(bytes));
            if (!memory) return false;
            out = contiguous(memory, current.layout, channels, bytes, count);
            return true;
        };
        // The rate stage works on interleaved frames (gathered above) in the format it is given.
        auto resample = [&](const ConverterFormat& format, bool later) {
            Samples next;
            // Room is taken for the most frames the resampler may give, then next.frames is set to
            // the number produced, so that later stages and the final layout ignore the rest.
            if (!target(kRateStage, later, maxOutputFrames(current.frames), format.channels, bytesOf(format),
                        next))
                return false;
            int32 produced = 0;
            if (!rateStage(current.base, format, next.base, current.frames, produced, atEnd)) return false;
            next.frames = produced;
            current = next;
            currentIsSource = false;
            return true;
        };
        if (rateFirst && !resample(s, sampleChange || channelChange || gainChange)) return false;
        if (sampleChange) {
            Samples next;
            if (!target(kSampleStage, channelChange || gainChange || rateLast, current.frames, s.channels,
                        bytesOf(d), next))
                return false;
            sampleStage(*kernel->implementation, current.base, s, next.base, d, current.frames * s.channels);
            current = next;
            currentIsSource = false;
        }
        if (channelChange) {
            Samples next;
            if (!target(kChannelStage, gainChange || rateLast, current.frames, d.channels, bytesOf(d), next))
                return false;
            channelStage(current.base, s.channels, next.base, d.channels, d, current.frames);
            current = next;
            currentIsSource = false;
        }
        if (gainChange) {
            Samples next = current;
            // Scratch data are scaled in place, except when the result belongs in the destination
            // because gain is the last stage and the layout fits. The caller's source is only
            // read, so it needs a separate target in any case.
            if (currentIsSource || (!relayout && !rateLast))
                if (!target(kGainStage, rateLast, current.frames, d.channels, bytesOf(d), next)) return false;
            gainStage(current.base, next.base, d, current.frames * d.channels, gain);
            current = next;
            currentIsSource = false;
        }
        // Width, channels and gain are done, so the data have the destination's format, apart from
        // layout and byte order, when the resampler sees them.
        if (rateLast && !resample(d, false)) return false;
        // The final frame count places the channel blocks: if 441 frames became 480, the second
        // block begins at frame 480, not at the larger room asked for.
        if (!describe(d, destinationBuffer, current.frames, to)) return false;
        if (relayout) moveSamples(current, to, false);
    } else {
        if (!describe(d, destinationBuffer, frames, to)) return false;
        moveSamples(from, to, false);
    }
    frames = current.frames;
    // A processed block is little-endian by now, so a big-endian destination alone is swapped.
    // After a plain copy the source's order still counts: big to little is swapped here, and big
    // to big is left as copied.
    if (bigEndian != isBigEndian(d)) swapInPlace(to);
    return true;
}

// in and out are interleaved little-endian samples in format, and out has room for
// `maxOutputFrames`. The resampler is made ready for this channel count, then one of four routes
// is taken by sample form; produced receives the frames written.
bool AudioConverter::rateStage(const uint8* in, const ConverterFormat& format, uint8* out, int32 frames,
                               int32& produced, bool atEnd) {
    const int32 channels = format.channels;
    ALSampleRateConverter* resampler = prepareRateConverter(channels);
    if (!resampler) return false;
    const int32 bytes = bytesOf(format);
    const size_t samples = size_t(frames) * size_t(channels);
    if (bytes == 2) {
        produced = resampler->processInt16(reinterpret_cast<const int16*>(in), reinterpret_cast<int16*>(out),
                                           frames, channels, atEnd);
        return true;
    }
    if (isFloat(format)) {
        produced = resampler->processFloat(reinterpret_cast<const float*>(in), reinterpret_cast<float*>(out),
                                           frames, channels, atEnd);
        return true;
    }
    if (bytes == 1 && channels <= 2) {
        // The resampler's 8-bit path is unsigned; signed samples are offset by 128 around it.
        const bool isSigned = format.sampleFormat == kSignedInteger;
        const uint8* unsignedIn = in;
        if (isSigned && frames > 0) {
            uint8* shifted = scratchFor(kRateInput, samples);
            if (!shifted) return false;
            // Flipping the top bit adds 128: -128 becomes 0 and 0 becomes 128. It is done in a
            // copy because in may be the caller's buffer.
            for (size_t i = 0; i < samples; ++i) shifted[i] = in[i] ^ 0x80u;
            unsignedIn = shifted;
        }
        produced = resampler->processUInt8(unsignedIn, out, frames, channels);
        if (isSigned)
            for (size_t i = 0; i < size_t(produced) * size_t(channels); ++i) out[i] ^= 0x80u;
        return true;
    }
    // 24-bit and 32-bit integers (and 8-bit beyond two channels, which the 8-bit resampler does not
    // take and would answer with no frames) go through float and back, clipped at full scale.
    const int32 room = maxOutputFrames(frames);
    auto* floats = reinterpret_cast<float*>(scratchFor(kRateInput, uint64(samples) * 4));
    // The float result needs as many frames of room as out, which was sized by the same call for
    // the same frame count.
    auto* resampled = reinterpret_cast<float*>(scratchFor(kRateOutput, uint64(room) * uint64(channels) * 4));
    if ((!floats && samples) || !resampled) return false;
    DspConverterImpl& k = *kernel->implementation;
    const SampleKind kind = kindOf(format, false);
    if (samples) decode(k, kind, in, floats, int32(samples), 1.0f);
    produced = resampler->processFloat(floats, resampled, frames, channels, atEnd);
    // A resampling filter can overshoot the peaks of its input; `encode` clips such values on the
    // way back to integers.
    if (produced > 0) encode(k, kind, resampled, out, produced * channels, 1.0f);
    return true;
}
