/*
 * Runs a channel merger block by block in a small offline graph and compares the samples arriving
 * at a probe with values worked out by hand. The fixture builds the chain signal, merger, probe,
 * and can feed the merger bus from a second unit; the graph tests then set gains or the click,
 * start the engine and pull blocks. Gains are observed through constant input levels, so an output
 * sample shows the gain directly. The last test needs no engine and inspects the merger's busses,
 * connections and cloning on a bare object.
 */
#include "sequencer/audio/graph/operators/pluxopchannelmerger.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "tests/audio/graph/graphengine.h"
#include "tests/support/speakertypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const ASpeakerArrangement kMergerStereo = arrangementOfTypes({-1, -2});
const ASpeakerArrangement kMergerMono = arrangementOfTypes({-1});

class MergerTest : public OfflineGraphTest {
protected:
    // A merger on speakers in a unit of its own: an optional signal on its main input, a probe on
    // its output, and an optional source unit feeding its merger bus.
    void build(const ASpeakerArrangement& speakers, const std::vector<float>* main,
               const std::vector<float>* bus) {
        mergerUnit = unit("merger unit");
        // A test may build several times on one fixture object, so the pointer is cleared here;
        // otherwise a case without a main input would wire and read the signal of the graph before
        // it.
        signal = nullptr;
        if (main) {
            signal = add(mergerUnit, new TestSignalOperator(speakers));
            // Channel k gets the constant level main[k], so the vector holds one entry per
            // speaker.
            for (size_t k = 0; k < main->size(); ++k) signal->setLevel(static_cast<int32>(k), (*main)[k]);
        }
        auto* made = new PluxOpChannelMerger(String("listen/talkback merger"));
        made->setArrangements(speakers, speakers);
        merger = add(mergerUnit, made);
        if (signal) wire(signal, merger);
        probe = add(mergerUnit, new TestProbeOperator(speakers));
        wire(merger, probe);
        if (bus) {
            TestProcessUnit* from = unit("merger bus source");
            // An input unit runs before the unit it is added to, so the bus contribution is ready
            // when the merger processes the same block.
            mergerUnit->addInputUnit(from);
            feed(merger->getMergerBus(), from, *bus);
        }
    }

    TestProcessUnit* mergerUnit = nullptr;
    TestSignalOperator* signal = nullptr;
    PluxOpChannelMerger* merger = nullptr;
    TestProbeOperator* probe = nullptr;
};

TEST_F(MergerTest, passesTheMainInputAndAddsTheMergerBusAtItsGain) {
    struct Case {
        const char* name;
        bool mainConnected;
        bool busSource;
        float targetGain;
        std::vector<float> expected; // held part of the first block
    };
    // Expected is main + bus * gain per channel. At gain 0.5 that is 1 + 10 * 0.5 = 6 and 2 + 20 *
    // 0.5 = 12. The first case also uses 0.5 and still expects {1, 2}, which shows that the gain
    // scales the bus and not the main input.
    const std::vector<Case> cases = {
        {"without a contribution the main input passes unchanged", true, false, 0.5f, {1, 2}},
        {"the bus adds at unity", true, true, 1.0f, {11, 22}},
        {"an unconnected main input writes silence into its own buffer, then the bus",
         false,
         true,
         1.0f,
         {10, 20}},
        {"the bus's ramp ends at the target gain", true, true, 0.5f, {6, 12}},
    };
    const std::vector<float> main = {1, 2};
    const std::vector<float> bus = {10, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp and TearDown once around the whole test body, so each case
        // ends the current graph and opens a new one by hand. The order keeps the calls paired
        // with the framework's own.
        TearDown();
        SetUp();
        build(kMergerStereo, c.mainConnected ? &main : nullptr, c.busSource ? &bus : nullptr);
        merger->setTargetGain(c.targetGain);
        start();
        ASSERT_TRUE(block());
        // The last sample of the block is read because a ramp lasts one sub-block and holds its
        // end value from there on.
        for (int32 k = 0; k < 2; ++k)
            EXPECT_FLOAT_EQ(probe->sample(k, kBlock - 1), c.expected[static_cast<size_t>(k)]);
        // The gain is reached at the end of the block, contribution or not.
        EXPECT_EQ(merger->getCurrentGain(), c.targetGain);
        // Connected, the merger works in place on its source's buffer; else in a buffer of its own.
        const float* sourceBuffer = signal ? channel(signal, 0) : nullptr;
        // Without a signal sourceBuffer is null, so the comparison also demands that the probe
        // sees a real, non-null buffer in that case.
        EXPECT_EQ(probe->inputBuffer(0) == sourceBuffer, c.mainConnected);
    }
}

// With a silent main input and a bus level of 1, each output sample equals the gain. Going from 1
// to 0, sample i carries 1 - (i + 1) / kSubBlock: the first sample has already taken one step,
// sample 109 has taken 110, and sample kSubBlock - 1 lands on 0.
TEST_F(MergerTest, aGainChangeRampsOverOneSubBlockThenHolds) {
    const std::vector<float> silent = {0, 0};
    const std::vector<float> bus = {1, 1};
    build(kMergerStereo, &silent, &bus);
    start();
    ASSERT_TRUE(block());
    // No gain has been set yet, so this also pins the starting gain at 1, with no fade-in after
    // the start.
    EXPECT_EQ(probe->sample(0, 0), 1.0f);
    merger->setTargetGain(0.0f);
    ASSERT_TRUE(block());
    const float step = 1.0f / kSubBlock;
    EXPECT_NEAR(probe->sample(0, 0), 1.0f - step, 1e-6);
    EXPECT_NEAR(probe->sample(1, 109), 1.0f - 110 * step, 1e-5);
    EXPECT_EQ(probe->sample(0, kSubBlock - 1), 0.0f);
    EXPECT_EQ(probe->sample(0, kBlock - 1), 0.0f);
    // A further block must begin at 0, which shows that the finished ramp does not run again.
    ASSERT_TRUE(block());
    EXPECT_EQ(probe->sample(0, 0), 0.0f);
}

// Mono gains of 1 and 0 average to 0.5, the gain the stereo merger uses on both channels, so the
// outputs can be compared for exact equality. All signals are silent and no bus is fed, which
// leaves the click as the sole content.
TEST_F(MergerTest, aMonoMergerMixesTheClickWithTheMeanOfBothGains) {
    ASSERT_TRUE(PluxAudioClick::createInstance());
    const std::vector<float> silentMono = {0};
    const std::vector<float> silentStereo = {0, 0};
    build(kMergerMono, &silentMono, nullptr);
    // The fixture's pointers refer to the mono chain; the stereo chain is added to the same unit
    // by hand, since another build would overwrite them.
    PluxOpChannelMerger* mono = merger;
    TestProbeOperator* monoProbe = probe;
    // A stereo merger in the same block hears the same click.
    auto* stereoSignal = add(mergerUnit, new TestSignalOperator(kMergerStereo));
    auto* stereo = add(mergerUnit, new PluxOpChannelMerger(String("stereo")));
    stereo->setArrangements(kMergerStereo, kMergerStereo);
    stereoSignal->setLevel(0, 0);
    stereoSignal->setLevel(1, 0);
    wire(stereoSignal, stereo);
    auto* stereoProbe = add(mergerUnit, new TestProbeOperator(kMergerStereo));
    wire(stereo, stereoProbe);

    mono->setClickGains(1.0f, 0.0f);
    mono->setClickEnabled(true);
    stereo->setClickGains(0.5f, 0.5f);
    stereo->setClickEnabled(true);
    start();
    ASSERT_TRUE(PluxAudioClick::getInstance()->scheduleB(0, false));
    ASSERT_TRUE(block());
    // Two silent outputs would match as well, so at least one non-zero sample is required.
    bool heard = false;
    for (int32 i = 0; i < kBlock; ++i) {
        ASSERT_EQ(monoProbe->sample(0, i), stereoProbe->sample(0, i)) << i;
        ASSERT_EQ(stereoProbe->sample(1, i), stereoProbe->sample(0, i)) << i;
        heard |= monoProbe->sample(0, i) != 0.0f;
    }
    EXPECT_TRUE(heard);
    PluxAudioClick::deleteInstance();
}

TEST(PluxOpChannelMerger, ownsItsMergerBusAsTheSideChainAndAsksDownstream) {
    auto merger = SharedPtr<PluxOpChannelMerger>::adopt(new PluxOpChannelMerger(String("m")));
    // The input and output arrangements differ on purpose: stereo united with mono gives {-1, -2},
    // which the loop below expects on every bus, the output included.
    merger->setArrangements(kMergerStereo, kMergerMono);
    PluxOpBus* bus = merger->getMergerBus();
    EXPECT_STREQ(bus->getName().text8(), "merger bus");
    EXPECT_EQ(bus->getParent(), merger.get());
    EXPECT_EQ(merger->countSideChainBusses(), 1);
    EXPECT_EQ(merger->getSideChainBus(0), bus);
    EXPECT_EQ(merger->getSideChainBus(1), nullptr);
    EXPECT_EQ(merger->getTailSamples(), -1);
    EXPECT_EQ(merger->countInputBusses(), 2);
    // Every bus has the united arrangement, and the merger bus feeds input bus 1 speaker by speaker.
    for (ASpeakerArrangement* a : {merger->getInputArrangement(0), merger->getInputArrangement(1),
                                   merger->getOutputArrangement(0), bus->getOutputArrangement(0)})
        EXPECT_EQ(speakerTypesOf(*a), (std::vector<int32>{-1, -2}));
    EXPECT_TRUE(merger->isInputConnected(1, ASpeakerProperty(-2)));
    // Nothing downstream uses the output: the input is not used either.
    EXPECT_FALSE(merger->isInputUsed(0, ASpeakerProperty(-1)));

    // A copy has a bus of its own, wired to it; the original keeps its wires.
    auto copy = SharedPtr<CmObject>::adopt(merger->clone());
    auto* other = static_cast<PluxOpChannelMerger*>(copy.get());
    EXPECT_NE(other->getMergerBus(), bus);
    EXPECT_EQ(other->getInputConnection(1, ASpeakerProperty(-1))->getPeer(), other->getMergerBus());
    EXPECT_EQ(merger->getInputConnection(1, ASpeakerProperty(-1))->getPeer(), bus);
    // This releases the copy and its bus, so other must not be used afterwards. The check is
    // repeated to show that the copy's destruction leaves the original's wires alone.
    copy = nullptr;
    EXPECT_EQ(merger->getInputConnection(1, ASpeakerProperty(-1))->getPeer(), bus);
}

} // namespace
