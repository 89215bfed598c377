#include "sequencer/base/threads/threadtimerqueue.h"
#include "sequencer/base/threads/timer.h"
#include "sequencer/base/time/systemclock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct TickLog : ITimerCallback {
    std::vector<Timer*> ticks;
    bool stopOnTick = false;
    void onTimer(Timer* timer) override {
        ticks.push_back(timer);
        if (stopOnTick) timer->stop();
    }
};

// Runs the calling thread's timers as the event loop would, `ms` milliseconds from now.
int32 pumpAfter(int64 ms) {
    return ThreadTimerQueue::dispatchDue(ThreadTimerQueue::now() + ms);
}

} // namespace

TEST(Timer, timersTickThroughThePumpWithTheirOwnObjects) {
    TickLog fast, slow;
    Timer* a = Timer::create(&fast, 20);
    Timer* b = Timer::create(&slow, 100);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(WinPlatformTimer::countRunning(), 2);
    EXPECT_GE(ThreadTimerQueue::nextDeadline(), 0);

    EXPECT_EQ(pumpAfter(0), 0);
    EXPECT_EQ(pumpAfter(30), 1);
    EXPECT_EQ(fast.ticks, std::vector<Timer*>{a});
    EXPECT_TRUE(slow.ticks.empty());
    pumpAfter(150);
    EXPECT_EQ(slow.ticks, std::vector<Timer*>{b});
    EXPECT_EQ(fast.ticks.size(), 2u);

    a->release();
    b->release();
    EXPECT_EQ(WinPlatformTimer::countRunning(), 0);
    EXPECT_EQ(ThreadTimerQueue::countTimers(), 0);
    EXPECT_EQ(ThreadTimerQueue::nextDeadline(), -1);
}

TEST(Timer, timerStoppedInsideItsCallbackNeverTicksAgain) {
    TickLog log;
    log.stopOnTick = true;
    Timer* timer = Timer::create(&log, 10);
    ASSERT_TRUE(timer);
    pumpAfter(20);
    pumpAfter(40);
    pumpAfter(80);
    EXPECT_EQ(log.ticks.size(), 1u);
    // It was the last timer: the list is gone.
    EXPECT_EQ(WinPlatformTimer::countRunning(), 0);
    timer->stop();
    timer->release();
}

// A tick that is already due must not reach a timer that was stopped meanwhile.
TEST(Timer, stoppedTimerWithDueTickGetsNoCallback) {
    TickLog first, second;
    Timer* a = Timer::create(&first, 10);
    Timer* b = Timer::create(&second, 10);
    ASSERT_TRUE(a && b);
    a->stop();
    a->stop();
    pumpAfter(20);
    EXPECT_TRUE(first.ticks.empty());
    EXPECT_EQ(second.ticks.size(), 1u);
    a->release();
    b->release();
}

TEST(Timer, isTypeOfTimerAndFObject) {
    TickLog log;
    Timer* timer = Timer::create(&log, 50);
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isTypeOf("WinPlatformTimer"));
    EXPECT_TRUE(timer->isTypeOf("Timer"));
    EXPECT_TRUE(timer->isTypeOf("FObject"));
    timer->release();
}

namespace {

// A fake machine: a 3 GHz cycle counter and a nanosecond performance counter that moves in
// uneven steps, so the 5 ms wait ends late. The first measurement is held up for 600 ms.
struct FakeClock {
    static inline int64 ns = 0;
    static inline int32 reads = 0;
    static inline bool holdUpOnce = false;
    static bool counter(int64& ticks) {
        ++reads;
        ns += (reads % 2) ? 3000000 : 1000;
        if (holdUpOnce && reads == 3) {
            ns += 600000000;
            holdUpOnce = false;
        }
        ticks = ns;
        return true;
    }
    static bool frequency(int64& f) {
        f = 1000000000;
        return true;
    }
    static uint64 cycles() { return static_cast<uint64>(ns) * 3; }
    static bool broken(int64&) { return false; }
};

} // namespace

TEST(SystemClock, calibrationDividesTheTimeThatReallyElapsed) {
    struct Case {
        bool holdUp;
    };
    for (Case c : {Case{false}, Case{true}}) {
        FakeClock::ns = 0;
        FakeClock::reads = 0;
        FakeClock::holdUpOnce = c.holdUp;
        const ClockCounters fake{&FakeClock::counter, &FakeClock::frequency, &FakeClock::cycles};
        const double perCycle = measureNanosecondsPerCycle(fake);
        EXPECT_NEAR(perCycle, 1.0 / 3.0, 1e-6) << "held up: " << c.holdUp;
    }
}

TEST(SystemClock, calibrationFailsWithoutPerformanceCounter) {
    const ClockCounters broken{&FakeClock::broken, &FakeClock::frequency, &FakeClock::cycles};
    EXPECT_EQ(measureNanosecondsPerCycle(broken), 0.0);
}

TEST(SystemClock, nanosecondClockFollowsTheTickCount) {
    ASSERT_TRUE(calibrateCycleCounter());
    EXPECT_TRUE(calibrateCycleCounter());
    const int64 n0 = getSystemNanoseconds();
    const uint32 t0 = getTickCount();
    while (getTickCount() - t0 < 20) {
    }
    const int64 n1 = getSystemNanoseconds();
    const uint32 t1 = getTickCount();
    EXPECT_GT(n0, 0);
    // Within a few milliseconds of the tick count over the same stretch.
    EXPECT_NEAR(static_cast<double>(n1 - n0) / 1e6, static_cast<double>(t1 - t0), 3.0);
}
