// The compressor component: its steady output follows the transfer line (L below the threshold,
// T + (L - T)/R above it, plus make-up), ratio 1 and bypass are bit-identical, the reduction
// reaches 63 % of a step in the attack and release times (two stages under automatic release),
// the reduction and its maximum go out as output parameters, and the controller part answers
// the eleven control names.
#include "sequencer/mixer/processors/components/compressorcomponent.h"

#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/sdk/pluxtext.h"
#include "tests/support/plugins/componentrunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace ProcessorComponents;
using componentrunner::logNormalized;
using componentrunner::Runner;

namespace {

// At this rate a block of 16 samples lasts a third of a millisecond, which sets how finely the
// timing tests can read the reduction.
constexpr double kRate = 48000.;

// Linear in dB: in the range from -60 to 0 dB, -30 dB gives 30 / 60 = 0.5.
double thresholdNormalized(double db) {
    return (db - kThresholdMinDb) / (kThresholdMaxDb - kThresholdMinDb);
}
// Linear in the ratio itself: in the range from 1 to 8, a ratio of 4 gives 3 / 7, about 0.43.
double ratioNormalized(double ratio) {
    return (ratio - kRatioMin) / (kRatioMax - kRatioMin);
}
// A 1 kHz tone whose peak level steps at the given sample from one level to another.
std::vector<std::vector<float>> steppedTone(double firstDb, double secondDb, size_t step, size_t length) {
    // With a sine of peak 1 the factor is the peak level: -20 dB gives 0.1. A step of 0 puts the
    // whole tone at the second level.
    auto tone = componentrunner::sine(1000., 1., kRate, length);
    for (auto& channel : tone)
        for (size_t s = 0; s < length; s++)
            channel[s] *= float(std::pow(10., (s < step ? firstDb : secondDb) / 20.));
    return tone;
}

// Called before the first block, so the processor starts with these settings. Attack and release
// use a logarithmic taper: 10 ms between 0.1 and 100 ms is two of three decades, about 0.667.
void setCompressor(Runner& run, double thresholdDb, double ratio, double attackMs, double releaseMs) {
    run.change(kThreshold, thresholdNormalized(thresholdDb));
    run.change(kRatio, ratioNormalized(ratio));
    run.change(kAttack, logNormalized(attackMs, kAttackMinMs, kAttackMaxMs));
    run.change(kRelease, logNormalized(releaseMs, kReleaseMinMs, kReleaseMaxMs));
}

// The reduction after each block, in dB.
std::vector<double> reductionTrace(Runner& run, const std::vector<std::vector<float>>& in) {
    // Entry i is the reduction after (i + 1) * block samples, so sample n is found at index n /
    // block.
    std::vector<double> trace;
    for (size_t at = 0; at < in[0].size(); at += size_t(run.block)) {
        run.run(in, at, run.block);
        // The cast relies on the runner having been built around a CompressorProcessor, as the
        // tests here do.
        trace.push_back(static_cast<CompressorProcessor*>(run.processor)->getGainReductionDb());
    }
    return trace;
}

// The time (in ms from `from`) at which the trace first crosses the level, rising or falling.
double crossing(const std::vector<double>& trace, size_t from, double level, bool rising, int32 block) {
    // An entry is the state at the end of its block, hence i + 1: at 16 samples a block the third
    // entry counts as 3 * 16 / 48000 s = 1 ms.
    for (size_t i = from; i < trace.size(); i++)
        if (rising ? trace[i] >= level : trace[i] <= level)
            return double(i + 1 - from) * block / kRate * 1000.;
    // Not reached: a time so large that the comparison with the expected one fails.
    return 1e9;
}

// The last value of the output queue of id, or -1 when none was written.
double lastOutput(Runner& run, Plux::ParamID id) {
    // -1 lies outside the normalized range, so a caller can tell a written 0 from nothing written.
    // Empty queues count as nothing written.
    for (int32 i = 0; i < run.outputChanges.getParameterCount(); i++) {
        IPluxParamValueQueue* queue = run.outputChanges.getParameterData(i);
        if (queue->getParameterId() != id || queue->getPointCount() == 0) continue;
        int32 offset = 0;
        double value = 0.;
        queue->getPoint(queue->getPointCount() - 1, &offset, &value);
        return value;
    }
    return -1.;
}

} // namespace

// The levels lie below, at and above the thresholds. At ratio 1 there is neither reduction nor
// automatic make-up.
TEST(CompressorComponent, theSteadyOutputFollowsTheTransferLine) {
    for (double level : {-40., -20., -10., -3.}) {
        for (double threshold : {-30., -20.}) {
            for (double ratio : {1., 2., 4., 8.}) {
                for (bool autoMakeUp : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "L " << level << " T " << threshold << " R " << ratio
                                                    << (autoMakeUp ? " auto make-up" : ""));
                    Runner run(new CompressorProcessor, kRate, 256);
                    setCompressor(run, threshold, ratio, 1., 50.);
                    run.change(kAutoMakeUp, autoMakeUp ? 1. : 0.);
                    run.change(kMakeUpGain, 0.25); // 6 dB, counted only without automatic make-up
                    // Only the second half of the 0.6 s is measured, when the 1 ms attack has long
                    // settled.
                    const size_t length = size_t(kRate * 0.6);
                    auto in = componentrunner::sine(1000., std::pow(10., level / 20.), kRate, length);
                    auto out = run.runAll(in);
                    // For L -10, T -30 and R 4 the line gives -30 + 20 / 4 = -25 dB. With 6 dB of
                    // make-up that is -19 dB; automatic make-up adds 30 * (1 - 1 / 4) / 2 = 11.25
                    // dB instead, which gives -13.75 dB.
                    const double makeUp = autoMakeUp ? -threshold * (1. - 1. / ratio) / 2. : 6.;
                    const double expected =
                        (level <= threshold ? level : threshold + (level - threshold) / ratio) + makeUp;
                    // levelRatioDb compares output with input, so adding the input level turns it
                    // into the output level.
                    EXPECT_NEAR(componentrunner::levelRatioDb(in[0], out[0], length / 2) + level, expected,
                                0.2);
                    EXPECT_NEAR(componentrunner::levelRatioDb(in[1], out[1], length / 2) + level, expected,
                                0.2);
                }
            }
        }
    }
}

// The comparison is for equal bits, where a tolerance would let a gain of almost 1 pass. The input
// peaks at 0.9, about -0.9 dB and far above the -40 dB threshold, so only ratio 1 or the bypass
// keeps it from being reduced.
TEST(CompressorComponent, ratioOneAndBypassAreBitIdentical) {
    struct Case {
        const char* what;
        double ratio;
        bool bypass;
    } cases[] = {{"ratio 1", 1., false}, {"bypass at ratio 8", 8., true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runner run(new CompressorProcessor, kRate, 256);
        setCompressor(run, -40., c.ratio, 1., 50.);
        run.change(kCompressorBypass, c.bypass ? 1. : 0.);
        auto in = componentrunner::sine(700., 0.9, kRate, 256 * 20);
        auto out = run.runAll(in);
        EXPECT_EQ(std::memcmp(out[0].data(), in[0].data(), in[0].size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(out[1].data(), in[1].data(), in[1].size() * sizeof(float)), 0);
    }
}

// An exponential approach has covered 1 - 1/e = 0.632 of a rise after one time constant, and has
// 1/e = 0.368 left of a fall.
TEST(CompressorComponent, theReductionReachesSixtyThreePercentInTheAttackAndReleaseTimes) {
    struct Case {
        double attackMs;
        double releaseMs;
    } cases[] = {{20., 200.}, {5., 100.}, {50., 500.}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attack " << c.attackMs << " release " << c.releaseMs);
        Runner run(new CompressorProcessor, kRate, 16);
        setCompressor(run, -30., 4., c.attackMs, c.releaseMs);
        // 20 dB above the threshold: 15 dB of reduction at 4:1.
        const size_t up = size_t(kRate * 0.2), down = size_t(kRate * (0.2 + c.attackMs * 0.012));
        // The loud part lasts twelve attack times, so the reduction has settled before the fall,
        // and the quiet part six release times. For 20 and 200 ms these are 240 ms and 1.2 s.
        const size_t length = down + size_t(kRate * c.releaseMs * 0.006);
        std::vector<std::vector<float>> tone = steppedTone(-40., -10., up, down);
        // steppedTone makes a single step, so the drop back to -40 dB is a second tone appended to
        // the first.
        auto rest = steppedTone(-40., -40., 0, length - down);
        for (int c2 = 0; c2 < 2; c2++)
            tone[size_t(c2)].insert(tone[size_t(c2)].end(), rest[size_t(c2)].begin(), rest[size_t(c2)].end());
        auto trace = reductionTrace(run, tone);
        // The last reading of the loud part. At 15 dB the rise is timed at 9.48 dB and the fall at
        // 5.52 dB.
        const double full = trace[down / 16 - 1];
        ASSERT_NEAR(full, 15., 0.2);
        EXPECT_NEAR(crossing(trace, up / 16, full * 0.632, true, 16), c.attackMs, c.attackMs * 0.1);
        // The fall starts once the detector's hold of the last peak has ended.
        EXPECT_NEAR(crossing(trace, down / 16, full * 0.368, false, 16), c.releaseMs + kPeakHoldMs,
                    c.releaseMs * 0.1);
    }
}

// The settings and the drop in level are the same in both cases; only the length of the burst
// before the drop decides how fast the reduction goes.
TEST(CompressorComponent, automaticReleaseLetsTransientsGoFastAndSustainedReductionSlowly) {
    struct Case {
        const char* what;
        double burstMs;
        double expectedMs;
    } cases[] = {{"a transient", 4., kAutoReleaseFastMs}, {"sustained reduction", 3000., 500.}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runner run(new CompressorProcessor, kRate, 16);
        // An attack of 0.1 ms lets the reduction build up even within the 4 ms burst.
        setCompressor(run, -30., 4., 0.1, 500.);
        run.change(kAutoRelease, 1.);
        const size_t up = size_t(kRate * 0.05), down = up + size_t(kRate * c.burstMs / 1000.);
        auto tone = steppedTone(-40., -10., up, down);
        // Two seconds of quiet leave four times the slower expected fall of 500 ms.
        auto rest = steppedTone(-40., -40., 0, size_t(kRate * 2.));
        for (int ch = 0; ch < 2; ch++)
            tone[size_t(ch)].insert(tone[size_t(ch)].end(), rest[size_t(ch)].begin(), rest[size_t(ch)].end());
        auto trace = reductionTrace(run, tone);
        const double full = trace[down / 16 - 1];
        // The short burst need not reach the full 15 dB. The crossing is taken relative to what
        // was reached, which only has to be large enough to time.
        ASSERT_GT(full, 5.);
        EXPECT_NEAR(crossing(trace, down / 16, full * 0.368, false, 16), c.expectedMs + kPeakHoldMs,
                    c.expectedMs * 0.15);
    }
}

// A value is sent when it changes, so after a block without a point the last one still holds.
TEST(CompressorComponent, theReductionAndItsMaximumGoOutAsOutputParameters) {
    Runner run(new CompressorProcessor, kRate, 256);
    // The tone at -10 dB lies 20 dB above the threshold, which at 4:1 makes 15 dB of reduction.
    setCompressor(run, -30., 4., 1., 100.);
    const size_t length = size_t(kRate * 0.5);
    auto in = componentrunner::sine(1000., std::pow(10., -10. / 20.), kRate, length);
    std::vector<float> out;
    double shown = -1., max = -1.;
    for (size_t at = 0; at < length; at += 256) {
        run.run(in, at, 256);
        out.insert(out.end(), run.outputs[0].begin(), run.outputs[0].end());
        // A block that wrote nothing gives -1, which must not overwrite the value still shown.
        if (lastOutput(run, kGainReduction) >= 0.) shown = lastOutput(run, kGainReduction);
        if (lastOutput(run, kGainReductionMax) >= 0.) max = lastOutput(run, kGainReductionMax);
    }
    // Make-up is not set here, so the loss in level is the reduction itself; the minus makes it
    // positive.
    const double measured = -componentrunner::levelRatioDb(in[0], out, length / 2);
    EXPECT_NEAR(shown * kGainReductionRangeDb, measured, 0.5);
    EXPECT_NEAR(max * kGainReductionRangeDb, 15., 0.5);
    // Steady: nothing more to send.
    run.run(in, 0, 256);
    EXPECT_EQ(run.outputChanges.getParameterCount(), 0);

    // The signal falls below the threshold: the reduction goes, the maximum stays until reset.
    auto quiet = componentrunner::sine(1000., 0.001, kRate, length * 4);
    // The quiet tone peaks at -60 dB, and its 2 s are twenty release times.
    for (size_t at = 0; at < length * 4; at += 256) {
        run.run(quiet, at, 256);
        if (lastOutput(run, kGainReduction) >= 0.) shown = lastOutput(run, kGainReduction);
        // -1 in each block: not even the same maximum may be sent again.
        ASSERT_EQ(lastOutput(run, kGainReductionMax), -1.) << "the maximum moved before its reset";
    }
    EXPECT_LT(shown * kGainReductionRangeDb, 0.01);
    // Pressed and released within one block: the reset still counts.
    run.change(kResetGainReductionMax, 1.);
    // Offset 64 puts the release inside the same block, so looking only at the last point would
    // miss the press.
    run.change(kResetGainReductionMax, 0., 64);
    run.run(quiet, 0, 256);
    // The maximum starts again from the current reduction, which is almost 0 by now.
    EXPECT_NEAR(lastOutput(run, kGainReductionMax), shown, 1e-3);
}

TEST(CompressorComponent, peakHoldKeepsTheShownReductionAfterATransient) {
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held" : "not held");
        Runner run(new CompressorProcessor, kRate, 256);
        setCompressor(run, -30., 4., 0.1, 10.);
        run.change(kGainReductionPeakHold, hold ? 1. : 0.);
        auto tone = steppedTone(-10., -40., size_t(kRate * 0.05), size_t(kRate * 0.5));
        // Without hold the last value sent has to be exactly 0, so the decaying reduction must end
        // there instead of creeping towards it.
        double shown = -1.;
        for (size_t at = 0; at < tone[0].size(); at += 256) {
            run.run(tone, at, 256);
            if (lastOutput(run, kGainReduction) >= 0.) shown = lastOutput(run, kGainReduction);
        }
        // 0.45 s after the transient: within the hold only when held.
        if (hold)
            EXPECT_NEAR(shown * kGainReductionRangeDb, 15., 0.5);
        else
            EXPECT_EQ(shown, 0.);
    }
}

// A loud block comes first, so reduction and make-up are in play when the silence arrives, and
// none of it may leak into the output.
TEST(CompressorComponent, settledSilenceIsSilentAndFlagged) {
    Runner run(new CompressorProcessor, kRate, 256);
    setCompressor(run, -30., 4., 1., 100.);
    run.change(kMakeUpGain, 0.5);
    auto loud = componentrunner::sine(1000., 0.5, kRate, 256);
    run.run(loud, 0, 256);
    // No input samples and a silence mask of 3, one bit for each of the two channels; the output
    // has to report the same mask.
    run.run({}, 0, 256, 3);
    EXPECT_EQ(run.outputSilence, 3u);
    // The flag alone is not enough: the samples must be exact zeros too.
    for (float s : run.outputs[1]) ASSERT_EQ(s, 0.f);
}

// Names are matched with their case, so the lower-case spelling is refused like an unknown, empty
// or null name.
TEST(CompressorComponent, theControllerPartAnswersTheElevenNames) {
    fakeplughost::FakeHostApplication host;
    auto* controller = new CompressorController;
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    IParameterNameLookup* lookup = nullptr;
    // The pointer comes with a reference, given back by the release after the lookups.
    ASSERT_EQ(controller->queryInterface(IParameterNameLookup::iid, reinterpret_cast<void**>(&lookup)),
              kResultOk);
    struct Case {
        const char8* name;
        tresult result;
        Plux::ParamID id;
    } cases[] = {
        {kCompThreshold, kResultOk, 0},
        {kCompRatio, kResultOk, 1},
        {kCompAttack, kResultOk, 2},
        {kCompRelease, kResultOk, 3},
        {kCompAutoRelease, kResultOk, 4},
        {kCompAutoMakeUp, kResultOk, 5},
        {kCompMakeUpGain, kResultOk, 6},
        {kCompGainReduction, kResultOk, 7},
        {kCompGainReductionMax, kResultOk, 8},
        {kCompGainReductionPeakHold, kResultOk, 9},
        {kCompResetGainReductionMax, kResultOk, 10},
        {"comp:threshold", kResultFalse, 99},
        {"Comp:Knee", kResultFalse, 99},
        {"", kResultFalse, 99},
        {nullptr, kResultFalse, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // No row expects 99 from a successful lookup, so a refused one that wrote to the id shows
        // up.
        Plux::ParamID id = 99;
        EXPECT_EQ(lookup->getParameterIdByName(c.name, &id), c.result);
        EXPECT_EQ(id, c.id);
    }
    // A known name is refused too when there is no place to put the id.
    EXPECT_EQ(lookup->getParameterIdByName(kCompRatio, nullptr), kResultFalse);
    lookup->release();

    // The texts the curve display reads: the threshold's ends begin with whole numbers, the
    // ratio's with a number.
    struct Text {
        Plux::ParamID id;
        double normalized;
        const char* text;
    } texts[] = {{kThreshold, 0., "-60.0 dB"}, {kThreshold, 1., "0.0 dB"}, {kRatio, 0., "1.0"},
                 {kRatio, 1., "8.0"},          {kAttack, 0., "0.1 ms"},    {kAttack, 1., "100 ms"},
                 {kRelease, 0., "10.0 ms"},    {kRelease, 1., "1000 ms"},  {kMakeUpGain, 1., "24.0 dB"}};
    // The number of decimals follows the value: the attack shows 0.1 ms at one end and 100 ms at
    // the other.
    for (const Text& t : texts) {
        Plux::String128 text;
        ASSERT_EQ(controller->getParamStringByValue(t.id, t.normalized, text), kResultOk);
        char narrow[128];
        Plux::toCodePage(narrow, 128, text);
        EXPECT_STREQ(narrow, t.text);
    }
    // The attack's taper is logarithmic: 10 ms in the middle of 0.1..100 (within 1 %).
    EXPECT_NEAR(controller->normalizedParamToPlain(kAttack, 2. / 3.), 10., 0.1);
    // The momentary reset clears the shown maximum and itself.
    controller->setParamNormalized(kGainReductionMax, 0.4);
    // The reset falls back to 0 by itself, so the next press is a change again.
    controller->setParamNormalized(kResetGainReductionMax, 1.);
    EXPECT_EQ(controller->getParamNormalized(kGainReductionMax), 0.);
    EXPECT_EQ(controller->getParamNormalized(kResetGainReductionMax), 0.);
    // Pairs with initialize and has to come before the last reference goes.
    controller->terminate();
    controller->release();
}

// Values travel from the processor's output queues to the device block by block, and the parameter
// nodes are read only after the idle step.
TEST(CompressorComponent, theGainReductionReachesTheControllerDeviceOnItsIdleStep) {
    FComponentRegistry registry;
    // Without this the local registry would not know the controller class asked for next.
    registerComponents(&registry);
    PluxEditController* holder =
        PluxEditController::createForClassID(FUID(kCompressorControllerClass), &registry);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->initialize());
    auto* device = new PluxCtrlEffect("comp", u"Channel Compressor");
    // The tree is built from the controller's parameters, so the controller has to be set first.
    device->setEditController(holder);
    ASSERT_EQ(device->buildParameterTree(), int32(kCompressorParamCount));

    Runner run(new CompressorProcessor, kRate, 256);
    setCompressor(run, -30., 4., 1., 100.);
    const size_t length = size_t(kRate * 0.5);
    auto in = componentrunner::sine(1000., std::pow(10., -10. / 20.), kRate, length);
    std::vector<float> out;
    for (size_t at = 0; at < length; at += 256) {
        run.run(in, at, 256);
        out.insert(out.end(), run.outputs[0].begin(), run.outputs[0].end());
        // What the block wrote goes to the device as the host hands it over after the block.
        IPluxParameterChanges* handOver = device->getOutputParameterChanges();
        for (int32 i = 0; i < run.outputChanges.getParameterCount(); i++) {
            IPluxParamValueQueue* queue = run.outputChanges.getParameterData(i);
            int32 offset = 0;
            double value = 0.;
            // Only the last point of a queue is handed over, the value the block ended with.
            queue->getPoint(queue->getPointCount() - 1, &offset, &value);
            handOver->addParameterData(queue->getParameterId(), nullptr)->addPoint(offset, value, nullptr);
        }
        device->finishBlock(int64(at), 0, double(at) / kRate, 1. / kRate);
    }
    device->idleParameters();
    const double measured = -componentrunner::levelRatioDb(in[0], out, length / 2);
    // Nodes are found by tag, which is the parameter id moved up by kParamTagBase.
    PluxParamValue* reduction = device->findParameterNode(PluxCtrlEffect::kParamTagBase + kGainReduction);
    ASSERT_NE(reduction, nullptr);
    EXPECT_NEAR(reduction->getNormalizedValue() * kGainReductionRangeDb, measured, 0.5);
    PluxParamValue* max = device->findParameterNode(PluxCtrlEffect::kParamTagBase + kGainReductionMax);
    ASSERT_NE(max, nullptr);
    EXPECT_NEAR(max->getNormalizedValue() * kGainReductionRangeDb, 15., 0.5);
    // The tree goes before the device, and the holder, which the device was given, is released
    // last.
    device->releaseParameterTree();
    device->release();
    holder->release();
}
