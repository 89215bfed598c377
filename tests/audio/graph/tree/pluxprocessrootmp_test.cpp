// The process root with realtime slaves: how many slaves the processors give, how they run the
// ring of block slots, what a slave that falls behind does to processing (overload), and what
// happens to a slave that does not end when the root suspends (left behind).
#include "sequencer/audio/graph/tree/pluxprocessroot.h"

#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/audio/graph/scheduling/pluxmpscheduler.h"
#include "sequencer/audio/graph/scheduling/pluxmpstate.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the slaves' loop hook sees. One test at a time installs it.
struct MpRootHookRecord {
    static constexpr int32 kSlots = 64;
    std::atomic<int32> slots[kSlots] = {};
    std::atomic<int32> blocks{0};
    std::atomic<bool> marked{true};
    // The slave of this thread index stalls after the block at stallAt until released, or for
    // stallMicroseconds when that is set.
    std::atomic<int32> stallThread{-1};
    std::atomic<int32> stallMicroseconds{0};
    std::atomic<int64> stallAt{-1};
    std::atomic<bool> stalled{false};
    std::atomic<bool> release{false};
    std::atomic<int32> levelsAfterStall{-1};
};

MpRootHookRecord* hookRecord = nullptr;

// Holds every slave that starts meanwhile before it reports running (slow to come up).
std::atomic<bool> holdNewSlaves{false};
void holdingStartHook(PluxRealtimeSlave*) {
    while (holdNewSlaves.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void recordingHook(PluxRealtimeSlave* slave, int64 position) {
    MpRootHookRecord& r = *hookRecord;
    const int32 at = r.blocks.fetch_add(1);
    if (at < MpRootHookRecord::kSlots) r.slots[at].store(slave->getRingIndex());
    if (!FRealtimeThread::isMarked()) r.marked.store(false);
    if (slave->getThreadIndex() == r.stallThread.load() && position == r.stallAt.load()) {
        r.stalled.store(true);
        if (const int32 pause = r.stallMicroseconds.load()) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
            return;
        }
        while (!r.release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Woken long after the root gave it up: what it still holds must be alive.
        r.levelsAfterStall.store(slave->getLists()->getScheduler(slave->getThreadIndex())->countLevels());
    }
}

// A root over a source, another unit and their sink. The test's thread delivers the blocks
// as a driver would, and after each waits until every slave has finished it (a stalled slave
// excepted), so no slave falls behind by chance.
class MpRootFixture : public ::testing::Test {
protected:
    MpRootFixture() {
        hookRecord = &record;
        PluxRealtimeSlave::setLoopHookForTests(&recordingHook);
        sink = new TestProcessUnit(String("sink"));
        source = new TestProcessUnit(String("source"));
        other = new TestProcessUnit(String("other"));
        sink->addInputUnit(source);
        sink->addInputUnit(other);
        for (TestProcessUnit* unit : {source, other, sink}) {
            root.addChild(unit);
            unit->release();
        }
    }
    ~MpRootFixture() override {
        record.release.store(true);
        holdNewSlaves.store(false);
        root.suspend();
        PluxRealtimeSlave::setStartHookForTests(nullptr);
        PluxRealtimeSlave::setLoopHookForTests(nullptr);
        PluxMpState::setSlaveStopTimeoutForTests(-1);
        PluxMpState::setSlaveStartTimeoutForTests(-1);
        PluxMpState::setOfflineSlaveTimeoutForTests(-1);
        clearProcessorInfoForTests();
    }

    void processors(int32 count, uint64 mask = ~uint64(0)) { setProcessorInfoForTests(count, mask); }
    void multiprocess(bool on) {
        root.setMultiprocessing(on);
        root.applyPendingResumes();
    }
    const PluxMpState& state() const { return *root.getMpState(); }
    std::vector<int32> slaveProcessors() const {
        std::vector<int32> list;
        for (int32 i = 0; i < state().countSlaves(); ++i) list.push_back(state().getSlave(i).processor);
        return list;
    }
    void start() {
        startTestEngine(root);
        blocksSinceResume = 0;
    }
    void restart() {
        root.suspend();
        root.resume();
        blocksSinceResume = 0;
    }
    // One block, as the driver's callback.
    void block() {
        root.onAudioBlock(PluxProcessTimer::nowNanoseconds(), position);
        position += 64;
        ++blocksSinceResume;
    }
    bool slavesCaughtUp() const {
        for (int32 i = 0; i < state().countSlaves(); ++i) {
            const PluxRealtimeSlave* slave = state().getSlave(i).thread;
            if (!slave) continue;
            const bool stalled = record.stalled.load() && !record.release.load() &&
                                 slave->getThreadIndex() == record.stallThread.load();
            if (!stalled && slave->getRingIndex() != (blocksSinceResume & 7)) return false;
        }
        return true;
    }
    void blocks(int32 n) {
        for (int32 i = 0; i < n; ++i) {
            block();
            ASSERT_TRUE(waitFor([&] { return slavesCaughtUp(); })) << "block " << blocksSinceResume;
        }
    }

    MpRootHookRecord record;
    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides{&device, &mixer};
    PluxProcessRoot root;
    TestProcessUnit* sink;
    TestProcessUnit* source;
    TestProcessUnit* other;
    int64 position = 0;
    int32 blocksSinceResume = 0;
};

} // namespace

TEST_F(MpRootFixture, theSlavesFollowTheProcessorsOfTheProcess) {
    struct Case {
        const char* what;
        int32 processors;
        uint64 mask;
        bool reserve;
        std::vector<int32> slaves;
    };
    std::vector<int32> thirtyOne;
    for (int32 i = 1; i <= 31; ++i) thirtyOne.push_back(i);
    const Case cases[] = {
        {"four processors", 4, 0xF, false, {1, 2, 3}},
        {"four with the reserve", 4, 0xF, true, {1, 2}},
        {"a mask without processor 2", 4, 0xB, false, {1, 3}},
        {"forty processors", 40, ~uint64(0), false, thirtyOne},
        {"two processors", 2, 0x3, false, {1}},
        {"two with the reserve", 2, 0x3, true, {}},
        {"one processor", 1, 0x1, false, {}},
        {"only processor 0 in the mask", 4, 0x1, false, {}},
    };
    // A driver that cannot tell how its audio thread is scheduled: that thread is bound to
    // processor 0 while slaves run.
    device.reportsScheduling = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        processors(c.processors, c.mask);
        root.setReserveCpu(c.reserve);
        root.applyPendingResumes();
        multiprocess(true);
        EXPECT_EQ(slaveProcessors(), c.slaves);
        EXPECT_EQ(root.isMultiprocessing(), !c.slaves.empty());
        EXPECT_EQ(root.countThreads(), static_cast<int32>(c.slaves.size()) + 1);
        EXPECT_EQ(device.driverProcessor, c.slaves.empty() ? -1 : 0);
        for (int32 i = 0; i < state().countSlaves(); ++i) EXPECT_EQ(state().getSlave(i).threadIndex, i + 1);
        multiprocess(false);
        EXPECT_EQ(root.countThreads(), 1);
        EXPECT_EQ(device.driverProcessor, -1);
    }
}

// The audio thread is bound to processor 0 while slaves run, unless the driver reports it
// time-sharing: bound to one processor, it would wait there whenever another process's thread
// has that processor's turn, while other processors may be idle.
TEST_F(MpRootFixture, theAudioThreadIsBoundToProcessorZeroUnlessItSharesProcessorsByTime) {
    struct Case {
        const char* what;
        bool reports;
        int32 policy;
        int32 bound;
    };
    const Case cases[] = {
        {"scheduling not known", false, SCHED_OTHER, 0},
        {"time-sharing", true, SCHED_OTHER, -1},
        // Priority 0 is no valid realtime priority: the slaves stay time-sharing.
        {"realtime", true, SCHED_FIFO, 0},
        {"round-robin realtime", true, SCHED_RR, 0},
    };
    processors(4, 0xF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.reportsScheduling = c.reports;
        device.schedulingPolicy = c.policy;
        device.driverProcessor = -2;
        multiprocess(true);
        ASSERT_TRUE(root.isMultiprocessing());
        EXPECT_EQ(device.driverProcessor, c.bound);
        multiprocess(false);
        EXPECT_EQ(device.driverProcessor, -1);
    }
}

TEST_F(MpRootFixture, runningSlavesAreNamedAfterTheirProcessorsAndMarkedRealtime) {
    processors(4, 0xB);
    device.processLevel = 1;
    multiprocess(true);
    start();
    blocks(10);
    EXPECT_EQ(record.blocks.load(), 20);
    ASSERT_EQ(state().countSlaves(), 2);
    EXPECT_STREQ(state().getSlave(0).thread->getName().text8(), "PLUX Realtime Slave 1");
    EXPECT_STREQ(state().getSlave(1).thread->getName().text8(), "PLUX Realtime Slave 3");
    EXPECT_TRUE(record.marked.load());
    EXPECT_TRUE(state().getSettings().highPriority);
    EXPECT_TRUE(state().getSettings().schedulingKnown);
    EXPECT_EQ(sched_getscheduler(state().getSlave(0).thread->getHandle()), SCHED_OTHER);
}

TEST_F(MpRootFixture, offlineBlocksWalkTheRingOfEightSlots) {
    processors(2);
    multiprocess(true);
    startTestEngine(root);
    root.setOffline(true);
    root.applyPendingResumes();
    for (int32 i = 0; i < 10; ++i) ASSERT_TRUE(root.processOffline());
    ASSERT_TRUE(waitFor([&] { return state().getSlave(0).thread->getRingIndex() == 2; }));
    ASSERT_EQ(record.blocks.load(), 10);
    for (int32 i = 0; i < 10; ++i) EXPECT_EQ(record.slots[i].load(), i % 8) << i;
    EXPECT_EQ(sink->countProcessed(), 10);
}

// The slave stalls between blocks 3 and 4. The audio thread takes over its units for six
// blocks; the seventh would prepare the slot the slave still holds: processing stops there,
// the mixer is told, and blocks only advance the clock until the next resume.
TEST_F(MpRootFixture, aSlaveStalledBetweenBlocksStopsProcessingAtTheSeventhBlock) {
    processors(2);
    multiprocess(true);
    record.stallThread.store(1);
    record.stallAt.store(3 * 64);
    start();
    blocks(4);
    ASSERT_TRUE(record.stalled.load());
    blocks(6);
    EXPECT_FALSE(root.isOverloadStopped());
    EXPECT_EQ(sink->countProcessed(), 10);
    block();
    EXPECT_TRUE(root.isOverloadStopped());
    EXPECT_EQ(mixer.stalls.load(), 1);
    const int64 clock = PluxProcessTimer::getProcessTimer()->getPosition();
    blocks(20);
    EXPECT_EQ(PluxProcessTimer::getProcessTimer()->getPosition(), clock + 20 * 64);
    EXPECT_EQ(sink->countProcessed(), 10);
    EXPECT_EQ(source->countProcessed(), 10);
    EXPECT_EQ(other->countProcessed(), 10);
    EXPECT_EQ(mixer.stalls.load(), 1);

    // The engine restart.
    record.stallThread.store(-1);
    record.release.store(true);
    restart();
    EXPECT_FALSE(root.isOverloadStopped());
    blocks(5);
    EXPECT_EQ(sink->countProcessed(), 15);
    EXPECT_EQ(state().countLeftBehind(), 0);
}

// The slave is held up for 20 ms after block 3 while the blocks come back to back, as from a
// free-running device: the seventh block finds the slave still in the slot it would prepare and
// waits for it (less than a block period, here 4096 frames at 8 kHz) instead of stopping for
// overload, and every block is processed.
TEST_F(MpRootFixture, aSlaveHeldUpForLessThanAPeriodCostsNoBlock) {
    device.blockSize = 4096;
    device.sampleRate = 8000.0;
    processors(2);
    multiprocess(true);
    record.stallThread.store(1);
    record.stallAt.store(3 * 4096);
    record.stallMicroseconds.store(20000);
    start();
    for (int32 i = 0; i < 12; ++i) block();
    EXPECT_TRUE(record.stalled.load());
    EXPECT_FALSE(root.isOverloadStopped());
    EXPECT_EQ(mixer.stalls.load(), 0);
    EXPECT_EQ(sink->countProcessed(), 12);
    EXPECT_EQ(source->countProcessed(), 12);
    EXPECT_EQ(other->countProcessed(), 12);
}

// The slave misses its time to end: it is left behind with its lists, a new slave takes its
// processor, and the old one ends on its own later without anything freed under it.
TEST_F(MpRootFixture, aSlaveThatMissesItsStopIsLeftBehindAndReplaced) {
    processors(2);
    multiprocess(true);
    PluxMpState::setSlaveStopTimeoutForTests(100);
    record.stallThread.store(1);
    record.stallAt.store(5 * 64);
    start();
    blocks(6);
    ASSERT_TRUE(record.stalled.load());
    PluxRealtimeSlave* old = state().getSlave(0).thread;

    root.suspend();
    EXPECT_EQ(state().countLeftBehind(), 1);
    EXPECT_EQ(state().getSlave(0).thread, nullptr);
    record.stallThread.store(-1);
    root.resume();
    blocksSinceResume = 0;
    PluxRealtimeSlave* replacement = state().getSlave(0).thread;
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, old);
    EXPECT_EQ(replacement->getProcessorIndex(), 1);
    EXPECT_TRUE(replacement->isRunning());
    const int32 before = sink->countProcessed();
    blocks(20);
    EXPECT_EQ(sink->countProcessed(), before + 20);
    EXPECT_FALSE(root.isOverloadStopped());

    record.release.store(true);
    ASSERT_TRUE(waitFor([&] { return record.levelsAfterStall.load() >= 0; }));
    EXPECT_EQ(record.levelsAfterStall.load(), 2);
    ASSERT_TRUE(waitFor([&] { return !old->isRunning(); }));
    // Deleted once it has ended, at a later stop or start of the slaves.
    EXPECT_TRUE(waitFor([&] {
        restart();
        return state().countLeftBehind() == 0;
    }));
}

// Offline, the slave stalls between blocks 2 and 3. The exporter's thread takes over its units
// for six blocks; the seventh would prepare the slot the slave still holds, so it waits for the
// slave and, when the slave does not come in time, skips the block: nothing is processed, the
// offline position moves on and no overload is reported. Once the slave has caught up, the
// blocks run again.
TEST_F(MpRootFixture, anOfflineBlockWaitsForALateSlaveAndIsSkippedWhenItDoesNotCome) {
    processors(2);
    multiprocess(true);
    PluxMpState::setOfflineSlaveTimeoutForTests(20);
    record.stallThread.store(1);
    record.stallAt.store(2 * 64);
    startTestEngine(root);
    root.setOffline(true);
    root.applyPendingResumes();
    for (int32 b = 0; b < 3; ++b) ASSERT_TRUE(root.processOffline()) << b;
    ASSERT_TRUE(waitFor([&] { return record.stalled.load(); }));
    for (int32 b = 3; b < 9; ++b) ASSERT_TRUE(root.processOffline()) << b;
    EXPECT_EQ(sink->countProcessed(), 9);

    const int64 before = root.getOfflinePosition();
    EXPECT_FALSE(root.processOffline());
    EXPECT_EQ(root.getOfflinePosition(), before + 64);
    EXPECT_EQ(sink->countProcessed(), 9);
    EXPECT_EQ(source->countProcessed(), 9);
    EXPECT_FALSE(root.isOverloadStopped());
    EXPECT_EQ(mixer.stalls.load(), 0);

    // The slave catches up to the slot of the skipped block and waits there.
    record.release.store(true);
    ASSERT_TRUE(waitFor([&] { return state().getSlave(0).thread->getRingIndex() == 1; }));
    for (int32 b = 0; b < 3; ++b) EXPECT_TRUE(root.processOffline()) << b;
    EXPECT_EQ(sink->countProcessed(), 12);
    EXPECT_EQ(root.getOfflinePosition(), before + 4 * 64);
}

// A slave that does not come up in time would never take its place in the ring, and processing
// would stop for overload seven blocks later: the blocks run on the audio thread alone instead.
// Coming up late, the slave waits at its first start barrier, which the audio thread then never
// opens, until the root stops it.
TEST_F(MpRootFixture, aSlaveThatDoesNotStartInTimeLeavesTheBlocksToTheAudioThread) {
    processors(2);
    multiprocess(true);
    PluxMpState::setSlaveStartTimeoutForTests(40);
    holdNewSlaves.store(true);
    PluxRealtimeSlave::setStartHookForTests(&holdingStartHook);
    start();
    ASSERT_EQ(state().countSlaves(), 1);
    const PluxRealtimeSlave* late = state().getSlave(0).thread;
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->isRunning());
    for (int32 i = 0; i < 12; ++i) block();
    EXPECT_FALSE(root.isOverloadStopped());
    EXPECT_EQ(mixer.stalls.load(), 0);
    EXPECT_EQ(sink->countProcessed(), 12);
    for (const TestProcessUnit* unit : {source, other, sink}) EXPECT_EQ(unit->getThreadIndex(), 0);

    holdNewSlaves.store(false);
    ASSERT_TRUE(waitFor([&] { return late->isRunning(); }));
    for (int32 i = 0; i < 12; ++i) block();
    EXPECT_FALSE(root.isOverloadStopped());
    EXPECT_EQ(sink->countProcessed(), 24);
    EXPECT_EQ(record.blocks.load(), 0);

    root.suspend();
    EXPECT_EQ(state().countLeftBehind(), 0);
    EXPECT_EQ(state().getSlave(0).thread, nullptr);
}

TEST_F(MpRootFixture, aHaltedUnitIsLeftAloneByEveryThread) {
    processors(4);
    multiprocess(true);
    start();
    blocks(5);
    ASSERT_TRUE(source->halt());
    const int32 halted = source->countProcessed();
    const int32 sinkBefore = sink->countProcessed();
    blocks(10);
    EXPECT_EQ(source->countProcessed(), halted);
    EXPECT_EQ(sink->countProcessed(), sinkBefore + 10);
    source->unhalt();
    blocks(3);
    EXPECT_EQ(source->countProcessed(), halted + 3);
}
