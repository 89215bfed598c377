// The channel compressor heard on the signal road: a mono stand-in with an input filter and a
// compressor monitors a 1 kHz sine on the first capture port (peak 0.5), the input filter's gain
// sets the level L the compressor sees, and "Stereo Out" plays the result (under the road's 0 dB
// pan law a centred mono channel reaches both sides with gain 1). Below the threshold T the
// level stays L, above it it becomes T + (L - T)/R, plus the make-up gain, within 0.2 dB; ratio
// 1 or bypass pass the signal bit for bit. A 20 dB step above the threshold reaches 63 % of its
// reduction after the attack time and falls back after the release time, within 10 %; the
// reduction reaches the controller's "Comp:GainReduction" on its idle step.
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "tests/mixer/engine/monoroad.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kSinePeakDb = -6.020599913279624; // 20 log10 0.5
constexpr int32 kCompressorSamplesPerPeriod = SignalRoadTest::kRate / 1000;

template <class Device> Device* childOf(PDevice* device, const char8* className) {
    return device && device->isTypeOf(className, true) ? static_cast<Device*>(device) : nullptr;
}

// Sets a value's plain setting as the strip does and delivers it at once.
void setPlain(PluxCtrlInternalEffect* device, UValue* value, double plain) {
    ASSERT_NE(value, nullptr);
    auto* param = static_cast<PluxParamValue*>(value);
    param->setNormalizedValue(device->plainToNormalized(param->getTag(), plain));
    param->valueEdited();
    device->idle();
}

class CompressorRoad : public MonoRoadTest {
protected:
    void SetUp() override {
        SignalRoadTest::SetUp();
        ChannelSetup setup;
        setup.sendCount = 1;
        setup.hasInputFilter = true;
        setup.hasCompressor = true;
        startMonoRoad(signals(), &setup);
        if (HasFatalFailure()) return;
        filter = childOf<PluxCtrlInputFilter>(mono->getInputFilter(), IChannelInputFilter::kClassName);
        compressor = childOf<PluxCtrlCompressor>(mono->getCompressor(), PluxCtrlCompressor::kClassName);
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(compressor, nullptr);
        PluxParamValue* bypass = compressor->getBypassValue();
        ASSERT_NE(bypass, nullptr);
        EXPECT_EQ(bypass->getNormalizedValue(), 1.) << "a new channel's compressor starts bypassed";
        bypass->setNormalizedValue(0.);
        bypass->valueEdited();
        setPlain(compressor, compressor->findValue(ProcessorComponents::kCompAttack), 0.1);
        setPlain(compressor, compressor->findValue(ProcessorComponents::kCompRelease), 10.);
        ASSERT_TRUE(settle());
    }
    virtual std::string signals() const { return "signal=silence,signal1=sine(1000)"; }

    // The level the compressor sees, in dBFS of the sine's peak.
    void setLevel(double dbfs) {
        setPlain(filter, filter->findValue(IChannelInputFilter::kInputGainName), dbfs - kSinePeakDb);
    }
    void setCompression(double thresholdDb, double ratio, double makeUpDb = 0.) {
        setPlain(compressor, compressor->findValue(ProcessorComponents::kCompThreshold), thresholdDb);
        setPlain(compressor, compressor->findValue(ProcessorComponents::kCompRatio), ratio);
        setPlain(compressor, compressor->findValue(ProcessorComponents::kCompMakeUpGain), makeUpDb);
    }
    // The peak level of the left side over 0.2 s (whole periods), from its RMS.
    double playedPeakDb() {
        constexpr size_t kMeasured = 19200;
        const std::vector<float> samples = played(0, int64(kMeasured / kPannerRoadBlock) + 1);
        if (samples.size() < kMeasured) return -1000.;
        double sum = 0.;
        for (size_t i = 0; i < kMeasured; ++i) sum += double(samples[i]) * double(samples[i]);
        return 20. * std::log10(std::sqrt(2. * sum / double(kMeasured)));
    }
    double reductionShown() {
        compressor->idle();
        auto* value =
            static_cast<PluxParamValue*>(compressor->findValue(ProcessorComponents::kCompGainReduction));
        return value ? compressor->normalizedToPlain(value->getTag(), value->getNormalizedValue()) : -1.;
    }

    PluxCtrlInputFilter* filter = nullptr;
    PluxCtrlCompressor* compressor = nullptr;
};

TEST_F(CompressorRoad, theSteadyLevelFollowsTheTransferLine) {
    for (const double threshold : {-30., -20.}) {
        for (const double ratio : {1., 2., 4., 8.}) {
            setCompression(threshold, ratio);
            for (const double level : {-40., -20., -10., -3.}) {
                SCOPED_TRACE("L " + std::to_string(level) + " dBFS, T " + std::to_string(threshold) +
                             " dB, ratio " + std::to_string(ratio));
                setLevel(level);
                ASSERT_TRUE(settle());
                const double expected = level < threshold ? level : threshold + (level - threshold) / ratio;
                const double measured = playedPeakDb();
                EXPECT_NEAR(measured, expected, 0.2);
                // The controller shows the reduction the channel plays.
                EXPECT_NEAR(reductionShown(), level - measured, 0.5);
            }
        }
    }
}

TEST_F(CompressorRoad, theMakeUpGainIsAddedAfterTheReduction) {
    const struct {
        double makeUp;
        bool automatic;
        double expected; // for L -10 dBFS, T -30 dB, ratio 4
    } cases[] = {
        {6., false, -25. + 6.},
        // Automatic make-up: -T (1 - 1/R) / 2 = 11.25 dB, the set make-up unused.
        {6., true, -25. + 11.25},
    };
    setCompression(-30., 4.);
    setLevel(-10.);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.automatic ? "automatic" : "set");
        setPlain(compressor, compressor->findValue(ProcessorComponents::kCompMakeUpGain), c.makeUp);
        setPlain(compressor, compressor->findValue(ProcessorComponents::kCompAutoMakeUp),
                 c.automatic ? 1. : 0.);
        ASSERT_TRUE(settle());
        EXPECT_NEAR(playedPeakDb(), c.expected, 0.2);
    }
}

// The bypass, or ratio 1, passes the identity signal bit for bit.
class CompressorIdentityRoad : public CompressorRoad {
protected:
    std::string signals() const override { return "signal=identity"; }
    void expectUnchanged(const char* what) {
        SCOPED_TRACE(what);
        const std::vector<float> samples = played(0);
        ASSERT_FALSE(samples.empty());
        int64 frame = 0;
        ASSERT_TRUE(locateScaledFrame(samples, 1.f, frame, 1));
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i] != identitySample(0, frame + int64(i))) {
                ADD_FAILURE() << "sample " << i << " changed";
                return;
            }
    }
};

TEST_F(CompressorIdentityRoad, ratioOneOrBypassIsBitIdentical) {
    setPlain(compressor, compressor->findValue(ProcessorComponents::kCompThreshold), -60.);
    setPlain(compressor, compressor->findValue(ProcessorComponents::kCompRatio), 1.);
    // The reduction of the default setting (ratio 2 at -20 dB) has released (release 10 ms).
    ASSERT_TRUE(settle());
    ASSERT_TRUE(runBlocks(int64(0.5 * kRate / kBlock)));
    expectUnchanged("ratio 1 at the lowest threshold");
    setPlain(compressor, compressor->findValue(ProcessorComponents::kCompRatio), 8.);
    PluxParamValue* bypass = compressor->getBypassValue();
    bypass->setNormalizedValue(1.);
    bypass->valueEdited();
    compressor->idle();
    ASSERT_TRUE(settle());
    expectUnchanged("bypassed at ratio 8");
}

// The reduction after a 20 dB step above the threshold (T -30 dB, ratio 4: 15 dB of reduction
// for a level of -10 dBFS from -50 dBFS), per period of the sine from what the side plays.
TEST_F(CompressorRoad, aStepReachesItsReductionInTheAttackAndReleaseTimes) {
    constexpr double kAttackMs = 50.;
    constexpr double kReleaseMs = 500.;
    constexpr double kLow = -50.;
    constexpr double kHigh = -10.;
    constexpr double kFinal = 15.;
    setCompression(-30., 4.);
    setPlain(compressor, compressor->findValue(ProcessorComponents::kCompAttack), kAttackMs);
    setPlain(compressor, compressor->findValue(ProcessorComponents::kCompRelease), kReleaseMs);
    setLevel(kLow);
    // The reduction of the settings before releases completely (six release times).
    ASSERT_TRUE(settle());
    ASSERT_TRUE(runBlocks(int64(6 * kReleaseMs * 0.001 * kRate / kBlock)));

    SinkTap sink{kPannerRoadBlock};
    sink.attach(dummy()->control(), 0);
    ASSERT_TRUE(runBlocks(8));
    setLevel(kHigh);
    ASSERT_TRUE(runBlocks(int64(0.4 * kRate / kBlock)));
    setLevel(kLow);
    ASSERT_TRUE(runBlocks(int64(2.0 * kRate / kBlock)));
    sink.drain();
    dummy()->control().setPlaybackTap(-1, nullptr);

    // The peak of each period in dB.
    std::vector<double> peaks;
    for (size_t at = 0; at + kCompressorSamplesPerPeriod <= sink.samples.size();
         at += kCompressorSamplesPerPeriod) {
        float peak = 0.f;
        for (size_t i = at; i < at + kCompressorSamplesPerPeriod; ++i)
            peak = std::max(peak, std::fabs(sink.samples[i]));
        peaks.push_back(peak > 0.f ? 20. * std::log10(double(peak)) : -200.);
    }
    // The step up: the first period at the high level (the filter's gain ramp of 2.7 ms over, the
    // reduction just begun); the step down: the first period after it that falls below the high
    // level less the final reduction and 10 dB.
    size_t up = 0;
    while (up < peaks.size() && peaks[up] < kHigh - 2.) ++up;
    ASSERT_LT(up, peaks.size()) << "the step up is played";
    size_t down = up;
    while (down < peaks.size() && peaks[down] > kHigh - kFinal - 10.) ++down;
    const size_t fallen = down;
    // The step down over: the low level with the whole reduction still on.
    while (down < peaks.size() && peaks[down] > kLow - kFinal + 2.) ++down;
    ASSERT_LT(down, peaks.size()) << "the step down is played";

    // Attack: the reduction (high level less the played one) reaches 63 % of 15 dB.
    size_t attack = up;
    while (attack < fallen && kHigh - peaks[attack] < 0.63 * kFinal) ++attack;
    const double attackMs = double(attack - up);
    EXPECT_NEAR(attackMs, kAttackMs, 0.1 * kAttackMs) << "63 % of the reduction after the attack time";
    EXPECT_NEAR(kHigh - peaks[fallen - 6], kFinal, 0.3) << "the full reduction before the step down";
    // Release: the reduction (low level less the played one) falls to 37 %.
    size_t release = down;
    while (release < peaks.size() && (kLow - peaks[release]) > 0.37 * kFinal) ++release;
    const double releaseMs = double(release - down);
    EXPECT_NEAR(releaseMs, kReleaseMs, 0.1 * kReleaseMs) << "63 % of the way back after the release time";
}

} // namespace
