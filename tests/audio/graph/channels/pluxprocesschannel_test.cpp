#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/operators/pluxopeffect.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "tests/audio/graph/channeltesting.h"
#include "tests/support/text.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace channeltesting;

namespace {

std::vector<std::string> chainNames(const PluxProcessChannel& channel) {
    std::vector<std::string> names;
    for (PluxOpPatcher* p = channel.getFirstPatcher(); p; p = p->getNext())
        names.push_back(p->getName().text8());
    return names;
}

// An operator that passes its input through unchanged (a built-in processor at unity).
PluxOperator* passThrough(const char* name) {
    return new PluxOpDelay(String(name), kStereo, 0, 256);
}

class ChannelTest : public ChannelGraphTest {};

struct ChainCase {
    const char* name;
    bool filter, equalizer, compressor, compressorFirst;
    std::vector<std::string> chain;
};

const std::vector<ChainCase> kChainCases = {
    {"bare",
     false,
     false,
     false,
     false,
     {"input splitter patcher", "pre splitter patcher", "post splitter patcher", "main output patcher"}},
    {"allThree",
     true,
     true,
     true,
     false,
     {"input splitter patcher", "input filter patcher", "eq patcher", "compressor patcher",
      "pre splitter patcher", "post splitter patcher", "main output patcher"}},
    {"compressorFirst",
     true,
     true,
     true,
     true,
     {"input splitter patcher", "input filter patcher", "compressor patcher", "eq patcher",
      "pre splitter patcher", "post splitter patcher", "main output patcher"}},
    {"noFilterCompressorFirst",
     false,
     true,
     true,
     true,
     {"input splitter patcher", "compressor patcher", "eq patcher", "pre splitter patcher",
      "post splitter patcher", "main output patcher"}},
};

class ChainTest : public ChannelGraphTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, holdsTheBuiltInPatchersInOrderAndPassesTheSignal) {
    const ChainCase& c = GetParam();
    PluxOperator* filter = c.filter ? passThrough("filter") : nullptr;
    PluxOperator* equalizer = c.equalizer ? passThrough("eq") : nullptr;
    PluxOperator* compressor = c.compressor ? passThrough("compressor") : nullptr;
    setup.inputFilter = filter;
    setup.equalizer = equalizer;
    setup.compressor = compressor;
    build();
    for (PluxOperator* op : {filter, equalizer, compressor})
        if (op) op->release();
    channel->setCompressorFirst(c.compressorFirst);
    EXPECT_EQ(chainNames(*channel), c.chain);
    start();
    run(2);
    EXPECT_EQ(took(out, 0), 1.0f);
    EXPECT_EQ(took(out, 1), 2.0f);
    // Swapping back and forth keeps every route.
    channel->setCompressorFirst(!c.compressorFirst);
    channel->setCompressorFirst(c.compressorFirst);
    EXPECT_EQ(chainNames(*channel), c.chain);
    run(1);
    EXPECT_EQ(took(out, 0), 1.0f);
    EXPECT_EQ(took(out, 1), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainTest, ::testing::ValuesIn(kChainCases),
                         [](const ::testing::TestParamInfo<ChainCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ChannelTest, removingABuiltInPatcherClosesTheChain) {
    PluxOperator* equalizer = passThrough("eq");
    setup.equalizer = equalizer;
    build();
    equalizer->release();
    channel->setEqualizer(nullptr);
    EXPECT_EQ(chainNames(*channel),
              (std::vector<std::string>{"input splitter patcher", "pre splitter patcher",
                                        "post splitter patcher", "main output patcher"}));
    start();
    run(2);
    EXPECT_EQ(took(out, 0), 1.0f);
}

// Eight insert slots, six before the fader; a slot with an operator has its patcher linked at its
// place. The strip (equaliser, compressor) sits in front of insert `stripPosition`.
class InsertTest : public ChannelGraphTest {
protected:
    void SetUp() override {
        ChannelGraphTest::SetUp();
        inserts.preFader = 6;
        for (int32 i = 0; i < 8; ++i) {
            slots.push_back(std::make_unique<FakeSlot>(IChannelSlot::kPluginSlot, i, "insert", log));
            inserts.slots.push_back(slots.back().get());
        }
        setup.insertSlots = &inserts;
        equalizer = passThrough("eq");
        compressor = passThrough("compressor");
        setup.equalizer = equalizer;
        setup.compressor = compressor;
        build();
        start();
    }
    void TearDown() override {
        ChannelGraphTest::TearDown();
        for (auto& slot : slots) {
            if (slot->op) slot->op->release();
            if (slot->patcher) slot->patcher->release();
        }
        equalizer->release();
        compressor->release();
    }
    void load(int32 index) {
        FakeSlot& slot = *slots[static_cast<size_t>(index)];
        slot.op = passThrough("plug-in");
        slot.patcher = new PluxOpPatcher(String(("insert " + std::to_string(index)).c_str()));
        channel->onSlotMessage(&slot, IChannelSlot::kInsertChanged);
    }
    // The chain between the input splitter patcher and the main output patcher.
    std::vector<std::string> middle() const {
        std::vector<std::string> names = chainNames(*channel);
        return std::vector<std::string>(names.begin() + 1, names.end() - 1);
    }
    void expectSignal() {
        run(2);
        EXPECT_EQ(took(out, 0), 1.0f);
        EXPECT_EQ(took(out, 1), 2.0f);
    }

    FakeSlotList inserts;
    std::vector<std::unique_ptr<FakeSlot>> slots;
    PluxOperator* equalizer = nullptr;
    PluxOperator* compressor = nullptr;
};

TEST_F(InsertTest, eightSlotsWithoutAnOperatorLeaveOnlyTheStrip) {
    EXPECT_EQ(channel->getPreFaderInsertCount(), 6);
    EXPECT_EQ(channel->getStripPosition(), 6);
    EXPECT_EQ(middle(), (std::vector<std::string>{"eq patcher", "compressor patcher", "pre splitter patcher",
                                                  "post splitter patcher"}));
    expectSignal();
}

TEST_F(InsertTest, insertsTakeTheirPlacesAroundTheStripAndTheFader) {
    for (int32 i : {7, 2, 0}) load(i);
    EXPECT_EQ(middle(),
              (std::vector<std::string>{"insert 0", "insert 2", "eq patcher", "compressor patcher",
                                        "pre splitter patcher", "insert 7", "post splitter patcher"}));
    EXPECT_NE(channel->getInsertOperator(2), nullptr);
    EXPECT_EQ(channel->getInsertOperator(1), nullptr);
    expectSignal();

    // Moving the strip in front of the first insert keeps its order.
    channel->setStripPosition(0);
    EXPECT_EQ(middle(),
              (std::vector<std::string>{"eq patcher", "compressor patcher", "insert 0", "insert 2",
                                        "pre splitter patcher", "insert 7", "post splitter patcher"}));
    expectSignal();
    channel->setStripPosition(1);
    channel->setCompressorFirst(true);
    EXPECT_EQ(middle(),
              (std::vector<std::string>{"insert 0", "compressor patcher", "eq patcher", "insert 2",
                                        "pre splitter patcher", "insert 7", "post splitter patcher"}));
    expectSignal();

    // A slot loaded behind the strip goes after it; a removed one closes the gap.
    load(1);
    channel->onSlotMessage(slots[0].get(), IChannelSlot::kInsertRemoved);
    EXPECT_EQ(middle(),
              (std::vector<std::string>{"compressor patcher", "eq patcher", "insert 1", "insert 2",
                                        "pre splitter patcher", "insert 7", "post splitter patcher"}));
    EXPECT_EQ(channel->getInsertOperator(0), nullptr);
    expectSignal();
}

// An insert that hands its audio to outside hardware.
class ExternalInsert : public PluxOpDelay {
public:
    ExternalInsert() : PluxOpDelay(String("external"), kStereo, 0, 256) {}
    bool isExternalEffect() override { return true; }
};

TEST_F(InsertTest, onlyAnActiveExternalInsertMakesTheChannelUseExternalEffects) {
    load(3);
    EXPECT_FALSE(channel->usesExternalEffect());
    FakeSlot& slot = *slots[4];
    slot.op = new ExternalInsert;
    slot.active = false;
    EXPECT_FALSE(channel->usesExternalEffect());
    slot.active = true;
    EXPECT_TRUE(channel->usesExternalEffect());
}

// An insert that scales its input (a plug-in at a fixed gain).
class GainInsert : public PluxOperator {
public:
    explicit GainInsert(float gain) : PluxOperator(String("gain insert")), gain(gain) {
        setInputArrangement(0, kStereo);
        setOutputArrangement(0, kStereo);
    }
    bool process() override {
        float* const* inputs = getInputBuffers(0);
        float* const* outputs = getOutputBuffers(0);
        if (!inputs || !outputs) return false;
        for (int32 k = 0; k < getOutputChannelCount(); ++k)
            for (int32 i = 0; i < blockSize; ++i) outputs[k][i] = inputs[k][i] * gain;
        return true;
    }

private:
    float gain;
};

TEST_F(InsertTest, aBypassedInsertIsPassedBy) {
    FakeSlot& slot = *slots[2];
    slot.op = new GainInsert(0.5f);
    slot.patcher = new PluxOpPatcher(String("insert 2"));
    channel->onSlotMessage(&slot, IChannelSlot::kInsertChanged);
    run(2);
    EXPECT_EQ(took(out, 0), 0.5f);
    EXPECT_EQ(took(out, 1), 1.0f);
    slot.active = false;
    channel->onSlotMessage(&slot, IChannelSlot::kInsertBypassChanged);
    EXPECT_FALSE(slot.op->isActive());
    run(2);
    EXPECT_EQ(took(out, 0), 1.0f);
    EXPECT_EQ(took(out, 1), 2.0f);
    slot.active = true;
    channel->onSlotMessage(&slot, IChannelSlot::kInsertBypassChanged);
    run(2);
    EXPECT_EQ(took(out, 1), 1.0f);
}

// An insert whose tail has no end (a reverb that never settles).
class EndlessInsert : public PluxOpDelay {
public:
    EndlessInsert() : PluxOpDelay(String("endless"), kStereo, 0, 256) {}
    int32 getTailSamples() override { return -1; }
};

TEST_F(InsertTest, anInsertWithAnEndlessTailKeepsASilentChannelRunning) {
    const ScopedSilenceSkipping skipping(true);
    track->setLevel(0, 0.0f);
    track->setLevel(1, 0.0f);
    run(channel->getTailBlocks() + 2);
    EXPECT_FALSE(runners[0]->lastResult());
    FakeSlot& slot = *slots[1];
    slot.op = new EndlessInsert;
    slot.patcher = new PluxOpPatcher(String("insert 1"));
    channel->onSlotMessage(&slot, IChannelSlot::kInsertChanged);
    run(channel->getTailBlocks() + 2);
    EXPECT_TRUE(runners[0]->lastResult());
}

// A plug-in insert the channel does not process in a block (its silent source skipped) still gets
// the parameter flush its device asked for; one switched off gets none.
TEST_F(InsertTest, aSkippedChannelFlushesItsPluginInsertsParameters) {
    const ScopedSilenceSkipping skipping(true);
    track->setLevel(0, 0.0f);
    track->setLevel(1, 0.0f);
    FakeSlot& slot = *slots[1];
    auto* effect = new PluxOpEffect(String("plug-in"));
    effect->setInputArrangement(0, kStereo);
    effect->setOutputArrangement(0, kStereo);
    // One flush per request, so that an acknowledged request shows the flush happened.
    effect->setFlag(PluxOpEffect::kSingleFlush, true);
    slot.op = effect;
    slot.patcher = new PluxOpPatcher(String("insert 1"));
    channel->onSlotMessage(&slot, IChannelSlot::kInsertChanged);
    run(channel->getTailBlocks() + 2);
    ASSERT_FALSE(runners[0]->lastResult()) << "the channel skips its silent source";

    struct Case {
        const char* what;
        bool active;
        bool flushed;
    };
    for (const Case c : {Case{"active", true, true}, Case{"switched off", false, false}}) {
        SCOPED_TRACE(c.what);
        effect->setActive(c.active);
        effect->requestFlush();
        ASSERT_TRUE(effect->isFlushPending());
        run(1);
        EXPECT_FALSE(runners[0]->lastResult());
        EXPECT_EQ(effect->isFlushPending(), !c.flushed);
    }
}

struct GainCase {
    float gain;
    bool muted;
    float left, right;
};

TEST_F(ChannelTest, theGainBlockScalesAndMutesTheOutput) {
    build();
    start();
    const std::vector<GainCase> cases = {{1.0f, false, 1.0f, 2.0f},
                                         {0.5f, false, 0.5f, 1.0f},
                                         {0.25f, true, 0.0f, 0.0f},
                                         {2.0f, false, 2.0f, 4.0f}};
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.gain);
        channel->setGain(c.gain);
        channel->setMuted(c.muted);
        // One block ramps over a sub-block, the next holds.
        run(2);
        EXPECT_EQ(took(out, 0, 0), c.left);
        EXPECT_EQ(took(out, 1), c.right);
    }
}

struct TapCase {
    int32 tap;
    // The peaks as multiples of the input levels: 1 before the fader, the gain after it.
    bool afterFader;
    int32 channels;
};

TEST_F(ChannelTest, theMeterTapReadsTheChosenSplittersPeaks) {
    build();
    start();
    constexpr float kGain = 0.5f;
    channel->setGain(kGain);
    run(2);
    EXPECT_EQ(channel->getSplitterTap(), PluxProcessChannel::kOutputTap);
    const std::vector<TapCase> cases = {
        {PluxProcessChannel::kNoTap, false, 0},
        {PluxProcessChannel::kInputTap, false, 2},
        {PluxProcessChannel::kPostFaderTap, true, 2},
        {PluxProcessChannel::kOutputTap, true, 2},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.tap);
        channel->selectSplitterTap(c.tap);
        run(1);
        EXPECT_EQ(channel->getTapArrangement().getSpeakerCount(), c.channels);
        float peaks[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        ASSERT_EQ(channel->takeMeterPeaks(peaks, 4), c.channels);
        const float scale = c.afterFader ? kGain : 1.0f;
        for (int32 i = 0; i < c.channels; ++i) EXPECT_EQ(peaks[i], scale * static_cast<float>(i + 1));
        // The read took them: nothing until the next block.
        if (c.channels > 0) {
            ASSERT_EQ(channel->takeMeterPeaks(peaks, 4), c.channels);
            EXPECT_EQ(peaks[0], 0.0f);
        }
    }
}

TEST_F(ChannelTest, aSendFollowsItsSideOfTheFader) {
    CallLog slots;
    FakeSlot send(IChannelSlot::kSendSlot, 0, "/Mixer/Audio 1/Send 1", slots);
    sends.slots.push_back(&send);
    build();
    PluxOpBus* fx = makeBus("fx");
    send.target = fx;
    send.level = 0.5f;
    send.preFader = true;
    start();
    channel->setGain(0.25f);
    channel->onSlotMessage(&send, IChannelSlot::kSlotChanged);
    EXPECT_EQ(channel->getSlotDestinationBus(&sends, 0), fx);
    EXPECT_EQ(channel->countConnections(), 2);
    run(2);
    EXPECT_EQ(took(fx, 0), 0.5f);
    EXPECT_EQ(took(fx, 1), 1.0f);
    EXPECT_EQ(took(out, 1), 0.5f);

    send.preFader = false;
    channel->onSlotMessage(&send, IChannelSlot::kSlotMoved);
    EXPECT_EQ(channel->getSendOutput(0), channel->getPostSplitter());
    run(2);
    EXPECT_EQ(took(fx, 1), 0.25f);

    channel->onSlotMessage(&send, IChannelSlot::kSlotDisabled);
    run(2);
    EXPECT_EQ(took(fx, 1), 0.0f);

    send.target = nullptr;
    channel->onSlotMessage(&send, IChannelSlot::kSlotTargetChanged);
    EXPECT_EQ(channel->getSlotDestinationBus(&sends, 0), nullptr);
    EXPECT_EQ(channel->countConnections(), 1);
}

TEST_F(ChannelTest, anInputBusFeedsTheChainFromItsOwnUnit) {
    TestProcessUnit* sourceUnit = unit("device inputs");
    auto* input = new PluxOpBus(String("input bus"));
    input->setArrangements(kStereo, kStereo);
    // The bus runs after the signal that feeds it.
    feed(input, sourceUnit, {0.75f, -0.5f});
    add(sourceUnit, new TestRunnerOperator(input));
    input->release();
    channel = new PluxProcessChannel(setup);
    root->addChild(channel);
    channel->release();
    busUnit->addInputUnit(channel);
    channel->setInputBusOperator(input);
    out = makeBus("out");
    channel->setOutputBusOperator(out);
    ASSERT_EQ(channel->countInputUnits(), 1);
    EXPECT_EQ(channel->getInputUnit(0), sourceUnit);
    EXPECT_EQ(channel->getOutputUnit(0), busUnit);
    start();
    run(2);
    EXPECT_EQ(took(out, 0), 0.75f);
    EXPECT_EQ(took(out, 1), -0.5f);
}

TEST_F(ChannelTest, theExtraOutputTapFeedsItsBusAfterTheFader) {
    setup.hasExtraOutputTap = true;
    build();
    PluxOpBus* recorder = makeBus("recorder");
    channel->setExtraOutputTarget(recorder);
    EXPECT_EQ(channel->getExtraOutputTarget(), recorder);
    start();
    channel->setGain(0.5f);
    run(2);
    EXPECT_EQ(took(recorder, 1), 0.0f);
    channel->setRecorderOutputEnabled(true);
    run(2);
    EXPECT_EQ(took(recorder, 0), 0.5f);
    EXPECT_EQ(took(recorder, 1), 1.0f);
}

TEST_F(ChannelTest, theMainTargetSitsInTheMainOutputPatcher) {
    PluxOperator* panner = passThrough("panner");
    setup.mainTarget = panner;
    build();
    panner->release();
    EXPECT_EQ(channel->getMainTarget(), panner);
    start();
    run(2);
    EXPECT_EQ(took(out, 1), 2.0f);
    channel->setMainTarget(nullptr);
    EXPECT_EQ(channel->getMainTarget(), nullptr);
    run(2);
    EXPECT_EQ(took(out, 1), 2.0f);
}

struct ListenCase {
    bool on, preFader;
    float left; // what the listen bus takes of the left level 1.0 at fader gain 0.5
};

TEST_F(ChannelTest, listeningTapsBeforeOrAfterTheFader) {
    setup.hasListen = true;
    build();
    PluxOpBus* listen = makeBus("listen");
    channel->setListenBus(listen);
    EXPECT_EQ(channel->countConnections(), 3);
    start();
    channel->setGain(0.5f);
    const std::vector<ListenCase> cases = {{true, false, 0.5f},
                                           {true, true, 1.0f},
                                           {false, true, 0.0f},
                                           {false, false, 0.0f},
                                           {true, false, 0.5f}};
    for (const ListenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.on) + (c.preFader ? " before the fader" : " after the fader"));
        channel->setListenPreFader(c.preFader);
        channel->setListen(c.on);
        run(2);
        EXPECT_EQ(took(listen, 0), c.left);
        EXPECT_EQ(took(out, 0), 0.5f);
    }
}

TEST_F(ChannelTest, theClickSwitchAndGainsGoToTheDeviceOutputBusFedByTheMainOutput) {
    build();
    // Not a device output bus: nothing to switch.
    channel->setClickEnabled(true);
    auto* device = new PluxOpHalyxOutputBus(String("Stereo Out"), false);
    device->setArrangements(kStereo, kStereo);
    channel->setOutputBusOperator(device);
    EXPECT_FALSE(device->isClickEnabled());
    channel->setClickEnabled(true);
    channel->setClickGains(0.5f, 0.25f);
    EXPECT_TRUE(device->isClickEnabled());
    EXPECT_EQ(device->getClickGainLeft(), 0.5f);
    EXPECT_EQ(device->getClickGainRight(), 0.25f);
    channel->setClickEnabled(false);
    EXPECT_FALSE(device->isClickEnabled());
    channel->setOutputBusOperator(nullptr);
    device->release();
}

// "ActivateSilenceFlags": a channel whose source stays silent longer than its tail stops
// processing (its bus takes no block) and starts again with the signal; off, it runs every
// block.
TEST_F(ChannelTest, aSilentSourceIsSkippedOnlyWithSilenceSkippingOn) {
    build();
    start();
    track->setLevel(0, 0.0f);
    track->setLevel(1, 0.0f);
    for (bool skipping : {false, true}) {
        SCOPED_TRACE(skipping);
        const ScopedSilenceSkipping scope(skipping);
        run(channel->getTailBlocks() + 2);
        EXPECT_EQ(runners[0]->lastResult(), !skipping);
        track->setLevel(1, 0.5f);
        run(1);
        EXPECT_TRUE(runners[0]->lastResult());
        EXPECT_EQ(took(out, 1), 0.5f);
        track->setLevel(1, 0.0f);
    }
}

// The switch is a preference on the "PLUX" page (its plug-ins group), off by default; once
// registered, its stored state reaches the channels, and a second registration adds nothing.
TEST(ChannelSilencePreference, isRegisteredOnceAndItsStoredStateSwitchesTheSkip) {
    struct Case {
        const char* what;
        bool stored;
        int32 storedValue;
        bool skipping;
    };
    const Case cases[] = {
        {"nothing stored: off", false, 0, false},
        {"stored on", true, 1, true},
        {"stored off", true, 0, false},
    };
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool->removeDefaults(PluxProcessChannel::kPreferenceSection, 0);
        if (c.stored)
            pool->setInt(PluxProcessChannel::kPreferenceSection, PluxProcessChannel::kSilenceFlagsKey,
                         c.storedValue);
        PluxProcessChannel::setSilenceSkipping(!c.skipping);
        auto* preferences = testsupport::installedManager();
        ASSERT_TRUE(PluxProcessChannel::registerPreferences());
        ASSERT_TRUE(PluxProcessChannel::registerPreferences());
        EXPECT_EQ(testsupport::countFiled(*preferences), 1);
        // What the settings pool's after-load step does.
        preferences->restoreAll();
        GPreference* found = testsupport::filedAt(*preferences, PluxProcessChannel::kPreferencePage,
                                                  PluxProcessChannel::kSilenceFlagsTitle);
        ASSERT_NE(found, nullptr);
        ASSERT_TRUE(found->isTypeOf("GPreferenceValue"));
        auto* value = static_cast<GPreferenceValue*>(found);
        EXPECT_EQ(utf8(String(value->getTitle())), utf8(String(PluxProcessChannel::kSilenceFlagsTitle)));
        EXPECT_STREQ(value->getSortKey().text8(), PluxProcessChannel::kPluginsSortKey);
        EXPECT_STREQ(value->getGroup().text8(), PluxProcessChannel::kPreferenceSection);
        EXPECT_STREQ(value->getKey().text8(), PluxProcessChannel::kSilenceFlagsKey);
        EXPECT_EQ(value->getControlKind(), GPreferenceValue::kCheckBox);
        EXPECT_EQ(PluxProcessChannel::isSilenceSkipping(), c.skipping);
        preferences->release();
    }
    PluxProcessChannel::setSilenceSkipping(false);
    pool->removeDefaults(PluxProcessChannel::kPreferenceSection, 0);
}

TEST_F(ChannelTest, ownerFlagsAndCopies) {
    build();
    EXPECT_EQ(channel->getOwner(), &owner);
    EXPECT_EQ(channel->getChannelKind(), 1);
    EXPECT_TRUE(channel->containsUnit(channel));
    EXPECT_FALSE(channel->containsUnit(busUnit));
    EXPECT_FALSE(channel->isLatencyConstrained());
    channel->setLatencyConstrained(true);
    EXPECT_TRUE(channel->isLatencyConstrained());
    // A copy holds none of the original's engine objects.
    auto* copy = static_cast<PluxProcessChannel*>(channel->clone());
    EXPECT_EQ(copy->getOwner(), nullptr);
    EXPECT_EQ(copy->getFirstPatcher(), nullptr);
    EXPECT_EQ(copy->getOutputBusOperator(), nullptr);
    copy->release();
    EXPECT_EQ(channel->getOutputBusOperator(), out);
    // The registered creator makes an empty channel too.
    auto made = SharedPtr<CmObject>::adopt(
        castToCmObject(ClassFactory::instance()->createInstance("PluxProcessChannel")));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isTypeOf("PluxProcessUnit"));
    EXPECT_EQ(static_cast<PluxProcessChannel*>(made.get())->getFirstPatcher(), nullptr);
}

TEST_F(ChannelTest, aUnitBelowTheChannelIsContainedByIt) {
    build();
    auto* inner = new TestProcessUnit(String("inner"));
    channel->addChild(inner);
    inner->release();
    auto* below = new TestProcessUnit(String("below"));
    inner->addChild(below);
    below->release();
    EXPECT_TRUE(channel->containsUnit(inner));
    EXPECT_TRUE(channel->containsUnit(below));
    EXPECT_FALSE(channel->containsUnit(nullptr));
    EXPECT_FALSE(channel->containsUnit(busUnit));
    channel->removeChild(inner);
}

// A meter setting the channel does not know is kept as it came, taps nothing and leaves the
// splitters metering as they were.
TEST_F(ChannelTest, anUnknownTapModeIsKeptButTapsNothing) {
    build();
    start();
    run(1);
    for (int32 mode : {4, 7, -1}) {
        SCOPED_TRACE(mode);
        channel->selectSplitterTap(PluxProcessChannel::kInputTap);
        channel->selectSplitterTap(mode);
        EXPECT_EQ(channel->getSplitterTap(), mode);
        run(1);
        float peaks[2] = {-1.0f, -1.0f};
        EXPECT_EQ(channel->takeMeterPeaks(peaks, 2), 0);
        EXPECT_EQ(channel->getTapArrangement().getSpeakerCount(), 0);
        EXPECT_EQ(channel->getMeterTimeOffset(), 0.0);
        EXPECT_TRUE(channel->getInputSplitter()->isMetering());
        EXPECT_FALSE(channel->getOutputSplitter()->isMetering());
    }
}

} // namespace
