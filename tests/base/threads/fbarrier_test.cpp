/*
 * Tests two barriers: one that releases a group when all have arrived, and one that opens when a
 * progress counter reaches a threshold and lets waiters spin or sleep until then. Probe subclasses
 * expose the counters, which the tests poll to know that threads have reached a certain state
 * before the next step. Stress tests run many cycles with different group sizes and look for
 * threads that got through too early. A cycle ends when the whole group has passed, and the
 * counters then start afresh.
 */
#include "sequencer/base/threads/fbarrier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Exposes the counters that show whether a participant slept, spun or opened the barrier.
class ProbeBarrier : public FThresholdBarrier {
public:
    using FThresholdBarrier::FThresholdBarrier;
    // The counters are plain integers that other threads change meanwhile, so they are read
    // through atomic_ref. It needs a non-const object, hence the cast.
    int32 read(const int32& field) const { return std::atomic_ref<int32>(const_cast<int32&>(field)).load(); }
    int32 getArrived() const { return read(arrived); }
    int32 getBlocked() const { return read(blocked); }
    int32 getSleepers() const { return read(sleepers); }
    int32 getOpened() const { return read(opened); }
    int32 getInside() const { return read(inside); }
    int32 getGo() const { return read(go); }
};

class ProbeSemaphoreBarrier : public FSemaphoreBarrier {
public:
    using FSemaphoreBarrier::FSemaphoreBarrier;
    int32 getArrived() const { return std::atomic_ref<int32>(const_cast<int32&>(arrived)).load(); }
    int32 getPhase() const { return std::atomic_ref<int32>(const_cast<int32&>(phase)).load(); }
};

// Polls about once per millisecond, up to 5000 times, so a condition that never comes true fails
// the test instead of hanging in this loop.
bool waitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 5000; i++) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

TEST(FBarrier, spinTimeFollowsUsableProcessors) {
    FThresholdBarrier barrier(1, 0);
    int32 processors = static_cast<int32>(std::thread::hardware_concurrency());
    ASSERT_GT(barrierSpinTime, 0);
    EXPECT_GE(barrierSpinTime, 50);
    EXPECT_EQ(barrierSpinTime % 25, 0);
    // hardware_concurrency may return 0 when the number is unknown, and then no upper bound is
    // checked. With 8 processors the bound is 25 * 4 = 100; with 5 or fewer it is 50, which equals
    // the lower bound above.
    if (processors > 0) {
        EXPECT_LE(barrierSpinTime, 25 * std::max(2, processors / 2));
    }
}

TEST(FBarrier, spinWaitAnswersAtOnceForZeroAndTimesOutOtherwise) {
    int32 zero = 0;
    int32 one = 1;
    // A timeout of zero still looks at the value once, so an already cleared value succeeds.
    EXPECT_TRUE(spinWaitForZero(&zero, 0));
    EXPECT_FALSE(spinWaitForZero(&one, 0));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(spinWaitForZero(&one, 2000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(2000));

    std::thread clearer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::atomic_ref<int32>(one).store(0);
    });
    // A negative timeout waits without limit; the call returns once the other thread has stored
    // zero.
    EXPECT_TRUE(spinWaitForZero(&one, -1));
    clearer.join();
}

TEST(FSemaphoreBarrier, singleParticipantNeverWaits) {
    ProbeSemaphoreBarrier barrier(1);
    for (int i = 0; i < 3; i++) barrier.wait();
    EXPECT_EQ(barrier.getArrived(), 0);
    // The phase flips with each completed cycle: 0, 1, 0, 1 after three waits.
    EXPECT_EQ(barrier.getPhase(), 1);
}

TEST(FSemaphoreBarrier, setCountChangesOnlyTheCount) {
    ProbeSemaphoreBarrier barrier(3);
    barrier.setCount(1);
    EXPECT_EQ(barrier.getCount(), 1);
    EXPECT_EQ(barrier.getArrived(), 0);
    barrier.wait();
    EXPECT_EQ(barrier.getPhase(), 1);
}

namespace {

// Every participant records its arrival before the barrier and checks after it that the whole
// group has arrived in that cycle; a thread that left early, or a release consumed by the wrong
// cycle, shows up as a short count.
class BarrierStress : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(BarrierStress, semaphoreBarrierReleasesOnlyCompleteCycles) {
    const int threads = GetParam();
    const int cycles = 300;
    FSemaphoreBarrier barrier(threads);
    std::vector<std::atomic<int>> arrivals(cycles);
    std::atomic<int> early{0};
    std::vector<std::thread> group;
    for (int t = 0; t < threads; t++) {
        group.emplace_back([&] {
            for (int c = 0; c < cycles; c++) {
                // The arrival has to be recorded before the wait. Each thread adds one per cycle,
                // so after the barrier the sum must be exactly the group size.
                arrivals[c].fetch_add(1);
                barrier.wait();
                if (arrivals[c].load() != threads) early.fetch_add(1);
            }
        });
    }
    for (auto& thread : group) thread.join();
    EXPECT_EQ(early.load(), 0);
}

TEST_P(BarrierStress, thresholdBarrierOpensOnlyAtTheThreshold) {
    const int threads = GetParam();
    const int cycles = 200;
    // The allowances run from no sleepers to a whole group of sleepers, so spinning, sleeping and
    // mixed groups are all covered.
    for (int32 allowance : {0, 1, threads / 2, threads}) {
        FThresholdBarrier barrier(threads, allowance);
        // The progress counter is shared by all cycles and needs a reset between them. This second
        // barrier keeps the threads apart from that reset.
        FSemaphoreBarrier separator(threads);
        barrier.setThreshold(threads);
        std::atomic<int> early{0};
        std::vector<std::thread> group;
        for (int t = 0; t < threads; t++) {
            group.emplace_back([&, t] {
                for (int c = 0; c < cycles; c++) {
                    // The thread whose increment completes the work opens the barrier.
                    barrier.advanceProgress();
                    barrier.wait();
                    if (std::atomic_ref<int32>(*barrier.getProgress()).load() < threads) early.fetch_add(1);
                    // Nobody may still be checking the progress when thread 0 sets it back to
                    // zero, or a correct pass would be counted as early.
                    separator.wait();
                    if (t == 0) barrier.setProgress(0);
                    // Holds the group until the reset is done; an advance made before it would be
                    // wiped out and the next cycle would never reach the threshold.
                    separator.wait();
                }
            });
        }
        for (auto& thread : group) thread.join();
        EXPECT_EQ(early.load(), 0) << "sleeper allowance " << allowance;
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, BarrierStress, ::testing::Values(2, 3, 4, 7, 8, 16));

TEST(FSemaphoreBarrier, twoCyclesOfSevenKeepTheirReleasesApart) {
    ProbeSemaphoreBarrier barrier(7);
    std::atomic<int> passedFirst{0};
    std::atomic<int> passedSecond{0};
    std::vector<std::thread> group;
    for (int t = 0; t < 6; t++) {
        group.emplace_back([&] {
            barrier.wait();
            passedFirst.fetch_add(1);
            barrier.wait();
            passedSecond.fetch_add(1);
        });
    }
    // Six threads wait and this thread is the seventh, so it decides when each cycle completes.
    ASSERT_TRUE(waitUntil([&] { return barrier.getArrived() == 6; }));
    barrier.wait();
    // Both conditions are needed: six arrivals alone would also describe the first cycle before
    // its release.
    ASSERT_TRUE(waitUntil([&] { return passedFirst.load() == 6 && barrier.getArrived() == 6; }));
    // Six are back for the second cycle and must still be held there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(passedSecond.load(), 0);
    barrier.wait();
    for (auto& thread : group) thread.join();
    EXPECT_EQ(passedSecond.load(), 6);
    // Two completed cycles flip the phase twice, back to 0.
    EXPECT_EQ(barrier.getPhase(), 0);
}

TEST(FThresholdBarrier, reachedThresholdLetsEveryoneThroughAndResets) {
    ProbeBarrier barrier(3, 3);
    barrier.setThreshold(2);
    // Progress already equals the threshold, so a single thread can call wait three times in a row
    // without blocking and play all three participants.
    barrier.setProgress(2);
    barrier.wait();
    EXPECT_EQ(barrier.getOpened(), 1);
    EXPECT_EQ(barrier.getBlocked(), 0);
    // The first caller finds the threshold reached and opens the barrier; the two that follow just
    // pass and are counted.
    EXPECT_EQ(barrier.getGo(), 1);
    barrier.wait();
    EXPECT_EQ(barrier.getArrived(), 2);
    barrier.wait();
    // The third passer reset it; with the counter still at the threshold the next cycle passes.
    EXPECT_EQ(barrier.getArrived(), 0);
    EXPECT_EQ(barrier.getOpened(), 0);
    // The reset restores the sleeper allowance given to the constructor.
    EXPECT_EQ(barrier.getSleepers(), 3);
    barrier.wait();
    EXPECT_EQ(barrier.getOpened(), 1);
}

TEST(FThresholdBarrier, allowanceDecidesBetweenSleepingAndSpinning) {
    struct Case {
        int32 allowance;
        int32 waiting;
    };
    // The allowance is the number of waiters that may sleep at once: 3 of 3 sleep, then 0 of 2,
    // then 1 of 3 with two spinning first.
    for (Case c : {Case{3, 3}, Case{0, 2}, Case{1, 3}}) {
        // One more participant than there are waiting threads, since this thread takes the last
        // place and opens the barrier.
        ProbeBarrier barrier(c.waiting + 1, c.allowance);
        barrier.setThreshold(1);
        std::vector<std::thread> group;
        std::atomic<int> passed{0};
        for (int t = 0; t < c.waiting; t++) {
            group.emplace_back([&] {
                barrier.wait();
                passed.fetch_add(1);
            });
        }
        // Sleepers register at once; spinners only after the spin time has run out.
        ASSERT_TRUE(waitUntil([&] { return barrier.getBlocked() == c.waiting; })) << c.allowance;
        // Spinners that gave up have left the spinning count and are now counted as blocked.
        EXPECT_EQ(barrier.getInside(), 0);
        EXPECT_EQ(passed.load(), 0);
        // Raising the progress alone is followed by a wait from this thread, which finds the
        // threshold reached and releases the blocked threads.
        barrier.advanceProgress();
        barrier.wait();
        for (auto& thread : group) thread.join();
        EXPECT_EQ(passed.load(), c.waiting);
        EXPECT_EQ(barrier.getBlocked(), 0);
        EXPECT_EQ(barrier.getArrived(), 0);
    }
}

TEST(FThresholdBarrier, waitingSpinnerIsReleasedByTheOpener) {
    ProbeBarrier barrier(2, 0);
    barrier.setThreshold(1);
    std::atomic<bool> done{false};
    std::thread spinner([&] {
        barrier.wait();
        done = true;
    });
    // The spin time may run out before the poll looks, so the thread may be found either spinning
    // or already blocked.
    ASSERT_TRUE(waitUntil([&] { return barrier.getInside() == 1 || barrier.getBlocked() == 1; }));
    barrier.advanceProgress();
    barrier.wait();
    spinner.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(barrier.getBlocked(), 0);
}

TEST(FThresholdBarrier, setCountAndSleeperCountTouchNoCycleCounter) {
    ProbeBarrier barrier(4, 1);
    // A threshold of zero is met from the start, so waits in this test pass at once.
    barrier.setThreshold(0);
    barrier.wait();
    barrier.setCount(2);
    EXPECT_EQ(barrier.getArrived(), 1);
    barrier.setSleeperCount(5);
    EXPECT_EQ(barrier.getSleepers(), 5);
    // With the count lowered from 4 to 2, this second arrival completes the cycle and resets the
    // counters.
    barrier.wait();
    EXPECT_EQ(barrier.getArrived(), 0);
}
