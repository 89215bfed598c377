// The timer as an idle listener of the UI main loop: a running timer's client gets its idle tick
// on the controller's idle step, and a stopped or destroyed timer leaves the loop.
#include "sequencer/model/time/clocks/tclock.h"
#include "sequencer/model/time/clocks/ttimer.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Counts the ticks it gets from each road; the thread's own ticks never come in these tests
// (the period is an hour).
class IdleCountingClock : public TClock {
public:
    IdleCountingClock() : TClock(3600.0, false) {}
    ~IdleCountingClock() override { stopAndWait(); }

    void tick() override { ++ticks; }
    void idleTick() override {
        ++idleTicks;
        onMainThread = std::this_thread::get_id() == mainThread;
    }

    int32 ticks = 0;
    int32 idleTicks = 0;
    bool onMainThread = false;
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST(TimerIdleListener, aRunningTimerGetsTheControllersIdleStepUntilItStopsOrGoes) {
    UController controller;
    IdleCountingClock clock;
    auto timer = std::make_unique<TTimer>(&clock, 3600.0);
    controller.idle(false);
    EXPECT_EQ(clock.idleTicks, 0) << "a timer that never started is no listener";

    ASSERT_TRUE(timer->start());
    controller.idle(false);
    EXPECT_EQ(clock.idleTicks, 1);
    EXPECT_TRUE(clock.onMainThread);
    EXPECT_EQ(clock.ticks, 0) << "the idle step asks for the tick that never waits";

    ASSERT_TRUE(timer->start()); // running already: not a second listener
    controller.idle(false);
    EXPECT_EQ(clock.idleTicks, 2);

    ASSERT_TRUE(timer->stop());
    controller.idle(false);
    EXPECT_EQ(clock.idleTicks, 2) << "a stopped timer left the idle listeners";

    ASSERT_TRUE(timer->start());
    timer.reset(); // destroyed while running
    controller.idle(false);
    EXPECT_EQ(clock.idleTicks, 2) << "a destroyed timer is no listener (and no freed one)";
}

} // namespace
