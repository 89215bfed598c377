// The alert box as the user meets it: UAlertController::alert, with windows switched on, runs a
// modal box with the text and the buttons given, and answers the button the user pressed by key
// or mouse, or 0 when the box was closed without a choice. With windows off the test answer
// stays.
#include "sequencer/ui/views/ualertwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/ukeycode.h"
#include "sequencer/ui/ualertcontroller.h"
#include "tests/support/text.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace {

class AlertWindows : public DialogTest {
protected:
    void TearDown() override {
        UAlertController::setAnswer(1);
        DialogTest::TearDown();
    }
};

void pressKey(uint8 virtualKey) {
    UController::instance()->onKeyDown(UKeyCode(0, virtualKey, 0));
}

void clickButton(UAlertWindow& box, int32 number) {
    const FRect rect = box.getButtonRect(number);
    const UPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    box.handleMouseEvent(UWindow::kMouseDown, centre, 1, 0);
    box.handleMouseEvent(UWindow::kMouseUp, centre, 1, 0);
}

TEST_F(AlertWindows, theUserAnswersByKeyOrMouse) {
    struct Case {
        const char* name;
        const char16* buttons[3];
        std::function<void(UAlertWindow&)> act;
        int32 answer;
    };
    const Case cases[] = {
        {"Return presses the first button",
         {u"Yes", u"No", nullptr},
         [](UAlertWindow&) { pressKey(UKeyCode::kReturn); },
         1},
        {"Right moves the default to the second",
         {u"Yes", u"No", nullptr},
         [](UAlertWindow&) {
             pressKey(UKeyCode::kRight);
             pressKey(UKeyCode::kReturn);
         },
         2},
        {"Left from the first wraps to the last",
         {u"Save", u"Discard", u"Cancel"},
         [](UAlertWindow&) {
             pressKey(UKeyCode::kLeft);
             pressKey(UKeyCode::kEnter);
         },
         3},
        {"Escape answers no choice",
         {u"Yes", u"No", nullptr},
         [](UAlertWindow&) { pressKey(UKeyCode::kEscape); },
         0},
        {"a click on the third button",
         {u"A", u"B", u"C"},
         [](UAlertWindow& box) { clickButton(box, 3); },
         3},
        {"a click beside the buttons chooses nothing",
         {u"A", u"B", nullptr},
         [](UAlertWindow& box) {
             box.handleMouseEvent(UWindow::kMouseDown, UPoint(1, 1), 1, 0);
             pressKey(UKeyCode::kReturn);
         },
         1},
        {"closing the window answers no choice",
         {u"Yes", u"No", nullptr},
         [](UAlertWindow& box) { UWindow::postClose(&box); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shownText;
        int32 shownButtons = 0;
        user.titles.clear();
        user.action = [&](UModalDialog& dialog) {
            ASSERT_TRUE(dialog.isTypeOf("UAlertWindow"));
            auto& box = static_cast<UAlertWindow&>(dialog);
            shownText = utf8(box.getText());
            shownButtons = box.countButtons();
            c.act(box);
        };
        const int32 answer = UAlertController::alert(u"Save the changes?", UAlertController::kQuestion,
                                                     c.buttons[0], c.buttons[1], c.buttons[2]);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(user.titles.size(), 1u) << "one modal box";
        EXPECT_EQ(shownText, "Save the changes?");
        EXPECT_EQ(shownButtons, c.buttons[2] ? 3 : 2);
        EXPECT_EQ(desktop->getWindowCount(), 0) << "the box is gone afterwards";
    }
}

TEST_F(AlertWindows, aMissingFirstButtonIsOkAndLaterButtonsNeedTheirPredecessors) {
    UAlertWindow* box = new UAlertWindow(u"Done.", UAlertController::kInformation, nullptr, nullptr, nullptr);
    EXPECT_EQ(box->countButtons(), 1);
    EXPECT_EQ(utf8(box->getButtonTitle(1)), "OK");
    EXPECT_EQ(utf8(box->getButtonTitle(2)), "");
    box->release();
    box = new UAlertWindow(u"Gap", UAlertController::kWarning, u"One", nullptr, u"Three");
    EXPECT_EQ(box->countButtons(), 1) << "a button after a missing one is left out";
    box->release();
}

TEST_F(AlertWindows, theBoxHoldsItsTextAndButtonsInsideItsClientArea) {
    const char16* longText = u"The project could not be saved, because:\nThe disk is full.\n"
                             u"The previous version of the project has been left unchanged.";
    auto* box =
        new UAlertWindow(longText, UAlertController::kWarning, u"OK", u"Retry", u"A much longer title");
    const FRect client(0, 0, box->getClientWidth(), box->getClientHeight());
    for (int32 number = 1; number <= box->countButtons(); number++) {
        const FRect rect = box->getButtonRect(number);
        EXPECT_TRUE(client.rectInside(rect)) << number;
        if (number > 1) {
            EXPECT_GT(rect.left, box->getButtonRect(number - 1).right - 1) << "in order, apart";
        }
    }
    box->release();
}

TEST_F(AlertWindows, anAlertOffTheMainThreadOpensNoWindow) {
    UAlertController::setAnswer(2);
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window off the main thread"; };
    int32 answer = -1;
    std::thread worker(
        [&] { answer = UAlertController::alert(u"Disk full", UAlertController::kWarning, u"OK", u"Retry"); });
    worker.join();
    EXPECT_EQ(answer, 2) << "answered unattended";
    EXPECT_EQ(desktop->getWindowCount(), 0);
}

TEST_F(AlertWindows, withoutAControllerOrWithWindowsOffTheTestAnswerStays) {
    UModalDialog::setShowsWindows(false);
    UAlertController::setAnswer(2);
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window expected"; };
    EXPECT_EQ(UAlertController::alert(u"Remove?", UAlertController::kQuestion, u"Remove", u"Keep"), 2);
    EXPECT_TRUE(user.titles.empty());
}

} // namespace
