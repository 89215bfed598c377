#include "sequencer/audio/render/pluxrealtimeslave.h"

#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/audio/graph/scheduling/pluxmpstate.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ios>
#include <sched.h>
#include <thread>

namespace {

// The processors the process really may run on, whatever the test seam says.
cpu_set_t processMask() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    sched_getaffinity(0, sizeof mask, &mask);
    return mask;
}

// Whether this process may give a thread realtime scheduling at that priority (asked on a
// thread of its own).
bool realtimeAllowed(int32 priority = 1) {
    bool allowed = false;
    std::thread probe([&] {
        sched_param param{};
        param.sched_priority = priority;
        allowed = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
}

// What each slave found on its own thread between blocks: its affinity and float mode.
constexpr int32 kMaxThreads = 64;
std::atomic<int32> boundCount[kMaxThreads];
std::atomic<int32> boundFirst[kMaxThreads];
std::atomic<uint32> floatModeSeen[kMaxThreads];

void slaveHook(PluxRealtimeSlave* slave, int64) {
    const int32 index = slave->getThreadIndex();
    if (index < 0 || index >= kMaxThreads) return;
    floatModeSeen[index].store(PluxRealtimeSlave::readFloatMode());
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return;
    int32 first = -1;
    for (int32 i = 0; i < CPU_SETSIZE && first < 0; ++i)
        if (CPU_ISSET(i, &mask)) first = i;
    boundFirst[index].store(first);
    boundCount[index].store(CPU_COUNT(&mask));
}

// Slaves of a multiprocessing state running one unit, driven block by block by the test.
class SlaveFixture : public ::testing::Test {
protected:
    SlaveFixture() {
        for (auto& count : boundCount) count.store(-1);
        PluxRealtimeSlave::setLoopHookForTests(&slaveHook);
        unit = new TestProcessUnit(String("unit"));
        root.addChild(unit);
        unit->release();
    }
    ~SlaveFixture() override {
        state.stopSlaves();
        PluxRealtimeSlave::setLoopHookForTests(nullptr);
        clearProcessorInfoForTests();
    }

    // As the root hands them over from a driver with a time-sharing audio thread.
    static PluxRealtimeSlave::Settings timeSharing() {
        PluxRealtimeSlave::Settings settings;
        settings.schedulingKnown = true;
        settings.policy = SCHED_OTHER;
        return settings;
    }
    // Slaves for the processors 1 .. processors - 1 of the test seam, started on their lists.
    void start(int32 processors, const PluxRealtimeSlave::Settings& settings = timeSharing()) {
        setProcessorInfoForTests(processors, ~uint64(0));
        ASSERT_TRUE(state.createSlaves(processors));
        state.setSettings(settings);
        PluxUnitList list;
        state.listsForBuilding()->placeInList(unit, list, &root);
        ASSERT_TRUE(state.buildLists(list, &root, 64));
        state.startSlaves();
        barrierIndex = 0;
        position = 0;
    }
    // Stops the slaves and lets go of their lists, ready for the next start.
    void stop() {
        state.stopSlaves();
        state.tearDownLists();
    }
    bool caughtUp() const {
        for (int32 i = 0; i < state.countSlaves(); ++i)
            if (state.getSlave(i).thread->getRingIndex() != barrierIndex) return false;
        return true;
    }
    void blocks(int32 n) {
        for (int32 i = 0; i < n; ++i) {
            ASSERT_EQ(state.processBlock(barrierIndex, position), PluxMpState::kProcessed);
            position += 64;
            ASSERT_TRUE(waitFor([&] { return caughtUp(); }));
        }
    }

    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides{&device, &mixer};
    PluxProcessRoot root;
    TestProcessUnit* unit;
    PluxMpState state;
    int32 barrierIndex = 0;
    int64 position = 0;
};

} // namespace

// A realtime slave is bound to its processor (one outside the mask keeps the whole mask). A
// time-sharing one keeps the whole mask: bound to one processor, it would wait there whenever
// another process's thread has that processor's turn, while other processors may be idle.
TEST_F(SlaveFixture, aRealtimeSlaveIsBoundToItsProcessorATimeSharingOneKeepsTheProcessMask) {
    const cpu_set_t all = processMask();
    const int32 usable = CPU_COUNT(&all);
    // The highest processor of the system, one that does not exist, and processor 1.
    int32 last = -1;
    for (int32 i = 0; i < CPU_SETSIZE && i < 64; ++i)
        if (CPU_ISSET(i, &all)) last = i;
    if (last < 1 || last + 1 >= 64) GTEST_SKIP() << "needs processors 0 and 1 of at most 63";
    PluxRealtimeSlave::Settings realtime;
    realtime.schedulingKnown = true;
    realtime.policy = SCHED_FIFO;
    realtime.priority = 1;
    struct Case {
        const char* what;
        PluxRealtimeSlave::Settings settings;
        bool bound;
    };
    const Case cases[] = {
        {"time-sharing", timeSharing(), false},
        {"realtime", realtime, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bound && !realtimeAllowed()) {
            std::printf("no realtime scheduling for this process: the realtime case is left out\n");
            continue;
        }
        for (auto& count : boundCount) count.store(-1);
        // Slaves for processors 1 .. last + 1: the last one's processor is not in the mask.
        start(last + 2, c.settings);
        blocks(2);
        const PluxRealtimeSlave* first = state.getSlave(0).thread;
        const PluxRealtimeSlave* missing = state.getSlave(state.countSlaves() - 1).thread;
        ASSERT_EQ(missing->getProcessorIndex(), last + 1);
        if (c.bound && CPU_ISSET(1, &all)) {
            EXPECT_EQ(boundCount[first->getThreadIndex()].load(), 1);
            EXPECT_EQ(boundFirst[first->getThreadIndex()].load(), 1);
        } else {
            EXPECT_EQ(boundCount[first->getThreadIndex()].load(), usable);
        }
        EXPECT_EQ(boundCount[missing->getThreadIndex()].load(), usable);
        stop();
    }
}

TEST_F(SlaveFixture, aSchedulingChangeIsTakenBetweenBlocks) {
    start(2);
    blocks(2);
    PluxRealtimeSlave* slave = state.getSlave(0).thread;
    EXPECT_EQ(sched_getscheduler(slave->getHandle()), SCHED_OTHER);
    if (!realtimeAllowed()) GTEST_SKIP() << "no realtime scheduling for this process";
    PluxRealtimeSlave::Settings settings;
    settings.schedulingKnown = true;
    settings.policy = SCHED_FIFO;
    settings.priority = 1;
    state.setSettings(settings);
    const int32 wanted = slave->getSettingsGenerationWanted();
    EXPECT_NE(slave->getSettingsGenerationSeen(), wanted);
    blocks(2);
    ASSERT_TRUE(waitFor([&] { return slave->getSettingsGenerationSeen() == wanted; }));
    EXPECT_EQ(sched_getscheduler(slave->getHandle()), SCHED_FIFO);
    sched_param param{};
    sched_getparam(slave->getHandle(), &param);
    EXPECT_EQ(param.sched_priority, 1);
}

// A unit computes the same bits on every thread: the slaves flush denormals exactly when the
// audio thread does.
TEST_F(SlaveFixture, theSlavesTakeTheAudioThreadsFloatMode) {
    const uint32 own = PluxRealtimeSlave::readFloatMode();
    const uint32 flushing = own | 0x8040; // flush-to-zero, denormals-are-zero (x86)
    start(3);
    for (uint32 mode : {flushing, own}) {
        PluxRealtimeSlave::applyFloatMode(mode);
        blocks(2);
        PluxRealtimeSlave::applyFloatMode(own);
        for (int32 i = 0; i < state.countSlaves(); ++i)
            EXPECT_EQ(floatModeSeen[state.getSlave(i).threadIndex].load(), mode) << std::hex << mode;
    }
}

TEST_F(SlaveFixture, stoppedSlavesEndAndAreDeleted) {
    start(3);
    blocks(3);
    ASSERT_EQ(state.countSlaves(), 2);
    for (int32 i = 0; i < state.countSlaves(); ++i) EXPECT_TRUE(state.getSlave(i).thread->isRunning());
    state.stopSlaves();
    EXPECT_EQ(state.countLeftBehind(), 0);
    for (int32 i = 0; i < state.countSlaves(); ++i) EXPECT_EQ(state.getSlave(i).thread, nullptr);
}

// A driver that cannot tell how its audio thread is scheduled: the slave takes priority level 4,
// or 5 with high priority, and joins "Pro Audio" (critical above high) where the system permits
// realtime scheduling. The multimedia registration allocates, so it happens as the thread
// starts, before the slave marks itself realtime.
TEST_F(SlaveFixture, withoutTheAudioThreadsSchedulingASlaveTakesTheFallbackLevels) {
    struct Case {
        const char* what;
        bool highPriority;
        int32 level;
    };
    const Case cases[] = {
        {"normal", false, FThread::kHigher},
        {"high priority", true, FThread::kTimeCritical},
    };
    const bool realtime = realtimeAllowed();
    int32 fifoPriority[2] = {-1, -1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluxRealtimeSlave::Settings settings;
        settings.highPriority = c.highPriority;
        start(2, settings);
        blocks(2);
        ASSERT_EQ(state.countSlaves(), 1);
        const PluxRealtimeSlave* slave = state.getSlave(0).thread;
        ASSERT_TRUE(slave->isRunning());
        EXPECT_EQ(slave->getPriority(), c.level);
        if (realtime) {
            EXPECT_EQ(sched_getscheduler(slave->getHandle()), SCHED_FIFO);
            sched_param param{};
            sched_getparam(slave->getHandle(), &param);
            fifoPriority[c.highPriority ? 1 : 0] = param.sched_priority;
        }
        stop();
    }
    // Where the system caps realtime priorities, both may end at the cap.
    if (realtimeAllowed(99)) {
        EXPECT_GT(fifoPriority[1], fifoPriority[0]);
    }
}
