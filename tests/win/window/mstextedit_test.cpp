// The edit field as keys reach it: caret moves, selection by Shift, word moves, deletion, the
// maximum length; and what text from outside (a paste, a drop) is turned into before the field
// takes it.
#include "sequencer/win/window/mstextedit.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/win/urect.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A typed key carries a character and no virtual key; namedKey does the reverse. The field has to
// understand both, as the blank from kSpace and the keypad digits show.
UKeyCode typedKey(char16 c, uint8 modifiers = 0) {
    return UKeyCode(c, 0, modifiers);
}
UKeyCode namedKey(uint8 virtualKey, uint8 modifiers = 0) {
    return UKeyCode(0, virtualKey, modifiers);
}

constexpr uint8 kEditShift = UKeyCode::kShift;
constexpr uint8 kEditCtrl = UKeyCode::kControl;

// Gives the text as a std::u16string, so the comparisons are by content and not by pointer.
std::u16string fieldText(const MsTextEdit& field) {
    return field.text();
}

// The anchor is where a selection began and the caret is its moving end; when they are equal
// nothing is selected. The text has 13 characters with words starting at 0, 4 and 8. Two Ctrl+Left
// from the end thus go 13, 8, 4. Shift+Left twice leaves anchor 13 and caret 11, and a plain Left
// then drops the selection at 11 instead of stepping to 10.
TEST(EditField, keysMoveSelectAndDelete) {
    struct Case {
        const char* name;
        std::vector<UKeyCode> keys;
        const char16* text;
        int32 anchor;
        int32 caret;
    };
    // Every case starts from "one two three" with the caret at the end and nothing selected.
    const Case cases[] = {
        {"typing inserts at the caret", {namedKey(UKeyCode::kHome), typedKey(u'X')}, u"Xone two three", 1, 1},
        {"Left and Right step",
         {namedKey(UKeyCode::kLeft), namedKey(UKeyCode::kLeft), namedKey(UKeyCode::kRight)},
         u"one two three",
         12,
         12},
        {"Right stops at the end", {namedKey(UKeyCode::kRight)}, u"one two three", 13, 13},
        {"Shift+Home selects back to the start",
         {namedKey(UKeyCode::kHome, kEditShift)},
         u"one two three",
         13,
         0},
        {"typing replaces the selection",
         {namedKey(UKeyCode::kLeft, kEditCtrl | kEditShift), typedKey(u'4')},
         u"one two 4",
         9,
         9},
        {"Ctrl+Left goes to word starts",
         {namedKey(UKeyCode::kLeft, kEditCtrl), namedKey(UKeyCode::kLeft, kEditCtrl)},
         u"one two three",
         4,
         4},
        {"Ctrl+Right goes to the next word's start",
         {namedKey(UKeyCode::kHome), namedKey(UKeyCode::kRight, kEditCtrl)},
         u"one two three",
         4,
         4},
        {"Shift+Ctrl+Right selects a word with its blank",
         {namedKey(UKeyCode::kHome), namedKey(UKeyCode::kRight, kEditCtrl | kEditShift)},
         u"one two three",
         0,
         4},
        {"Left without Shift ends a selection at its start",
         {namedKey(UKeyCode::kLeft, kEditShift), namedKey(UKeyCode::kLeft, kEditShift),
          namedKey(UKeyCode::kLeft)},
         u"one two three",
         11,
         11},
        {"Backspace removes one character", {namedKey(UKeyCode::kBackspace)}, u"one two thre", 12, 12},
        {"Backspace removes the selection",
         {namedKey(UKeyCode::kLeft, kEditShift), namedKey(UKeyCode::kLeft, kEditShift),
          namedKey(UKeyCode::kBackspace)},
         u"one two thr",
         11,
         11},
        {"Ctrl+Backspace removes the word before",
         {namedKey(UKeyCode::kBackspace, kEditCtrl)},
         u"one two ",
         8,
         8},
        {"Backspace at the start does nothing",
         {namedKey(UKeyCode::kHome), namedKey(UKeyCode::kBackspace)},
         u"one two three",
         0,
         0},
        {"Delete removes after the caret",
         {namedKey(UKeyCode::kHome), namedKey(UKeyCode::kDelete)},
         u"ne two three",
         0,
         0},
        {"Ctrl+Delete removes to the next word",
         {namedKey(UKeyCode::kHome), namedKey(UKeyCode::kDelete, kEditCtrl)},
         u"two three",
         0,
         0},
        {"Delete at the end does nothing", {namedKey(UKeyCode::kDelete)}, u"one two three", 13, 13},
        {"Ctrl+A selects everything", {typedKey(u'a', kEditCtrl)}, u"one two three", 0, 13},
        {"End after Home", {namedKey(UKeyCode::kHome), namedKey(UKeyCode::kEnd)}, u"one two three", 13, 13},
        {"keypad digits type digits",
         {namedKey(UKeyCode::kPad0 + 7), namedKey(UKeyCode::kPadMinus)},
         u"one two three7-",
         15,
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* field = new MsTextEdit;
        // Setting the text leaves the caret at its end, and it does not count as a modification.
        field->setText(u"one two three");
        for (const UKeyCode& k : c.keys) field->keyDown(k);
        EXPECT_EQ(fieldText(*field), std::u16string(c.text));
        EXPECT_EQ(field->getAnchor(), c.anchor);
        EXPECT_EQ(field->getCaret(), c.caret);
        // Only a key that really alters the text marks the field as modified. Caret moves,
        // selections, Backspace at the start and Delete at the end leave it unmodified.
        EXPECT_EQ(field->isModified(), fieldText(*field) != u"one two three");
        field->release();
    }
}

// keyDown returns false for a stroke the field leaves to others, such as a key command or Tab, and
// true for one it keeps, even when that types nothing.
TEST(EditField, commandStrokesGoOnAndOtherStrokesStay) {
    auto* field = new MsTextEdit;
    field->setText(u"abc");
    EXPECT_FALSE(field->keyDown(typedKey(u's', kEditCtrl))) << "a key command";
    EXPECT_FALSE(field->keyDown(typedKey(u'h', UKeyCode::kAlternate)));
    EXPECT_FALSE(field->keyDown(namedKey(UKeyCode::kTab))) << "focus navigation";
    EXPECT_TRUE(field->keyDown(namedKey(41))) << "F2 types nothing but stays";
    // The stroke has no character, so the blank must come from the virtual key.
    EXPECT_TRUE(field->keyDown(namedKey(UKeyCode::kSpace)));
    EXPECT_EQ(fieldText(*field), u"abc ");
    field->release();
}

TEST(EditField, neverHoldsMoreThanItsMaximumLength) {
    auto* field = new MsTextEdit;
    // The limit is set before the text, so the eight characters are cut on the way in.
    field->setMaxLength(5);
    field->setText(u"abcdefgh");
    EXPECT_EQ(fieldText(*field), u"abcde") << "a text set is cut";
    field->keyDown(typedKey(u'x'));
    EXPECT_EQ(fieldText(*field), u"abcde") << "a full field takes no more";
    // Selects "bc". Replacing it leaves three characters, so 5 less 3 gives room for two of the
    // seven pasted ones. They go in at 1, which puts the caret at 3.
    field->setSelection(1, 3);
    const std::string pasted = "1234567";
    field->pasteBytes(std::vector<uint8>(pasted.begin(), pasted.end()));
    EXPECT_EQ(fieldText(*field), u"a12de") << "a paste fills the room the selection leaves";
    EXPECT_EQ(field->getCaret(), 3);
    field->release();
}

TEST(EditField, aLongTextScrollsSoThatTheCaretStaysInTheFrame) {
    auto* field = new MsTextEdit;
    // The field is 60 pixels wide, far too narrow for the text, so it must scroll to show the end.
    // The frame starts at 10 and not at 0 to show that the caret position includes the frame's
    // left edge.
    field->setFrame(URect(FRect(10, 0, 70, 20)));
    field->setMargin(3);
    field->setText(u"the quick brown fox jumps over the lazy dog");
    struct Step {
        const char* name;
        UKeyCode key;
    };
    // The steps run on one field without a reset, so each begins with the scroll offset the last
    // one left. They jump both ways, as the text has to scroll back as well as forward.
    const Step steps[] = {
        {"at the end", namedKey(UKeyCode::kEnd)},
        {"at the start", namedKey(UKeyCode::kHome)},
        {"a word on", namedKey(UKeyCode::kRight, kEditCtrl)},
        {"back at the end", namedKey(UKeyCode::kEnd)},
        {"a word back", namedKey(UKeyCode::kLeft, kEditCtrl)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        field->keyDown(s.key);
        EXPECT_GE(field->getCaretX(), 10);
        EXPECT_LE(field->getCaretX(), 70);
    }
    field->keyDown(namedKey(UKeyCode::kHome));
    // The frame's left edge of 10 plus the margin of 3 gives 13, which holds only if the scroll
    // offset is back to zero.
    EXPECT_EQ(field->getCaretX(), 13) << "the start shows at the margin again";
    field->release();
}

TEST(EditField, theInterfaceSetsAndReadsTextAndSelection) {
    auto* field = new MsTextEdit;
    IPlatformTextEdit* edit = nullptr;
    // The interface pointer carries its own reference, so both it and the field are released at
    // the end.
    ASSERT_EQ(field->queryInterface(IPlatformTextEdit::iid, reinterpret_cast<void**>(&edit)), kResultOk);
    edit->setText(u"Snare");
    String text;
    edit->getText(text);
    EXPECT_EQ(utf8(text), "Snare");
    // An end of -1 stands for the end of the text, which reads back as 5 for "Snare".
    edit->setSelection(1, -1);
    // Both start at -1, a value getSelection does not give here, so the results must have been
    // written by the call.
    int32 start = -1, end = -1;
    EXPECT_TRUE(edit->getSelection(start, end));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 5);
    edit->setSelection(4, 2);
    edit->getSelection(start, end);
    EXPECT_EQ(start, 2) << "a selection made backwards is read from its start";
    EXPECT_EQ(end, 4);
    // A null text is allowed and empties the field.
    edit->setText(nullptr);
    edit->getText(text);
    EXPECT_TRUE(text.isEmpty());
    edit->release();
    field->release();
}

// The room counts UTF-16 units, so a character beyond the BMP takes two: with room for 2, "a"
// leaves one unit and the pair is dropped instead of split. Bad bytes are not replaced one for one
// in each case: the overlong C0 AF gives two replacement characters, while the three bytes of an
// encoded surrogate give one.
TEST(EditField, outsideTextIsCleanedAndCut) {
    struct Case {
        const char* name;
        std::string bytes;
        int32 room;
        std::u16string text;
    };
    // The UTF-8 literal is split before the "e", because a hex escape takes every hex digit that
    // follows and would swallow that letter.
    const Case cases[] = {
        {"plain text", "Kick", 10, u"Kick"},
        {"UTF-8 decoded",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         10, u"Grüße €"},
        {"line breaks and controls become spaces, tab stays", "a\nb\r\x01\tc\x7F", 10, u"a b  \tc "},
        {"C1 controls become spaces, the no-break space after them stays", "x\xC2\x85\xC2\x9F\xC2\xA0y", 10,
         u"x  \u00A0y"},
        {"a stray continuation byte is replaced", "a\x80z", 10, u"a\uFFFDz"},
        {"a truncated sequence is replaced", "a\xE2\x82", 10, u"a\uFFFD"},
        {"an overlong form is replaced", "\xC0\xAF!", 10, u"\uFFFD\uFFFD!"},
        {"an encoded surrogate is replaced", "\xED\xA0\x80.", 10, u"\uFFFD."},
        {"a character beyond the BMP stays whole", "\xF0\x9F\x8E\xB8", 10, u"\U0001F3B8"},
        {"cut to the room", "abcdefgh", 3, u"abc"},
        {"a pair that does not fit is left out whole", "a\xF0\x9F\x8E\xB8", 2, u"a"},
        {"no room", "abc", 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The length is passed along with the bytes, so the end of the text does not depend on a
        // terminator.
        EXPECT_EQ(MsTextEdit::cleanOutsideText(reinterpret_cast<const uint8*>(c.bytes.data()), c.bytes.size(),
                                               c.room),
                  c.text);
    }
}

TEST(EditField, aContrastingBackgroundIsChosenForLightOnLight) {
    auto* field = new MsTextEdit;
    // Colour components have 16 bits here, while getBackgroundColor and getTextColor answer with 8
    // bits each, so 0xFFFF reads back as 0xFF.
    const UColor white(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    const UColor black(0, 0, 0, 0xFFFF);
    field->setColors(black, white);
    EXPECT_EQ(field->getBackgroundColor(), 0xFFFFFFu) << "dark on light stays";
    EXPECT_EQ(field->getTextColor(), 0u);
    // White on 0xF000 grey has almost no contrast, so the requested background is not kept. Just
    // its being dark is checked, not an exact shade.
    field->setColors(white, UColor(0xF000, 0xF000, 0xF000, 0xFFFF));
    EXPECT_FALSE(field->getBackgroundUColor().isLight(0.5f)) << "light on light gets a dark background";
    field->setColors(black, UColor(0x1000, 0x1000, 0x1000, 0xFFFF));
    EXPECT_TRUE(field->getBackgroundUColor().isLight(0.5f)) << "dark on dark gets a light background";
    field->release();
}

} // namespace
