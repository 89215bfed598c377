// The UI thread's own timers (`ThreadTimerQueue`, under `Timer`) run from the seam's loop.
#include "sequencer/base/threads/threadtimerqueue.h"
#include "sequencer/base/threads/timer.h"
#include "sequencer/win/crash/fcrashhandler.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/headlessseam.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace plat;

namespace {

constexpr HWnd kWindow = 0x400011;

std::vector<uint64> gThreadTicks;
void noteThreadTick(uint64 id) {
    gThreadTicks.push_back(id);
}

class ThreadTimers : public HeadlessSeamTest {
protected:
    void SetUp() override {
        HeadlessSeamTest::SetUp();
        gThreadTicks.clear();
    }
    void TearDown() override {
        // Thread timers outlive the seam: they belong to the thread.
        for (uint64 id : started) ThreadTimerQueue::killTimer(id);
        HeadlessSeamTest::TearDown();
    }
    uint64 start(uint32 ms) {
        const uint64 id = ThreadTimerQueue::setTimer(ms, noteThreadTick);
        started.push_back(id);
        return id;
    }
    static void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    static bool isThreadTick(const Msg& msg) {
        return msg.message == WM_TIMER && msg.hwnd == 0 && msg.wParam == 0 && msg.lParam == 0;
    }
    std::vector<uint64> started;
};

} // namespace

TEST_F(ThreadTimers, waitEndsAtTheDeadlineAndDispatchRunsTheTimer) {
    const uint64 id = start(30);
    const uint32 begin = getTickCount();
    Msg msg;
    ASSERT_TRUE(getMessage(msg)); // nothing else would ever end this wait
    EXPECT_GE(getTickCount() - begin, 29u);
    ASSERT_TRUE(isThreadTick(msg));
    dispatchMessage(msg);
    EXPECT_EQ(gThreadTicks, std::vector<uint64>{id});
    EXPECT_FALSE(peekMessage(msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE)); // rearmed: not due again yet
}

TEST_F(ThreadTimers, earlierDeadlineWinsOverAWindowTimerAndPostsComeFirst) {
    const uint64 id = start(10);
    sleepMs(5);
    ASSERT_NE(setTimer(kWindow, 7, 10, nullptr), 0u);
    sleepMs(30); // both due now; the thread timer's deadline is 5 ms earlier
    ASSERT_TRUE(postMessage(kWindow, WM_USER, 0, 0));
    EXPECT_NE(getQueueStatus(QS_TIMER) & (QS_TIMER << 16), 0u);
    std::vector<uint32> order;
    Msg msg;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(peekMessage(msg, 0, 0, 0, PM_REMOVE));
        order.push_back(isThreadTick(msg) ? 1 : msg.message == WM_TIMER ? 2 : 3);
        dispatchMessage(msg);
    }
    EXPECT_EQ(order, (std::vector<uint32>{3, 1, 2}));
    EXPECT_EQ(gThreadTicks, std::vector<uint64>{id});
    killTimer(kWindow, 7);
}

TEST_F(ThreadTimers, windowFilteredPeekLeavesThreadTimersAlone) {
    start(10);
    sleepMs(20);
    Msg msg;
    EXPECT_FALSE(peekMessage(msg, kWindow, WM_TIMER, WM_TIMER, PM_REMOVE));
    ASSERT_TRUE(peekMessage(msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(isThreadTick(msg));
}

// Anyone can post the tick's shape; only a timer that is due runs.
TEST_F(ThreadTimers, postedTickRunsNoTimerBeforeItIsDue) {
    start(10000);
    ASSERT_TRUE(postMessage(0, WM_TIMER, 0, 0));
    Msg msg;
    ASSERT_TRUE(getMessage(msg));
    dispatchMessage(msg);
    EXPECT_TRUE(gThreadTicks.empty());
}

namespace {
struct CountingCallback : ITimerCallback {
    int ticks = 0;
    void onTimer(Timer* timer) override {
        if (++ticks == 3) timer->stop();
    }
};
} // namespace

TEST_F(ThreadTimers, timerObjectsTickThroughTheLoopUntilStopped) {
    CountingCallback callback;
    Timer* timer = Timer::create(&callback, 10);
    ASSERT_NE(timer, nullptr);
    Msg msg;
    while (callback.ticks < 3) {
        ASSERT_TRUE(getMessage(msg));
        dispatchMessage(msg);
    }
    EXPECT_EQ(ThreadTimerQueue::nextDeadline(), -1);
    timer->release();
}

namespace {
int gThrown = 0;
bool quietAlert(const char16*) {
    return true;
}
void throwingTimer(HWnd, uint32, uint64, uint32) {
    ++gThrown;
    throw std::runtime_error("timer failed");
}
void throwingThreadTimer(uint64) {
    ++gThrown;
    throw std::runtime_error("thread timer failed");
}
} // namespace

// An exception out of one handler is caught at the dispatch; the loop and the timers go on.
TEST_F(ThreadTimers, exceptionFromATimerCostsOneMessageOnly) {
    gThrown = 0;
    FCrashHandler::setAlertHook(quietAlert);
    const uint64 windowless = setTimer(0, 0, 10, throwingTimer);
    const uint64 threadTimer = ThreadTimerQueue::setTimer(10, throwingThreadTimer);
    started.push_back(threadTimer);
    Msg msg;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(getMessage(msg));
        EXPECT_EQ(dispatchMessage(msg), 0);
    }
    EXPECT_EQ(gThrown, 4);
    EXPECT_TRUE(killTimer(0, windowless));
    EXPECT_TRUE(ThreadTimerQueue::killTimer(threadTimer));
    FCrashHandler::setAlertHook(nullptr);
}

namespace {
int64 threadCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}
} // namespace

// A loop that waits for one window's messages (a modal loop, isDoubleClick) must sleep
// while timers it does not take are due, not poll in a tight circle.
TEST_F(ThreadTimers, loopWaitingForOneWindowSleepsWhileOtherTimersAreDue) {
    ASSERT_NE(setTimer(kWindow + 1, 3, 10, nullptr), 0u);
    start(10);
    sleepMs(20); // both overdue from here on
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        postMessage(kWindow, WM_USER + 3, 0, 0);
    });
    const int64 cpuBefore = threadCpuMs();
    Msg msg;
    const bool got = getMessage(msg, kWindow);
    const int64 cpuUsed = threadCpuMs() - cpuBefore;
    poster.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(msg.message, static_cast<uint32>(WM_USER + 3));
    EXPECT_LT(cpuUsed, 30) << "the wait spun";
    killTimer(kWindow + 1, 3);
}
