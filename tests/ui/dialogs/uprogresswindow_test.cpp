// The progress window as an operation uses it: shown without a loop of its own while the
// operation runs, its bar follows the range and the value, and the user's Cancel (button or
// Escape) only raises the flag the operation polls: the window stays until the operation closes
// it.
#include "sequencer/ui/dialogs/uprogresswindow.h"

#include "sequencer/ui/values/uvalue.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

namespace {

using ProgressWindow = DialogTest;

TEST_F(ProgressWindow, theOperationShowsItsProgressAndPollsTheCancel) {
    struct Case {
        const char* name;
        int32 flags;
        void (*user)(UProgressWindow&);
        bool cancelled;
    };
    const Case cases[] = {
        {"nobody cancels", 16, [](UProgressWindow&) {}, false},
        {"the Cancel button", 16,
         [](UProgressWindow& w) { w.findButtonValue(UModalDialog::kCancelTag)->valueEdited(); }, true},
        {"Escape", 16, [](UProgressWindow&) { DialogTest::press(UKeyCode::kEscape); }, true},
        {"no Cancel without a cancel button", UProgressDialog::kNoCancel | 16,
         [](UProgressWindow&) { DialogTest::press(UKeyCode::kEscape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new UProgressWindow(u"Audio Mixdown...", u"Rendering", c.flags);
        ASSERT_TRUE(window->start());
        EXPECT_TRUE(window->isShowing());
        EXPECT_TRUE(window->isModalWithoutLoop()) << "the other windows wait, the operation runs";
        EXPECT_EQ(window->findButtonValue(UModalDialog::kCancelTag) != nullptr, window->hasCancelButton());
        window->setRange(0, 200);
        window->setValue(50);
        window->setText(u"Track 3");
        const FRect bar = UProgressDialog::barRect();
        EXPECT_EQ(window->filledRect().getWidth(), bar.getWidth() / 4);
        c.user(*window);
        FMessenger::instance()->dispatchMessages();
        EXPECT_EQ(window->isCancelled(), c.cancelled);
        EXPECT_TRUE(window->isShowing()) << "only the operation closes it";
        window->setValue(500);
        EXPECT_EQ(window->filledRect().getWidth(), bar.getWidth())
            << "a value beyond the range fills the bar";
        window->close();
        EXPECT_EQ(desktop->getWindowCount(), 0);
    }
}

TEST(ProgressBar, anEmptyOrReversedRangeFillsNothing) {
    UProgressDialog dialog(u"T", nullptr, 0);
    dialog.setMinimum(10);
    dialog.setMaximum(10);
    dialog.setProgress(10);
    EXPECT_EQ(dialog.filledRect().getWidth(), 0);
    dialog.setMaximum(5);
    EXPECT_EQ(dialog.filledRect().getWidth(), 0);
    dialog.setMaximum(20);
    dialog.setProgress(-100);
    EXPECT_EQ(dialog.filledRect().getWidth(), 0);
}

} // namespace
