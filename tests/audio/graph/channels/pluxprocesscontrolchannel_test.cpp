/*
 * Builds a process channel that mixes a second feed, arriving on its merger bus, into its own
 * input, and checks what reaches the output bus. The fixture class overrides the factory method
 * that the shared build step calls, so a test adjusts setup first, then builds, and only then can
 * reach the merger. The audio tests go on to start the engine and run blocks offline; patcher
 * order, entry choice and copies are checked without running a block. Track levels of 1 and 2 and
 * feeds in binary fractions keep the expected sums exact, so floats are compared for equality.
 */
#include "sequencer/audio/graph/channels/pluxprocesscontrolchannel.h"

#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/audio/graph/operators/pluxopchannelmerger.h"
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "tests/audio/graph/channeltesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace channeltesting;

namespace {

class ControlChannelTest : public ChannelGraphTest {
protected:
    PluxProcessChannel* makeChannel() override { return new PluxProcessControlChannel(setup); }

    // The cast holds because build stores what makeChannel returned. Before build the channel is
    // null, so the result is null too.
    PluxProcessControlChannel* control() const { return static_cast<PluxProcessControlChannel*>(channel); }
    // A unit of its own that routes levels into the merger bus (the talkback and listen paths).
    TestProcessUnit* feedMerger(const std::vector<float>& levels) {
        TestProcessUnit* from = unit("talkback");
        // Needs build first: the merger is fetched from the channel.
        feed(control()->getListenMerger()->getMergerBus(), from, levels);
        return from;
    }
    bool hasInputUnit(PluxProcessUnit* unit) const {
        for (int32 i = 0; i < channel->countInputUnits(); ++i)
            if (channel->getInputUnit(i) == unit) return true;
        return false;
    }
};

TEST_F(ControlChannelTest, theMergerPatcherFollowsTheInputSplitterAndTheBuiltInProcessorsAreLeftOut) {
    // The test keeps its own reference to each processor until build has run, then drops them all.
    std::vector<PluxOperator*> processors;
    for (const char* name : {"filter", "eq", "compressor"})
        processors.push_back(new PluxOpDelay(String(name), kStereo, 0, 256));
    setup.inputFilter = processors[0];
    setup.equalizer = processors[1];
    setup.compressor = processors[2];
    setup.hasListen = true;
    build();
    for (PluxOperator* op : processors) op->release();

    std::vector<std::string> names;
    for (PluxOpPatcher* p = channel->getFirstPatcher(); p; p = p->getNext())
        names.push_back(p->getName().text8());
    // The filter, equalizer and compressor given in setup add no name here, and the merger sits
    // between the input splitter and the pre splitter.
    const std::vector<std::string> expected = {"input splitter patcher", "merger patcher",
                                               "pre splitter patcher", "post splitter patcher",
                                               "main output patcher"};
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(channel->hasListenTaps());
    ASSERT_NE(control()->getMergerPatcher(), nullptr);
    EXPECT_EQ(control()->getMergerPatcher()->getInnerOperator(), control()->getListenMerger());
    EXPECT_EQ(control()->getListenMerger()->getName().text8(), std::string("listen/talkback merger"));
    // The merger took the chain's speakers, its merger bus with it.
    const ASpeakerArrangement* busSpeakers =
        control()->getListenMerger()->getMergerBus()->getInputArrangement(0);
    ASSERT_NE(busSpeakers, nullptr);
    EXPECT_EQ(*busSpeakers, kStereo);
}

TEST_F(ControlChannelTest, whatIsRoutedToTheMergerBusJoinsTheChannelsOwnInput) {
    build();
    TestProcessUnit* talkback = feedMerger({0.25f, 0.5f});
    start();
    run(2);
    // The feeding unit runs first: the merger bus is one of the channel's inputs.
    EXPECT_TRUE(hasInputUnit(talkback));
    // Track plus feed: 1 + 0.25 on the left, 2 + 0.5 on the right.
    EXPECT_EQ(took(out, 0), 1.25f);
    EXPECT_EQ(took(out, 1), 2.5f);
    // After the fader like the channel's own input.
    channel->setGain(0.5f);
    run(2);
    // (1 + 0.25) * 0.5 = 0.625. A feed joined behind the fader would give 0.5 + 0.25 = 0.75
    // instead.
    EXPECT_EQ(took(out, 0), 0.625f);
    EXPECT_EQ(took(out, 1), 1.25f);
}

// The merger bus may sound while the channel's own source is silent: the monitoring output is
// never skipped.
TEST_F(ControlChannelTest, aSilentSourceDoesNotSilenceTheMergerBus) {
    // The switch is process-wide; the guard's destructor turns it off again, so later tests do not
    // inherit it.
    const ScopedSilenceSkipping skipping(true);
    build();
    track->setLevel(0, 0.0f);
    track->setLevel(1, 0.0f);
    feedMerger({0.25f, 0.5f});
    start();
    // Runs past the tail, so that a channel which skips on a silent source would have stopped by
    // the last block.
    run(channel->getTailBlocks() + 4);
    // The first runner belongs to the output bus, as build makes that bus first. Its result is
    // checked because took reports 0 for a bus that took nothing.
    EXPECT_TRUE(runners[0]->lastResult());
    EXPECT_EQ(took(out, 0), 0.25f);
    EXPECT_EQ(took(out, 1), 0.5f);
}

TEST_F(ControlChannelTest, theClickGoesThroughTheMergerNotTheDeviceOutputBus) {
    // The click is a single shared instance: it has to exist before it is scheduled below, and it
    // is deleted at the end of the test.
    ASSERT_TRUE(PluxAudioClick::createInstance());
    build();
    auto* device = new PluxOpHalyxOutputBus(String("Stereo Out"), false);
    device->setArrangements(kStereo, kStereo);
    // The device bus is the channel's output while the click is switched on, so a click handed to
    // the output bus would show up on it.
    channel->setOutputBusOperator(device);
    channel->setClickEnabled(true);
    channel->setClickGains(0.5f, 0.25f);
    PluxOpChannelMerger* merger = control()->getListenMerger();
    EXPECT_TRUE(merger->isClickEnabled());
    EXPECT_EQ(merger->getClickLeftGain(), 0.5f);
    EXPECT_EQ(merger->getClickRightGain(), 0.25f);
    EXPECT_FALSE(device->isClickEnabled());
    // The channel goes back to the fixture's bus before the test drops the device bus, and the
    // blocks below are read from there.
    channel->setOutputBusOperator(out);
    device->release();

    // The merger's click reaches the channel's output bus.
    start();
    run(1);
    ASSERT_TRUE(PluxAudioClick::getInstance()->scheduleB(0, false));
    run(1);
    bool heard = false;
    // The left track is a constant 1, so a sample with another value can only come from the click.
    for (int32 i = 0; i < kBlock; ++i) heard |= channel_(out, 0, i) != 1.0f;
    EXPECT_TRUE(heard);
    channel->setClickEnabled(false);
    EXPECT_FALSE(merger->isClickEnabled());
    PluxAudioClick::deleteInstance();
}

TEST_F(ControlChannelTest, theMetersStayOnTheOutputSplitterWhateverTapIsAskedFor) {
    build();
    start();
    channel->setGain(0.5f);
    // Past the fader's ramp, its peaks read.
    run(2);
    float ramp[2];
    // Takes the peaks gathered during the ramp and discards them, so that the loop reads blocks at
    // the settled gain only.
    channel->takeMeterPeaks(ramp, 2);
    for (int32 mode : {PluxProcessChannel::kNoTap, PluxProcessChannel::kInputTap,
                       PluxProcessChannel::kPostFaderTap, PluxProcessChannel::kOutputTap}) {
        SCOPED_TRACE(mode);
        channel->selectSplitterTap(mode);
        run(1);
        EXPECT_EQ(channel->getSplitterTap(), PluxProcessChannel::kOutputTap);
        // No peak is negative, so a value left unwritten cannot pass for a reading.
        float peaks[2] = {-1.0f, -1.0f};
        ASSERT_EQ(channel->takeMeterPeaks(peaks, 2), 2);
        // Levels 1 and 2 at gain 0.5 give peaks 0.5 and 1, the same for each tap asked for.
        EXPECT_EQ(peaks[0], 0.5f);
        EXPECT_EQ(peaks[1], 1.0f);
    }
}

TEST_F(ControlChannelTest, theEntryIsTheAlternativeOperatorOnlyInEntryModeOne) {
    build();
    // The main output patcher serves as the alternative only because it is a patcher other than
    // the merger's.
    PluxOperator* alternative = control()->getMainOutputPatcher();
    PluxOperator* merger = control()->getMergerPatcher();
    struct EntryCase {
        bool alternativeSet;
        int32 mode;
        PluxOperator* entry;
    };
    // Both conditions are needed: mode 1 without an alternative, or an alternative in mode 0 or 2,
    // still enters at the merger.
    const std::vector<EntryCase> cases = {
        {false, 0, merger}, {false, 1, merger}, {true, 0, merger}, {true, 1, alternative}, {true, 2, merger},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.alternativeSet) + " " + std::to_string(c.mode));
        control()->setAlternativeEntry(c.alternativeSet ? alternative : nullptr);
        control()->setEntryMode(c.mode);
        EXPECT_EQ(channel->getEntryPatcher(), c.entry);
    }
    control()->setAlternativeEntry(nullptr);
}

TEST_F(ControlChannelTest, copiesAndTheRegisteredCreatorHoldNoMerger) {
    build();
    // Both entry settings are made before cloning, so the copy shows which one carries over: the
    // mode does, the alternative does not.
    control()->setEntryMode(1);
    control()->setAlternativeEntry(control()->getMainOutputPatcher());
    auto* copy = static_cast<PluxProcessControlChannel*>(channel->clone());
    ASSERT_TRUE(copy->isTypeOf("PluxProcessControlChannel"));
    EXPECT_EQ(copy->getListenMerger(), nullptr);
    EXPECT_EQ(copy->getFirstPatcher(), nullptr);
    EXPECT_EQ(copy->getEntryPatcher(), nullptr);
    EXPECT_EQ(copy->getEntryMode(), 1);
    // Nothing to switch without a merger.
    copy->setClickEnabled(true);
    copy->setClickGains(0.5f, 0.5f);
    copy->release();
    // Switching the click on the copy must not reach the merger of the channel it was cloned from.
    EXPECT_FALSE(control()->getListenMerger()->isClickEnabled());
    control()->setAlternativeEntry(nullptr);

    // Adopt takes over the reference that came with the new object, so there is no release call
    // here.
    auto made = SharedPtr<CmObject>::adopt(
        castToCmObject(ClassFactory::instance()->createInstance("PluxProcessControlChannel")));
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->isTypeOf("PluxProcessChannel"));
    EXPECT_EQ(static_cast<PluxProcessControlChannel*>(made.get())->getMergerPatcher(), nullptr);
}

} // namespace
