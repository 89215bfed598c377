// The merger (`PluxOpMerger`) sums its active inputs into one channel; the splitter
// (`PluxOpSplitter`) copies one channel to all of its outputs. Silent and unwanted channels, in
// place and separate buffers, and what each reports upstream and downstream.
#include "sequencer/audio/graph/operators/pluxopmerger.h"
#include "sequencer/audio/graph/operators/pluxopsplitter.h"

#include "tests/audio/graph/testoperators.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two sources (channel 0 of each) -> merger -> sink.
struct MergerChain {
    // Builds and wires the graph without starting it, so a test can still change what the sources
    // produce and what the sink uses. The first source feeds speaker -1, the input that the
    // merger's output lies over when the sink offers nothing; the second feeds speaker -2.
    explicit MergerChain(bool separate) {
        first = graph.add(new TestSignalSource(1));
        second = graph.add(new TestSignalSource(1));
        // Repeats every 7 frames with values from 0 to 0.006, for example 0.003 at frame 3 and
        // again at frame 10. As 256 is not a multiple of 7, the second block starts at a different
        // point of the pattern than the first.
        second->setSignal([](int32, int64 frame) { return 0.001f * float(frame % 7); });
        merger = graph.add(new PluxOpMerger(String("merger")));
        sink = graph.add(new TestSignalSink(1));
        // Offers are made before the graph starts, because the buffers are chosen when it
        // connects.
        if (separate) sink->offerAll();
        wire(first, -1, merger, -1);
        wire(second, -1, merger, -2);
        wire(merger, -1, sink, -1);
    }
    void run(int32 blocks) { graph.run(blocks); }

    OperatorGraph graph;
    TestSignalSource* first = nullptr;
    TestSignalSource* second = nullptr;
    PluxOpMerger* merger = nullptr;
    TestSignalSink* sink = nullptr;
};

// Source -> splitter -> sink of three channels.
struct SplitterChain : OperatorChain<PluxOpSplitter> {
    // The sink offers nothing at first and the graph is not started here, unlike a chain that
    // starts in its constructor. Tests set offers and use flags first and then call start
    // themselves.
    SplitterChain()
        : OperatorChain(numberedChannels(1), new PluxOpSplitter(String("splitter"), numberedChannels(3)),
                        numberedChannels(3), false) {}
};

} // namespace

// Covers the combinations of active inputs that need different handling: adding both, copying one,
// and clearing the output when none is active.
TEST(PluxOpMergerTest, outputIsTheSumOfTheActiveInputs) {
    struct Case {
        const char* name;
        bool separate;
        bool firstActive;
        bool secondActive;
    };
    const Case cases[] = {
        {"both in place", false, true, true},
        {"both into a separate buffer", true, true, true},
        // An inactive source's buffer holds junk: it must not reach the sum.
        {"only the second", false, false, true},
        {"only the first into a separate buffer", true, true, false},
        {"neither in place", false, false, false},
        {"neither into a separate buffer", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergerChain chain(c.separate);
        // Must come before start, since the activity of the sources is read when the graph
        // connects.
        chain.first->setProduced(0, c.firstActive);
        chain.second->setProduced(0, c.secondActive);
        chain.graph.start();
        // One active input is enough for the merger to report its output as produced; downstream
        // sees silence when both are inactive.
        EXPECT_EQ(chain.merger->isOutputProduced(0, ASpeakerProperty(-1)), c.firstActive || c.secondActive);
        chain.run(2);
        // Two blocks of 256 frames, so the sum is also checked across a block boundary.
        std::vector<float> expected(512);
        for (int64 f = 0; f < 512; ++f) {
            const float a = chain.first->sampleAt(0, f);
            const float b = chain.second->sampleAt(0, f);
            // Compared exactly, without tolerance: with both active the merger has to give the
            // same float as a single addition, and with one active the input's value unchanged.
            // With neither, the output must be real zeros, even in place over a junk buffer.
            expected[static_cast<size_t>(f)] = c.firstActive && c.secondActive ? a + b
                                               : c.firstActive                 ? a
                                               : c.secondActive                ? b
                                                                               : 0.0f;
        }
        EXPECT_EQ(chain.sink->samples(0), expected);
    }
}

// An unused output makes the merger report both of its inputs as unused too, so the lack of demand
// travels upstream to the sources.
TEST(PluxOpMergerTest, anUnwantedOutputIsLeftAlone) {
    MergerChain chain(false);
    chain.sink->setUsed(0, false);
    chain.graph.start();
    EXPECT_FALSE(chain.merger->isInputUsed(0, ASpeakerProperty(-1)));
    EXPECT_FALSE(chain.merger->isInputUsed(0, ASpeakerProperty(-2)));
    chain.run(1);
    // In place over the first input: the first source's block is still there.
    EXPECT_EQ(chain.sink->samples(0), chain.first->signalOf(0, 256));
}

// The in-place output already holds the input and must be skipped, while the others are filled
// from it. The cases vary which outputs have a buffer of their own.
TEST(PluxOpSplitterTest, copiesTheInputToEveryOutputButAnInPlaceOne) {
    struct Case {
        const char* name;
        std::vector<bool> offered;
    };
    const Case cases[] = {
        {"first output in place", {false, false, false}},
        {"every output separate", {true, true, true}},
        {"only the last separate", {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitterChain chain;
        for (int32 j = 0; j < 3; ++j) chain.sink->setOffered(j, c.offered[static_cast<size_t>(j)]);
        chain.graph.start();
        // The sink sees the source's own buffer exactly when it made no offer for channel 0. With
        // {false, false, true} output 0 is in place although output 2 is separate.
        EXPECT_EQ(chain.sink->inputBuffer(0) == chain.source->getOutputBuffers(0)[0], !c.offered[0]);
        chain.run(2);
        for (int32 j = 0; j < 3; ++j) {
            EXPECT_TRUE(chain.sink->inputFlag(j)) << j;
            EXPECT_EQ(chain.sink->samples(j), chain.source->signalOf(0, 512)) << j;
        }
    }
}

TEST(PluxOpSplitterTest, silentInputSilencesTheWantedOutputs) {
    SplitterChain chain;
    chain.sink->offerAll();
    // Channel 2 has its own buffer but is not wanted, so it shows whether the splitter clears more
    // than it was asked to.
    chain.sink->setUsed(2, false);
    chain.source->setProduced(0, false);
    chain.graph.start();
    EXPECT_FALSE(chain.op->isOutputProduced(0, ASpeakerProperty(-1)));
    // Demand and activity are independent: outputs 0 and 1 are still wanted, so the input counts
    // as used although its source produces nothing.
    EXPECT_TRUE(chain.op->isInputUsed(0, ASpeakerProperty(-1)));
    chain.run(1);
    EXPECT_EQ(chain.sink->samples(0), std::vector<float>(256, 0.0f));
    EXPECT_EQ(chain.sink->samples(1), std::vector<float>(256, 0.0f));
    // The unwanted buffer keeps its junk, while the two wanted ones were cleared to zero.
    EXPECT_EQ(chain.sink->samples(2), std::vector<float>(256, kJunk));
}

TEST(PluxOpSplitterTest, withNoOutputWantedNothingIsWrittenOrAskedFor) {
    SplitterChain chain;
    chain.sink->offerAll();
    for (int32 j = 0; j < 3; ++j) chain.sink->setUsed(j, false);
    chain.graph.start();
    // The input stops being used once all three outputs are unwanted; in the test above one
    // unwanted output was not enough.
    EXPECT_FALSE(chain.op->isInputUsed(0, ASpeakerProperty(-1)));
    chain.run(1);
    for (int32 j = 0; j < 3; ++j) EXPECT_EQ(chain.sink->samples(j), std::vector<float>(256, kJunk)) << j;
}

// The fixed side of both operators has one channel. setArrangements still returns true when asked
// for more there, so a caller has to read the channel count to learn what was applied.
TEST(PluxOpMergerSplitterTest, arrangementsChangeOneSideOnly) {
    PluxOpMerger merger;
    EXPECT_EQ(merger.getInputChannelCount(), 2);
    EXPECT_EQ(merger.getOutputChannelCount(), 1);
    // The four inputs are accepted and the three outputs are ignored: the result is 4 in, 1 out.
    EXPECT_TRUE(merger.setArrangements(numberedChannels(4), numberedChannels(3)));
    EXPECT_EQ(merger.getInputChannelCount(), 4);
    EXPECT_EQ(merger.getOutputChannelCount(), 1);

    PluxOpSplitter splitter;
    EXPECT_EQ(splitter.getInputChannelCount(), 1);
    EXPECT_EQ(splitter.getOutputChannelCount(), 2);
    // The mirror image: the four inputs are ignored and the three outputs accepted, giving 1 in, 3
    // out.
    EXPECT_TRUE(splitter.setArrangements(numberedChannels(4), numberedChannels(3)));
    EXPECT_EQ(splitter.getInputChannelCount(), 1);
    EXPECT_EQ(splitter.getOutputChannelCount(), 3);

    // A layout passed to the constructor replaces the default two inputs; the output stays at one
    // channel.
    PluxOpMerger fromLayout(String("merger"), arrangementOfTypes({1, 2, 3}));
    EXPECT_EQ(fromLayout.getInputChannelCount(), 3);
    EXPECT_EQ(fromLayout.getOutputChannelCount(), 1);
}
