/*
 * Checks a process unit that holds threads at a barrier until enough progress has been reported.
 * Threads enter through `process`, `advanceProgress` counts finished work, and the threshold says
 * how much of it lets them pass. The unit can also make numbered clones of itself, which hang
 * beside it in the tree and have separate barriers. The tests cover the waiting, what clones and
 * copies take over, and what a change of participants resets.
 */
#include "sequencer/audio/render/pluxmpbarrierprocess.h"

#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/threads/fbarrier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// A barrier unit that hangs below a root, as the process lists make them.
class BarrierUnitFixture : public ::testing::Test {
protected:
    BarrierUnitFixture() {
        unit = new PluxMpBarrierProcess(String("barrier 3"), 4);
        root.addChild(unit);
        // The root holds a reference of its own from `addChild`, so the creator's can go and
        // `unit` stays valid while the root keeps it.
        unit->release();
    }

    PluxProcessRoot root;
    PluxMpBarrierProcess* unit;
};

} // namespace

TEST(PluxMpBarrierProcess, aSingleParticipantNeverWaits) {
    PluxMpBarrierProcess unit(String("alone"), 1);
    // Far from its threshold, the barrier would hold anyone who waits at it.
    unit.setThreshold(5);
    EXPECT_TRUE(unit.process());
    EXPECT_TRUE(unit.process());
}

TEST(PluxMpBarrierProcess, waitsUntilTheStageIsDone) {
    PluxMpBarrierProcess unit(String("stage"), 2);
    unit.setThreshold(2);
    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        unit.process();
        passed = true;
    });
    unit.advanceProgress();
    // Gives the waiter time to slip through wrongly. A slow machine can only hide such an error
    // here, not cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed.load()) << "one unit of two was done";
    unit.advanceProgress();
    // This thread is the second of the two participants and arrives once progress has reached the
    // threshold of 2.
    EXPECT_TRUE(unit.process());
    waiter.join();
    EXPECT_TRUE(passed.load());
}

TEST(PluxMpBarrierProcess, theRegistrysUnitHasNoBarrierAndAnswersItsTypes) {
    const MetaClass* meta = ClassFactory::instance()->findByName("PluxMpBarrierProcess");
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->getParent()->getClassName(), "PluxProcessUnit");
    // An instance from the registry has no participants, so it gets no barrier and `process`
    // succeeds at once.
    FUnknown* made = meta->createInstance();
    ASSERT_NE(made, nullptr);
    auto* unit = dynamic_cast<PluxMpBarrierProcess*>(castToCmObject(made));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->getParticipants(), 0);
    EXPECT_EQ(unit->getBarrier(), nullptr);
    EXPECT_EQ(unit->countClones(), 0);
    EXPECT_EQ(unit->getSpinSetting(), 0);
    EXPECT_TRUE(unit->process());
    EXPECT_TRUE(unit->isA("PluxMpBarrierProcess"));
    // `isA` matches the exact class only, while `isTypeOf` with true also accepts the bases.
    EXPECT_FALSE(unit->isA("PluxProcessUnit"));
    for (const char8* base : {"PluxProcessUnit", "PluxProcessNode", "CmObject", "FObject"})
        EXPECT_TRUE(unit->isTypeOf(base, true)) << base;
    unit->release();
}

TEST_F(BarrierUnitFixture, sevenClonesCarryTheNameIndexAndEveryBarrierSetting) {
    unit->setSpinSetting(2);
    unit->setThreshold(9);
    unit->makeClones(7);
    ASSERT_EQ(unit->countClones(), 7);
    // Valid indexes are 0 to 6; the one just past them gives null.
    EXPECT_EQ(unit->getClone(7), nullptr);
    for (int32 i = 0; i < 7; ++i) {
        PluxMpBarrierProcess* clone = unit->getClone(i);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(std::string(clone->getName().text8()), "barrier 3 clone " + std::to_string(i));
        EXPECT_EQ(clone->getParticipants(), 4);
        EXPECT_EQ(clone->getSpinSetting(), 2);
        EXPECT_EQ(clone->getThreshold(), 9);
        EXPECT_NE(clone->getBarrier(), nullptr);
        EXPECT_NE(clone->getBarrier(), unit->getBarrier());
        EXPECT_EQ(clone->getBarrier()->getCount(), 4);
        EXPECT_EQ(clone->getParent(), &root);
        EXPECT_EQ(clone->countClones(), 0);
    }
    // Every slot's barrier counts on its own.
    unit->getClone(0)->advanceProgress();
    EXPECT_EQ(*unit->getBarrier()->getProgress(), 0);
}

TEST_F(BarrierUnitFixture, changingTheParticipantsReplacesTheBarrierAndLeavesTheClones) {
    unit->setSpinSetting(1);
    unit->setThreshold(3);
    unit->makeClones(7);
    unit->setParticipants(2);
    EXPECT_EQ(unit->getParticipants(), 2);
    ASSERT_NE(unit->getBarrier(), nullptr);
    EXPECT_EQ(unit->getBarrier()->getCount(), 2);
    // The new barrier starts with spin and threshold at 0, so both have to be set again after the
    // participants change.
    EXPECT_EQ(unit->getSpinSetting(), 0);
    EXPECT_EQ(unit->getThreshold(), 0);
    ASSERT_EQ(unit->countClones(), 7);
    for (int32 i = 0; i < 7; ++i) {
        EXPECT_EQ(unit->getClone(i)->getParticipants(), 4);
        EXPECT_EQ(unit->getClone(i)->getThreshold(), 3);
    }
}

TEST_F(BarrierUnitFixture, makingClonesAgainReplacesThemInTheTree) {
    unit->makeClones(7);
    // Clones are children of the root too, so the count would grow by seven if the old ones
    // stayed.
    const int32 children = root.countChildren();
    unit->makeClones(7);
    EXPECT_EQ(root.countChildren(), children);
    EXPECT_EQ(unit->countClones(), 7);
}

TEST(PluxMpBarrierProcess, aCopyHasABarrierOfItsOwnAndNoClones) {
    PluxProcessRoot root;
    auto* unit = new PluxMpBarrierProcess(String("barrier 0"), 3);
    root.addChild(unit);
    unit->setSpinSetting(1);
    unit->setThreshold(6);
    unit->makeClones(7);
    // Unlike `makeClones`, `clone` gives the caller a single copy to release; it takes over the
    // settings but not the clones.
    auto* copy = static_cast<PluxMpBarrierProcess*>(unit->clone());
    EXPECT_EQ(copy->getParticipants(), 3);
    EXPECT_NE(copy->getBarrier(), unit->getBarrier());
    EXPECT_EQ(copy->getSpinSetting(), 1);
    EXPECT_EQ(copy->getThreshold(), 6);
    EXPECT_EQ(copy->countClones(), 0);
    copy->release();
    unit->release();
}
