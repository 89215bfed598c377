// Processor level, factories and entry objects.
#include "tests/audio/dsp/dsptesthelpers.h"
#include "tests/support/scopedenv.h"

#include <cstdlib>
#include <type_traits>

namespace {

// Checks how processor detection, level forcing, the kernel factories and the entry objects agree
// with one another. Detection turns feature words into a level, setForcedCpuLevel or
// SEQ_DSP_CPU_LEVEL can lower it, and the factories map a level to an implementation that reports
// itself through kernelLevel. The forced level outlives a single test, so a test that sets it ends
// with setForcedCpuLevel(-1). The last part expands the interfaces' operation macros to call
// kernels with negative counts on one patterned buffer.
TEST(DspCpuInfo, readsVendorAndConsistentLevels) {
    DspCpuInfo info;
    EXPECT_STRNE(info.vendor, "undetermined");
    EXPECT_EQ(std::strlen(info.vendor), 12u);
    EXPECT_LE(std::strlen(info.brand), 48u);
    DspCpuLevel level = getDetectedCpuLevel();
    EXPECT_EQ(level, getDetectedCpuLevel());
    EXPECT_TRUE(level == 0 || level == 1 || level == 2 || level == 4 || level == 7 || level == 8 ||
                level == 9);
    if (level == kDspLevelAvx2) {
        EXPECT_TRUE(info.hasAvx() && info.hasFma());
        // The AVX2 flag is in CPUID leaf 7, so a processor at this level has to report at least
        // that leaf.
        EXPECT_GE(info.maxBasicLeaf, 7u);
        // Mask 6 selects bits 1 and 2 of XCR0, the SSE and AVX register state; both have to be
        // set, not just one.
        EXPECT_EQ(info.xcr0 & 6u, 6u) << "the system must save the AVX state";
    }
    EXPECT_TRUE(isCpuLevelSupported(kDspLevelNone));
    EXPECT_TRUE(isCpuLevelSupported(level));
    EXPECT_EQ(&DspCpuInfo::instance(), &DspCpuInfo::instance());
}

// Feature words as a processor and its operating system report them.
TEST(DspCpuInfo, levelNeedsTheSystemsAvxStateAndFmaForTheTopTiers) {
    constexpr uint32 sse3 = 1u << 0, fma = 1u << 12, sse42 = 1u << 20, osxsave = 1u << 27, avx = 1u << 28;
    constexpr uint32 mmx = 1u << 23, sse = 1u << 25, avx2 = 1u << 5;
    struct Case {
        const char* name;
        uint32 ecx, edx, leaf7ebx, xcr0;
        DspCpuLevel expected;
    };
    // Each row removes something from a richer one. With xcr0 0x3 the AVX state bit (4) is clear,
    // so the result drops from 9 to 7 although the avx, fma and avx2 flags are set. Without
    // osxsave the xcr0 value must be ignored, so 0x7 gives 7 as well. Losing only fma costs one
    // tier, 9 to 8.
    const Case cases[] = {
        {"everything", sse3 | fma | sse42 | osxsave | avx, mmx | sse, avx2, 0x7, 9},
        {"avx2WithoutFma", sse3 | sse42 | osxsave | avx, mmx | sse, avx2, 0x7, 8},
        {"avxStateNotSaved", sse3 | fma | sse42 | osxsave | avx, mmx | sse, avx2, 0x3, 7},
        {"noOsxsave", sse3 | fma | sse42 | avx, mmx | sse, avx2, 0x7, 7},
        {"sse41AndSse3", sse3, mmx | sse, 0, 0, 4},
        {"sse2Only", 0, mmx | sse, 0, 0, 2},
        {"mmxOnly", 0, mmx, 0, 0, 1},
        {"nothing", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The constructor fills info from the processor running the test, so the words of the case
        // have to be written over it before cpuLevelOf is called.
        DspCpuInfo info;
        info.leaf1[2] = c.ecx;
        info.leaf1[3] = c.edx;
        info.leaf7[0] = c.leaf7ebx;
        info.xcr0 = c.xcr0;
        EXPECT_EQ(cpuLevelOf(info), c.expected) << c.name;
    }
}

TEST(DspCpuInfo, forcedLevelOnlyLowersTheLevel) {
    // With the variable set from outside, resetting with -1 would give that level and not the
    // detected one, and the expectations below would not hold.
    if (std::getenv("SEQ_DSP_CPU_LEVEL")) GTEST_SKIP() << "the level is forced from outside";
    DspCpuLevel detected = getDetectedCpuLevel();
    setForcedCpuLevel(2);
    EXPECT_EQ(getCpuLevel(), detected < 2 ? detected : 2u);
    // A forced level above the detected one has no effect: 200 still yields the detected level.
    setForcedCpuLevel(200);
    EXPECT_EQ(getCpuLevel(), detected);
    setForcedCpuLevel(-1);
    EXPECT_EQ(getCpuLevel(), detected);
    {
        ScopedEnv forced("SEQ_DSP_CPU_LEVEL", "1");
        // The reset follows the change of the variable, so that -1 now falls back to the
        // variable's value, again capped by the detected level.
        setForcedCpuLevel(-1);
        EXPECT_EQ(getCpuLevel(), detected < 1 ? detected : 1u);
    }
    // ScopedEnv has left its scope here; a second reset is needed so that level 1 doesn't carry
    // over into later tests.
    setForcedCpuLevel(-1);
    EXPECT_EQ(getCpuLevel(), detected);
}

TEST(DspFactory, levelsWithoutAnImplementationTakeTheNextLowerOne) {
    struct Case {
        DspCpuLevel level;
        int32 expected;
    };
    for (Case c : {Case{3, 4}, Case{5, 4}, Case{6, 4}, Case{10, 9}, Case{255, 9}}) {
        // Which rows run depends on the processor; a level it lacks is passed over without
        // building kernels for it.
        if (!isCpuLevelSupported(c.level)) continue;
        std::unique_ptr<DspConverterImpl> converter(createConverterKernel(c.level));
        std::unique_ptr<DspBufferImpl> buffers(createBufferKernel(c.level));
        std::unique_ptr<DspMixImpl> mix(createMixKernel(c.level));
        EXPECT_EQ(converter->kernelLevel(), c.expected) << c.level;
        EXPECT_EQ(buffers->kernelLevel(), c.expected) << c.level;
        EXPECT_EQ(mix->kernelLevel(), c.expected) << c.level;
    }
}

class DspEntryTest : public DspLevelTest {};

TEST_P(DspEntryTest, entryObjectsBuildTheImplementationOfTheForcedLevel) {
    // Has to come before the entry objects are constructed, since they are expected to follow the
    // level in force at that point.
    setForcedCpuLevel(int32(GetParam()));
    {
        DspConverterKernel converter;
        DspBufferKernel buffers;
        DspMixKernel mix, secondMix;
        // Only two answers are expected from the entry objects: levels below kDspLevelAvx2, 0
        // included, report 4.
        int32 expected = GetParam() >= kDspLevelAvx2 ? 9 : 4;
        EXPECT_EQ(converter->kernelLevel(), expected);
        EXPECT_EQ(buffers->kernelLevel(), expected);
        EXPECT_EQ(mix->kernelLevel(), expected);
        // Two entry objects own separate implementations, even when both have the same level.
        EXPECT_NE(mix.implementation, secondMix.implementation);
        float sample = 0.5f;
        int16 out = 0;
        converter->floatToInt().toInt16LE(&sample, &out, 1, 1.0f, false);
        // Half of full scale at 16 bits: 0.5 * 32768 = 16384.
        EXPECT_EQ(out, 16384);
    }
    // The inner block has destroyed the entry objects by now. The checks in it are EXPECTs, which
    // don't leave the test when they fail, so this reset is still reached.
    setForcedCpuLevel(-1);
}

// Every operation of every interface with counts below zero: nothing is read or written. All
// pointers aim at one patterned buffer (pointer lists included, so a read through them would
// fault) that must keep its bytes; a written-back peak keeps its value.
struct AnyPointer {
    void* p;
    // T is deduced from the parameter being filled, so one object serves as const float*, uint8*
    // or float* const* alike.
    template <class T> operator T*() const { return static_cast<T*>(p); }
};
struct AnyValue {
    // Converts to what the parameter asks for: 0.5 for a float, 0 for an integer, true for a bool.
    template <class T> operator T() const { return T(0.5); }
};

template <typename S, class Ops> void callEveryOperationWithNegativeCounts(Ops& ops, uint8* buffer) {
    // These names have to match the ones in the argument lists of the operation macros, which
    // expand inside this function. A branch uses only some of them, hence maybe_unused.
    [[maybe_unused]] const AnyPointer src{buffer}, dst{buffer}, srcA{buffer}, srcB{buffer}, dstA{buffer},
        dstB{buffer}, srcL{buffer}, srcR{buffer}, dstL{buffer}, dstR{buffer}, srcs{buffer}, dsts{buffer},
        ring{buffer}, buf{buffer}, peak{buffer}, source{buffer}, destination{buffer}, outputs{buffer},
        gains{buffer}, increments{buffer};
    [[maybe_unused]] const int32 count = -1, frames = -1, dstCount = -1, srcCount = -1, rampFrames = -1,
                                 outputCount = -1, ringSize = -1, writePos = 0, readPos = 0, shift = 0;
    [[maybe_unused]] const float gain = 0.5f, gainA = 0.5f, gainB = 0.5f, gainL = 0.5f, gainR = 0.5f,
                                 threshold = 0.5f, destinationGain = 0.5f, destinationIncrement = 0.5f;
    [[maybe_unused]] const bool clear = true;
    [[maybe_unused]] const AnyValue value;
// Turns an entry of an operation list into a plain call on ops; the return type and the parameter
// list are dropped. An operation added to a list is thereby covered here without a change,
// provided its argument names are declared above.
#define DSP_CALL(ret, name, params, args) ops.name args;
    // The test is made at compile time because the lists name members that only the matching
    // interface has; the branches not taken are discarded for the given Ops.
    if constexpr (std::is_base_of_v<DspFloatConverter, Ops> || std::is_base_of_v<DspDoubleConverter, Ops>) {
        DSP_INT_TO_SAMPLE_OPS(DSP_CALL, S)
        DSP_SAMPLE_IEEE_OPS(DSP_CALL, S)
        DSP_SAMPLE_TO_INT_OPS(DSP_CALL, S)
    } else if constexpr (std::is_base_of_v<DspFloatBufferOps, Ops> ||
                         std::is_base_of_v<DspDoubleBufferOps, Ops>) {
        DSP_ACCUMULATOR_OPS(DSP_CALL, S)
        DSP_SCALER_OPS(DSP_CALL, S)
        DSP_UTILITY_OPS(DSP_CALL, S)
    } else {
        DSP_DISTRIBUTOR_OPS(DSP_CALL, S)
    }
#undef DSP_CALL
}

TEST_P(DspEntryTest, negativeCountsTouchNothingInAnyOperation) {
    std::unique_ptr<DspConverterImpl> converter(createConverterKernel(GetParam()));
    std::unique_ptr<DspBufferImpl> buffers(createBufferKernel(GetParam()));
    std::unique_ptr<DspMixImpl> mix(createMixKernel(GetParam()));
    // The buffer starts out filled with the guard pattern, so the copy taken next is what the
    // operations must leave behind.
    GuardedBytes bytes(256, 0);
    const std::vector<uint8> before = bytes.bytes();
    // The cast makes Ops the single interface for this sample type, so the float and the double
    // operations are called separately with their own S.
    callEveryOperationWithNegativeCounts<float>(static_cast<DspFloatConverter&>(*converter), bytes.data());
    callEveryOperationWithNegativeCounts<double>(static_cast<DspDoubleConverter&>(*converter), bytes.data());
    callEveryOperationWithNegativeCounts<float>(static_cast<DspFloatBufferOps&>(*buffers), bytes.data());
    callEveryOperationWithNegativeCounts<double>(static_cast<DspDoubleBufferOps&>(*buffers), bytes.data());
    callEveryOperationWithNegativeCounts<float>(mix->floatDistributor(), bytes.data());
    callEveryOperationWithNegativeCounts<double>(mix->doubleDistributor(), bytes.data());
    EXPECT_EQ(bytes.bytes(), before);
    EXPECT_TRUE(bytes.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Levels, DspEntryTest, ::testing::ValuesIn(allDspLevels()), DspLevelName());

} // namespace
