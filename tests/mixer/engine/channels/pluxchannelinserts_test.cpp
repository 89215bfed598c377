// The insert rack while recording with delay compensation (inserts above the latency limit are
// suspended, and resumed afterwards), the description of what feeds the channel's input bus and
// its inserts' side chains, and counting the slots of a rack.
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "tests/mixer/engine/channelwiringtesting.h"

#include <string>
#include <vector>

namespace {

// A plug-in stand-in with a latency and auxiliary inputs (one side-chain bus each).
class LatencyEffect : public PluxOpEffect {
public:
    explicit LatencyEffect(int32 latency, int32 auxiliaryInputs = 0)
        : PluxOpEffect(String("Effect")), latency(latency) {
        // Bus 0 is the main input and each auxiliary input adds one more bus after it, so
        // LatencyEffect(0, 1) has two input busses. The loop below runs to auxiliaryInputs
        // inclusive to give every one of them a stereo arrangement.
        setInputBusCount(1 + auxiliaryInputs);
        for (int32 b = 0; b <= auxiliaryInputs; ++b)
            setInputArrangement(b, ASpeakerArrangement::ofChannels(2));
        setOutputArrangement(0, ASpeakerArrangement::ofChannels(2));
    }
    int32 latency;

protected:
    int32 queryPluginLatency() override { return latency; }
    // Reports the operator's own bus count, so the plug-in side and the operator agree on how many
    // inputs exist.
    int32 countPluginInputBusses() override { return countInputBusses(); }
    // Must match the constructor's layout: every bus after the main one counts as a side chain.
    bool isAuxiliaryInput(int32 index) override { return index > 0; }
};

class ChannelInserts : public WiringTest {
protected:
    WiredChannel* channelWithInserts(int32 count) {
        ChannelSetup setup;
        setup.insertCount = count;
        setup.preInsertCount = count;
        return adopt(new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                                      PLUXBusValue::kKindGroupOutput, setup));
    }
    static APluginSlot* insertOf(PLUXChannel* channel, int32 index) {
        // The cast is unchecked, so the index has to name a slot that the setup's insertCount
        // created.
        return static_cast<APluginSlot*>(channel->getInsertFolder()->getSlot(index));
    }
    // The slot holds the effect (its own reference); the slot is switched on or off.
    static void load(APluginSlot* slot, PluxOpEffect* effect, bool on) {
        // The slot has to take its reference before the release below drops the one from new.
        // Tests may keep using the raw effect pointer afterwards only while the slot still holds
        // it.
        slot->setEffectOperator(effect);
        effect->release();
        slot->getOnValue()->setValue(on ? 1 : 0);
    }
};

TEST_F(ChannelInserts, recordingSuspendsOnlySwitchedOnInsertsAboveTheLimitAndResumesAllAfterwards) {
    auto* channel = channelWithInserts(5);
    // 1024 and 1025 sit on either side of the first row's limit: a latency equal to the limit is
    // allowed, one sample more is not.
    load(insertOf(channel, 0), new LatencyEffect(1024), true);
    load(insertOf(channel, 1), new LatencyEffect(1025), true);
    load(insertOf(channel, 2), new LatencyEffect(4096), false);
    load(insertOf(channel, 3), new LatencyEffect(0), true);
    // Slot 4 holds no effect; slot 3 was suspended before recording started.
    insertOf(channel, 3)->setSuspended(true);

    struct Case {
        const char* what;
        bool on;
        int32 maximum;
        bool suspended[5];
    };
    // The rows share one channel and depend on their order, since each starts from the suspensions
    // the previous one left. Slot 3 has latency 0, so in the first row it is suspended only
    // because of the call above. The second row clears it, and the limit of -1 suspends it again
    // because 0 > -1. Slot 2 is switched off and stays running despite its 4096.
    const Case cases[] = {
        {"on at 1024: only the insert above it", true, 1024, {false, true, false, true, false}},
        {"off: every suspended insert resumes, whatever the limit",
         false,
         99999,
         {false, false, false, false, false}},
        {"on at -1: every switched-on insert with an effect", true, -1, {true, true, false, true, false}},
        {"off again", false, 0, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        channel->constrainLatency(c.on, c.maximum);
        for (int32 i = 0; i < 5; ++i)
            EXPECT_EQ(insertOf(channel, i)->isSuspended(), c.suspended[i]) << "slot " << i;
        expectEngineResumed();
    }
    // A channel without inserts has nothing to suspend.
    auto* bare = adopt(new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                                        PLUXBusValue::kKindGroupOutput));
    // There is no expectation here: the calls only have to return without an insert to work on.
    bare->constrainLatency(true, 0);
    bare->constrainLatency(false, 0);
}

TEST_F(ChannelInserts, theSideChainDescriptionNamesTheFedBussesFromZero) {
    auto* channel = channelWithInserts(3);
    auto* feeder = adopt(new WiredChannel(PLUXChannel::kKindGroup, PLUXBusValue::kKindGroupInput,
                                          PLUXBusValue::kKindGroupOutput));
    EXPECT_EQ(channel->getSideChainBusses(), nullptr) << "nothing routed anywhere";

    // One auxiliary input each, so creating the side chains has to yield exactly one bus per
    // effect.
    auto* first = new LatencyEffect(0, 1);
    auto* third = new LatencyEffect(0, 1);
    ASSERT_EQ(first->createSideChainBusses(), 1);
    ASSERT_EQ(third->createSideChainBusses(), 1);
    // Slot 1 stays empty on purpose: the key "Slot2" then shows that the number is the slot's
    // position in the rack, not a count of loaded effects.
    load(insertOf(channel, 0), first, true);
    load(insertOf(channel, 2), third, true);
    EXPECT_EQ(channel->getSideChainBusses(), nullptr) << "side chains that nothing feeds";

    PluxOpBus* in = addBus("Group In", PLUXBusValue::kBusGroup);
    channel->setInputBusOperator(in);
    struct Case {
        const char* what;
        PluxOpBus* fed;
        const char* key;
    };
    const Case cases[] = {
        {"the input bus", in, "InputBus"},
        {"the first side chain of the first insert", first->getSideChainBusAt(0), "Slot0 SideChain0"},
        {"the first side chain of the third insert", third->getSideChainBusAt(0), "Slot2 SideChain0"},
    };
    const char* keys[] = {"InputBus", "Slot0 SideChain0", "Slot2 SideChain0"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Routing the feeder's output to a bus is what makes that bus count as fed.
        feeder->setOutputBusOperator(c.fed);
        FAttributes* description = channel->getSideChainBusses();
        ASSERT_NE(description, nullptr);
        // Checks all three keys in each row, so a description that also names an unfed bus fails.
        // The std::string compares text instead of pointers.
        for (const char* key : keys) EXPECT_EQ(description->contains(key), std::string(key) == c.key) << key;
        // The caller owns the returned description and has to release it.
        description->release();
        // Unroutes the feeder so that the next row starts with nothing fed.
        feeder->setOutputBusOperator(nullptr);
    }
    channel->setInputBusOperator(nullptr);
    expectEngineResumed();
}

TEST_F(ChannelInserts, countingSlotsAsksThePredicateOfEverySlot) {
    auto* channel = channelWithInserts(4);
    // No effects are loaded; the on value alone decides what isOn answers.
    insertOf(channel, 1)->getOnValue()->setValue(1);
    insertOf(channel, 3)->getOnValue()->setValue(1);
    auto isOn = [](ASlot* slot, void*) { return static_cast<APluginSlot*>(slot)->isOn(); };
    // Captures nothing; the threshold arrives through the context pointer, which must point to an
    // int32.
    auto indexAtLeast = [](ASlot* slot, void* context) {
        return slot->getIndex() >= *static_cast<int32*>(context);
    };
    // With a threshold of 1, slots 1, 2 and 3 of the four match, which gives 3.
    int32 from = 1;
    EXPECT_EQ(PLUXChannel::countSlotsWhere(channel->getInsertFolder(), isOn), 2);
    EXPECT_EQ(PLUXChannel::countSlotsWhere(channel->getInsertFolder(), indexAtLeast, &from), 3);
    // A missing folder counts as zero slots.
    EXPECT_EQ(PLUXChannel::countSlotsWhere(nullptr, isOn), 0);
}

} // namespace
