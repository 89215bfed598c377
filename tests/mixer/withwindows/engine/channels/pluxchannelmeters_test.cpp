// The channel's meters on a built channel with known peaks: the peaks are put into the process
// channel's splitters as the block thread would, and the millisecond tick is the test clock, so
// every pass sees exactly the time the test gives it.
//
// What is checked: a reading waits for its display time (the tap's latency after the read); the
// meter tap follows "vuSelect"; a held level decays by 2.0 per second; passes closer than 25 ms
// publish nothing; the maxima with and without hold; the clip threshold of input channels; a
// clip between two passes is not lost; the peak hold rests after a "clip" edit; an engine timer
// that waits for its start shows silence; a channel without a process channel shows nothing.
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/mixer/engine/channelwiringtesting.h"
#include "tests/support/ui/ucontrollertestclock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Raises a splitter's peak as its block does (the block thread's write is protected).
struct PeakWriter : PluxOpChannelVuSplitter {
    static void raise(PluxOpChannelVuSplitter* splitter, int32 channel, float peak) {
        (splitter->*(&PeakWriter::storePeak))(channel, peak);
    }
};

// A source that writes one constant level per channel into every block.
class ConstantSource : public PluxOperator {
public:
    explicit ConstantSource(const ASpeakerArrangement& speakers, std::vector<float> levels)
        : PluxOperator(String("constant source")), levels(std::move(levels)) {
        setOutputArrangement(0, speakers);
    }
    bool process() override {
        float* const* outputs = getOutputBuffers(0);
        if (!outputs) return false;
        for (int32 k = 0; k < getOutputChannelCount() && k < static_cast<int32>(levels.size()); ++k)
            if (outputs[k] && outputs[k] != getSilenceBuffer())
                std::fill(outputs[k], outputs[k] + getBlockSize(), levels[static_cast<size_t>(k)]);
        return true;
    }

private:
    std::vector<float> levels;
};

float levelOf(UValue* value) {
    return value ? static_cast<UFloatValue*>(value)->getValueFloat() : -1.f;
}

class ChannelMetersTest : public WiringTest {
protected:
    void SetUp() override {
        WiringTest::SetUp();
        clock = std::make_unique<ScopedTestClock>(100000);
    }
    void TearDown() override {
        channel.reset();
        clock.reset();
        WiringTest::TearDown();
    }

    // A stereo channel of a kind, metering at the output (the tap a new channel has), with the
    // tapped splitter's latency in samples at 48 kHz.
    PLUXChannel* make(int32 kind, int32 latencySamples = 0) {
        channel.reset(new WiredChannel(kind, PLUXBusValue::kKindNothing, PLUXBusValue::kKindNothing));
        process = channel->getProcessChannel();
        process->setSampleRate(48000.0);
        const ASpeakerArrangement stereo = ASpeakerArrangement::ofChannels(2);
        PluxOpChannelVuSplitter* const* list = splitters();
        for (int32 s = 0; s < 3; ++s) {
            list[s]->setArrangements(stereo, stereo);
            list[s]->updateLatency(latencySamples);
        }
        // The channel knows the four meter positions, and the peak hold's rest after the reset
        // that building does is over.
        channel->getVuSelectValue()->setMax(3);
        selectTap(1);
        TestClock::advance(300);
        return channel.get();
    }
    PluxOpChannelVuSplitter* const* splitters() {
        all[0] = process->getInputSplitter();
        all[1] = process->getPostSplitter();
        all[2] = process->getOutputSplitter();
        return all;
    }
    // "vuSelect" edited as a control edits it.
    void selectTap(int32 value) {
        channel->getValueById(PLUXChannel::kIdVuSelect)->setValueWith(value, true);
    }
    void raise(float left, float right) {
        PluxOpChannelVuSplitter* splitter = nullptr;
        switch (process->getSplitterTap()) {
        case PluxProcessChannel::kInputTap:
            splitter = process->getInputSplitter();
            break;
        case PluxProcessChannel::kPostFaderTap:
            splitter = process->getPostSplitter();
            break;
        default:
            splitter = process->getOutputSplitter();
            break;
        }
        PeakWriter::raise(splitter, 0, left);
        PeakWriter::raise(splitter, 1, right);
    }
    void pass(uint32 afterMs, bool hold = true) {
        TestClock::advance(afterMs);
        channel->updateMeters(hold);
    }
    float level(int32 i) { return levelOf(channel->getChannelMeterValue()->getMeter(i)); }
    float maximum(int32 i) { return levelOf(channel->getChannelMeterValue()->getMeterMax(i)); }
    float overall() { return levelOf(channel->getAllMeterLevelValue()); }
    float overallMax() { return levelOf(channel->getAllMeterMaxLevelValue()); }
    float peakHold() { return levelOf(channel->getPeakLevelValue()); }
    bool clipped() { return channel->getClipFlagValue()->getValue() != 0; }

    std::unique_ptr<ScopedTestClock> clock;
    std::unique_ptr<PLUXChannel, void (*)(PLUXChannel*)> channel{nullptr,
                                                                 [](PLUXChannel* c) { c->release(); }};
    PluxProcessChannel* process = nullptr;
    PluxOpChannelVuSplitter* all[3] = {};
};

TEST_F(ChannelMetersTest, theMeterCountFollowsTheArrangementAtTheTap) {
    make(PLUXChannel::kKindAudio);
    EXPECT_EQ(channel->getMeterCount(), 2);
    EXPECT_EQ(channel->getChannelMeterValue()->count(), 2);
    const ASpeakerArrangement mono = ASpeakerArrangement::ofChannels(1);
    process->getInputSplitter()->setArrangements(mono, mono);
    selectTap(0);
    EXPECT_EQ(channel->getMeterCount(), 1);
    EXPECT_EQ(channel->getChannelMeterValue()->count(), 1);
}

TEST_F(ChannelMetersTest, aReadingShowsOnlyOnceItsDisplayTimeHasCome) {
    make(PLUXChannel::kKindAudio, 4800); // 100 ms at 48 kHz
    pass(0);
    raise(0.5f, 0.25f);
    pass(30); // read at t, shown at t + 100 ms
    EXPECT_EQ(level(0), 0.f);
    pass(40);
    EXPECT_EQ(level(0), 0.f) << "40 ms after the read";
    pass(40);
    EXPECT_EQ(level(0), 0.f) << "80 ms after the read";
    pass(30);
    EXPECT_FLOAT_EQ(level(0), 0.5f) << "110 ms after the read";
    EXPECT_FLOAT_EQ(level(1), 0.25f);
    EXPECT_FLOAT_EQ(overall(), 0.5f);
}

TEST_F(ChannelMetersTest, theTapFollowsTheMeterSelection) {
    make(PLUXChannel::kKindAudio);
    struct Case {
        int32 select;
        int32 tap;
        float shown; // the peak put into the tapped splitter
    };
    // The three splitters carry different peaks; the selection decides which one is read.
    const float peaks[3] = {0.1f, 0.2f, 0.3f}; // input, post-fader, output
    const Case cases[] = {
        {0, PluxProcessChannel::kInputTap, 0.1f},
        {1, PluxProcessChannel::kOutputTap, 0.3f},
        {2, PluxProcessChannel::kPostFaderTap, 0.2f},
        {3, PluxProcessChannel::kOutputTap, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        selectTap(c.select);
        EXPECT_EQ(process->getSplitterTap(), c.tap);
        channel->resetMeters(true, true);
        pass(2000); // the held level of the previous case has decayed to 0
        PluxOpChannelVuSplitter* const* list = splitters();
        for (int32 s = 0; s < 3; ++s) {
            PeakWriter::raise(list[s], 0, peaks[s]);
            PeakWriter::raise(list[s], 1, peaks[s]);
        }
        pass(30);
        EXPECT_FLOAT_EQ(level(0), c.shown);
    }
}

TEST_F(ChannelMetersTest, aHeldLevelDecaysByTwoPerSecond) {
    make(PLUXChannel::kKindAudio);
    pass(0);
    raise(0.8f, 0.8f);
    pass(30);
    EXPECT_FLOAT_EQ(level(0), 0.8f);
    pass(100);
    EXPECT_FLOAT_EQ(level(0), 0.8f * 0.8f) << "0.2 lost in 100 ms";
    raise(0.7f, 0.f);
    pass(100);
    EXPECT_FLOAT_EQ(level(0), 0.7f) << "a new peak above the decayed level";
    EXPECT_FLOAT_EQ(level(1), 0.64f * 0.8f);
    pass(600);
    EXPECT_EQ(level(0), 0.f) << "nothing left after half a second and more";
}

TEST_F(ChannelMetersTest, passesCloserThanTwentyFiveMillisecondsPublishOnce) {
    make(PLUXChannel::kKindAudio);
    pass(0);
    raise(0.5f, 0.5f);
    pass(30);
    EXPECT_FLOAT_EQ(level(0), 0.5f);
    raise(0.9f, 0.9f);
    pass(10);
    EXPECT_FLOAT_EQ(level(0), 0.5f) << "10 ms after the last pass: nothing published";
    EXPECT_FLOAT_EQ(process->getOutputSplitter()->getPeakValue(0), 0.9f) << "and nothing read";
    pass(15);
    EXPECT_FLOAT_EQ(level(0), 0.9f);
}

TEST_F(ChannelMetersTest, maximaWithAndWithoutHold) {
    make(PLUXChannel::kKindAudio);
    pass(0);
    raise(0.6f, 0.3f);
    pass(30);
    raise(0.2f, 0.1f);
    pass(500);
    EXPECT_FLOAT_EQ(level(0), 0.2f);
    EXPECT_FLOAT_EQ(maximum(0), 0.6f) << "held";
    EXPECT_FLOAT_EQ(overallMax(), 0.6f);
    raise(0.3f, 0.1f);
    pass(30, false);
    EXPECT_EQ(maximum(0), 0.f) << "hold off: the maxima return to 0";
    EXPECT_EQ(maximum(1), 0.f);
    EXPECT_EQ(overallMax(), 0.f);
}

TEST_F(ChannelMetersTest, theClipThresholdOfInputChannelsIsJustBelowFullScale) {
    struct Case {
        int32 kind;
        float peak;
        bool clips;
    };
    const Case cases[] = {
        {PLUXChannel::kKindInput, 1.0f, true},         {PLUXChannel::kKindAudio, 1.0f, false},
        {PLUXChannel::kKindOutput, 1.0f, false},       {PLUXChannel::kKindAudio, 1.0000001f, true},
        {PLUXChannel::kKindInput, 0.99999994f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " peak " << c.peak);
        make(c.kind);
        pass(0);
        raise(c.peak, 0.f);
        pass(30);
        EXPECT_EQ(clipped(), c.clips);
        EXPECT_FLOAT_EQ(peakHold(), c.peak);
    }
}

TEST_F(ChannelMetersTest, oneClippingBlockBetweenTwoReadsLightsTheClip) {
    make(PLUXChannel::kKindAudio);
    pass(0);
    // Blocks between two passes: one clips, the later ones are quiet.
    raise(1.5f, 0.f);
    raise(0.1f, 0.f);
    raise(0.1f, 0.f);
    pass(30);
    EXPECT_TRUE(clipped());
    EXPECT_FLOAT_EQ(peakHold(), 1.5f);
}

TEST_F(ChannelMetersTest, thePeakHoldRestsAfterAClipEdit) {
    make(PLUXChannel::kKindAudio);
    pass(0);
    raise(1.5f, 0.f);
    pass(30);
    ASSERT_TRUE(clipped());
    channel->clearModified();
    channel->getValueById(PLUXChannel::kIdClip)->setValueWith(1, true);
    EXPECT_FALSE(clipped()) << "the edit clears the indicator";
    EXPECT_EQ(peakHold(), 0.f);
    EXPECT_FALSE(channel->isModified()) << "a clip reset is no change of the project";
    raise(1.2f, 0.f);
    pass(100);
    EXPECT_FLOAT_EQ(level(0), 1.2f);
    EXPECT_EQ(peakHold(), 0.f) << "100 ms after the edit";
    EXPECT_FALSE(clipped());
    raise(1.1f, 0.f);
    pass(200); // 300 ms after the edit
    EXPECT_GT(peakHold(), 1.f);
    EXPECT_TRUE(clipped());
}

// While the engine's time stands still (waiting for its start) or after the timer reported a
// break (a locked clock that lost its lock), what is queued was not heard: the meters show 0.
TEST_F(ChannelMetersTest, anEngineTimerThatWaitsOrBreaksShowsSilence) {
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(timer, nullptr);
    struct Case {
        const char* what;
        void (*stop)(PluxProcessTimer& timer);
        void (*restart)(PluxProcessTimer& timer);
    };
    const Case cases[] = {
        {"waiting for its start", [](PluxProcessTimer& t) { t.setStartTime(1e9, 0.0); },
         [](PluxProcessTimer& t) { t.clearLock(); }},
        {"a break",
         [](PluxProcessTimer& t) {
             // Locked at a start instant, then the driver's position jumps.
             t.setStartTime(0.0, 0.0);
             t.advance(1000, 0, 256);
             ASSERT_TRUE(t.isLocked());
             t.advance(2000, 1024, 256);
             ASSERT_TRUE(t.isSyncLost());
         },
         [](PluxProcessTimer& t) {
             t.takeSyncLost();
             t.clearLock();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(PLUXChannel::kKindAudio);
        pass(0);
        raise(0.5f, 0.5f);
        pass(30);
        ASSERT_FLOAT_EQ(level(0), 0.5f);
        c.stop(*timer);
        raise(0.5f, 0.5f);
        pass(30);
        EXPECT_EQ(level(0), 0.f);
        EXPECT_EQ(overall(), 0.f);
        c.restart(*timer);
        raise(0.5f, 0.5f);
        pass(30);
        EXPECT_FLOAT_EQ(level(0), 0.5f);
    }
}

TEST_F(ChannelMetersTest, aChannelWithoutProcessChannelShowsNoChange) {
    auto* plain = new PLUXChannel("Plain", nullptr, nullptr, 1);
    plain->refreshMeterCount();
    EXPECT_EQ(plain->getMeterCount(), 0);
    TestClock::advance(100);
    plain->updateMeters(true);
    EXPECT_EQ(plain->getChannelMeterValue()->count(), 0);
    EXPECT_EQ(levelOf(plain->getAllMeterLevelValue()), 0.f);
    plain->release();
}

TEST_F(ChannelMetersTest, resetKeepsOrClearsLevelsAndPeak) {
    struct Case {
        bool levels, peak;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << c.levels << " peak " << c.peak);
        make(PLUXChannel::kKindAudio);
        pass(0);
        raise(1.5f, 0.4f);
        pass(30);
        const double restBefore = channel->getPeakHoldTime();
        channel->resetMeters(c.levels, c.peak);
        EXPECT_EQ(maximum(0), 0.f);
        EXPECT_EQ(overallMax(), 0.f);
        EXPECT_EQ(level(0) == 0.f, c.levels);
        EXPECT_EQ(peakHold() == 0.f, c.peak);
        EXPECT_EQ(clipped(), !c.peak);
        EXPECT_EQ(channel->getPeakHoldTime() > restBefore, c.peak) << "the peak hold rests";
    }
}

// The signal itself through the channel: a constant source, the fader at gain g, blocks run
// offline. Meter position 0 reads the input's peak, every other position the peak times g.
TEST_F(ChannelMetersTest, theMeterPositionsReadTheInputPeakOrThePeakTimesTheFader) {
    FakeDeviceSide device;
    device.blockSize = 256;
    device.sampleRate = 48000.0;
    FakeMixerSide engineMixer;
    ScopedEngineSides sides(&device, &engineMixer);
    make(PLUXChannel::kKindAudio);
    splitters();
    const ASpeakerArrangement stereo = ASpeakerArrangement::ofChannels(2);
    const float input[2] = {0.5f, 0.25f};
    channel->setSourceOperator(new ConstantSource(stereo, {input[0], input[1]}));
    // The fader's signal goes on to a bus that a unit after the channel runs, as a routed
    // channel's does.
    auto* busses = new TestProcessUnit(String("busses"));
    root->addChild(busses);
    busses->release();
    auto* out = new PluxOpBus(String("Out"), PLUXBusValue::kBusGroup);
    out->setArrangements(stereo, stereo);
    busses->addOperator(out);
    out->release();
    busses->addInputUnit(process);
    // The unit goes before the channel does, whatever the test's outcome.
    struct Leave {
        PluxProcessRoot* root;
        TestProcessUnit* unit;
        PluxProcessUnit* input;
        ~Leave() {
            root->setOffline(false);
            root->suspend();
            unit->removeInputUnit(input);
            root->removeChild(unit);
            root->scheduleResume();
        }
    } leave{root, busses, process};
    channel->setOutputBusOperator(out);
    root->setOffline(true);
    startTestEngine(*root);
    channel->getVolumeValue()->setValueWith(20000, true);
    const float g = channel->getVolumeValue()->getGain();
    ASSERT_LT(g, 0.9f);
    ASSERT_GT(g, 0.f);
    root->applyPendingResumes();

    struct Case {
        int32 position;
        bool afterFader;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(c.position);
        selectTap(c.position);
        root->applyPendingResumes();
        // The fader's ramp is over and no splitter keeps a peak of an earlier block: the block
        // read next holds the gain.
        ASSERT_TRUE(root->processOffline());
        for (PluxOpChannelVuSplitter* splitter : {all[0], all[1], all[2]})
            for (int32 i = 0; i < 2; ++i) splitter->takePeakValue(i);
        ASSERT_TRUE(root->processOffline());
        pass(2000); // the held level of the case before has decayed to 0
        for (int32 i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(level(i), c.afterFader ? input[i] * g : input[i]);
        }
    }
}

} // namespace
