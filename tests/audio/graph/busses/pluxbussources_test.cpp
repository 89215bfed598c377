// A channel's signal entering a bus of another speaker count: the bus mixes channel k of each
// source into its own channel k and never pans. Placing a mono signal on both sides is the
// channel's panner's work; a chain without one reaches the left side only, whatever the mixer's
// pan law, and a stereo channel's sides reach the bus unchanged.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "tests/audio/graph/channeltesting.h"
#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

#include <string>

using namespace channeltesting;

namespace {

const ASpeakerArrangement kOneSpeaker = arrangementOfTypes({0});

// A mixer side with the pan-law gain of one of the mixer's pan-law codes.
class PanLawMixerSide : public FakeMixerSide {
public:
    float getPanLawGain() override { return gain; }
    float gain = 0.70710677f;
};

struct BusSourceCase {
    const char* name;
    bool monoSource;
    // The gain the mixer answers for its pan law (the case's name tells the law).
    float panLawGain;
    // What each side of the bus must hold for a source at level 0.5 (mono) or 0.5 / 0.25
    // (stereo), through the main output and through a send at unity: the pan law changes
    // nothing.
    float left, right;
};

const BusSourceCase kBusSourceCases[] = {
    {"monoLawOne", true, 0.70710677f, 0.5f, 0.f},      {"monoLawTwo", true, 1.0f, 0.5f, 0.f},
    {"monoLawThree", true, 0.59460354f, 0.5f, 0.f},    {"monoLawOther", true, 0.5f, 0.5f, 0.f},
    {"stereoLawOne", false, 0.70710677f, 0.5f, 0.25f}, {"stereoLawThree", false, 0.59460354f, 0.5f, 0.25f},
};

class BusSourcesTest : public ChannelGraphTest, public ::testing::WithParamInterface<BusSourceCase> {
protected:
    void SetUp() override {
        ChannelGraphTest::SetUp();
        lawMixer.gain = GetParam().panLawGain;
        setEngineMixerSide(&lawMixer);
    }

    PanLawMixerSide lawMixer;
};

TEST_P(BusSourcesTest, theBusMixesEachChannelOfItsSourcesUnpanned) {
    const BusSourceCase& c = GetParam();
    CallLog slots;
    FakeSlot send(IChannelSlot::kSendSlot, 0, "/Mixer/Audio 1/Send 1", slots);
    sends.slots.push_back(&send);
    build();
    auto* source = new TestSignalOperator(c.monoSource ? kOneSpeaker : kStereo);
    source->setLevel(0, 0.5f);
    if (!c.monoSource) source->setLevel(1, 0.25f);
    channel->setTrackOperator(source);
    source->release();
    PluxOpBus* main = makeBus("main");
    send.target = main;
    send.level = 1.0f;
    send.preFader = true;
    start();
    channel->onSlotMessage(&send, IChannelSlot::kSlotChanged);
    run(3);
    // The output bus "out" takes the main output, the bus "main" the send.
    EXPECT_FLOAT_EQ(took(out, 0), c.left) << "main output, left";
    EXPECT_FLOAT_EQ(took(out, 1), c.right) << "main output, right";
    EXPECT_FLOAT_EQ(took(main, 0), c.left) << "send, left";
    EXPECT_FLOAT_EQ(took(main, 1), c.right) << "send, right";
}

INSTANTIATE_TEST_SUITE_P(Sources, BusSourcesTest, ::testing::ValuesIn(kBusSourceCases),
                         [](const ::testing::TestParamInfo<BusSourceCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
