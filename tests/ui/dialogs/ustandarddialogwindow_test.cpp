// The standard dialog as a window: without a test hook and with dialog windows shown, runDialog
// puts the template's view in a modal dialog with OK and Cancel and answers what the user did;
// without a view, or with windows off, it cancels without showing anything.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/dialogs/udialogcontroller.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "tests/support/text.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/skinfixtures.h"
#include "tests/support/ui/viewsearch.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Offers a view for its template and, when asked to, skips the standard buttons.
class TemplateController : public UDialogController {
public:
    explicit TemplateController(bool skipButtons = false, bool hasView = true)
        : UDialogController("Template"), skipButtons(skipButtons), hasView(hasView) {}
    // Answers yes to one condition alone and no to any other name, so asking about something else
    // does not change the dialog.
    bool checkCondition(const char8* name) override {
        return skipButtons && std::string(name) == "skipAddStandardButtons";
    }
    // The new view is handed to the caller. Its 300 by 100 size is what the size checks below
    // calculate with. Null stands for a template that cannot be built, whether through the flag or
    // through another name.
    UView* createView(const char8* name, UIViewElement*) override {
        if (!hasView || std::string(name) != "Template") return nullptr;
        return new UView(URect(FRect(0, 0, 300, 100)), u"content");
    }
    bool skipButtons;
    bool hasView;
};

class StandardDialogWindow : public DialogTest {
protected:
    void TearDown() override {
        // The hook is static and would otherwise go on answering dialogs in later tests.
        UStandardDialog::setHook(nullptr);
        DialogTest::TearDown();
    }
};

TEST_F(StandardDialogWindow, theUserConfirmsOrCancels) {
    struct Case {
        const char* name;
        bool skipButtons;
        std::function<void(UModalDialog&, UDialogController&)> act;
        bool confirmed;
    };
    // The key, the button value, the window and the controller are four separate ways to end the
    // dialog. The first six rows go through each of them with the standard buttons in place; the
    // last row takes the buttons away.
    const Case cases[] = {
        {"Return is OK", false, [](UModalDialog&, UDialogController&) { press(UKeyCode::kReturn); }, true},
        {"Escape is Cancel", false, [](UModalDialog&, UDialogController&) { press(UKeyCode::kEscape); },
         false},
        {"a press of OK", false,
         [](UModalDialog& d, UDialogController&) { d.findButtonValue(UModalDialog::kOkTag)->valueEdited(); },
         true},
        {"a press of Cancel", false,
         [](UModalDialog& d, UDialogController&) {
             d.findButtonValue(UModalDialog::kCancelTag)->valueEdited();
         },
         false},
        {"closing the window cancels", false,
         [](UModalDialog& d, UDialogController&) { UWindow::postClose(&d); }, false},
        {"the controller ends it confirmed", false,
         [](UModalDialog&, UDialogController& c) { c.closeDialog(true); }, true},
        {"without standard buttons Return does nothing and the controller ends it", true,
         [](UModalDialog& d, UDialogController& c) {
             // With no OK value in the dialog, Return has nothing to press. The dialog must still
             // be open afterwards, or the closeDialog(true) below would not be what confirms it.
             press(UKeyCode::kReturn);
             EXPECT_FALSE(d.hasEnded());
             EXPECT_EQ(d.findButtonValue(UModalDialog::kOkTag), nullptr);
             c.closeDialog(true);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* controller = new TemplateController(c.skipButtons);
        // The user object is shared by all cases, so the titles are emptied to let the count of
        // one below speak for this run.
        user.titles.clear();
        user.action = [&](UModalDialog& dialog) {
            // This holds in the case without buttons too, where the template's view is still a
            // child of the dialog.
            EXPECT_EQ(dialog.countSubViews() > 0, true);
            EXPECT_NE(dialog.getSubViewAt(0), nullptr);
            c.act(dialog, *controller);
        };
        // The call returns once the action has ended the dialog, so the captured controller is
        // still alive inside the action and can be released after it.
        EXPECT_EQ(controller->runDialog(0, u"Project Setup"), c.confirmed);
        ASSERT_EQ(user.titles.size(), 1u);
        EXPECT_EQ(user.titles[0], "Project Setup");
        EXPECT_EQ(desktop->getWindowCount(), 0) << "the dialog is gone afterwards";
        controller->release();
    }
}

// The scheme's button views stand for OK and Cancel: a click on one (here Return on the focused
// button, which presses it before the dialog's own Return) ends the dialog with its answer.
TEST_F(StandardDialogWindow, theSchemesButtonsAnswerTheDialog) {
    struct Case {
        const char16* button;
        bool confirmed;
    };
    // The test drops its own reference right after installing the scheme; from then on the default
    // scheme setting keeps it alive, until the null at the end of the test takes it out again.
    auto* scheme = new UScheme;
    scheme->initColors();
    scheme->initFonts();
    UScheme::setDefaultScheme(scheme);
    scheme->release();
    for (const Case& c : {Case{u"standard.ok", true}, Case{u"standard.cancel", false}}) {
        SCOPED_TRACE(utf8(ConstString(c.button)));
        auto* controller = new TemplateController;
        // A missing button would leave the action without effect, so the flag reports that
        // directly.
        bool found = false;
        user.action = [&](UModalDialog& dialog) {
            if (UView* view = testsupport::findViewNamed(&dialog, c.button)) {
                found = true;
                EXPECT_TRUE(view->isTypeOf("UTextButton"));
                // Focus decides who gets Return. On the Cancel button this is what gives false:
                // without the focus, Return would reach the dialog itself and confirm it through
                // OK.
                view->takeFocus();
                UController::instance()->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0));
            }
        };
        EXPECT_EQ(controller->runDialog(0, u"T"), c.confirmed);
        EXPECT_TRUE(found) << "the scheme made the button";
        controller->release();
    }
    // Undoes the installation by hand, since this test does not use ScopedDefaultScheme.
    UScheme::setDefaultScheme(nullptr);
}

TEST_F(StandardDialogWindow, theDialogHoldsTheTemplatesViewAboveTheButtons) {
    ScopedDefaultScheme scheme;
    auto* controller = new TemplateController;
    // The dialog is built but not run, so its measures can be read without a user action. The test
    // owns the result and releases it at the end.
    UStandardDialog* dialog = UStandardDialog::buildDialog("Template", controller, 0, u"T");
    ASSERT_NE(dialog, nullptr);
    UView* content = dialog->getSubViewAt(0);
    ASSERT_NE(content, nullptr);
    // The metrics are read from the scheme in use, so the expected sizes follow it instead of
    // repeating its numbers.
    const int32 inset = scheme.get().getMetric(UScheme::getMetricIndex("dlg.inset"));
    EXPECT_EQ(content->getName(), String(u"content"));
    // With an inset of 10, for example, the width would be 10 + 300 + 10 = 320.
    EXPECT_EQ(dialog->getClientWidth(), 300 + 2 * inset) << "the view has the dialog inset on both sides";
    // The dialog inset counts once, above the view; below it comes the button bar with its
    // vertical inset over and under the buttons. With an inset of 10, a button height of 24 and a
    // vertical inset of 8, that makes 10 + 100 + 24 + 16 = 150.
    EXPECT_EQ(dialog->getClientHeight(),
              inset + 100 + scheme.get().getMetric(UScheme::kButtonHeight) +
                  2 * scheme.get().getMetric(UScheme::getMetricIndex("dlg.btn.inset.v")))
        << "the window grew by the button bar and its insets";
    // The view starts one inset from the top, so a bottom edge at inset + 100 shows that growing
    // the window for the buttons did not stretch it.
    EXPECT_EQ(content->getFrameRect().rect.bottom, inset + 100)
        << "the row is added below, the view keeps its size";
    EXPECT_NE(dialog->findButtonValue(UModalDialog::kOkTag), nullptr);
    EXPECT_NE(dialog->findButtonValue(UModalDialog::kCancelTag), nullptr);
    // The rectangle carries limits rather than a position: left and top are the smallest width and
    // height, right and bottom the largest.
    URect limits;
    dialog->getSizeLimits(limits);
    EXPECT_EQ(limits.rect.left, dialog->getClientWidth()) << "the size it opens with is its minimum";
    EXPECT_EQ(limits.rect.top, dialog->getClientHeight());
    // This is the largest int32, which means no upper limit.
    EXPECT_EQ(limits.rect.right, 2147483647);
    EXPECT_EQ(limits.rect.bottom, 2147483647);
    // Because of this start, a dialog that closes without having been confirmed answers false by
    // itself.
    EXPECT_TRUE(dialog->isCancelled()) << "a standard dialog starts cancelled";
    dialog->release();
    controller->release();
}

// The standard dialog answers false without showing anything when it has no view or no windows;
// a dialog controller whose template cannot be built still runs its dialog, empty, which Escape
// ends.
TEST_F(StandardDialogWindow, withoutAViewOrWithoutWindowsItCancelsUnseen) {
    struct Case {
        const char* name;
        bool hasView;
        bool windows;
    };
    // Each row takes away one of the two conditions and keeps the other, so the refusal can be
    // traced to that one.
    const Case cases[] = {{"no view of the template", false, true}, {"windows off", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UModalDialog::setShowsWindows(c.windows);
        auto* controller = new TemplateController(false, c.hasView);
        user.titles.clear();
        // The action would end a shown dialog with OK. A false answer together with an empty list
        // of titles therefore means that no dialog appeared.
        user.action = [](UModalDialog& dialog) { dialog.endDialog(UModalDialog::kOkTag); };
        EXPECT_FALSE(UStandardDialog::runDialog("Template", controller, 0, u"T"));
        EXPECT_TRUE(user.titles.empty());
        // The controller's own runDialog is tried here with windows off only. With windows on it
        // does show a dialog even without a view, as the second half of the test checks.
        if (!c.windows) {
            EXPECT_FALSE(controller->runDialog(0, u"T"));
            EXPECT_TRUE(user.titles.empty());
        }
        controller->release();
    }
    // The last case left windows off, and the empty dialog below must be shown.
    UModalDialog::setShowsWindows(true);
    auto* viewless = new TemplateController(false, false);
    user.titles.clear();
    user.action = [](UModalDialog& dialog) {
        // Escape has to end the dialog on its own here, as there is no Cancel button to press.
        EXPECT_EQ(dialog.countSubViews(), 0) << "no view and no buttons";
        EXPECT_EQ(dialog.getDefaultButton(), nullptr);
        press(UKeyCode::kEscape);
    };
    // The answer is the same false as above, but this time it comes from a dialog that was shown,
    // which the single title proves.
    EXPECT_FALSE(viewless->runDialog(0, u"T"));
    EXPECT_EQ(user.titles.size(), 1u) << "the empty dialog ran";
    viewless->release();
}

TEST_F(StandardDialogWindow, theTestHookStillAnswersFirst) {
    auto* controller = new TemplateController;
    // The view is available and windows are on, so without the hook a dialog would open. The
    // hook's true must come back unchanged, and the action fails the test if a window is shown all
    // the same.
    UStandardDialog::setHook([](const char8*, FController*, const char16*) { return true; });
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window while a hook answers"; };
    EXPECT_TRUE(controller->runDialog(0, u"T"));
    controller->release();
}

} // namespace

namespace {

// The skin's templates with their button sets, installed for the life of a test.
class DialogButtonsSkin : public InstalledSkin {
public:
    // The template names in the case tables below refer to this skin file.
    DialogButtonsSkin() : InstalledSkin("dialogbuttons.xml") {}
};

} // namespace

TEST_F(StandardDialogWindow, theTemplatesButtonsDecideTheRowTheDefaultAndTheAnswer) {
    struct Case {
        const char8* templateName;
        uint8 key;
        bool confirmed;
        const char16* defaultButton;
        const char16* firstInRow;
    };
    // Return takes whatever button is the default, so it confirms with OK and cancels in the two
    // rows where Cancel is the default. The default button also stands first in its row in each of
    // these templates.
    const Case cases[] = {
        {"OkCancel", UKeyCode::kReturn, true, u"standard.ok", u"standard.ok"},
        {"OkCancel", UKeyCode::kEscape, false, u"standard.ok", u"standard.ok"},
        {"CancelDefault", UKeyCode::kReturn, false, u"standard.cancel", u"standard.cancel"},
        {"CancelOnly", UKeyCode::kReturn, false, u"standard.cancel", u"standard.cancel"},
        // Without Cancel the dialog cannot be cancelled: Escape closes it confirmed.
        {"OkOnly", UKeyCode::kEscape, true, u"standard.ok", u"standard.ok"},
    };
    ScopedDefaultScheme scheme;
    DialogButtonsSkin skin;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templateName) + " key " + std::to_string(c.key));
        auto* controller = new SkinTestController;
        // The names are copied out during the action, because the dialog and its buttons are gone
        // once runDialog returns. They start empty in each case, so a button that is not found
        // fails the comparison.
        std::u16string defaultName, firstName;
        user.action = [&](UModalDialog& dialog) {
            if (UControl* button = dialog.getDefaultButton())
                defaultName = std::u16string(button->getName().text16());
            // The row is found through the button's parent, and its first child tells which button
            // leads.
            if (UView* ok = testsupport::findViewNamed(&dialog, c.defaultButton))
                if (UView* row = ok->getParent())
                    firstName = std::u16string(row->getFirstSubView()->getName().text16());
            // A cancel tag of zero marks a dialog without Cancel. The action then closes the
            // dialog directly in place of the key press, and the expected answer is still
            // confirmed.
            if (c.key == UKeyCode::kEscape && !dialog.getCancelTag()) {
                dialog.close();
                return;
            }
            press(c.key);
        };
        EXPECT_EQ(UStandardDialog::runDialog(c.templateName, controller, 0, u"T"), c.confirmed);
        EXPECT_EQ(defaultName, std::u16string(c.defaultButton));
        EXPECT_EQ(firstName, std::u16string(c.firstInRow));
        controller->release();
    }
}

// The template's background text paints the window: a colour as it stands or as the scheme
// names it, a text that is no colour as the standard colour 7; without one the window keeps the
// scheme's dialog background.
TEST_F(StandardDialogWindow, theTemplatesBackgroundTextPaintsTheWindow) {
    ScopedDefaultScheme scheme;
    // Two ways into the scheme are used: a colour under a free name, which a template can refer
    // to, and the indexed dialog background that applies when a template gives none. Their values
    // differ, so the brush shows which one was taken.
    scheme.get().setNamedColor("stageColour", UColor(0xFF102030u));
    scheme.get().setColor(UScheme::getColorIndex(UModalDialog::kBackgroundColor), UColor(0xFF445566u));
    DialogButtonsSkin skin;
    struct Case {
        const char8* templateName;
        uint32 argb;
    };
    // The third row calculates its expectation from colour 7 instead of a fixed number, so it
    // follows the standard palette. "OkCancel" has no background text and falls back to the
    // scheme's dialog colour.
    const Case cases[] = {
        {"ColourBackground", 0xFF336699u},
        {"NamedBackground", 0xFF102030u},
        {"NoColourBackground", UColor(int32(7)).getARGB()},
        {"OkCancel", 0xFF445566u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        auto* controller = new SkinTestController;
        // Building is enough here: the brush is set before the dialog runs.
        UStandardDialog* dialog = UStandardDialog::buildDialog(c.templateName, controller, 0, u"T");
        ASSERT_NE(dialog, nullptr);
        const UBrush* brush = dialog->getBackgroundBrush(nullptr);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->getColor().getARGB(), c.argb);
        dialog->release();
        controller->release();
    }
}

// A skinned dialog (any skinstyle bit in its style, the template's or the caller's) shows the
// scheme's "windowTransparency" colour as see-through; other dialogs, and a scheme without that
// colour, leave the window opaque.
TEST_F(StandardDialogWindow, aSkinnedDialogTakesTheSchemesTransparencyColour) {
    struct Case {
        const char* name;
        const char8* templateName;
        uint32 style;
        bool schemeKnows;
        bool applied;
    };
    // The first two rows pass no style, so the skin bit comes from the template. "OkCancel" with
    // style 0 is the counterexample, and the last two rows add one bit each to show that either is
    // sufficient.
    const Case cases[] = {
        {"skinned template", "Skinned", 0, true, true},
        {"skinned template, scheme without the colour", "Skinned", 0, false, false},
        {"plain template", "OkCancel", 0, true, false},
        {"one skinstyle bit of the caller's style", "OkCancel", UWindow::kNoErase, true, true},
        {"the other skinstyle bit", "OkCancel", UWindow::kClientMovable, true, true},
    };
    DialogButtonsSkin skin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scheme for each case matters: the colour named in the first row must be unknown in
        // the second.
        ScopedDefaultScheme scheme;
        if (c.schemeKnows) scheme.get().setNamedColor(UScheme::kWindowTransparencyColor, UColor(0xFF00FF00u));
        auto* controller = new SkinTestController;
        // Counting the calls separates an opaque window, for which no call is made, from one that
        // was given a colour of zero.
        size_t calls = 0;
        uint32 colour = 0;
        user.action = [&](UModalDialog& dialog) {
            // The fake window belongs to the shown dialog, so it is read inside the action, before
            // Escape ends it. If there were no fake, the count would stay 0 and the rows that
            // expect a colour would fail.
            if (FakePlatformWindow* fake = user.fakeOf(&dialog)) {
                calls = fake->callsStartingWith("setTransparencyColor").size();
                colour = fake->transparencyARGB;
            }
            press(UKeyCode::kEscape);
        };
        EXPECT_FALSE(UStandardDialog::runDialog(c.templateName, controller, c.style, u"T"));
        // Exactly one call is expected, so setting the colour twice would fail as well.
        EXPECT_EQ(calls, c.applied ? 1u : 0u);
        if (c.applied) {
            EXPECT_EQ(colour, 0xFF00FF00u);
        }
        controller->release();
    }
}

TEST_F(StandardDialogWindow, aControllerThatRefusesModalApplyKeepsTheDialogOpenAndUnconfirmed) {
    class Refusing : public SkinTestController {
    public:
        // Other messages go on to the base class, so the controller refuses nothing but the apply.
        // The -1 is the refusal.
        int32 handleMessage(FMessage* message) override {
            if (!message->isMessage(UModalDialog::kModalApplyMessage))
                return SkinTestController::handleMessage(message);
            ++applies;
            return -1;
        }
        int32 applies = 0;
    };
    ScopedDefaultScheme scheme;
    DialogButtonsSkin skin;
    auto* controller = new Refusing;
    bool stayedOpen = false;
    user.action = [&](UModalDialog& dialog) {
        // The state is noted between the two keys, while the refused OK is the only thing that has
        // happened. Escape is then needed to end the dialog at all.
        press(UKeyCode::kReturn);
        stayedOpen = !dialog.hasEnded();
        press(UKeyCode::kEscape);
    };
    EXPECT_FALSE(UStandardDialog::runDialog("OkCancel", controller, 0, u"T"));
    EXPECT_TRUE(stayedOpen) << "OK refused: the dialog stays";
    // One apply belongs to Return; Escape does not ask the controller to apply.
    EXPECT_EQ(controller->applies, 1);
    controller->release();
}

// The standard dialog starts cancelled: "modal ok" confirms it and "modal cancel" cancels it
// again, whatever then closes it; Escape and Cancel ask the controller first, which may keep the
// dialog open by refusing the close request.
TEST_F(StandardDialogWindow, modalMessagesAndTheCloseRequestDecideTheAnswer) {
    class Guarding : public SkinTestController {
    public:
        // The request is counted before it is answered, so refused ones are in the total too. An
        // answer of 0 lets the dialog close.
        int32 handleMessage(FMessage* message) override {
            if (!message->isMessage("MsgCloseRequest")) return SkinTestController::handleMessage(message);
            ++requests;
            return refuse ? -1 : 0;
        }
        bool refuse = false;
        int32 requests = 0;
    };
    struct Case {
        const char* name;
        bool refuse;
        std::function<void(UModalDialog&)> act;
        bool confirmed;
        int32 requests;
    };
    // A result of 1 means the dialog handled the message, and it has acted on it by the time the
    // call returns. The message stays the test's own and is released here.
    auto send = [](UModalDialog& dialog, const char8* name) {
        auto* message = new FMessage(name);
        EXPECT_EQ(dialog.handleMessage(message), 1);
        message->release();
    };
    // The first two rows end with the same endDialog(0) and still differ in their answer, so the
    // last modal message decides and not the result passed. Neither asks the controller, which is
    // why their request count is 0.
    const Case cases[] = {
        {"modal ok, then the window closes", false,
         [&](UModalDialog& d) {
             send(d, UStandardDialog::kModalOkMessage);
             d.endDialog(0);
         },
         true, 0},
        {"modal ok, then modal cancel", false,
         [&](UModalDialog& d) {
             send(d, UStandardDialog::kModalOkMessage);
             send(d, UStandardDialog::kModalCancelMessage);
             d.endDialog(0);
         },
         false, 0},
        {"Escape asks the controller", false, [](UModalDialog&) { press(UKeyCode::kEscape); }, false, 1},
        {"a refused Escape and a refused Cancel keep it open", true,
         [](UModalDialog& d) {
             // Escape makes the first request and is refused, then the Cancel button makes the
             // second. Return confirms without a close request, so the total stays at 2 and the
             // answer is true.
             press(UKeyCode::kEscape);
             UValue* cancel = d.findButtonValue(UModalDialog::kCancelTag);
             // The value goes up to its maximum and back to its minimum, as in a press and release
             // of the button. The pair counts as one request.
             cancel->setValueWith(cancel->getMax(), true);
             cancel->setValue(cancel->getMin());
             EXPECT_FALSE(d.hasEnded());
             press(UKeyCode::kReturn);
         },
         true, 2},
    };
    ScopedDefaultScheme scheme;
    DialogButtonsSkin skin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* controller = new Guarding;
        controller->refuse = c.refuse;
        user.action = [&](UModalDialog& dialog) {
            EXPECT_TRUE(dialog.isTypeOf("UStandardDialog"));
            c.act(dialog);
        };
        EXPECT_EQ(UStandardDialog::runDialog("OkCancel", controller, 0, u"T"), c.confirmed);
        EXPECT_EQ(controller->requests, c.requests);
        controller->release();
    }
}

// runWithView wraps a view that exists: titled by its name when no title is given, with OK alone
// when it has no Cancel (which then always confirms).
TEST_F(StandardDialogWindow, runWithViewWrapsAnExistingView) {
    struct Case {
        bool hasCancel;
        const char16* title;
        uint8 key;
        bool confirmed;
        const char* shownTitle;
    };
    // Without a title the view's name "Options" is shown, and a given title replaces it. Escape
    // cancels the second row but confirms the third, which has no Cancel.
    const Case cases[] = {{true, nullptr, UKeyCode::kReturn, true, "Options"},
                          {true, u"Pick", UKeyCode::kEscape, false, "Pick"},
                          {false, nullptr, UKeyCode::kEscape, true, "Options"}};
    ScopedDefaultScheme scheme;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownTitle);
        user.titles.clear();
        // Starts as true, so in the row without Cancel it takes a dialog that ran to make it
        // false.
        bool cancelShown = true;
        user.action = [&](UModalDialog& dialog) {
            cancelShown = dialog.findButtonValue(UModalDialog::kCancelTag) != nullptr;
            press(c.key);
        };
        // The view is passed on for good: unlike the controllers in the other tests, it is not
        // released here after the run.
        auto* view = new UView(URect(FRect(0, 0, 200, 80)), u"Options");
        EXPECT_EQ(UStandardDialog::runWithView(view, 0, c.hasCancel, c.title, nullptr), c.confirmed);
        ASSERT_EQ(user.titles.size(), 1u);
        EXPECT_EQ(user.titles[0], c.shownTitle);
        EXPECT_EQ(cancelShown, c.hasCancel);
    }
}

// The template dialog controller: the template's buttons, the control tagged by
// getDefaultButtonTag as the default button (not with "cancel-is-default", where Cancel is the
// default, first in its row), the template's title or name and the layout name.
TEST_F(StandardDialogWindow, theDialogControllerBuildsTheTemplatesDialog) {
    class Tagged : public UDialogController {
    public:
        // The member initialiser has already made the value when this body runs. Tag 5 is what
        // getDefaultButtonTag refers to in the "Tagged" rows, and with no controller set a press
        // of the button informs nobody.
        Tagged(const char8* name, int32 tag) : UDialogController(name), tag(tag) {
            apply->setController(nullptr, 5, false);
        }
        ~Tagged() override { apply->release(); }
        // The value is lent out under the name "apply" and stays owned by this controller, whose
        // destructor gives up the reference.
        UValue* getValue(const char8* name) override {
            return std::string(name) == "apply" ? apply : nullptr;
        }
        int32 getDefaultButtonTag() override { return tag; }
        UValue* apply = new UValue;
        int32 tag;
    };
    struct Case {
        const char8* templateName;
        int32 tag;
        uint8 key;
        bool confirmed;
        const char16* defaultButton;
        const char* title;
        uint32 styleBit;
    };
    // Tag 5 picks the "apply" button in "Tagged", but in "TaggedCancelDefault" Cancel stays the
    // default despite the same tag. Tag -1 leaves OK as the default. Where the template has a
    // title of its own, as "Tagged" does, it is shown; otherwise the template's name is.
    const Case cases[] = {
        {"OkCancel", 1, UKeyCode::kReturn, true, u"standard.ok", "OkCancel", 0},
        {"OkCancel", 1, UKeyCode::kEscape, false, u"standard.ok", "OkCancel", 0},
        {"Tagged", 5, UKeyCode::kEscape, false, u"apply", "Tagged Title", 0},
        {"TaggedCancelDefault", 5, UKeyCode::kReturn, false, u"standard.cancel", "TaggedCancelDefault", 0},
        {"CancelOnly", 1, UKeyCode::kReturn, false, u"standard.cancel", "CancelOnly", 0},
        {"OkOnly", 1, UKeyCode::kReturn, true, u"standard.ok", "OkOnly", 0},
        {"Tagged", -1, UKeyCode::kReturn, true, u"standard.ok", "Tagged Title", UWindow::kSizable},
    };
    ScopedDefaultScheme scheme;
    DialogButtonsSkin skin;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templateName) + " tag " + std::to_string(c.tag));
        auto* controller = new Tagged(c.templateName, c.tag);
        user.titles.clear();
        std::u16string defaultName, firstName;
        std::string layout;
        URect limits;
        user.action = [&](UModalDialog& dialog) {
            if (UControl* button = dialog.getDefaultButton())
                defaultName = std::u16string(button->getName().text16());
            if (UView* found = testsupport::findViewNamed(&dialog, c.defaultButton))
                if (UView* row = found->getParent())
                    firstName = std::u16string(row->getFirstSubView()->getName().text16());
            // The layout name and the limits are copied out here because the dialog no longer
            // exists when they are compared.
            layout = dialog.getPersistenceName().text8();
            dialog.getSizeLimits(limits);
            press(c.key);
        };
        // The null title makes the dialog take its title from the template.
        EXPECT_EQ(controller->runDialog(c.styleBit, nullptr), c.confirmed);
        EXPECT_EQ(controller->getDialog(), nullptr) << "the dialog is gone afterwards";
        EXPECT_EQ(defaultName, std::u16string(c.defaultButton));
        // The order in the row is checked just where Cancel is the default, since that is when it
        // has to come first.
        if (std::u16string(c.defaultButton) == u"standard.cancel") {
            EXPECT_EQ(firstName, u"standard.cancel");
        }
        ASSERT_EQ(user.titles.size(), 1u);
        EXPECT_EQ(user.titles[0], c.title);
        EXPECT_EQ(layout, c.templateName) << "the layout name is the template's by default";
        // The size limits are compared only for the row that asks for a sizable dialog; the
        // smallest size is then that of the view, 300 by 100.
        if (c.styleBit & UWindow::kSizable) {
            EXPECT_EQ(limits.rect.left, 300) << "a sizable dialog is no smaller than its view";
            EXPECT_EQ(limits.rect.top, 100);
        }
        controller->release();
    }
}
