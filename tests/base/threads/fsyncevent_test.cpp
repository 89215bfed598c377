/*
 * Exercises an event whose signal is used up by the wait that takes it, and a counting semaphore.
 * Single-threaded tests mostly wait with a time-out of 0, so the answer shows at once whether
 * anything was there to take. Two more tests add waiting threads.
 */
#include "sequencer/base/threads/fsyncevent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(FSyncEvent, signalledEventIsTakenOnceAndResets) {
    FSyncEvent event;
    ASSERT_TRUE(event.isValid());
    event.signal();
    EXPECT_TRUE(event.waitFor(0));
    EXPECT_FALSE(event.waitFor(0));
}

TEST(FSyncEvent, timesOutWhenNotSignalled) {
    FSyncEvent event;
    EXPECT_FALSE(event.waitFor(20));
}

TEST(FSyncEvent, resetDropsPendingSignal) {
    FSyncEvent event;
    event.signal();
    event.reset();
    EXPECT_FALSE(event.waitFor(0));
}

TEST(FSyncEvent, pulseWithoutWaiterLeavesEventUnsignalled) {
    FSyncEvent event;
    event.pulse();
    EXPECT_FALSE(event.waitFor(0));
}

TEST(FSyncEvent, signalWakesOneWaiterPerSignal) {
    FSyncEvent event;
    std::atomic<int> woken{0};
    auto waiter = [&] {
        if (event.waitFor(5000)) ++woken;
    };
    std::thread a(waiter), b(waiter);
    // May come before either thread waits; the signal then stays pending for the first one that
    // does.
    event.signal();
    // Wait until one of them took the first signal before giving the second.
    while (woken.load() < 1) std::this_thread::yield();
    EXPECT_EQ(woken.load(), 1);
    event.signal();
    a.join();
    b.join();
    EXPECT_EQ(woken.load(), 2);
}

TEST(FSemaphore, waitZeroReturnsAtOnceWithAvailability) {
    FSemaphore semaphore(1);
    ASSERT_TRUE(semaphore.isValid());
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(0));
}

TEST(FSemaphore, negativeTimeWaitsUntilReleased) {
    FSemaphore semaphore(0);
    std::atomic<bool> taken{false};
    std::thread waiter([&] { taken = semaphore.wait(-1); });
    // Works in either order: the count of 1 is kept if the waiter has not got to its wait yet.
    EXPECT_TRUE(semaphore.release(1));
    waiter.join();
    EXPECT_TRUE(taken.load());
}

TEST(FSemaphore, releaseAddsCountAndRefusesOverflow) {
    FSemaphore semaphore(0);
    EXPECT_TRUE(semaphore.release(3));
    // With 3 already there the sum would pass the maximum, so nothing is added and the drain below
    // still finds 3.
    EXPECT_FALSE(semaphore.release(FSemaphore::kMaximumCount));
    int taken = 0;
    while (semaphore.wait(0)) ++taken;
    EXPECT_EQ(taken, 3);
}
