// A freeze player's block while the engine runs and once it stopped: a stopped root never plays
// what the ring still holds, and every active output is silenced.
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "tests/audio/graph/disk/freezetesting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace freezetesting;

// Calls process() directly on a player whose ring is filled, first with the root running and then
// stopped, so the root's state is the only thing that changes between the rows.
TEST_F(FreezePlayerBlocks, AStoppedRootClearsTheActiveOutputsAndPlaysNothing) {
    struct Case {
        const char* what;
        bool stopped;
        bool played;
    };
    // The order matters: the stopped row leaves the root stopped, and nothing starts it again for
    // a later row.
    const Case cases[] = {
        {"a running root plays the ring", false, true},
        {"a stopped root clears the outputs", true, false},
    };
    TestProbeOperator* probe = nullptr;
    PluxOpFreezePlayer* player = startStereoPlayer(probe);
    ASSERT_TRUE(root->isRunning()) << "the test engine runs offline";
    ASSERT_TRUE(player->getCache().fill(0, kBlock));
    float* const* outputs = player->getOutputBuffers(0);
    ASSERT_NE(outputs, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stopped) root->setOffline(false);
        ASSERT_EQ(root->isRunning(), !c.stopped);
        const int64 position = root->getSamplePosition(false);
        // Rules out an empty ring as the cause of silence: in the stopped row too, the block at
        // the current position is loaded and could be played.
        ASSERT_TRUE(player->getCache().isRangeLoaded(position, position + kBlock))
            << "the ring holds the block";
        // Neither row expects 7 at the checked samples, so a process() that leaves the outputs
        // untouched fails both.
        for (int32 k = 0; k < 2; ++k) std::fill(outputs[k], outputs[k] + kBlock, 7.f);
        EXPECT_EQ(player->process(), c.played);
        for (int32 k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(outputs[k][0], c.played ? sampleAt(k, static_cast<int32>(position)) : 0.f);
            EXPECT_EQ(outputs[k][kBlock - 1],
                      c.played ? sampleAt(k, static_cast<int32>(position + kBlock - 1)) : 0.f);
        }
    }
}

} // namespace
