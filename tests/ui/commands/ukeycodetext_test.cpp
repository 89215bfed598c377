// The text of key strokes: modifier names, the key-name table and characters.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <gtest/gtest.h>

#include <string>

TEST(UKeyCodeText, namesModifiersThenTheKey) {
    struct Case {
        UKeyCode key;
        const char8* text;
    };
    const Case cases[] = {
        {{0, 1, 0}, "Backspace"},
        {{0, UKeyCode::kReturn, 0}, "Return"},
        {{0, UKeyCode::kEscape, 0}, "Esc"},
        {{0, 7, 0}, "Space"},
        {{0, 8, 0}, "Next"},
        {{0, UKeyCode::kPageUp, 0}, "PgUp"},
        {{0, UKeyCode::kPageDown, 0}, "PgDown"},
        {{0, UKeyCode::kEnter, 0}, "Enter"},
        {{0, UKeyCode::kDelete, 0}, "Del"},
        {{0, 23, 0}, "Help"},
        {{0, UKeyCode::kPad0, 0}, "Pad0"},
        {{0, UKeyCode::kPad9, 0}, "Pad9"},
        {{0, 34, 0}, "Pad *"},
        {{0, UKeyCode::kPadPlus, 0}, "Pad +"},
        {{0, 36, 0}, "Separator"},
        {{0, UKeyCode::kPadMinus, 0}, "Pad -"},
        {{0, UKeyCode::kPadDecimal, 0}, "Pad ."},
        {{0, 39, 0}, "Pad /"},
        {{0, 40, 0}, "F1"},
        {{0, 51, 0}, "F12"},
        {{0, 52, 0}, "NumLock"},
        {{0, 54, 0}, "Shift"},
        {{0, UKeyCode::kAlt, 0}, "Alt"},
        {{0, 58, 0}, "AppKey"},
        {{0, 62, 0}, "Next"},
        {{0, 64, 0}, "VolDown"},
        {{0, 65, 0}, "F13"},
        {{0, 71, 0}, "F19"},
        {{u's', 0, UKeyCode::kControl}, "Ctrl+S"},
        {{u'z', 0, UKeyCode::kControl | UKeyCode::kShift}, "Shift+Ctrl+Z"},
        {{0, UKeyCode::kLeft, UKeyCode::kAlternate | UKeyCode::kMeta}, "Alt+Meta+Left Arrow"},
        {{u'1', 0, 0}, "1"},
        {{u'a', UKeyCode::kTab, UKeyCode::kShift}, "Shift+Tab"},
        {{0, 0, UKeyCode::kControl}, "Ctrl"},
        {{0, 72, 0}, ""},
        {{0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        String text;
        c.key.toString(text);
        EXPECT_EQ(text, String(c.text)) << int(c.key.virtualKey) << " " << int(c.key.character);
    }
    String appended(u"Key: ");
    UKeyCode(0, UKeyCode::kHome, 0).toString(appended);
    EXPECT_EQ(appended, String(u"Key: Home")) << "the text is appended";
    EXPECT_EQ(UKeyCode::getKeyName(0), nullptr);
    EXPECT_EQ(UKeyCode::getKeyName(UKeyCode::kKeyNameCount + 1), nullptr);
}

TEST(UKeyCodeText, parsesModifiersAndTheKeyAfterTheLastPlus) {
    struct Case {
        const char16* text;
        UKeyCode key;
    };
    const Case cases[] = {
        {u"Ctrl+Shift+A", {u'A', 145, UKeyCode::kControl | UKeyCode::kShift}},
        {u"Ctrl+a", {u'a', 145, UKeyCode::kControl}},
        {u"Ctrl++", {u'+', 0, UKeyCode::kControl}},
        {u"Alt+F1", {0, 40, UKeyCode::kAlternate}},
        {u"Command+Option+7", {u'7', 135, UKeyCode::kControl | UKeyCode::kAlternate}},
        {u"Control+Del", {0, UKeyCode::kDelete, UKeyCode::kMeta}},
        {u"Meta+Space", {u' ', UKeyCode::kSpace, UKeyCode::kMeta}},
        // Without "+" the whole text is the key: "Shift" is the Shift key, not a modifier.
        {u"Shift", {0, 54, 0}},
        {u"Next", {0, 8, 0}},
        {u"x", {u'x', 168, 0}},
        {u"%", {u'%', 0, 0}},
        {u"Ctrl+Nothing", {0, 0, UKeyCode::kControl}},
        {u"not a key", {0, 0, 0}},
        {u"", {0, 0, 0}},
        {nullptr, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        UKeyCode key(u'q', 3, 15);
        key.fromString(c.text);
        const std::string label = c.text ? String(c.text).text8() : "(null)";
        EXPECT_EQ(key.character, c.key.character) << label;
        EXPECT_EQ(key.virtualKey, c.key.virtualKey) << label;
        EXPECT_EQ(key.modifiers, c.key.modifiers) << label;
    }
}
