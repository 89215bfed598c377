#include "sequencer/base/threads/timerqueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes every due timer in order, rearming each as the event loop does after delivery.
std::vector<TimerQueue::Key> drainDue(TimerQueue& queue, int64 now) {
    std::vector<TimerQueue::Key> fired;
    TimerQueue::Key key;
    while (queue.firstDue(now, key)) {
        fired.push_back(key);
        queue.rearm(key, now);
    }
    return fired;
}

} // namespace

TEST(TimerQueue, reportsEarliestDeadlineAndNothingWhenEmpty) {
    TimerQueue queue;
    EXPECT_EQ(queue.nextDeadline(), -1);
    queue.start(1, 50, 1000);
    queue.start(2, 10, 1000);
    queue.start(3, 30, 1000);
    EXPECT_EQ(queue.nextDeadline(), 1010);
    queue.stop(2);
    EXPECT_EQ(queue.nextDeadline(), 1030);
    queue.stop(3);
    queue.stop(1);
    EXPECT_EQ(queue.nextDeadline(), -1);
    EXPECT_TRUE(queue.empty());
}

TEST(TimerQueue, firesDueTimersInDeadlineOrderWithStartOrderBreakingTies) {
    TimerQueue queue;
    queue.start(7, 20, 0);
    queue.start(5, 10, 0);
    queue.start(9, 20, 0);
    queue.start(4, 100, 0);
    EXPECT_EQ(drainDue(queue, 25), (std::vector<TimerQueue::Key>{5, 7, 9}));
}

TEST(TimerQueue, notDueBeforeItsDeadline) {
    TimerQueue queue;
    queue.start(1, 10, 0);
    TimerQueue::Key key;
    EXPECT_FALSE(queue.firstDue(9, key));
    EXPECT_TRUE(queue.firstDue(10, key));
}

// A loop held up for many intervals gets one tick, and the next one a full interval later.
TEST(TimerQueue, delayedTimerTicksOnceWithoutCatchUp) {
    TimerQueue queue;
    queue.start(1, 10, 0);
    EXPECT_EQ(drainDue(queue, 95).size(), 1u);
    EXPECT_EQ(queue.nextDeadline(), 105);
    EXPECT_TRUE(drainDue(queue, 104).empty());
}

// A due timer that nobody takes stays one pending tick; peeking does not consume it.
TEST(TimerQueue, dueTimerStaysDueUntilRearmed) {
    TimerQueue queue;
    queue.start(1, 10, 0);
    TimerQueue::Key key = 0;
    EXPECT_TRUE(queue.firstDue(30, key));
    EXPECT_TRUE(queue.firstDue(40, key));
    EXPECT_EQ(key, 1u);
    queue.rearm(1, 40);
    EXPECT_FALSE(queue.firstDue(49, key));
}

TEST(TimerQueue, restartReplacesIntervalAndDeadline) {
    TimerQueue queue;
    queue.start(1, 10, 0);
    queue.start(1, 100, 5);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.nextDeadline(), 105);
    EXPECT_TRUE(drainDue(queue, 50).empty());
    queue.rearm(1, 105);
    EXPECT_EQ(queue.nextDeadline(), 205);
}

TEST(TimerQueue, stoppedTimerNeverFiresAndStopTwiceIsHarmless) {
    TimerQueue queue;
    queue.start(1, 10, 0);
    queue.start(2, 10, 0);
    EXPECT_TRUE(queue.stop(1));
    EXPECT_FALSE(queue.stop(1));
    EXPECT_FALSE(queue.stop(42));
    EXPECT_EQ(drainDue(queue, 10), (std::vector<TimerQueue::Key>{2}));
    queue.rearm(1, 10); // a rearm after stop must not bring it back
    EXPECT_FALSE(queue.contains(1));
    EXPECT_EQ(drainDue(queue, 100), (std::vector<TimerQueue::Key>{2}));
}

TEST(TimerQueue, filterPicksEarliestAcceptedDueTimer) {
    TimerQueue queue;
    queue.start(0x100000001ull, 10, 0); // window 1, timer 1
    queue.start(0x200000001ull, 20, 0); // window 2, timer 1
    queue.start(0x200000002ull, 15, 0); // window 2, timer 2
    auto onWindow2 = [](TimerQueue::Key key, void*) { return (key >> 32) == 2; };
    TimerQueue::Key key = 0;
    ASSERT_TRUE(queue.firstDue(30, key, onWindow2));
    EXPECT_EQ(key, 0x200000002ull);
    auto none = [](TimerQueue::Key, void*) { return false; };
    EXPECT_FALSE(queue.firstDue(30, key, none));
}

// Restarting one timer over and over leaves dead slots behind; they must neither fire nor
// hide the live deadline.
TEST(TimerQueue, manyRestartsKeepOneLiveDeadline) {
    TimerQueue queue;
    queue.start(2, 1000, 0);
    for (int64 t = 0; t < 500; ++t) queue.start(1, 10, t);
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.nextDeadline(), 509);
    EXPECT_EQ(drainDue(queue, 509), (std::vector<TimerQueue::Key>{1}));
    EXPECT_EQ(drainDue(queue, 1000), (std::vector<TimerQueue::Key>{1, 2}));
}
