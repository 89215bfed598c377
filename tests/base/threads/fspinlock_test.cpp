/*
 * Checks a spin lock in two ways: through tryLock and isLocked on one thread, then with four
 * threads that add to one counter under a guard.
 */
#include "sequencer/base/threads/fspinlock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(FSpinLockTest, tryLockFailsWhileHeldAndSucceedsAfterUnlock) {
    FSpinLock lock;
    EXPECT_TRUE(lock.tryLock());
    EXPECT_TRUE(lock.isLocked());
    // The holder itself is refused too, and the call returns instead of spinning.
    EXPECT_FALSE(lock.tryLock());
    lock.unlock();
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
}

TEST(FSpinLockTest, guardsAPlainCounterAcrossThreads) {
    FSpinLock lock;
    // Not atomic: without mutual exclusion increments are lost (and the thread sanitizer reports
    // the race).
    int64 counter = 0;
    constexpr int kThreads = 4;
    constexpr int kIncrements = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                FSpinLockGuard guard(lock);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Widened before multiplying: 4 threads of 20000 make 80000.
    EXPECT_EQ(counter, int64(kThreads) * kIncrements);
}

} // namespace
