// Sample-format conversion kernels: golden bytes at every processor level, and every level
// against the generic kernels for all counts, offsets and gains.
#include "tests/audio/dsp/dsptesthelpers.h"

namespace {

// Turns each format under test into data: table rows and loops carry an enumerator, and encode()
// or runDecode() maps it to a member call on the integer or IEEE part of a converter. SetUp()
// builds the converter for the level under test and a generic one as reference before each test
// body runs. Output goes to guarded buffers, so a write outside the block shows up as well as a
// wrong byte. The order of these enumerators matters, because encode() sends Float32LE and
// everything after it to the IEEE converter.
enum class Encode {
    Int8,
    UInt8,
    Int16LE,
    Int16BE,
    Int24LE,
    Int24BE,
    Int32LE,
    Int32BE,
    Float32LE,
    Float32BE,
    ScaleFloat32LE,
    ScaleFloat32BE,
};

// Output width per sample, which the tests multiply by the count to size their buffers. The
// default covers the 32-bit integer and all float formats, so a new format of another width needs
// its own case here.
int32 bytesPerSample(Encode op) {
    switch (op) {
    case Encode::Int8:
    case Encode::UInt8:
        return 1;
    case Encode::Int16LE:
    case Encode::Int16BE:
        return 2;
    case Encode::Int24LE:
    case Encode::Int24BE:
        return 3;
    default:
        return 4;
    }
}

// Forwards to the integer writer for op and returns its peak. The 8-bit writers take no clear
// argument, so clear has no effect for them, and shift reaches the 32-bit writers alone.
template <typename S, class Converter>
float runEncode(Converter& c, Encode op, const S* src, void* dst, int32 count, float gain, bool clear,
                int32 shift) {
    switch (op) {
    case Encode::Int8:
        return c.toInt8(src, dst, count, gain);
    case Encode::UInt8:
        return c.toUInt8(src, dst, count, gain);
    case Encode::Int16LE:
        return c.toInt16LE(src, dst, count, gain, clear);
    case Encode::Int16BE:
        return c.toInt16BE(src, dst, count, gain, clear);
    case Encode::Int24LE:
        return c.toInt24LE(src, dst, count, gain, clear);
    case Encode::Int24BE:
        return c.toInt24BE(src, dst, count, gain, clear);
    case Encode::Int32LE:
        return c.toInt32LE(src, dst, count, gain, clear, shift);
    case Encode::Int32BE:
        return c.toInt32BE(src, dst, count, gain, clear, shift);
    // The float enumerators end up here and would give peak 0 without writing anything. encode()
    // keeps them away by sending them to runEncodeFloat().
    default:
        break;
    }
    return 0.0f;
}

// IEEE counterpart of runEncode(). The scaling writers take no clear argument, so they are called
// the same way whether clear is set or not.
template <typename S, class Ieee>
float runEncodeFloat(Ieee& c, Encode op, const S* src, void* dst, int32 count, float gain, bool clear) {
    switch (op) {
    case Encode::Float32LE:
        return c.toFloat32LE(src, dst, count, gain, clear);
    case Encode::Float32BE:
        return c.toFloat32BE(src, dst, count, gain, clear);
    case Encode::ScaleFloat32LE:
        return c.scaleToFloat32LE(src, dst, count, gain);
    case Encode::ScaleFloat32BE:
        return c.scaleToFloat32BE(src, dst, count, gain);
    default:
        break;
    }
    return 0.0f;
}

float encode(DspConverterImpl& c, Encode op, const float* src, void* dst, int32 count, float gain, bool clear,
             int32 shift) {
    // Relies on the float formats being declared last in Encode: an integer format added after
    // Float32LE would land in the IEEE switch, write nothing and return 0.
    if (op >= Encode::Float32LE) return runEncodeFloat(c.floatIeee(), op, src, dst, count, gain, clear);
    return runEncode(c.floatToInt(), op, src, dst, count, gain, clear, shift);
}

// One golden row: the input samples, the call's parameters and the exact result for a single pass
// over the input. The tests derive the sample count from input.size(), so expected must hold that
// many samples times the format's width.
struct EncodeCase {
    const char* name;
    Encode op;
    std::vector<float> input;
    float gain;
    // Right shift of the 32-bit integer result. With 8, full scale 0x7FFFFFFF becomes 0x007FFFFF,
    // a 24-bit value in the low bytes with the sign extended above it.
    int32 shift;
    std::vector<uint8> expected;
    // Largest absolute sample after gain but before clipping, with NaN left out. Input 2.0 at
    // unity gain gives 2.0 although the written sample stops at full scale, and -2.0 at gain 0.5
    // gives 1.0.
    float peak;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

const std::vector<EncodeCase>& encodeCases() {
    // The row with 8388609 guards exactness in the 32-bit path. Floats of that size are spaced 1
    // apart, so adding 0.5 in single precision would round up to 8388610 and change the last byte.
    // The NaN rows expect silence, which for unsigned 8-bit is the midpoint 0x80 and not 0.
    static const std::vector<EncodeCase> cases = {
        {"int8FullScaleAndTruncation",
         Encode::Int8,
         {1.0f, -1.0f, 0.99f, -0.5f / 128},
         1.0f,
         0,
         {0x7F, 0x80, 0x7E, 0x00},
         1.0f},
        {"uint8OffsetAndLimits",
         Encode::UInt8,
         {0.0f, -1.0f / 256, -1.0f, 1.0f},
         1.0f,
         0,
         {0x80, 0x7F, 0x00, 0xFF},
         1.0f},
        {"int16HalvesGoAwayFromZero",
         Encode::Int16LE,
         {0.5f / 32768, -0.5f / 32768, 2.5f / 32768, -2.5f / 32768},
         1.0f,
         0,
         {0x01, 0x00, 0xFF, 0xFF, 0x03, 0x00, 0xFD, 0xFF},
         2.5f / 32768},
        {"int16LEFullScale", Encode::Int16LE, {1.0f, -1.0f}, 1.0f, 0, {0xFF, 0x7F, 0x00, 0x80}, 1.0f},
        {"int16BEFullScale", Encode::Int16BE, {1.0f, -1.0f}, 1.0f, 0, {0x7F, 0xFF, 0x80, 0x00}, 1.0f},
        {"int16ClipsAndReportsUnclippedPeak",
         Encode::Int16LE,
         {2.0f, -0.25f},
         1.0f,
         0,
         {0xFF, 0x7F, 0x00, 0xE0},
         2.0f},
        {"int16GainZeroIsSilence", Encode::Int16LE, {0.3f, -0.7f}, 0.0f, 0, {0, 0, 0, 0}, 0.0f},
        {"int16NanIsSilenceAndNoPeak",
         Encode::Int16BE,
         {kNaN, 0.25f},
         1.0f,
         0,
         {0x00, 0x00, 0x20, 0x00},
         0.25f},
        {"int24LEFullScaleAndFloor",
         Encode::Int24LE,
         {-1.0f, 1.0f, 100.7f / 8388608, -100.7f / 8388608},
         1.0f,
         0,
         {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x64, 0x00, 0x00, 0x9B, 0xFF, 0xFF},
         1.0f},
        {"int24BEFullScaleAndFloor",
         Encode::Int24BE,
         {-1.0f, 1.0f, 100.7f / 8388608, -100.7f / 8388608},
         1.0f,
         0,
         {0x80, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0x00, 0x00, 0x64, 0xFF, 0xFF, 0x9B},
         1.0f},
        {"int24ClipsAtFullScale",
         Encode::Int24LE,
         {3.0f, -3.0f},
         1.0f,
         0,
         {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80},
         3.0f},
        {"int32Shift8IsRightAligned24Bit",
         Encode::Int32LE,
         {1.0f, -1.0f},
         1.0f,
         8,
         {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0xFF},
         1.0f},
        {"int32FullWidth",
         Encode::Int32LE,
         {1.0f, -1.0f, 0.5f},
         1.0f,
         0,
         {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40},
         1.0f},
        {"int32BEFullWidth",
         Encode::Int32BE,
         {1.0f, -0.5f},
         1.0f,
         0,
         {0x7F, 0xFF, 0xFF, 0xFF, 0xC0, 0x00, 0x00, 0x00},
         1.0f},
        {"int32OddIntegersStayExact",
         Encode::Int32LE,
         {8388609.0f / 2147483648.0f},
         1.0f,
         0,
         {0x01, 0x00, 0x80, 0x00},
         8388609.0f / 2147483648.0f},
        {"nanOnlyBlockIsSilenceWithPeakZero",
         Encode::Int24LE,
         {kNaN, kNaN},
         1.0f,
         0,
         {0, 0, 0, 0, 0, 0},
         0.0f},
        {"uint8NanIsSilence", Encode::UInt8, {kNaN}, 1.0f, 0, {0x80}, 0.0f},
        {"float32LEClipsAndReportsPeak",
         Encode::Float32LE,
         {1.5f, -2.0f},
         1.0f,
         0,
         {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0xBF},
         2.0f},
        {"float32BEOneIs3F800000", Encode::Float32BE, {1.0f}, 1.0f, 0, {0x3F, 0x80, 0x00, 0x00}, 1.0f},
        {"scaleToFloat32DoesNotClip",
         Encode::ScaleFloat32LE,
         {1.5f},
         1.0f,
         0,
         {0x00, 0x00, 0xC0, 0x3F},
         1.5f},
        {"scaleToFloat32BEHalvesWithGain",
         Encode::ScaleFloat32BE,
         {-2.0f},
         0.5f,
         0,
         {0xBF, 0x80, 0x00, 0x00},
         1.0f},
    };
    return cases;
}

// Runs each test once per processor level. The generic converter is the yardstick for inputs whose
// results are not written out in a table.
class DspConversionTest : public DspLevelTest {
protected:
    void SetUp() override {
        DspLevelTest::SetUp();
        // A skip raised in the base SetUp() only returns from that function, so it has to be
        // checked here. Otherwise kernels would be created for a level the base class has just
        // ruled out.
        if (IsSkipped()) return;
        converter.reset(createConverterKernel(GetParam()));
        reference.reset(createConverterKernel(kDspLevelNone));
    }
    std::unique_ptr<DspConverterImpl> converter;
    std::unique_ptr<DspConverterImpl> reference;
};

// Each case runs as given and with its input repeated to 37 samples, so that the vector paths
// of every level see the same values as the scalar ones.
TEST_P(DspConversionTest, encodersWriteGoldenBytesAndPeak) {
    for (const EncodeCase& c : encodeCases()) {
        for (int32 repeat : {1, 37}) {
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(repeat));
            // Samples in one pass of the row. The repeated block holds n x 37 of them, so a row of
            // three gives 111, which leaves a remainder after blocks of 4, 8 or 16.
            int32 n = static_cast<int32>(c.input.size());
            int32 count = n * repeat;
            std::vector<float> input(count);
            std::vector<uint8> expected;
            // The index wraps at n, so the input lines up with the expected bytes appended once
            // per repeat below.
            for (int32 i = 0; i < count; ++i) input[i] = c.input[i % n];
            for (int32 i = 0; i < repeat; ++i)
                expected.insert(expected.end(), c.expected.begin(), c.expected.end());
            GuardedBytes out(expected.size(), 1);
            float peak = encode(*converter, c.op, input.data(), out.data(), count, c.gain, false, c.shift);
            EXPECT_EQ(out.bytes(), expected);
            // The peak is compared as bits, which tells 0.0 from -0.0. Repeating the input cannot
            // change it, since it is a maximum over the same values.
            EXPECT_EQ(bitsOf(peak), bitsOf(c.peak)) << peak;
            EXPECT_TRUE(out.guardsIntact());
        }
    }
}

// A count of zero or less must leave both buffers alone and return positive zero, the only float
// whose bits are all 0.
TEST_P(DspConversionTest, emptyBlocksWriteNothingAndReportPeakZero) {
    for (Encode op :
         {Encode::Int8, Encode::UInt8, Encode::Int16LE, Encode::Int16BE, Encode::Int24LE, Encode::Int24BE,
          Encode::Int32LE, Encode::Int32BE, Encode::Float32LE, Encode::Float32BE}) {
        for (int32 count : {0, -5}) {
            // With a size of zero there is no room for even one byte, so whatever a kernel writes
            // here lands in the guards.
            GuardedBytes out(0, 0);
            float source = 0.5f;
            // clear is set on purpose: a kernel that clears before looking at the count would wipe
            // the single source sample, which is checked right after.
            EXPECT_EQ(bitsOf(encode(*converter, op, &source, out.data(), count, 1.0f, true, 0)), 0u);
            EXPECT_TRUE(out.guardsIntact());
            EXPECT_EQ(source, 0.5f);
        }
    }
}

// A writer together with the shift it runs with, so that one 32-bit format can appear in several
// rows. The name is used for the failure trace.
struct EncodeOp {
    const char* name;
    Encode op;
    int32 shift;
};

const std::vector<EncodeOp>& singleStreamEncoders() {
    static const std::vector<EncodeOp> ops = {
        {"toInt8", Encode::Int8, 0},
        {"toUInt8", Encode::UInt8, 0},
        {"toInt16LE", Encode::Int16LE, 0},
        {"toInt16BE", Encode::Int16BE, 0},
        {"toInt24LE", Encode::Int24LE, 0},
        {"toInt24BE", Encode::Int24BE, 0},
        {"toInt32LE", Encode::Int32LE, 0},
        {"toInt32BE", Encode::Int32BE, 0},
        {"toInt32LEshift8", Encode::Int32LE, 8},
        {"toInt32BEshift4", Encode::Int32BE, 4},
        {"toFloat32LE", Encode::Float32LE, 0},
        {"toFloat32BE", Encode::Float32BE, 0},
        {"scaleToFloat32LE", Encode::ScaleFloat32LE, 0},
        {"scaleToFloat32BE", Encode::ScaleFloat32BE, 0},
    };
    return ops;
}

// Runs both converters on equal copies of one signal and compares output, peak and the source
// afterwards. The reference buffers stay at offset 0 while those under test move, so a result that
// depends on alignment shows up as a difference.
TEST_P(DspConversionTest, encodersGiveGenericBitsForAnyCountOffsetAndGain) {
    const std::vector<float> signal = testSignal<float>(128);
    for (const EncodeOp& op : singleStreamEncoders()) {
        for (int32 count : testCounts()) {
            for (int32 offset : {0, 1, 3}) {
                // Unity gain covers a path that may skip the multiplication, 0.7071 a plain scale,
                // and 1.9 drives every sample beyond about 0.526 in magnitude into clipping.
                for (float gain : {1.0f, 0.70710677f, 1.9f}) {
                    for (bool clear : {false, true}) {
                        SCOPED_TRACE(std::string(op.name) + " count " + std::to_string(count) + " offset " +
                                     std::to_string(offset) + " gain " + std::to_string(gain));
                        size_t size = size_t(count) * bytesPerSample(op.op);
                        GuardedSamples<float> src(count, offset), refSrc(count, 0);
                        src.fill(signal);
                        refSrc.fill(signal);
                        // Offsets 0, 1 and 3 become 0, 5 and 1 for the destination, so source and
                        // destination are not always misaligned by the same amount.
                        GuardedBytes out(size, size_t(offset) * 5 % 7), expected(size, 0);
                        float peak =
                            encode(*converter, op.op, src.data(), out.data(), count, gain, clear, op.shift);
                        float refPeak = encode(*reference, op.op, refSrc.data(), expected.data(), count, gain,
                                               clear, op.shift);
                        // The assertions are fatal, so the first mismatch ends the test instead of
                        // repeating itself through the remaining combinations.
                        ASSERT_EQ(out.bytes(), expected.bytes());
                        ASSERT_EQ(bitsOf(peak), bitsOf(refPeak));
                        // With clear set both copies must have been zeroed alike, and without it
                        // both must still hold the signal. Writers that take no clear argument
                        // have to leave the source unchanged in both rounds.
                        ASSERT_EQ(src.bytes(), refSrc.bytes()) << "source after clear " << clear;
                        ASSERT_TRUE(out.guardsIntact());
                        ASSERT_TRUE(src.guardsIntact());
                    }
                }
            }
        }
    }
}

// Looks at the clear flag on its own, without the generic converter. The count of 65 is one more
// than 64, so a sample is left over after the vector blocks and a tail that is not cleared would
// be noticed.
TEST_P(DspConversionTest, clearZeroesTheWholeSourceOnlyWhenAsked) {
    const std::vector<float> signal = testSignal<float>(65, 3);
    for (Encode op : {Encode::Int16LE, Encode::Int24BE, Encode::Int32LE, Encode::Float32LE}) {
        GuardedSamples<float> src(65, 1);
        src.fill(signal);
        // Four bytes per sample is the widest format in the list, so the one size serves them all.
        GuardedBytes out(65 * 4, 0);
        encode(*converter, op, src.data(), out.data(), 65, 1.0f, true, 0);
        // Comparing bits demands positive zero; clearing by multiplying with 0 would leave -0.0
        // behind for negative samples.
        for (int32 i = 0; i < 65; ++i) EXPECT_EQ(bitsOf(src.data()[i]), 0u);
        EXPECT_TRUE(src.guardsIntact());
        // The first call has zeroed the source, so the signal has to be put back before the run
        // that must preserve it.
        src.fill(signal);
        encode(*converter, op, src.data(), out.data(), 65, 1.0f, false, 0);
        EXPECT_EQ(std::memcmp(src.data(), signal.data(), 65 * 4), 0);
    }
}

// Two-source and interleaving writers (float and 32-bit float formats).
TEST_P(DspConversionTest, mixingAndInterleavingWritersGiveGenericBits) {
    // Different seeds keep the two sources apart, so a writer that reads one source twice or swaps
    // the gains does not match by chance.
    const std::vector<float> a = testSignal<float>(128, 11), b = testSignal<float>(128, 12);
    using MixFn = float (DspFloatToInt::*)(const float*, const float*, void*, void*, int32, float, float);
    using InterleaveFn = void (DspFloatToInt::*)(const float*, const float*, void*, int32, float, float);
    // Each member pointer is paired with its bytes per sample, from which the loop sizes the
    // buffers. Pointers allow one loop body because all mixing writers share a signature.
    const std::vector<std::pair<MixFn, int32>> mixes = {
        {&DspFloatToInt::mixToInt8, 1},    {&DspFloatToInt::mixToUInt8, 1},
        {&DspFloatToInt::mixToInt16LE, 2}, {&DspFloatToInt::mixToInt16BE, 2},
        {&DspFloatToInt::mixToInt24LE, 3}, {&DspFloatToInt::mixToInt24BE, 3},
        {&DspFloatToInt::mixToInt32LE, 4}, {&DspFloatToInt::mixToInt32BE, 4},
    };
    const std::vector<std::pair<InterleaveFn, int32>> interleaves = {
        {&DspFloatToInt::interleaveToInt8, 1},    {&DspFloatToInt::interleaveToUInt8, 1},
        {&DspFloatToInt::interleaveToInt16LE, 2}, {&DspFloatToInt::interleaveToInt16BE, 2},
        {&DspFloatToInt::interleaveToInt24LE, 3}, {&DspFloatToInt::interleaveToInt24BE, 3},
    };
    for (int32 count : testCounts()) {
        for (auto [fn, width] : mixes) {
            GuardedBytes outA(size_t(count) * width, 1), outB(size_t(count) * width, 2);
            GuardedBytes refA(size_t(count) * width, 0), refB(size_t(count) * width, 0);
            // The gains add up to 1.3, so the sum can pass full scale even where neither scaled
            // source does, which brings clipping into the comparison.
            float peak = (converter->floatToInt().*fn)(a.data(), b.data(), outA.data(), outB.data(), count,
                                                       0.6f, 0.7f);
            float refPeak = (reference->floatToInt().*fn)(a.data(), b.data(), refA.data(), refB.data(), count,
                                                          0.6f, 0.7f);
            ASSERT_EQ(outA.bytes(), refA.bytes());
            // Both destinations receive the same encoded sum, so the first reference buffer serves
            // for the second output too.
            ASSERT_EQ(outB.bytes(), refA.bytes());
            ASSERT_EQ(bitsOf(peak), bitsOf(refPeak));
            ASSERT_TRUE(outA.guardsIntact() && outB.guardsIntact());
        }
        for (auto [fn, width] : interleaves) {
            // Each frame holds one sample from either source, hence twice the count. The first
            // source starts one float in, so the two inputs do not share the same alignment. These
            // writers return no peak, which leaves the bytes and guards to compare.
            GuardedBytes out(size_t(count) * 2 * width, 3), ref(size_t(count) * 2 * width, 0);
            (converter->floatToInt().*fn)(a.data() + 1, b.data(), out.data(), count, 1.0f, 0.5f);
            (reference->floatToInt().*fn)(a.data() + 1, b.data(), ref.data(), count, 1.0f, 0.5f);
            ASSERT_EQ(out.bytes(), ref.bytes());
            ASSERT_TRUE(out.guardsIntact());
        }
        GuardedBytes mixA(size_t(count) * 4, 1), mixB(size_t(count) * 4, 0), mixRef(size_t(count) * 4, 0),
            mixRefB(size_t(count) * 4, 0);
        float peak = converter->floatIeee().mixToFloat32BE(a.data(), b.data(), mixA.data(), mixB.data(),
                                                           count, 0.5f, 2.0f);
        float refPeak = reference->floatIeee().mixToFloat32BE(a.data(), b.data(), mixRef.data(),
                                                              mixRefB.data(), count, 0.5f, 2.0f);
        ASSERT_EQ(mixA.bytes(), mixRef.bytes());
        ASSERT_EQ(bitsOf(peak), bitsOf(refPeak));
    }
}

// Decoding.
enum class Decode { Int8, UInt8, Int16LE, Int16BE, Int24LE, Int24BE, Int32LE, Int32BE, Float32LE, Float32BE };

// Overload for the decoding formats. Here the result is the bytes consumed per sample, and the
// default again stands for the 32-bit integer and float formats.
int32 bytesPerSample(Decode op) {
    switch (op) {
    case Decode::Int8:
    case Decode::UInt8:
        return 1;
    case Decode::Int16LE:
    case Decode::Int16BE:
        return 2;
    case Decode::Int24LE:
    case Decode::Int24BE:
        return 3;
    default:
        return 4;
    }
}

// Counterpart of the encoding dispatchers with both switches in one: integer formats go to d,
// float formats to f. The shift reaches the 32-bit integer readers alone, and S follows from the
// destination pointer.
template <typename S, class Decoder, class Ieee>
void runDecode(Decoder& d, Ieee& f, Decode op, const void* src, S* dst, int32 count, float gain,
               int32 shift) {
    switch (op) {
    case Decode::Int8:
        return d.fromInt8(src, dst, count, gain);
    case Decode::UInt8:
        return d.fromUInt8(src, dst, count, gain);
    case Decode::Int16LE:
        return d.fromInt16LE(src, dst, count, gain);
    case Decode::Int16BE:
        return d.fromInt16BE(src, dst, count, gain);
    case Decode::Int24LE:
        return d.fromInt24LE(src, dst, count, gain);
    case Decode::Int24BE:
        return d.fromInt24BE(src, dst, count, gain);
    case Decode::Int32LE:
        return d.fromInt32LE(src, dst, count, gain, shift);
    case Decode::Int32BE:
        return d.fromInt32BE(src, dst, count, gain, shift);
    case Decode::Float32LE:
        return f.fromFloat32LE(src, dst, count, gain);
    case Decode::Float32BE:
        return f.fromFloat32BE(src, dst, count, gain);
    }
}

// A golden row for reading. The sample count comes from expected.size(), as input holds raw bytes
// whose number per sample depends on the format.
struct DecodeCase {
    const char* name;
    Decode op;
    std::vector<uint8> input;
    float gain;
    // Left shift applied to a 32-bit word before scaling, the reverse of the writers' shift. With
    // 8, 0x007FFFFF becomes 0x7FFFFF00, which reads as 2147483392 / 2147483648.
    int32 shift;
    std::vector<float> expected;
};

// Integers are divided by the negative full scale, so 0x80 reads as exactly -1.0 and 0x7F as 127 /
// 128 = 0.9921875. Unsigned bytes lose their offset of 128 first. The byte-order row reads 0x80,
// 0x00 as 128 / 32768 = 0.00390625; swapped bytes would give -1.0. In the shift row 0xFF800000 and
// 0x00800000 both give -1.0, because the top byte is shifted out.
const std::vector<DecodeCase>& decodeCases() {
    static const std::vector<DecodeCase> cases = {
        {"int8Limits", Decode::Int8, {0x80, 0x7F}, 1.0f, 0, {-1.0f, 0.9921875f}},
        {"uint8Limits", Decode::UInt8, {0x80, 0x00, 0xFF}, 1.0f, 0, {0.0f, -1.0f, 0.9921875f}},
        {"int16BEMinusFullScale", Decode::Int16BE, {0x80, 0x00}, 1.0f, 0, {-1.0f}},
        {"int16LEByteOrder", Decode::Int16LE, {0x80, 0x00}, 1.0f, 0, {0.00390625f}},
        {"int16GainTwo", Decode::Int16LE, {0x00, 0x40, 0x00, 0xC0}, 2.0f, 0, {1.0f, -1.0f}},
        {"int24LELimits",
         Decode::Int24LE,
         {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F},
         1.0f,
         0,
         {-1.0f, 8388607.0f / 8388608.0f}},
        {"int24BELimits", Decode::Int24BE, {0x80, 0x00, 0x00, 0x00, 0x00, 0x01}, 1.0f, 0, {-1.0f, 0x1p-23f}},
        {"int32Shift8DropsTopByte",
         Decode::Int32LE,
         {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x80, 0x00},
         1.0f,
         8,
         {2147483392.0f / 2147483648.0f, -1.0f, -1.0f}},
        {"int32BEFullWidth", Decode::Int32BE, {0xC0, 0x00, 0x00, 0x00}, 1.0f, 0, {-0.5f}},
        {"float32BEOne", Decode::Float32BE, {0x3F, 0x80, 0x00, 0x00}, 1.0f, 0, {1.0f}},
        {"float32LEHalvesWithGain", Decode::Float32LE, {0x00, 0x00, 0x80, 0xBF}, 0.5f, 0, {-0.5f}},
    };
    return cases;
}

TEST_P(DspConversionTest, decodersReadGoldenValues) {
    for (const DecodeCase& c : decodeCases()) {
        for (int32 repeat : {1, 37}) {
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(repeat));
            int32 n = static_cast<int32>(c.expected.size());
            int32 count = n * repeat;
            std::vector<uint8> input;
            for (int32 i = 0; i < repeat; ++i) input.insert(input.end(), c.input.begin(), c.input.end());
            GuardedSamples<float> out(count, 1);
            runDecode(converter->intToFloat(), converter->floatIeee(), c.op, input.data(), out.data(), count,
                      c.gain, c.shift);
            // Exact comparison is possible because the expected values are integers over powers of
            // two, which a float holds without rounding.
            for (int32 i = 0; i < count; ++i) EXPECT_EQ(out.data()[i], c.expected[i % n]) << i;
            EXPECT_TRUE(out.guardsIntact());
        }
    }
}

// Both converters read the same source bytes and their outputs are compared as bytes, so a decoded
// NaN still matches itself, which it would not with a float comparison.
TEST_P(DspConversionTest, decodersGiveGenericBitsForAnyCountOffsetAndGain) {
    // Four bytes for each of 128 samples, plus room for the copy below to start up to two bytes
    // in.
    const std::vector<uint8> bytes = testBytes(4 * 128 + 8);
    for (Decode op :
         {Decode::Int8, Decode::UInt8, Decode::Int16LE, Decode::Int16BE, Decode::Int24LE, Decode::Int24BE,
          Decode::Int32LE, Decode::Int32BE, Decode::Float32LE, Decode::Float32BE}) {
        for (int32 count : testCounts()) {
            for (int32 offset : {0, 1, 2}) {
                for (float gain : {1.0f, 0.3f}) {
                    // Formats other than the 32-bit integers never see the shift, so for them the
                    // second value repeats the first run.
                    for (int32 shift : {0, 8}) {
                        SCOPED_TRACE("op " + std::to_string(int(op)) + " count " + std::to_string(count));
                        // The source is allocated to end exactly where the block ends, so that
                        // an address sanitizer sees any read beyond it.
                        size_t size = size_t(count) * bytesPerSample(op);
                        std::unique_ptr<uint8[]> storage(new uint8[size + offset]);
                        // Offsets 1 and 2 place multi-byte samples at addresses not aligned for
                        // their type, so the readers have to cope with unaligned loads.
                        uint8* source = storage.get() + offset;
                        // An empty block skips the copy, as there is nothing to move.
                        if (size) std::memcpy(source, bytes.data() + offset, size);
                        GuardedSamples<float> out(count, offset), ref(count, 0);
                        runDecode(converter->intToFloat(), converter->floatIeee(), op, source, out.data(),
                                  count, gain, shift);
                        runDecode(reference->intToFloat(), reference->floatIeee(), op, source, ref.data(),
                                  count, gain, shift);
                        ASSERT_EQ(out.bytes(), ref.bytes());
                        ASSERT_TRUE(out.guardsIntact());
                    }
                }
            }
        }
    }
}

// A single frame with unequal gains shows up swapped channels or gains: 0x4000 is 0.5 and stays so
// at gain 1.0, while 0xC000 is -0.5 and becomes -0.25 at gain 0.5.
TEST_P(DspConversionTest, stereoReadersSplitChannelsWithTheirGains) {
    const uint8 samples[] = {0x00, 0x40, 0x00, 0xC0};
    float left = 0, right = 0;
    converter->intToFloat().deinterleaveFromInt16LE(samples, &left, &right, 1, 1.0f, 0.5f);
    EXPECT_EQ(left, 0.5f);
    EXPECT_EQ(right, -0.25f);
    const float pair[] = {1.0f, 1.0f};
    converter->floatIeee().deinterleaveFromFloat32LE(pair, &left, &right, 1, 1.0f, 0.5f);
    EXPECT_EQ(left, 1.0f);
    EXPECT_EQ(right, 0.5f);
}

// The mixing writers encode one value, a x gainA + b x gainB, into both destinations (also when
// they are the same buffer), clip it like the single writers and report the unclipped peak.
TEST_P(DspConversionTest, mixingWritersEncodeTheSumIntoBothDestinations) {
    using MixOp = float (DspFloatToInt::*)(const float*, const float*, void*, void*, int32, float, float);
    // One sample per source with the bytes both destinations must hold. The length of bytes also
    // gives the number compared, so it has to equal the width of the format.
    struct Case {
        const char* name;
        MixOp op;
        float a, b, gainA, gainB;
        std::vector<uint8> bytes;
        float peak;
    };
    // The second row works out as 0.5 x 0.5 + 0.5 x -1.0 = -0.25, which is -8192 or 0xE000, with
    // the peak reported as 0.25. In the third, 0.5 scales to 64 and the offset of 128 gives 192,
    // or 0xC0; an offset added per source would come out higher.
    const Case cases[] = {
        {"int16ClipsTheSum", &DspFloatToInt::mixToInt16LE, 0.75f, 0.75f, 1.0f, 1.0f, {0xFF, 0x7F}, 1.5f},
        {"int16BEGains", &DspFloatToInt::mixToInt16BE, 0.5f, 0.5f, 0.5f, -1.0f, {0xE0, 0x00}, 0.25f},
        {"uint8AddsTheOffsetOnce", &DspFloatToInt::mixToUInt8, 0.25f, 0.25f, 1.0f, 1.0f, {0xC0}, 0.5f},
        {"int8Truncates", &DspFloatToInt::mixToInt8, -0.5f / 128, 0.0f, 1.0f, 1.0f, {0x00}, 0.5f / 128},
        {"int24LEFloors", &DspFloatToInt::mixToInt24LE, -1.0f, 0.0f, 1.0f, 1.0f, {0x00, 0x00, 0x80}, 1.0f},
        {"int32LEFullWidth",
         &DspFloatToInt::mixToInt32LE,
         -1.0f,
         -1.0f,
         1.0f,
         1.0f,
         {0x00, 0x00, 0x00, 0x80},
         2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four bytes fit the widest format, and narrower writers fill only the front. The third
        // buffer is passed as both destinations, so writing the second must not disturb what the
        // first has stored.
        uint8 first[4] = {}, second[4] = {}, shared[4] = {};
        DspFloatToInt& encoder = converter->floatToInt();
        EXPECT_EQ((encoder.*c.op)(&c.a, &c.b, first, second, 1, c.gainA, c.gainB), c.peak);
        EXPECT_EQ(std::memcmp(first, c.bytes.data(), c.bytes.size()), 0);
        EXPECT_EQ(std::memcmp(second, c.bytes.data(), c.bytes.size()), 0);
        (encoder.*c.op)(&c.a, &c.b, shared, shared, 1, c.gainA, c.gainB);
        EXPECT_EQ(std::memcmp(shared, c.bytes.data(), c.bytes.size()), 0);
    }
}

// At unity gain the little-endian float reader copies the file bytes: NaN payloads and
// denormals arrive unchanged.
TEST_P(DspConversionTest, unityFloatReaderKeepsEveryBit) {
    // The first word is a signalling NaN, which a multiplication by 1.0 would turn into a quiet
    // one. The third and fourth are denormals, which arithmetic with flush-to-zero enabled would
    // replace by zero.
    const uint32 words[] = {0x7FA00001u, 0xFFC12345u, 0x00000001u, 0x80400000u, 0x3F800000u};
    float out[5];
    converter->floatIeee().fromFloat32LE(words, out, 5, 1.0f);
    // Bytes are compared because a NaN is unequal to itself as a float.
    EXPECT_EQ(std::memcmp(out, words, sizeof(words)), 0);
}

// The double twins: every 24-bit writer rounds alike, whatever the byte order.
TEST_P(DspConversionTest, doubleWritersRoundLikeFloatWritersInBothByteOrders) {
    // The fractional values tell floor from the other roundings: 100.7 gives 0x000064 and -100.7
    // gives -101, or 0xFFFF9B. The last two reach the limits 0x7FFFFF and 0x800000.
    const double values[] = {100.7 / 8388608, -100.7 / 8388608, 1.0, -1.0};
    uint8 le[12], be[12];
    float peakLE = converter->doubleToInt().toInt24LE(values, le, 4, 1.0f, false);
    float peakBE = converter->doubleToInt().toInt24BE(values, be, 4, 1.0f, false);
    const uint8 expectedLE[] = {0x64, 0x00, 0x00, 0x9B, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80};
    EXPECT_EQ(std::memcmp(le, expectedLE, 12), 0);
    // Within each three-byte sample the big-endian output must be the little-endian one reversed,
    // so byte 0 of one matches byte 2 of the other.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(be[3 * i + j], le[3 * i + 2 - j]);
    EXPECT_EQ(peakLE, 1.0f);
    EXPECT_EQ(peakBE, 1.0f);
}

// Covers the double path in two stages, with the packed 24-bit output of the first serving as raw
// input for the 32-bit reader.
TEST_P(DspConversionTest, doubleConvertersGiveGenericBits) {
    const std::vector<double> signal = testSignal<double>(128, 5);
    for (int32 count : testCounts()) {
        GuardedBytes out(size_t(count) * 3, 1), ref(size_t(count) * 3, 0);
        EXPECT_EQ(bitsOf(converter->doubleToInt().toInt24BE(signal.data(), out.data(), count, 0.9f, false)),
                  bitsOf(reference->doubleToInt().toInt24BE(signal.data(), ref.data(), count, 0.9f, false)));
        EXPECT_EQ(out.bytes(), ref.bytes());
        GuardedSamples<double> dec(count, 1), decRef(count, 0);
        // The encoded bytes are read as whole 32-bit words, so 3 x count bytes give count x 3 / 4
        // words rounded down: 5 samples make 15 bytes and 3 words. Both readers take the same
        // buffer, so a writer mismatch above does not cause a second one here.
        converter->intToDouble().fromInt32LE(out.data(), dec.data(), count * 3 / 4, 0.5f, 0);
        reference->intToDouble().fromInt32LE(out.data(), decRef.data(), count * 3 / 4, 0.5f, 0);
        EXPECT_EQ(std::memcmp(dec.data(), decRef.data(), sizeof(double) * size_t(count * 3 / 4)), 0);
        EXPECT_TRUE(out.guardsIntact() && dec.guardsIntact());
    }
}

// Creates every test above once per listed level and names each instance after its level.
INSTANTIATE_TEST_SUITE_P(Levels, DspConversionTest, ::testing::ValuesIn(allDspLevels()), DspLevelName());

} // namespace
