// The number pop-up's keys and timer: digits build the number, Backspace takes one away, Return
// and the pause confirm, Escape cancels; the pause after a digit is the key timeout.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using PopupNumberInput = DialogTest;

// Makes a key that carries just a character. The key pad digits in the cases below take the other
// way in, with a key code and no character, and both must count as digits.
UKeyCode digitKey(char16 digit) {
    return UKeyCode(digit, 0, 0);
}
const UKeyCode kBackspaceKey(0, UKeyCode::kBackspace, 0);
const UKeyCode kReturnKey(0, UKeyCode::kReturn, 0);
const UKeyCode kEscapeKey(0, UKeyCode::kEscape, 0);

// Delivers the timer's message by hand, so that the pause is over at once and no test has to wait
// for it.
void tick(UPopupInput::NumberInput& input) {
    FMessage message(UTimer::kTimerMessage);
    input.handleMessage(&message);
}

} // namespace

TEST_F(PopupNumberInput, keysBuildTheNumberAndReturnThePauseOrEscapeEndIt) {
    struct Case {
        const char* name;
        int32 flags;
        std::vector<UKeyCode> keys;
        bool pause; // the timer ends it after the keys
        int32 number;
        // Ended and confirmed are separate answers: an input that ended without being confirmed
        // was cancelled or held no number.
        bool ended;
        bool confirmed;
    };
    const int32 zeroIsNone = UPopupInput::kZeroIsNoNumber;
    // In the first case the number runs 1, 12, 1, 15. After Escape the 9 can still be read, so a
    // caller has to ask isConfirmed before using the number. Nine nines still fit an int32; the
    // tenth would make 9999999999, above 2147483647, so the number stays at that limit and the
    // input goes on.
    const Case cases[] = {
        {"1, 2, Backspace, 5 and the pause",
         zeroIsNone,
         {digitKey(u'1'), digitKey(u'2'), kBackspaceKey, digitKey(u'5')},
         true,
         15,
         true,
         true},
        {"key pad digits and Return",
         zeroIsNone,
         {UKeyCode(0, UKeyCode::kPad0 + 4, 0), UKeyCode(0, UKeyCode::kPad0 + 2, 0), kReturnKey},
         false,
         42,
         true,
         true},
        {"a leading zero is replaced", zeroIsNone, {digitKey(u'0'), digitKey(u'7')}, false, 7, false, false},
        {"0 and Return is no number", zeroIsNone, {digitKey(u'0'), kReturnKey}, false, 0, true, false},
        {"0 and Return without the flag is 0", 0, {digitKey(u'0'), kReturnKey}, false, 0, true, true},
        {"the pause without a key is no number", zeroIsNone, {}, true, 0, true, false},
        {"Backspace down to nothing",
         zeroIsNone,
         {digitKey(u'3'), kBackspaceKey, kBackspaceKey},
         true,
         0,
         true,
         false},
        {"Escape cancels a number", zeroIsNone, {digitKey(u'9'), kEscapeKey}, false, 9, true, false},
        {"twelve digits stay at the largest number", zeroIsNone, std::vector<UKeyCode>(12, digitKey(u'9')),
         false, std::numeric_limits<int32>::max(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = SharedPtr<UPopupInput::NumberInput>::adopt(
            new UPopupInput::NumberInput(c.flags, UPopupInput::kFirstTimeout, UPopupInput::kKeyTimeout));
        // Each key in the table must be reported as taken, even a Backspace with nothing left to
        // remove and a digit that no longer fits.
        for (const UKeyCode& key : c.keys) EXPECT_TRUE(input->onKey(key));
        // The pause comes after the keys, since it ends the input and an ended input takes no
        // more.
        if (c.pause) tick(*input);
        EXPECT_EQ(input->getNumber(), c.number);
        EXPECT_EQ(input->hasEnded(), c.ended);
        EXPECT_EQ(input->isConfirmed(), c.confirmed);
    }
}

TEST_F(PopupNumberInput, aDigitWaitsTheKeyTimeoutAndBackspaceTheFirstOne) {
    auto input = SharedPtr<UPopupInput::NumberInput>::adopt(new UPopupInput::NumberInput(
        UPopupInput::kZeroIsNoNumber, UPopupInput::kFirstTimeout, UPopupInput::kKeyTimeout));
    EXPECT_EQ(input->getTimerInterval(), UPopupInput::kFirstTimeout);
    input->onKey(digitKey(u'4'));
    EXPECT_EQ(input->getTimerInterval(), UPopupInput::kKeyTimeout);
    // With the 4 removed, the wait for a first digit applies again.
    input->onKey(kBackspaceKey);
    EXPECT_EQ(input->getTimerInterval(), UPopupInput::kFirstTimeout);
    input->onKey(digitKey(u'8'));
    EXPECT_FALSE(input->onKey(UKeyCode(u'x', 0, 0))) << "other keys are not taken";
    // Return ends the input, so the 1 sent afterwards is refused and the number stays 8 instead of
    // becoming 81.
    input->onKey(kReturnKey);
    EXPECT_EQ(input->getTimerInterval(), 0) << "the ended input stops its timer";
    EXPECT_FALSE(input->onKey(digitKey(u'1'))) << "an ended input takes no more keys";
    EXPECT_EQ(input->getNumber(), 8);
}

TEST_F(PopupNumberInput, whileItLivesItTakesTheKeysOfTheProgram) {
    // The input is not shown or run here; it only has to exist for the keys to reach it.
    auto input = SharedPtr<UPopupInput::NumberInput>::adopt(new UPopupInput::NumberInput(
        UPopupInput::kZeroIsNoNumber, UPopupInput::kFirstTimeout, UPopupInput::kKeyTimeout));
    // These keys are sent to the program and not to onKey, so the 36 proves that the input picks
    // them up by itself.
    typeText(u"36");
    press(UKeyCode::kReturn);
    EXPECT_EQ(input->getNumber(), 36);
    EXPECT_TRUE(input->isConfirmed());
}
