// The text of key strokes: modifier names, the key-name table and characters, in English and
// in a translation, and the parser that reads them back.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr uint8 kShift = UKeyCode::kShift;
constexpr uint8 kAlt = UKeyCode::kAlternate;
constexpr uint8 kCtrl = UKeyCode::kControl;
constexpr uint8 kMeta = UKeyCode::kMeta;

std::string label(const UKeyCode& key) {
    return std::to_string(key.character) + "/" + std::to_string(key.virtualKey) + "/" +
           std::to_string(key.modifiers);
}

std::string textOf(const UKeyCode& key, bool localized = false, bool modifiersOnly = false) {
    String text;
    key.toString(text, localized, modifiersOnly);
    return text.text8();
}

// A German-like fixture translation: some names translated, one with a note after the marker,
// one whose marker stands first (so it is kept), the rest untranslated.
const char16* fixtureTranslation(const char16* key) {
    const struct {
        const char16* key;
        const char16* text;
    } table[] = {
        {u"Ctrl[Key]", u"Strg[Key] (Steuerung)"},
        {u"Shift[Key]", u"Umschalt"},
        {u"Del[Key]", u"Entf[Key]"},
        {u"Space[Key]", u"Leertaste[Key]"},
        {u"Meta[Key]", u"[Key]Meta"},
        {u"Down Arrow[Key]", u"Pfeil ab[Key]"},
    };
    for (const auto& entry : table)
        if (String(key).compare(ConstString(entry.key)) == 0) return entry.text;
    return key;
}

// Puts the names of the program's (untranslating) translator back after a test.
struct LocalizedNamesFixture {
    explicit LocalizedNamesFixture(UKeyCode::Translate translate) { UKeyCode::fillLocalizedNames(translate); }
    ~LocalizedNamesFixture() { UKeyCode::fillLocalizedNames(); }
};

} // namespace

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
        // Modifiers in the order Ctrl, Meta, Alt, Shift.
        {{u's', 0, kCtrl}, "Ctrl+S"},
        {{0, UKeyCode::kLetterA, kCtrl}, "Ctrl+A"},
        {{u'z', 0, kCtrl | kShift}, "Ctrl+Shift+Z"},
        {{0, 40, kShift | kCtrl}, "Ctrl+Shift+F1"},
        {{0, UKeyCode::kLeft, kAlt | kMeta}, "Meta+Alt+Left Arrow"},
        {{0, UKeyCode::kHome, kShift | kAlt | kCtrl | kMeta}, "Ctrl+Meta+Alt+Shift+Home"},
        {{u',', 0, kAlt}, "Alt+,"},
        // Shift alone on a character without letter case is part of the character.
        {{u'%', 0, kShift}, "%"},
        {{u'%', 0, kShift | kCtrl}, "Ctrl+Shift+%"},
        {{u'a', 0, kShift}, "Shift+A"},
        {{u'1', 0, kShift}, "Shift+1"},
        // Characters with a virtual key are written by it: letters and digits upper case.
        {{u'1', 0, 0}, "1"},
        {{u' ', 0, 0}, "Space"},
        {{0, UKeyCode::kDigit9, 0}, "9"},
        {{0, UKeyCode::kLetterZ, kMeta}, "Meta+Z"},
        {{u'a', UKeyCode::kTab, kShift}, "Shift+Tab"},
        // Modifiers alone, codes without a name and codes from 128 without a letter or digit.
        {{0, 0, kCtrl}, ""},
        {{0, 0, kCtrl | kShift}, ""},
        {{0, 72, 0}, ""},
        {{0, 127, 0}, ""},
        {{0, 138, 0}, ""},
        {{0, 171, 0}, ""},
        {{0, 255, 0}, ""},
        {{0, 0, 0}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(textOf(c.key), c.text) << label(c.key);
    for (int32 key = 72; key <= 127; ++key) EXPECT_EQ(textOf(UKeyCode(0, uint8(key), 0)), "") << key;

    String replaced(u"Key: ");
    UKeyCode(0, UKeyCode::kHome, 0).toString(replaced);
    EXPECT_EQ(replaced, String(u"Home")) << "the text is replaced, not appended";
    EXPECT_EQ(UKeyCode::getKeyName(0), nullptr);
    EXPECT_EQ(UKeyCode::getKeyName(UKeyCode::kKeyNameCount + 1), nullptr);
}

TEST(UKeyCodeText, modifiersOnlyWritesJustTheModifiers) {
    struct Case {
        UKeyCode key;
        const char8* text;
    };
    const Case cases[] = {
        {{0, 0, kCtrl | kShift}, "Ctrl+Shift"},
        {{u'a', 0, kAlt}, "Alt"},
        {{0, UKeyCode::kF1, kMeta | kAlt}, "Meta+Alt"},
        {{0, UKeyCode::kF1, 0}, ""},
        // Shift that belongs to the character is no modifier.
        {{u'%', 0, kShift}, ""},
        {{0, 0, kShift}, "Shift"},
    };
    for (const Case& c : cases) EXPECT_EQ(textOf(c.key, false, true), c.text) << label(c.key);
}

TEST(UKeyCodeText, parsesModifiersAndTheKeyAfterTheLastPlus) {
    struct Case {
        const char16* text;
        UKeyCode key;
    };
    const Case cases[] = {
        {u"Ctrl+Shift+A", {u'A', 145, kCtrl | kShift}},
        {u"Ctrl+a", {u'a', 145, kCtrl}},
        {u"Ctrl++", {u'+', 0, kCtrl}},
        {u"Ctrl+", {u'+', 0, kCtrl}},
        // A text ending in "+" has its key after the "+" before that one.
        {u"Ctrl+Pad +", {0, UKeyCode::kPadPlus, kCtrl}},
        {u"Ctrl+A+", {0, 0, kCtrl}},
        {u"Pad +", {0, UKeyCode::kPadPlus, 0}},
        {u"Alt+F1", {0, 40, kAlt}},
        {u"Command+Option+7", {u'7', 135, kCtrl | kAlt}},
        {u"Control+Del", {0, UKeyCode::kDelete, kMeta}},
        {u"Meta+Space", {u' ', UKeyCode::kSpace, kMeta}},
        {u"Alt+ ", {u' ', UKeyCode::kSpace, kAlt}},
        // Without "+" the whole text is the key: "Shift" is the Shift key, not a modifier.
        {u"Shift", {0, 54, 0}},
        {u"Next", {0, 8, 0}},
        {u"x", {u'x', 168, 0}},
        {u"%", {u'%', 0, 0}},
        // Names are compared with their case.
        {u"Ctrl+home", {0, 0, kCtrl}},
        {u"Ctrl+Nothing", {0, 0, kCtrl}},
        {u"not a key", {0, 0, 0}},
        {u"", {0, 0, 0}},
        {nullptr, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        UKeyCode key(u'q', 3, 15);
        key.fromString(c.text);
        const std::string text = c.text ? String(c.text).text8() : "(null)";
        EXPECT_EQ(key.character, c.key.character) << text;
        EXPECT_EQ(key.virtualKey, c.key.virtualKey) << text;
        EXPECT_EQ(key.modifiers, c.key.modifiers) << text;
    }
}

TEST(UKeyCodeText, everyWrittenTextReadsBackAsTheSameStroke) {
    // The names of modifier keys read back with their own modifier bit, and code 62 shares
    // its name with 8: those strokes are written with no other modifier.
    const auto ambiguous = [](int32 key) { return key == 54 || key == 55 || key == 56 || key == 62; };
    for (uint8 modifiers = 0; modifiers < 16; ++modifiers) {
        for (int32 key = 1; key <= UKeyCode::kKeyNameCount; ++key) {
            if (ambiguous(key) && modifiers != 0) continue;
            if (key == 62) continue;
            const UKeyCode stroke(0, uint8(key), modifiers);
            String text;
            stroke.toString(text);
            UKeyCode back;
            back.fromString(text.text16());
            EXPECT_TRUE(back.isEqual(stroke)) << text.text8() << " " << label(back);
        }
        for (char16 c : std::u16string(u"09AZaz,.%+-/ ")) {
            const UKeyCode stroke(c, 0, modifiers);
            String text;
            stroke.toString(text);
            UKeyCode back;
            back.fromString(text.text16());
            EXPECT_TRUE(back.isEqual(stroke)) << text.text8() << " " << label(back);
        }
    }
}

TEST(UKeyCodeText, localizedNamesComeFromTheTranslation) {
    LocalizedNamesFixture german(&fixtureTranslation);
    EXPECT_EQ(String(UKeyCode::getLocalizedModifierName(kCtrl)).compare(ConstString("Strg")), 0);
    EXPECT_EQ(String(UKeyCode::getLocalizedModifierName(kMeta)).compare(ConstString("[Key]Meta")), 0)
        << "a marker at the first character is not cut off";
    EXPECT_EQ(String(UKeyCode::getLocalizedKeyName(UKeyCode::kHome)).compare(ConstString("Home")), 0)
        << "an untranslated name keeps its English form";

    struct Case {
        UKeyCode key;
        const char8* text;
    };
    const Case written[] = {
        {{0, UKeyCode::kDelete, kCtrl | kShift}, "Strg+Umschalt+Entf"},
        {{u'a', 0, kAlt}, "Alt+A"},
        {{0, UKeyCode::kDown, 0}, "Pfeil ab"},
        {{0, UKeyCode::kSpace, kCtrl}, "Strg+Leertaste"},
        {{0, UKeyCode::kHome, kMeta}, "[Key]Meta+Home"},
    };
    for (const Case& c : written) EXPECT_EQ(textOf(c.key, true), c.text) << label(c.key);
    EXPECT_EQ(textOf(UKeyCode(0, 0, kCtrl | kAlt), true, true), "Strg+Alt");

    struct Parse {
        const char16* text;
        bool localized;
        UKeyCode key;
    };
    const Parse parsed[] = {
        {u"Strg+Entf", true, {0, UKeyCode::kDelete, kCtrl}},
        {u"Strg+Umschalt+a", true, {u'a', UKeyCode::kLetterA, kCtrl | kShift}},
        {u"Strg+Pfeil ab", true, {0, UKeyCode::kDown, kCtrl}},
        // A localized "Space" has no character; English English words are not modifiers here.
        {u"Leertaste", true, {0, UKeyCode::kSpace, 0}},
        {u"Ctrl+Del", true, {0, 0, 0}},
        {u"Strg++", true, {u'+', 0, kCtrl}},
        // The English parser does not know the translation.
        {u"Strg+Entf", false, {0, 0, 0}},
        {u"Ctrl+Del", false, {0, UKeyCode::kDelete, kCtrl}},
    };
    for (const Parse& c : parsed) {
        UKeyCode key;
        key.fromString(c.text, c.localized);
        const std::string text = String(c.text).text8();
        EXPECT_EQ(key.character, c.key.character) << text;
        EXPECT_EQ(key.virtualKey, c.key.virtualKey) << text;
        EXPECT_EQ(key.modifiers, c.key.modifiers) << text;
    }
}
