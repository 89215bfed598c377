// The progress dialog's cancel flag, text and bar, and the modal dialog's type.
#include "sequencer/ui/dialogs/uprogressdialog.h"

#include <gtest/gtest.h>

TEST(UProgressDialog, cancellingSetsTheCallersFlagOnlyWithACancelButton) {
    struct Case {
        int32 flags;
        bool cancelled;
    };
    const Case cases[] = {{0, true}, {UProgressDialog::kNoCancel, false}, {0x1, true}, {0x5, false}};
    for (const Case& c : cases) {
        bool cancelFlag = false;
        auto* dialog = new UProgressDialog(u"Exporting", &cancelFlag, c.flags);
        EXPECT_EQ(dialog->cancel(), c.cancelled);
        EXPECT_EQ(cancelFlag, c.cancelled) << c.flags;
        EXPECT_EQ(dialog->getWindowType(), 2);
        EXPECT_EQ(dialog->getName(), String(u"Exporting"));
        dialog->release();
    }
    UProgressDialog withoutFlag(u"Title", nullptr, 0);
    EXPECT_TRUE(withoutFlag.cancel()) << "no flag to set is no crash";
    withoutFlag.setText(u"Step 2");
    EXPECT_EQ(withoutFlag.getText(), String(u"Step 2"));
    withoutFlag.setText(nullptr);
    EXPECT_EQ(withoutFlag.getText(), String(u""));
    EXPECT_TRUE(withoutFlag.isTypeOf("UModalDialog"));
    EXPECT_TRUE(withoutFlag.isTypeOf("UWindow"));
}

TEST(UProgressDialog, keepsTheRangeAndValueOfItsBar) {
    UProgressDialog dialog(u"Update Image", nullptr, 16);
    EXPECT_EQ(dialog.getMinimum(), 0);
    EXPECT_EQ(dialog.getMaximum(), 0);
    EXPECT_EQ(dialog.getProgress(), 0);
    dialog.setMinimum(100);
    dialog.setMaximum(48100);
    dialog.setProgress(16484);
    EXPECT_EQ(dialog.getMinimum(), 100);
    EXPECT_EQ(dialog.getMaximum(), 48100);
    EXPECT_EQ(dialog.getProgress(), 16484);
    EXPECT_EQ(dialog.getFlags(), 16);
    EXPECT_TRUE(dialog.hasCancelButton());
}
