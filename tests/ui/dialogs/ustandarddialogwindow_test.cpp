// The standard dialog as a window: without a test hook and with dialog windows shown, runDialog
// puts the template's view in a modal dialog with OK and Cancel and answers what the user did;
// without a view, or with windows off, it cancels without showing anything.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/dialogs/udialogcontroller.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"

#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "tests/support/text.h"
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
    bool checkCondition(const char8* name) override {
        return skipButtons && std::string(name) == "skipAddStandardButtons";
    }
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
        user.titles.clear();
        user.action = [&](UModalDialog& dialog) {
            EXPECT_EQ(dialog.countSubViews() > 0, true);
            EXPECT_NE(dialog.getSubViewAt(0), nullptr);
            c.act(dialog, *controller);
        };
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
    auto* scheme = new UScheme;
    scheme->initColors();
    scheme->initFonts();
    UScheme::setDefaultScheme(scheme);
    scheme->release();
    for (const Case& c : {Case{u"standard.ok", true}, Case{u"standard.cancel", false}}) {
        SCOPED_TRACE(utf8(ConstString(c.button)));
        auto* controller = new TemplateController;
        bool found = false;
        user.action = [&](UModalDialog& dialog) {
            if (UView* view = testsupport::findViewNamed(&dialog, c.button)) {
                found = true;
                EXPECT_TRUE(view->isTypeOf("UTextButton"));
                view->takeFocus();
                UController::instance()->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0));
            }
        };
        EXPECT_EQ(controller->runDialog(0, u"T"), c.confirmed);
        EXPECT_TRUE(found) << "the scheme made the button";
        controller->release();
    }
    UScheme::setDefaultScheme(nullptr);
}

TEST_F(StandardDialogWindow, theDialogHoldsTheTemplatesViewAboveTheButtons) {
    ScopedDefaultScheme scheme;
    auto* controller = new TemplateController;
    UModalDialog* dialog = UStandardDialog::buildDialog("Template", controller, 0, u"T");
    ASSERT_NE(dialog, nullptr);
    UView* content = dialog->getSubViewAt(0);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getName(), String(u"content"));
    EXPECT_EQ(dialog->getClientWidth(), 300);
    EXPECT_EQ(dialog->getClientHeight(),
              100 + scheme.get().getMetric(UScheme::kButtonHeight) +
                  2 * scheme.get().getMetric(UScheme::getMetricIndex("dlg.btn.inset.v")))
        << "the window grew by the button bar and its insets";
    EXPECT_EQ(content->getFrameRect().rect.bottom, 100) << "the row is added below, the view keeps its size";
    EXPECT_NE(dialog->findButtonValue(UModalDialog::kOkTag), nullptr);
    EXPECT_NE(dialog->findButtonValue(UModalDialog::kCancelTag), nullptr);
    dialog->release();
    controller->release();
}

TEST_F(StandardDialogWindow, withoutAViewOrWithoutWindowsItCancelsUnseen) {
    struct Case {
        const char* name;
        bool hasView;
        bool windows;
    };
    const Case cases[] = {{"no view of the template", false, true}, {"windows off", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UModalDialog::setShowsWindows(c.windows);
        auto* controller = new TemplateController(false, c.hasView);
        user.titles.clear();
        user.action = [](UModalDialog& dialog) { dialog.endDialog(UModalDialog::kOkTag); };
        EXPECT_FALSE(controller->runDialog(0, u"T"));
        EXPECT_TRUE(user.titles.empty());
        controller->release();
    }
}

TEST_F(StandardDialogWindow, theTestHookStillAnswersFirst) {
    auto* controller = new TemplateController;
    UStandardDialog::setHook([](const char8*, FController*, const char16*) { return true; });
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window while a hook answers"; };
    EXPECT_TRUE(controller->runDialog(0, u"T"));
    controller->release();
}

} // namespace

namespace {

// The skin's templates with their button sets, installed for the life of a test.
class DialogButtonsSkin {
public:
    DialogButtonsSkin() : previous(UIWizard::instance()) {
        previous->addRef();
        // The process takes the new manager's reference, and the old one's back at the end.
        UIWizard::setInstance(new UIWizard);
        const std::string text = readSkinFixture("dialogbuttons.xml");
        UIDescriptionReader reader(text.data(), static_cast<int32>(text.size()));
        EXPECT_TRUE(!text.empty() && reader.parse(nullptr)) << "dialogbuttons.xml reads";
        if (UIDescription* description = reader.takeDescription(true)) {
            UIWizard::instance()->setDescription(description);
            description->release();
        }
    }
    ~DialogButtonsSkin() { UIWizard::setInstance(previous); }
    DialogButtonsSkin(const DialogButtonsSkin&) = delete;
    DialogButtonsSkin& operator=(const DialogButtonsSkin&) = delete;

private:
    UIWizard* previous;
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
        std::u16string defaultName, firstName;
        user.action = [&](UModalDialog& dialog) {
            if (UControl* button = dialog.getDefaultButton())
                defaultName = std::u16string(button->getName().text16());
            if (UView* ok = testsupport::findViewNamed(&dialog, c.defaultButton))
                if (UView* row = ok->getParent())
                    firstName = std::u16string(row->getFirstSubView()->getName().text16());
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

TEST_F(StandardDialogWindow, aControllerThatRefusesModalApplyKeepsTheDialogOpenAndUnconfirmed) {
    class Refusing : public SkinTestController {
    public:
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
        press(UKeyCode::kReturn);
        stayedOpen = !dialog.hasEnded();
        press(UKeyCode::kEscape);
    };
    EXPECT_FALSE(UStandardDialog::runDialog("OkCancel", controller, 0, u"T"));
    EXPECT_TRUE(stayedOpen) << "OK refused: the dialog stays";
    EXPECT_EQ(controller->applies, 1);
    controller->release();
}
