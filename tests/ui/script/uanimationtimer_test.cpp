// The shared animation timer stepped by hand: its platform timer's life, entry intervals, value
// curves and their end, finishing and removing by owner, and entries that change the list while
// they are stepped.
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/script/uvalueanimation.h"
#include "tests/support/ui/animationtest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A task that records the elapsed times it is stepped with and answers true a number of times.
class CountingTask : public FObject, public IAnimationTask {
public:
    // The reference count itself comes from FObject; queryInterface is written out below because
    // the task also answers for IAnimationTask.
    FOBJECT_DECLARE_UNKNOWN
    bool onTimer(int32 elapsedMs) override {
        // Recorded before onStep runs, so a callback that removes this task's own entry still
        // leaves the step in the list.
        elapsed.push_back(elapsedMs);
        if (onStep) onStep();
        // Counts down first and compares afterwards: with runs = 1 the very first step answers
        // false and ends the entry, with 1000 the task outlasts the ticks of these tests.
        return --runs > 0;
    }
    std::vector<int32> elapsed;
    int32 runs = 1000;
    // A plain function pointer, so only a lambda without captures fits. Whatever the callback
    // needs has to live at namespace scope, as removingOwner and laterOwner do.
    void (*onStep)() = nullptr;
};

// Answers IAnimationTask itself and leaves every other interface to FObject.
tresult CountingTask::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTask::iid) {
        // The pointer handed out carries its own reference, which the caller has to release.
        addRef();
        *obj = static_cast<IAnimationTask*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

class AnimationTimerTest : public ::testing::Test {
protected:
    // The timer is static and keeps its entries from one test to the next. Entries a test leaves
    // behind are dropped here, while the fixture that may be their owner still exists.
    void TearDown() override { UAnimationTimer::removeAll(); }
    // One tick now + ms after the fixture's start.
    static void tickAt(uint32 ms) { UAnimationTimer::tick(kStart + ms); }
    // Tests give times relative to this base, so tickAt(20) ticks the timer at 50020.
    static constexpr uint32 kStart = 50000;
};

TEST_F(AnimationTimerTest, PlatformTimerRunsOnlyWhileEntriesExist) {
    EXPECT_FALSE(UAnimationTimer::hasPlatformTimer());
    auto* task = new CountingTask;
    // Only the address serves as the owner's identity; the value 0 is not looked at.
    const int owner = 0;
    ASSERT_TRUE(UAnimationTimer::add(task, &owner, 0));
    EXPECT_TRUE(UAnimationTimer::hasPlatformTimer());
    EXPECT_TRUE(UAnimationTimer::isAnimating(&owner));
    // One reference from new and one held by the entry. After the removal below only the first is
    // left, so the same task can be added again.
    EXPECT_EQ(task->getRefCount(), 2) << "the entry holds a reference";
    UAnimationTimer::remove(&owner);
    EXPECT_FALSE(UAnimationTimer::hasPlatformTimer());
    EXPECT_FALSE(UAnimationTimer::hasAnimations());
    EXPECT_EQ(task->getRefCount(), 1);
    ASSERT_TRUE(UAnimationTimer::add(task, &owner, 0));
    EXPECT_TRUE(UAnimationTimer::hasPlatformTimer()) << "a new timer for the next entry";
    // The next step counts runs from 1 to 0 and answers false, which ends the entry without a call
    // to remove.
    task->runs = 1;
    tickAt(0);
    EXPECT_FALSE(UAnimationTimer::hasPlatformTimer()) << "the last entry ended by itself";
    task->release();
}

TEST_F(AnimationTimerTest, IntervalSkipsTicksUntilItHasPassed) {
    auto* every = new CountingTask;
    auto* slow = new CountingTask;
    UAnimationTimer::add(every, this, 0);
    UAnimationTimer::add(slow, this, 20);
    // The slow task steps at 0, its first tick. 10 and 19 fall short of 20 ms, 20 is reached
    // exactly and steps. 30 and 39 are only 10 and 19 ms after that step, and 45 is 25 ms after
    // it, so it steps again. The elapsed time it gets is still the total since its first tick, not
    // the time since its last step.
    for (uint32 ms : {0u, 10u, 19u, 20u, 30u, 39u, 45u}) tickAt(ms);
    EXPECT_EQ(every->elapsed, (std::vector<int32>{0, 10, 19, 20, 30, 39, 45}));
    EXPECT_EQ(slow->elapsed, (std::vector<int32>{0, 20, 45}));
    every->release();
    slow->release();
}

TEST_F(AnimationTimerTest, ElapsedCountsFromTheFirstTickNotFromTheAddition) {
    auto* task = new CountingTask;
    UAnimationTimer::add(task, this, 0);
    // The first tick comes 500 ms after the fixture's start and is still reported as 0; the
    // second, 30 ms later, as 30.
    tickAt(500);
    tickAt(530);
    EXPECT_EQ(task->elapsed, (std::vector<int32>{0, 30}));
    task->release();
}

TEST_F(AnimationTimerTest, CurvesGiveTheirValuesAcrossTheDuration) {
    struct Case {
        const char* name;
        UInterpolatingTranslatorBase* curve;
        std::vector<double> expected; // at 0, 25, 50, 75 and 100 of 100 ms
    };
    // Halfway between its ends each curve shows its shape. Linear at 25 ms is 10 + 20 * 0.25 = 15.
    // The quadratic one rises to 50 in the middle and falls back to 0, as 200 * t * (1 - t) does:
    // 37.5 at t = 0.25. Ease-in-out covers 4 * 0.25^3 = 0.0625 of its 20 by the first quarter,
    // giving 11.25, and mirrors that in the last quarter with 28.75.
    const Case cases[] = {
        {"linear", new ULinearTranslator(10, 30, 100), {10, 15, 20, 25, 30}},
        {"quadratic", new UQuadraticTranslator(0, 100, 0, 100), {0, 37.5, 50, 37.5, 0}},
        {"ease-in-out", new UEaseInOutTranslator(10, 30, 100), {10, 11.25, 20, 28.75, 30}},
    };
    for (const Case& c : cases) {
        int32 at = 0;
        for (double expected : c.expected) {
            // Set to a value outside every curve, so a translate that wrote nothing would show up
            // in the comparison.
            double value = -1;
            // The last round asks for 100 of 100 ms and still expects kRunning: a curve finishes
            // only past its duration.
            EXPECT_EQ(c.curve->translate(at, value), IValueTranslator::kRunning) << c.name << " " << at;
            EXPECT_NEAR(value, expected, 1e-9) << c.name << " " << at;
            at += 25;
        }
        double value = -1;
        // One millisecond past the duration the answer changes to kFinished, and the value is
        // exactly the end value, compared without a tolerance.
        EXPECT_EQ(c.curve->translate(101, value), IValueTranslator::kFinished) << c.name;
        EXPECT_EQ(value, c.curve->getEnd()) << c.name;
        EXPECT_EQ(c.curve->translate(-1, value), IValueTranslator::kFinished)
            << c.name << ": a negative time compares as a large unsigned one";
        c.curve->release();
    }
}

TEST_F(AnimationTimerTest, LinearAnimationDeliversFirstInBetweenAndEndValuesThenEnds) {
    RecordingAnimationTarget target;
    ASSERT_TRUE(animateLinear(&target, 7, 0.0, 1.0, 100, this));
    // The first tick is time 0 and gives 0.0, 50 of 100 ms gives 0.5, and 100 of 100 ms gives 1.0
    // while the entry stays on the timer.
    for (uint32 ms : {0u, 50u, 100u}) tickAt(ms);
    EXPECT_TRUE(UAnimationTimer::isAnimating(this)) << "a tick at exactly the duration still runs";
    // The first tick past the duration ends the entry. The end value already went out at 100 ms,
    // so the list keeps its three values.
    tickAt(130);
    EXPECT_EQ(target.values, (std::vector<double>{0.0, 0.5, 1.0})) << "the end value is not repeated";
    EXPECT_EQ(target.parameters, (std::vector<int32>{7, 7, 7}));
    EXPECT_FALSE(UAnimationTimer::isAnimating(this));
    // The target lives on the stack with a count that starts at 1, so 1 means that no reference of
    // the animation is left.
    EXPECT_EQ(target.refs, 1u) << "the ended animation let go of its target";
}

TEST_F(AnimationTimerTest, FinalTickDeliversTheEndValueWhenItWasNotReached) {
    RecordingAnimationTarget target;
    animateEaseInOut(&target, 0, 0.0, 10.0, 100, this);
    tickAt(0);
    tickAt(40);
    // The ticks jump from 40 to 140 ms and skip the moment the duration is reached. The finishing
    // tick therefore has to deliver 10.0 itself, as the third value after those at 0 and 40 ms.
    tickAt(140);
    ASSERT_EQ(target.values.size(), 3u);
    EXPECT_EQ(target.values.back(), 10.0);
    EXPECT_FALSE(UAnimationTimer::hasAnimations());
}

TEST_F(AnimationTimerTest, ZeroDurationDeliversTheEndValueOnceAndFinishes) {
    // A view asked to expand at once must end expanded.
    RecordingAnimationTarget target;
    ASSERT_TRUE(animateLinear(&target, 3, 0.0, 1.0, 0, this));
    // With a duration of 0 the first tick is already the finishing one, so the start value 0.0 is
    // left out and only 1.0 arrives.
    tickAt(0);
    EXPECT_EQ(target.values, (std::vector<double>{1.0}));
    EXPECT_FALSE(UAnimationTimer::isAnimating(this));
    double value = -1;
    ULinearTranslator curve(0.0, 1.0, 0);
    // The curve alone behaves the same way: time 0 of 0 ms is finished, whereas 100 of 100 ms
    // above is still running.
    EXPECT_EQ(curve.translate(0, value), IValueTranslator::kFinished);
    EXPECT_EQ(value, 1.0);
}

TEST_F(AnimationTimerTest, TargetAnsweringFalseEndsItsAnimation) {
    RecordingAnimationTarget target;
    // The target refuses to go on at its second value. The ticks at 0 and 10 ms deliver, those at
    // 20 and 30 ms find no entry any more.
    target.stopAfter = 2;
    animateLinear(&target, 0, 0.0, 1.0, 100, this);
    for (uint32 ms : {0u, 10u, 20u, 30u}) tickAt(ms);
    EXPECT_EQ(target.values.size(), 2u);
    EXPECT_FALSE(UAnimationTimer::hasAnimations());
}

TEST_F(AnimationTimerTest, FinishJumpsValueAnimationsToTheirEndAndSkipsOtherTasks) {
    RecordingAnimationTarget target;
    const int other = 0;
    animateLinear(&target, 0, 0.0, 4.0, 100, this);
    auto* plain = new CountingTask;
    UAnimationTimer::add(plain, &other, 0);
    tickAt(0);
    // No tick is needed: finish delivers the end value 4.0 directly after the 0.0 of the first
    // tick and takes the entry off the timer.
    EXPECT_TRUE(UAnimationTimer::finish(this));
    EXPECT_EQ(target.values, (std::vector<double>{0.0, 4.0}));
    EXPECT_FALSE(UAnimationTimer::isAnimating(this));
    // The owner does have an entry here, yet finish answers false and leaves it running, unlike
    // remove, which drops an entry whatever its task is.
    EXPECT_FALSE(UAnimationTimer::finish(&other)) << "a task without a finisher";
    EXPECT_TRUE(UAnimationTimer::isAnimating(&other));
    EXPECT_FALSE(UAnimationTimer::finish(this)) << "nothing left of the owner";
    plain->release();
}

TEST_F(AnimationTimerTest, RemoveTakesOnlyTheOwnersEntries) {
    RecordingAnimationTarget a, b, c;
    // Both owners hold the same value and differ only in their address, which is what the entries
    // are told apart by.
    const int ownerA = 0, ownerB = 0;
    animateLinear(&a, 1, 0, 10, 100, &ownerA);
    animateLinear(&b, 2, 0, 10, 100, &ownerB);
    animateLinear(&c, 3, 0, 10, 100, &ownerB);
    UAnimationTimer::remove(&ownerB);
    EXPECT_EQ(UAnimationTimer::countAnimations(), 1);
    EXPECT_TRUE(UAnimationTimer::isAnimating(&ownerA));
    // Removing lets go of the targets without sending them a value; finish would have delivered
    // the end value 10.
    EXPECT_EQ(b.refs, 1u);
    EXPECT_EQ(c.refs, 1u);
    tickAt(0);
    EXPECT_EQ(a.values.size(), 1u);
    EXPECT_TRUE(b.values.empty());
    // The targets and owners are locals of this test and are gone before TearDown runs, so the
    // remaining entry has to leave here.
    UAnimationTimer::remove(&ownerA);
}

// These owners sit at namespace scope because the callback below cannot capture anything.
const int removingOwner = 0;
const int laterOwner = 0;

TEST_F(AnimationTimerTest, EntryRemovingItselfAndOthersLetsTheTickGoOn) {
    auto* removing = new CountingTask;
    auto* removed = new CountingTask;
    auto* last = new CountingTask;
    // Runs in the middle of a tick: the first removal takes the entry being stepped, the second
    // one that is still waiting for its turn in the same tick.
    removing->onStep = [] {
        UAnimationTimer::remove(&removingOwner);
        UAnimationTimer::remove(&laterOwner);
    };
    // The order of adding matters: the removing task has to be stepped before the one it removes,
    // and the last one has to come after both.
    UAnimationTimer::add(removing, &removingOwner, 0);
    UAnimationTimer::add(removed, &laterOwner, 0);
    UAnimationTimer::add(last, this, 0);
    tickAt(0);
    EXPECT_EQ(removing->elapsed.size(), 1u);
    EXPECT_TRUE(removed->elapsed.empty()) << "removed before its turn";
    EXPECT_EQ(last->elapsed.size(), 1u) << "the entries after it are still stepped";
    EXPECT_EQ(UAnimationTimer::countAnimations(), 1);
    for (CountingTask* t : {removing, removed, last}) {
        // The last task is still on the timer, so it counts the entry's reference besides the
        // test's own. That entry is dropped in TearDown.
        EXPECT_EQ(t->getRefCount(), t == last ? 2 : 1);
        t->release();
    }
}

} // namespace
