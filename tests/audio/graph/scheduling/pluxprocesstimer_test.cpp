/*
 * Drives PluxProcessTimer by hand: the tests pass advance a system time in nanoseconds, a driver
 * position and a block length, then check position, lock and listener calls. Since the times are
 * made up, positions compare exactly, while conversions of a locked clock get a tolerance of one
 * or two samples. A clock given a start time waits until a block locks it, and a source's break or
 * a jump in the driver position then loses the sync. Two tests use real threads, to meet a
 * listener's removal and a time conversion while blocks run.
 */
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/model/time/clocks/ireferenceclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// In nanoseconds, the unit advance takes; setStartTime and the conversions take seconds as double.
constexpr int64 kSecond = 1000000000;

// Answers from plain fields, so a test can change the outcome between two advance calls.
class ScriptedSource : public IPluxPositionSource {
public:
    bool hasBreak() override { return breakNow; }
    int32 getPositionFor(int64, int64& position) override {
        // Written whatever the answer is; the timer has to judge by the returned code.
        position = found;
        return answer;
    }
    bool isActive() override { return active; }

    bool breakNow = false;
    int32 answer = kPositionNotAvailable;
    int64 found = 0;
    bool active = true;
};

class CountingListener : public IPluxProcessListener {
public:
    void onProcessPosition(int64, int64 position, bool locked) override {
        calls.fetch_add(1);
        lastPosition.store(position);
        lastLocked.store(locked);
    }
    std::atomic<int32> calls{0};
    std::atomic<int64> lastPosition{0};
    std::atomic<bool> lastLocked{false};
};

TEST(PluxProcessTimerTest, startAtAnInstantCountsTheTimeBeforeTheFirstBlock) {
    struct Case {
        double rate;
        double secondsBefore;
        double startSeconds;
        int64 expected;
    };
    const Case cases[] = {
        {48000.0, 0.5, 0.0, 24000},
        {48000.0, 0.5, 1.0, 48000 + 24000},
        {44100.0, 0.0, 2.0, 88200},
        // 2.3 s is 101429.99... frames in floating point: the start is that whole frame, not the
        // one below it; a time inside a frame starts in that frame.
        {44100.0, 0.0, 2.3, 101430},
        {48000.0, 0.0, 100.5 / 48000.0, 100},
    };
    for (const Case& c : cases) {
        PluxProcessTimer timer;
        timer.setSampleRate(c.rate);
        const int64 firstBlock = 100 * kSecond;
        // Puts the start instant secondsBefore ahead of the block. In the second row it is 99.5 s
        // for a block at 100 s, so the block begins at 48000 + 0.5 * 48000 = 72000.
        timer.setStartTime(static_cast<double>(firstBlock) * 1e-9 - c.secondsBefore, c.startSeconds);
        EXPECT_TRUE(timer.isWaitingForStart());
        timer.advance(firstBlock, 4096, 64);
        EXPECT_TRUE(timer.isLocked());
        EXPECT_EQ(timer.getPosition(), c.expected) << c.rate << " " << c.secondsBefore;
        // 1/750 s is 64 frames at 48000 Hz but only 58.8 at 44100 Hz. The step of 64 expected for
        // both rates shows that a locked clock counts samples, not elapsed system time.
        timer.advance(firstBlock + kSecond / 750, 4096 + 64, 64);
        EXPECT_EQ(timer.getPosition(), c.expected + 64);
    }
}

TEST(PluxProcessTimerTest, positionSourceLocksTheClockAndItsBreakLosesTheLock) {
    PluxProcessTimer timer;
    ScriptedSource source;
    timer.setPositionSource(&source);
    EXPECT_TRUE(timer.hasPositionSource());
    timer.setStartTime(0.0, 0.0);
    source.answer = 5; // keeps waiting
    // The start time 0.0 has already passed, which alone would lock the clock; with a source
    // attached, its answer decides.
    timer.advance(kSecond, 0, 64);
    EXPECT_TRUE(timer.isWaitingForStart());
    source.answer = IPluxPositionSource::kPositionFound;
    source.found = 777;
    timer.advance(kSecond, 64, 64);
    EXPECT_TRUE(timer.isLocked());
    // The found position is taken as it is, without the block's 64 frames, and becomes the start
    // position too.
    EXPECT_EQ(timer.getPosition(), 777);
    EXPECT_EQ(timer.getStartPosition(), 777);
    source.breakNow = true;
    // Driver position 128 follows 64 without a gap, so only the source's break can have lost the
    // sync.
    timer.advance(kSecond, 128, 64);
    EXPECT_TRUE(timer.isSyncLost());
    timer.setPositionSource(nullptr);
    EXPECT_FALSE(timer.hasPositionSource());
}

TEST(PluxProcessTimerTest, driverPositionThatJumpsUnlocksTheClockAndSetsSyncLost) {
    struct Case {
        int64 nextPosition;
        bool lost;
    };
    // After a block of 64 at position 0 only 64 continues the stream: one frame too far, a
    // repeated position and a large jump all lose the sync.
    const Case cases[] = {{64, false}, {65, true}, {0, true}, {6400, true}};
    for (const Case& c : cases) {
        PluxProcessTimer timer;
        timer.setStartTime(0.0, 0.0);
        timer.advance(kSecond, 0, 64);
        ASSERT_TRUE(timer.isLocked());
        // Just 1 ns later, yet the row with 64 stays locked: the driver position is compared, not
        // the time.
        timer.advance(kSecond + 1, c.nextPosition, 64);
        EXPECT_EQ(timer.isSyncLost(), c.lost) << c.nextPosition;
        if (c.lost) {
            // Reports the loss and clears it, so one loss is taken once.
            EXPECT_TRUE(timer.takeSyncLost());
            EXPECT_FALSE(timer.isSyncLost());
        }
    }
}

TEST(PluxProcessTimerTest, freeRunningClockCountsBlocksAndResetsToAPosition) {
    PluxProcessTimer timer;
    // Without a start time each block adds its length, the first included: 3 * 64 = 192. A block
    // that locks the clock leaves it at the block's own start instead.
    for (int i = 0; i < 3; ++i) timer.advance(kSecond, i * 64, 64);
    EXPECT_EQ(timer.getPosition(), 192);
    EXPECT_FALSE(timer.isLocked());
    timer.resetTo(1000);
    EXPECT_EQ(timer.getStartPosition(), 1000);
    EXPECT_EQ(timer.getStartMode(), PluxProcessTimer::kFreeRunning);
}

TEST(PluxProcessTimerTest, tenListenerSlotsThenMinusOne) {
    PluxProcessTimer timer;
    // One listener more than there are slots, to meet the full table.
    CountingListener listeners[PluxProcessTimer::kListenerSlots + 1];
    for (int32 i = 0; i < PluxProcessTimer::kListenerSlots; ++i)
        EXPECT_EQ(timer.addListener(&listeners[i]), i);
    EXPECT_EQ(timer.addListener(&listeners[PluxProcessTimer::kListenerSlots]), -1);
    EXPECT_EQ(timer.removeListener(&listeners[3]), 3);
    EXPECT_EQ(timer.removeListener(&listeners[3]), -1);
    // The freed slot 3 is handed out again, and the other listeners keep their indices.
    EXPECT_EQ(timer.addListener(&listeners[PluxProcessTimer::kListenerSlots]), 3);
    timer.advance(kSecond, 0, 64);
    EXPECT_EQ(listeners[0].calls.load(), 1);
    // Slot 3 now belongs to the last listener, so the removed one hears nothing.
    EXPECT_EQ(listeners[3].calls.load(), 0);
    timer.resetListeners();
    timer.advance(kSecond, 64, 64);
    EXPECT_EQ(listeners[0].calls.load(), 1);
}

TEST(PluxProcessTimerTest, listenersHearTheStartPositionUntilTheClockLocks) {
    PluxProcessTimer timer;
    CountingListener listener;
    timer.addListener(&listener);
    timer.resetTo(500);
    timer.advance(kSecond, 0, 64);
    // The block is 64 frames long, but the listener hears 500, not 564.
    EXPECT_EQ(listener.lastPosition.load(), 500);
    EXPECT_FALSE(listener.lastLocked.load());
    timer.removeListener(&listener);
}

// A listener that a block is calling when it is removed: removeListener returns only after
// that block left it.
class SlowListener : public IPluxProcessListener {
public:
    void onProcessPosition(int64, int64, bool) override {
        // Tells the test that the block is inside the callback; it then spins there until release
        // is set, which holds the block open as long as the test needs.
        entered.store(true);
        while (!release.load()) std::this_thread::yield();
        left.store(true);
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> left{false};
};

TEST(PluxProcessTimerTest, removeListenerReturnsAfterTheRunningBlockPassed) {
    PluxProcessTimer timer;
    SlowListener listener;
    timer.addListener(&listener);
    std::thread block([&] { timer.advance(kSecond, 0, 64); });
    while (!listener.entered.load()) std::this_thread::yield();
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        timer.removeListener(&listener);
        removed.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A slow machine cannot make this fail: removed turns true only after removeListener returns,
    // and the block is still held in the callback.
    EXPECT_FALSE(removed.load());
    // Has to come before the joins: the block spins until release is set and the remover waits for
    // the block, so joining first would hang.
    listener.release.store(true);
    remover.join();
    block.join();
    EXPECT_TRUE(listener.left.load());
    EXPECT_TRUE(removed.load());
}

TEST(PluxProcessTimerTest, systemAndEngineTimeConvertBothWays) {
    PluxProcessTimer timer;
    timer.setSampleRate(48000.0);
    timer.setStartTime(10.0, 2.0);
    // Waiting: the start instant is engine time 2 s.
    EXPECT_DOUBLE_EQ(timer.systemTimeToEngineTime(10.5), 2.5);
    EXPECT_DOUBLE_EQ(timer.engineTimeToSystemTime(2.5), 10.5);
    // One second after the start instant, so engine time is 2 + 1 = 3 s here and 3.25 s at system
    // time 11.25. The driver position 96000 does not enter into it.
    timer.advance(11 * kSecond, 96000, 64);
    ASSERT_TRUE(timer.isLocked());
    EXPECT_NEAR(timer.systemTimeToEngineTime(11.25), 3.25, 1.0 / 48000.0);
    EXPECT_NEAR(timer.engineTimeToSystemTime(timer.systemTimeToEngineTime(11.25)), 11.25, 1.0 / 48000.0);
}

TEST(PluxProcessTimerTest, conversionsReadTheLastPairConsistentlyWhileBlocksRun) {
    PluxProcessTimer timer;
    timer.setSampleRate(48000.0);
    timer.setStartTime(0.0, 0.0);
    timer.advance(0, 0, 48);
    std::atomic<bool> stop{false};
    // Each block is 1 ms of system time and 48 samples: the engine time of any system instant is
    // the same whichever pair a reader sees.
    std::thread blocks([&] {
        // Time and position advance together, 1000000 ns with 48 samples, so each pair lies on the
        // same line.
        for (int64 i = 1; !stop.load(); ++i) timer.advance(i * 1000000, i * 48, 48);
    });
    // A time from one block mixed with a position from another would be off by at least 1 ms, or
    // 48 samples, far outside the tolerance of 2.
    for (int i = 0; i < 20000; ++i) ASSERT_NEAR(timer.systemTimeToEngineTime(5.0), 5.0, 2.0 / 48000.0);
    stop.store(true);
    blocks.join();
}

// As the transport's reference clock: the transport's start reference (eternal time e falls on
// clock time c) is the start instant, the first block locks the engine there, and clock times map
// to engine seconds and back from then on. The reference clock keeps the process clock alive.
TEST(PluxProcessTimerTest, asTheTransportsReferenceClockTheStartReferencePlacesTheEngine) {
    auto* timer = new PluxProcessTimer;
    timer->setSampleRate(48000.0);
    IReferenceClock* reference = timer->newReferenceClock();
    ASSERT_NE(reference, nullptr);
    void* asked = nullptr;
    // A successful query hands out a reference of its own, which the next line gives back.
    ASSERT_EQ(reference->queryInterface(IReferenceClock::iid, &asked), kResultOk);
    static_cast<IReferenceClock*>(asked)->release();
    // Clock time comes first, eternal time second: clock 10 s is engine time 2 s.
    EXPECT_EQ(reference->setReference(10.0, 2.0), 0);
    EXPECT_TRUE(timer->isWaitingForStart());
    EXPECT_DOUBLE_EQ(reference->clockToEternal(10.5), 2.5);
    EXPECT_DOUBLE_EQ(reference->eternalToClock(2.5), 10.5);
    timer->advance(11 * kSecond, 96000, 64);
    ASSERT_TRUE(timer->isLocked());
    EXPECT_EQ(timer->getPosition(), 3 * 48000);
    // Drops the test's own reference; the conversions below still need the timer, which the
    // reference clock now holds.
    timer->release();
    EXPECT_NEAR(reference->clockToEternal(11.25), 3.25, 1.0 / 48000.0);
    EXPECT_NEAR(reference->eternalToClock(3.25), 11.25, 1.0 / 48000.0);
    reference->release();
}

TEST(PluxProcessTimerTest, processWideClockIsMadeOnceAndAnswersTheClockInterface) {
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(timer, nullptr);
    // The second call has to return the same object, not a new clock.
    EXPECT_EQ(PluxProcessTimer::getProcessTimer(), timer);
    void* clock = nullptr;
    ASSERT_EQ(timer->queryInterface(IPluxClock::iid, &clock), kResultOk);
    static_cast<IPluxClock*>(clock)->release();
    EXPECT_GT(PluxProcessTimer::nowNanoseconds(), 0);
}

} // namespace
