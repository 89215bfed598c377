#include "sequencer/audio/graph/scheduling/pluxmpscheduler.h"

#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/render/pluxmpbarrierprocess.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/threads/fbarrier.h"
#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two threads' lists over four independent units A..D and their consumer E, each unit logging
// when it processed. The tests run the schedulers by hand, one thread at a time, as a thread
// would when its peer is late.
class SchedulerFixture : public ::testing::Test {
protected:
    SchedulerFixture() {
        const char* names[] = {"A", "B", "C", "D"};
        for (const char* name : names) units.push_back(make(name));
        TestProcessUnit* consumer = make("E");
        for (TestProcessUnit* input : units) consumer->addInputUnit(input);
        units.push_back(consumer);
        for (TestProcessUnit* unit : units) lists->placeInList(unit, list, &root);
        lists->appendEndBarrier(list, &root);
        lists->thinBarrierRuns(list);
        lists->distribute(list, 64);
        root.startProcessing();
    }

    TestProcessUnit* make(const char* name) {
        auto* unit = new TestProcessUnit(String(name));
        root.addChild(unit);
        unit->release();
        unit->setLog(&log);
        return unit;
    }
    PluxMpScheduler* scheduler(int32 thread) const { return lists->getScheduler(thread); }
    int32 own(int32 thread, int32 level) const { return scheduler(thread)->countOwnUnits(level); }

    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides{&device, &mixer};
    PluxProcessRoot root;
    SharedPtr<PluxMpLists> lists = SharedPtr<PluxMpLists>::adopt(new PluxMpLists(2));
    PluxUnitList list;
    std::vector<TestProcessUnit*> units;
    TestUnitLog log;
};

} // namespace

TEST_F(SchedulerFixture, unitsAreDealtInTurn) {
    EXPECT_EQ(own(0, 0), 2);
    EXPECT_EQ(own(1, 0), 2);
    EXPECT_EQ(own(0, 1), 1);
    EXPECT_EQ(own(1, 1), 0);
}

// The slave never comes: the audio thread takes over its units from the back of its list, the
// level's barrier opens once all four are done, and the units stay with the audio thread.
TEST_F(SchedulerFixture, aThreadAloneTakesOverTheUnitsOfALatePeer) {
    scheduler(0)->run(0, 0);
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log.at(4), units[4]) << "the consumer runs last";
    for (TestProcessUnit* unit : units) EXPECT_EQ(unit->countProcessed(), 1);
    for (TestProcessUnit* unit : units) EXPECT_EQ(unit->getThreadIndex(), 0);
    EXPECT_EQ(own(0, 0), 4);
    EXPECT_EQ(own(1, 0), 0);

    // The next block, in the next ring slot, needs no taking over.
    scheduler(0)->run(1, 64);
    EXPECT_EQ(log.size(), 10);
    EXPECT_EQ(own(0, 0), 4);
}

// However the threads share the block, each level's barrier counts every unit of the level once:
// a unit counted twice would open a barrier before its level is done, one not counted would
// hold the threads there for good.
TEST_F(SchedulerFixture, everyUnitCountsOnceOnItsLevelsBarrier) {
    struct Case {
        const char* what;
        std::vector<int32> threads;
    };
    const Case cases[] = {
        {"the audio thread alone", {0}},
        {"the slave alone", {1}},
        {"the slave, then the audio thread late", {1, 0}},
    };
    int32 slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lists->prepareSlot(slot);
        for (int32 thread : c.threads) scheduler(thread)->run(slot, 64 * slot);
        for (int32 level = 0; level < lists->countLevels(); ++level) {
            PluxMpBarrierProcess* closing = scheduler(0)->getBarrier(slot, level);
            ASSERT_NE(closing, nullptr);
            EXPECT_EQ(*closing->getBarrier()->getProgress(), closing->getThreshold()) << "level " << level;
        }
        ++slot;
    }
}

TEST_F(SchedulerFixture, aPeerGivesUpUnitsOnlyForABlockNotOlderThanItsOwn) {
    // Thread 1 ran the block at 64 through to its end, taking over all that thread 0 had.
    scheduler(1)->run(0, 64);
    ASSERT_EQ(own(1, 0), 4);
    ASSERT_EQ(own(1, 1), 1);
    EXPECT_EQ(own(0, 0) + own(0, 1), 0);
    struct Case {
        int64 position;
        int32 level;
        bool gives;
    };
    const Case cases[] = {
        {0, 0, false},  // the asking thread is behind: the unit was processed for a newer block
        {64, 0, false}, // the same block: thread 1 is past level 0 and did the units itself
        {64, 1, false}, // ... and past level 1
        {128, 0, true}, // thread 1 is in an older block: its last unit moves over
        {128, 1, true}, {128, 1, false}, // none left in level 1
    };
    for (const Case& c : cases) {
        const int32 before = own(1, c.level);
        PluxProcessUnit* unit = scheduler(1)->giveUp(c.position, c.level);
        EXPECT_EQ(unit != nullptr, c.gives) << c.position << " level " << c.level;
        EXPECT_EQ(own(1, c.level), before - (unit ? 1 : 0));
    }
}

TEST_F(SchedulerFixture, aRaisedStopFlagEndsTheBlockBeforeItsNextUnit) {
    std::atomic<bool> stop{true};
    scheduler(0)->setStopFlag(&stop);
    scheduler(0)->run(0, 0);
    EXPECT_EQ(log.size(), 0);
    scheduler(0)->setStopFlag(nullptr);
}
