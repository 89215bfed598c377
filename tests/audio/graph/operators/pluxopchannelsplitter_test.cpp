#include "sequencer/audio/graph/operators/pluxopchannelsplitter.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "tests/audio/graph/graphengine.h"
#include "tests/support/speakertypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const ASpeakerArrangement kSplitterStereo = arrangementOfTypes({-1, -2});
const ASpeakerArrangement kSplitterMono = arrangementOfTypes({-1});

constexpr float kSplitterNothing = -99.0f; // the bus took no block

// A split destination whose path reports a latency and a tail (as a send path through a plug-in
// does); it delays nothing itself.
class StubDestination : public PluxOpOutputPatcher {
public:
    StubDestination(int32 latency, int32 tail)
        : PluxOpOutputPatcher(String("send output patcher")), latency(latency), tail(tail) {}
    int32 getLatencySamples() override { return latency; }
    int32 getTailSamples() override { return tail; }

private:
    int32 latency;
    int32 tail;
};

// A channel's fragment: a signal (levels 1 and 2) into a splitter with two splits, a probe on the
// main output; split k feeds bus k (stereo, or mono for split 1 when asked) in a unit that runs
// after the splitter's. A split whose path is given a latency gets a stub destination reporting
// it, and the splitter learns it as the channel's latency pass tells it.
template <typename Splitter> class SplitterTest : public OfflineGraphTest {
protected:
    void build(bool monoSecondBus = false) {
        chain = unit("channel");
        signal = add(chain, new TestSignalOperator(kSplitterStereo));
        signal->setLevel(0, 1.0f);
        signal->setLevel(1, 2.0f);
        auto* made = new Splitter(String("pre splitter"), 2);
        made->setArrangements(kSplitterStereo, kSplitterStereo);
        splitter = add(chain, made);
        wire(signal, splitter);
        probe = add(chain, new TestProbeOperator(kSplitterStereo));
        wire(splitter, probe);
        TestProcessUnit* busUnit = unit("busses");
        busUnit->addInputUnit(chain);
        for (int32 k = 0; k < 2; ++k) {
            const ASpeakerArrangement& speakers = k == 1 && monoSecondBus ? kSplitterMono : kSplitterStereo;
            auto* bus = new PluxOpBus(String("send bus"));
            bus->setArrangements(speakers, speakers);
            runners[k] = add(busUnit, new TestRunnerOperator(bus));
            busses[k] = bus;
            bus->release();
            auto* destination = latencies[k] ? new StubDestination(latencies[k], 0)
                                             : new PluxOpOutputPatcher(String("send output patcher"));
            splitter->setSplitDestination(k, destination, bus);
            destinations[k] = destination;
            destination->release();
        }
        splitter->updateLatency(0);
    }
    // Sample i of channel c of what bus k took in the last block; kSplitterNothing when it took none.
    float sent(int32 k, int32 c, int32 i) const {
        return runners[k]->lastResult() ? channel(busses[k], c)[i] : kSplitterNothing;
    }

    TestProcessUnit* chain = nullptr;
    TestSignalOperator* signal = nullptr;
    Splitter* splitter = nullptr;
    TestProbeOperator* probe = nullptr;
    PluxOpBus* busses[2] = {};
    TestRunnerOperator* runners[2] = {};
    PluxOpOutputPatcher* destinations[2] = {};
    int32 latencies[2] = {};
};

// The gain of ramp sample i from start by increment (the kernel's ramp: it reaches the end
// value after one sub-block and holds it).
float rampAt(float start, float end, int32 i, int32 subBlock) {
    if (i >= subBlock - 1) return end;
    return start + static_cast<float>(i + 1) * (end - start) / static_cast<float>(subBlock);
}

using VolumeSplitterTest = SplitterTest<PluxOpChannelVolumeSplitter>;
using VuSplitterTest = SplitterTest<PluxOpChannelVuSplitter>;
using VuVolumeSplitterTest = SplitterTest<PluxOpChannelVuVolumeSplitter>;

TEST_F(VolumeSplitterTest, splitsSwitchAtBlockBoundariesAndFadeOverOneSubBlock) {
    // What happens before each block, and what split 0's bus takes in it (channel 0 carries
    // level 1, so the samples are the gains).
    struct Step {
        const char* name;
        int32 request; // -1 nothing, 0 off, 1 on
        float gain;    // target gain set before the block
        float first;   // sample 0
        float last;    // sample kBlock - 1
        bool settledBefore;
        bool stoppedAfter;
    };
    const float g = 0.5f;
    const std::vector<Step> steps = {
        {"off: the destination does not run", -1, g, kSplitterNothing, kSplitterNothing, true, true},
        {"on: fades in from 0", 1, g, rampAt(0, g, 0, kSubBlock), g, false, false},
        {"on: holds", -1, g, g, g, true, false},
        {"a new target gain ramps from the current one", -1, 1.0f, rampAt(g, 1.0f, 0, kSubBlock), 1.0f, true,
         false},
        {"off: fades out, and the bus still takes that block", 0, 1.0f, rampAt(1.0f, 0, 0, kSubBlock), 0.0f,
         false, false},
        {"then the destination has stopped", -1, 1.0f, kSplitterNothing, kSplitterNothing, true, true},
        {"and stays out", -1, 1.0f, kSplitterNothing, kSplitterNothing, true, true},
    };
    build();
    start();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        splitter->setTargetGain(0, step.gain);
        if (step.request >= 0) splitter->setSplitState(0, step.request == 1);
        EXPECT_EQ(splitter->isSettled(), step.settledBefore);
        ASSERT_TRUE(block());
        EXPECT_TRUE(splitter->isSettled());
        EXPECT_NEAR(sent(0, 0, 0), step.first, 1e-6);
        EXPECT_NEAR(sent(0, 0, kBlock - 1), step.last, 1e-6);
        if (step.first != kSplitterNothing) {
            EXPECT_NEAR(sent(0, 1, kBlock - 1), 2.0f * step.last, 1e-6);
        }
        EXPECT_EQ(splitter->isDestinationStopped(0), step.stoppedAfter);
        // The other split never runs, and the main output carries the input.
        EXPECT_EQ(sent(1, 0, 0), kSplitterNothing);
        EXPECT_EQ(probe->sample(0, 7), 1.0f);
        EXPECT_EQ(probe->sample(1, 7), 2.0f);
    }
}

TEST_F(VolumeSplitterTest, aSwitchedOffSplitDrainsItsPathsLatencyInSilenceThenStops) {
    struct Case {
        const char* name;
        int32 latency;     // of split 0's path
        int32 drainBlocks; // blocks its bus still takes after the fade-out block
        bool restart;      // the channel's unit halts and starts again after the fade-out block
    };
    const std::vector<Case> cases = {
        {"no latency: the fade-out block is the last", 0, 0, false},
        {"one sample takes a block", 1, 1, false},
        {"a block's worth takes a block", kBlock, 1, false},
        {"one sample more takes two", kBlock + 1, 2, false},
        {"a restart after the fade-out block drains in silence too", 2 * kBlock + 88, 3, true},
        {"a restart without latency changes nothing", 0, 0, true},
    };
    const float g = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        latencies[0] = c.latency;
        build();
        splitter->setTargetGain(0, g);
        start();
        EXPECT_EQ(splitter->getFadeDelayBlocks(), c.drainBlocks);
        splitter->setSplitState(0, true);
        ASSERT_TRUE(block());
        ASSERT_TRUE(block());
        splitter->setSplitState(0, false);
        ASSERT_TRUE(block());
        EXPECT_NEAR(sent(0, 0, 0), rampAt(g, 0, 0, kSubBlock), 1e-6);
        if (c.restart) {
            ASSERT_TRUE(chain->halt());
            chain->unhalt();
        }
        for (int32 d = 0; d < c.drainBlocks; ++d) {
            SCOPED_TRACE("drain block " + std::to_string(d));
            ASSERT_TRUE(block());
            for (int32 i : {0, kSubBlock / 2, kBlock - 1}) {
                EXPECT_EQ(sent(0, 0, i), 0.0f) << "sample " << i;
                EXPECT_EQ(sent(0, 1, i), 0.0f) << "sample " << i;
            }
        }
        ASSERT_TRUE(block());
        EXPECT_EQ(sent(0, 0, 0), kSplitterNothing);
        EXPECT_TRUE(splitter->isDestinationStopped(0));
        EXPECT_EQ(probe->sample(0, 7), 1.0f);
    }
}

TEST_F(VolumeSplitterTest, aSplitWhoseDestinationDoesNotUseASpeakerLeavesThatChannelOut) {
    build(true);
    start();
    splitter->setSplitState(1, true);
    ASSERT_TRUE(block());
    ASSERT_TRUE(block());
    EXPECT_EQ(sent(1, 0, 5), 1.0f);
    // Split 1's buffer of channel 1 is never written: it keeps the zeros it was made with.
    const float* unused = splitter->getOutputBuffers(2)[1];
    const float* used = splitter->getOutputBuffers(2)[0];
    EXPECT_EQ(used[5], 1.0f);
    for (int32 i = 0; i < kBlock; ++i) ASSERT_EQ(unused[i], 0.0f) << i;
}

TEST_F(VolumeSplitterTest, muteFadesTheMainOutputAndTheSplitsOnlyWithMuteSplits) {
    struct Case {
        bool muteSplits;
        float splitFirst; // split 0, channel 0, sample 0 of the block after the mute
        float splitLast;
        float splitNext; // the block after
    };
    const float g = 0.5f;
    const std::vector<Case> cases = {
        {true, rampAt(g, 0, 0, kSubBlock), 0.0f, 0.0f},
        {false, g, g, g},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.muteSplits ? "mute splits" : "splits keep sounding");
        TearDown();
        SetUp();
        build();
        splitter->setMuteSplits(c.muteSplits);
        splitter->setTargetGain(0, g);
        splitter->setSplitState(0, true);
        start();
        ASSERT_TRUE(block());
        ASSERT_TRUE(block());
        splitter->setMuted(true);
        ASSERT_TRUE(block());
        EXPECT_NEAR(probe->sample(0, 0), rampAt(1.0f, 0, 0, kSubBlock), 1e-6);
        EXPECT_EQ(probe->sample(0, kBlock - 1), 0.0f);
        EXPECT_NEAR(sent(0, 0, 0), c.splitFirst, 1e-6);
        EXPECT_NEAR(sent(0, 0, kBlock - 1), c.splitLast, 1e-6);
        ASSERT_TRUE(block());
        EXPECT_EQ(probe->sample(0, 0), 0.0f);
        // Muted splits keep their destinations running, silent.
        EXPECT_NEAR(sent(0, 0, 0), c.splitNext, 1e-6);
        EXPECT_FALSE(splitter->isDestinationStopped(0));
    }
}

TEST_F(VolumeSplitterTest, aStartJumpsToTheTargetsWithoutARamp) {
    build();
    splitter->setTargetGain(0, 0.5f);
    splitter->setSplitState(0, true);
    start();
    ASSERT_TRUE(block());
    ASSERT_TRUE(block());
    ASSERT_TRUE(chain->halt());
    EXPECT_TRUE(splitter->isDestinationStopped(0));
    splitter->setTargetGain(0, 0.25f);
    splitter->setTargetVolume(0.5f);
    chain->unhalt();
    ASSERT_TRUE(block());
    EXPECT_EQ(sent(0, 0, 0), 0.25f);
    EXPECT_EQ(sent(0, 0, kBlock - 1), 0.25f);
    EXPECT_EQ(probe->sample(0, 0), 0.5f);
}

TEST_F(VuSplitterTest, meteringMeasuresEachInputChannelsPeak) {
    build();
    signal->setLevel(1, -0.75f);
    start();
    ASSERT_TRUE(block());
    EXPECT_EQ(splitter->getPeakValue(0), 0.0f);
    splitter->setMetering(true);
    ASSERT_TRUE(block());
    EXPECT_EQ(splitter->getPeakValue(0), 1.0f);
    EXPECT_EQ(splitter->getPeakValue(1), 0.75f);
    EXPECT_EQ(probe->sample(1, 3), -0.75f);
    splitter->setMetering(false);
    EXPECT_EQ(splitter->getPeakValue(0), 0.0f);
    // A split works the same with metering on.
    splitter->setMetering(true);
    splitter->setSplitState(0, true);
    ASSERT_TRUE(block());
    EXPECT_NEAR(sent(0, 1, 0), rampAt(0, 1.0f, 0, kSubBlock) * -0.75f, 1e-6);
}

// The meters read far less often than blocks run: what a read takes is the largest peak of the
// blocks since the last read, and the read leaves 0 behind. Each step runs blocks at a level of
// channel 0 ("b") or takes the peak ("r", expecting the value).
struct PeakStep {
    char what;
    float value;
};
struct PeakCase {
    const char* name;
    std::vector<PeakStep> steps;
};

// Both metering splitters keep their peaks alike.
template <typename Splitter> class VuPeakTest : public SplitterTest<Splitter> {};
using MeteringSplitters = ::testing::Types<PluxOpChannelVuSplitter, PluxOpChannelVuVolumeSplitter>;
TYPED_TEST_SUITE(VuPeakTest, MeteringSplitters);

TYPED_TEST(VuPeakTest, aPeakIsTheMaximumSinceTheLastRead) {
    const std::vector<PeakCase> cases = {
        {"a loud block before a quiet one is still shown", {{'b', 0.9f}, {'b', 0.1f}, {'r', 0.9f}}},
        {"one clipping block between two reads lights the clip",
         {{'b', 0.2f}, {'r', 0.2f}, {'b', 0.3f}, {'b', 1.5f}, {'b', 0.3f}, {'r', 1.5f}}},
        {"a negative level counts by its magnitude", {{'b', 0.1f}, {'b', -0.8f}, {'r', 0.8f}}},
        {"a read takes the peak once", {{'b', 0.5f}, {'r', 0.5f}, {'r', 0.0f}}},
        {"after a read a quieter block sets the peak",
         {{'b', 0.7f}, {'r', 0.7f}, {'b', 0.25f}, {'r', 0.25f}}},
    };
    this->build();
    this->splitter->setMetering(true);
    this->start();
    for (const PeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        this->splitter->takePeakValue(0);
        for (const PeakStep& step : c.steps) {
            if (step.what == 'b') {
                this->signal->setLevel(0, step.value);
                ASSERT_TRUE(this->block());
            } else {
                EXPECT_EQ(this->splitter->takePeakValue(0), step.value);
            }
        }
    }
    // Outside the channels there is nothing to take.
    EXPECT_EQ(this->splitter->takePeakValue(2), 0.0f);
    EXPECT_EQ(this->splitter->takePeakValue(-1), 0.0f);
}

TEST_F(VuVolumeSplitterTest, theVolumeRampsTheMainOutputOnly) {
    build();
    start();
    splitter->setSplitState(0, true);
    ASSERT_TRUE(block());
    splitter->setTargetVolume(0.5f);
    ASSERT_TRUE(block());
    EXPECT_NEAR(probe->sample(0, 0), rampAt(1.0f, 0.5f, 0, kSubBlock), 1e-6);
    EXPECT_EQ(probe->sample(1, kBlock - 1), 1.0f);
    EXPECT_EQ(sent(0, 0, 0), 1.0f);
}

TEST(PluxOpChannelSplitter, registersTheFamilyWithItsBases) {
    struct Case {
        const char* name;
        std::vector<const char*> bases;
    };
    const std::vector<Case> cases = {
        {"PluxOpChannelSplitter", {"PluxOperator"}},
        {"PluxOpChannelVolumeSplitter", {"PluxOpChannelSplitter", "PluxOperator"}},
        {"PluxOpChannelVuSplitter", {"PluxOpChannelSplitter", "PluxOperator"}},
        {"PluxOpChannelVuVolumeSplitter",
         {"PluxOpChannelVuSplitter", "PluxOpChannelSplitter", "PluxOperator"}},
        {"PluxOpChannelMerger", {"PluxOperator"}},
    };
    for (const Case& c : cases) {
        auto made =
            SharedPtr<CmObject>::adopt(castToCmObject(ClassFactory::instance()->createInstance(c.name)));
        ASSERT_TRUE(made) << c.name;
        EXPECT_TRUE(made->isTypeOf(c.name));
        for (const char* base : c.bases) EXPECT_TRUE(made->isTypeOf(base)) << c.name << " as " << base;
        EXPECT_FALSE(made->isTypeOf("PluxOpBus")) << c.name;
        if (made->isTypeOf("PluxOpChannelSplitter")) {
            EXPECT_EQ(static_cast<PluxOpChannelSplitter*>(made.get())->getSplitCount(), 0) << c.name;
        }
    }
}

// A splitter on two channels at a block size whose splits feed destinations reporting the given
// latencies and tails (one split per entry).
struct StubbedSplitter {
    SharedPtr<PluxOpChannelVuSplitter> splitter;
    SharedPtr<PluxOpBus> bus;
};
StubbedSplitter stubbedSplitter(int32 blockSize, const std::vector<int32>& latencies,
                                const std::vector<int32>& tails) {
    StubbedSplitter made;
    const int32 splits = static_cast<int32>(std::max(latencies.size(), tails.size()));
    made.splitter =
        SharedPtr<PluxOpChannelVuSplitter>::adopt(new PluxOpChannelVuSplitter(String("post"), splits));
    made.splitter->setBlockSize(blockSize, blockSize);
    made.splitter->setArrangements(kSplitterStereo, kSplitterStereo);
    made.bus = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("fx")));
    made.bus->setArrangements(kSplitterStereo, kSplitterStereo);
    for (int32 s = 0; s < splits; ++s) {
        const size_t i = static_cast<size_t>(s);
        auto destination = SharedPtr<StubDestination>::adopt(
            new StubDestination(i < latencies.size() ? latencies[i] : 0, i < tails.size() ? tails[i] : 0));
        made.splitter->setSplitDestination(s, destination, made.bus);
    }
    made.splitter->updateLatency(0);
    return made;
}

TEST(PluxOpChannelSplitter, theFadeDelayCoversTheLargestSplitLatencyAtTheCurrentBlockSize) {
    struct Case {
        std::vector<int32> latencies;
        int32 block;
        int32 delayBlocks;
        int32 laterBlock; // the engine's block size changes afterwards
        int32 laterDelayBlocks;
    };
    const std::vector<Case> cases = {
        {{}, 256, 0, 64, 0},        // no splits
        {{0, 0}, 256, 0, 64, 0},    // paths without latency
        {{0, 300}, 256, 2, 64, 5},  // the largest latency counts, in blocks rounded up
        {{100, 40}, 64, 2, 128, 1}, // a larger block holds more of it
        {{512}, 256, 2, 512, 1},    // exactly one block
        {{512}, 256, 2, 0, 0},      // no engine block size: nothing to drain in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.latencies) + " at " + std::to_string(c.block));
        StubbedSplitter made = stubbedSplitter(c.block, c.latencies, {});
        EXPECT_EQ(made.splitter->getFadeDelayBlocks(), c.delayBlocks);
        made.splitter->setBlockSize(c.laterBlock, c.laterBlock);
        EXPECT_EQ(made.splitter->getFadeDelayBlocks(), c.laterDelayBlocks) << "at " << c.laterBlock;
    }
}

TEST(PluxOpChannelSplitter, theLargestDestinationTailCountsAnEndlessOneAsTheLargest) {
    struct Case {
        std::vector<int32> tails;
        int32 expected;
    };
    const std::vector<Case> cases = {
        {{}, 0}, {{5, 100}, 100}, {{100, -1}, -1}, {{-1, 7}, -1}, {{0x7fffffff, 3}, 0x7fffffff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.tails));
        EXPECT_EQ(stubbedSplitter(256, {}, c.tails).splitter->getMaxDestinationTail(), c.expected);
    }
}

TEST(PluxOpChannelSplitter, splitsAreConnectedMovedAndDropped) {
    auto pre =
        SharedPtr<PluxOpChannelVolumeSplitter>::adopt(new PluxOpChannelVolumeSplitter(String("pre"), 3));
    auto post = SharedPtr<PluxOpChannelVuSplitter>::adopt(new PluxOpChannelVuSplitter(String("post"), 3));
    pre->setArrangements(kSplitterStereo, kSplitterStereo);
    post->setArrangements(kSplitterStereo, kSplitterStereo);
    auto bus = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("fx")));
    bus->setArrangements(kSplitterStereo, kSplitterStereo);
    auto destination = SharedPtr<PluxOpOutputPatcher>::adopt(new PluxOpOutputPatcher(String("send")));

    EXPECT_EQ(pre->countOutputBusses(), 4);
    pre->setSplitState(2, true); // no send patcher yet: nothing
    EXPECT_FALSE(pre->getRequestedState(2));
    pre->setSplitDestination(2, destination, bus);
    EXPECT_EQ(pre->getSplitDestination(2), destination.get());
    EXPECT_EQ(pre->getSplitDestinationBus(2), bus.get());
    PluxOpPatcher* sendPatcher = pre->getSendPatcher(2);
    ASSERT_NE(sendPatcher, nullptr);
    EXPECT_STREQ(sendPatcher->getName().text8(), "send source patcher");
    EXPECT_EQ(destination->getPrevious(), sendPatcher);
    EXPECT_TRUE(sendPatcher->isInputConnected(0, ASpeakerProperty(-2)));
    EXPECT_EQ(bus->countSources(), 1);
    pre->setTargetGain(2, 0.3f);
    pre->setSplitState(2, true);
    EXPECT_TRUE(pre->isLastSplitOn());
    EXPECT_EQ(pre->getSplitDestination(3), nullptr);
    EXPECT_EQ(pre->getSplitLatency(2), 0);
    EXPECT_EQ(pre->getFadeDelayBlocks(), 0);

    pre->moveSplit(2, post);
    EXPECT_EQ(pre->getSendPatcher(2), nullptr);
    EXPECT_FALSE(pre->isLastSplitOn());
    EXPECT_FALSE(pre->containsChild(sendPatcher));
    EXPECT_FALSE(pre->containsChild(destination));
    EXPECT_EQ(post->getSendPatcher(2), sendPatcher);
    EXPECT_EQ(sendPatcher->getParent(), post.get());
    EXPECT_EQ(destination->getParent(), post.get());
    EXPECT_TRUE(post->getRequestedState(2));
    EXPECT_EQ(post->getTargetGain(2), 0.3f);
    EXPECT_EQ(sendPatcher->getInputConnection(0, ASpeakerProperty(-1))->getPeer(), post.get());

    post->setSplitDestination(2, destination, nullptr);
    EXPECT_EQ(post->getSendPatcher(2), nullptr);
    EXPECT_EQ(post->getSplitDestination(2), nullptr);
    EXPECT_FALSE(post->getRequestedState(2));
    EXPECT_EQ(destination->getTargetBus(), nullptr);
    EXPECT_EQ(destination->getParent(), nullptr);
    EXPECT_EQ(bus->countSources(), 0);
}

} // namespace
