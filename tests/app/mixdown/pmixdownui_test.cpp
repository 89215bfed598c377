// The mixdown's options dialog headless: the template "RLAudioMixdown" runs over the option
// values themselves, so that what the user checks there is what the export reads.
#include "sequencer/app/mixdown/pmixdownui.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Clears the static dialog hook after each test, because the hook installed by a test captures
// that test's locals by reference and would dangle once the test returns.
class MixdownWindows : public ::testing::Test {
protected:
    void TearDown() override { UStandardDialog::setHook({}); }
};

TEST_F(MixdownWindows, theDialogRunsTheTemplateOverTheOptionValues) {
    // Both answers expect exportMP3 to read 1: the dialog edits the caller's container directly,
    // so cancelling changes only the returned bool and does not roll the value back.
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "cancelled");
        auto* options = new UValueContainer;
        options->addBoolValue(nullptr, 3, "exportMP3");
        std::string shownTemplate;
        UStandardDialog::setHook([&](const char8* templateName, FController* controller, const char16*) {
            shownTemplate = templateName ? templateName : "";
            // The type check guards the static_cast; a null or different controller is skipped and
            // leaves the value unset.
            if (auto* values = controller && controller->isTypeOf("UValueContainer")
                                   ? static_cast<UValueContainer*>(controller)
                                   : nullptr)
                values->setValueNotify("exportMP3", 1);
            return confirmed;
        });
        PMixdownUI windows;
        EXPECT_EQ(windows.runMixdownDialog(*options), confirmed);
        EXPECT_EQ(shownTemplate, PMixdownUI::kTemplateName);
        EXPECT_EQ(options->getIntValue("exportMP3"), 1) << "the user's check reached the values";
        // Released only after the last read. The checks above are EXPECTs, so a failed one still
        // reaches this line.
        options->release();
    }
}

} // namespace
