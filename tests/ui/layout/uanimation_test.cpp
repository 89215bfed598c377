// The animation base on the shared timer: start, stop and the stopped bit, the mode fields, the
// end of a run with "AnimationDone", and views whose animations end when they leave the window.
#include "sequencer/ui/layout/uanimation.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "tests/support/changerecorder.h"
#include "tests/support/ui/animationtest.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A target that records the messages it is sent and the animation they name.
class DoneRecordingTarget : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        // A null ID is noted as empty text, since a std::string must not be built from null. The
        // named animation is kept as a bare pointer, good for comparing but not for use once the
        // animation is gone.
        messages.push_back(message->getID() ? message->getID() : "");
        named.push_back(message->getObject(UAnimation::kAnimationAttribute));
        return 1;
    }
    std::vector<std::string> messages;
    std::vector<CmObject*> named;
};

// Runs a number of steps, optionally refusing its start.
class StepCountingAnimation : public UAnimation {
public:
    StepCountingAnimation(CmObject* target, int32 interval, int32 steps)
        : UAnimation(target, interval), steps(steps) {}
    bool prepare() override {
        ++prepared;
        return allowStart;
    }
    // Answering false ends the run. With steps = 3 the first two calls find 1 and 2 entries and go
    // on, the third finds 3 and ends it.
    bool step(int32 elapsedMs) override {
        elapsed.push_back(elapsedMs);
        return static_cast<int32>(elapsed.size()) < steps;
    }
    int32 steps;
    int32 prepared = 0;
    bool allowStart = true;
    std::vector<int32> elapsed;
};

class AnimationBase : public ::testing::Test {
protected:
    // Change messages reach dependents through the process's update handler.
    void SetUp() override { ASSERT_NE(UpdateHandler::instance(true), nullptr); }
    // The timer's list is shared by the whole process, so an animation left by a failed test would
    // be ticked in the next one.
    void TearDown() override { UAnimationTimer::removeAll(); }
};

} // namespace

TEST_F(AnimationBase, aPlainAnimationEndsAtItsFirstTickAndTellsItsTarget) {
    DoneRecordingTarget target;
    ChangeRecorder changes;
    auto* animation = new UAnimation(&target, 0);
    animation->addDependent(&changes);
    EXPECT_TRUE(animation->isStopped());
    animation->start();
    EXPECT_FALSE(animation->isStopped());
    EXPECT_TRUE(UAnimationTimer::isAnimating(animation));
    UAnimationTimer::tick(100);
    UAnimationTimer::tick(110);
    EXPECT_EQ(target.messages, (std::vector<std::string>{UAnimation::kAnimationDoneMessage}));
    EXPECT_EQ(target.named, (std::vector<CmObject*>{animation}));
    EXPECT_EQ(changes.count(1), 1);
    EXPECT_FALSE(UAnimationTimer::isAnimating(animation));
    // Being off the timer and being stopped are two different things: start goes by the bit, so an
    // animation that has run to its end must be stopped before it can run again.
    EXPECT_FALSE(animation->isStopped()) << "an animation that ended keeps its bit until it is stopped";
    animation->start();
    EXPECT_FALSE(UAnimationTimer::isAnimating(animation)) << "a start before the stop does nothing";
    animation->stop();
    animation->start();
    EXPECT_TRUE(UAnimationTimer::isAnimating(animation));
    animation->stop();
    animation->removeDependent(&changes);
    animation->release();
}

TEST_F(AnimationBase, startRunsOnceUntilStoppedAndARefusedPrepareLeavesItStopped) {
    DoneRecordingTarget target;
    auto* animation = new StepCountingAnimation(&target, 20, 3);
    animation->start();
    animation->start();
    EXPECT_EQ(animation->prepared, 1) << "starting a running animation does nothing";
    EXPECT_EQ(UAnimationTimer::countAnimations(), 1);
    // Time counts from the first tick, 1000. A step needs 20 ms since the last one: 1010 is too
    // early, 1020 steps with 20, 1030 is 10 later and skipped, 1045 is 25 later and steps with 45.
    // That third step ends the run, so 1070 finds nothing to do.
    for (uint32 t : {1000u, 1010u, 1020u, 1030u, 1045u, 1070u}) UAnimationTimer::tick(t);
    EXPECT_EQ(animation->elapsed, (std::vector<int32>{0, 20, 45})) << "stepped at its interval";
    EXPECT_EQ(target.messages.size(), 1u);
    animation->stop();
    animation->stop();
    EXPECT_TRUE(animation->isStopped());

    animation->allowStart = false;
    animation->start();
    EXPECT_TRUE(animation->isStopped());
    EXPECT_FALSE(UAnimationTimer::hasAnimations());
    animation->release();
}

TEST_F(AnimationBase, stopEndsTheRunWithoutAnEndMessage) {
    DoneRecordingTarget target;
    auto* animation = new StepCountingAnimation(&target, 0, 100);
    animation->start();
    UAnimationTimer::tick(5);
    animation->stop();
    UAnimationTimer::tick(15);
    EXPECT_EQ(animation->elapsed.size(), 1u);
    EXPECT_TRUE(target.messages.empty());
    // A running animation is held by the timer as well. stop has to give that reference back at
    // once, or the release below would not be the last one.
    EXPECT_EQ(animation->getRefCount(), 1) << "the timer let go of it";
    animation->release();
}

TEST_F(AnimationBase, modeFieldsKeepTheirOwnBitsAndNeverTouchTheStoppedBit) {
    struct Case {
        uint16 repeat;
        uint16 direction;
        uint16 repeatField;
        uint16 directionField;
    };
    // The repeat field keeps the low four bits and the direction the next four: 0x1230 leaves 0x0,
    // and kInterrupt with 0x5 leaves 0x40, as the 0x5 lies in the repeat's bits. The stopped bit
    // is outside both masks, so passing it in the third row has no effect; it shows in the flags
    // of every row because these animations are never started.
    const Case cases[] = {
        {UAnimation::kRepeat, UAnimation::kForward, 0x1, 0x10},
        {0xFFFF, 0xFFFF, 0xF, 0xF0},
        {0x1230, UAnimation::kBackAndForth | UAnimation::kStopped, 0x0, 0x30},
        {0x1, UAnimation::kInterrupt | 0x5, 0x1, 0x40},
    };
    for (const Case& c : cases) {
        UAnimation animation(nullptr, 0);
        animation.setRepeatField(c.repeat);
        animation.setDirectionField(c.direction);
        EXPECT_EQ(animation.getRepeatField(), c.repeatField) << c.repeat;
        EXPECT_EQ(animation.getDirectionField(), c.directionField) << c.direction;
        EXPECT_EQ(animation.getFlags(), uint16(UAnimation::kStopped | c.repeatField | c.directionField));
    }
}

TEST_F(AnimationBase, aCloneCopiesTheFieldsAndAnswersTheTypeTest) {
    DoneRecordingTarget target;
    UAnimation animation(&target, 40);
    animation.setDirectionField(UAnimation::kBackward);
    auto* copy = static_cast<UAnimation*>(animation.clone());
    EXPECT_EQ(copy->getTarget(), &target);
    EXPECT_EQ(copy->getInterval(), 40);
    EXPECT_EQ(copy->getFlags(), animation.getFlags());
    EXPECT_TRUE(copy->isTypeOf("UAnimation"));
    EXPECT_TRUE(copy->isTypeOf("CmObject"));
    // A successful queryInterface hands out a reference of its own, so the task is released in
    // addition to the copy.
    IAnimationTask* task = nullptr;
    ASSERT_EQ(copy->queryInterface(IAnimationTask::iid, reinterpret_cast<void**>(&task)), kResultOk);
    EXPECT_NE(task, nullptr);
    task->release();
    copy->release();
}

namespace {

class AnimatedViews : public ViewTreeTest {};

} // namespace

TEST_F(AnimatedViews, aViewLeavingItsWindowLosesItsAnimations) {
    RecordingAnimationTarget target;
    TestView* view = add("view", FRect(0, 0, 10, 10));
    // The last argument ties the animation to a view. Both run on the same target, so it is this
    // tie alone that decides which of them ends with the removal.
    animateLinear(&target, 1, 0, 1, 100, view);
    animateLinear(&target, 2, 0, 1, 100, window);
    ASSERT_TRUE(window->removeSubView(view));
    EXPECT_EQ(UAnimationTimer::countAnimations(), 1);
    view->release();
    // The window has not left anything, so its animation is taken off by hand. The target is then
    // back at a single reference, which shows that both animations have let go of it.
    UAnimationTimer::remove(window);
    EXPECT_EQ(target.refs, 1u);
}
