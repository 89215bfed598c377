// The multitrack device as the channel allocator of track connections: the connection's number
// chooses the mixer's channel kind, numbers without a kind ask the mixer nothing, and a channel
// handed back is removed by the mixer; the processing lock is free again after each call.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/model/project/imixerchannel.h"
#include "tests/audio/device/fakedecksides.h"

#include <gtest/gtest.h>

namespace {

// The mixer side that also notes the removal of the channel it made.
class RemovingMixer : public FakeDeckMixer {
public:
    using FakeDeckMixer::FakeDeckMixer;
    bool removeChannel(CmObject* channel) override {
        log.push_back(channel == made ? "removed" : "removed another");
        return channel == made;
    }
};

// A channel that notes the engine-state refresh it is sent.
class NotedChannel : public PDeviceNode {
public:
    NotedChannel(EventLog& log) : PDeviceNode("Audio 1", u"Audio 1", nullptr), log(log) {}
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(IMixerChannel::kUpdateStateMessage)) log.push_back("update state");
        return PDeviceNode::handleMessage(message);
    }
    EventLog& log;
};

class DeckChannelAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDeckMixerSide(&mixer);
        channel = new NotedChannel(sides.log);
        mixer.made = channel;
        deck = new PluxDeck;
    }
    void TearDown() override {
        deck->release();
        channel->release();
        setDeckMixerSide(&sides.deckMixer);
    }

    DeckSides sides;
    RemovingMixer mixer{sides.log};
    PDeviceNode* channel = nullptr;
    PluxDeck* deck = nullptr;
};

TEST_F(DeckChannelAllocatorTest, theConnectionsNumberChoosesTheMixersChannelKind) {
    IChannelAllocator* allocator = getChannelAllocator(deck);
    ASSERT_EQ(allocator, deck->getChannelAllocator()) << "answered through queryInterface";
    struct Case {
        int32 number;
        const char* asked; // null: the mixer is asked nothing and no channel comes back
    } cases[] = {{1, "create 1"}, {4, "create 2"}, {5, "create 6"}, {6, "create 5"},
                 {7, "create 3"}, {8, "create 4"}, {0, nullptr},    {2, nullptr},
                 {3, nullptr},    {9, nullptr},    {-1, nullptr}};
    for (const Case& c : cases) {
        sides.log.clear();
        allocator->beginAllocation();
        PDeviceNode* got = allocator->allocateChannel(c.number);
        allocator->endAllocation();
        EXPECT_EQ(got, c.asked ? channel : nullptr) << c.number;
        // The channel made inside the bracket refreshes its engine state when the bracket closes.
        const EventLog expected =
            c.asked ? EventLog{c.asked, "channels changed", "update state"} : EventLog{};
        EXPECT_EQ(sides.log, expected) << c.number;
        EXPECT_FALSE(PLUXRecorder::instance()->isProcessingLocked()) << c.number;
    }
}

TEST_F(DeckChannelAllocatorTest, aChannelHandedBackIsRemovedByTheMixer) {
    IChannelAllocator* allocator = getChannelAllocator(deck);
    ASSERT_NE(allocator, nullptr);
    allocator->beginAllocation();
    PDeviceNode* got = allocator->allocateChannel(PluxDeck::kAudioChannel);
    ASSERT_EQ(got, channel);
    sides.log.clear();
    allocator->releaseChannel(got);
    allocator->endAllocation();
    EXPECT_EQ(sides.log, (EventLog{"removed", "channels changed"}))
        << "a channel handed back is not refreshed";
    sides.log.clear();
    allocator->releaseChannel(nullptr);
    EXPECT_TRUE(sides.log.empty()) << "nothing to hand back";
    EXPECT_FALSE(PLUXRecorder::instance()->isProcessingLocked());
}

// A mixer that makes no channel of the kind leaves the connection without one.
TEST_F(DeckChannelAllocatorTest, aMixerThatMakesNothingGivesNoChannel) {
    mixer.made = nullptr;
    EXPECT_EQ(getChannelAllocator(deck)->allocateChannel(PluxDeck::kGroupChannel), nullptr);
    EXPECT_EQ(sides.log, (EventLog{"create 2"})) << "no channel set changed";
}

} // namespace
