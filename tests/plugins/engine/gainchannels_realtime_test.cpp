// Sixteen channels each carrying a "Test Gain" run on the dummy device at realtime pace for a
// minute while the UI thread edits every gain 100 times a second: the realtime threads (the
// dummy's audio thread) make no allocation, lock, condition wait or file call meanwhile, counted
// by the interposed C library functions, and at the end every insert plays at the gain last set:
// -6 dB gives half the amplitude.
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/mixer/realtime/realtimereport.h"
#include "tests/plugins/engine/gainchannels.h"

#include <gtest/gtest.h>

using namespace gainchannels;

namespace {

constexpr double kRunSeconds = 60.;

class GainChannelsDummy : public GainChannels {
protected:
    void SetUp() override {
        GainChannels::SetUp();
        startDummy();
        if (HasFatalFailure()) return;
        addGainChannels();
    }
    void TearDown() override {
        removeGainChannels();
        GainChannels::TearDown();
    }
};

TEST_F(GainChannelsDummy, aMinuteOfEditedGainsMakesNoForbiddenCallOnARealtimeThread) {
    if (HasFatalFailure()) return;
    RealtimeCalls::reset();
    const int64 edits = editFor(kRunSeconds);
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
    EXPECT_GE(edits, int64(kChannels) * kEditsPerSecond * int64(kRunSeconds) / 2)
        << "the UI thread fell behind";

    struct Level {
        double db;
        double ratio;
    };
    const Level levels[] = {{0., 1.}, {-6.0206, 0.5}, {-12., 0.2512}};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.db);
        double lowest = 0., highest = 0.;
        levelRatios(level.db, lowest, highest);
        EXPECT_NEAR(lowest, level.ratio, 0.005);
        EXPECT_NEAR(highest, level.ratio, 0.005);
    }
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
}

} // namespace
