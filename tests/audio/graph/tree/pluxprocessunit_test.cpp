#include "sequencer/audio/graph/tree/pluxprocessunit.h"

#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A root with named test units below it; the units are the root's children unless a test
// hangs them elsewhere.
class UnitGraph : public ::testing::Test {
protected:
    TestProcessUnit* unit(const char* name, bool underRoot = true) {
        auto* made = new TestProcessUnit(String(name));
        if (underRoot) {
            root.addChild(made);
            made->release();
        } else {
            detached.push_back(made);
        }
        units[name] = made;
        return made;
    }
    void feed(const char* from, const char* to) { units[to]->addInputUnit(units[from]); }

    static std::string names(const PluxUnitList& list) {
        std::string result;
        for (int32 i = 0; i < list.count(); ++i) result += list.at(i)->getName().text8();
        return result;
    }

    void TearDown() override {
        for (TestProcessUnit* made : detached) made->release();
    }

    PluxProcessRoot root;
    std::map<std::string, TestProcessUnit*> units;
    std::vector<TestProcessUnit*> detached;
};

TEST_F(UnitGraph, collectListsEveryActiveUnitOnceAfterItsInputs) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;
        std::vector<const char*> inactive;
        std::vector<const char*> notUnderRoot;
        std::vector<const char*> sinks;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"chain from the sink", {{"A", "B"}, {"B", "C"}}, {}, {}, {"C"}, "ABC"},
        {"chain from the middle first", {{"A", "B"}, {"B", "C"}}, {}, {}, {"B", "C"}, "ABC"},
        {"diamond lists the shared input once",
         {{"A", "B"}, {"A", "C"}, {"B", "D"}, {"C", "D"}},
         {},
         {},
         {"D"},
         "ABCD"},
        {"inactive unit is left out, its inputs stay", {{"A", "B"}, {"B", "C"}}, {"B"}, {}, {"C"}, "AC"},
        {"unit under another parent is left out", {{"A", "B"}, {"B", "C"}}, {}, {"B"}, {"C"}, "AC"},
        {"feedback loop ends the walk", {{"A", "B"}, {"B", "A"}, {"B", "C"}}, {}, {}, {"C"}, "ABC"},
    };
    for (const Case& c : cases) {
        PluxProcessRoot caseRoot;
        std::map<std::string, TestProcessUnit*> made;
        std::vector<TestProcessUnit*> owned;
        for (const char* name : {"A", "B", "C", "D"}) {
            auto* u = new TestProcessUnit(String(name));
            made[name] = u;
            bool underRoot = true;
            for (const char* other : c.notUnderRoot) underRoot &= std::string(other) != name;
            if (underRoot) {
                caseRoot.addChild(u);
                u->release();
            } else {
                owned.push_back(u);
            }
        }
        for (const auto& link : c.links) made[link.second]->addInputUnit(made[link.first]);
        for (const char* name : c.inactive) made[name]->setActive(false);
        PluxUnitList list;
        PluxUnitList early;
        for (const char* sink : c.sinks) made[sink]->collect(list, early);
        EXPECT_EQ(names(list), c.expected) << c.name;
        for (TestProcessUnit* u : owned) u->release();
    }
}

TEST_F(UnitGraph, resumeRunsTheSinksInTheOrderOfTheRootsChildren) {
    unit("X");
    unit("A");
    unit("B");
    feed("A", "B");
    TestUnitLog log;
    for (auto& entry : units) entry.second->setLog(&log);
    root.resume();
    root.process();
    std::string order;
    for (PluxProcessUnit* u : log.units()) order += u->getName().text8();
    EXPECT_EQ(order, "XAB");
}

TEST_F(UnitGraph, haltOfAUnitThatNeverProcessedStopsItAtOnce) {
    TestProcessUnit* a = unit("A");
    a->setSettled(false);
    root.resume();
    EXPECT_FALSE(a->isStopped());
    EXPECT_TRUE(a->halt());
    EXPECT_TRUE(a->isStopped());
    EXPECT_TRUE(a->isHaltRequested());
    a->unhalt();
    EXPECT_FALSE(a->isStopped());
    EXPECT_FALSE(a->isHaltRequested());
}

TEST_F(UnitGraph, haltGivesUpWhenTheOutputsNeverSettle) {
    TestProcessUnit* a = unit("A");
    root.resume();
    root.process();
    ASSERT_TRUE(a->hasProcessed());
    a->setSettled(false);
    PluxProcessUnit::setHaltTimeoutForTests(100);
    EXPECT_FALSE(a->halt());
    PluxProcessUnit::setHaltTimeoutForTests(-1);
    EXPECT_FALSE(a->isHaltRequested());
    EXPECT_FALSE(a->isStopped());
}

TEST_F(UnitGraph, haltedUnitIsSkippedAndSettlesOnTheBlockRoad) {
    TestProcessUnit* a = unit("A");
    root.resume();
    root.process();
    EXPECT_EQ(a->countProcessed(), 1);
    a->setSettled(true);
    ASSERT_TRUE(a->halt());
    root.process();
    EXPECT_EQ(a->countProcessed(), 1);
    EXPECT_FALSE(a->hasProcessed());
}

TEST_F(UnitGraph, reconnectWaitsForTheStartWhileTheRootIsSuspended) {
    TestProcessUnit* a = unit("A");
    a->reconnect();
    EXPECT_TRUE(a->isConnectPending());
    EXPECT_EQ(a->countConnectPasses(), 0);
    root.resume();
    EXPECT_FALSE(a->isConnectPending());
    EXPECT_EQ(a->countConnectPasses(), 1);
}

TEST_F(UnitGraph, reconnectOnARunningRootHaltsTheUnitAroundThePass) {
    TestProcessUnit* a = unit("A");
    root.resume();
    const int32 startsBefore = a->countStarts();
    a->reconnect();
    EXPECT_FALSE(a->isConnectPending());
    EXPECT_EQ(a->countConnectPasses(), 1);
    // Stopped and started again around the pass, and processing afterwards.
    EXPECT_EQ(a->countStarts(), startsBefore + 1);
    EXPECT_FALSE(a->isHaltRequested());
    EXPECT_FALSE(a->isStopped());
}

TEST_F(UnitGraph, endSetupAsksForANewConnectPassAndNewListsWhenTheLatencyChanged) {
    TestProcessUnit* a = unit("A");
    root.resume();
    root.suspend();
    a->setLatency(64);
    a->endSetup();
    EXPECT_TRUE(a->isConnectPending());
    EXPECT_TRUE(root.isRebuildRequested());
}

TEST_F(UnitGraph, dependsOnFollowsTheInputsAndAnswersFalseForNull) {
    unit("A");
    unit("B");
    unit("C");
    unit("D");
    feed("A", "B");
    feed("B", "C");
    EXPECT_TRUE(units["C"]->dependsOn(units["A"]));
    EXPECT_TRUE(units["C"]->dependsOn(units["C"]));
    EXPECT_FALSE(units["A"]->dependsOn(units["C"]));
    EXPECT_FALSE(units["C"]->dependsOn(units["D"]));
    EXPECT_FALSE(units["C"]->dependsOn(nullptr));
}

TEST_F(UnitGraph, visitsWalkTheLinksAndSkipWhatTheVisitorSkips) {
    unit("A");
    unit("B");
    unit("C");
    feed("A", "B");
    feed("B", "C");
    struct Visitor : PluxUnitVisitor {
        void visit(PluxProcessUnit* u) override { seen += u->getName().text8(); }
        bool skip(PluxProcessUnit* u) override { return skipped == u; }
        std::string seen;
        PluxProcessUnit* skipped = nullptr;
    };
    Visitor inputs;
    units["C"]->visitInputs(inputs);
    EXPECT_EQ(inputs.seen, "CBA");
    Visitor outputs;
    outputs.skipped = units["C"];
    units["A"]->visitOutputs(outputs);
    EXPECT_EQ(outputs.seen, "AB");
}

TEST_F(UnitGraph, processRootIsTheParentOnlyWhenItIsARoot) {
    TestProcessUnit* a = unit("A");
    TestProcessUnit* loose = unit("L", false);
    EXPECT_EQ(a->getProcessRoot(), &root);
    EXPECT_EQ(loose->getProcessRoot(), nullptr);
}

TEST(PluxProcessUnitTest, timingRecordFollowsTheNameCutTo31Characters) {
    struct Case {
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        {"", "NO LABEL"},
        {"Audio 1", "Audio 1"},
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890"},
    };
    for (const Case& c : cases) {
        PluxProcessUnit u;
        u.setName(String(c.name));
        EXPECT_STREQ(u.getTimingRecord().getLabel(), c.label);
    }
}

} // namespace
