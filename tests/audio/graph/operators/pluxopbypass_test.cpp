// The bypass (`PluxOpBypass`): it takes over the bypassed operator's buffers, passes the common
// speakers through, silences the outputs without an input, keeps the bypassed operator's
// latency with its delay and follows later latency changes.
#include "sequencer/audio/graph/operators/pluxopbypass.h"

#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "tests/audio/graph/testoperators.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32 kL = ASpeakerProperty::kLeft;
constexpr int32 kR = ASpeakerProperty::kRight;
constexpr int32 kC = ASpeakerProperty::kCenter;

// Source -> bypassed operator -> sink, with the bypass standing in for the bypassed operator
// (which is wired and connected, but processes nothing).
struct BypassChain {
    BypassChain(const ASpeakerArrangement& input, const ASpeakerArrangement& output, int32 latency,
                bool separate) {
        source = graph.add(new TestSignalSource(input));
        bypassed = graph.add(new TestLatentOperator(input, output, latency));
        // The bypass is connected after the operator it stands in for.
        bypass = graph.add(new PluxOpBypass(String("bypass"), bypassed));
        sink = graph.add(new TestSignalSink(output));
        if (separate) sink->offerAll();
        wireInOrder(source, bypassed);
        wireInOrder(bypassed, sink);
    }
    void run(int32 blocks) { graph.run(blocks); }

    OperatorGraph graph;
    TestSignalSource* source = nullptr;
    TestLatentOperator* bypassed = nullptr;
    PluxOpBypass* bypass = nullptr;
    TestSignalSink* sink = nullptr;
};

} // namespace

TEST(PluxOpBypassTest, commonSpeakersComeFirstOnBothSides) {
    TestLatentOperator bypassed(arrangementOfTypes({kC, kL, kR}), arrangementOfTypes({kR, kL, 5}), 0);
    PluxOpBypass bypass(String("bypass"), &bypassed);
    EXPECT_EQ(bypass.getCommonChannels(), 2);
    const ASpeakerArrangement* input = bypass.getInputArrangement(0);
    const ASpeakerArrangement* output = bypass.getOutputArrangement(0);
    ASSERT_EQ(input->getSpeakerCount(), 3);
    ASSERT_EQ(output->getSpeakerCount(), 3);
    const int32 inputOrder[] = {kL, kR, kC};
    const int32 outputOrder[] = {kL, kR, 5};
    for (int32 i = 0; i < 3; ++i) {
        EXPECT_EQ(input->getSpeakerTypeAt(i), inputOrder[i]) << i;
        EXPECT_EQ(output->getSpeakerTypeAt(i), outputOrder[i]) << i;
    }
    EXPECT_EQ(bypass.getBypassed(), &bypassed);
    EXPECT_EQ(bypass.getDelay(), nullptr);
}

TEST(PluxOpBypassTest, passesCommonSpeakersSilencesTheRestAndKeepsTheLatency) {
    struct Case {
        const char* name;
        ASpeakerArrangement input;
        ASpeakerArrangement output;
        int32 latency;
        bool separate;
        // Per output channel: the source channel it carries, or -1 for silence.
        std::vector<int32> carries;
        int32 copies;
    };
    const ASpeakerArrangement stereo = arrangementOfTypes({kL, kR});
    const ASpeakerArrangement withCenter = arrangementOfTypes({kL, kR, kC});
    const ASpeakerArrangement centerLeft = arrangementOfTypes({kC, kL});
    const std::vector<Case> cases = {
        {"stereo in place", stereo, stereo, 0, false, {0, 1}, 0},
        {"stereo into separate buffers", stereo, stereo, 0, true, {0, 1}, 2},
        {"latency 64 in place", stereo, stereo, 64, false, {0, 1}, 0},
        {"latency 300 separate", stereo, stereo, 300, true, {0, 1}, 2},
        {"more outputs than inputs", stereo, withCenter, 0, true, {0, 1, -1}, 2},
        {"more outputs, latency, in place", stereo, withCenter, 32, false, {0, 1, -1}, 0},
        // The bypassed operator's output L sits on its input C's buffer, its output R on input
        // L's: L must be read before R is silenced.
        {"crossed buffers", centerLeft, stereo, 0, false, {1, -1}, 1},
        {"crossed buffers with latency", centerLeft, stereo, 16, false, {1, -1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BypassChain chain(c.input, c.output, c.latency, c.separate);
        ASSERT_EQ(chain.bypass->getDelay() != nullptr, c.latency > 0);
        if (c.latency > 0) {
            EXPECT_EQ(chain.bypass->getDelay()->getDelay(), c.latency);
        }
        chain.graph.start();
        EXPECT_EQ(chain.bypass->getCopyCount(), c.copies);
        const int32 blocks = 3 + c.latency / 256;
        chain.run(blocks);
        for (size_t j = 0; j < c.carries.size(); ++j) {
            const int64 frames = int64(blocks) * 256;
            const std::vector<float> expected = c.carries[j] < 0
                                                    ? std::vector<float>(static_cast<size_t>(frames), 0.0f)
                                                    : chain.source->signalOf(c.carries[j], frames, c.latency);
            EXPECT_EQ(chain.sink->samples(static_cast<int32>(j)), expected) << j;
        }
    }
}

// L's source produces nothing (and leaves junk in its buffer), nobody uses R. L must sound
// silent also where it passes in place: its consumer asks the bypassed operator, which answers
// that it produces L.
TEST(PluxOpBypassTest, silentInputsAndUnusedOutputs) {
    struct Case {
        const char* name;
        bool separate;
        int32 latency;
    };
    const Case cases[] = {
        {"separate", true, 0},
        {"in place", false, 0},
        {"in place with latency", false, 64},
        {"separate with latency", true, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BypassChain chain(arrangementOfTypes({kL, kR}), arrangementOfTypes({kL, kR}), c.latency, c.separate);
        chain.source->setProduced(0, false);
        chain.sink->setUsed(1, false);
        chain.graph.start();
        chain.run(2);
        EXPECT_EQ(chain.sink->samples(0), std::vector<float>(512, 0.0f));
        // Nobody uses R: into a buffer of its own nothing is written; in place it is the
        // source's buffer, delayed in place with the rest.
        const std::vector<float> unused =
            c.separate ? std::vector<float>(512, kJunk) : chain.source->signalOf(1, 512, c.latency);
        EXPECT_EQ(chain.sink->samples(1), unused);
    }
}

TEST(PluxOpBypassTest, delayFollowsTheBypassedOperatorsLatencyAtEndSetup) {
    BypassChain chain(arrangementOfTypes({kL, kR}), arrangementOfTypes({kL, kR}), 64, false);
    chain.graph.start();
    struct Step {
        int32 latency;
        int32 delay;
    };
    const Step steps[] = {{32, 32}, {32, 32}, {0, 0}, {128, 128}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.latency);
        chain.bypassed->setLatency(step.latency);
        chain.graph.root.beginSetup();
        chain.graph.root.endSetup();
        chain.graph.root.applyPendingResumes();
        PluxOpDelay* delay = chain.bypass->getDelay();
        EXPECT_EQ(delay ? delay->getDelay() : 0, step.delay);
        if (delay) {
            EXPECT_EQ(delay->getParent(), chain.bypass);
        }
    }
    chain.run(2);
    EXPECT_EQ(chain.sink->samples(0), chain.source->signalOf(0, 512, 128));
}

// An operator without input busses (an instrument) or without output busses: the bypass still
// mirrors the side it has. An instrument's bypass silences its outputs, which would otherwise
// keep what was last written there.
TEST(PluxOpBypassTest, mirrorsTheBusSideAnOperatorHasWhenItLacksTheOther) {
    struct Case {
        const char* name;
        bool inputs;
        bool outputs;
    };
    const Case cases[] = {
        {"no input busses", false, true},
        {"no output busses", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLatentOperator bypassed(arrangementOfTypes({kL, kR}), arrangementOfTypes({kL, kR, kC}), 0);
        if (!c.inputs) bypassed.setInputBusCount(0);
        if (!c.outputs) bypassed.setOutputBusCount(0);
        PluxOpBypass bypass(String("bypass"), &bypassed);
        EXPECT_EQ(bypass.countInputBusses(), c.inputs ? 1 : 0);
        EXPECT_EQ(bypass.countOutputBusses(), c.outputs ? 1 : 0);
        EXPECT_EQ(bypass.getInputChannelCount(), c.inputs ? 2 : 0);
        EXPECT_EQ(bypass.getOutputChannelCount(), c.outputs ? 3 : 0);
        EXPECT_EQ(bypass.getCommonChannels(), 0);
    }

    OperatorGraph graph;
    auto* instrument =
        graph.add(new TestLatentOperator(ASpeakerArrangement(), arrangementOfTypes({kL, kR}), 0));
    instrument->setInputBusCount(0);
    graph.add(new PluxOpBypass(String("bypass"), instrument));
    auto* sink = graph.add(new TestSignalSink(arrangementOfTypes({kL, kR})));
    sink->offerAll();
    wireInOrder(instrument, sink);
    graph.start();
    graph.run(2);
    for (int32 j = 0; j < 2; ++j) EXPECT_EQ(sink->samples(j), std::vector<float>(512, 0.0f)) << j;
}

TEST(PluxOpBypassTest, withoutCommonSpeakersThereIsNoDelay) {
    TestLatentOperator bypassed(arrangementOfTypes({kC}), arrangementOfTypes({kL, kR}), 64);
    PluxOpBypass bypass(String("bypass"), &bypassed);
    EXPECT_EQ(bypass.getCommonChannels(), 0);
    EXPECT_EQ(bypass.getDelay(), nullptr);
}

// Without a bypassed operator the bypass wires itself; a destination that offers its own buffer
// must still get the input copied into it.
TEST(PluxOpBypassTest, withoutABypassedOperatorItPassesItsOwnBusses) {
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate" : "in place");
        OperatorGraph graph;
        auto* inputs = new CmArray(0, 10);
        auto* outputs = new CmArray(0, 10);
        inputs->setOwnership(CmContainer::kOwning);
        outputs->setOwnership(CmContainer::kOwning);
        inputs->add(new ASpeakerArrangement(arrangementOfTypes({kL, kR})));
        outputs->add(new ASpeakerArrangement(arrangementOfTypes({kL, kR, kC})));
        auto* source = graph.add(new TestSignalSource(arrangementOfTypes({kL, kR})));
        auto* bypass = graph.add(new PluxOpBypass(String("bypass"), inputs, outputs));
        inputs->release();
        outputs->release();
        auto* sink = graph.add(new TestSignalSink(arrangementOfTypes({kL, kR, kC})));
        if (separate) sink->offerAll();
        EXPECT_EQ(bypass->getCommonChannels(), 2);
        EXPECT_EQ(bypass->getBypassed(), nullptr);
        wireInOrder(source, bypass);
        wireInOrder(bypass, sink);
        graph.start();
        graph.block();
        for (int32 j = 0; j < 2; ++j) EXPECT_EQ(sink->samples(j), source->signalOf(j, 256)) << j;
        EXPECT_EQ(sink->samples(2), std::vector<float>(256, 0.0f));
    }
}

TEST(PluxOpBypassTest, aCopyHasADelayOfItsOwn) {
    TestLatentOperator bypassed(arrangementOfTypes({kL, kR}), arrangementOfTypes({kL, kR}), 64);
    PluxOpBypass bypass(String("bypass"), &bypassed);
    ASSERT_NE(bypass.getDelay(), nullptr);
    auto* copy = static_cast<PluxOpBypass*>(bypass.clone());
    ASSERT_NE(copy->getDelay(), nullptr);
    EXPECT_NE(copy->getDelay(), bypass.getDelay());
    EXPECT_EQ(copy->getDelay()->getDelay(), 64);
    EXPECT_EQ(copy->getDelay()->getParent(), copy);
    EXPECT_EQ(copy->getBypassed(), &bypassed);
    EXPECT_EQ(copy->getCommonChannels(), 2);
    copy->setLatency(0);
    EXPECT_EQ(copy->getDelay(), nullptr);
    EXPECT_EQ(bypass.getDelay()->getDelay(), 64);
    copy->release();
}
