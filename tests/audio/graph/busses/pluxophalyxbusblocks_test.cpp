// The device busses on the block road: an input bus copies the capture channels' blocks into the
// graph, an output bus copies its first patcher's block of the current stamp into the playback
// channels, fades in and out, and mixes in the click; offline it keeps its blocks to itself. The
// test thread runs the blocks as the driver would; the playback buffers are copied out and zeroed
// after every block, as the audio component's cycle leaves them, so that what the "driver" plays
// is exactly what each block wrote.
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "tests/audio/graph/devicebustesting.h"
#include "tests/audio/graph/identityblocks.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace devicebustesting;

namespace {

constexpr int32 kHalyxBusBlock = 256;

using HalyxBusChannel = BlockChannel<kHalyxBusBlock>;

// The signal chain of most cases: capture ports -> input bus -> output patcher -> output bus ->
// playback ports, the busses in units of their own so that the source unit can be halted.
class DeviceBusBlocks : public DeviceBusBlockTest {
protected:
    void SetUp() override {
        device.blockSize = kHalyxBusBlock;
        DeviceBusBlockTest::SetUp();
        for (int32 i = 0; i < 4; ++i) {
            capture(i)->setBuffer(captures[i].samples);
            playback(i)->setBuffer(playbacks[i].samples);
        }
        sink.assign(4, {});
    }

    // Builds the chain over stereo busses, the input's pins on capture_1/2, the output's on
    // playback_1/2. With inputUnit the input bus runs in a unit of its own, before the source
    // unit that reads it.
    void buildChain(bool inputUnit = false) {
        TestProcessUnit* inputHolder = nullptr;
        if (inputUnit) {
            inputHolder = new TestProcessUnit("input");
            root->addChild(inputHolder);
            inputHolder->release();
        }
        source = new TestProcessUnit("source");
        root->addChild(source);
        source->release();
        input = SharedPtr<PluxOpHalyxInputBus>::adopt(new PluxOpHalyxInputBus(String("In")));
        input->setArrangements(stereo, stereo);
        input->getPin(0)->connect(capture(0));
        input->getPin(1)->connect(capture(1));
        output = SharedPtr<PluxOpHalyxOutputBus>::adopt(new PluxOpHalyxOutputBus(String("Out")));
        output->setArrangements(stereo, stereo);
        output->getPin(0)->connect(playback(0));
        output->getPin(1)->connect(playback(1));
        patcher =
            SharedPtr<PluxOpOutputPatcher>::adopt(new PluxOpOutputPatcher(String("main output patcher")));
        patcher->setTargetBus(output);
        for (int32 type : {kLeft, kRight})
            patcher->connectInput(input, 0, ASpeakerProperty(type), 0, ASpeakerProperty(type));
        if (inputHolder) {
            inputHolder->addOperator(input);
            source->addInputUnit(inputHolder);
        } else {
            source->addOperator(input);
        }
        source->addOperator(patcher);
        unit->addOperator(output);
        unit->addInputUnit(source);
    }

    // Runs a block: the capture channels hold frames [frame, frame + kHalyxBusBlock) of the identity
    // signal, then the playback channels are copied out and zeroed.
    bool runBlock(int64 frame) {
        float* buffers[4] = {captures[0].samples, captures[1].samples, captures[2].samples,
                             captures[3].samples};
        fillIdentityBlock(buffers, 4, frame, kHalyxBusBlock);
        const bool processed = block();
        for (int32 i = 0; i < 4; ++i) {
            sink[size_t(i)].assign(playbacks[i].samples, playbacks[i].samples + kHalyxBusBlock);
            std::fill(playbacks[i].samples, playbacks[i].samples + kHalyxBusBlock, 0.0f);
        }
        return processed;
    }

    // True when the sink's channel holds capture channel c's frames from frame on.
    bool sinkCarries(int32 playbackChannel, int32 c, int64 frame) const {
        for (int32 i = 0; i < kHalyxBusBlock; ++i)
            if (sink[size_t(playbackChannel)][size_t(i)] != identitySample(c, frame + i)) return false;
        return true;
    }
    bool sinkIsSilent(int32 playbackChannel) const {
        for (float sample : sink[size_t(playbackChannel)])
            if (sample != 0.0f) return false;
        return true;
    }

    const ASpeakerArrangement stereo = arrangementOf({kLeft, kRight});
    HalyxBusChannel captures[4];
    HalyxBusChannel playbacks[4];
    std::vector<std::vector<float>> sink;
    TestProcessUnit* source = nullptr;
    SharedPtr<PluxOpHalyxInputBus> input;
    SharedPtr<PluxOpOutputPatcher> patcher;
    SharedPtr<PluxOpHalyxOutputBus> output;
};

} // namespace

// ---- input busses ----

TEST_F(DeviceBusBlocks, inputBusCopiesTheDeliveredChannels) {
    struct Case {
        const char8* what;
        std::function<void(PluxOpHalyxInputBus&, DeviceBusBlocks&)> setUp;
        bool produces;
        bool leftBound; // the left channel has a block buffer of the bus's own
        bool leftCarries;
    };
    const Case cases[] = {
        {"both pins", [](PluxOpHalyxInputBus&, DeviceBusBlocks&) {}, true, true, true},
        {"a pin unconnected",
         [](PluxOpHalyxInputBus& bus, DeviceBusBlocks&) { bus.getPin(1)->disconnectAll(); }, true, true,
         true},
        {"a channel without buffer",
         [](PluxOpHalyxInputBus&, DeviceBusBlocks& t) { t.capture(0)->setBuffer(nullptr); }, true, false,
         false},
        {"no channel delivers",
         [](PluxOpHalyxInputBus&, DeviceBusBlocks& t) {
             t.capture(0)->setBuffer(nullptr);
             t.capture(1)->setBuffer(nullptr);
         },
         false, false, false},
        {"inactive", [](PluxOpHalyxInputBus& bus, DeviceBusBlocks&) { bus.setActive(false); }, false, true,
         false},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedPtr<PluxOpHalyxInputBus> bus =
            SharedPtr<PluxOpHalyxInputBus>::adopt(new PluxOpHalyxInputBus(String("In")));
        bus->setArrangements(stereo, stereo);
        bus->getPin(0)->connect(capture(0));
        bus->getPin(1)->connect(capture(1));
        capture(0)->setBuffer(captures[0].samples);
        capture(1)->setBuffer(captures[1].samples);
        c.setUp(*bus, *this);
        CaseUnit caseUnit(root);
        caseUnit->addOperator(bus);
        caseUnit->runConnectPass();

        float* buffers[2] = {captures[0].samples, captures[1].samples};
        fillIdentityBlock(buffers, 2, 5000, kHalyxBusBlock);
        EXPECT_EQ(bus->process(), c.produces);
        const float* left = bus->getOutputBuffer(0, ASpeakerProperty(kLeft));
        ASSERT_NE(left, nullptr);
        // Never the driver's buffer itself: operators downstream may write in place.
        EXPECT_NE(left, captures[0].samples);
        bool carries = true;
        for (int32 i = 0; i < kHalyxBusBlock; ++i)
            carries = carries && left[i] == identitySample(0, 5000 + i);
        EXPECT_EQ(carries, c.leftCarries);
        EXPECT_EQ(bus->getOutputFlags(0)[0] != 0, c.leftBound);
        if (!c.leftBound) {
            EXPECT_EQ(left, bus->getSilenceBuffer());
        }
    }
}

TEST_F(DeviceBusBlocks, aPortThatLosesItsChannelReadsSilenceFromTheNextConnectPass) {
    buildChain();
    start();
    ASSERT_TRUE(runBlock(0));
    EXPECT_TRUE(sinkCarries(0, 0, 0));
    // The hardware goes: the port stays connected but delivers no buffer.
    capture(0)->setBuffer(nullptr);
    source->runConnectPass();
    ASSERT_TRUE(runBlock(kHalyxBusBlock));
    EXPECT_TRUE(sinkIsSilent(0));
    EXPECT_TRUE(sinkCarries(1, 1, kHalyxBusBlock));
    EXPECT_EQ(input->getLatencySamples(), 0);
}

TEST_F(DeviceBusBlocks, aSwitchedOffInputBusNeverRepeatsItsLastBlock) {
    buildChain();
    start();
    ASSERT_TRUE(runBlock(0));
    EXPECT_TRUE(sinkCarries(0, 0, 0));
    // Switched off while the engine runs: no connect pass binds anything anew.
    input->setActive(false);
    for (int64 k = 1; k < 3; ++k) {
        ASSERT_TRUE(runBlock(k * kHalyxBusBlock));
        EXPECT_TRUE(sinkIsSilent(0)) << "block " << k;
        EXPECT_TRUE(sinkIsSilent(1)) << "block " << k;
        EXPECT_FALSE(input->process());
    }
    input->setActive(true);
    ASSERT_TRUE(runBlock(3 * kHalyxBusBlock));
    EXPECT_TRUE(sinkCarries(0, 0, 3 * kHalyxBusBlock));
    EXPECT_TRUE(sinkCarries(1, 1, 3 * kHalyxBusBlock));
}

// The input bus in a unit of its own, read by the next unit: while the engine is suspended the
// device layer takes channels away and gives them back, and only the bus's unit runs its connect
// pass again. Whatever the reader still has bound, each speaker plays its own channel or
// silence, never its neighbour's signal or an old block.
TEST_F(DeviceBusBlocks, aReaderInAnotherUnitNeverHearsAnotherChannel) {
    struct Case {
        const char8* what;
        std::vector<int32> lost; // capture channels without buffer during the suspension
    };
    const Case cases[] = {
        {"left lost", {0}},
        {"right lost", {1}},
        {"both lost", {0, 1}},
    };
    buildChain(true);
    start();
    int64 frame = 0;
    ASSERT_TRUE(runBlock(frame));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root->suspend();
        for (int32 channel : c.lost) capture(channel)->setBuffer(nullptr);
        root->resume();
        for (int32 k = 0; k < 2; ++k) {
            frame += kHalyxBusBlock;
            ASSERT_TRUE(runBlock(frame));
            for (int32 channel = 0; channel < 2; ++channel) {
                const bool lost = std::find(c.lost.begin(), c.lost.end(), channel) != c.lost.end();
                EXPECT_TRUE(lost ? sinkIsSilent(channel) : sinkCarries(channel, channel, frame))
                    << "channel " << channel << ", block " << k;
            }
        }
        // The channels come back.
        root->suspend();
        for (int32 channel : c.lost) capture(channel)->setBuffer(captures[channel].samples);
        root->resume();
        frame += kHalyxBusBlock;
        ASSERT_TRUE(runBlock(frame));
        EXPECT_TRUE(sinkCarries(0, 0, frame));
        EXPECT_TRUE(sinkCarries(1, 1, frame));
    }
}

TEST_F(DeviceBusBlocks, aKeptPinServesTheChannelOfItsSpeaker) {
    auto bus = SharedPtr<PluxOpHalyxInputBus>::adopt(new PluxOpHalyxInputBus(String("In")));
    bus->setArrangements(stereo, stereo);
    bus->getPin(0)->connect(capture(0));
    bus->getPin(1)->connect(capture(1));
    // A new arrangement while the pins stay (they are refused to change): centre, then left.
    const ASpeakerArrangement centreLeft = arrangementOf({ASpeakerProperty::kCenter, kLeft});
    bus->setArrangements(centreLeft, centreLeft);
    ASSERT_EQ(bus->getPin(0)->getSpeakerType(), kLeft);
    start();
    CaseUnit caseUnit(root);
    caseUnit->addOperator(bus);
    caseUnit->runConnectPass();
    float* buffers[2] = {captures[0].samples, captures[1].samples};
    fillIdentityBlock(buffers, 2, 300, kHalyxBusBlock);
    bus->process();
    EXPECT_EQ(bus->getOutputBuffer(0, ASpeakerProperty(ASpeakerProperty::kCenter)), bus->getSilenceBuffer());
    const float* left = bus->getOutputBuffer(0, ASpeakerProperty(kLeft));
    bool carries = true;
    for (int32 i = 0; i < kHalyxBusBlock; ++i) carries = carries && left[i] == identitySample(0, 300 + i);
    EXPECT_TRUE(carries);
}

// ---- output busses ----

TEST_F(DeviceBusBlocks, outputBusPlaysTheFirstPatchersBlockOfTheCurrentStamp) {
    buildChain();
    // A second patcher feeds the same bus from capture_3/4: a device output bus takes the first.
    auto other = SharedPtr<PluxOpHalyxInputBus>::adopt(new PluxOpHalyxInputBus(String("Other")));
    other->setArrangements(stereo, stereo);
    other->getPin(0)->connect(capture(2));
    other->getPin(1)->connect(capture(3));
    auto second = SharedPtr<PluxOpOutputPatcher>::adopt(new PluxOpOutputPatcher(String("second patcher")));
    second->setTargetBus(output);
    for (int32 type : {kLeft, kRight})
        second->connectInput(other, 0, ASpeakerProperty(type), 0, ASpeakerProperty(type));
    source->addOperator(other);
    source->addOperator(second);
    start();

    for (int64 k = 0; k < 4; ++k) {
        ASSERT_TRUE(runBlock(k * kHalyxBusBlock));
        EXPECT_TRUE(sinkCarries(0, 0, k * kHalyxBusBlock)) << "block " << k;
        EXPECT_TRUE(sinkCarries(1, 1, k * kHalyxBusBlock)) << "block " << k;
        EXPECT_TRUE(sinkIsSilent(2));
    }

    // The source unit stops: its patcher holds an older block, which is never played again.
    ASSERT_TRUE(source->halt());
    for (int64 k = 4; k < 7; ++k) {
        ASSERT_TRUE(runBlock(k * kHalyxBusBlock));
        EXPECT_TRUE(sinkIsSilent(0)) << "block " << k;
        EXPECT_TRUE(sinkIsSilent(1)) << "block " << k;
    }
    source->unhalt();
    ASSERT_TRUE(runBlock(7 * kHalyxBusBlock));
    EXPECT_TRUE(sinkCarries(0, 0, 7 * kHalyxBusBlock));
}

TEST_F(DeviceBusBlocks, afterASuspensionTheBussesBindThePortsNewBuffers) {
    buildChain();
    start();
    ASSERT_TRUE(runBlock(0));
    EXPECT_TRUE(sinkCarries(0, 0, 0));

    // The device layer rebinds the ports to new channels while the engine is suspended.
    HalyxBusChannel freshCapture, freshPlayback;
    root->suspend();
    capture(0)->setBuffer(freshCapture.samples);
    playback(0)->setBuffer(freshPlayback.samples);
    root->resume();

    float* fresh[1] = {freshCapture.samples};
    fillIdentityBlock(fresh, 1, 9000, kHalyxBusBlock);
    std::fill(captures[0].samples, captures[0].samples + kHalyxBusBlock, 0.5f);
    ASSERT_TRUE(block());
    bool carries = true;
    for (int32 i = 0; i < kHalyxBusBlock; ++i)
        carries = carries && freshPlayback.samples[i] == identitySample(0, 9000 + i);
    EXPECT_TRUE(carries);
    // The released buffers are not touched any more.
    EXPECT_TRUE(std::all_of(playbacks[0].samples, playbacks[0].samples + kHalyxBusBlock,
                            [](float v) { return v == 0.0f; }));
}

TEST_F(DeviceBusBlocks, anOutputChannelWithoutPinWritesNothingAudible) {
    buildChain();
    output->getPin(1)->disconnectAll();
    start();
    ASSERT_TRUE(runBlock(0));
    EXPECT_TRUE(sinkCarries(0, 0, 0));
    EXPECT_TRUE(sinkIsSilent(1));
    EXPECT_EQ(output->getOutputBuffer(0, ASpeakerProperty(kRight)), output->getScratchBuffer());
}

enum FadeRequest { kNoFade, kFadeIn, kFadeOut, kBothFades };

namespace {

struct FadeCase {
    const char8* what;
    std::vector<FadeRequest> requests; // before each block
    std::vector<FadeRequest> applied;  // the fade each block shows
};

class DeviceBusFades : public DeviceBusBlocks, public testing::WithParamInterface<FadeCase> {};

} // namespace

TEST_P(DeviceBusFades, rampOverOneSubBlockThenHold) {
    const FadeCase& c = GetParam();
    buildChain();
    start();
    const int32 length = output->getSubBlockSize();
    ASSERT_GT(length, 0);
    ASSERT_LT(length, kHalyxBusBlock) << "the hold after the ramp is part of what is checked";
    for (size_t b = 0; b < c.requests.size(); ++b) {
        if (c.requests[b] == kFadeIn || c.requests[b] == kBothFades) output->restartNotify();
        if (c.requests[b] == kFadeOut || c.requests[b] == kBothFades) output->stopNotify();
        // A constant signal shows the gain of every sample.
        std::fill(captures[0].samples, captures[0].samples + kHalyxBusBlock, 1.0f);
        std::fill(captures[1].samples, captures[1].samples + kHalyxBusBlock, -0.5f);
        std::fill(playbacks[0].samples, playbacks[0].samples + kHalyxBusBlock, 0.0f);
        std::fill(playbacks[1].samples, playbacks[1].samples + kHalyxBusBlock, 0.0f);
        ASSERT_TRUE(block());
        for (int32 i = 0; i < kHalyxBusBlock; ++i) {
            const double ramp = std::min(1.0, double(i + 1) / length);
            double gain = 1.0;
            if (c.applied[b] == kFadeIn) gain = ramp;
            if (c.applied[b] == kFadeOut) gain = 1.0 - ramp;
            ASSERT_NEAR(playbacks[0].samples[i], gain, 1e-5) << "block " << b << " sample " << i;
            ASSERT_NEAR(playbacks[1].samples[i], -0.5 * gain, 1e-5) << "block " << b << " sample " << i;
        }
    }
    EXPECT_FALSE(output->isFadeInPending());
    EXPECT_FALSE(output->isFadeOutPending());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DeviceBusFades,
    testing::Values(FadeCase{"fadeIn", {kFadeIn, kNoFade}, {kFadeIn, kNoFade}},
                    FadeCase{"fadeOut", {kFadeOut, kNoFade}, {kFadeOut, kNoFade}},
                    FadeCase{
                        "bothFadeOutFirst", {kBothFades, kNoFade, kNoFade}, {kFadeOut, kFadeIn, kNoFade}},
                    FadeCase{"fadeOutAfterFadeIn", {kFadeIn, kFadeOut}, {kFadeIn, kFadeOut}}),
    [](const testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.what); });

TEST_F(DeviceBusBlocks, aFadeOfABusWithoutBlockFadesSilence) {
    buildChain();
    start();
    ASSERT_TRUE(runBlock(0));
    ASSERT_TRUE(source->halt());
    output->stopNotify();
    ASSERT_TRUE(runBlock(kHalyxBusBlock));
    EXPECT_TRUE(sinkIsSilent(0));
    EXPECT_TRUE(sinkIsSilent(1));
    EXPECT_FALSE(output->isFadeOutPending());
}

TEST_F(DeviceBusBlocks, afterAStopTheFadedOutBlockIsNotPlayedAgain) {
    buildChain();
    start();
    ASSERT_TRUE(runBlock(0));
    // The engine stops as the root stops it: a last, faded-out block, then blocks run no unit.
    output->stopNotify();
    ASSERT_TRUE(runBlock(kHalyxBusBlock));
    EXPECT_FALSE(sinkIsSilent(0));
    EXPECT_EQ(sink[0][size_t(kHalyxBusBlock - 1)], 0.0f);
    root->suspend();
    for (int64 k = 2; k < 5; ++k) {
        EXPECT_FALSE(runBlock(k * kHalyxBusBlock));
        EXPECT_TRUE(sinkIsSilent(0)) << "block " << k;
        EXPECT_TRUE(sinkIsSilent(1)) << "block " << k;
    }
    root->resume();
}

// ---- the click ----

namespace {

class DeviceBusClick : public DeviceBusBlocks {
protected:
    void SetUp() override {
        DeviceBusBlocks::SetUp();
        ASSERT_TRUE(PluxAudioClick::createInstance());
        click = PluxAudioClick::getInstance();
    }
    void TearDown() override {
        PluxAudioClick::deleteInstance();
        DeviceBusBlocks::TearDown();
    }

    // The position the last block's click was rendered at: the transport stands, so the click
    // follows the running clock of the blocks (the process-wide clock, which earlier tests moved
    // on: a case schedules its clicks from here).
    int64 clickPosition() const { return root->getSamplePosition(true); }

    PluxAudioClick* click = nullptr;
};

struct ClickCase {
    const char8* what;
    std::vector<int32> speakers;
    bool enabled;
    bool countIn;
    bool onQueueA;
    float left; // expected gains of channel 0 and 1
    float right;
};

class DeviceBusClickCases : public DeviceBusClick, public testing::WithParamInterface<ClickCase> {};

} // namespace

TEST_P(DeviceBusClickCases, goesIntoTheFirstTwoChannels) {
    const ClickCase& c = GetParam();
    ASpeakerArrangement speakers;
    for (int32 type : c.speakers) speakers.appendSpeaker(type);
    // An output bus that no patcher feeds: only the click sounds.
    auto bus = SharedPtr<PluxOpHalyxOutputBus>::adopt(new PluxOpHalyxOutputBus(String("Click")));
    bus->setArrangements(speakers, speakers);
    for (int32 i = 0; i < bus->countPins(); ++i) bus->getPin(i)->connect(playback(i));
    bus->setClickEnabled(c.enabled);
    bus->setClickGains(0.5f, 0.25f);
    unit->addOperator(bus);
    start();
    root->setCountIn(c.countIn);

    // A click of the test's own with the same events says what the bus should play.
    PluxAudioClick reference;
    const int64 at = clickPosition() + 1000;
    for (PluxAudioClick* each : {click, &reference}) {
        if (c.onQueueA)
            each->scheduleA(at, false);
        else
            each->scheduleB(at, true);
    }
    std::vector<float> heard[3];
    std::vector<float> wanted[2];
    for (int64 k = 0; k < 24; ++k) {
        ASSERT_TRUE(runBlock(k * kHalyxBusBlock));
        for (int32 ch = 0; ch < 3; ++ch)
            heard[ch].insert(heard[ch].end(), sink[size_t(ch)].begin(), sink[size_t(ch)].end());
        std::vector<float> left(kHalyxBusBlock, 0.0f), right(kHalyxBusBlock, 0.0f);
        reference.render(c.countIn, kHalyxBusBlock, clickPosition(), c.left, c.right, left.data(),
                         right.data());
        wanted[0].insert(wanted[0].end(), left.begin(), left.end());
        wanted[1].insert(wanted[1].end(), right.begin(), right.end());
    }
    const std::vector<float> silence(heard[0].size(), 0.0f);
    EXPECT_EQ(heard[0], wanted[0]);
    EXPECT_EQ(heard[1], c.speakers.size() > 1 ? wanted[1] : silence);
    EXPECT_EQ(heard[2], silence);
    // The click sounded at all when it should: the comparison above is not one of silences.
    EXPECT_EQ(heard[0] != silence, c.left != 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, DeviceBusClickCases,
    testing::Values(
        ClickCase{"stereo", {kLeft, kRight}, true, false, false, 0.5f, 0.25f},
        ClickCase{
            "threeChannels", {kLeft, kRight, ASpeakerProperty::kCenter}, true, false, false, 0.5f, 0.25f},
        ClickCase{"monoTakesTheMeanGain", {kLeft}, true, false, false, 0.375f, 0.0f},
        ClickCase{"switchedOff", {kLeft, kRight}, false, false, false, 0.0f, 0.0f},
        ClickCase{"queueADuringCountIn", {kLeft, kRight}, true, true, true, 0.5f, 0.25f},
        ClickCase{"queueAWithoutCountIn", {kLeft, kRight}, true, false, true, 0.0f, 0.0f}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.what); });

TEST_F(DeviceBusClick, offlineTheBussesKeepAwayFromTheDriversBuffers) {
    buildChain();
    output->setClickEnabled(true);
    start();
    ASSERT_TRUE(runBlock(0));
    ASSERT_TRUE(sinkCarries(0, 0, 0));

    // Offline the driver goes on running on its own clock: it fills its capture buffers, plays
    // its playback buffers and clears them after each of its cycles. What the playback buffers
    // hold now stands for that.
    root->setOffline(true);
    root->applyPendingResumes();
    ASSERT_FALSE(root->isSuspended());
    constexpr float kDriversOwn = 0.125f;
    for (HalyxBusChannel& channel : playbacks)
        std::fill(channel.samples, channel.samples + kHalyxBusBlock, kDriversOwn);
    PluxAudioClick reference;
    const int64 at = root->getOfflinePosition() + kHalyxBusBlock + 17;
    click->scheduleB(at, false);
    reference.scheduleB(at, false);
    bool clicked = false;
    for (int64 k = 1; k < 4; ++k) {
        float* buffers[4] = {captures[0].samples, captures[1].samples, captures[2].samples,
                             captures[3].samples};
        fillIdentityBlock(buffers, 4, k * kHalyxBusBlock, kHalyxBusBlock);
        std::vector<float> left(kHalyxBusBlock, 0.0f), right(kHalyxBusBlock, 0.0f);
        reference.render(false, kHalyxBusBlock, root->getOfflinePosition(), 1.0f, 1.0f, left.data(),
                         right.data());
        ASSERT_TRUE(root->processOffline()) << "block " << k;
        // The render runs through the output bus into blocks of its own, which hold the click
        // and nothing of the driver's capture.
        const float* ownLeft = output->getOutputBuffer(0, ASpeakerProperty(kLeft));
        const float* ownRight = output->getOutputBuffer(0, ASpeakerProperty(kRight));
        ASSERT_NE(ownLeft, nullptr);
        ASSERT_NE(ownRight, nullptr);
        EXPECT_EQ(std::vector<float>(ownLeft, ownLeft + kHalyxBusBlock), left) << "block " << k;
        EXPECT_EQ(std::vector<float>(ownRight, ownRight + kHalyxBusBlock), right) << "block " << k;
        clicked = clicked || left != std::vector<float>(kHalyxBusBlock, 0.0f);
        for (int32 port = 0; port < 4; ++port)
            EXPECT_TRUE(std::all_of(playbacks[port].samples, playbacks[port].samples + kHalyxBusBlock,
                                    [](float v) { return v == kDriversOwn; }))
                << "playback " << port << ", block " << k;
    }
    EXPECT_TRUE(clicked);

    // Back in real time the busses play and capture through the driver's buffers again.
    output->setClickEnabled(false);
    root->setOffline(false);
    root->applyPendingResumes();
    for (HalyxBusChannel& channel : playbacks)
        std::fill(channel.samples, channel.samples + kHalyxBusBlock, 0.0f);
    ASSERT_TRUE(runBlock(8 * kHalyxBusBlock));
    EXPECT_TRUE(sinkCarries(0, 0, 8 * kHalyxBusBlock));
    EXPECT_TRUE(sinkCarries(1, 1, 8 * kHalyxBusBlock));
    EXPECT_EQ(output->getOutputBuffer(0, ASpeakerProperty(kLeft)), playbacks[0].samples);
}

TEST_F(DeviceBusClick, afterTheSignalStopsOnlyTheClickIsHeardNeverAnOldBlock) {
    buildChain();
    output->setClickEnabled(true);
    start();
    for (int64 k = 0; k < 3; ++k) ASSERT_TRUE(runBlock(k * kHalyxBusBlock));
    EXPECT_TRUE(sinkCarries(0, 0, 2 * kHalyxBusBlock));

    // The signal stops (its unit no longer runs); one click is scheduled.
    ASSERT_TRUE(source->halt());
    PluxAudioClick reference;
    const int64 at = clickPosition() + 2 * kHalyxBusBlock + 17;
    click->scheduleB(at, false);
    reference.scheduleB(at, false);
    for (int64 k = 3; k < 30; ++k) {
        ASSERT_TRUE(runBlock(k * kHalyxBusBlock));
        std::vector<float> left(kHalyxBusBlock, 0.0f), right(kHalyxBusBlock, 0.0f);
        reference.render(false, kHalyxBusBlock, clickPosition(), 1.0f, 1.0f, left.data(), right.data());
        EXPECT_EQ(sink[0], left) << "block " << k;
        EXPECT_EQ(sink[1], right) << "block " << k;
    }
}
