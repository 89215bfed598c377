// The "Timer" thread: its period, starting and stopping, the "Idle" tick, ticks that come late,
// and a timer destroyed while its thread runs or is stuck in a tick.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/time/clocks/tclock.h"
#include "sequencer/model/time/clocks/ttimer.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A clock that records its ticks: count, the thread of the last one and when each began.
class RecordingClock : public TClock {
public:
    RecordingClock() : TClock(0.005, false) {}

    void tick() override {
        const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        std::lock_guard<std::mutex> guard(mutex);
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        onMainThread = std::this_thread::get_id() == mainThread;
        if (starts.size() < starts.capacity()) starts.push_back(now);
        ticks.fetch_add(1);
        if (stallFor.count() > 0 && ticks.load() == stallOnTick) std::this_thread::sleep_for(stallFor);
    }

    // Polls until count ticks arrived, for at most two seconds.
    bool waitForTicks(int32 count) {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (ticks.load() < count && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ticks.load() >= count;
    }

    std::atomic<int32> ticks{0};
    std::mutex mutex;
    std::string threadName;
    bool onMainThread = false;
    std::vector<double> starts = [] {
        std::vector<double> reserved;
        reserved.reserve(64);
        return reserved;
    }();
    std::chrono::milliseconds stallFor{0};
    int32 stallOnTick = 0;
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST(TTimerTest, periodIsTheIntervalInWholeMilliseconds) {
    struct Case {
        const char* name;
        double interval;
        int32 milliseconds;
    } cases[] = {
        {"transport clock", 0.01, 10},
        {"12.5 ms truncated", 0.0125, 12},
        {"one second", 1.0, 1000},
        {"below a millisecond: one, never a spinning 0", 0.0005, 1},
        {"zero", 0.0, 1},
        {"negative", -1.0, 1},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 1},
        {"beyond a day", 1e12, 86400 * 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TTimer::getPeriodMilliseconds(c.interval), c.milliseconds);
    }
}

TEST(TTimerTest, setIntervalRefusesBadIntervalsAndStartsNothing) {
    RecordingClock clock;
    TTimer timer(&clock, 0.01);
    for (double bad :
         {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(timer.setInterval(bad));
        EXPECT_EQ(timer.getInterval(), 0.01);
    }
    EXPECT_TRUE(timer.setInterval(0.02));
    EXPECT_EQ(timer.getInterval(), 0.02);
    EXPECT_FALSE(timer.isRunning()) << "a stopped timer stays stopped";
    EXPECT_FALSE(timer.setTime(3.0));
    EXPECT_EQ(timer.getTime(), 0.0);
}

TEST(TTimerTest, threadNamedTimerTicksTheClientUntilStopped) {
    RecordingClock clock;
    {
        TTimer timer(&clock, 0.005);
        EXPECT_EQ(TTimer::getCurrentTimer(), &timer);
        EXPECT_TRUE(timer.start());
        const double startedAt = timer.getClockSeconds();
        EXPECT_GT(startedAt, 0.0);
        EXPECT_TRUE(timer.start()) << "a second start makes no second thread";
        ASSERT_TRUE(clock.waitForTicks(5));
        {
            std::lock_guard<std::mutex> guard(clock.mutex);
            EXPECT_EQ(clock.threadName, "Timer");
            EXPECT_FALSE(clock.onMainThread);
        }
        EXPECT_GT(timer.getClockSeconds(), startedAt) << "each tick takes the clock reading";

        // A running timer takes a new interval by restarting.
        EXPECT_TRUE(timer.setInterval(0.002));
        EXPECT_TRUE(timer.isRunning());
        const int32 before = clock.ticks.load();
        ASSERT_TRUE(clock.waitForTicks(before + 5));

        EXPECT_TRUE(timer.stop());
        EXPECT_FALSE(timer.isRunning());
        const int32 stopped = clock.ticks.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(clock.ticks.load(), stopped) << "no tick after stop";
    }
    EXPECT_EQ(TTimer::getCurrentTimer(), nullptr);
}

TEST(TTimerTest, idleTicksTheCurrentTimerOnTheMainThreadOnlyWhileItRuns) {
    RecordingClock clock;
    TTimer timer(&clock, 10.0); // the thread's own first tick is ten seconds away
    FMessage idle(IMainLoop::kIdleMessage);
    FMessage other("Other");

    EXPECT_EQ(timer.handleMessage(&idle), 1);
    EXPECT_EQ(clock.ticks.load(), 0) << "a stopped timer does not tick";
    const double before = timer.getClockSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

    timer.start();
    EXPECT_EQ(timer.handleMessage(&other), 1);
    EXPECT_EQ(clock.ticks.load(), 0);
    EXPECT_EQ(timer.handleMessage(&idle), 1);
    EXPECT_EQ(clock.ticks.load(), 1);
    EXPECT_TRUE(clock.onMainThread);
    EXPECT_GT(timer.getClockSeconds(), before);

    // A timer made later is the current one; destroying the earlier leaves it current.
    {
        RecordingClock otherClock;
        auto* later = new TTimer(&otherClock, 1.0);
        EXPECT_EQ(TTimer::getCurrentTimer(), later);
        later->release();
    }
    EXPECT_EQ(TTimer::getCurrentTimer(), nullptr);
    timer.stop();
}

TEST(TTimerTest, lateTickIsNotMadeUpByABurst) {
    RecordingClock clock;
    clock.stallOnTick = 2;
    clock.stallFor = std::chrono::milliseconds(60); // six periods missed
    TTimer timer(&clock, 0.01);
    timer.start();
    ASSERT_TRUE(clock.waitForTicks(6));
    timer.stop();
    std::lock_guard<std::mutex> guard(clock.mutex);
    ASSERT_GE(clock.starts.size(), 4u);
    // After the stalled second tick the thread waits for the next deadline still ahead. A burst
    // would run the six missed periods back to back; without one, at most the late tick and a
    // deadline that happens to follow it closely lie less than 2 ms apart (on a loaded host the
    // stall can end just before a deadline).
    int32 shortGaps = 0;
    for (size_t i = 2; i + 1 < clock.starts.size(); i++)
        if (clock.starts[i + 1] - clock.starts[i] <= 0.002) shortGaps++;
    EXPECT_LE(shortGaps, 1);
}

// The client's tick blocks longer than stop waits: the timer is destroyed while its thread is
// still inside the tick. When the tick returns, the thread must touch nothing of the freed
// timer (AddressSanitizer and ThreadSanitizer watch this) and must tick no more.
TEST(TTimerTest, destroyingATimerStuckInATickLeavesTheThreadOnLiveState) {
    struct BlockingClock : TClock {
        BlockingClock() : TClock(0.005, false) {}
        void tick() override {
            ticks.fetch_add(1);
            std::unique_lock<std::mutex> guard(mutex);
            inTick = true;
            changed.notify_all();
            changed.wait(guard, [&] { return released; });
            inTick = false;
            returned = true;
            changed.notify_all();
        }
        std::atomic<int32> ticks{0};
        std::mutex mutex;
        std::condition_variable changed;
        bool inTick = false;
        bool released = false;
        bool returned = false;
    } clock;

    auto* timer = new TTimer(&clock, 0.005);
    timer->start();
    {
        std::unique_lock<std::mutex> guard(clock.mutex);
        ASSERT_TRUE(clock.changed.wait_for(guard, std::chrono::seconds(2), [&] { return clock.inTick; }));
    }
    const auto before = Clock::now();
    timer->release(); // waits up to a second, then gives the thread up
    const double waited = std::chrono::duration<double>(Clock::now() - before).count();
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 1.9);
    EXPECT_EQ(TTimer::getCurrentTimer(), nullptr);
    {
        std::unique_lock<std::mutex> guard(clock.mutex);
        clock.released = true;
        clock.changed.notify_all();
        ASSERT_TRUE(clock.changed.wait_for(guard, std::chrono::seconds(2), [&] { return clock.returned; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(clock.ticks.load(), 1) << "a thread given up ticks no more";
}

} // namespace
