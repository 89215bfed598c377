// The alert box as the user meets it: UAlertController::alert, with windows switched on, runs a
// modal box with the text and the buttons given, and answers the button the user pressed by key
// or mouse, or 0 when the box was closed without a choice. With windows off the test answer
// stays.
#include "sequencer/ui/views/ualertwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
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
    // The chosen test answer is static and would outlast the test, so it is reset here before the
    // base fixture is taken down.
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
// Splits the description into lines, and each line into a name and a class ended by tabs, then
// four numbers parted by white space. A line without numbers still gives an entry.
std::map<std::string, MapLine> readViewMap() {
    std::map<std::string, MapLine> lines;
    std::istringstream in(UDesktopViewMap::describe(*UDesktop::instance()));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        MapLine entry;
        // Read up to the tab and not with >>, because a name may hold spaces: a message view is
        // listed by its whole text.
        std::getline(fields, name, '\t');
        std::getline(fields, entry.viewClass, '\t');
        fields >> entry.x >> entry.y >> entry.width >> entry.height;
        // emplace leaves an entry that is already there alone, which is how the first line of a
        // name wins.
        lines.emplace(name, entry);
    }
    return lines;
}

// The key is handed to UController and not to the box, so the tests also cover its way to the open
// box.
void pressKey(uint8 virtualKey) {
    UController::instance()->onKeyDown(UKeyCode(0, virtualKey, 0));
}

// Presses and releases at the middle of the button, in the box's own coordinates. Buttons are
// numbered from 1, as in the answers of alert.
void clickButton(UAlertWindow& box, int32 number) {
    const FRect rect = box.getButtonRect(number);
    const UPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    box.handleMouseEvent(UWindow::kMouseDown, centre, 1, 0);
    box.handleMouseEvent(UWindow::kMouseUp, centre, 1, 0);
}

// alert returns once the box is closed, so each case acts from inside user.action while the box is
// open. What the action saw is kept in locals and checked afterwards.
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
             // The default starts at button 1. Right makes it 2, and Return then presses the
             // default, not a fixed button.
             pressKey(UKeyCode::kRight);
             pressKey(UKeyCode::kReturn);
         },
         2},
        {"Left from the first wraps to the last",
         {u"Save", u"Discard", u"Cancel"},
         [](UAlertWindow&) {
             // With three buttons, Left from 1 goes to 3. This case confirms with kEnter where the
             // others use kReturn, so both keys are covered.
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
             // A press at (1, 1), near the corner, must neither close the box nor move the
             // default: the Return that follows still answers 1.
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
        // The titles add up over the cases, so they are cleared for the count of one below to hold
        // for this case alone.
        user.titles.clear();
        user.action = [&](UModalDialog& dialog) {
            // Guards the static_cast that follows. A failed ASSERT leaves this lambda, not the
            // test body.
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
        // The cases all name the first two buttons, so the third decides the count: Yes and No
        // give 2, while Save, Discard and Cancel give 3.
        EXPECT_EQ(shownButtons, c.buttons[2] ? 3 : 2);
        EXPECT_EQ(desktop->getWindowCount(), 0) << "the box is gone afterwards";
    }
}

// The box over a controller made as `alert` makes it; the caller releases both.
UAlertWindow* makeBox(const char16* text, int32 kind, const char16* button1, const char16* button2,
                      const char16* button3, bool* notAgain = nullptr) {
    auto* controller = new UAlertController(kind, text, nullptr, button1, button2, button3, notAgain);
    auto* box = new UAlertWindow(controller);
    // Drops the reference that came with new. The tests below release just the box they get.
    controller->release();
    return box;
}

// Buttons count up to the first missing one, except that a missing first button becomes "OK". A
// number past the count gives an empty title.
TEST_F(AlertWindows, aMissingFirstButtonIsOkAndLaterButtonsNeedTheirPredecessors) {
    UAlertWindow* box = makeBox(u"Done.", UAlertController::kInformation, nullptr, nullptr, nullptr);
    EXPECT_EQ(box->countButtons(), 1);
    EXPECT_EQ(utf8(box->getButtonTitle(1)), "OK");
    EXPECT_EQ(utf8(box->getButtonTitle(2)), "");
    box->release();
    // "One", nothing, "Three" counts 1: the gap at the second place also drops the third button.
    box = makeBox(u"Gap", UAlertController::kWarning, u"One", nullptr, u"Three");
    EXPECT_EQ(box->countButtons(), 1) << "a button after a missing one is left out";
    box->release();
}

// The text mixes line feeds with a long line and the button titles differ in width, so the layout
// cannot pass by fitting one fixed size.
TEST_F(AlertWindows, theBoxHoldsItsTextAndButtonsInsideItsClientArea) {
    const char16* longText = u"The project could not be saved, because:\nThe disk is full.\n"
                             u"The previous version of the project has been left unchanged.";
    auto* box = makeBox(longText, UAlertController::kWarning, u"OK", u"Retry", u"A much longer title");
    // Button rectangles are relative to the client area, so the area they are held against starts
    // at 0, 0.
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
        // Copied while the box is open, since its lines are gone from the map once alert has
        // returned.
        seen = readViewMap();
        auto found = seen.find("alertButton2");
        ASSERT_NE(found, seen.end());
        const MapLine& window = seen["alert"];
        // The map gives screen coordinates and the mouse event wants the window's own, so the
        // window's origin is taken off. With the window at x 300 and a button at x 340 that is 80
        // wide, the click goes to 340 - 300 + 40 = 80.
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
    // The map has one line per entry, so a line feed inside a name would split the entry in two
    // for readViewMap.
    ASSERT_EQ(seen.count("Quit is refused. The recording is locked."), 1u)
        << "the text, its line feed a space";
    EXPECT_EQ(seen["Quit is refused. The recording is locked."].viewClass, "UTextView")
        << "the message view goes by its text";
    EXPECT_EQ(seen.count("alertButton1"), 1u);
    EXPECT_EQ(seen.count("alertButton3"), 0u) << "two buttons, two places";
    EXPECT_EQ(readViewMap().count("alert"), 0u) << "gone with the box";
}

TEST_F(AlertWindows, anAlertOffTheMainThreadOpensNoWindow) {
    // A chosen answer of 2 differs from both the first button and no choice, so it cannot be mixed
    // up with either.
    UAlertController::setAnswer(2);
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window off the main thread"; };
    // -1 is not an answer the box can give, so a 2 below must have come from the call.
    int32 answer = -1;
    std::thread worker(
        [&] { answer = UAlertController::alert(u"Disk full", UAlertController::kWarning, u"OK", u"Retry"); });
    // The worker writes to a local of this function, so it has to be joined before the answer is
    // read.
    worker.join();
    EXPECT_EQ(answer, 2) << "answered unattended";
    EXPECT_EQ(desktop->getWindowCount(), 0);
}

// Nobody sees a question asked off the main thread: without an answer a test chose, it is closed
// without a choice and never takes the acting first button.
TEST_F(AlertWindows, anUnseenAlertOffTheMainThreadChoosesNothing) {
    // Makes sure that no chosen answer is in place, which is the one difference in set-up from the
    // test before.
    UAlertController::resetAnswer();
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window off the main thread"; };
    int32 answer = -1;
    std::thread worker([&] {
        answer = UAlertController::alert(u"Remove the file from the recent list?",
                                         UAlertController::kQuestion, u"Remove", u"Keep");
    });
    worker.join();
    EXPECT_EQ(answer, 0);
    // The text is recorded although no box was shown, so a test can still check what was asked.
    EXPECT_EQ(utf8(UAlertController::getLastText()), "Remove the file from the recent list?");
}

// The unattended answer is one the box could give: buttons after a missing one do not count.
TEST_F(AlertWindows, theUnattendedAnswerIsABoxButton) {
    // Makes alert answer by itself on the main thread too, so no user.action is needed here.
    UModalDialog::setShowsWindows(false);
    struct Case {
        const char* name;
        const char16* buttons[3];
        int32 chosen;
        int32 answer;
    };
    // The answer is the chosen number, held down to the count of buttons the box would have. One,
    // gap, Three has one button, so 3 becomes 1; A and B have two, so 3 becomes 2. A missing first
    // button still counts as OK, so "Two" is button 2. A chosen 0 stays 0.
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

// The chosen 2 is within the two buttons given, so it comes back unchanged, and the empty title
// list shows that no modal box was run.
TEST_F(AlertWindows, withoutAControllerOrWithWindowsOffTheTestAnswerStays) {
    UModalDialog::setShowsWindows(false);
    UAlertController::setAnswer(2);
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window expected"; };
    EXPECT_EQ(UAlertController::alert(u"Remove?", UAlertController::kQuestion, u"Remove", u"Keep"), 2);
    EXPECT_TRUE(user.titles.empty());
}

// The don't-ask check box as the user meets it: titled by the kind, listed in the view map, and
// ticking it before a button press hands the caller the flag.
TEST_F(AlertWindows, theDontAskCheckBoxIsTitledByTheKindAndSetsTheFlag) {
    // The text is checked twice: as the name of the check box and as its entry in the view map.
    struct Case {
        const char* name;
        int32 kind;
        bool tick;
        const char* text;
        bool flagAfter;
    };
    const Case cases[] = {
        {"a ticked question", UAlertController::kQuestion, true, "Please, don't ask again.", true},
        {"an untouched warning keeps the caller's flag", UAlertController::kWarning, false,
         "Please, don't display this warning again.", false},
        {"a ticked information", UAlertController::kInformation, true,
         "Please, don't show this message again.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts false, so a true afterwards can only come from the tick. The untouched case
        // expects it still false.
        bool flag = false;
        std::map<std::string, MapLine> seen;
        std::string title;
        user.action = [&](UModalDialog& dialog) {
            ASSERT_TRUE(dialog.isTypeOf("UAlertWindow"));
            auto& box = static_cast<UAlertWindow&>(dialog);
            // The check box exists because the call below passes the address of a flag. It is
            // checked here since the next line uses it.
            ASSERT_NE(box.getNotAgainBox(), nullptr);
            title = utf8(box.getNotAgainBox()->getName());
            if (c.tick) {
                const FRect rect = box.getNotAgainRect();
                // Near the left end and half way down: a rectangle from 20 to 300 across and 60 to
                // 80 down gives (28, 70).
                const UPoint where(rect.left + 8, (rect.top + rect.bottom) / 2);
                box.handleMouseEvent(UWindow::kMouseDown, where, 1, 0);
                box.handleMouseEvent(UWindow::kMouseUp, where, 1, 0);
            }
            // Read before Return is pressed, because that closes the box and takes its entries out
            // of the map.
            seen = readViewMap();
            pressKey(UKeyCode::kReturn);
        };
        EXPECT_EQ(UAlertController::alert(u"Replace the take?", c.kind, u"Replace", u"Keep", nullptr, &flag),
                  1);
        EXPECT_EQ(title, c.text);
        EXPECT_EQ(flag, c.flagAfter);
        EXPECT_EQ(seen.count("alertNotAgain"), 1u);
        EXPECT_EQ(seen.count(c.text), 1u) << "the check box is listed by its text";
        EXPECT_EQ(seen.count("alertIcon"), 1u) << "every kind of the three has an icon";
    }
}

// Components that reach the box through the service by class id get a warning or a question.
TEST_F(AlertWindows, theServiceAsksWarningsAndQuestions) {
    // Made by class id alone, the way a component does that knows just the interface and not
    // UAlertController.
    FUnknown* made = ClassFactory::instance()->createInstance(IAlertService::kClassId);
    ASSERT_NE(made, nullptr);
    void* found = nullptr;
    ASSERT_EQ(made->queryInterface(IAlertService::iid, &found), kResultOk);
    // queryInterface hands back an untyped pointer, so the cast must name the same interface as
    // the iid asked for.
    auto* service = static_cast<IAlertService*>(found);
    int32 kind = -1;
    bool checkBox = false;
    // One action serves both calls below. It overwrites kind and checkBox each time, so they are
    // checked after each call.
    user.action = [&](UModalDialog& dialog) {
        ASSERT_TRUE(dialog.isTypeOf("UAlertWindow"));
        auto& box = static_cast<UAlertWindow&>(dialog);
        kind = box.getKind();
        checkBox = box.getNotAgainBox() != nullptr;
        pressKey(UKeyCode::kReturn);
    };
    // No titles and no flag: the box has its OK button alone, Return answers 1 and there is no
    // check box.
    EXPECT_EQ(service->warning(u"The disk is full.", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(kind, UAlertController::kWarning);
    EXPECT_FALSE(checkBox);
    bool flag = false;
    // The flag's address is what brings the check box here. The flag itself stays unchecked, as
    // nothing ticks it.
    EXPECT_EQ(service->ask(u"Overwrite the preset?", u"Yes", u"No", nullptr, &flag), 1);
    EXPECT_EQ(kind, UAlertController::kQuestion);
    EXPECT_TRUE(checkBox);
}

// The check box must be missing from the box and from the view map alike, so that an outside
// driver does not find a place to click that is not there.
TEST_F(AlertWindows, withoutAFlagThereIsNoCheckBox) {
    user.action = [&](UModalDialog& dialog) {
        auto& box = static_cast<UAlertWindow&>(dialog);
        EXPECT_EQ(box.getNotAgainBox(), nullptr);
        EXPECT_EQ(readViewMap().count("alertNotAgain"), 0u);
        pressKey(UKeyCode::kReturn);
    };
    EXPECT_EQ(UAlertController::alert(u"Done.", UAlertController::kInformation, nullptr), 1);
}

// While the box is open the user sees the arrow; a busy cursor shown before is shown again after.
TEST_F(AlertWindows, aBusyCursorIsTakenAwayWhileTheBoxIsOpen) {
    auto* hourglass = new UCursor();
    // The second run starts without a busy cursor, and catches a box that would switch one on when
    // it closes.
    for (bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy before" : "not busy before");
        desktop->setBusyCursor(busy, hourglass);
        ASSERT_EQ(desktop->isBusyCursorShown(), busy);
        // Starts true, so the check below also fails if the action never ran.
        bool busyWhileOpen = true;
        user.action = [&](UModalDialog&) {
            busyWhileOpen = desktop->isBusyCursorShown();
            pressKey(UKeyCode::kEscape);
        };
        EXPECT_EQ(UAlertController::alert(u"Stop?", UAlertController::kQuestion, u"Stop", u"Go on"), 0);
        EXPECT_FALSE(busyWhileOpen);
        EXPECT_EQ(desktop->isBusyCursorShown(), busy);
        if (busy) {
            // Compares pointers: it has to be the very cursor set before, not just some busy
            // cursor.
            EXPECT_EQ(desktop->getBusyCursor(), hourglass) << "the same busy cursor again";
        }
        // Leaves the desktop without a busy cursor, so the hourglass is no longer shown when it is
        // released after the loop.
        desktop->setBusyCursor(false);
    }
    hourglass->release();
}

// A skin that brings its own "AlertBox" gets it used: the standard dialog runs it with the
// controller, whose values and conditions the template binds to.
TEST_F(AlertWindows, aSkinsOwnTemplateIsRunWithTheController) {
    // The skin loader in place is put back afterwards.
    UIWizard* previous = UIWizard::current();
    // Keeps the loader alive while the test's own is in place. There may be none, hence the check.
    if (previous) previous->addRef();
    auto* wizard = new UIWizard;
    auto* description = new UIDescription;
    // The name "AlertBox" is what gets the template picked. Its view is empty, since the hook
    // below answers in place of a user.
    description->addTemplate(new UIViewElement("View", "AlertBox", FRect(0, 0, 300, 120)));
    wizard->setDescription(description);
    description->release();
    UIWizard::setInstance(wizard);
    std::string templateName;
    bool conditions = false;
    // Called with the template name and the controller. It records what it was given and plays the
    // user through the controller's values, without any window.
    UStandardDialog::setHook([&](const char8* name, FController* controller, const char16*) {
        templateName = name;
        // All three conditions follow from the call below: a third button, a flag and the question
        // kind.
        conditions = controller->checkCondition("hasButton3") &&
                     controller->checkCondition("hasNotAgainOption") &&
                     controller->checkCondition("isQuestion");
        // Setting "notAgain" ends up in the caller's flag, and setting "button3" makes the answer
        // 3.
        controller->findValue("notAgain")->setValueWith(1, true);
        controller->findValue("button3")->setValueWith(1, true);
        return true;
    });
    user.action = [](UModalDialog&) { ADD_FAILURE() << "the built-in box is not shown"; };
    bool flag = false;
    EXPECT_EQ(
        UAlertController::alert(u"Save?", UAlertController::kQuestion, u"Save", u"Discard", u"Cancel", &flag),
        3);
    EXPECT_TRUE(flag);
    EXPECT_EQ(templateName, "AlertBox");
    EXPECT_TRUE(conditions);
    // The hook refers to locals of this test, so it is cleared before they go out of scope.
    UStandardDialog::setHook({});
    // Hands back the loader with the reference taken above, or null if there was none.
    UIWizard::setInstance(previous);
}

} // namespace
