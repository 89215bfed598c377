/*
 * Checks how units are ordered into one flat list with runs of barriers between levels, how those
 * runs are thinned, and how the result is dealt to one scheduler per thread. A test calls make,
 * creates units after their inputs, places them, then calls complete and, where schedulers are
 * examined, distribute. The order of placing matters, because it decides the order inside a level.
 * Table tests reuse one root for all their cases and start each with an empty list and new
 * PluxMpLists.
 */
#include "sequencer/audio/graph/scheduling/pluxmplists.h"

#include "sequencer/audio/graph/scheduling/pluxmpscheduler.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/render/pluxmpbarrierprocess.h"
#include "sequencer/base/objects/sharedptr.h"
#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Units of a graph under a root, placed into multiprocessing lists the way the units' collect
// places them; entries() shows the list as names ("|n" for an entry of barrier n, "|end").
class ListsFixture : public ::testing::Test {
protected:
    void make(int32 threadCount) { lists = SharedPtr<PluxMpLists>::adopt(new PluxMpLists(threadCount)); }

    // The root keeps the unit alive after the release, so the map can hold plain pointers. Inputs
    // must have been made before, since units.at throws for an unknown name; making a name again
    // redirects it to the new unit.
    TestProcessUnit* unit(const char* name, std::initializer_list<const char*> inputs = {}) {
        auto* made = new TestProcessUnit(String(name));
        root.addChild(made);
        made->release();
        for (const char* input : inputs) made->addInputUnit(units.at(input));
        units[name] = made;
        return made;
    }
    void place(const char* name) { lists->placeInList(units.at(name), list, &root); }
    void placeAll(std::initializer_list<const char*> names) {
        for (const char* name : names) place(name);
    }
    // The end run is appended before thinning, so the last level is closed when the runs are
    // thinned. An empty list stays empty.
    void complete() {
        lists->appendEndBarrier(list, &root);
        lists->thinBarrierRuns(list);
    }

    std::string nameOf(PluxProcessUnit* entry) const {
        if (PluxMpBarrierProcess* barrier = PluxMpLists::asBarrier(entry)) {
            // The end barrier is recognised by identity first: the last word of its name,
            // "realtime end barrier", would otherwise show it as "|barrier".
            if (barrier == lists->getEndBarrier()) return "|end";
            std::string name = barrier->getName().text8();
            return "|" + name.substr(name.rfind(' ') + 1);
        }
        return entry->getName().text8();
    }
    std::string entries() const {
        std::string text;
        for (int32 i = 0; i < list.count(); ++i) text += (i ? " " : "") + nameOf(list.at(i));
        return text;
    }
    std::string own(int32 thread, int32 level) const {
        PluxMpScheduler* scheduler = lists->getScheduler(thread);
        std::string text;
        for (int32 i = 0; i < scheduler->countOwnUnits(level); ++i)
            text += (i ? " " : "") + nameOf(scheduler->getOwnUnit(level, i));
        return text;
    }

    // Members are destroyed in reverse order, so the lists go before the root, and the root before
    // the device and mixer sides that the engine was given.
    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides{&device, &mixer};
    PluxProcessRoot root;
    SharedPtr<PluxMpLists> lists;
    PluxUnitList list;
    std::map<std::string, TestProcessUnit*> units;
};

} // namespace

// Two independent units feed a third: with two threads, one level each side of a barrier run.
TEST_F(ListsFixture, twoIndependentUnitsAndTheirConsumerMakeTwoLevels) {
    make(2);
    unit("A");
    unit("B");
    unit("C", {"A", "B"});
    placeAll({"A", "B", "C"});
    complete();
    // B stands before A although it was placed later, because a unit without inputs goes to the
    // front. C needs both and opens a level behind a run of two entries, one per thread.
    EXPECT_EQ(entries(), "B A |0 |0 C |end |end");
    ASSERT_TRUE(lists->distribute(list, 64));
    EXPECT_EQ(lists->countLevels(), 2);
    EXPECT_EQ(own(0, 0), "B");
    EXPECT_EQ(own(1, 0), "A");
    EXPECT_EQ(own(0, 1), "C");
    EXPECT_EQ(own(1, 1), "");
    PluxMpBarrierProcess* barrier = lists->getBarrierUnit(0);
    PluxMpBarrierProcess* end = lists->getEndBarrier();
    // A threshold counts the units of the level that the barrier closes, not the threads: A and B
    // give 2, C alone gives 1.
    EXPECT_EQ(barrier->getThreshold(), 2);
    EXPECT_EQ(end->getThreshold(), 1);
    EXPECT_STREQ(end->getName().text8(), "realtime end barrier");
    // Both threads pass both barriers; slot s uses the primary (s = 0) or clone s - 1.
    for (int32 thread = 0; thread < 2; ++thread) {
        PluxMpScheduler* scheduler = lists->getScheduler(thread);
        EXPECT_EQ(scheduler->getBarrier(0, 0), barrier);
        EXPECT_EQ(scheduler->getBarrier(0, 1), end);
        // Eight slots need the primary and seven clones, so slot 7 uses clone 6.
        for (int32 slot = 1; slot < 8; ++slot) {
            EXPECT_EQ(scheduler->getBarrier(slot, 0), barrier->getClone(slot - 1));
            EXPECT_EQ(scheduler->getBarrier(slot, 1), end->getClone(slot - 1));
        }
    }
    EXPECT_EQ(barrier->getClone(6)->getThreshold(), 2);
}

// The input that lies furthest back decides the place, and the unit becomes the first one behind
// the run following it. X after A and D therefore skips |0 and lands behind |1, before E. After B
// and E no run follows yet, so a new run |2 is made, three entries long for three threads.
TEST_F(ListsFixture, aUnitGoesBehindTheRunThatFollowsAllOfItsInputs) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> inputs;
        const char* expected;
    };
    // Starting from: A B |0 |0 |0 D C |1 |1 |1 E (C after A, D after B, E after D).
    const Case cases[] = {
        {"X", {}, "X A B |0 |0 |0 D C |1 |1 |1 E"},
        {"X", {"A"}, "A B |0 |0 |0 X D C |1 |1 |1 E"},
        {"X", {"A", "D"}, "A B |0 |0 |0 D C |1 |1 |1 X E"},
        {"X", {"B", "E"}, "A B |0 |0 |0 D C |1 |1 |1 E |2 |2 |2 X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.inputs.size()) + " inputs");
        // The list still names barriers of the previous case, so it is emptied before make
        // replaces the PluxMpLists they came from. The old units remain children of the root but
        // are no longer placed.
        units.clear();
        list.clear();
        make(3);
        unit("B");
        unit("A");
        unit("C", {"A"});
        unit("D", {"B"});
        unit("E", {"D"});
        placeAll({"B", "A", "C", "D", "E"});
        ASSERT_EQ(entries(), "A B |0 |0 |0 D C |1 |1 |1 E");
        unit(c.name, c.inputs);
        place(c.name);
        EXPECT_EQ(entries(), c.expected);
    }
}

// A unit that is not listed itself runs inside the unit that holds it. A consumer of it and the
// holder never share a level (one would read what the other writes meanwhile): whichever of the
// two is placed first runs first, as in the single-thread list.
TEST_F(ListsFixture, anInputInsideAnotherUnitOrdersItsConsumerAndTheHolder) {
    struct Case {
        const char* what;
        std::vector<const char*> holderInputs;
        std::initializer_list<const char*> order;
        const char* expected;
    };
    // In the second case C is placed while neither inner nor P is listed, so nothing holds it
    // back; A then goes in front of it, and P must follow both. In the third, P has no inputs and
    // would go to the front, but C is already listed and pushes it behind a new run.
    const Case cases[] = {
        {"the holder first", {"A"}, {"A", "P", "C"}, "A |0 |0 P |1 |1 C"},
        {"the consumer first", {"A"}, {"C", "A", "P"}, "A C |0 |0 P"},
        {"the consumer first, a holder without inputs", {}, {"C", "P"}, "C |0 |0 P"},
        {"the holder first, without inputs", {}, {"P", "C"}, "P |0 |0 C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        list.clear();
        make(2);
        unit("A");
        TestProcessUnit* holder = unit("P");
        for (const char* input : c.holderInputs) holder->addInputUnit(units.at(input));
        auto* inner = new TestProcessUnit(String("inner"));
        // The inner unit hangs below the holder, not the root, and is never placed; it enters the
        // map only so that C can name it as an input.
        holder->addChild(inner);
        inner->release();
        units["inner"] = inner;
        unit("C", {"inner"});
        placeAll(c.order);
        EXPECT_EQ(entries(), c.expected);
    }
}

TEST_F(ListsFixture, thinningLeavesOutBarriersThatAThreadWouldOnlyWaitThrough) {
    struct Case {
        const char* what;
        int32 threads;
        std::vector<std::pair<const char*, std::vector<const char*>>> graph;
        const char* expected;
        // Participants and spin setting of barrier 0, 1, ... and the end barrier.
        std::vector<std::pair<int32, int32>> barriers;
    };
    // In the chain, B and C are single units that one thread can run in a row, so barrier 1
    // shrinks from four entries to one and the other three threads go from barrier 0 to the end.
    // In the wide case E is single too, but four units follow it, so barrier 1 keeps all four
    // entries.
    const Case cases[] = {
        {"a chain of single units",
         4,
         {{"A", {}}, {"B", {"A"}}, {"C", {"B"}}},
         "A |0 |0 |0 |0 B |1 C |end |end |end |end",
         {{4, 0}, {1, 0}, {4, 0}}},
        {"wide, thin, wide",
         4,
         {{"A", {}},
          {"B", {}},
          {"C", {}},
          {"D", {}},
          {"E", {"A", "B", "C", "D"}},
          {"F", {"E"}},
          {"G", {"E"}},
          {"H", {"E"}},
          {"I", {"E"}}},
         "D C B A |0 |0 |0 |0 E |1 |1 |1 |1 I H G F |end |end |end |end",
         // The three threads that idle through E's level sleep at once at barrier 1.
         {{4, 0}, {4, 3}, {4, 0}}},
        {"two threads, a fan-in",
         2,
         {{"A", {}}, {"B", {}}, {"C", {"A", "B"}}},
         "B A |0 |0 C |end |end",
         {{2, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        units.clear();
        list.clear();
        make(c.threads);
        for (const auto& [name, inputs] : c.graph) {
            TestProcessUnit* made = unit(name);
            for (const char* input : inputs) made->addInputUnit(units.at(input));
        }
        for (const auto& entry : c.graph) place(entry.first);
        complete();
        EXPECT_EQ(entries(), c.expected);
        // Stops the test on a wrong count, because the loop below indexes the expected pairs by
        // barrier number.
        ASSERT_EQ(lists->countBarrierUnits(), static_cast<int32>(c.barriers.size()));
        for (int32 i = 0; i < lists->countBarrierUnits(); ++i) {
            EXPECT_EQ(lists->getBarrierUnit(i)->getParticipants(), c.barriers[static_cast<size_t>(i)].first)
                << i;
            EXPECT_EQ(lists->getBarrierUnit(i)->getSpinSetting(), c.barriers[static_cast<size_t>(i)].second)
                << i;
        }
        ASSERT_TRUE(lists->distribute(list, 64));
    }
}

// After thinning, the threads that no longer pass barrier 1 have no unit behind it.
TEST_F(ListsFixture, aThreadWithoutALevelsBarrierIsDealtNothingThere) {
    make(4);
    unit("A");
    unit("B", {"A"});
    unit("C", {"B"});
    placeAll({"A", "B", "C"});
    complete();
    ASSERT_TRUE(lists->distribute(list, 64));
    for (int32 thread = 1; thread < 4; ++thread) {
        PluxMpScheduler* scheduler = lists->getScheduler(thread);
        // A skipped barrier leaves a null entry at its level instead of moving later ones up, so
        // the end barrier is still found at index 2.
        EXPECT_EQ(scheduler->getBarrier(0, 1), nullptr) << thread;
        EXPECT_EQ(scheduler->countOwnUnits(1), 0) << thread;
        EXPECT_EQ(scheduler->countOwnUnits(2), 0) << thread;
        EXPECT_NE(scheduler->getBarrier(0, 2), nullptr) << thread;
    }
}

TEST_F(ListsFixture, theRootsSchedulerAsksTheSlavesAndEachSlaveAsksTheRootFirst) {
    make(4);
    // One unit is enough here, but there must be one, since distribute refuses an empty list.
    unit("A");
    place("A");
    complete();
    ASSERT_TRUE(lists->distribute(list, 64));
    auto peers = [&](int32 thread) {
        std::vector<int32> indexes;
        PluxMpScheduler* scheduler = lists->getScheduler(thread);
        for (int32 i = 0; i < scheduler->countPeers(); ++i)
            indexes.push_back(scheduler->getPeer(i)->getThreadIndex());
        return indexes;
    };
    EXPECT_EQ(peers(0), (std::vector<int32>{1, 2, 3}));
    EXPECT_EQ(peers(1), (std::vector<int32>{0, 2, 3}));
    EXPECT_EQ(peers(2), (std::vector<int32>{0, 1, 3}));
    EXPECT_EQ(peers(3), (std::vector<int32>{0, 1, 2}));
}

TEST_F(ListsFixture, theBarrierUnitsHangBelowTheRootUntilTheListsLetThemGo) {
    make(2);
    unit("A");
    unit("B", {"A"});
    placeAll({"A", "B"});
    complete();
    ASSERT_TRUE(lists->distribute(list, 64));
    PluxMpBarrierProcess* barrier = lists->getBarrierUnit(0);
    EXPECT_EQ(barrier->getParent(), &root);
    EXPECT_EQ(barrier->getClone(3)->getParent(), &root);
    const int32 children = root.countChildren();
    lists->detachFromRoot();
    // Two barriers, number 0 and the end one, each with a primary and seven clones, make 2 * 8 =
    // 16 children; A and B stay.
    EXPECT_EQ(root.countChildren(), children - 16);
    // Still alive, held by the lists.
    EXPECT_EQ(barrier->getParent(), nullptr);
    EXPECT_EQ(barrier->countClones(), 7);
}

TEST_F(ListsFixture, anEmptyListIsNotDealt) {
    make(2);
    complete();
    EXPECT_EQ(list.count(), 0);
    // Without a level to close there is no end run and nothing to deal, so callers must be ready
    // for false here.
    EXPECT_FALSE(lists->distribute(list, 64));
    EXPECT_FALSE(lists->isParallel());
}
