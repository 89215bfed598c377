// The alert box as the user meets it: UAlertController::alert, with windows switched on, runs a
// modal box with the text and the buttons given, and answers the button the user pressed by key
// or mouse, or 0 when the box was closed without a choice. With windows off the test answer
// stays.
#include "sequencer/ui/views/ualertwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/desktop/udesktopviewmap.h"
#include "tests/support/text.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

class AlertWindows : public DialogTest {
protected:
    void TearDown() override {
        UAlertController::resetAnswer();
        DialogTest::TearDown();
    }
};

// The desktop's view map as an outside driver reads it: per name, the class and the screen
// rectangle (left, top, width, height); the first line of a name counts.
struct MapLine {
    std::string viewClass;
    int x = 0, y = 0, width = 0, height = 0;
};
std::map<std::string, MapLine> readViewMap() {
    std::map<std::string, MapLine> lines;
    std::istringstream in(UDesktopViewMap::describe(*UDesktop::instance()));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        MapLine entry;
        std::getline(fields, name, '\t');
        std::getline(fields, entry.viewClass, '\t');
        fields >> entry.x >> entry.y >> entry.width >> entry.height;
        lines.emplace(name, entry);
    }
    return lines;
}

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

// A driver that sees only the view map finds the open box, reads its text and clicks a button
// by the rectangle the map gives.
TEST_F(AlertWindows, anOpenAlertShowsInTheViewMapWithItsTextAndButtons) {
    std::map<std::string, MapLine> seen;
    user.action = [&](UModalDialog& dialog) {
        seen = readViewMap();
        auto found = seen.find("alertButton2");
        ASSERT_NE(found, seen.end());
        const MapLine& window = seen["alert"];
        const UPoint centre(found->second.x - window.x + found->second.width / 2,
                            found->second.y - window.y + found->second.height / 2);
        dialog.handleMouseEvent(UWindow::kMouseDown, centre, 1, 0);
        dialog.handleMouseEvent(UWindow::kMouseUp, centre, 1, 0);
    };
    const int32 answer = UAlertController::alert(u"Quit is refused.\nThe recording is locked.",
                                                 UAlertController::kWarning, u"OK", u"Unlock");
    EXPECT_EQ(answer, 2) << "the click at the map's rectangle pressed the second button";
    EXPECT_EQ(seen["alert"].viewClass, "UAlertWindow");
    ASSERT_EQ(seen.count("alertText"), 1u);
    ASSERT_EQ(seen.count("Quit is refused. The recording is locked."), 1u)
        << "the text, its line feed a space";
    EXPECT_EQ(seen["Quit is refused. The recording is locked."].viewClass, "ULabel");
    EXPECT_EQ(seen.count("alertButton1"), 1u);
    EXPECT_EQ(seen.count("alertButton3"), 0u) << "two buttons, two places";
    EXPECT_EQ(readViewMap().count("alert"), 0u) << "gone with the box";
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

// Nobody sees a question asked off the main thread: without an answer a test chose, it is closed
// without a choice and never takes the acting first button.
TEST_F(AlertWindows, anUnseenAlertOffTheMainThreadChoosesNothing) {
    UAlertController::resetAnswer();
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window off the main thread"; };
    int32 answer = -1;
    std::thread worker([&] {
        answer = UAlertController::alert(u"Remove the file from the recent list?",
                                         UAlertController::kQuestion, u"Remove", u"Keep");
    });
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(utf8(UAlertController::getLastText()), "Remove the file from the recent list?");
}

// The unattended answer is one the box could give: buttons after a missing one do not count.
TEST_F(AlertWindows, theUnattendedAnswerIsABoxButton) {
    UModalDialog::setShowsWindows(false);
    struct Case {
        const char* name;
        const char16* buttons[3];
        int32 chosen;
        int32 answer;
    };
    const Case cases[] = {
        {"a gap leaves out the third", {u"One", nullptr, u"Three"}, 3, 1},
        {"the missing first is OK, the second counts", {nullptr, u"Two", nullptr}, 2, 2},
        {"three buttons", {u"A", u"B", u"C"}, 3, 3},
        {"more than there are", {u"A", u"B", nullptr}, 3, 2},
        {"no choice stays no choice", {u"A", u"B", nullptr}, 0, 0},
    };
    for (const Case& c : cases) {
        UAlertController::setAnswer(c.chosen);
        EXPECT_EQ(UAlertController::alert(u"?", UAlertController::kQuestion, c.buttons[0], c.buttons[1],
                                          c.buttons[2]),
                  c.answer)
            << c.name;
    }
}

TEST_F(AlertWindows, withoutAControllerOrWithWindowsOffTheTestAnswerStays) {
    UModalDialog::setShowsWindows(false);
    UAlertController::setAnswer(2);
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window expected"; };
    EXPECT_EQ(UAlertController::alert(u"Remove?", UAlertController::kQuestion, u"Remove", u"Keep"), 2);
    EXPECT_TRUE(user.titles.empty());
}

} // namespace
