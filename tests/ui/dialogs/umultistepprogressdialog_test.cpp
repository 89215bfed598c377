// The multi-step progress dialog: its layout adds the step line and bar, the steps keep their own
// range, and the time left counts the steps done plus the share of the step under way.
#include "sequencer/ui/dialogs/umultistepprogressdialog.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/ucontrollertestclock.h"

#include <gtest/gtest.h>

namespace {

// Each part the multi-step dialog adds is checked against the plain one, which a dialog without
// steps builds at 140 high with two text lines when the time is shown. Here the same flags must
// give 210 and three lines.
TEST(UMultiStepProgressDialog, addsTheStepLineAndBarBelowThePlainLayout) {
    ScopedDefaultScheme scheme;
    std::atomic<bool> cancel{false};
    UMultiStepProgressDialog dialog(u"Converting files...", &cancel, UProgressDialog::kShowTimeLeft);
    EXPECT_TRUE(dialog.isTypeOf("UProgressDialog"));
    EXPECT_EQ(dialog.getClientRect().rect.getHeight(), 210);
    CmArray lines;
    EXPECT_EQ(dialog.collectSubViewsOfClass("UTextView", lines, true), 3) << "info, time and step";
    ASSERT_NE(dialog.getProgressBar(), nullptr);
    ASSERT_NE(dialog.getStepBar(), nullptr);
    EXPECT_NE(dialog.getStepBar(), dialog.getProgressBar());
    // Both bars carry the dialog's flags with 1 added, whereas the bar of a plain dialog has the
    // flags alone.
    EXPECT_EQ(dialog.getProgressBar()->getStyle(), uint32(UProgressDialog::kShowTimeLeft | 1));
    EXPECT_EQ(dialog.getStepBar()->getStyle(), uint32(UProgressDialog::kShowTimeLeft | 1));
    EXPECT_GE(dialog.getStepBar()->getFrameRect().rect.top,
              dialog.getProgressBar()->getFrameRect().rect.bottom);
    EXPECT_NE(dialog.getAbortControl(), nullptr);
}

TEST(UMultiStepProgressDialog, theStepsKeepTheirOwnRangeAndTextApartFromTheStepUnderWay) {
    struct Case {
        const char* name;
        int32 count;
        int32 position;
        int32 kept;
    };
    const Case cases[] = {
        {"before the first", 4, 0, 0},
        {"half way", 4, 2, 2},
        {"past the end", 4, 9, 4},
        {"below the start", 4, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UMultiStepProgressDialog dialog(u"Converting files...", nullptr, 0);
        // The range goes in before the value, because progress is held to its maximum and a plain
        // dialog starts with a maximum of 100.
        dialog.setMax(32768);
        dialog.setProgress(32768);
        dialog.setStepMax(c.count);
        dialog.setStep(c.position);
        // A step outside 0 to the count is held to the nearer end: with 4 steps, 9 is kept as 4
        // and -2 as 0.
        EXPECT_EQ(dialog.getStep(), c.kept);
        EXPECT_EQ(dialog.getProgress(), 32768) << "the step under way keeps its own value";
    }
    UMultiStepProgressDialog dialog(u"Converting files...", nullptr, 0);
    dialog.setStepText(u"2 of 5");
    dialog.setText(u"take 2.wav");
    EXPECT_EQ(dialog.getStepText(), String(u"2 of 5"));
    EXPECT_EQ(dialog.getText(), String(u"take 2.wav"));
    // A null text is accepted and empties the step line.
    dialog.setStepText(nullptr);
    EXPECT_EQ(dialog.getStepText(), String(u""));
    EXPECT_FALSE(dialog.cancel()) << "nothing to set without a flag";
}

TEST(UMultiStepProgressDialog, theTimeLeftCountsTheStepsDoneAndTheShareOfTheStepUnderWay) {
    ScopedTestClock clock(500000);
    UMultiStepProgressDialog dialog(u"Converting files...", nullptr, UProgressDialog::kShowTimeLeft);
    dialog.setStepMax(4);
    dialog.setMax(100);
    // Progress of 0 starts the estimate's clock at the current test time, so the 30 s advanced
    // below count in full.
    dialog.setProgress(0);
    dialog.setStep(0);
    TestClock::advance(30000);
    // One step done and half of the second: 1.5 of 4 after 30 s leaves 50 s.
    dialog.setStep(1);
    // The share done is (1 + 50/100) / 4 = 0.375, so the whole takes 30 / 0.375 = 80 s. The step
    // alone would give 0.25 and 90 s left; a smaller estimate replaces a larger one, so 50 s is
    // what shows.
    dialog.setProgress(50);
    String shown(dialog.getTimeText());
    EXPECT_EQ(std::string(shown.text8()), "Estimated Time Remaining: 50sec");
}

} // namespace
