// The animations made by name for an animated bitmap: the blend's pulse down to nothing and back
// in steps of 8, its end after a stop request and with "interrupt", the rotation's one turn, and
// the names and bitmaps that give none.
#include "sequencer/ui/script/ublendanimation.h"
#include "sequencer/ui/script/urotateanimation.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "tests/support/ui/animationtest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BlendAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        plain = new UBitmap;
        // Only the wrapped bitmap counts as animated; the plain one inside it supplies the alpha a
        // blend starts from.
        animated = new UAnimatedBitmap(plain);
    }
    void TearDown() override {
        // The timer lets go of its entries first, so no animation is left on it when the bitmaps
        // are released.
        UAnimationTimer::removeAll();
        animated->release();
        plain->release();
    }
    // The alphas after each of count ticks.
    static std::vector<int32> alphas(UBlendAnimation* blend, int count) {
        std::vector<int32> seen;
        for (int i = 0; i < count; ++i) {
            // The alpha is read after the tick, so the first number in the list is the result of
            // one step and not the starting alpha.
            tickAnimationTimer(1);
            seen.push_back(blend->getAlpha());
        }
        return seen;
    }
    UBitmap* plain = nullptr;
    UAnimatedBitmap* animated = nullptr;
};

} // namespace

TEST_F(BlendAnimationTest, pulsesDownToNothingAndBackUntilAStopRequest) {
    auto* blend = static_cast<UBlendAnimation*>(createBitmapAnimation("blend", nullptr, animated));
    ASSERT_NE(blend, nullptr);
    EXPECT_TRUE(blend->isTypeOf("UBlendAnimation"));
    EXPECT_EQ(blend->getDirectionField(), UAnimation::kBackAndForth);
    EXPECT_EQ(blend->getInterval(), 20);
    blend->start();
    std::vector<int32> expected;
    // Starting from 255, steps of 8 give 247, 239 and so on down to 7. The next step would pass 0
    // and is held there. Upwards it goes 8, 16 up to 248, and the step past 255 is held at 255.
    // The final 247 shows the second pulse beginning. That makes 31 + 1 + 31 + 1 + 1 = 65 ticks.
    for (int32 a = 247; a > 0; a -= 8) expected.push_back(a);
    expected.push_back(0);
    for (int32 a = 8; a < 255; a += 8) expected.push_back(a);
    expected.push_back(255);
    expected.push_back(247);
    EXPECT_EQ(alphas(blend, static_cast<int>(expected.size())), expected);
    EXPECT_FALSE(blend->isStopped());

    blend->markStopped();
    // The request lets the current pulse run out. From 247 it takes 31 ticks to reach 0 and 32
    // more to get back to 255, so 80 ticks are enough for the end.
    tickAnimationTimer(80);
    EXPECT_FALSE(UAnimationTimer::isAnimating(blend)) << "ended after the stop request";
    EXPECT_EQ(blend->getAlpha(), 255) << "back at its starting alpha";
    blend->release();
}

TEST_F(BlendAnimationTest, interruptEndsAtTheNextStepAndAHalfOpaqueBitmapFadesInFirst) {
    // Half of 255 is 127.5, which becomes the whole number 127 as the starting alpha.
    plain->setAlpha(0.5);
    auto* blend = static_cast<UBlendAnimation*>(createBitmapAnimation("blend", nullptr, animated));
    blend->start();
    EXPECT_EQ(blend->getAlpha(), 127);
    // A blend that starts below full opacity goes up first, so the next tick gives 127 + 8 = 135
    // and not 119.
    EXPECT_EQ(blend->getPhase(), UBlendAnimation::kFadingIn);
    tickAnimationTimer(1);
    EXPECT_EQ(blend->getAlpha(), 135);
    blend->setDirectionField(UAnimation::kBackAndForth | UAnimation::kInterrupt);
    blend->markStopped();
    // With kInterrupt the tick after the request ends the run without another step: the alpha
    // stays at 135 and does not return to where it started.
    tickAnimationTimer(1);
    EXPECT_FALSE(UAnimationTimer::isAnimating(blend));
    EXPECT_EQ(blend->getAlpha(), 135);
    blend->release();
}

TEST_F(BlendAnimationTest, aRotationEndsAfterOneTurnWhateverItsFlags) {
    auto* rotate = static_cast<URotateAnimation*>(createBitmapAnimation("rotate", nullptr, animated));
    ASSERT_NE(rotate, nullptr);
    EXPECT_TRUE(rotate->isTypeOf("URotateAnimation"));
    // Both settings that steer a blend are tried on the rotation, a repeat flag and a stop request
    // right after the start; neither changes its single turn.
    rotate->setRepeatField(UAnimation::kRepeat);
    rotate->start();
    rotate->markStopped();
    tickAnimationTimer(360);
    EXPECT_TRUE(UAnimationTimer::isAnimating(rotate)) << "a stop request does not shorten the turn";
    // One degree per tick: after 360 ticks the angle is 360 and the entry still exists. The tick
    // after that ends it.
    EXPECT_EQ(rotate->getAngle(), 360.0f);
    tickAnimationTimer(1);
    EXPECT_FALSE(UAnimationTimer::isAnimating(rotate));
    rotate->release();
}

TEST_F(BlendAnimationTest, otherNamesAndPlainBitmapsGiveNoAnimation) {
    // In each of these cases one argument is wrong and the answer is null, so there is nothing to
    // release.
    EXPECT_EQ(createBitmapAnimation("blend", nullptr, plain), nullptr) << "not an animated bitmap";
    EXPECT_EQ(createBitmapAnimation("Blend", nullptr, animated), nullptr) << "names compare exactly";
    EXPECT_EQ(createBitmapAnimation("pulse", nullptr, animated), nullptr);
    EXPECT_EQ(createBitmapAnimation(nullptr, nullptr, animated), nullptr);
}
