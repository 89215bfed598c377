// The mixer's link to the program's scrub clock: every engine block hands the clock the engine's
// rate and advances it by the block's samples, without allocating; the link holds the clock.
#include "sequencer/mixer/engine/mixerdevice/pluxscrubclockside.h"

#include "sequencer/model/time/clocks/tscrubclockprovider.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/support/allocationcount.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PluxScrubClockSide, eachBlockHandsTheClockTheEnginesRateAndAdvancesItByTheBlock) {
    struct Case {
        const char* name;
        int32 samples;
        double rate;
        double speed;
        double position; // after the block, from 1000 samples
    } cases[] = {
        {"a block at speed 1", 64, 48000.0, 1.0, 1064.0},
        {"a larger block at half speed", 512, 96000.0, 0.5, 1256.0},
        {"backwards", 128, 44100.0, -1.0, 872.0},
        {"no samples", 0, 48000.0, 1.0, 1000.0},
        {"no engine rate", 64, 0.0, 1.0, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* clock = new TScrubClockProvider;
        clock->setPositionSamples(1000.0);
        clock->setSpeed(c.speed);
        {
            PluxScrubClockSide side(clock);
            EXPECT_EQ(side.getClock(), clock);
            AllocationCount count;
            side.tick(c.samples, c.rate);
            EXPECT_EQ(count.made(), 0) << "the audio thread's step allocates nothing";
            EXPECT_EQ(clock->getSampleRate(), c.rate);
            EXPECT_EQ(clock->getPosition(), c.position);
            EXPECT_EQ(clock->getPositionSeconds(), c.rate > 0.0 ? c.position / c.rate : 0.0);
        }
        clock->release();
    }
}

// A new set-up's rate reaches the clock with the first block at that rate.
TEST(PluxScrubClockSide, aChangedEngineRateReachesTheClockWithTheNextBlock) {
    auto* clock = new TScrubClockProvider;
    PluxScrubClockSide side(clock);
    clock->release();
    clock->setSpeed(1.0);
    side.tick(64, 44100.0);
    EXPECT_EQ(clock->getSampleRate(), 44100.0);
    side.tick(64, 96000.0);
    EXPECT_EQ(clock->getSampleRate(), 96000.0);
    EXPECT_EQ(clock->getPosition(), 128.0);
    EXPECT_EQ(clock->getPositionSeconds(), 128.0 / 96000.0);
}

namespace {

// The program's scrub clock, made as the start-up makes it, before the mixer device.
class ScrubClockEngineTest : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        ASSERT_TRUE(TScrubClockProvider::startUp());
        clock = TScrubClockProvider::processClock();
        ASSERT_NE(clock, nullptr);
        clock->addRef();
        // Free running at speed 1: each block advances the position by its samples.
        clock->setSpeed(1.0);
    }
    void TearDown() override {
        EngineGraphTest::TearDown();
        TScrubClockProvider::shutDown();
        if (clock) clock->release();
    }
    TScrubClockProvider* clock = nullptr;
};

} // namespace

// The dummy device drives the engine as in the program: the mixer device made after the scrub
// clock steps it with every engine block, at the engine's rate, until the mixer goes; the clock
// lives on through the model's shut-down while the mixer still steps it.
TEST_F(ScrubClockEngineTest, theMixerStepsTheProgramsScrubClockWithEveryEngineBlockAndItsRate) {
    constexpr double kBlock = 256.0;
    startProductDevice("in=2,out=2,rate=48000,block=256");
    ASSERT_TRUE(runBlocks(8));
    EXPECT_EQ(clock->getSampleRate(), 48000.0);
    const double first = clock->getPosition();
    EXPECT_GT(first, 0.0);
    EXPECT_EQ(std::fmod(first, kBlock), 0.0) << "whole blocks of the engine's size";

    TScrubClockProvider::shutDown();
    EXPECT_EQ(TScrubClockProvider::processClock(), nullptr);
    ASSERT_TRUE(runBlocks(8));
    const double later = clock->getPosition();
    EXPECT_GT(later, first) << "the mixer's reference keeps the clock stepping";
    EXPECT_EQ(std::fmod(later, kBlock), 0.0);

    mixer->release();
    mixer = nullptr;
    const double left = clock->getPosition();
    ASSERT_TRUE(runBlocks(8));
    EXPECT_EQ(clock->getPosition(), left) << "no step after the mixer went";
}
