// Plug-ins loaded and released while the engine runs them: four channels with a "Test Gain" each
// on the dummy device, while the UI thread edits every gain 100 times a second and, every tick,
// releases one channel's plug-in and loads it anew. Loading and releasing happen between the
// engine's suspension and its resume, so no block sees a half-made or released processor: the
// engine keeps running every insert, and at the end each plays at the gain last set. The
// ThreadSanitizer run of this program checks the hand-over between the main thread and the
// dummy's audio thread.
#include "tests/plugins/engine/gainchannels.h"

#include <gtest/gtest.h>

using namespace gainchannels;

namespace {

constexpr int32 kLoadedChannels = 4;
constexpr double kRunSeconds = 10.;

class GainLoading : public GainChannels {
protected:
    void SetUp() override {
        GainChannels::SetUp();
        startDummy();
        if (HasFatalFailure()) return;
        addGainChannels(kLoadedChannels);
    }
    void TearDown() override {
        removeGainChannels();
        GainChannels::TearDown();
    }
};

TEST_F(GainLoading, pluginsLoadedAndReleasedWhileTheEngineRunsKeepEveryInsertPlaying) {
    int32 reloads = 0;
    editFor(kRunSeconds, [&](int64 tick) {
        GainChannel& g = gains[size_t(tick % kLoadedChannels)];
        unload(g);
        load(g);
        ++reloads;
    });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(settled());
    EXPECT_GT(reloads, kLoadedChannels);
    EXPECT_TRUE(everyInsertRan(8)) << "an insert stopped";
    double lowest = 0., highest = 0.;
    levelRatios(-6.0206, lowest, highest);
    EXPECT_NEAR(lowest, 0.5, 0.005);
    EXPECT_NEAR(highest, 0.5, 0.005);
}

} // namespace
