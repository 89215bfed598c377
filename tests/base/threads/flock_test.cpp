/*
 * Tests a lock that its owner may take repeatedly, the guards built on scopes, and the atomic
 * integer helpers. Whether a lock is free is always asked from a second thread, because the
 * owner's own attempt would succeed anyway. The contention tests compare a final sum with the
 * number of increments made.
 */
#include "sequencer/base/threads/fatomic.h"
#include "sequencer/base/threads/flock.h"

#include <gtest/gtest.h>

#include <thread>

TEST(FLock, ownerMayTakeItAgainAndOthersMayNot) {
    FLock lock;
    lock.lock();
    EXPECT_TRUE(lock.tryLock());
    bool otherGotIt = true;
    std::thread other([&] { otherGotIt = lock.tryLock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // Two successful acquisitions need two unlocks before another thread can get the lock.
    lock.unlock();
    lock.unlock();
    std::thread after([&] {
        otherGotIt = lock.tryLock();
        // The thread that took the lock has to give it back itself, before it ends.
        if (otherGotIt) lock.unlock();
    });
    after.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(FLock, guardReleasesWhenScopeIsLeftByException) {
    FLock lock;
    try {
        FLockGuard guard(lock);
        // Leaves the scope without reaching its normal end, so the unlock can come from the
        // guard's destructor alone.
        throw 1;
    } catch (int) {
    }
    bool free = false;
    std::thread other([&] {
        free = lock.tryLock();
        if (free) lock.unlock();
    });
    other.join();
    EXPECT_TRUE(free);
}

TEST(FLock, keepsCounterConsistentUnderContention) {
    FLock lock;
    int64 counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            FLockGuard guard(lock);
            ++counter;
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    // Three threads add 20000 each; a lost update would leave the sum below 60000.
    EXPECT_EQ(counter, 60000);
}

TEST(FReentrancyGuard, setsFlagForScopeOnly) {
    bool running = false;
    int entered = 0;
    auto step = [&](auto& self, int depth) -> void {
        // The first call sets the flag through the guard, so the nested call at depth 1 returns
        // here and entered stays 1.
        if (running) return;
        FReentrancyGuard guard(&running);
        ++entered;
        if (depth < 3) self(self, depth + 1);
    };
    step(step, 0);
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(running);
}

TEST(FAtomic, operationsReturnPreviousValue) {
    int32 value = 5;
    // Each call returns the value from before it: 5 becomes 6, then 5 again, then 15.
    EXPECT_EQ(atomicIncrement(&value), 5);
    EXPECT_EQ(atomicDecrement(&value), 6);
    EXPECT_EQ(atomicAdd(&value, 10), 5);
    EXPECT_EQ(value, 15);
}

TEST(FAtomic, compareExchangeOnlyStoresOnMatch) {
    int32 value = 7;
    EXPECT_FALSE(atomicCompareExchange(&value, 8, 1));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(atomicCompareExchange(&value, 7, 1));
    EXPECT_EQ(value, 1);
}

TEST(FAtomic, incrementsFromManyThreadsWithoutLoss) {
    int32 value = 0;
    auto work = [&] {
        for (int i = 0; i < 50000; ++i) atomicIncrement(&value);
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(value, 100000);
}
