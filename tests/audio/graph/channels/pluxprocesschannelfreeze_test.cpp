// A frozen channel: its freeze player stands in for the track and every operator in front of
// the freeze patcher, and unfreezing gives the track back.
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "tests/audio/graph/channeltesting.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace channeltesting;

// A player whose block is a constant 0.25 on every channel; counts its blocks.
class ConstantPlayer : public PluxOpFreezePlayer {
public:
    ConstantPlayer() : PluxOpFreezePlayer(String("freeze")) { setArrangements(kStereo, kStereo); }
    bool process() override {
        ++runs;
        float* const* outputs = getOutputBuffers(0);
        for (int32 k = 0; outputs && k < getOutputChannelCount(); ++k)
            for (int32 i = 0; i < getBlockSize(); ++i) outputs[k][i] = 0.25f;
        return true;
    }
    int32 runs = 0;
};

// The track counts its blocks.
class CountingTrack : public TestSignalOperator {
public:
    CountingTrack() : TestSignalOperator(kStereo) {}
    bool process() override {
        ++runs;
        return TestSignalOperator::process();
    }
    int32 runs = 0;
};

class ChannelFreezeTest : public ChannelGraphTest {};

TEST_F(ChannelFreezeTest, FrozenChannelPlaysItsFreezeFileInPlaceOfTheTrackAndUnfreezesBack) {
    build();
    auto* counting = new CountingTrack;
    channel->setTrackOperator(counting);
    counting->release();
    counting->setLevel(0, 1.0f);
    counting->setLevel(1, 2.0f);
    start();
    run(1);
    EXPECT_EQ(took(out, 0), 1.0f) << "the track's level";

    auto* player = new ConstantPlayer;
    channel->setFreezePlayer(player);
    EXPECT_TRUE(channel->isFrozen());
    ASSERT_NE(channel->getFreezePatcher(), nullptr);
    EXPECT_EQ(channel->getFreezePatcher()->getInnerOperator(), player);
    EXPECT_EQ(channel->getSplitterTap(), PluxProcessChannel::kPostFaderTap)
        << "the meter setting's input tap moves behind the fader: the input splitter does not run";
    const int32 trackBlocks = counting->runs;
    run(2);
    EXPECT_EQ(took(out, 0), 0.25f);
    EXPECT_EQ(took(out, 1), 0.25f);
    EXPECT_EQ(counting->runs, trackBlocks) << "the track does not run while frozen";
    EXPECT_EQ(player->runs, 2);

    channel->setFreezePlayer(nullptr);
    EXPECT_FALSE(channel->isFrozen());
    EXPECT_EQ(channel->getFreezePatcher(), nullptr);
    EXPECT_EQ(channel->getSplitterTap(), PluxProcessChannel::kInputTap);
    run(1);
    EXPECT_EQ(took(out, 0), 1.0f);
    EXPECT_EQ(took(out, 1), 2.0f);
    player->release();
}

// An insert whose side input is a bus that other units feed.
class SideChainedInsert : public PluxOpDelay {
public:
    explicit SideChainedInsert(PluxOpBus* key)
        : PluxOpDelay(String("side-chained"), kStereo, 0, 256), key(key) {}
    int32 countSideChainBusses() override { return 1; }
    PluxOperator* getSideChainBus(int32 index) override { return index == 0 ? key : nullptr; }

private:
    PluxOpBus* key;
};

// Two inserts before the fader (the freeze patcher sits behind the second) and one after it,
// each side-chained from a unit of its own.
class ChannelFreezeSideChainTest : public ChannelFreezeTest {
protected:
    void SetUp() override {
        ChannelFreezeTest::SetUp();
        inserts.preFader = 2;
        for (int32 i = 0; i < 3; ++i) {
            slots.push_back(std::make_unique<FakeSlot>(IChannelSlot::kPluginSlot, i, "insert", log));
            inserts.slots.push_back(slots.back().get());
        }
        setup.insertSlots = &inserts;
        build();
        start();
        for (int32 i : {0, 2}) {
            auto* key = new PluxOpBus(String("key"));
            key->setArrangements(kStereo, kStereo);
            keys.push_back(key);
            keyUnits[i] = unit(("key " + std::to_string(i)).c_str());
            feed(key, keyUnits[i], {0.5f, 0.5f});
            FakeSlot& slot = *slots[static_cast<size_t>(i)];
            slot.op = new SideChainedInsert(key);
            slot.patcher = new PluxOpPatcher(String(("insert " + std::to_string(i)).c_str()));
            channel->onSlotMessage(&slot, IChannelSlot::kInsertChanged);
        }
    }
    void TearDown() override {
        ChannelFreezeTest::TearDown();
        for (auto& slot : slots) {
            if (slot->op) slot->op->release();
            if (slot->patcher) slot->patcher->release();
        }
        for (PluxOpBus* key : keys) key->release();
    }
    bool isInputUnit(PluxProcessUnit* unit) {
        for (int32 i = 0; i < channel->countInputUnits(); ++i)
            if (channel->getInputUnit(i) == unit) return true;
        return false;
    }

    FakeSlotList inserts;
    std::vector<std::unique_ptr<FakeSlot>> slots;
    std::vector<PluxOpBus*> keys;
    TestProcessUnit* keyUnits[3] = {};
};

TEST_F(ChannelFreezeSideChainTest, FrozenChannelWaitsOnlyForTheSideInputsBehindTheFreezePatcher) {
    struct Case {
        const char* what;
        int32 slot;
        bool whileFrozen;
    };
    const Case cases[] = {
        {"an insert in front of the freeze patcher does not run", 0, false},
        {"an insert behind the fader still runs", 2, true},
    };
    auto* player = new ConstantPlayer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(isInputUnit(keyUnits[c.slot]));
        channel->setFreezePlayer(player);
        EXPECT_EQ(isInputUnit(keyUnits[c.slot]), c.whileFrozen);
        channel->setFreezePlayer(nullptr);
        EXPECT_TRUE(isInputUnit(keyUnits[c.slot])) << "unfrozen, the insert runs again";
    }
    player->release();
}

} // namespace
