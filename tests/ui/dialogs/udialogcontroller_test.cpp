// The least dialog forms: a dialog controller's modal run answered by the standard dialog's test
// hook (cancel when unattended), its close from a reaction, and the numeric pop-up's answer.
#include "sequencer/ui/dialogs/udialogcontroller.h"

#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"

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
        EXPECT_EQ(dialog->runDialog(0x2000, u"Title", u"data"), c.expected);
        EXPECT_EQ(UStandardDialog::countRuns(), runs + 1);
        EXPECT_STREQ(UStandardDialog::getLastTemplateName(), "Template");
        EXPECT_FALSE(dialog->isRunning());
        EXPECT_EQ(dialog->getWindowFlags(), 0x2000u);
        EXPECT_EQ(dialog->getTitle(), String(u"Title"));
        EXPECT_EQ(dialog->getDataText(), String(u"data"));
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
        int32 typed, minimum, maximum;
        bool answer;
        int32 value;
    };
    const Case cases[] = {
        {false, 7, 1, 2500, false, 42},                                 // cancelled: the value stays
        {true, 7, 1, 2500, true, 7},       {true, 0, 1, 2500, true, 1}, // brought into the range
        {true, 9000, 1, 2500, true, 2500}, {true, 5, 10, 1, true, 5},   // a range given backwards
    };
    for (const Case& c : cases) {
        UNumericInput::setAnswer(c.confirmed, c.typed);
        const int32 asked = UNumericInput::countAsked();
        int32 value = 42;
        EXPECT_EQ(askNumberPopup(value, u"To Marker", c.minimum, c.maximum), c.answer);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(UNumericInput::countAsked(), asked + 1);
        EXPECT_EQ(UNumericInput::getLastTitle(), String(u"To Marker"));
    }
    // Unattended the pop-up is cancelled.
    UNumericInput::setCancel();
    int32 value = 3;
    EXPECT_FALSE(askNumberPopup(value, u"Bar"));
    EXPECT_EQ(value, 3);
}

} // namespace
