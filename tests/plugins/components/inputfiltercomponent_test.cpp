// The input filter component: neutral settings pass the signal bit for bit, gain and phase are
// exact, the cuts are second-order Butterworth filters at their set frequency, changes ramp over
// min(10 ms, the block) from the block's start, settled silence is flagged, and the state and
// the controller part's texts keep to their ranges.
#include "sequencer/mixer/processors/components/inputfiltercomponent.h"

#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/plugins/sdk/pluxtext.h"
#include "tests/support/plugins/componentrunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace ProcessorComponents;
using componentrunner::logNormalized;
using componentrunner::Runner;

namespace {

// The generator is seeded anew on each call, so equal arguments give equal samples within one
// build, and a failing comparison can be repeated. One generator fills the channels one after
// another, so they carry different samples and a mix-up between channels shows in the comparison.
std::vector<std::vector<float>> noise(size_t length, int32 channels = 2, uint32 seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> spread(-1.f, 1.f);
    std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(length));
    for (auto& channel : out)
        for (float& s : channel) s = spread(random);
    return out;
}

// Compares the half-open range from..to at the same index in both vectors. Both must hold at least
// `to` samples, as nothing is checked here. Comparing bytes is stricter than ==: a zero that
// changed its sign counts as a difference.
bool bitIdentical(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to) {
    return std::memcmp(a.data() + from, b.data() + from, (to - from) * sizeof(float)) == 0;
}

// Linear in dB and not clamped, so callers keep db within the gain's range. With the ends at -48
// and 48 dB, 6 dB gives 54 / 96 = 0.5625 and 0 dB gives 0.5.
double normalizedGain(double db) {
    return (db - kInputGainMinDb) / (kInputGainMaxDb - kInputGainMinDb);
}

} // namespace

// Five consecutive blocks go through one processor: fresh, two with the settings on, one that
// ramps back to neutral, and one that is compared. Running them on the same instance shows that
// the gain and the filters leave nothing behind once they are neutral again.
TEST(InputFilterComponent, neutralSettingsPassTheSignalBitForBitOnceTheRampHasEnded) {
    struct Case {
        const char* what;
        double rate;
        int32 block;
        int32 channels;
    } cases[] = {{"stereo, 96 kHz, 256", 96000., 256, 2},
                 {"mono, 48 kHz, 64", 48000., 64, 1},
                 {"six channels, 44.1 kHz, 1024", 44100., 1024, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runner run(new InputFilterProcessor, c.rate, c.block, c.channels);
        ASSERT_EQ(run.setLayout, kResultOk);
        auto in = noise(size_t(c.block) * 6, c.channels);
        // Fresh: identical from the first sample.
        run.run(in, 0, c.block);
        for (int32 ch = 0; ch < c.channels; ch++)
            EXPECT_TRUE(bitIdentical(run.outputs[size_t(ch)], in[size_t(ch)], 0, size_t(c.block)));
        // Gain and both cuts on, then back to neutral: the block after the change is identical.
        run.change(kInputGain, normalizedGain(6.));
        run.change(kLowCutOn, 1.);
        run.change(kHighCutOn, 1.);
        run.run(in, size_t(c.block), c.block);
        run.run(in, size_t(c.block) * 2, c.block);
        // 0.5 is 0 dB, the middle of the symmetric gain range. The cut frequencies were not moved,
        // so switching both cuts off is enough to be neutral.
        run.change(kInputGain, 0.5);
        run.change(kLowCutOn, 0.);
        run.change(kHighCutOn, 0.);
        // This block holds the ramp back to neutral and is not compared. The ramp is never longer
        // than a block, so the next one is free of it.
        run.run(in, size_t(c.block) * 3, c.block);
        run.run(in, size_t(c.block) * 4, c.block);
        for (int32 ch = 0; ch < c.channels; ch++) {
            // The runner's outputs hold just the latest block, starting at index 0, while the
            // input holds the whole signal. The matching block is copied out because bitIdentical
            // uses one offset for both sides.
            std::vector<float> expected(in[size_t(ch)].begin() + c.block * 4,
                                        in[size_t(ch)].begin() + c.block * 5);
            EXPECT_TRUE(bitIdentical(run.outputs[size_t(ch)], expected, 0, size_t(c.block)));
        }
    }
}

// The very first block is compared, so the bypass must act from its first sample, without a ramp,
// even when it arrives together with the other changes.
TEST(InputFilterComponent, bypassIsBitIdenticalWhateverTheSettings) {
    Runner run(new InputFilterProcessor, 48000., 256);
    auto in = noise(512);
    run.change(kInputGain, normalizedGain(-20.));
    run.change(kInputPhase, 1.);
    run.change(kLowCutOn, 1.);
    run.change(kInputFilterBypass, 1.);
    run.run(in, 0, 256);
    EXPECT_TRUE(bitIdentical(run.outputs[0], in[0], 0, 256));
    EXPECT_TRUE(bitIdentical(run.outputs[1], in[1], 0, 256));
}

// At 96 kHz 10 ms would be 960 samples, so the 256-sample block limits the ramp and it ends within
// the first run. The second run therefore has the constant factor, and its output is compared with
// input samples 256 to 511.
TEST(InputFilterComponent, gainAndPhaseAreExactAfterTheRamp) {
    struct Case {
        double db;
        bool inverted;
    } cases[] = {{6., false}, {0., true}, {-12.5, false}, {48., true}, {-48., false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.db << " dB, inverted " << c.inverted);
        Runner run(new InputFilterProcessor, 96000., 256);
        auto in = noise(1024);
        run.change(kInputGain, normalizedGain(c.db));
        run.change(kInputPhase, c.inverted ? 1. : 0.);
        run.run(in, 0, 256);
        run.run(in, 256, 256);
        // Phase inversion is a change of sign on the linear factor: 6 dB gives about 1.995, and 48
        // dB inverted gives about -251.2.
        const double factor = std::pow(10., c.db * 0.05) * (c.inverted ? -1. : 1.);
        for (int32 s = 0; s < 256; s++) {
            const float x = in[0][size_t(256 + s)];
            const float expected = float(double(x) * factor);
            const float got = run.outputs[0][size_t(s)];
            // At 0 dB the factor is exactly -1 in the inverted case, so negation must be exact and
            // no rounding is allowed.
            if (c.db == 0.) {
                ASSERT_EQ(got, -x) << s;
            } else {
                // The distance from the expected magnitude to the next larger float. Allowing one
                // such step accepts a different rounding in the last bit but no real gain error.
                const float ulp = std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected);
                ASSERT_LE(std::fabs(got - expected), ulp) << s;
            }
        }
    }
}

// The expected levels follow from the second-order Butterworth magnitude. For the low cut with r =
// probe / cutoff, the power is r^4 / (1 + r^4): r = 1 gives 1/2 or -3.01 dB, r = 0.5 gives 1/17 or
// -12.3 dB, and r = 0.25 gives 1/257 or -24.1 dB. The high cut mirrors this with r inverted.
TEST(InputFilterComponent, theCutsAreButterworthFiltersAtTheirFrequency) {
    struct Case {
        const char* what;
        Plux::ParamID on;
        Plux::ParamID frequency;
        double normalized;
        double probe;
        double expectedDb;
        double tolerance;
    };
    // The frequency controls are logarithmic. From 20 to 2000 Hz, 100 Hz lies at log(5) /
    // log(100), about 0.349; from 1000 to 20000 Hz, 5 kHz lies at log(5) / log(20), about 0.537.
    const double low100 = logNormalized(100., kLowCutMinHz, kLowCutMaxHz);
    const double high5k = logNormalized(5000., kHighCutMinHz, kHighCutMaxHz);
    const Case cases[] = {
        {"low cut 100 Hz at 100 Hz", kLowCutOn, kLowCutFrequency, low100, 100., -3.01, 0.3},
        {"low cut 100 Hz at 50 Hz", kLowCutOn, kLowCutFrequency, low100, 50., -12.3, 0.5},
        {"low cut 100 Hz at 1 kHz", kLowCutOn, kLowCutFrequency, low100, 1000., 0., 0.05},
        {"low cut 100 Hz at 25 Hz (an octave further)", kLowCutOn, kLowCutFrequency, low100, 25., -24.1, 0.5},
        {"high cut 5 kHz at 5 kHz", kHighCutOn, kHighCutFrequency, high5k, 5000., -3.01, 0.3},
        {"high cut 5 kHz at 10 kHz", kHighCutOn, kHighCutFrequency, high5k, 10000., -12.3, 0.5},
        {"high cut 5 kHz at 500 Hz", kHighCutOn, kHighCutFrequency, high5k, 500., 0., 0.05},
    };
    for (double rate : {48000., 96000.}) {
        for (const Case& c : cases) {
            // The bilinear design's frequency warping steepens the high cut an octave up at
            // 48 kHz (-14.3 dB at 10 kHz); the engine's 96 kHz keeps the analogue slope.
            if (rate < 96000. && c.probe > 5000.) continue;
            SCOPED_TRACE(testing::Message() << c.what << " at " << rate);
            Runner run(new InputFilterProcessor, rate, 256);
            run.change(c.on, 1.);
            run.change(c.frequency, c.normalized);
            // Half a second, 24000 samples at 48 kHz, so that even the lowest probe of 25 Hz
            // completes 12.5 periods.
            const size_t length = size_t(rate / 2);
            auto in = componentrunner::sine(c.probe, 0.5, rate, length);
            auto out = run.runAll(in);
            EXPECT_NEAR(componentrunner::levelRatioDb(in[0], out[0], length / 2), c.expectedDb, c.tolerance);
        }
    }
}

// The input is constant 1, so each output sample is the gain in force at that sample. The expected
// ramp is the smaller of rate / 100 and the block: 480 of 1024 samples at 48 kHz, but the whole
// block where 10 ms would be 960 or 441 samples.
TEST(InputFilterComponent, aChangeRampsOverTenMillisecondsOrTheBlockFromItsStart) {
    struct Case {
        double rate;
        int32 block;
        int32 ramp;
    } cases[] = {{48000., 1024, 480}, {96000., 256, 256}, {44100., 64, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, block " << c.block);
        Runner run(new InputFilterProcessor, c.rate, c.block);
        std::vector<std::vector<float>> ones(2, std::vector<float>(size_t(c.block), 1.f));
        // Two points: the last one counts, from the block's start.
        run.change(kInputGain, normalizedGain(12.), 0);
        // Were the 12 dB point followed, the output would rise above 1 at first, and were this
        // point applied at its own offset, the output would stand still before it. The strict fall
        // checked below rules out both.
        run.change(kInputGain, normalizedGain(-6.), c.block / 2);
        run.run(ones, 0, c.block);
        const float target = float(std::pow(10., -6. * 0.05));
        const std::vector<float>& out = run.outputs[0];
        // Up to the last sample but one of the ramp the gain must fall strictly and stay above the
        // target, about 0.501. Only the ramp's last sample may reach it.
        for (int32 s = 0; s + 1 < c.ramp; s++) {
            ASSERT_LT(out[size_t(s + 1)], out[size_t(s)]) << s;
            ASSERT_GT(out[size_t(s)], target) << s;
        }
        EXPECT_FLOAT_EQ(out[size_t(c.ramp - 1)], target);
        // After the ramp the value must be exactly the target, with no remainder of the
        // interpolation. Where the ramp fills the block this loop has nothing to check.
        for (int32 s = c.ramp; s < c.block; s++) ASSERT_EQ(out[size_t(s)], target) << s;
    }
}

// The noise block charges both filters, then silent blocks follow until the output is flagged. The
// flag may come only when the samples are exactly zero, which is checked on the last block.
TEST(InputFilterComponent, settledSilenceIsSilentAndFlagged) {
    Runner run(new InputFilterProcessor, 48000., 256);
    run.change(kLowCutOn, 1.);
    run.change(kHighCutOn, 1.);
    run.change(kInputGain, normalizedGain(12.));
    auto in = noise(256);
    run.run(in, 0, 256);
    std::vector<std::vector<float>> none;
    int32 blocks = 0;
    // 3 has one bit set for each of the two channels. The bound of 2000 blocks, about 10.7 seconds
    // at 48 kHz, ends the loop if the flags never come, and the check after it then fails.
    while (run.outputSilence != 3 && blocks < 2000) {
        run.run(none, 0, 256, 3);
        blocks++;
    }
    EXPECT_EQ(run.outputSilence, 3u);
    EXPECT_GT(blocks, 1) << "the filters' tails are not cut off";
    for (float s : run.outputs[0]) ASSERT_EQ(s, 0.f);
    // Signal again: the flags go.
    run.run(in, 0, 256);
    EXPECT_EQ(run.outputSilence, 0u);
}

// Each case loads one altered copy of a valid state into a new processor and reads the result back
// through getState. The stored gain of 0.25 differs from the default of 0.5, which shows whether
// the load took effect.
TEST(InputFilterComponent, theStateRoundTripsAndRefusesWhatIsNotItsOwn) {
    Runner first(new InputFilterProcessor, 48000., 64);
    first.change(kInputGain, 0.25);
    first.change(kLowCutOn, 1.);
    first.change(kHighCutFrequency, 0.75);
    // Changes are handed over with a block, so one has to run before getState can return them.
    first.run({}, 0, 64);
    auto* stream = new fakeplughost::FakeStream;
    ASSERT_EQ(first.processor->getState(stream), kResultOk);
    const std::vector<uint8> written = stream->bytes;

    struct Case {
        const char* what;
        std::vector<uint8> bytes;
        tresult expected;
    };
    // The values are 8-byte doubles after a 12-byte header, so value n starts at byte 12 + 8 * n;
    // index 0 is the gain. Starting from the written bytes keeps all other content valid.
    auto withValue = [&](int32 index, double value) {
        std::vector<uint8> bytes = written;
        std::memcpy(bytes.data() + 12 + 8 * index, &value, 8);
        return bytes;
    };
    std::vector<uint8> otherTag = written;
    otherTag[0] ^= 1;
    std::vector<uint8> laterVersion = written;
    laterVersion[4] = 2;
    std::vector<uint8> hugeCount = written;
    hugeCount[8] = 0xFF;
    hugeCount[9] = 0xFF;
    // Cuts into the last value only, so the gain is still readable in full. It must stay at its
    // default all the same: a load that fails part way may not apply what it has read so far.
    std::vector<uint8> shortened(written.begin(), written.end() - 3);
    const Case cases[] = {
        {"its own state", written, kResultOk},
        {"another tag", otherTag, kResultFalse},
        {"a later version", laterVersion, kResultFalse},
        {"a count beyond the bound", hugeCount, kResultFalse},
        {"a stream that ends early", shortened, kResultFalse},
        {"a NaN value", withValue(0, std::nan("")), kResultOk},
        {"an infinite value", withValue(0, INFINITY), kResultOk},
        {"a value out of range", withValue(0, 7.), kResultOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputFilterProcessor* second = new InputFilterProcessor;
        auto* in = new fakeplughost::FakeStream(c.bytes);
        EXPECT_EQ(second->setState(in), c.expected);
        auto* out = new fakeplughost::FakeStream;
        ASSERT_EQ(second->getState(out), kResultOk);
        // Set to a value that none of the cases expects, so the comparison depends on the bytes
        // copied from the state.
        double gain = 0.;
        std::memcpy(&gain, out->bytes.data() + 12, 8);
        // The expectation is picked by words in the case's label, so renaming a case can change
        // what is checked. Refused states and values that are not finite leave the default 0.5,
        // although the latter load with kResultOk; 7 is limited to 1; the untouched state must
        // come back byte for byte.
        if (c.expected != kResultOk || std::string(c.what).find("NaN") != std::string::npos ||
            std::string(c.what).find("infinite") != std::string::npos)
            EXPECT_EQ(gain, 0.5) << "the value was changed";
        else if (std::string(c.what).find("range") != std::string::npos)
            EXPECT_EQ(gain, 1.);
        else
            EXPECT_EQ(out->bytes, written);
        in->release();
        out->release();
        second->release();
    }
    stream->release();
}

// Each row is checked in three directions: normalized to text, normalized to plain, and plain back
// to normalized. The low cut's middle shows the logarithmic scale: 0.5 gives 20 * sqrt(100) = 200
// Hz, not the arithmetic mean of 1010 Hz.
TEST(InputFilterComponent, theControllerPartConvertsAndWritesTexts) {
    fakeplughost::FakeHostApplication host;
    auto* controller = new InputFilterController;
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), kInputFilterParamCount);
    struct Case {
        Plux::ParamID id;
        double normalized;
        const char* text;
        double plain;
    } cases[] = {
        {kInputGain, 0.5, "0.0 dB", 0.},        {kInputGain, 0., "-48.0 dB", -48.},
        {kInputGain, 1., "48.0 dB", 48.},       {kInputPhase, 1., "On", 1.},
        {kLowCutFrequency, 0., "20.0", 20.},    {kLowCutFrequency, 1., "2000", 2000.},
        {kLowCutFrequency, 0.5, "200", 200.},   {kHighCutFrequency, 1., "20000", 20000.},
        {kHighCutFrequency, 0., "1000", 1000.},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Plux::String128 text;
        ASSERT_EQ(controller->getParamStringByValue(c.id, c.normalized, text), kResultOk);
        char narrow[128];
        Plux::toCodePage(narrow, 128, text);
        EXPECT_STREQ(narrow, c.text);
        EXPECT_NEAR(controller->normalizedParamToPlain(c.id, c.normalized), c.plain, 1e-9);
        EXPECT_NEAR(controller->plainParamToNormalized(c.id, c.plain), c.normalized, 1e-12);
    }
    // Defaults: 0 dB, no phase, cuts off at the low cut's minimum and the high cut's maximum.
    const double defaults[] = {0.5, 0., 0., 0., 0., 1., 0.};
    // The array is indexed by parameter id, so it needs one entry per parameter, in id order,
    // whenever the count changes.
    for (int32 id = 0; id < int32(kInputFilterParamCount); id++)
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(Plux::ParamID(id)), defaults[id]) << id;
    // Typed text: "k" reads as kHz, texts without a number are refused.
    struct Typed {
        const char16* text;
        tresult result;
        double normalized;
    } typed[] = {{u"1.5k", kResultOk, logNormalized(1500., 1000., 20000.)},
                 {u"5000", kResultOk, logNormalized(5000., 1000., 20000.)},
                 {u"50 kHz", kResultOk, 1.},
                 {u"nothing", kResultFalse, 0.}};
    for (const Typed& t : typed) {
        // -1 lies outside the normalized range, so a conversion that reports success without
        // writing a value fails the comparison. The typed 50 kHz is limited to the maximum of 20
        // kHz and gives 1.
        Plux::ParamValue value = -1.;
        EXPECT_EQ(controller->getParamValueByString(kHighCutFrequency, t.text, &value), t.result);
        if (t.result == kResultOk) {
            EXPECT_NEAR(value, t.normalized, 1e-9);
        }
    }
    // Terminate ends what initialize began and comes before the release of the reference held
    // since new. The host is a local object and outlives both calls.
    controller->terminate();
    controller->release();
}
