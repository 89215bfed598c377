// The number question: shown as a dialog, it answers the number typed, brought into its range, or
// the start value for a text that is no number, and 0 when the user cancels; unattended it answers
// the test answer.
#include "sequencer/ui/dialogs/unumericinput.h"

#include "sequencer/ui/views/utextedit.h"
#include "tests/support/text.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The unattended answer is static and outlives a test, so it is set back to cancel after each one.
class AskInt : public DialogTest {
protected:
    void TearDown() override {
        UNumericInput::setCancel();
        DialogTest::TearDown();
    }
};

TEST_F(AskInt, answersWhatTheUserTypedInTheRange) {
    struct Case {
        const char* name;
        const char16* typed; // null: the field is left as it starts
        uint8 closeKey;
        int32 minimum, maximum;
        int32 answer;
    };
    // A backwards range is put in order first: 16 to 1 counts as 1 to 16, so 20 becomes 16.
    // Cancelling answers 0 even though 0 lies outside the range 1 to 999.
    const Case cases[] = {
        {"the start value confirmed", nullptr, UKeyCode::kReturn, 1, 999, 8},
        {"a number typed", u"12", UKeyCode::kReturn, 1, 999, 12},
        {"above the range", u"5000", UKeyCode::kReturn, 1, 999, 999},
        {"below the range", u"-3", UKeyCode::kEnter, 1, 999, 1},
        {"no number keeps the start value", u"twelve", UKeyCode::kReturn, 1, 999, 8},
        {"a range given backwards", u"20", UKeyCode::kReturn, 16, 1, 16},
        {"cancelled", u"12", UKeyCode::kEscape, 1, 999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string startText;
        // Runs inside askInt, while its modal loop is on, so the captured locals are still alive.
        user.action = [&](UModalDialog& dialog) {
            UView* focus = dialog.getFocusView();
            ASSERT_NE(focus, nullptr);
            ASSERT_TRUE(focus->isTypeOf("UTextEdit"));
            auto* field = static_cast<UTextEdit*>(focus);
            startText = utf8(field->getText());
            if (c.typed) {
                field->takeFocus();
                // Empties the field first, so that the typed digits cannot join the start value 8.
                field->setEditText(u"");
                typeText(c.typed);
            }
            press(c.closeKey);
        };
        EXPECT_EQ(askInt(u"Tracks", u"Number of tracks:", 8, c.minimum, c.maximum), c.answer);
        // The text is empty until the action has read the field, so this also proves that the
        // dialog was shown.
        EXPECT_EQ(startText, "8");
        EXPECT_EQ(desktop->getWindowCount(), 0);
    }
}

TEST_F(AskInt, unattendedTheTestAnswerCounts) {
    UModalDialog::setShowsWindows(false);
    // Fails the test if a modal loop starts all the same.
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window expected"; };
    UNumericInput::setAnswer(true, 300);
    // The test answer is brought into the range like a typed one: 300 becomes 256.
    EXPECT_EQ(askInt(u"Tracks", u"Number:", 8, 1, 256), 256);
    EXPECT_EQ(UNumericInput::getLastTitle(), String(u"Tracks"));
    UNumericInput::setCancel();
    EXPECT_EQ(askInt(u"Tracks", u"Number:", 8, 1, 256), 0);
}

TEST(NumberOfText, takesWholeNumbersOnly) {
    struct Case {
        const char16* text;
        int32 number;
    };
    // Text that is not entirely a whole number gives the fallback 7, so 4.5 is not cut to 4. A
    // number too large for 32 bits still counts as a number and ends at the maximum 100, and -1 is
    // raised to 0.
    const Case cases[] = {{u"42", 42}, {u" 42 ", 42}, {u"42x", 7},           {u"", 7},
                          {u"4.5", 7}, {u"-1", 0},    {u"99999999999", 100}, {u"+3", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(UNumericInput::numberOfText(c.text, 7, 0, 100), c.number) << utf8(ConstString(c.text));
}

} // namespace
