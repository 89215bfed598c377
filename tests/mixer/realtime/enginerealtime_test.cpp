// Nothing on realtime threads: the engine's whole graph runs on the dummy device with four engine
// threads (the device's audio thread and three realtime slaves) while the main thread switches a
// send on and off, schedules clicks, halts and unhalts units and suspends and resumes the engine,
// once with a driver that stops calling back, which the suspension then stops and the resume
// starts again.
// The realtime threads must make no allocation, lock, condition wait or file call meanwhile; the
// interposed C library functions count every such call on a thread that carries the realtime
// mark. A probe unit shows that every block ran on a marked thread, and that a single allocation
// in a block is counted and traced to its caller.
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/mixer/realtime/realtimereport.h"

#include <atomic>
#include <cstdlib>
#include <string>

// A unit that notes on which kind of thread its blocks ran and, when asked, allocates once in a
// block. Outside any unnamed namespace, so that a traced stack names it.
class RealtimeProbeUnit : public TestProcessUnit {
public:
    RealtimeProbeUnit() : TestProcessUnit(String("realtime probe")) {}

    bool process() override {
        if (!TestProcessUnit::process()) return false;
        (FRealtimeThread::isMarked() ? markedBlocks : unmarkedBlocks).fetch_add(1, std::memory_order_relaxed);
        if (allocateOnce.exchange(false, std::memory_order_acq_rel)) {
            void* volatile block = std::malloc(64);
            std::free(block);
            allocated.store(true, std::memory_order_release);
        }
        return true;
    }

    std::atomic<int64> markedBlocks{0};
    std::atomic<int64> unmarkedBlocks{0};
    std::atomic<bool> allocateOnce{false};
    std::atomic<bool> allocated{false};
};

namespace {

constexpr int32 kEngineThreads = 4;

// Realtime pace, 16 inputs: two recorded groups of eight and the playback chain on group 0.
const char* const kDummyConfig = "in=16,out=8,rate=48000,block=256,speed=1,periods=1024,signal=identity";

class RealtimeEngine : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        startDevice(kDummyConfig);
        EngineGraphOptions options;
        options.groups = 2;
        options.channels = 8;
        options.sendSplit = true;
        options.click = true;
        build(options);
        probe = new RealtimeProbeUnit;
        root->suspend();
        root->addChild(probe);
        probe->release();
        probe->markConnectPending();
        root->scheduleResume();
        setProcessorInfoForTests(kEngineThreads, ~uint64(0));
        root->setMultiprocessing(true);
        ASSERT_TRUE(
            idleUntil([&] { return graph->isSettled() && root->countThreads() == kEngineThreads; }, 60000))
            << "the engine does not run on " << kEngineThreads << " threads";
    }
    void TearDown() override {
        if (root) {
            root->setMultiprocessing(false);
            root->applyPendingResumes();
            if (probe) {
                root->suspend();
                root->removeChild(probe);
                root->scheduleResume();
                probe = nullptr;
            }
        }
        clearProcessorInfoForTests();
        PluxProcessRoot::setSuspendTimeoutForTests(-1);
        EngineGraphTest::TearDown();
    }

    RealtimeProbeUnit* probe = nullptr;
};

TEST_F(RealtimeEngine, theFullGraphMakesNoForbiddenCallOnARealtimeThread) {
    PluxOpChannelVolumeSplitter* splitter = graph->getSplitter();
    PluxAudioClick* click = PluxAudioClick::getInstance();
    PluxProcessTimer* clock = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(splitter, nullptr);
    ASSERT_NE(click, nullptr);
    halyx::dummy::Control& control = dummy()->control();
    const int64 blocksBefore = probe->markedBlocks.load();
    PluxProcessRoot::setSuspendTimeoutForTests(50);
    RealtimeCalls::reset();

    for (int32 round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The send fades in and out, its gain ramps; clicks come.
        splitter->setTargetGain(0, round % 3 == 0 ? 1.0f : 0.5f);
        splitter->setSplitState(0, round % 2 == 0);
        click->scheduleB(clock->getPosition() + 1024, round % 4 == 0);
        // A recorder, then the busses stop and start again.
        if (round % 3 == 1) {
            TestProcessUnit* unit = round % 6 == 1 ? graph->getRecorderUnit(round % 2) : graph->getBusUnit();
            EXPECT_TRUE(unit->halt());
            ASSERT_TRUE(runBlocks(2));
            unit->unhalt();
        }
        // The engine stops and starts: its slaves end and new ones begin. Every third time the
        // driver stops calling back meanwhile, so that the suspension stops it, and the resume
        // starts it again: a new audio thread.
        if (round % 10 == 9) {
            if (round % 30 == 29) control.stallCallback(0, 300000);
            root->suspend();
            root->resume();
        }
        ASSERT_TRUE(runBlocks(4));
        // The disk side reads the rings meanwhile (not a realtime thread).
        int64 first = 0;
        int32 count = 0;
        graph->getRecorder(0)->getRecordedRange(first, count);
    }

    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
    EXPECT_EQ(root->countThreads(), kEngineThreads);
    EXPECT_GT(probe->markedBlocks.load(), blocksBefore) << "the engine ran no blocks";
    EXPECT_EQ(probe->unmarkedBlocks.load(), 0) << "a block ran on a thread the count does not watch";
}

TEST_F(RealtimeEngine, aUnitThatAllocatesOnceIsCountedAndTracedToIt) {
    RealtimeCalls::reset();
    probe->allocateOnce.store(true);
    ASSERT_TRUE(idleUntil([&] { return probe->allocated.load(); })) << "the probe did not run";
    EXPECT_GE(RealtimeCalls::count(RealtimeCalls::kAllocation), 1);
    EXPECT_STREQ(RealtimeCalls::firstName(), "malloc") << describeRealtimeCalls();
    EXPECT_NE(describeRealtimeCalls().find("RealtimeProbeUnit"), std::string::npos)
        << describeRealtimeCalls();
}

} // namespace
