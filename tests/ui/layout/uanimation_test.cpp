// Value animations on the test clock: the linear and the eased curve, the end value, targets
// that end their animation, owners that stop theirs and views that leave their window.
#include "sequencer/ui/layout/uanimation.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

uint32 animationTestTick = 0;

uint32 readTick() {
    return animationTestTick;
}

void noSleep(int32) {}

const UController::Clock animationTestClock = {&readTick, &noSleep};

class AnimationTarget : public IAnimationTarget {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    bool setAnimatedValue(int32 id, double value) override {
        ids.push_back(id);
        values.push_back(value);
        return values.size() < stopAfter;
    }
    std::vector<int32> ids;
    std::vector<double> values;
    size_t stopAfter = 1000;
    uint32 refs = 1;
};

class Animations : public ::testing::Test {
protected:
    void SetUp() override {
        previous = UController::setClock(&animationTestClock);
        animationTestTick = 1000;
        controller = new UController;
    }
    void TearDown() override {
        UAnimation::stopAnimations(this);
        controller->release();
        UController::setClock(previous);
    }
    // Advances the test clock and runs one idle step.
    void stepTo(uint32 tick) {
        animationTestTick = tick;
        controller->idle();
    }

    const UController::Clock* previous = nullptr;
    UController* controller = nullptr;
};

} // namespace

TEST_F(Animations, curvesFollowTheirFormulas) {
    struct Case {
        UAnimation::Curve curve;
        double x;
        double expected;
    };
    // from 10 to 30: mid 20; eased below one half: (1 - 8x^3) * 10 + 8x^3 * 20.
    const Case cases[] = {
        {UAnimation::kLinear, 0.0, 10},    {UAnimation::kLinear, 0.25, 15},
        {UAnimation::kLinear, 0.5, 20},    {UAnimation::kLinear, 1.0, 30},
        {UAnimation::kLinear, 1.5, 30},    {UAnimation::kLinear, -1, 10},
        {UAnimation::kEaseInOut, 0.0, 10}, {UAnimation::kEaseInOut, 0.25, 11.25},
        {UAnimation::kEaseInOut, 0.5, 20}, {UAnimation::kEaseInOut, 0.75, 28.75},
        {UAnimation::kEaseInOut, 1.0, 30},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(UAnimation::interpolate(c.curve, 10, 30, c.x), c.expected, 1e-9) << c.curve << " " << c.x;
}

TEST_F(Animations, stepOnTheIdleStepAndEndExactlyOnTheEndValue) {
    AnimationTarget linear;
    AnimationTarget eased;
    ASSERT_TRUE(UAnimation::start(&linear, 7, 0, 100, 200, this));
    ASSERT_TRUE(startAnimation(&eased, 8, 0, 100, 200, this));
    EXPECT_EQ(linear.refs, 2u) << "an animation holds its target";
    stepTo(1050);
    stepTo(1100);
    stepTo(1250);
    stepTo(1300);
    EXPECT_EQ(linear.values, (std::vector<double>{25, 50, 100}));
    EXPECT_EQ(linear.ids, (std::vector<int32>{7, 7, 7}));
    ASSERT_EQ(eased.values.size(), 3u);
    EXPECT_NEAR(eased.values[0], 6.25, 1e-9);
    EXPECT_NEAR(eased.values[1], 50, 1e-9);
    EXPECT_EQ(eased.values[2], 100);
    EXPECT_EQ(UAnimation::countAnimations(), 0);
    EXPECT_EQ(linear.refs, 1u) << "the target is released when its animation ends";
    EXPECT_EQ(eased.refs, 1u);
}

TEST_F(Animations, aTargetAnsweringFalseOrAStoppedOwnerEndsTheAnimation) {
    AnimationTarget quitting;
    quitting.stopAfter = 1;
    AnimationTarget other;
    int ownerA = 0;
    int ownerB = 0;
    UAnimation::start(&quitting, 1, 0, 10, 100, &ownerA);
    UAnimation::start(&other, 2, 0, 10, 100, &ownerB);
    AnimationTarget second;
    UAnimation::start(&second, 3, 0, 10, 100, &ownerB);
    stepTo(1010);
    EXPECT_EQ(quitting.values.size(), 1u);
    EXPECT_EQ(UAnimation::countAnimations(), 2);
    EXPECT_EQ(UAnimation::stopAnimations(&ownerB), 2);
    EXPECT_EQ(UAnimation::stopAnimations(&ownerB), 0);
    stepTo(1020);
    EXPECT_EQ(other.values.size(), 1u) << "a stopped animation takes no further step";
    EXPECT_EQ(other.refs, 1u);
    EXPECT_EQ(second.refs, 1u);
    EXPECT_FALSE(UAnimation::start(nullptr, 4, 0, 1, 10, this));
}

TEST_F(Animations, aZeroDurationGoesStraightToTheEndValue) {
    AnimationTarget target;
    UAnimation::start(&target, 1, 3, 9, 0, this);
    stepTo(1000);
    EXPECT_EQ(target.values, std::vector<double>{9});
    EXPECT_EQ(UAnimation::countAnimations(), 0);
}

namespace {

class AnimatedViews : public ViewTreeTest {};

} // namespace

TEST_F(AnimatedViews, aViewLeavingItsWindowLosesItsAnimations) {
    AnimationTarget target;
    TestView* view = add("view", FRect(0, 0, 10, 10));
    UAnimation::start(&target, 1, 0, 1, 100, view);
    UAnimation::start(&target, 2, 0, 1, 100, window);
    ASSERT_TRUE(window->removeSubView(view));
    EXPECT_EQ(UAnimation::countAnimations(), 1);
    view->release();
    UAnimation::stopAnimations(window);
    EXPECT_EQ(target.refs, 1u);
}
