// The sample delay (`PluxOpDelay`): the output trails the input by exactly the delay across
// blocks, in place and into separate buffers; a changed delay drops what was delayed; silent
// inputs, pins added later and the rebuild that keeps the wires.
#include "sequencer/audio/graph/operators/pluxopdelay.h"

#include "tests/audio/graph/testoperators.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Source -> delay -> sink over n channels, started.
struct DelayChain : OperatorChain<PluxOpDelay> {
    // The chain is started as soon as it is built, so a test that changes flags, pins or the delay
    // afterwards goes through graph.edit() and graph.start() before it runs more blocks. Channels
    // and pins count in step: channel 0 is pin -1, channel 1 is pin -2.
    DelayChain(int32 blockSize, int32 channels, int32 delaySamples, bool separate)
        : OperatorChain(numberedChannels(channels),
                        new PluxOpDelay(String("delay"), numberedChannels(channels), delaySamples, blockSize),
                        numberedChannels(channels), separate, blockSize) {
        graph.start();
    }
};

} // namespace

TEST(PluxOpDelayTest, outputTrailsTheInputByTheDelayAcrossBlocks) {
    struct Case {
        const char* name;
        int32 blockSize;
        int32 channels;
        int32 delay;
        bool separate;
    };
    const Case cases[] = {
        {"64 at block 256", 256, 1, 64, false},
        {"64 at block 256 into separate buffers", 256, 2, 64, true},
        {"longer than a block", 256, 1, 300, false},
        {"exactly a block", 256, 2, 256, true},
        {"64 at block 64", 64, 1, 64, false},
        {"100 at block 48", 48, 1, 100, true},
        {"no delay in place", 256, 1, 0, false},
        {"no delay into separate buffers", 256, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelayChain chain(c.blockSize, c.channels, c.delay, c.separate);
        ASSERT_EQ(chain.graph.root.getBlockSize(), c.blockSize);
        // The ring holds one block more than the delay: 300 samples at block 256 make a ring of
        // 556, and no delay still makes one of 256.
        EXPECT_EQ(chain.op->getRingLength(), c.blockSize + c.delay);
        // The whole blocks within the delay are added so that real signal is compared and not just
        // the leading zeros: 100 samples at block 48 run 4 + 2 = 6 blocks, 288 samples, of which
        // 188 carry input.
        const int32 blocks = 4 + c.delay / c.blockSize;
        chain.run(blocks);
        for (int32 j = 0; j < c.channels; ++j)
            EXPECT_EQ(chain.sink->samples(j), chain.source->signalOf(j, int64(blocks) * c.blockSize, c.delay))
                << j;
    }
}

TEST(PluxOpDelayTest, changingTheDelayDropsTheDelayedMaterial) {
    DelayChain chain(256, 1, 64, false);
    chain.run(2);
    chain.graph.edit();
    chain.op->setDelay(32);
    // The ring has its new length right after setDelay, before the graph starts again.
    EXPECT_EQ(chain.op->getRingLength(), 256 + 32);
    chain.graph.start();
    // The sink gathers samples over several runs, so the first two blocks are dropped here. The
    // source is not reset and goes on at sample 512.
    chain.sink->clear();
    chain.run(2);
    // The new delay runs from zeroed rings: 32 zeros, then the input of this run 32 samples late.
    const std::vector<float>& got = chain.sink->samples(0);
    ASSERT_EQ(got.size(), 512u);
    for (int32 f = 0; f < 512; ++f) {
        // Frame 32 must hold source sample 512. Samples 448 to 511, which the old delay of 64 was
        // still holding back, must not appear.
        const float expected = f < 32 ? 0.0f : chain.source->sampleAt(0, 512 + f - 32);
        ASSERT_EQ(got[static_cast<size_t>(f)], expected) << f;
    }
}

// A plug-in may report any latency: a delay beyond the longest one is cut to it, when made and
// when set, so that every ring is an allocation of the size it claims.
TEST(PluxOpDelayTest, delaysAreBoundedToTheLongestOne) {
    constexpr int32 kMax = PluxOpDelay::kMaxDelaySamples;
    struct Case {
        const char* name;
        int32 asked;
        int32 kept;
    };
    // The cut has to come before the block length is added: the largest int32 plus 256 would
    // overflow the ring length.
    const Case cases[] = {
        {"negative", -5, 0},
        {"none", 0, 0},
        {"a block", 256, 256},
        {"the longest", kMax, kMax},
        {"one more", kMax + 1, kMax},
        {"a gigasample", 1 << 30, kMax},
        {"the largest count", std::numeric_limits<int32>::max(), kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluxOpDelay made(String("delay"), numberedChannels(1), c.asked, 256);
        EXPECT_EQ(made.getDelay(), c.kept);
        EXPECT_EQ(made.getRingLength(), 256 + c.kept);
        // This one starts from a delay of 1, which no row asks for or ends up with, so setDelay
        // makes a real change in every row.
        PluxOpDelay changed(String("delay"), numberedChannels(1), 1, 256);
        changed.setDelay(c.asked);
        EXPECT_EQ(changed.getDelay(), c.kept);
        EXPECT_EQ(changed.getRingLength(), 256 + c.kept);
    }
    // The longest delay runs: its first blocks are silence.
    DelayChain chain(256, 1, std::numeric_limits<int32>::max(), false);
    chain.run(2);
    EXPECT_EQ(chain.sink->samples(0), std::vector<float>(512, 0.0f));
}

TEST(PluxOpDelayTest, stoppedProcessingStartsAgainFromSilence) {
    DelayChain chain(256, 1, 64, false);
    chain.run(2);
    // Suspending stops the units; the rings are zeroed.
    chain.graph.edit();
    chain.graph.start();
    chain.sink->clear();
    chain.run(1);
    const std::vector<float>& got = chain.sink->samples(0);
    // Samples 448 to 511 were still in the ring when the graph stopped; they would fill these 64
    // frames if the restart kept them.
    for (int32 f = 0; f < 64; ++f) ASSERT_EQ(got[static_cast<size_t>(f)], 0.0f) << f;
    EXPECT_EQ(got[64], chain.source->sampleAt(0, 512));
}

TEST(PluxOpDelayTest, silentInputGivesSilenceIntoSeparateBuffersAndLeavesInPlaceAlone) {
    for (const bool separate : {true, false}) {
        SCOPED_TRACE(separate ? "separate" : "in place");
        DelayChain chain(256, 1, 64, separate);
        // The source stops producing channel 0 before the graph is started again, and the restart
        // carries this to the delay and the sink.
        chain.source->setProduced(0, false);
        chain.graph.edit();
        chain.graph.start();
        chain.run(1);
        // The silent flag passes through the delay in both layouts; only the content of the buffer
        // differs between them.
        EXPECT_FALSE(chain.sink->inputFlag(0));
        // In place, the buffer is the source's own, which holds what the source left there.
        const std::vector<float> expected(256, separate ? 0.0f : kJunk);
        EXPECT_EQ(chain.sink->samples(0), expected);
    }
}

TEST(PluxOpDelayTest, flagsFollowTheSourceAndTheConsumerOfTheSameSpeaker) {
    DelayChain chain(256, 2, 64, false);
    chain.graph.edit();
    // The two flags are crossed on purpose: pin -1 is produced but not used, pin -2 is used but
    // not produced. A mix-up of pins or of directions would therefore show.
    chain.source->setProduced(1, false);
    chain.sink->setUsed(0, false);
    chain.graph.start();
    EXPECT_TRUE(chain.op->isOutputProduced(0, ASpeakerProperty(-1)));
    EXPECT_FALSE(chain.op->isOutputProduced(0, ASpeakerProperty(-2)));
    EXPECT_FALSE(chain.op->isInputUsed(0, ASpeakerProperty(-1)));
    EXPECT_TRUE(chain.op->isInputUsed(0, ASpeakerProperty(-2)));
    // Pin -2 is used on bus 0, yet the same speaker asked for on bus 1 gives false.
    EXPECT_FALSE(chain.op->isInputUsed(1, ASpeakerProperty(-2)));
    EXPECT_TRUE(chain.sink->inputFlag(0));
    EXPECT_FALSE(chain.sink->inputFlag(1));
}

TEST(PluxOpDelayTest, bothBussesTakeTheCommonSpeakersInTheInputsOrder) {
    PluxOpDelay delay;
    EXPECT_EQ(delay.getInputChannelCount(), 0);
    EXPECT_EQ(delay.getDelay(), 0);
    // Types 3 and 2 are on both sides. Type 1 is missing from the output and 5 from the input, so
    // both are dropped, and the input's order puts 3 before 2.
    EXPECT_TRUE(delay.setArrangements(arrangementOfTypes({3, 1, 2}), arrangementOfTypes({2, 3, 5})));
    const ASpeakerArrangement expected = arrangementOfTypes({3, 2});
    ASSERT_EQ(delay.getInputArrangement(0)->getSpeakerCount(), 2);
    EXPECT_EQ(delay.getInputArrangement(0)->getSpeakerTypeAt(0), 3);
    EXPECT_EQ(delay.getInputArrangement(0)->getSpeakerTypeAt(1), 2);
    EXPECT_TRUE(*delay.getOutputArrangement(0) == expected);
}

TEST(PluxOpDelayTest, rebuildAndAddedPinsKeepTheWires) {
    DelayChain chain(256, 1, 64, false);
    chain.run(1);
    chain.graph.edit();
    EXPECT_EQ(chain.op->rebuildKeepingConnections(), chain.op->getOutputArrangement(0)->getType());
    EXPECT_TRUE(chain.op->isInputConnected(0, ASpeakerProperty(-1)));
    EXPECT_TRUE(chain.op->isOutputConnected(0, ASpeakerProperty(-1)));
    // The return value is the type of the new pin, the next number down after -1. It is added to
    // the input and the output alike.
    EXPECT_EQ(chain.op->addPin(), -2);
    EXPECT_EQ(chain.op->getInputChannelCount(), 2);
    EXPECT_EQ(chain.op->getOutputChannelCount(), 2);
    EXPECT_TRUE(chain.op->isInputConnected(0, ASpeakerProperty(-1)));
    // The new pin comes without a wire, while the old one keeps its own.
    EXPECT_FALSE(chain.op->isInputConnected(0, ASpeakerProperty(-2)));
    chain.graph.start();
    chain.sink->clear();
    chain.run(2);
    // Rings were made anew: the wired pin -1 starts from silence again.
    const std::vector<float>& got = chain.sink->samples(0);
    for (int32 f = 0; f < 64; ++f) ASSERT_EQ(got[static_cast<size_t>(f)], 0.0f) << f;
    // One block ran before the edit, so the source goes on at sample 256, which comes out after 64
    // frames of silence.
    EXPECT_EQ(got[64], chain.source->sampleAt(0, 256));
}

TEST(PluxOpDelayTest, aCopyHasRingsOfItsOwn) {
    PluxOpDelay delay(String("delay"), numberedChannels(2), 64, 256);
    auto* copy = static_cast<PluxOpDelay*>(delay.clone());
    EXPECT_EQ(copy->getDelay(), 64);
    EXPECT_EQ(copy->getRingLength(), 320);
    EXPECT_EQ(copy->getInputChannelCount(), 2);
    // The copy's ring shrinks to 266 samples; the original must stay at 320, which it would not if
    // the two shared a ring.
    copy->setDelay(10);
    EXPECT_EQ(delay.getRingLength(), 320);
    copy->release();
}
