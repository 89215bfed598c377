// The two progress bars: what the drawn bar shows for its value and style, its busy animation on
// the shared timer, and the platform bar's busy timer.
#include "sequencer/ui/dialogs/ucustomprogressbar.h"

#include "sequencer/ui/dialogs/uprogressintvalue.h"
#include "sequencer/ui/layout/uanimation.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "tests/support/ui/animationtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UCustomProgressBar, showsTheValuesShareWithAPercentTextUnlessTheRangeIsEmpty) {
    struct Case {
        const char* name;
        int32 min;
        int32 max;
        int32 value;
        uint32 style;
        float position;
        const char* text;
    };
    const Case cases[] = {
        {"a quarter", 0, 200, 50, 0, 0.25f, "25 %"},
        {"the text truncates", 0, 3, 2, 0, 2.0f / 3.0f, "66 %"},
        {"no digits", 0, 200, 50, UCustomProgressBar::kNoText, 0.25f, ""},
        {"an empty range draws the empty bar without text", 10, 10, 10, 0, -1.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UProgressIntValue;
        value->setMax(c.max);
        value->setMin(c.min);
        value->setValue(c.value);
        UCustomProgressBar bar(URect(FRect(0, 0, 200, 20)), value, c.style);
        value->release();
        String text;
        EXPECT_FLOAT_EQ(bar.shownPosition(text), c.position);
        EXPECT_EQ(std::string(text.text8()), c.text);
    }
    UCustomProgressBar own(URect(FRect(0, 0, 200, 20)), 0);
    ASSERT_NE(own.getValue(), nullptr);
    EXPECT_TRUE(own.getValue()->isTypeOf("UProgressIntValue")) << "a bar without a value makes its own";
}

TEST(UCustomProgressBar, theBusyAnimationMovesToAndFroOnTheSharedTimerUntilItsBitIsCleared) {
    UAnimationTimer::removeAll();
    UCustomProgressBar bar(URect(FRect(0, 0, 200, 20)), 0);
    EXPECT_EQ(bar.getBusyAnimation(), nullptr);
    bar.setStyle(UCustomProgressBar::kBusy | UCustomProgressBar::kFrame);
    ASSERT_NE(bar.getBusyAnimation(), nullptr);
    EXPECT_EQ(bar.getBusyAnimation()->getInterval(), 40);
    EXPECT_EQ(UAnimationTimer::countAnimations(), 1);
    tickAnimationTimer(11);
    EXPECT_NEAR(bar.getBusyPosition(), 0.33f, 1e-4) << "0.03 a step, moving up";
    tickAnimationTimer(23);
    EXPECT_NEAR(bar.getBusyPosition(), 1.0f, 1e-4) << "it stops at the end and turns";
    tickAnimationTimer(4);
    EXPECT_NEAR(bar.getBusyPosition(), 0.88f, 1e-4);
    tickAnimationTimer(200);
    EXPECT_NE(bar.getBusyAnimation(), nullptr) << "it never ends by itself";
    bar.setStyle(UCustomProgressBar::kFrame);
    EXPECT_EQ(bar.getBusyAnimation(), nullptr);
    EXPECT_EQ(UAnimationTimer::countAnimations(), 0);

    bar.setStyle(UCustomProgressBar::kBusy);
    UCustomProgressBar copy(bar);
    ASSERT_NE(copy.getBusyAnimation(), nullptr);
    EXPECT_NE(copy.getBusyAnimation(), bar.getBusyAnimation()) << "a copy runs an animation of its own";
    EXPECT_EQ(UAnimationTimer::countAnimations(), 2);
}

TEST(UPlatformProgressBar, busyModeRunsItsTimerAndClearingTheBitStopsIt) {
    UPlatformProgressBar bar(URect(FRect(0, 0, 200, 20)), 0);
    EXPECT_FALSE(bar.isBusyTimerRunning());
    EXPECT_TRUE(bar.getValue()->isTypeOf("UProgressIntValue"));
    bar.setStyle(UPlatformProgressBar::kBusy);
    EXPECT_TRUE(bar.isBusyTimerRunning());
    bar.setStyle(0);
    EXPECT_FALSE(bar.isBusyTimerRunning());
}

} // namespace
