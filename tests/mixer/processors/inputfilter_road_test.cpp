// The channel's input filter heard on the signal road: the mono stand-in's chain runs the input
// filter component through its effect operator, so what "Stereo Out" plays follows the filter's
// gain, phase and cuts (under the road's 0 dB pan law a centred mono channel reaches both sides
// with gain 1). At 0 dB with both cuts off the signal is bit-identical; a gain of g dB gives
// x·10^(g·0.05) within 1 ulp and the phase -x exactly. Sines measure the cuts: the low cut at
// 100 Hz is -3 dB at 100 Hz, -12.3 dB at 50 Hz and 0 dB at 1 kHz, the high cut at 5 kHz its
// mirror.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/sdk/audioeffect.h"
#include "tests/mixer/engine/monoroad.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A scaled signal is measured within 1 unit in the last place of x·10^(g·0.05) rounded once;
// unity and the phase are bit for bit.
constexpr int32 kScaledUlps = 1;

// The product's audio channel with an input filter at the head of its chain.
ChannelSetup filteredSetup() {
    ChannelSetup setup;
    setup.sendCount = 1;
    setup.hasInputFilter = true;
    return setup;
}

// The input filter of a channel, as the channel's child device.
PluxCtrlInputFilter* filterOf(PLUXChannel* channel) {
    PDevice* device = channel ? channel->getInputFilter() : nullptr;
    return device && device->isTypeOf(IChannelInputFilter::kClassName, true)
               ? static_cast<PluxCtrlInputFilter*>(device)
               : nullptr;
}

// Sets a control's normalized value as the mixer strip edits it and delivers it at once.
void editControl(PluxCtrlInputFilter* filter, int32 tag, double normalized) {
    auto* value = static_cast<PluxParamValue*>(filter->getParameterValue(tag));
    ASSERT_NE(value, nullptr) << tag;
    value->setNormalizedValue(normalized);
    value->valueEdited();
    filter->idle();
}

// The road's measure must find the frame a scaled run stands for, also near full scale at a gain
// above 1, where the neighbouring frame's product lies only two units in the last place away:
// else a run heard exactly as x·g reads as the neighbour's, two units low.
TEST(ScaledFrameLocation, findsTheFrameOfARunScaledNearFullScale) {
    const struct Case {
        const char* what;
        double gain;
        int64 firstFrame;
    } cases[] = {
        {"+6 dB, just above -1", std::pow(10., 6. * 0.05), 65536},
        {"+6 dB, just below +1", std::pow(10., 6. * 0.05), (int64(1) << kIdentityBits) - 4096},
        {"-12 dB inverted, near -1", -std::pow(10., -12. * 0.05), 65536},
        {"+3 dB, near -1", std::pow(10., 3. * 0.05), 69632},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int64 first = c.firstFrame; first < c.firstFrame + 2048; ++first) {
            std::vector<float> run(64);
            for (size_t k = 0; k < run.size(); ++k)
                run[k] = float(double(identitySample(0, first + int64(k))) * c.gain);
            int64 frame = -1;
            ASSERT_TRUE(locateScaledFrame(run, c.gain, false, frame, 2)) << first;
            ASSERT_EQ(frame, first);
        }
    }
}

class InputFilterRoad : public MonoRoadTest {
protected:
    void SetUp() override {
        SignalRoadTest::SetUp();
        const ChannelSetup setup = filteredSetup();
        startMonoRoad("signal=identity", &setup);
        if (HasFatalFailure()) return;
        filter = filterOf(mono);
        ASSERT_NE(filter, nullptr) << "the channel carries its input filter";
        ASSERT_NE(filter->getEngineOperator(), nullptr);
        ASSERT_TRUE(settle());
    }
    PluxCtrlInputFilter* filter = nullptr;
};

TEST_F(InputFilterRoad, theChannelHearsTheGainAndThePhase) {
    const double plus6 = std::pow(10., 6. * 0.05);
    const struct Case {
        const char* what;
        double gainDb;
        bool inverted;
        bool bypassed;
        double expected;
        int32 ulps;
    } cases[] = {
        {"0 dB, both cuts off: bit-identical", 0., false, false, 1., 0},
        {"+6 dB", 6., false, false, plus6, kScaledUlps},
        {"the phase: -x exactly", 0., true, false, -1., 0},
        {"-12 dB inverted", -12., true, false, -std::pow(10., -12. * 0.05), kScaledUlps},
        {"bypassed at +6 dB inverted: bit-identical", 6., true, true, 1., 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editControl(filter, IChannelInputFilter::kTagInputGain,
                    filter->plainToNormalized(IChannelInputFilter::kTagInputGain, c.gainDb));
        editControl(filter, IChannelInputFilter::kTagInputPhase, c.inverted ? 1. : 0.);
        PluxParamValue* bypass = filter->getBypassValue();
        ASSERT_NE(bypass, nullptr);
        bypass->setNormalizedValue(c.bypassed ? 1. : 0.);
        bypass->valueEdited();
        filter->idle();
        // Every change has reached the component and its ramps have ended.
        ASSERT_TRUE(settle());
        ASSERT_TRUE(settle());
        expectSide(0, c.expected, "left", 0, c.ulps);
        expectSide(1, c.expected, "right", 0, c.ulps);
        if (HasFatalFailure()) return;
    }
}

// The channel's linear factor reaches the sound: the gain the channel sets is the one heard.
TEST_F(InputFilterRoad, theChannelsGainFactorIsTheOneHeard) {
    IChannelInputFilter* control = mono->getInputFilterControl();
    ASSERT_EQ(control, static_cast<IChannelInputFilter*>(filter));
    control->setInputGainFactor(0.5f);
    filter->idle();
    ASSERT_TRUE(settle());
    expectSide(0, control->getInputGainFactor(), "left", 0, kScaledUlps);
}

// A drop of another channel's input filter copies its setting into this one, which is heard;
// the source, moved, is switched off and passes its signal unchanged.
TEST_F(InputFilterRoad, aDroppedFilterSettingIsHeard) {
    MonoStandIn* other = MonoStandIn::addTo(*mixer, "Mono 2", 2);
    ASSERT_NE(other, nullptr);
    route(other, input, output);
    expectResumedAfterIdle("routing the second channel");
    PluxCtrlInputFilter* source = filterOf(other);
    ASSERT_NE(source, nullptr);
    editControl(source, IChannelInputFilter::kTagInputPhase, 1.);
    editControl(source, IChannelInputFilter::kTagInputGain,
                source->plainToNormalized(IChannelInputFilter::kTagInputGain, 6.));
    // The second channel does not feed the bus, so that the sides hear only the first.
    other->getOutputBusValue()->setValueWith(PLUXBusValue::kNoBus, true);
    ASSERT_TRUE(settle());

    auto* message = new FMessage(ASlotFolder::kSectionDropMessage);
    message->setObject(ASlotFolder::kSourceDeviceAttribute, source, 2);
    EXPECT_EQ(filter->handleMessage(message), 1);
    message->release();
    filter->idle();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(filter->isInputPhaseInverted());
    EXPECT_NEAR(filter->getInputGainFactor(), float(std::pow(10., 0.3)), 1e-5f);
    expectSide(0, -std::pow(10., 6. * 0.05), "left", 0, kScaledUlps);
    ASSERT_NE(source->getBypassValue(), nullptr);
    EXPECT_EQ(source->getBypassValue()->getNormalizedValue(), 1.) << "a move switches the source off";
}

// One sine on the first capture port per case.
struct CutCase {
    double hertz;
    double lowCutDb; // the level change of the low cut at 100 Hz
    double lowTolerance;
    double highCutDb; // the level change of the high cut at 5 kHz
    double highTolerance;
};

class InputFilterCutRoad : public MonoRoadTest, public ::testing::WithParamInterface<CutCase> {
protected:
    void SetUp() override {
        SignalRoadTest::SetUp();
        char signals[64];
        std::snprintf(signals, sizeof(signals), "signal=silence,signal1=sine(%g)", GetParam().hertz);
        const ChannelSetup setup = filteredSetup();
        startMonoRoad(signals, &setup);
        if (HasFatalFailure()) return;
        filter = filterOf(mono);
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(settle());
    }
    // The steady RMS of the left side over whole periods of every case's sine (0.2 s).
    double rms() {
        constexpr size_t kMeasured = 19200;
        const std::vector<float> samples = played(0, int64(kMeasured / kPannerRoadBlock) + 1);
        if (samples.size() < kMeasured) return -1.;
        double sum = 0.;
        for (size_t i = 0; i < kMeasured; ++i) sum += double(samples[i]) * double(samples[i]);
        return std::sqrt(sum / double(kMeasured));
    }
    PluxCtrlInputFilter* filter = nullptr;
};

TEST_P(InputFilterCutRoad, theCutsShapeWhatTheChannelPlays) {
    const CutCase& c = GetParam();
    const double open = rms();
    // The component designs its filters for the engine's rate (a channel's operator is on before
    // the channel's chain gives it the rate).
    auto* component = dynamic_cast<Plux::AudioEffect*>(
        Plux::FObject::fromUnknown(static_cast<FUnknown*>(filter->getProcessor()->getComponent())));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getProcessSetup().sampleRate, double(kRate));
    EXPECT_EQ(component->getProcessSetup().maxSamplesPerBlock, kBlock);
    ASSERT_GT(open, 0.) << "the sine reaches the side";

    editControl(filter, IChannelInputFilter::kTagLowCutFreq,
                filter->plainToNormalized(IChannelInputFilter::kTagLowCutFreq, 100.));
    editControl(filter, IChannelInputFilter::kTagLowCutOn, 1.);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(20. * std::log10(rms() / open), c.lowCutDb, c.lowTolerance) << "low cut at 100 Hz";

    editControl(filter, IChannelInputFilter::kTagLowCutOn, 0.);
    editControl(filter, IChannelInputFilter::kTagHighCutFreq,
                filter->plainToNormalized(IChannelInputFilter::kTagHighCutFreq, 5000.));
    editControl(filter, IChannelInputFilter::kTagHighCutOn, 1.);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(20. * std::log10(rms() / open), c.highCutDb, c.highTolerance) << "high cut at 5 kHz";
}

INSTANTIATE_TEST_SUITE_P(
    Sines, InputFilterCutRoad,
    ::testing::Values(CutCase{50., -12.3, 0.5, 0., 0.05}, CutCase{100., -3., 0.3, 0., 0.05},
                      CutCase{1000., 0., 0.05, 0., 0.05}, CutCase{500., 0., 0.05, 0., 0.05},
                      CutCase{5000., 0., 0.05, -3., 0.3}, CutCase{10000., 0., 0.05, -12.3, 0.5}),
    [](const ::testing::TestParamInfo<CutCase>& info) {
        return std::to_string(int(info.param.hertz)) + "Hz";
    });

} // namespace
