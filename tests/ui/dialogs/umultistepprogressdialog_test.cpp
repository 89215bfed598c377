// The two-level progress dialog: the step bar counts steps apart from the bar of the step under
// way, both clamp to their ranges, and the dialog cancels like the plain one.
#include "sequencer/ui/dialogs/umultistepprogressdialog.h"

#include <gtest/gtest.h>

TEST(UMultiStepProgressDialog, theStepBarFillsByStepsApartFromTheInnerBar) {
    struct Case {
        const char* name;
        int32 count;
        int32 position;
        // The filled share of the step bar, in eighths.
        int32 eighths;
    };
    const Case cases[] = {
        {"no steps", 0, 3, 0}, {"before the first", 4, 0, 0}, {"half way", 4, 2, 4},
        {"all done", 4, 4, 8}, {"past the end", 4, 9, 8},     {"below the start", 4, -2, 0},
    };
    const FRect bar = UMultiStepProgressDialog::stepBarRect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UMultiStepProgressDialog dialog(u"Converting files...", nullptr, 0);
        dialog.setMaximum(32768);
        dialog.setProgress(32768);
        dialog.setStepCount(c.count);
        dialog.setStepPosition(c.position);
        const FRect filled = dialog.filledStepRect();
        EXPECT_EQ(filled.left, bar.left);
        EXPECT_EQ(filled.getWidth(), bar.getWidth() * c.eighths / 8);
        EXPECT_EQ(filled.top, bar.top);
        // The bar of the step under way stays full whatever the steps say.
        EXPECT_EQ(dialog.filledRect().getWidth(), UProgressDialog::barRect().getWidth());
    }
}

TEST(UMultiStepProgressDialog, stepPartLiesBelowTheStepUnderWay) {
    EXPECT_GE(UMultiStepProgressDialog::stepTextRect().top, UProgressDialog::barRect().bottom);
    EXPECT_GE(UMultiStepProgressDialog::stepBarRect().top, UMultiStepProgressDialog::stepTextRect().bottom);
}

TEST(UMultiStepProgressDialog, keepsItsTextsAndCancelsLikeThePlainDialog) {
    bool cancelled = false;
    auto* dialog = new UMultiStepProgressDialog(u"Converting files...", &cancelled, 0);
    EXPECT_TRUE(dialog->isTypeOf("UProgressDialog"));
    dialog->setStepText(u"2 of 5");
    dialog->setText(u"take 2.wav");
    EXPECT_EQ(dialog->getStepText(), String(u"2 of 5"));
    EXPECT_EQ(dialog->getText(), String(u"take 2.wav"));
    dialog->setStepText(nullptr);
    EXPECT_EQ(dialog->getStepText(), String(u""));
    dialog->endDialog(UModalDialog::kCancelTag);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(dialog->hasEnded()) << "the operation closes it, not the button";
    dialog->release();

    UMultiStepProgressDialog withoutCancel(u"Converting files...", nullptr, UProgressDialog::kNoCancel);
    EXPECT_FALSE(withoutCancel.cancel());
}
