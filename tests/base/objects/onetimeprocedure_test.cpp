#include "sequencer/base/objects/onetimeprocedure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ran;

bool runA() {
    return ran.push_back("a"), true;
}
bool runB() {
    return ran.push_back("b"), true;
}
bool runC() {
    return ran.push_back("c"), true;
}
bool runD() {
    return ran.push_back("d"), true;
}
bool failF() {
    return ran.push_back("fail"), false;
}

// Each case starts from empty lists; the records live on the test's stack and the lists are
// discarded before they go.
class OneTimeProcedures : public ::testing::Test {
protected:
    void SetUp() override {
        discardProcedures();
        ran.clear();
    }
    void TearDown() override { discardProcedures(); }
};

using Runs = std::vector<std::string>;

TEST_F(OneTimeProcedures, runInLevelOrderAndRegistrationOrderWithinALevel) {
    OneTimeProcedure a(true, &runA, "A", 50), b(true, &runB, "B", 0), c(true, &runC, "C", 50),
        d(true, &runD, "D", 25);
    EXPECT_TRUE(runInitProcedures(100));
    EXPECT_EQ(ran, (Runs{"b", "d", "a", "c"}));
}

TEST_F(OneTimeProcedures, runInStepsAndDropWhatRan) {
    OneTimeProcedure a(true, &runA, "A", 0), b(true, &runB, "B", 0), c(true, &runC, "C", 50);
    EXPECT_TRUE(runInitProcedures(0));
    EXPECT_EQ(ran, (Runs{"a", "b"}));
    EXPECT_TRUE(runInitProcedures(99));
    EXPECT_EQ(ran, (Runs{"a", "b", "c"}));
    EXPECT_TRUE(runInitProcedures(100));
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(OneTimeProcedures, aFirstEntryAboveTheLevelRunsNothing) {
    OneTimeProcedure a(true, &runA, "A", 50);
    EXPECT_TRUE(runInitProcedures(0));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(runInitProcedures(50));
    EXPECT_EQ(ran, (Runs{"a"}));
}

TEST_F(OneTimeProcedures, theFirstFailureEndsStartUpForGood) {
    OneTimeProcedure a(true, &runA, "A", 0), f(true, &failF, "F", 0), b(true, &runB, "B", 0),
        c(true, &runC, "C", 99);
    EXPECT_FALSE(runInitProcedures(0));
    EXPECT_EQ(ran, (Runs{"a", "fail"}));
    EXPECT_TRUE(runInitProcedures(99));
    EXPECT_TRUE(runInitProcedures(100));
    EXPECT_EQ(ran, (Runs{"a", "fail"}));
}

TEST_F(OneTimeProcedures, negativeLevelsSortLastAndNeverRun) {
    OneTimeProcedure late(true, &runA, "Late", -1), last(true, &runB, "Last", 100);
    EXPECT_TRUE(runInitProcedures(100));
    EXPECT_EQ(ran, (Runs{"b"}));
}

TEST_F(OneTimeProcedures, shutDownProceduresRunOnceInLevelOrder) {
    runInitProcedures(0);
    OneTimeProcedure a(false, &runA, "A", 50), b(false, &runB, "B", 0), f(false, &failF, "F", 50),
        c(false, &runC, "C", 50);
    EXPECT_TRUE(runExitProcedures());
    EXPECT_EQ(ran, (Runs{"b", "a", "fail", "c"}));
    EXPECT_TRUE(runExitProcedures());
    EXPECT_EQ(ran.size(), 4u);
}

TEST_F(OneTimeProcedures, discardingRunsNothing) {
    OneTimeProcedure a(true, &runA, "A", 0), b(false, &runB, "B", 50);
    discardProcedures();
    EXPECT_TRUE(runInitProcedures(100));
    EXPECT_TRUE(runExitProcedures());
    EXPECT_TRUE(ran.empty());
}

// Whether start-up began is process state, so this case runs in a freshly started child.
TEST_F(OneTimeProcedures, shutDownWithoutStartUpRunsNothingButDropsTheList) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OneTimeProcedure a(false, &runA, "A", 50);
            bool ok = runExitProcedures() && ran.empty();
            runInitProcedures(0);
            ok = ok && runExitProcedures() && ran.empty();
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
