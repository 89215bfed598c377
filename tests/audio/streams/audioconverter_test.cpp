/*
 * Checks AudioConverter by feeding it sample bytes and comparing the bytes that come out. Tables
 * of cases run through one parameterized test, where SideMemory lays out each side of the
 * conversion and places guard bytes behind each buffer; the plain tests that follow sweep format
 * pairs, block sizes, rates, scratch memory and cloning. The calls share one order: set both
 * formats, set the gain if needed, size the destination, then call convert, whose frame count is
 * passed in and read back. Builders such as pcm, f32, i16 and fl produce formats and bytes, so
 * expected values are written as numbers and not as raw memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audioconverter.h"
#include "sequencer/audio/streams/audioformat.h"

namespace {

using ConverterFormat = AudioConverter::FormatBlock;
using Bytes = std::vector<uint8>;

// These two go straight into the byteOrder field, and ints treats any value other than kLE as
// big-endian.
constexpr int16 kLE = 0;
constexpr int16 kBE = 1;
constexpr int32 kIL = AudioConverter::kInterleaved;
constexpr int32 kConverterBlocks = AudioConverter::kChannelBlocks;
constexpr int32 kBuffers = AudioConverter::kChannelBuffers;

// The rate is fixed at 48000 on both sides, so the rate stage stays out of play unless a test
// changes it. The frame size is derived: 3 channels of 24 bits give 3 * 3 = 9 bytes. The integer
// division means 12 bits count as one byte, which the twelveBits case relies on to get a whole
// number of frames.
ConverterFormat makeFormat(int16 bits, int32 form, int16 channels, int32 layout, int16 order) {
    ConverterFormat f;
    f.rate = 48000.0f;
    f.sampleSize = bits;
    f.sampleFormat = form;
    f.channels = channels;
    f.frameFormat = layout;
    f.byteOrder = order;
    f.frameSize = int16(channels * (bits / 8));
    return f;
}

ConverterFormat pcm(int16 bits, int16 channels = 1, int32 layout = kIL, int16 order = kLE) {
    return makeFormat(bits, AudioConverter::kSignedInteger, channels, layout, order);
}

// There is no byte order parameter, because one-byte samples read the same either way; the field
// is left at kLE.
ConverterFormat u8(int16 channels = 1, int32 layout = kIL) {
    return makeFormat(8, AudioConverter::kUnsignedInteger, channels, layout, kLE);
}

ConverterFormat f32(int16 channels = 1, int32 layout = kIL, int16 order = kLE) {
    return makeFormat(32, AudioConverter::kFloatingPoint, channels, layout, order);
}

// Sample bytes in either byte order.
Bytes ints(std::initializer_list<int64> values, int32 bytes, int16 order) {
    // The bytes are produced by shifting and not by copying memory, so the result does not depend
    // on the byte order of the machine running the tests.
    Bytes out;
    for (int64 v : values) {
        // The cast wraps modulo 2^32, which gives negative values their two's complement bits. For
        // -2 this is 0xFFFFFFFE, and with three bytes the loop below emits FE FF FF for
        // little-endian.
        uint32 u = uint32(v);
        for (int32 b = 0; b < bytes; ++b) {
            // Big-endian starts at the top byte of the requested width, not of the 32-bit word:
            // with three bytes the shifts are 16, 8, 0, against 0, 8, 16 for little-endian.
            int32 shift = order == kLE ? 8 * b : 8 * (bytes - 1 - b);
            out.push_back(uint8(u >> shift));
        }
    }
    return out;
}

// Serves unsigned samples as well, since just the low byte is kept: 255 and -1 both become FF, and
// the format decides how that byte is read.
Bytes i8(std::initializer_list<int64> v) {
    return ints(v, 1, kLE);
}
Bytes i16(std::initializer_list<int64> v, int16 order = kLE) {
    return ints(v, 2, order);
}
Bytes i24(std::initializer_list<int64> v, int16 order = kLE) {
    return ints(v, 3, order);
}
Bytes i32(std::initializer_list<int64> v, int16 order = kLE) {
    return ints(v, 4, order);
}
Bytes fl(std::initializer_list<float> values, int16 order = kLE) {
    Bytes out;
    for (float f : values) {
        uint32 u;
        // Copies the bit pattern, as a numeric cast would round the value. 0.5f has the bits
        // 0x3F000000 and comes out as 00 00 00 3F in little-endian order.
        std::memcpy(&u, &f, 4);
        Bytes one = ints({int64(u)}, 4, order);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// Held as 64-bit values so that expressions in the tables such as kMin32 + 1 are computed with
// room to spare and fit the int64 lists the byte builders take.
constexpr int64 kMin32 = std::numeric_limits<int32>::min();
constexpr int64 kMax32 = std::numeric_limits<int32>::max();

// What a case demands besides its bytes: kDirect also requires that no scratch memory was taken,
// kStaged asks for the result alone, and kRefused requires convert to return false and skips the
// output checks.
enum Path { kDirect, kStaged, kRefused };

// Bytes of both sides are written as they lie for interleaved frames and as consecutive
// channel blocks for the two other layouts; the harness hands channel buffers over as
// separate allocations.
struct Case {
    const char* name;
    ConverterFormat from;
    // Also sets the frame count, as the test divides its size by the bytes per frame; it must
    // therefore hold whole frames.
    Bytes input;
    ConverterFormat to;
    // Left empty for refused cases, where it is never compared.
    Bytes expected;
    float gain;
    Path path;
};

// GoogleTest finds this overload by argument lookup and uses it to print the parameter; without it
// a failure would show the struct as a raw byte dump.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The name becomes the suffix of the test name, so it must be unique within its table and consist
// of letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// One side of a conversion in the memory layout its format asks for, with guard bytes after
// every buffer.
class SideMemory {
public:
    static constexpr size_t kGuard = 16;
    // Fills the payload of a destination as well as the guards, so output bytes the converter
    // failed to write show up as 0xCD in the comparison.
    static constexpr uint8 kPattern = 0xCD;

    // With 5 frames of 24-bit stereo a channel takes 15 bytes. Channel buffers give two
    // allocations of 15 + 16 bytes, while the other layouts give one of 30 + 16. Content that is
    // not empty must hold at least the payload of all parts, since the copy below reads that much.
    SideMemory(const ConverterFormat& format, const Bytes& content, size_t frames) {
        size_t channelBytes = frames * size_t(format.sampleSize / 8);
        int32 parts = format.frameFormat == kBuffers ? format.channels : 1;
        // A single part carries all channels. For one mono channel buffer both branches give the
        // same size, so testing the part count is enough.
        size_t partBytes = parts == 1 ? channelBytes * size_t(format.channels) : channelBytes;
        for (int32 c = 0; c < parts; ++c) {
            Bytes memory(partBytes + kGuard, kPattern);
            // Empty content marks a destination, which keeps the fill pattern. Otherwise part c is
            // cut from the consecutive channel blocks at offset c * partBytes.
            if (!content.empty())
                std::memcpy(memory.data(), content.data() + size_t(c) * partBytes, partBytes);
            buffers.push_back(std::move(memory));
        }
        // Pointers are collected after the last buffer is in place, so they name the storage the
        // converter will really use.
        for (Bytes& b : buffers) pointers.push_back(b.data());
        bufferBytes = partBytes;
        buffered = format.frameFormat == kBuffers;
    }

    // Channel buffers are handed over as the address of the pointer array, even when there is just
    // one channel; the other layouts pass the address of the samples themselves.
    void* pointer() { return buffered ? static_cast<void*>(pointers.data()) : buffers[0].data(); }

    // Returns the payload without guards, channel after channel for separate buffers. If the
    // destination was sized for more frames than were produced, each buffer's unused tail is still
    // included, so callers must step by the allocated size there.
    Bytes content() const {
        Bytes out;
        for (const Bytes& b : buffers) out.insert(out.end(), b.begin(), b.begin() + long(bufferBytes));
        return out;
    }
    // Every byte, guards and the pointer array included.
    Bytes image() const {
        // Taking the pointer array along means that a converter altering the caller's channel
        // pointers is caught, not just one writing samples or guards.
        Bytes out;
        for (const Bytes& b : buffers) out.insert(out.end(), b.begin(), b.end());
        const uint8* p = reinterpret_cast<const uint8*>(pointers.data());
        out.insert(out.end(), p, p + pointers.size() * sizeof(uint8*));
        return out;
    }
    // The guards lie behind each buffer, so this detects writes past the end but tells nothing
    // about writes before the start.
    bool guardsIntact() const {
        for (const Bytes& b : buffers)
            for (size_t i = bufferBytes; i < b.size(); ++i)
                if (b[i] != kPattern) return false;
        return true;
    }

private:
    std::vector<Bytes> buffers;
    // Points into the buffers above, and is filled for every layout although only channel buffers
    // are passed through it. A copied object would still point into the original's storage, so
    // instances are built in place and used by reference.
    std::vector<uint8*> pointers;
    size_t bufferBytes = 0;
    bool buffered = false;
};

// Empty on purpose: each table below is bound to this one suite, so a new case needs a table row
// and no new test body.
class AudioConverterCase : public ::testing::TestWithParam<Case> {};

TEST_P(AudioConverterCase, convertsToExactBytesWithoutTouchingTheSource) {
    const Case& c = GetParam();
    // Uses the sample width and channel count and not the frameSize field, so a case whose
    // frameSize is wrong still gets a sensible frame count: four bytes of 16-bit stereo are one
    // frame.
    size_t frames = c.input.size() / size_t(c.from.channels * (c.from.sampleSize / 8));
    SideMemory source(c.from, c.input, frames);
    SideMemory destination(c.to, {}, frames);
    // Must be taken before the conversion, since it is the reference for detecting writes into the
    // source.
    const Bytes sourceBefore = source.image();

    AudioConverter converter;
    converter.setSourceFormat(c.from);
    converter.setDestinationFormat(c.to);
    converter.setGain(c.gain);
    // convert takes the count by reference and writes the number of frames produced back into it.
    int32 count = int32(frames);
    bool ok = converter.convert(destination.pointer(), source.pointer(), count, false);

    // Stands before the refusal branch so that a refused conversion is also held to leaving its
    // source unchanged.
    EXPECT_EQ(source.image(), sourceBefore) << "the source was written";
    if (c.path == kRefused) {
        EXPECT_FALSE(ok);
        return;
    }
    // Stops here on failure, because comparing a destination that was never filled would only add
    // noise.
    ASSERT_TRUE(ok);
    // Both sides of each table case run at the same rate, so the number of frames must not change.
    EXPECT_EQ(count, int32(frames));
    EXPECT_EQ(destination.content(), c.expected);
    EXPECT_TRUE(destination.guardsIntact()) << "written past the destination";
    if (c.path == kDirect) {
        EXPECT_EQ(converter.getScratchBytes(), 0u) << "a direct path used scratch memory";
    }
}

// Any format into little-endian float at the same channel count: one kernel call, the gain
// folded in; the two-channel split from interleaved frames into channel blocks or buffers.
const Case kIntoFloat[] = {
    {"int8", pcm(8), i8({-128, -64, 0, 64, 127}), f32(), fl({-1.0f, -0.5f, 0.0f, 0.5f, 0.9921875f}), 1.0f,
     kDirect},
    {"uint8Silence", u8(), i8({0, 64, 128, 192, 255}), f32(), fl({-1.0f, -0.5f, 0.0f, 0.5f, 0.9921875f}),
     1.0f, kDirect},
    {"int16LEStereoGain", pcm(16, 2), i16({-32768, 16384, 0, 8192}), f32(2), fl({-0.5f, 0.25f, 0.0f, 0.125f}),
     0.5f, kDirect},
    {"int16BE", pcm(16, 1, kIL, kBE), i16({-32768, 16384}, kBE), f32(), fl({-1.0f, 0.5f}), 1.0f, kDirect},
    {"int24LE", pcm(24), i24({-8388608, 4194304, 1}), f32(), fl({-1.0f, 0.5f, 0x1p-23f}), 1.0f, kDirect},
    {"int24BE", pcm(24, 1, kIL, kBE), i24({-8388608, 4194304}, kBE), f32(), fl({-1.0f, 0.5f}), 1.0f, kDirect},
    {"int32LE", pcm(32), i32({kMin32, 1 << 30}), f32(), fl({-1.0f, 0.5f}), 1.0f, kDirect},
    {"int32BEGain", pcm(32, 1, kIL, kBE), i32({kMin32, 1 << 30}, kBE), f32(), fl({-0.25f, 0.125f}), 0.25f,
     kDirect},
    {"floatLEGainCopy", f32(), fl({1.5f, -3.0f}), f32(), fl({0.75f, -1.5f}), 0.5f, kDirect},
    {"floatBEKeepsOverFullScale", f32(1, kIL, kBE), fl({0.5f, -2.0f}, kBE), f32(), fl({1.0f, -4.0f}), 2.0f,
     kDirect},
    {"channelBlocks", pcm(16, 2, kConverterBlocks), i16({16384, 8192, -16384, -8192}),
     f32(2, kConverterBlocks), fl({0.5f, 0.25f, -0.5f, -0.25f}), 1.0f, kDirect},
    {"channelBuffers", pcm(24, 3, kBuffers), i24({4194304, 0, -4194304}), f32(3, kBuffers),
     fl({0.5f, 0.0f, -0.5f}), 1.0f, kDirect},
    {"monoBufferReadThroughItsPointer", pcm(16, 1, kBuffers), i16({16384, -8192}), f32(), fl({0.5f, -0.25f}),
     1.0f, kDirect},
    {"splitInt24LEToBuffers", pcm(24, 2), i24({4194304, -4194304, 2097152, 0}), f32(2, kBuffers),
     fl({0.5f, 0.25f, -0.5f, 0.0f}), 1.0f, kDirect},
    {"splitUInt8ToBlocks", u8(2), i8({192, 64, 128, 0}), f32(2, kConverterBlocks),
     fl({0.5f, 0.0f, -0.5f, -1.0f}), 1.0f, kDirect},
    {"splitInt8ToBuffers", pcm(8, 2), i8({64, -64}), f32(2, kBuffers), fl({0.5f, -0.5f}), 1.0f, kDirect},
    {"splitInt16BEGain", pcm(16, 2, kIL, kBE), i16({16384, -16384}, kBE), f32(2, kConverterBlocks),
     fl({0.25f, -0.25f}), 0.5f, kDirect},
    {"splitFloatLE", f32(2), fl({0.5f, -0.5f, 0.25f, -0.25f}), f32(2, kBuffers),
     fl({0.5f, 0.25f, -0.5f, -0.25f}), 1.0f, kDirect},
    {"splitFloatBEGain", f32(2, kIL, kBE), fl({0.5f, -0.5f}, kBE), f32(2, kConverterBlocks),
     fl({1.0f, -1.0f}), 2.0f, kDirect},
};
// The expected floats are the samples divided by full scale: 127 / 128 = 0.9921875, and 1 /
// 8388608 = 0x1p-23. Unsigned bytes are first moved by 128, so 192 gives (192 - 128) / 128 = 0.5.
// A split regroups the samples: left0, right0, left1, right1 becomes left0, left1, right0, right1,
// which is why 0.5, -0.5, 0.25, 0 is expected as 0.5, 0.25, -0.5, 0.
INSTANTIATE_TEST_SUITE_P(IntoFloat, AudioConverterCase, ::testing::ValuesIn(kIntoFloat), caseName);

// Little-endian float into any format: integers clip at full scale, floats keep what they
// hold; the two-channel join of channel blocks or buffers into interleaved frames.
const Case kFromFloat[] = {
    {"int16LEClips", f32(), fl({1.5f, -2.0f, 0.5f, -0.5f}), pcm(16), i16({32767, -32768, 16384, -16384}),
     1.0f, kDirect},
    {"int16BEGain", f32(), fl({0.25f, -0.25f}), pcm(16, 1, kIL, kBE), i16({16384, -16384}, kBE), 2.0f,
     kDirect},
    {"int24LEClips", f32(), fl({0.5f, -1.0f, 2.0f}), pcm(24), i24({0x400000, -8388608, 0x7FFFFF}), 1.0f,
     kDirect},
    {"int24BE", f32(), fl({0.5f, -0.5f}), pcm(24, 1, kIL, kBE), i24({0x400000, -0x400000}, kBE), 1.0f,
     kDirect},
    {"int32LEClips", f32(), fl({0.5f, -1.0f, 1.0f}), pcm(32), i32({1 << 30, kMin32, kMax32}), 1.0f, kDirect},
    {"int32BE", f32(), fl({0.5f, -0.5f}), pcm(32, 1, kIL, kBE), i32({1 << 30, -(1 << 30)}, kBE), 1.0f,
     kDirect},
    {"int8Clips", f32(), fl({0.5f, -1.0f, 1.0f}), pcm(8), i8({64, -128, 127}), 1.0f, kDirect},
    {"uint8Clips", f32(), fl({0.5f, -1.0f, 1.0f, 0.0f}), u8(), i8({192, 0, 255, 128}), 1.0f, kDirect},
    {"floatBEKeepsOverFullScale", f32(), fl({0.75f, -1.0f}), f32(1, kIL, kBE), fl({1.5f, -2.0f}, kBE), 2.0f,
     kDirect},
    {"channelBuffersToInt24", f32(2, kBuffers), fl({0.5f, -0.5f}), pcm(24, 2, kBuffers),
     i24({0x400000, -0x400000}), 1.0f, kDirect},
    {"joinBlocksToInt16LE", f32(2, kConverterBlocks), fl({0.5f, 0.25f, -0.5f, -0.25f}), pcm(16, 2),
     i16({16384, -16384, 8192, -8192}), 1.0f, kDirect},
    {"joinBuffersToInt24BE", f32(2, kBuffers), fl({0.5f, -0.5f}), pcm(24, 2, kIL, kBE),
     i24({0x400000, -0x400000}, kBE), 1.0f, kDirect},
    {"joinBuffersToUInt8", f32(2, kBuffers), fl({0.5f, -1.0f}), u8(2), i8({192, 0}), 1.0f, kDirect},
    {"joinBlocksToInt8Gain", f32(2, kConverterBlocks), fl({0.25f, -0.25f}), pcm(8, 2), i8({64, -64}), 2.0f,
     kDirect},
    {"joinBlocksToFloatLE", f32(2, kConverterBlocks), fl({0.5f, 0.25f, -0.5f, -0.25f}), f32(2),
     fl({0.5f, -0.5f, 0.25f, -0.25f}), 1.0f, kDirect},
    {"joinBuffersToFloatBE", f32(2, kBuffers), fl({0.5f, -0.5f}), f32(2, kIL, kBE), fl({0.5f, -0.5f}, kBE),
     1.0f, kDirect},
};
INSTANTIATE_TEST_SUITE_P(FromFloat, AudioConverterCase, ::testing::ValuesIn(kFromFloat), caseName);

// Width and numeric form between integers keep the high bytes; float to and from integers
// goes through the kernels; a big-endian side on either end is swapped outside the source.
const Case kSampleStage[] = {
    {"uint8ToInt8", u8(), i8({0, 128, 255}), pcm(8), i8({-128, 0, 127}), 1.0f, kStaged},
    {"int8ToUInt8", pcm(8), i8({-128, 0, 127}), u8(), i8({0, 128, 255}), 1.0f, kStaged},
    {"int8ToInt16", pcm(8), i8({-128, 1, -1}), pcm(16), i16({-32768, 256, -256}), 1.0f, kStaged},
    {"uint8ToInt16", u8(), i8({128, 0, 255}), pcm(16), i16({0, -32768, 32512}), 1.0f, kStaged},
    {"int8ToInt24", pcm(8), i8({-1, 127}), pcm(24), i24({-65536, 0x7F0000}), 1.0f, kStaged},
    {"uint8ToInt24", u8(), i8({128, 255, 0}), pcm(24), i24({0, 0x7F0000, -8388608}), 1.0f, kStaged},
    {"int16ToInt8HighByte", pcm(16), i16({32767, -1, 0x0180}), pcm(8), i8({127, -1, 1}), 1.0f, kStaged},
    {"int16ToUInt8", pcm(16), i16({-32768, 0, 32767, -1}), u8(), i8({0, 128, 255, 127}), 1.0f, kStaged},
    {"int16ToInt24", pcm(16), i16({0x1234, -2}), pcm(24), i24({0x123400, -512}), 1.0f, kStaged},
    {"int24ToInt8", pcm(24), i24({0x7FFFFF, -8388608}), pcm(8), i8({127, -128}), 1.0f, kStaged},
    {"int24ToUInt8", pcm(24), i24({0x7FFFFF, -8388608, 0}), u8(), i8({255, 0, 128}), 1.0f, kStaged},
    {"int24ToInt16", pcm(24), i24({0x123456, -1}), pcm(16), i16({0x1234, -1}), 1.0f, kStaged},
    {"int32ToInt8", pcm(32), i32({kMax32, kMin32}), pcm(8), i8({127, -128}), 1.0f, kStaged},
    {"int32ToUInt8", pcm(32), i32({kMax32, kMin32, 0}), u8(), i8({255, 0, 128}), 1.0f, kStaged},
    {"int32ToInt16", pcm(32), i32({0x12345678, -1}), pcm(16), i16({0x1234, -1}), 1.0f, kStaged},
    {"int32ToInt24", pcm(32), i32({0x12345678, kMin32}), pcm(24), i24({0x123456, -8388608}), 1.0f, kStaged},
    {"int16ToFloatBE", pcm(16, 2), i16({16384, -32768}), f32(2, kIL, kBE), fl({0.5f, -1.0f}, kBE), 1.0f,
     kStaged},
    {"int24BEToFloatBE", pcm(24, 1, kIL, kBE), i24({4194304}, kBE), f32(1, kIL, kBE), fl({0.5f}, kBE), 1.0f,
     kStaged},
    {"floatBEToInt16LEClips", f32(1, kIL, kBE), fl({0.5f, 2.0f}, kBE), pcm(16), i16({16384, 32767}), 1.0f,
     kStaged},
    {"floatBEToInt24BE", f32(1, kIL, kBE), fl({-0.5f}, kBE), pcm(24, 1, kIL, kBE), i24({-0x400000}, kBE),
     1.0f, kStaged},
    {"int16BEToInt24LE", pcm(16, 1, kIL, kBE), i16({0x1234}, kBE), pcm(24), i24({0x123400}), 1.0f, kStaged},
    {"int16LEToInt24BE", pcm(16), i16({0x1234}), pcm(24, 1, kIL, kBE), i24({0x123400}, kBE), 1.0f, kStaged},
};
// Narrowing drops the low bytes without rounding: 0x0180 becomes 1, and -1 stays -1 as its high
// byte is FF. Widening appends zero bytes, so -2 becomes -2 * 256 = -512. Signed and unsigned
// bytes differ by 128: 16-bit -1 has the high byte FF, which is -1, and -1 + 128 = 127. Unsigned
// 255 widens to (255 - 128) * 256 = 32512.
INSTANTIATE_TEST_SUITE_P(SampleStage, AudioConverterCase, ::testing::ValuesIn(kSampleStage), caseName);

// Channel counts change per frame in the destination's sample format.
const Case kChannelStage[] = {
    {"monoToStereoRepeats", pcm(16), i16({1, -2}), pcm(16, 2), i16({1, 1, -2, -2}), 1.0f, kStaged},
    {"stereoToFourRepeatsEach", pcm(16, 2), i16({1, 2}), pcm(16, 4), i16({1, 1, 2, 2}), 1.0f, kStaged},
    {"stereoToThreeFillsWithLast", pcm(16, 2), i16({1, 2}), pcm(16, 3), i16({1, 2, 2}), 1.0f, kStaged},
    {"threeToTwoCopiesFirstTwo", pcm(16, 3), i16({1, 2, 3, 4, 5, 6}), pcm(16, 2), i16({1, 2, 4, 5}), 1.0f,
     kStaged},
    {"fourToTwoMeansTruncate", pcm(16, 4), i16({3, 4, -3, -4}), pcm(16, 2), i16({3, -3}), 1.0f, kStaged},
    {"stereoToMonoUInt8Mean", u8(2), i8({255, 0, 130, 131}), u8(), i8({127, 130}), 1.0f, kStaged},
    {"stereoToMonoInt8Mean", pcm(8, 2), i8({-3, 0}), pcm(8), i8({-1}), 1.0f, kStaged},
    {"stereoToMonoFloatMean", f32(2), fl({0.5f, 0.25f}), f32(), fl({0.375f}), 1.0f, kStaged},
    {"stereoToMonoInt24RoundsMean", pcm(24, 2), i24({3, 4, -3, -4, 8388607, 8388607}), pcm(24),
     i24({4, -4, 8388607}), 1.0f, kStaged},
    {"monoToStereoInt24", pcm(24), i24({-5}), pcm(24, 2), i24({-5, -5}), 1.0f, kStaged},
    {"stereoToMonoInt32MeanWithoutOverflow", pcm(32, 2), i32({kMax32, kMax32, -3, 0}), pcm(32),
     i32({kMax32, -1}), 1.0f, kStaged},
    {"floatStereoToInt16MonoConvertsThenMeans", f32(2), fl({0.5f, 0.25f}), pcm(16), i16({12288}), 1.0f,
     kStaged},
    {"int16MonoToFloatStereoBuffers", pcm(16), i16({16384, -16384}), f32(2, kBuffers),
     fl({0.5f, -0.5f, 0.5f, -0.5f}), 1.0f, kStaged},
    {"blocksSourceIsInterleavedFirst", pcm(16, 2, kConverterBlocks), i16({2, 4, 6, 8}), pcm(16), i16({4, 6}),
     1.0f, kStaged},
    {"buffersBigEndianToInterleavedMono", pcm(16, 2, kBuffers, kBE), i16({2, 4, 6, 8}, kBE), pcm(16),
     i16({4, 6}), 1.0f, kStaged},
    {"int24ThreeToTwoRefused", pcm(24, 3), i24({1, 2, 3}), pcm(24, 2), {}, 1.0f, kRefused},
    {"int24TwoToThreeRefused", pcm(24, 2), i24({1, 2}), pcm(24, 3), {}, 1.0f, kRefused},
};
// The widths round their means differently, and the cases fix this. 16-bit 3 and 4 average 3.5 and
// give 3, -3 and -4 give -3; the 24-bit mean of the same pairs gives 4 and -4. Two samples of
// kMax32 add up to more than 32 bits can hold, so that mean needs a wider sum. Float stereo to
// 16-bit mono converts first: 16384 and 8192 average to 12288. Between two and three channels
// 24-bit audio is refused, though 16-bit is accepted.
INSTANTIATE_TEST_SUITE_P(ChannelStage, AudioConverterCase, ::testing::ValuesIn(kChannelStage), caseName);

// Gain in the destination's format: integer products round to nearest and saturate at the
// ends of the range (a negated minimum included); unsigned 8-bit scales around 128.
const Case kGainStage[] = {
    {"int16SaturatesUpAndDown", pcm(16), i16({32767, -32768, 100, -16385}), pcm(16),
     i16({32767, -32768, 200, -32768}), 2.0f, kStaged},
    {"int16NegatedMinimumSaturates", pcm(16), i16({-32768, 32767}), pcm(16), i16({32767, -32767}), -1.0f,
     kStaged},
    {"int8NegatedMinimumSaturates", pcm(8), i8({-128, 127}), pcm(8), i8({127, -127}), -1.0f, kStaged},
    {"uint8AroundMidpoint", u8(), i8({0, 255, 128, 160}), u8(), i8({0, 255, 128, 192}), 2.0f, kStaged},
    {"uint8NegatedBottomSaturates", u8(), i8({0, 255}), u8(), i8({255, 1}), -1.0f, kStaged},
    {"int24Saturates", pcm(24), i24({0x200000, -0x200001, 1}), pcm(24), i24({0x7FFFFF, -8388608, 4}), 4.0f,
     kStaged},
    {"int24RoundsHalfAwayFromZero", pcm(24), i24({3, -3, 2}), pcm(24), i24({2, -2, 1}), 0.5f, kStaged},
    {"int32NegatedMinimumSaturates", pcm(32), i32({kMin32, kMax32, 3}), pcm(32),
     i32({kMax32, kMin32 + 1, -3}), -1.0f, kStaged},
    {"int32BigEndianSaturates", pcm(32, 1, kIL, kBE), i32({1 << 30, -(1 << 30) - 1, 3}, kBE), pcm(32),
     i32({kMax32, kMin32, 6}), 2.0f, kStaged},
    {"nanGainIsSilence", pcm(16), i16({1000}), pcm(16), i16({0}), std::nanf(""), kStaged},
    {"floatAfterKernel", pcm(16), i16({16384, -32768}), f32(1, kIL, kBE), fl({0.25f, -0.5f}, kBE), 0.5f,
     kStaged},
    {"int16ToInt24BlocksWithGain", pcm(16, 2), i16({0x100, 0x200, -0x100, 0x7FFF}),
     pcm(24, 2, kConverterBlocks), i24({0x20000, -0x20000, 0x40000, 0x7FFFFF}), 2.0f, kStaged},
    {"gainOnlyIntoBuffers", pcm(16, 2), i16({1, 2, 3, 4}), pcm(16, 2, kBuffers), i16({2, 6, 4, 8}), 2.0f,
     kStaged},
};
INSTANTIATE_TEST_SUITE_P(GainStage, AudioConverterCase, ::testing::ValuesIn(kGainStage), caseName);

// Nothing to convert but layout and byte order: the samples are copied and the destination
// swapped afterwards.
const Case kLayoutAndOrder[] = {
    {"int16BEToLECopiesThenSwaps", pcm(16, 2, kIL, kBE), i16({0x1234, -2}, kBE), pcm(16, 2),
     i16({0x1234, -2}), 1.0f, kStaged},
    {"int16LEToBE", pcm(16), i16({0x1234}), pcm(16, 1, kIL, kBE), i16({0x1234}, kBE), 1.0f, kStaged},
    {"int24BEToLEBuffers", pcm(24, 2, kIL, kBE), i24({0x123456, -2}, kBE), pcm(24, 2, kBuffers),
     i24({0x123456, -2}), 1.0f, kStaged},
    {"int24BEInterleavedToBEBlocksKeepsOrder", pcm(24, 2, kIL, kBE), i24({1, 2, 3, 4}, kBE),
     pcm(24, 2, kConverterBlocks, kBE), i24({1, 3, 2, 4}, kBE), 1.0f, kStaged},
    {"int32BEToLE", pcm(32, 1, kIL, kBE), i32({0x12345678}, kBE), pcm(32), i32({0x12345678}), 1.0f, kStaged},
    {"floatBEBuffersToBEBlocks", f32(2, kBuffers, kBE), fl({0.5f, -0.5f}, kBE), f32(2, kConverterBlocks, kBE),
     fl({0.5f, -0.5f}, kBE), 1.0f, kStaged},
    {"uint8BuffersToInterleaved", u8(2, kBuffers), i8({1, 2, 3, 4}), u8(2), i8({1, 3, 2, 4}), 1.0f, kStaged},
    {"int16BuffersToBlocks", pcm(16, 2, kBuffers), i16({1, 2, 3, 4}), pcm(16, 2, kConverterBlocks),
     i16({1, 2, 3, 4}), 1.0f, kStaged},
};
// Regrouping moves whole samples: interleaved 1, 2, 3, 4 becomes the blocks 1, 3 and 2, 4. When
// both sides are big-endian the bytes within a sample must come out in their original order.
INSTANTIATE_TEST_SUITE_P(LayoutAndOrder, AudioConverterCase, ::testing::ValuesIn(kLayoutAndOrder), caseName);

// Takes the format by value, so the caller's format stays as it was and the changed copy is
// returned.
ConverterFormat withRate(ConverterFormat format, float rate) {
    format.rate = rate;
    return format;
}

// Breaks the rule that the frame size equals channels times sample bytes, in order to build an
// invalid format.
ConverterFormat withFrameSize(ConverterFormat format, int16 frameSize) {
    format.frameSize = frameSize;
    return format;
}

// Pairs the converter has no stage for, and formats that are not valid.
const Case kRefusedFormats[] = {
    {"int16ToInt32", pcm(16), i16({1}), pcm(32), {}, 1.0f, kRefused},
    {"int8ToInt32", pcm(8), i8({1}), pcm(32), {}, 1.0f, kRefused},
    {"twelveBits",
     makeFormat(12, AudioConverter::kSignedInteger, 1, kIL, kLE),
     i16({1}),
     f32(),
     {},
     1.0f,
     kRefused},
    {"unsigned16",
     makeFormat(16, AudioConverter::kUnsignedInteger, 1, kIL, kLE),
     i16({1}),
     f32(),
     {},
     1.0f,
     kRefused},
    {"float16",
     makeFormat(16, AudioConverter::kFloatingPoint, 1, kIL, kLE),
     i16({1}),
     f32(),
     {},
     1.0f,
     kRefused},
    {"sampleFormatThree", makeFormat(16, 3, 1, kIL, kLE), i16({1}), f32(), {}, 1.0f, kRefused},
    {"frameFormatThree",
     pcm(16),
     i16({1}),
     makeFormat(32, AudioConverter::kFloatingPoint, 2, 3, kLE),
     {},
     1.0f,
     kRefused},
    {"frameSizeDisagrees", withFrameSize(pcm(16, 2), 2), i16({1, 2}), f32(2), {}, 1.0f, kRefused},
};
// The first two rows are valid formats that lack a path, as signed 8-bit and 16-bit samples are
// not widened to 32 bits. In the others one side is malformed: a width, a numeric form or a layout
// outside the accepted values, or a frame size of 2 where 16-bit stereo needs 4.
INSTANTIATE_TEST_SUITE_P(Refused, AudioConverterCase, ::testing::ValuesIn(kRefusedFormats), caseName);

// Every pair of valid formats, at every layout and at one to three channels: a conversion
// either succeeds or refuses, and never writes outside the destination or into the source.
TEST(AudioConverter, everyPairOfFormatsStaysWithinItsBuffers) {
    // Three channel counts, three layouts, two byte orders and six sample formats make 108
    // entries. With both gains the loops below run 108 * 108 * 2 = 23328 conversions, so the frame
    // count is kept small.
    std::vector<ConverterFormat> formats;
    for (int16 channels = 1; channels <= 3; ++channels)
        for (int32 layout : {kIL, kConverterBlocks, kBuffers})
            for (int16 order : {kLE, kBE}) {
                formats.push_back(pcm(8, channels, layout, order));
                // u8 takes no byte order, so the same entry is added once per order; the
                // repetition costs time but changes nothing in the result.
                formats.push_back(u8(channels, layout));
                for (int16 bits : {16, 24, 32}) formats.push_back(pcm(bits, channels, layout, order));
                formats.push_back(f32(channels, layout, order));
            }
    constexpr size_t kFrames = 5;
    for (const ConverterFormat& from : formats) {
        Bytes input(kFrames * size_t(from.frameSize));
        // 37 is odd, so the values do not repeat within 256 bytes. The longest input here is 5 *
        // 12 = 60 bytes, and each byte in it is different.
        for (size_t i = 0; i < input.size(); ++i) input[i] = uint8(i * 37 + 11);
        for (const ConverterFormat& to : formats) {
            // Unity leaves samples as they are, while -3 both flips the sign and pushes many
            // samples beyond full scale, which exercises saturation.
            for (float gain : {1.0f, -3.0f}) {
                SideMemory source(from, input, kFrames);
                SideMemory destination(to, {}, kFrames);
                const Bytes sourceBefore = source.image();
                // A new converter for each pair keeps scratch memory and settings of the previous
                // pair from influencing this one.
                AudioConverter converter;
                converter.setSourceFormat(from);
                converter.setDestinationFormat(to);
                converter.setGain(gain);
                int32 frames = int32(kFrames);
                bool ok = converter.convert(destination.pointer(), source.pointer(), frames, false);
                SCOPED_TRACE(::testing::Message()
                             << from.sampleSize << "/" << from.sampleFormat << "/" << from.channels << "/"
                             << from.frameFormat << "/" << from.byteOrder << " to " << to.sampleSize << "/"
                             << to.sampleFormat << "/" << to.channels << "/" << to.frameFormat << "/"
                             << to.byteOrder);
                // These two checks come before ok is looked at, because a refused conversion must
                // respect the buffers too.
                ASSERT_EQ(source.image(), sourceBefore);
                ASSERT_TRUE(destination.guardsIntact());
                if (ok) {
                    ASSERT_EQ(frames, int32(kFrames));
                }
            }
        }
    }
}

// Integer stereo of up to 24 bits survives a trip through float in any pair of layouts byte
// for byte: the split, join and per-channel kernels pick the same encoding both ways.
TEST(AudioConverter, integerStereoRoundTripsThroughFloatInEveryLayout) {
    // 32-bit integers are left out, because a float has 24 significant bits and cannot hold each
    // of their values. Up to 24 bits, dividing by a power of two is exact, so the way back can
    // reproduce the same bytes.
    const ConverterFormat integers[] = {
        pcm(8, 2), u8(2), pcm(16, 2), pcm(16, 2, kIL, kBE), pcm(24, 2), pcm(24, 2, kIL, kBE)};
    constexpr size_t kFrames = 7;
    // Iterates by value because the layout is overwritten below. The frame size needs no update,
    // as it depends on width and channel count alone.
    for (ConverterFormat integer : integers) {
        for (int32 integerLayout : {kIL, kConverterBlocks, kBuffers}) {
            integer.frameFormat = integerLayout;
            Bytes input(kFrames * size_t(integer.frameSize));
            // The same bytes are read as frames or as channel blocks depending on the layout. This
            // does not matter to the comparison, since the way back writes into the layout the
            // bytes came from.
            for (size_t i = 0; i < input.size(); ++i) input[i] = uint8(i * 73 + 5);
            for (int32 floatLayout : {kIL, kConverterBlocks, kBuffers}) {
                SCOPED_TRACE(::testing::Message()
                             << integer.sampleSize << "/" << integer.sampleFormat << "/" << integer.byteOrder
                             << " layout " << integerLayout << " through float layout " << floatLayout);
                SideMemory original(integer, input, kFrames);
                SideMemory floats(f32(2, floatLayout), {}, kFrames);
                SideMemory back(integer, {}, kFrames);
                // One converter per direction, so neither has to change its formats between the
                // calls.
                AudioConverter there, home;
                there.setSourceFormat(integer);
                there.setDestinationFormat(f32(2, floatLayout));
                home.setSourceFormat(f32(2, floatLayout));
                home.setDestinationFormat(integer);
                // The count written back by the first call is the input count of the second. With
                // equal rates it stays at 7.
                int32 frames = int32(kFrames);
                ASSERT_TRUE(there.convert(floats.pointer(), original.pointer(), frames, false));
                ASSERT_TRUE(home.convert(back.pointer(), floats.pointer(), frames, false));
                EXPECT_EQ(back.content(), input);
            }
        }
    }
}

TEST(AudioConverter, refusesNoChannelsAndMissingBuffers) {
    AudioConverter converter;
    // The frame size is set to 0 along with the channels, so the two still agree and the channel
    // count is what has to cause the refusal.
    ConverterFormat none = pcm(16);
    none.channels = 0;
    none.frameSize = 0;
    converter.setSourceFormat(none);
    converter.setDestinationFormat(f32());
    int16 samples[2] = {};
    float out[2] = {};
    int32 frames = 2;
    EXPECT_FALSE(converter.convert(out, samples, frames, false));

    converter.setSourceFormat(pcm(16, 2, kBuffers));
    converter.setDestinationFormat(f32(2, kBuffers));
    float left[2] = {};
    // The array itself is valid but its second channel is missing, so the converter has to look at
    // each entry and not just at the outer pointer.
    const void* sources[2] = {samples, nullptr};
    // Both entries may name the same buffer here, as the call has to be refused and nothing should
    // be written.
    void* destinations[2] = {left, left};
    EXPECT_FALSE(converter.convert(destinations, sources, frames, false));
    EXPECT_FALSE(converter.convert(nullptr, samples, frames, false));
    frames = -1;
    EXPECT_FALSE(converter.convert(out, samples, frames, false));
}

TEST(AudioConverter, zeroFramesLeaveTheDestinationAlone) {
    AudioConverter converter;
    converter.setSourceFormat(pcm(16));
    // The 24-bit destination makes this a conversion that would need work if there were any
    // frames.
    converter.setDestinationFormat(pcm(24));
    int16 samples[1] = {7};
    uint8 out[3] = {0xCD, 0xCD, 0xCD};
    // Zero is a valid count, unlike a negative one: the call succeeds and reports zero frames.
    int32 frames = 0;
    EXPECT_TRUE(converter.convert(out, samples, frames, false));
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(out[0], 0xCD);
}

// Scratch memory grows to the largest block and stays, so that steady blocks never allocate.
TEST(AudioConverter, keepsScratchMemoryAcrossBlocks) {
    AudioConverter converter;
    // Big-endian source and different widths are chosen because this pair needs scratch memory:
    // the samples must be swapped, and the source itself may not be written.
    converter.setSourceFormat(pcm(16, 2, kIL, kBE));
    converter.setDestinationFormat(pcm(24, 2));
    std::vector<int16> input(2 * 256, 0x0102);
    std::vector<uint8> output(2 * 256 * 3);
    int32 frames = 256;
    ASSERT_TRUE(converter.convert(output.data(), input.data(), frames, false));
    uint32 grown = converter.getScratchBytes();
    // A lower bound and not an exact size: 256 stereo frames of two bytes are 1024 bytes, the
    // least needed to hold one swapped copy of the source.
    EXPECT_GE(grown, 2u * 256u * 2u);
    // A smaller block fits into what is already there, so the size must stay equal; a change would
    // mean memory was released or taken again.
    frames = 64;
    ASSERT_TRUE(converter.convert(output.data(), input.data(), frames, false));
    EXPECT_EQ(converter.getScratchBytes(), grown);
    // Byte-swapped 0x0102 is 0x0201; widened to 24 bits: 00 01 02.
    EXPECT_EQ(output[0], 0x00);
    EXPECT_EQ(output[1], 0x01);
    EXPECT_EQ(output[2], 0x02);
}

TEST(AudioConverter, cloneCopiesFormatsGainAndQualityWithEmptyScratch) {
    AudioConverter converter(3);
    converter.setSourceFormat(pcm(16, 2, kIL, kBE));
    converter.setDestinationFormat(pcm(24, 2));
    // The start value is 1, so a clone that merely kept its own default gain would be noticed.
    converter.setGain(0.5f);
    int16 input[2] = {};
    uint8 output[6] = {};
    int32 frames = 1;
    ASSERT_TRUE(converter.convert(output, input, frames, false));
    // Makes the check on the clone meaningful: if the original had no scratch memory either, zero
    // bytes in the clone would prove nothing.
    ASSERT_GT(converter.getScratchBytes(), 0u);

    CmObject* copy = converter.clone();
    // Must hold before the static_cast below, which does no check of its own; the assertion ends
    // the test if the type is wrong.
    ASSERT_TRUE(copy->isTypeOf("AudioConverter"));
    auto* clone = static_cast<AudioConverter*>(copy);
    EXPECT_EQ(clone->getSourceFormat(), converter.getSourceFormat());
    EXPECT_EQ(clone->getDestinationFormat(), converter.getDestinationFormat());
    EXPECT_EQ(clone->getGain(), 0.5f);
    EXPECT_EQ(clone->getQuality(), 3);
    EXPECT_EQ(clone->getScratchBytes(), 0u);
    // The caller owns the reference returned by clone, so it has to be given back here.
    copy->release();
}

TEST(AudioConverter, startsAtUnityGainAndNamesItsClass) {
    AudioConverter converter;
    EXPECT_EQ(converter.getGain(), 1.0f);
    EXPECT_EQ(converter.getSourceFormat(), ConverterFormat{});
    EXPECT_STREQ(converter.getClassName(), "AudioConverter");
    // isTypeOf accepts base classes as well, while isA in the next line matches the object's own
    // class alone.
    EXPECT_TRUE(converter.isTypeOf("CmObject"));
    EXPECT_FALSE(converter.isA("CmObject"));
}

} // namespace

namespace {

// A constant signal stays constant through linear rate conversion, so that every width, byte
// order, layout and channel change of the rate path shows in exact bytes.
TEST(AudioConverterRate, constantSignalsKeepTheirValueInEveryFormat) {
    // This local type hides the Case of the enclosing namespace. It holds a single sample per
    // side, which the test repeats to any number of frames and channels.
    struct Case {
        const char* name;
        ConverterFormat from;
        Bytes sample; // one sample of the source, repeated
        ConverterFormat to;
        Bytes expected; // one sample of the destination
    };
    // The values are chosen to convert without rounding: 256 widens to 256 * 256 = 65536 and
    // narrows back, and 0.5 is 4194304 in 24 bits. The 32-bit value ends in a zero byte, so a
    // float holds it exactly. The eleven cases give 11 * 2 * 3 * 3 = 198 conversions.
    const Case cases[] = {
        {"int16", pcm(16), i16({1234}), pcm(16), i16({1234})},
        {"int16BigEndian", pcm(16, 1, kIL, kBE), i16({1234}, kBE), pcm(16), i16({1234})},
        {"int8", pcm(8), i8({-100}), pcm(8), i8({-100})},
        {"uint8", u8(), i8({200}), u8(), i8({200})},
        {"int24", pcm(24), i24({-1234567}), pcm(24), i24({-1234567})},
        {"int32", pcm(32), i32({0x12345600}), pcm(32), i32({0x12345600})},
        {"float", f32(), fl({0.25f}), f32(), fl({0.25f})},
        {"int16ToFloat", pcm(16), i16({16384}), f32(), fl({0.5f})},
        {"floatToInt24", f32(), fl({0.5f}), pcm(24), i24({4194304})},
        {"int16ToInt24", pcm(16), i16({256}), pcm(24), i24({65536})},
        {"int24ToInt16", pcm(24), i24({65536}), pcm(16), i16({256})},
    };
    constexpr int32 kFrames = 200;
    for (const Case& c : cases) {
        for (float toRate : {44100.0f, 96000.0f}) {
            for (int16 channels : {1, 2, 3}) {
                for (int32 layout : {kIL, kConverterBlocks, kBuffers}) {
                    SCOPED_TRACE(::testing::Message() << c.name << " to " << toRate << " channels "
                                                      << channels << " layout " << layout);
                    ConverterFormat from = c.from, to = c.to;
                    from.channels = to.channels = channels;
                    // The table builds formats for one channel, so the frame size has to follow
                    // the channel count; a stale value would make the format invalid and the
                    // conversion refused.
                    from.frameSize = int16(channels * (from.sampleSize / 8));
                    to.frameSize = int16(channels * (to.sampleSize / 8));
                    from.frameFormat = layout;
                    to.frameFormat = layout;
                    to.rate = toRate;
                    Bytes input;
                    for (int32 i = 0; i < kFrames * channels; ++i)
                        input.insert(input.end(), c.sample.begin(), c.sample.end());
                    AudioConverter converter(0);
                    converter.setSourceFormat(from);
                    converter.setDestinationFormat(to);
                    // Asked after both formats are set, as the answer depends on the two rates; it
                    // sizes the destination.
                    const int32 room = converter.maxOutputFrames(kFrames);
                    SideMemory source(from, input, kFrames);
                    SideMemory destination(to, {}, size_t(room));
                    int32 frames = kFrames;
                    ASSERT_TRUE(converter.convert(destination.pointer(), source.pointer(), frames, false));
                    // 16-bit beyond two channels is filtered, which holds back the filter's delay.
                    EXPECT_LE(frames, room);
                    // 200 frames at 48000 become 183.75 at 44100 and 400 at 96000. The 40 frames
                    // of tolerance allow for what is held back for a later block.
                    EXPECT_GT(double(frames), kFrames * toRate / 48000.0 - 40.0);
                    ASSERT_TRUE(destination.guardsIntact());
                    // Every channel's first `frames` samples hold the value.
                    const Bytes content = destination.content();
                    const size_t bytes = c.expected.size();
                    // The two planar layouts differ in where a channel starts. Channel blocks are
                    // packed by the frames actually produced, whereas separate buffers appear in
                    // content with their full allocated room. For interleaved frames the value is
                    // not used.
                    const size_t perChannel =
                        layout == kIL ? 0 : size_t(layout == kConverterBlocks ? frames : room);
                    for (int32 ch = 0; ch < channels; ++ch)
                        for (int32 i = 0; i < frames; ++i) {
                            // Byte position of frame i in channel ch. With 16-bit stereo frames,
                            // frame 3 of channel 1 lies at (3 * 2 + 1) * 2 = 14 when interleaved.
                            size_t at = layout == kIL ? (size_t(i) * channels + ch) * bytes
                                                      : (size_t(ch) * perChannel + size_t(i)) * bytes;
                            ASSERT_EQ(Bytes(content.begin() + long(at), content.begin() + long(at + bytes)),
                                      c.expected)
                                << "channel " << ch << " frame " << i;
                        }
                    // The rates differ in each case here, so a rate converter must exist after the
                    // first conversion.
                    ASSERT_NE(converter.getRateConverter(), nullptr);
                }
            }
        }
    }
}

// Converted in blocks of any size with the end flushed, a stream gives the frames of one block,
// in filter and in linear mode and for the widths resampled through float.
TEST(AudioConverterRate, blocksOfAnySizeGiveTheFramesOfOneBlock) {
    struct Case {
        ConverterFormat from, to;
        int32 quality;
    };
    const Case cases[] = {
        {pcm(16, 2), withRate(f32(2), 44100.0f), 1},
        {pcm(24, 2), withRate(pcm(24, 2), 44100.0f), 1},
        {pcm(16, 1), withRate(pcm(16, 1), 96000.0f), 0},
        {pcm(32, 2, kConverterBlocks), withRate(pcm(16, 2, kConverterBlocks), 32000.0f), 1},
        {pcm(8, 2), withRate(pcm(8, 2), 44100.0f), 0},
    };
    // Not a multiple of 17, 256 or 1000, so those runs end on a shorter block: 1500 is 88 * 17 +
    // 4, and with 1000 the second block has 500 frames.
    constexpr int32 kFrames = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.sampleSize << " bits to " << c.to.sampleSize << " at "
                                          << c.to.rate << " quality " << c.quality);
        Bytes input(size_t(kFrames) * size_t(c.from.frameSize));
        for (size_t i = 0; i < input.size(); ++i) input[i] = uint8((i * 2654435761u) >> 13);
        // Runs the whole stream through one new converter in pieces of the given size and returns
        // the bytes of each channel. One converter must live for the whole run, as it carries the
        // resampler's state from block to block.
        auto run = [&](int32 block) {
            AudioConverter converter(c.quality);
            converter.setSourceFormat(c.from);
            converter.setDestinationFormat(c.to);
            const size_t sampleBytes = size_t(c.from.sampleSize / 8), outBytes = size_t(c.to.sampleSize / 8);
            std::vector<Bytes> channels(size_t(c.to.channels));
            for (int32 at = 0; at <= kFrames; at += block) {
                int32 frames = std::min(block, kFrames - at);
                // Set on the block that reaches the end, which tells the converter to flush what
                // it still holds.
                bool last = at + frames >= kFrames;
                // The source block in its own layout.
                Bytes part(size_t(std::max(frames, 1)) * size_t(c.from.frameSize));
                for (int32 ch = 0; ch < c.from.channels; ++ch)
                    for (int32 i = 0; i < frames; ++i) {
                        // The input array is always read as interleaved frames, whatever the
                        // source layout is, so each block size sees the same samples in the same
                        // channels.
                        size_t from = (size_t(at + i) * c.from.channels + ch) * sampleBytes;
                        // In block layout the channels are spaced by the frames of this call and
                        // not by those of the stream, so each piece must be laid out anew.
                        size_t to = c.from.frameFormat == kIL
                                        ? (size_t(i) * c.from.channels + ch) * sampleBytes
                                        : (size_t(ch) * frames + i) * sampleBytes;
                        std::memcpy(part.data() + to, input.data() + from, sampleBytes);
                    }
                // The size depends on the length of this block, and the spare frame keeps the
                // buffer from being empty.
                Bytes out(size_t(converter.maxOutputFrames(frames) + 1) * size_t(c.to.frameSize));
                int32 produced = frames;
                EXPECT_TRUE(converter.convert(out.data(), part.data(), produced, last));
                for (int32 ch = 0; ch < c.to.channels; ++ch)
                    for (int32 i = 0; i < produced; ++i) {
                        // The destination blocks are spaced by the produced count, which is known
                        // only after the call and may differ from one block to the next.
                        size_t from = c.to.frameFormat == kIL ? (size_t(i) * c.to.channels + ch) * outBytes
                                                              : (size_t(ch) * produced + i) * outBytes;
                        // Collected per channel because the pieces of planar output have varying
                        // lengths; joined as they lie, they would differ between block sizes even
                        // with equal samples.
                        channels[size_t(ch)].insert(channels[size_t(ch)].end(), out.begin() + long(from),
                                                    out.begin() + long(from + outBytes));
                    }
                // After the flush the stream is over, and a further call would start feeding a
                // finished one.
                if (last) break;
            }
            return channels;
        };
        const auto whole = run(kFrames);
        // For example 1500 * 44100 / 48000 = 1378.125 frames; the margin of 3 covers rounding and
        // the ends of the stream.
        EXPECT_NEAR(double(whole[0].size() / size_t(c.to.sampleSize / 8)), kFrames * c.to.rate / 48000.0,
                    3.0);
        // One frame at a time crosses the most block borders, while 17 keeps the borders from
        // falling at regular places in the conversion ratio.
        for (int32 block : {1, 17, 256, 1000}) {
            SCOPED_TRACE(block);
            EXPECT_EQ(run(block), whole);
        }
    }
}

// At equal rates the stereo split is one kernel call without scratch; between rates the same
// formats go through the stages and give another count of frames.
TEST(AudioConverterRate, aSecondRateTurnsTheSplitIntoStages) {
    constexpr int32 kFrames = 480;
    // Six bytes per frame of 24-bit stereo.
    Bytes input(size_t(kFrames) * 6);
    for (size_t i = 0; i < input.size(); ++i) input[i] = uint8(i * 7);
    for (float toRate : {48000.0f, 44100.0f}) {
        AudioConverter converter;
        converter.setSourceFormat(pcm(24, 2));
        converter.setDestinationFormat(withRate(f32(2, kBuffers), toRate));
        SideMemory source(pcm(24, 2), input, kFrames);
        // The room is asked for at the current pair of rates, so it fits both the unchanged count
        // and the resampled one.
        SideMemory destination(f32(2, kBuffers), {}, size_t(converter.maxOutputFrames(kFrames)));
        int32 frames = kFrames;
        ASSERT_TRUE(converter.convert(destination.pointer(), source.pointer(), frames, false));
        EXPECT_TRUE(destination.guardsIntact());
        if (toRate == 48000.0f) {
            EXPECT_EQ(frames, kFrames);
            EXPECT_EQ(converter.getScratchBytes(), 0u);
            EXPECT_EQ(converter.getRateConverter(), nullptr);
        } else {
            // 480 frames at 44100 would be 441, so the count cannot stay the same.
            EXPECT_NE(frames, kFrames);
            EXPECT_GT(converter.getScratchBytes(), 0u);
            EXPECT_NE(converter.getRateConverter(), nullptr);
        }
    }
}

// 16-bit audio of more than two channels is resampled by the filter even on a linear
// converter; the room the converter asks for covers the filter's flush at the end of the stream.
TEST(AudioConverterRate, roomAskedForCoversTheFlushOfManyChannel16BitAudio) {
    for (int16 channels : {int16(3), int16(6)}) {
        SCOPED_TRACE(channels);
        AudioConverter converter(0);
        converter.setSourceFormat(pcm(16, channels));
        converter.setDestinationFormat(withRate(pcm(16, channels), 44100.0f));
        Bytes input(size_t(256) * size_t(channels) * 2);
        for (size_t i = 0; i < input.size(); ++i) input[i] = uint8((i * 2654435761u) >> 11);
        // Three full blocks fill the filter's history; the last entry brings no input and only
        // asks for the remaining frames.
        for (int32 block : {256, 256, 256, 0}) {
            const bool last = block == 0;
            // Allocated anew for each call with exactly the room reported for that block, so a
            // single sample too many lands in the guard bytes. For the flush this is the room for
            // zero input frames.
            SideMemory destination(pcm(16, channels), {}, size_t(converter.maxOutputFrames(block)));
            int32 frames = block;
            ASSERT_TRUE(converter.convert(destination.pointer(), input.data(), frames, last));
            EXPECT_TRUE(destination.guardsIntact()) << (last ? "flush" : "block");
        }
    }
}

TEST(AudioConverterRate, resetStartsTheRateStageAfresh) {
    AudioConverter converter(1);
    // Before any conversion there is no rate stage, and reset must cope with that.
    converter.reset(); // nothing to reset yet
    converter.setSourceFormat(pcm(16));
    converter.setDestinationFormat(withRate(pcm(16), 44100.0f));
    std::vector<int16> input(400);
    // A changing signal is needed: history left over from the first run would alter the first
    // samples of the second, which a constant signal could hide.
    for (size_t i = 0; i < input.size(); ++i) input[i] = int16(std::lround(9000 * std::sin(double(i) * 0.3)));
    // 400 frames become about 367 at 44100, so 500 entries are enough. Both vectors start as
    // zeros, so the unused tails compare equal.
    std::vector<int16> first(500), second(500);
    int32 frames = 400;
    // Passing false leaves the stream open, so the stage still holds history when reset is called.
    ASSERT_TRUE(converter.convert(first.data(), input.data(), frames, false));
    const int32 firstCount = frames;
    converter.reset();
    frames = 400;
    ASSERT_TRUE(converter.convert(second.data(), input.data(), frames, false));
    EXPECT_EQ(frames, firstCount);
    EXPECT_EQ(first, second);
}

TEST(AudioConverterRate, refusesRatesTheResamplerCannotTake) {
    struct Case {
        float from, to;
    };
    // A rate of zero, a negative rate, and a ratio of 480 in either direction.
    const Case cases[] = {{48000.0f, 0.0f}, {48000.0f, -1.0f}, {48000.0f, 100.0f}, {100.0f, 48000.0f}};
    for (const Case& c : cases) {
        AudioConverter converter;
        converter.setSourceFormat(withRate(pcm(16), c.from));
        converter.setDestinationFormat(withRate(pcm(16), c.to));
        // Four frames times 480 are 1920, so the output has room even if a conversion went ahead
        // and the test failed.
        int16 in[4] = {}, out[4096] = {};
        int32 frames = 4;
        EXPECT_FALSE(converter.convert(out, in, frames, false)) << c.from << " to " << c.to;
    }
}

// Scratch memory comes from the global pool and goes back to it with the converter.
TEST(AudioConverterRate, scratchMemoryReturnsToTheGlobalPool) {
    // The pool has to exist before the converter asks for scratch memory.
    ASSERT_TRUE(AudioBufferPool::createGlobal());
    AudioBufferPool* pool = AudioBufferPool::getGlobal();
    {
        // The inner scope ends the converter's life before the pool is counted and destroyed; its
        // scratch memory must be returned while the pool still exists.
        AudioConverter converter;
        converter.setSourceFormat(pcm(24, 2));
        converter.setDestinationFormat(withRate(pcm(24, 2), 44100.0f));
        Bytes in(size_t(256) * 6), out(size_t(converter.maxOutputFrames(256)) * 6);
        int32 frames = 256;
        ASSERT_TRUE(converter.convert(out.data(), in.data(), frames, false));
        EXPECT_GT(converter.getScratchBytes(), 0u);
        // count covers the buffers lying idle in the pool. Those in use by the converter are not
        // included, so it is zero here and rises once the converter is gone.
        EXPECT_EQ(pool->count(), 0);
    }
    EXPECT_GT(pool->count(), 0);
    AudioBufferPool::destroyGlobal();
}

// An accessor's client format fills the format block.
TEST(AudioConverterRate, takesTheClientFormatOfAnAccessor) {
    // The cast gives the null handle a type; no stream is needed, as the test uses only the
    // accessor's format settings.
    AudioAccessor accessor(static_cast<AudioStreamHandle*>(nullptr), false, false);
    accessor.setFormatFromAudioFormat(AudioFormat(96000.0f, 24, 2), kConverterBlocks);
    accessor.setByteOrder(1);
    AudioConverter converter;
    converter.setSourceFormat(accessor);
    const ConverterFormat expected = makeFormat(24, AudioConverter::kSignedInteger, 2, kConverterBlocks, 1);
    ConverterFormat withAccessorRate = expected;
    // makeFormat sets 48000, so the rate has to be replaced by the 96000 given to the accessor.
    withAccessorRate.rate = 96000.0f;
    EXPECT_EQ(converter.getSourceFormat(), withAccessorRate);
    // Passes the same object as its interface, so both ways of handing over an accessor must lead
    // to the same format.
    converter.setDestinationFormat(static_cast<IAudioAccessor&>(accessor));
    EXPECT_EQ(converter.getDestinationFormat(), withAccessorRate);
}

} // namespace
