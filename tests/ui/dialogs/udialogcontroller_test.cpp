// The least dialog forms: a dialog controller's modal run answered by the standard dialog's test
// hook (cancel when unattended), its close from a reaction, its template in the current skin
// manager, controls found by tag, and the numeric pop-up's answer.
#include "sequencer/ui/dialogs/udialogcontroller.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uview.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A controller with one condition, as a template asks it.
class SkippingController : public UDialogController {
public:
    SkippingController() : UDialogController("Skipping") {}
    bool checkCondition(const char8* name) override { return std::string(name) == "skipAddStandardButtons"; }
};

class DialogHook : public ::testing::Test {
protected:
    void TearDown() override {
        UStandardDialog::setHook(nullptr);
        UNumericInput::setCancel();
    }
};

TEST_F(DialogHook, runsAreAnsweredByTheHookAndCancelledWithoutOne) {
    struct Case {
        const char* name;
        bool hooked;
        bool hookAnswer;
        int closeWith; // -1: no close, 0: cancel, 1: confirm
        bool expected;
    };
    const Case cases[] = {
        {"unattended dialogs are cancelled", false, false, -1, false},
        {"the hook confirms", true, true, -1, true},
        {"the hook cancels", true, false, -1, false},
        {"a reaction that closes with OK decides", true, false, 1, true},
        {"a reaction that closes with Cancel decides", true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new UDialogController("Template");
        const int32 runs = UStandardDialog::countRuns();
        int32 references = 0;
        if (c.hooked) {
            UStandardDialog::setHook([&](const char8* name, FController* controller, const char16* title) {
                EXPECT_STREQ(name, "Template");
                EXPECT_EQ(controller, dialog);
                EXPECT_EQ(std::u16string(title), u"Title");
                EXPECT_TRUE(dialog->isRunning());
                // A second run while the first one runs is refused.
                EXPECT_FALSE(dialog->runDialog(0, u"Again"));
                // The run holds a reference of its own.
                controller->addRef();
                references = int32(controller->release());
                if (c.closeWith >= 0) dialog->closeDialog(c.closeWith == 1);
                return c.hookAnswer;
            });
        } else {
            UStandardDialog::setHook(nullptr);
        }
        EXPECT_EQ(dialog->runDialog(0x2000, u"Title", "Layout"), c.expected);
        EXPECT_EQ(UStandardDialog::countRuns(), runs + 1);
        EXPECT_STREQ(UStandardDialog::getLastTemplateName(), "Template");
        EXPECT_FALSE(dialog->isRunning());
        EXPECT_EQ(dialog->getWindowFlags(), 0x2000u);
        EXPECT_EQ(dialog->getTitle(), String(u"Title"));
        EXPECT_EQ(dialog->getLayoutName(), String("Layout"));
        if (c.hooked) {
            EXPECT_EQ(references, 2);
        }
        dialog->release();
    }
}

TEST_F(DialogHook, refusesRunsWithoutTemplateOrController) {
    bool asked = false;
    UStandardDialog::setHook([&](const char8*, FController*, const char16*) { return asked = true; });
    auto* nameless = new UDialogController;
    EXPECT_FALSE(nameless->runDialog(0, u"Title"));
    EXPECT_FALSE(UStandardDialog::runDialog("Template", nullptr, 0, u"Title"));
    EXPECT_FALSE(asked);
    // A close outside a run changes nothing.
    nameless->closeDialog(true);
    EXPECT_FALSE(nameless->isCloseRequested());
    nameless->release();
}

TEST_F(DialogHook, standardButtonsUnlessTheControllerSkipsThem) {
    auto* plain = new UDialogController("Plain");
    auto* skipping = new SkippingController;
    EXPECT_TRUE(UStandardDialog::addsStandardButtons(plain));
    EXPECT_FALSE(UStandardDialog::addsStandardButtons(skipping));
    EXPECT_STREQ(skipping->getClassName(), "UDialogController");
    plain->release();
    skipping->release();
}

TEST_F(DialogHook, numericPopupAnswersTheTestAnswerInItsRange) {
    struct Case {
        bool confirmed;
        int32 typed, flags;
        bool answer;
        int32 value;
    };
    const Case cases[] = {
        {false, 7, UPopupInput::kZeroIsNoNumber, false, 42}, // cancelled: the value stays
        {true, 7, UPopupInput::kZeroIsNoNumber, true, 7},
        {true, 0, UPopupInput::kZeroIsNoNumber, false, 42}, // zero is no number
        {true, 0, 0, true, 0},
        {true, -5, 0, true, 0}, // brought into the range 0..2147483647
    };
    for (const Case& c : cases) {
        UNumericInput::setAnswer(c.confirmed, c.typed);
        const int32 asked = UNumericInput::countAsked();
        int32 value = 42;
        EXPECT_EQ(UPopupInput::numberInput(value, u"To Marker", c.flags, UPopupInput::kFirstTimeout,
                                           UPopupInput::kKeyTimeout),
                  c.answer);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(UNumericInput::countAsked(), asked + 1);
        EXPECT_EQ(UNumericInput::getLastTitle(), String(u"To Marker"));
    }
    // Unattended the pop-up is cancelled.
    UNumericInput::setCancel();
    int32 value = 3;
    EXPECT_FALSE(UPopupInput::numberInput(value, u"Bar", UPopupInput::kZeroIsNoNumber,
                                          UPopupInput::kFirstTimeout, UPopupInput::kKeyTimeout));
    EXPECT_EQ(value, 3);
}

} // namespace

TEST_F(DialogHook, closeWithTheOkTagConfirmsAndAnyOtherResultCancels) {
    struct Case {
        int32 result;
        bool expected;
    };
    const Case cases[] = {
        {UModalDialog::kOkTag, true}, {UModalDialog::kCancelTag, false}, {0, false}, {7, false}};
    for (const Case& c : cases) {
        auto dialog = SharedPtr<UDialogController>::adopt(new UDialogController("Template"));
        EXPECT_TRUE(dialog->canClose());
        UStandardDialog::setHook([&](const char8*, FController*, const char16*) {
            dialog->close(c.result);
            return !c.expected;
        });
        EXPECT_EQ(dialog->runDialog(0, u"Title"), c.expected) << c.result;
    }
}

TEST(DialogControllerTemplate, theTemplateIsFoundAndBuiltInTheCurrentSkinManagerAndControlsByTag) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    auto* description = new UIDescription;
    wizard->setDescription(description);
    description->release();
    auto* page = new UITemplateElement;
    page->setName("Settings");
    page->setSizeRect(FRect(0, 0, 120, 40));
    description->addTemplate(page);
    UIWizard* previous = UIWizard::setCurrent(wizard.get());
    auto known = SharedPtr<UDialogController>::adopt(new UDialogController("Settings"));
    auto unknown = SharedPtr<UDialogController>::adopt(new UDialogController("Missing"));
    EXPECT_EQ(known->findTemplate(), page);
    EXPECT_EQ(unknown->findTemplate(), nullptr);
    auto built = SharedPtr<UView>::adopt(known->createView());
    ASSERT_NE(built.get(), nullptr);
    EXPECT_EQ(built->getFrameRect().rect.getWidth(), 120);
    EXPECT_EQ(unknown->createView(), nullptr);
    UIWizard::setCurrent(previous);

    // Depth first, in subview order: the nested match ahead of a later sibling's.
    auto root = SharedPtr<UView>::adopt(new UView(URect(FRect(0, 0, 100, 100)), nullptr));
    auto* group = new UView(URect(FRect(0, 0, 50, 50)), nullptr);
    auto* nested = new UControl(URect(FRect(0, 0, 10, 10)), nullptr, nullptr, 0);
    nested->setTag(5);
    auto* later = new UControl(URect(FRect(60, 0, 70, 10)), nullptr, nullptr, 0);
    later->setTag(5);
    auto* other = new UControl(URect(FRect(80, 0, 90, 10)), nullptr, nullptr, 0);
    other->setTag(6);
    ASSERT_TRUE(group->addSubView(nested));
    ASSERT_TRUE(root->addSubView(group));
    ASSERT_TRUE(root->addSubView(later));
    ASSERT_TRUE(root->addSubView(other));
    EXPECT_EQ(UDialogController::findControlByTag(root.get(), 5), nested);
    EXPECT_EQ(UDialogController::findControlByTag(root.get(), 6), other);
    EXPECT_EQ(UDialogController::findControlByTag(root.get(), 9), nullptr);
    EXPECT_EQ(UDialogController::findControlByTag(nullptr, 5), nullptr);
}
