// The dialogs on a real X server, driven by xdotool: template dialogs of the fixture skin
// "valuedialogs" (dialogs.xml) confirmed by Return and cancelled by Escape and the close button,
// kept open by a controller that refuses "modal apply", with Cancel as the default, and with
// buttons pressed by their letters; the prompts askInt, askText and askPassword (whose field
// shows only "*" and gives nothing to the clipboard); and the number pop-up closing 700 ms after
// the last digit. Pictures are kept as dialogs-*.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "tests/support/outsidetool.h"
#include "tests/support/ui/skincontroller.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/displays/upassworddisplay.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/window/mstextedit.h"

#include <X11/Xlib.h>

#include <chrono>
#include <string>

namespace {

// Refuses OK while refuse is set; counts the refusals.
class DialogsController : public seamtest::SkinWindowController {
public:
    int32 handleMessage(FMessage* message) override {
        // The answer -1 is what refuses OK. The other messages, and this one while refuse is off,
        // take the base controller's path.
        if (refuse && message->isMessage(UModalDialog::kModalApplyMessage)) {
            ++refused;
            return -1;
        }
        return SkinWindowController::handleMessage(message);
    }
    bool refuse = false;
    int32 refused = 0;
};

// Each test hands whenModal a step before it calls the function that opens the dialog, because
// that call holds the thread until the dialog has ended. The step runs inside the dialog's loop,
// finds the dialog with modalWindow and works it through xdotool or the tester's connection. The
// answer is checked after the call returns.
class DialogsOnScreen : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/skins/valuedialogs"; }
    const char8* templateName() const override { return "Dialogs"; }
    void SetUp() override {
        seamtest::SkinWindowTest::SetUp();
        // The switch is static and outlives the fixture, so TearDown turns it off again for the
        // tests that follow.
        UModalDialog::setShowsWindows(true);
    }
    void TearDown() override {
        UModalDialog::setShowsWindows(false);
        seamtest::SkinWindowTest::TearDown();
    }

    // The window manager's close button: its WM_DELETE_WINDOW request to the dialog.
    void closeByWindowManager(UWindow* window) {
        const plat::HWnd hwnd = seamtest::handleOf(window);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = hwnd;
        event.xclient.message_type = XInternAtom(tester, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        // The protocol's atom travels in the first data field; the message type only says that
        // this is a window manager protocol.
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(tester, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server sends the event to the client that created the
        // window, which is how a window manager's request arrives. XSync then makes sure that the
        // server has processed it.
        XSendEvent(tester, hwnd, False, NoEventMask, &event);
        XSync(tester, False);
    }
    static bool stillOpen(UWindow* window) { return window && window->isWindowOpen(); }
    // Gives the dialog the keyboard focus as a click on it would (also where no window manager
    // runs), so that the keys typed go to it.
    void focusDialog(UWindow* window) {
        const plat::HWnd hwnd = seamtest::handleOf(window);
        XSetInputFocus(tester, hwnd, RevertToParent, CurrentTime);
        XSync(tester, False);
        // The focus change reaches the program as an event, so it gets time to arrive before keys
        // are typed.
        settle(100);
    }
    // The dialog closed, or ended its loop (it closes once the loop has returned).
    static bool ended(UWindow* window) {
        // A step runs inside the dialog's loop, so a dialog that was just confirmed can still be
        // open here. Waiting for the window to close would then wait for something that happens
        // only after the step returns; hasEnded already tells the result. A null window counts as
        // ended.
        return !stillOpen(window) ||
               (window->isTypeOf("UModalDialog") && static_cast<UModalDialog*>(window)->hasEnded());
    }

    // Types "1", "2", Backspace, "5" into the number pop-up once its loop runs.
    static inline DialogsOnScreen* typist = nullptr;
    // Static like the two members above and below, because the timer calls a plain function that
    // is given no fixture.
    static inline std::chrono::steady_clock::time_point lastKey;
    static inline bool typed = false;
    static void typeIntoPopup(plat::HWnd, uint32, uint64 id, uint32) {
        // Ticks that come before the pop-up's loop runs do nothing, and the timer tries again 50
        // ms later.
        if (typed || !typist || !UPopupWindow::getRunningPopup()) return;
        // Set before the typing starts, so a tick that arrives during it returns at once and the
        // digits are typed only once.
        typed = true;
        plat::killTimer(0, id);
        typist->focusDialog(UPopupWindow::getRunningPopup());
        typist->screenshot("dialogs-numberpopup", UPopupWindow::getRunningPopup());
        typist->runXdotool({"type", "--delay", "60", "12"});
        typist->pressKey("BackSpace");
        typist->runXdotool({"type", "5"});
        // Taken when xdotool has returned, which is a little after the digit itself was sent.
        lastKey = std::chrono::steady_clock::now();
    }
};

TEST_F(DialogsOnScreen, aTemplateDialogIsConfirmedByReturnAndCancelledByEscapeOrItsCloseButton) {
    enum class Ending { kReturn, kEscape, kCloseButton };
    struct Case {
        const char* name;
        Ending ending;
        bool confirmed;
    };
    const Case cases[] = {{"Return confirms", Ending::kReturn, true},
                          {"Escape cancels", Ending::kEscape, false},
                          {"the close button cancels", Ending::kCloseButton, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialogController = new DialogsController;
        // The step captures by reference, which holds because runDialog below returns within the
        // same pass of the loop.
        whenModal([&] {
            UWindow* dialog = modalWindow();
            ASSERT_TRUE(dialog && dialog->isTypeOf("UStandardDialog"));
            focusDialog(dialog);
            switch (c.ending) {
            case Ending::kReturn:
                screenshot("dialogs-template", dialog);
                EXPECT_TRUE(pressKey("Return"));
                break;
            case Ending::kEscape:
                EXPECT_TRUE(pressKey("Escape"));
                break;
            case Ending::kCloseButton:
                // No key is involved here, so this case shows that the close request alone
                // cancels.
                closeByWindowManager(dialog);
                break;
            }
            EXPECT_TRUE(pump([&] { return ended(dialog); })) << "the dialog closes";
        });
        EXPECT_EQ(UStandardDialog::runDialog("TemplateDialog", dialogController, 0, nullptr), c.confirmed);
        // Fails the case if the dialog ended without the step having run.
        EXPECT_TRUE(modalStepRan());
        dialogController->release();
    }
}

TEST_F(DialogsOnScreen, aControllerThatRefusesModalApplyKeepsItOpen) {
    auto* dialogController = new DialogsController;
    dialogController->refuse = true;
    whenModal([&] {
        UWindow* dialog = modalWindow();
        ASSERT_NE(dialog, nullptr);
        focusDialog(dialog);
        EXPECT_TRUE(pressKey("Return"));
        // A fixed wait, since there is no event to wait for when the dialog is expected to stay
        // open.
        settle(300);
        EXPECT_FALSE(ended(dialog)) << "OK was refused";
        // Read before Escape is pressed, so the one refusal belongs to Return.
        EXPECT_EQ(dialogController->refused, 1);
        // refuse is still set here: cancelling does not depend on the controller's consent to
        // "modal apply".
        EXPECT_TRUE(pressKey("Escape"));
        EXPECT_TRUE(pump([&] { return ended(dialog); }));
    });
    EXPECT_FALSE(UStandardDialog::runDialog("TemplateDialog", dialogController, 0, nullptr));
    EXPECT_TRUE(modalStepRan());
    dialogController->release();
}

TEST_F(DialogsOnScreen, cancelIsDefaultMakesReturnCancelWithCancelFirstInTheRow) {
    auto* dialogController = new DialogsController;
    int32 okLeft = 0, cancelLeft = 0;
    whenModal([&] {
        UWindow* dialog = modalWindow();
        ASSERT_NE(dialog, nullptr);
        focusDialog(dialog);
        UView* ok = viewIn(dialog, "standard.ok");
        UView* cancel = viewIn(dialog, "standard.cancel");
        ASSERT_TRUE(ok && cancel);
        // The places are read while the dialog is up and compared after it has ended.
        okLeft = screenRect(ok).left;
        cancelLeft = screenRect(cancel).left;
        screenshot("dialogs-cancel-default", dialog);
        EXPECT_TRUE(pressKey("Return"));
        EXPECT_TRUE(pump([&] { return ended(dialog); }));
    });
    EXPECT_FALSE(UStandardDialog::runDialog("CancelDefault", dialogController, 0, nullptr));
    // Both start at 0, so this also fails if the step never got as far as reading the places.
    EXPECT_LT(cancelLeft, okLeft) << "Cancel stands first in the row";
    dialogController->release();
}

TEST_F(DialogsOnScreen, saveAndSkipReactToTheirLetters) {
    auto* dialogController = new DialogsController;
    UValue* save = dialogController->publish("save", new UValue);
    UValue* skip = dialogController->publish("skip", new UValue);
    // The numbers 1 and 2 tell the two values apart in the journal, as "edit 1" and "edit 2".
    dialogController->record(save, 1);
    dialogController->record(skip, 2);
    int32 saveEdits = 0, skipEdits = 0;
    whenModal([&] {
        UWindow* dialog = modalWindow();
        ASSERT_NE(dialog, nullptr);
        focusDialog(dialog);
        // The length before the key is noted so that the wait ends at a new entry, not at one
        // already there.
        const size_t before = dialogController->journal().size();
        EXPECT_TRUE(pressKey("s"));
        EXPECT_TRUE(pump([&] { return dialogController->journal().size() > before; }));
        for (const std::string& entry : dialogController->journal())
            saveEdits += entry.find("edit 1") != std::string::npos;
        // Entries from here on come after S was handled, so only these are searched for Skip's
        // edit.
        const size_t between = dialogController->journal().size();
        EXPECT_TRUE(pressKey("k"));
        EXPECT_TRUE(pump([&] { return dialogController->journal().size() > between; }));
        for (size_t i = between; i < dialogController->journal().size(); ++i)
            skipEdits += dialogController->journal()[i].find("edit 2") != std::string::npos;
        // The step ends the dialog itself with the cancel tag, hence the false answer expected
        // from runDialog.
        static_cast<UModalDialog*>(dialog)->endDialog(UModalDialog::kCancelTag);
    });
    EXPECT_FALSE(UStandardDialog::runDialog("SaveSkip", dialogController, 0, nullptr));
    EXPECT_GT(saveEdits, 0) << "S pressed Save";
    EXPECT_GT(skipEdits, 0) << "K pressed Skip";
    dialogController->release();
}

TEST_F(DialogsOnScreen, askIntAnswersTheTypedNumberAndZeroOnCancel) {
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "42 and Return" : "Cancel");
        whenModal([&] {
            UWindow* dialog = modalWindow();
            ASSERT_NE(dialog, nullptr);
            focusDialog(dialog);
            // Selecting everything first makes the typed digits replace the number in the field;
            // added to the 1, they could not give 42.
            EXPECT_TRUE(pressKey("ctrl+a"));
            EXPECT_TRUE(runXdotool({"type", "--delay", "40", "42"}));
            if (confirm) {
                screenshot("dialogs-askint", dialog);
                EXPECT_TRUE(pressKey("Return"));
            } else {
                UView* cancel = viewIn(dialog, "standard.cancel");
                // The button is looked up by name first and by its tag if no view has that name.
                if (!cancel) cancel = UModalDialog::findControlByTag(dialog, UModalDialog::kCancelTag);
                ASSERT_NE(cancel, nullptr);
                EXPECT_TRUE(clickAt(centreOf(cancel)));
            }
            EXPECT_TRUE(pump([&] { return ended(dialog); }));
        });
        // The dialog opens inside this call, so the step above has typed and confirmed or
        // cancelled by the time the answer is compared.
        EXPECT_EQ(askInt(u"Add Tracks", u"Tracks:", 1, 1, 100), confirm ? 42 : 0);
        EXPECT_TRUE(modalStepRan());
    }
}

TEST_F(DialogsOnScreen, askTextAnswersTheTypedText) {
    whenModal([&] {
        UWindow* dialog = modalWindow();
        ASSERT_NE(dialog, nullptr);
        focusDialog(dialog);
        // Without the selection "Take 7" would be added to the "Take 1" already there.
        EXPECT_TRUE(pressKey("ctrl+a"));
        EXPECT_TRUE(runXdotool({"type", "--delay", "40", "Take 7"}));
        screenshot("dialogs-asktext", dialog);
        EXPECT_TRUE(pressKey("Return"));
        EXPECT_TRUE(pump([&] { return ended(dialog); }));
    });
    String out;
    EXPECT_TRUE(askText(u"Rename Take", u"Name:", u"Take 1", out));
    EXPECT_EQ(std::string(out.text8()), "Take 7");
}

TEST_F(DialogsOnScreen, askPasswordShowsOnlyStarsAndGivesNothingAway) {
    // The clipboard is read and filled from outside the program, so the check does not rest on the
    // program's own clipboard code.
    ASSERT_TRUE(toolInstalled("xclip"));
    // What the clipboard holds before: it must hold the same afterwards.
    ASSERT_TRUE(runTool({"xclip", "-i", "-selection", "clipboard"}, "before", 5000).finished);
    std::u16string shown;
    // Starts as true, so the expectation below fails if the step never reaches the field. The
    // empty shown text does the same for the stars.
    bool tooltip = true;
    whenModal([&] {
        UWindow* dialog = modalWindow();
        ASSERT_NE(dialog, nullptr);
        focusDialog(dialog);
        EXPECT_TRUE(pressKey("ctrl+a"));
        EXPECT_TRUE(runXdotool({"type", "--delay", "40", "hunter2"}));
        UView* focus = dialog->getFocusView();
        ASSERT_TRUE(focus && focus->isTypeOf("UPasswordDisplay"));
        auto* field = static_cast<UPasswordDisplay*>(focus);
        // Read from the native edit while the dialog is up: the seven characters of "hunter2" must
        // show as seven stars.
        if (MsTextEdit* edit = field->getNativeEdit()) shown = edit->shownText();
        String tip;
        // True if the field either says it has a tooltip or hands one out, since the text of a tip
        // could give the password away.
        tooltip = field->hasTooltip() || field->getTooltip(tip, nullptr);
        // Copy and cut need a selection; without one they would leave the clipboard alone in any
        // case and the check would prove nothing.
        EXPECT_TRUE(pressKey("ctrl+a"));
        EXPECT_TRUE(pressKey("ctrl+c"));
        EXPECT_TRUE(pressKey("ctrl+x"));
        settle(200);
        screenshot("dialogs-askpassword", dialog);
        EXPECT_TRUE(pressKey("Return"));
        EXPECT_TRUE(pump([&] { return ended(dialog); }));
    });
    String out;
    EXPECT_TRUE(askPassword(u"Server", u"Password:", u"", out));
    // The cut came while the whole text was selected, so a cut that worked would have left an
    // empty answer.
    EXPECT_EQ(std::string(out.text8()), "hunter2") << "the cut removed nothing";
    EXPECT_EQ(shown, u"*******") << "the field shows only stars while typing";
    EXPECT_FALSE(tooltip);
    const ToolRun clip = runTool({"xclip", "-o", "-selection", "clipboard"}, std::string(), 5000);
    EXPECT_EQ(clip.output, "before") << "copy and cut gave nothing to the clipboard";
}

// The pop-up closes on its own 700 ms after the last digit: "1", "2", Backspace, "5" gives 15.
TEST_F(DialogsOnScreen, theNumberPopupClosesSevenHundredMillisecondsAfterTheLastDigit) {
    typist = this;
    // The flag is static and keeps its value from an earlier run, which would stop the callback
    // from typing.
    typed = false;
    // Set before numberInput, which holds the thread until the pop-up closes; the typing has to
    // come from a timer that fires in its loop.
    const uint64 timer = plat::setTimer(0, 0, 50, &DialogsOnScreen::typeIntoPopup);
    int32 number = 0;
    const bool answered = UPopupInput::numberInput(number, u"To Marker:", UPopupInput::kZeroIsNoNumber,
                                                   UPopupInput::kFirstTimeout, UPopupInput::kKeyTimeout);
    const auto closed = std::chrono::steady_clock::now();
    // The callback stops the timer when it types; this call covers a pop-up that closed before
    // that.
    plat::killTimer(0, timer);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(answered);
    EXPECT_EQ(number, 15);
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(closed - lastKey).count();
    // lastKey is late by the time xdotool took to return, so the measured pause can fall short of
    // 700 ms: a return 40 ms after the digit gives about 660. The lower bound leaves 100 ms for
    // this.
    EXPECT_GE(after, 600) << "it waits for the pause";
    EXPECT_LE(after, 800) << "and closes within 100 ms of the 700 ms";
}

} // namespace
