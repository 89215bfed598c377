/*
 * Checks the seven resampling kernels, kinds 0 to 6, by comparing their evaluation paths with one
 * another and with values worked out by hand. An input pointer addresses the first tap, so at
 * position p the output belongs to input frame floor(p) plus the centre tap, and the buffers carry
 * spare frames for the taps beyond the last position. Seeded noise makes each comparison
 * repeatable, and most comparisons are on bits, since block loops and lone evaluations must not
 * differ even in rounding. Two pieces of state matter for order: the windowed sinc keeps the rate
 * of its last block, and the kernel tables are shared by the process, so the tests that use them
 * release them at the end.
 */
#include "sequencer/audio/math/mresamplekernel.h"
#include "sequencer/audio/math/mresamplesinc.h"

#include "tests/support/allocationcount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// Values are drawn as double and then narrowed, so the float and double runs of a test see the
// same signal up to rounding. The same seed and size give the same samples on every call.
template <class T> std::vector<T> resampleRandomSamples(size_t n, uint32 seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<T> out(n);
    for (T& v : out) v = T(value(generator));
    return out;
}

// Stricter than == for zeros, since 0.0 and -0.0 differ here, and usable for NaN, which equals
// itself when the bits match.
template <class T> bool resampleSameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Takes ownership of the raw pointer from the factory. A kind outside 0 to 6 yields an empty
// pointer, so callers must stay in range or test for null.
template <class T> std::unique_ptr<MResampleKernel<T>> resampleKernelOf(int32 type) {
    return std::unique_ptr<MResampleKernel<T>>(newResampleKernel<T>(type));
}

// Carries no state; it exists so that each typed test is instantiated once for float and once for
// double.
template <class T> class ResampleKernelKinds : public ::testing::Test {};
using ResamplePrecisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ResampleKernelKinds, ResamplePrecisions);

TYPED_TEST(ResampleKernelKinds, theKindsAndTheirTaps) {
    using T = TypeParam;
    struct KindCase {
        int32 type, taps, centre;
    };
    // The centre is (taps - 1) / 2, for example (17 - 1) / 2 = 8, except for kind 2: its three
    // taps sit at positions 0, 1 and 2, so its centre is the first one.
    for (const KindCase& c :
         {KindCase{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 1}, {4, 4, 1}, {5, 17, 8}, {6, 6, 2}}) {
        auto kernel = resampleKernelOf<T>(c.type);
        ASSERT_NE(kernel, nullptr);
        EXPECT_EQ(kernel->getKernelType(), c.type);
        EXPECT_EQ(kernel->getTaps(), c.taps);
        EXPECT_EQ(kernel->getCentreTap(), c.centre);
        // The sinc's length counts intervals, not taps: 16 intervals have 17 end points, which
        // matches the tap count above.
        EXPECT_EQ(kernel->getLength(), c.type == 5 ? 16 : 1);
        EXPECT_EQ(kernel->isWindowedSinc(), c.type == 5);
        EXPECT_FALSE(kernel->queryReserved());
    }
    EXPECT_EQ(newResampleKernel<T>(7), nullptr);
    EXPECT_EQ(newResampleKernel<T>(-1), nullptr);
}

// At a fraction of exactly 0 every kind but the windowed sinc gives its centre tap bit for bit,
// in the mono, stereo and frame forms and inside the block loops.
TYPED_TEST(ResampleKernelKinds, fractionZeroIsTheCentreTapBitForBit) {
    using T = TypeParam;
    const std::vector<T> in = resampleRandomSamples<T>(8 * 40, 7);
    // Kind 5 is left out because its weights are computed and summed, so at fraction 0 it only
    // comes within rounding of the centre tap.
    for (int32 type : {0, 1, 2, 3, 4, 6}) {
        auto kernel = resampleKernelOf<T>(type);
        const int32 centre = kernel->getCentreTap();
        T out[8] = {};
        kernel->interpolate(in.data(), out, 0.0f);
        EXPECT_TRUE(resampleSameBits(out[0], in[size_t(centre)])) << type;
        // Samples are interleaved, so the right channel of frame f is at 2 * f + 1. For kind 6,
        // centre 2, that is in[5].
        kernel->interpolateStereo(in.data(), out, 0.0f);
        EXPECT_TRUE(resampleSameBits(out[1], in[size_t(2 * centre + 1)])) << type;
        // Five channels take one group of four and one left over, so both parts of a loop that
        // works in fours are reached.
        kernel->interpolateFrame(in.data(), out, 5, 0.0f);
        for (int32 c = 0; c < 5; c++)
            EXPECT_TRUE(resampleSameBits(out[c], in[size_t(5 * centre + c)])) << type;
        // Rate 2 from fraction 0: every output lands on a whole sample.
        for (int32 channels : {1, 2, 3, 8}) {
            std::vector<T> frames(size_t(channels) * 8);
            // Output i sits at input frame 2 * i + centre. The furthest read is by kind 6: frame
            // 14 plus five more taps, 19, well inside the 40 frames available with eight channels.
            kernel->processFrames(in.data(), frames.data(), channels, 0.0f, 2.0f, 8);
            for (int32 i = 0; i < 8; i++)
                for (int32 c = 0; c < channels; c++)
                    EXPECT_TRUE(resampleSameBits(frames[size_t(i * channels + c)],
                                                 in[size_t((2 * i + centre) * channels + c)]))
                        << type << " channels " << channels << " frame " << i;
        }
    }
}

// Fraction 0 and rate 1 make every block a copy from the centre tap, the windowed sinc's too; a
// rate of exactly 1 from another fraction runs the loop.
TYPED_TEST(ResampleKernelKinds, theCopyShortcut) {
    using T = TypeParam;
    const std::vector<T> in = resampleRandomSamples<T>(8 * 64, 11);
    for (int32 type = 0; type < 7; type++) {
        auto kernel = resampleKernelOf<T>(type);
        const int32 centre = kernel->getCentreTap();
        std::vector<T> out(8 * 32);
        // The copy has to start at the centre tap, not at the input pointer: for kind 5 the first
        // output is in[8]. Comparing the whole block with memcmp also catches a shift by one
        // sample.
        kernel->process(in.data(), out.data(), 0.0f, 1.0f, 32);
        EXPECT_EQ(0, std::memcmp(out.data(), in.data() + centre, sizeof(T) * 32)) << type;
        // The count is in frames, so 20 stereo frames fill 40 values, and the offset of the centre
        // doubles as well.
        kernel->processStereo(in.data(), out.data(), 0.0f, 1.0f, 20);
        EXPECT_EQ(0, std::memcmp(out.data(), in.data() + 2 * centre, sizeof(T) * 40)) << type;
        for (int32 channels : {1, 2, 3, 8}) {
            kernel->processFrames(in.data(), out.data(), channels, 0.0f, 1.0f, 20);
            EXPECT_EQ(
                0, std::memcmp(out.data(), in.data() + centre * channels, sizeof(T) * size_t(20 * channels)))
                << type << " channels " << channels;
        }
    }
    auto linear = resampleKernelOf<T>(1);
    T out[4];
    // The fraction stays 0.5 while the whole position moves by one, so each output is the midpoint
    // of two neighbours. A shortcut that tested the rate alone would return the samples unchanged.
    linear->process(in.data(), out, 0.5f, 1.0f, 4);
    for (int32 i = 0; i < 4; i++)
        EXPECT_EQ(out[i], in[size_t(i)] + (in[size_t(i + 1)] - in[size_t(i)]) * T(0.5));

    // A block of nothing reads and writes nothing.
    for (int32 type = 0; type < 7; type++) {
        auto kernel = resampleKernelOf<T>(type);
        // Null pointers are passed on purpose: a kernel that evaluated once before testing the
        // count would read through them.
        kernel->process(nullptr, nullptr, 0.3f, 1.5f, 0);
        kernel->processStereo(nullptr, nullptr, 0.3f, 1.5f, 0);
        kernel->processFrames(nullptr, nullptr, 4, 0.3f, 1.5f, 0);
    }
}

TYPED_TEST(ResampleKernelKinds, theFormulasAtTheirPoints) {
    using T = TypeParam;
    const T taps[6] = {T(0.5), T(-0.25), T(1.0), T(0.75), T(-1.0), T(0.125)};
    T a = 0, b = 0;
    auto hold = resampleKernelOf<T>(0);
    for (float x : {0.0f, 0.3f, 0.99f}) {
        hold->interpolate(taps, &a, x);
        EXPECT_EQ(a, taps[0]);
    }
    auto linear = resampleKernelOf<T>(1);
    // 0.5 + (-0.25 - 0.5) * 0.5 = 0.125. All the terms are exact in binary, so equality can be
    // demanded in both precisions.
    linear->interpolate(taps, &a, 0.5f);
    EXPECT_EQ(a, T(0.125));
    auto quadratic = resampleKernelOf<T>(2);
    // Kind 2 accepts positions up to 2, not just below 1, because its taps lie at 0, 1 and 2. At a
    // whole position it must return that tap exactly.
    quadratic->interpolate(taps, &a, 1.0f);
    EXPECT_EQ(a, taps[1]);
    quadratic->interpolate(taps, &a, 2.0f);
    EXPECT_EQ(a, taps[2]);
    // Through all three taps: a parabola comes back exactly.
    const T parabola[3] = {T(1), T(2), T(5)}; // 1 + x^2
    quadratic->interpolate(parabola, &a, 0.5f);
    EXPECT_NEAR(double(a), 1.25, 1e-6);

    auto cubic = resampleKernelOf<T>(3), cubicB = resampleKernelOf<T>(4);
    const std::vector<T> noise = resampleRandomSamples<T>(64, 3);
    // Kinds 3 and 4 have to agree to the last bit on all 61 windows of four samples, not merely
    // within a tolerance.
    for (float x : {0.1f, 0.37f, 0.5f, 0.9f}) {
        for (size_t i = 0; i + 4 <= noise.size(); i++) {
            cubic->interpolate(noise.data() + i, &a, x);
            cubicB->interpolate(noise.data() + i, &b, x);
            EXPECT_TRUE(resampleSameBits(a, b));
        }
    }
    // The cubic passes through a quadratic, the quintic through a cubic; both through a line.
    const T quadraticTaps[4] = {T(4), T(1), T(0), T(1)}; // (x - 2)^2 at -1..2
    // Position 0.5 is halfway between the second tap, 1, and the third, 0. The parabola through
    // the four values has its lowest point at the third tap, half a step away, so the result is
    // 0.5 squared, 0.25.
    cubic->interpolate(quadraticTaps, &a, 0.5f);
    EXPECT_NEAR(double(a), 0.25, 1e-6);
    auto quintic = resampleKernelOf<T>(6);
    T ramp[6];
    // The ramp is 0 at index 2, the centre tap of kind 6, and rises 0.25 per tap, so a fraction of
    // 0.25 gives 0.0625.
    for (int32 i = 0; i < 6; i++) ramp[i] = T(0.25 * i - 0.5);
    quintic->interpolate(ramp, &a, 0.25f);
    EXPECT_NEAR(double(a), 0.0625, 1e-6);
    // The quintic's literal factor 0.04166666666 stands in for 1/24.
    T cubicTaps[6];
    // Shifting the index by 2 puts the cube's zero on the centre tap. At fraction 0.5 the argument
    // is 0.25 * 0.5 = 0.125.
    for (int32 i = 0; i < 6; i++) cubicTaps[i] = T(std::pow(0.25 * (i - 2), 3));
    quintic->interpolate(cubicTaps, &a, 0.5f);
    EXPECT_NEAR(double(a), std::pow(0.125, 3), 1e-6);
    // In double the literal shows: the value falls short of the cubic's by the factor's
    // 1.6e-10, far more than the rounding of the sum.
    if constexpr (sizeof(T) == sizeof(double)) {
        EXPECT_NEAR(double(a), std::pow(0.125, 3) * 24.0 * 0.04166666666, 1e-17);
    }
}

// The dedicated frame loops give what the per-frame evaluation gives, for every channel count
// (four at a time and the rest), and the linear stereo loop matches its other loop.
TYPED_TEST(ResampleKernelKinds, frameLoopsAgreeWithTheEvaluation) {
    using T = TypeParam;
    const std::vector<T> in = resampleRandomSamples<T>(9 * 200, 5);
    for (int32 type : {1, 3, 4, 6}) {
        auto kernel = resampleKernelOf<T>(type);
        for (int32 channels = 1; channels <= 9; channels++) {
            // Start and rate are sums of powers of two, so the positions 0.25, 0.875, 1.5 and so
            // on up to 30.875 are exact in float. Block and reference then cannot drift apart
            // through the way a position is accumulated.
            const float rate = 0.625f;
            std::vector<T> block(size_t(channels) * 50), single(size_t(channels) * 50);
            kernel->processFrames(in.data(), block.data(), channels, 0.25f, rate, 50);
            float position = 0.25f;
            for (int32 i = 0; i < 50; i++) {
                // The whole part moves the input pointer by frames and the rest becomes the
                // fraction: position 1.5 starts one frame on, with fraction 0.5.
                const float whole = std::floor(position);
                kernel->interpolateFrame(in.data() + int64(whole) * channels, single.data() + i * channels,
                                         channels, position - whole);
                position += rate;
            }
            for (size_t k = 0; k < block.size(); k++)
                EXPECT_TRUE(resampleSameBits(block[k], single[k]))
                    << type << " channels " << channels << " at " << k;
        }
    }
    // Linear over two channels and over three: the same values per channel at the same positions.
    auto linear = resampleKernelOf<T>(1);
    std::vector<T> two(2 * 100), three(3 * 100);
    std::vector<T> in2(2 * 120), in3(3 * 120);
    // The two-channel input repeats the first two channels of the three-channel one. The last
    // position is 0.125 + 99 * 1.125 = 111.5, so linear reads frames 111 and 112 of the 120.
    for (int32 i = 0; i < 120; i++)
        for (int32 c = 0; c < 3; c++) {
            in3[size_t(3 * i + c)] = in[size_t(3 * i + c)];
            if (c < 2) in2[size_t(2 * i + c)] = in[size_t(3 * i + c)];
        }
    linear->processFrames(in2.data(), two.data(), 2, 0.125f, 1.125f, 100);
    linear->processFrames(in3.data(), three.data(), 3, 0.125f, 1.125f, 100);
    for (int32 i = 0; i < 100; i++)
        for (int32 c = 0; c < 2; c++)
            EXPECT_TRUE(resampleSameBits(two[size_t(2 * i + c)], three[size_t(3 * i + c)])) << i;
}

// A rate of 0 or below never advances the input: every output is the first evaluation.
TYPED_TEST(ResampleKernelKinds, aRateOfZeroOrBelowStaysPut) {
    using T = TypeParam;
    const std::vector<T> in = resampleRandomSamples<T>(4 * 40, 9);
    for (int32 type = 0; type < 7; type++) {
        auto kernel = resampleKernelOf<T>(type);
        T first[4];
        // Evaluated before a block has run, whereas the mono reference below comes after the
        // blocks. For kind 5, which keeps its block's rate, both must still match, so these rates
        // must leave its weights as they were at the start.
        kernel->interpolateFrame(in.data(), first, 4, 0.5f);
        // NaN needs a case of its own because it compares false with everything, so a test for
        // "rate <= 0" would not catch it.
        for (float rate : {0.0f, -1.0f, -0.25f, std::nanf("")}) {
            T mono[6], frames[4 * 6];
            kernel->process(in.data(), mono, 0.5f, rate, 6);
            kernel->processFrames(in.data(), frames, 4, 0.5f, rate, 6);
            T single = 0;
            kernel->interpolate(in.data(), &single, 0.5f);
            for (int32 i = 0; i < 6; i++) {
                EXPECT_TRUE(resampleSameBits(mono[i], single)) << type << " rate " << rate;
                for (int32 c = 0; c < 4; c++)
                    EXPECT_TRUE(resampleSameBits(frames[4 * i + c], first[c])) << type;
            }
        }
    }
}

// A fraction that is not a number goes through the formulas and never moves the input.
TYPED_TEST(ResampleKernelKinds, aFractionThatIsNotANumberStaysInTheBlock) {
    using T = TypeParam;
    const std::vector<T> in = resampleRandomSamples<T>(3 * 40, 19);
    for (int32 type = 0; type < 7; type++) {
        auto kernel = resampleKernelOf<T>(type);
        T frames[3 * 8];
        // A NaN position stays NaN however often the rate is added, and converting NaN to an
        // integer is undefined in C++, so the loop must not derive an input offset from it.
        kernel->processFrames(in.data(), frames, 3, std::nanf(""), 1.5f, 8);
        // Overwrites the first eight values of the frame output, so frames[7] below is the last
        // mono output. Kind 0 ignores the fraction, which makes in[0] proof that the input did not
        // move.
        kernel->process(in.data(), frames, std::nanf(""), 1.5f, 8);
        if (type == 1 || type == 3 || type == 6) {
            EXPECT_TRUE(std::isnan(frames[7])) << type;
        } else if (type == 0) {
            EXPECT_EQ(frames[7], in[0]);
        }
    }
}

TYPED_TEST(ResampleKernelKinds, blockCallsAllocateNothing) {
    using T = TypeParam;
    const std::vector<T> in = resampleRandomSamples<T>(8 * 600, 13);
    std::vector<T> out(8 * 256);
    std::vector<std::unique_ptr<MResampleKernel<T>>> kernels;
    for (int32 type = 0; type < 7; type++) kernels.push_back(resampleKernelOf<T>(type));
    // Counting starts only after the kernels and buffers exist, since creating those does
    // allocate.
    AllocationCount count;
    for (auto& kernel : kernels) {
        kernel->process(in.data(), out.data(), 0.3f, 1.7f, 256);
        kernel->processStereo(in.data(), out.data(), 0.3f, 1.7f, 256);
        kernel->processFrames(in.data(), out.data(), 8, 0.3f, 1.7f, 256);
        // A second rate and channel count follow on the same kernel, so a change of rate must not
        // allocate either.
        kernel->processFrames(in.data(), out.data(), 2, 0.3f, 0.9f, 256);
    }
    EXPECT_EQ(count.made(), 0);
}

TEST(ResampleKernelTables, ownersFillAndEmptyTheEntries) {
    // Clears whatever an earlier test left in the shared tables, so the checks below do not depend
    // on test order.
    releaseResampleKernels();
    for (int32 type = 0; type < 7; type++) {
        EXPECT_EQ(getResampleKernel<float>(type), nullptr);
        EXPECT_EQ(getResampleKernel<double>(type), nullptr);
    }
    EXPECT_TRUE(createFloatResampleKernels());
    ASSERT_NE(getResampleKernelTable<float>(), nullptr);
    EXPECT_EQ(getResampleKernelTable<double>(), nullptr) << "the audio channel makes the float table only";
    MResampleKernel<float>* first = getResampleKernel<float>(6);
    for (int32 type = 0; type < 7; type++) {
        ASSERT_NE(getResampleKernel<float>(type), nullptr);
        EXPECT_EQ(getResampleKernel<float>(type)->getKernelType(), type);
    }
    EXPECT_EQ(getResampleKernel<float>(7), nullptr);
    MResampleKernelTable<float>* owner = getResampleKernelTable<float>();
    // A second create must succeed and keep the same table, otherwise pointers already handed out
    // would dangle.
    EXPECT_TRUE(createFloatResampleKernels());
    EXPECT_EQ(getResampleKernelTable<float>(), owner) << "made once";
    // Adds the double table, which the float-only call left out.
    EXPECT_TRUE(ensureResampleKernels());
    ASSERT_NE(getResampleKernel<double>(5), nullptr);
    EXPECT_TRUE(getResampleKernel<double>(5)->isWindowedSinc());
    // Empties the float entries alone; the double kernels must survive until the full release.
    EXPECT_TRUE(destroyFloatResampleKernels());
    EXPECT_EQ(getResampleKernel<float>(6), nullptr);
    EXPECT_NE(getResampleKernel<double>(6), nullptr);
    EXPECT_TRUE(releaseResampleKernels());
    for (int32 type = 0; type < 7; type++) EXPECT_EQ(getResampleKernel<double>(type), nullptr);
    // The tables can be filled again after a release, so releasing is not a final shutdown.
    EXPECT_TRUE(createFloatResampleKernels());
    EXPECT_NE(getResampleKernel<float>(6), nullptr);
    (void)first;
    EXPECT_TRUE(releaseResampleKernels());
}

// The level of a sine after resampling, relative to its own level.
double resampledGainDb(MResampleKernel<float>& kernel, double cyclesPerSample, float rate) {
    constexpr int32 kOut = 4096;
    // At rate 2 this gives 8256 samples. The last output starts at 8190 and the 17-tap kernel
    // reads up to 8206, so the 64 spare samples cover it.
    const int32 inCount = int32(kOut * rate) + 64;
    std::vector<float> in(static_cast<size_t>(inCount));
    for (int32 i = 0; i < inCount; i++) in[size_t(i)] = float(std::sin(2 * M_PI * cyclesPerSample * i));
    std::vector<float> out(kOut);
    kernel.process(in.data(), out.data(), 0.0f, rate, kOut);
    double sum = 0;
    // The first 100 outputs are left out of both the sum and the divisor below.
    for (int32 i = 100; i < kOut; i++) sum += double(out[size_t(i)]) * out[size_t(i)];
    const double rms = std::sqrt(sum / (kOut - 100));
    // A unit sine has an RMS of sqrt(0.5), so 0 dB means the level is unchanged and half the
    // amplitude reads as about -6 dB.
    return 20 * std::log10(rms / std::sqrt(0.5));
}

// Downsampling by 2 through the windowed sinc: a sweep through the pass band keeps its level, a
// sweep above the new Nyquist frequency is held far down; the linear kind lets it through.
TEST(ResampleSincKernel, theStopBandOfASweptSine) {
    auto sinc = resampleKernelOf<float>(5);
    auto linear = resampleKernelOf<float>(1);
    // Frequencies are in cycles per input sample, so after halving the rate the limit is 0.25. The
    // bound of 0.121 leaves room for the rounding of the repeated 0.01 steps, so that 0.12 is
    // still measured.
    for (double f = 0.02; f <= 0.121; f += 0.01) EXPECT_NEAR(resampledGainDb(*sinc, f, 2.0f), 0.0, 0.2) << f;
    // These tones fold back when every second sample is kept: 0.40 becomes 0.80 per output sample
    // and appears at 0.20. The level measured is therefore that of the alias. Linear at fraction 0
    // simply picks every second sample and keeps it.
    for (double f = 0.40; f <= 0.49; f += 0.01) {
        EXPECT_LT(resampledGainDb(*sinc, f, 2.0f), -50.0) << f;
        EXPECT_GT(resampledGainDb(*linear, f, 2.0f), -30.0) << f;
    }
    // A chirp across the stop band at once.
    constexpr int32 kOut = 8192;
    std::vector<float> chirp(2 * kOut + 64);
    double phase = 0;
    for (size_t i = 0; i < chirp.size(); i++) {
        const double f = 0.4 + 0.09 * double(i) / double(chirp.size());
        // The phase is summed step by step so that f is the true momentary frequency. Using sin(2
        // * pi * f * i) instead would sweep twice as far, to about 0.58.
        phase += 2 * M_PI * f;
        chirp[i] = float(std::sin(phase));
    }
    std::vector<float> out(kOut);
    sinc->process(chirp.data(), out.data(), 0.5f, 2.0f, kOut);
    double peak = 0;
    // The peak is used rather than the RMS, so a short leak anywhere in the sweep counts. -45 dB
    // is an amplitude of about 0.0056.
    for (float v : out) peak = std::max(peak, double(std::fabs(v)));
    EXPECT_LT(20 * std::log10(peak), -45.0);
}

TEST(ResampleSincKernel, weightsWindowsAndTables) {
    MResampleSinc<double> sinc;
    EXPECT_EQ(sinc.getTaps(), 17);
    EXPECT_EQ(sinc.getTableResolution(), 512);
    // The table spans half the length plus one, 16 / 2 + 1 = 9, in 512 steps. Length 8 further
    // down gives 5 over 256 by the same rule.
    EXPECT_DOUBLE_EQ(sinc.getTableStep(), 9.0 / 512);
    EXPECT_EQ(sinc.getRate(), 1.0);

    // Rate 1, fraction 0: the centre tap up to rounding.
    const std::vector<double> in = resampleRandomSamples<double>(64, 17);
    double out = 0;
    sinc.interpolate(in.data(), &out, 0.0f);
    EXPECT_NEAR(out, in[8], 1e-12);
    // Rate 2: the centre weight is 0.5, and a constant stays (nearly) constant.
    const std::vector<double> ones(64, 1.0);
    std::vector<double> block(8);
    sinc.process(ones.data(), block.data(), 0.3f, 2.0f, 8);
    for (double v : block) EXPECT_NEAR(v, 1.0, 1e-3);
    EXPECT_EQ(sinc.getRate(), 2.0) << "the block leaves its rate behind";
    std::vector<double> impulse(17, 0.0);
    impulse[8] = 1;
    // With only the centre tap set, the output is the centre weight itself. The result of 0.5 is
    // one over the rate left by the block above.
    sinc.interpolate(impulse.data(), &out, 0.0f);
    EXPECT_NEAR(out, 0.5, 1e-6) << "a lone evaluation uses the rate left behind";

    // At half the length, 8, and beyond it, the window must be exactly zero for the known types
    // and for the unknown type 9.
    for (int32 type : {0, 1, 2, 3, 9}) {
        EXPECT_EQ(sinc.window(8.0, type, 8.0), 0.0);
        EXPECT_EQ(sinc.window(8.5, type, 8.0), 0.0);
        EXPECT_EQ(sinc.windowedSinc(8.0, type, 8.0), 0.0);
    }
    EXPECT_EQ(sinc.window(0.0, 3, 8.0), 1.0);
    // Agrees with the Kaiser form I0(8 * sqrt(1 - r * r)) / I0(8) at r = 7.99 / 8: about 1.04 /
    // 427.6 = 0.0024. The window thus ends in a small step down to zero at 8.
    EXPECT_NEAR(sinc.window(7.99, 3, 8.0), 0.0024, 1e-4);
    for (int32 type : {0, 1, 2}) EXPECT_NEAR(sinc.window(0.0, type, 0.0), 1.0, 1e-12) << type;
    EXPECT_EQ(sinc.window(3.0, 9, 8.0), 0.0) << "an unknown window is zero";
    // The double lookup is rounded to float precision.
    for (double x = 0; x < 8; x += 0.0371) {
        EXPECT_NEAR(sinc.windowLookup(x), sinc.window(x, 3, 8.0), 1e-4) << x;
        EXPECT_EQ(sinc.windowLookup(x), double(float(sinc.windowLookup(x)))) << x;
    }
    EXPECT_EQ(sinc.windowLookup(9.5), 0.0) << "beyond the table";
    EXPECT_EQ(sinc.windowLookup(std::nan("")), 0.0);

    EXPECT_EQ(sinc.sinc(0.0), 1.0);
    EXPECT_NEAR(sinc.sinc(0.5), 2 / M_PI, 1e-15);
    // The second argument is the cutoff: sin(pi * c * x) / (pi * x), whose limit at x = 0 is c.
    // With c = 0.5 and x = 1 this is 1 / pi.
    EXPECT_EQ(sinc.bandLimitedSinc(0.0, 0.5), 0.5);
    EXPECT_NEAR(sinc.bandLimitedSinc(1.0, 0.5), 1 / M_PI, 1e-15);

    // The Bessel function against its power series, on both sides of 8.
    auto series = [](double x) {
        double term = 1, sum = 1;
        for (int32 k = 1; k < 200; k++) {
            // Each term comes from the one before, which avoids factorials: for x = 2 the terms
            // are 1, 1, 0.25, 0.0278 and so on, approaching 2.2796.
            term *= (x / 2) * (x / 2) / (double(k) * k);
            sum += term;
        }
        return sum;
    };
    EXPECT_EQ(MResampleSinc<double>::besselI0Chebyshev(0.0), 1.0);
    // The ratio is tested because the function grows to about 7.8e11 at 30, where an absolute
    // tolerance would mean nothing. The value -4 checks that the sign of the argument does not
    // matter.
    for (double x : {0.5, 3.0, 7.999, 8.0, 8.001, 12.0, 30.0, -4.0})
        EXPECT_NEAR(MResampleSinc<double>::besselI0Chebyshev(x) / series(x), 1.0, 1e-14) << x;
    EXPECT_NEAR(MResampleSinc<float>::besselI0Chebyshev(8.0f) / float(series(8.0)), 1.0f, 1e-5f);

    // A second-order recursion with a = 2 cos w makes a sine.
    const double w = 0.3;
    double y1 = 0, y2 = 0, y3 = 0;
    // Seeds the state with sin(w) and 0, the values for n = 1 and n = 0. Each step then gives 2
    // cos(w) * sin((n - 1)w) - sin((n - 2)w) = sin(nw), so the calls must run in order from n = 2.
    MResampleSinc<double>::recurrenceReset(std::sin(w), y1, y2, y3);
    EXPECT_EQ(y2, 0.0);
    for (int32 n = 2; n < 10; n++)
        EXPECT_NEAR(MResampleSinc<double>::recurrenceStep(2 * std::cos(w), 0, y1, y2, y3), std::sin(n * w),
                    1e-12);

    ASSERT_TRUE(sinc.configure(8, 0, 0.0));
    EXPECT_EQ(sinc.getTaps(), 9);
    EXPECT_EQ(sinc.getLength(), 8);
    EXPECT_EQ(sinc.getTableResolution(), 256);
    EXPECT_DOUBLE_EQ(sinc.getTableStep(), 5.0 / 256);
    EXPECT_EQ(sinc.window(1.5, 0, 0.0), sinc.blackman(1.5));
    EXPECT_EQ(sinc.window(4.0, 0, 0.0), 0.0);
    // An odd or too short length is refused and keeps the table.
    EXPECT_FALSE(sinc.configure(7, 3, 8.0));
    EXPECT_FALSE(sinc.configure(0, 3, 8.0));
    EXPECT_FALSE(sinc.rebuildTables(0, 3, 8.0));
    EXPECT_EQ(sinc.getTaps(), 9);
    EXPECT_EQ(sinc.getTableResolution(), 256);
    // The length and the tap count can disagree after this call, as taps follow the last
    // successful configuration and not the stored length.
    sinc.setLength(4);
    EXPECT_EQ(sinc.getLength(), 4);
    EXPECT_EQ(sinc.getTaps(), 9) << "setLength rebuilds nothing";
}

// Two threads run blocks at different rates through the one shared windowed-sinc kernel at once;
// each gets exactly what it gets alone (the rate goes down to every evaluation of its block).
TEST(ResampleSincKernel, blocksAtDifferentRatesShareTheKernel) {
    ASSERT_TRUE(createFloatResampleKernels());
    MResampleKernel<float>* shared = getResampleKernel<float>(5);
    ASSERT_NE(shared, nullptr);
    const std::vector<float> in = resampleRandomSamples<float>(2 * 4096, 21);
    constexpr int32 kOut = 512;
    // One rate stretches the signal and the other shrinks it, so their weights differ and a rate
    // picked up from the other thread would show in the output. At rate 3 the last position is
    // 1533.25, far inside the 4096 frames.
    const float rates[2] = {0.5f, 3.0f};
    std::vector<float> expected[2];
    for (int32 t = 0; t < 2; t++) {
        // The references come from separate kernels before the threads start, so nothing done to
        // the shared one can affect them.
        auto alone = resampleKernelOf<float>(5);
        expected[t].resize(2 * kOut);
        alone->processFrames(in.data(), expected[t].data(), 2, 0.25f, rates[t], kOut);
    }
    std::atomic<int32> mismatches{0};
    std::atomic<bool> go{false};
    auto run = [&](int32 t) {
        std::vector<float> out(2 * kOut);
        while (!go.load()) std::this_thread::yield();
        for (int32 round = 0; round < 40; round++) {
            shared->processFrames(in.data(), out.data(), 2, 0.25f, rates[t], kOut);
            if (std::memcmp(out.data(), expected[t].data(), sizeof(float) * out.size()) != 0) mismatches++;
            // The mono result is not compared and is overwritten in the next round; the call puts
            // a second kind of block in contention on the shared kernel.
            shared->process(in.data(), out.data(), 0.25f, rates[t], kOut);
        }
    };
    std::thread first(run, 0), second(run, 1);
    // Opens the gate for both threads together, so that neither finishes its rounds before the
    // other has been created.
    go = true;
    // Both joins must come before the release at the end, because the threads still use the
    // table's kernel until they return.
    first.join();
    second.join();
    EXPECT_EQ(mismatches.load(), 0);
    releaseResampleKernels();
}

} // namespace
