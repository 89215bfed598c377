// The progress window as an operation uses it: shown without a loop of its own while the
// operation runs, its bar follows the range and the value, and the user's Abort (button or
// Escape) only raises the flag the operation polls: the window stays until the operation closes
// it.
#include "sequencer/ui/dialogs/uprogresswindow.h"

#include "sequencer/ui/dialogs/ucustomprogressbar.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

namespace {

using ProgressWindow = DialogTest;

TEST_F(ProgressWindow, theOperationShowsItsProgressAndPollsTheCancel) {
    ScopedDefaultScheme scheme;
    struct Case {
        const char* name;
        bool withCancel;
        void (*user)(UProgressWindow&);
        bool cancelled;
    };
    const Case cases[] = {
        {"nobody cancels", true, [](UProgressWindow&) {}, false},
        {"the Abort button", true,
         [](UProgressWindow& w) { w.getProgressController()->findValueByTag(206)->valueEdited(); }, true},
        {"Escape", true, [](UProgressWindow&) { DialogTest::press(UKeyCode::kEscape); }, true},
        {"no Abort without a cancel flag", false,
         [](UProgressWindow&) { DialogTest::press(UKeyCode::kEscape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new UProgressWindow(u"Audio Mixdown...", u"Rendering", 16, c.withCancel);
        ASSERT_TRUE(window->start());
        EXPECT_TRUE(window->isShowing());
        EXPECT_TRUE(window->isModalWithoutLoop()) << "the other windows wait, the operation runs";
        EXPECT_EQ(window->getAbortControl() != nullptr, c.withCancel);
        EXPECT_EQ(window->hasCancelButton(), c.withCancel);
        window->setRange(0, 200);
        window->setValue(50);
        window->setText(u"Track 3");
        EXPECT_FLOAT_EQ(window->getProgressValue()->plugGetNormalized(), 0.25f);
        c.user(*window);
        FMessenger::instance()->dispatchMessages();
        EXPECT_EQ(window->isCancelled(), c.cancelled);
        EXPECT_TRUE(window->isShowing()) << "only the operation closes it";
        window->setValue(500);
        EXPECT_FLOAT_EQ(window->getProgressValue()->plugGetNormalized(), 1.0f)
            << "a value beyond the range fills the bar";
        window->close();
        EXPECT_EQ(desktop->getWindowCount(), 0);
    }
}

} // namespace
