#include "sequencer/ui/commands/ukeycode.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8 kShiftBit = UKeyCode::kShift;
constexpr uint8 kCtrlBit = UKeyCode::kControl;

} // namespace

TEST(UKeyCode, isEqualComparesTheEffectiveForms) {
    struct Case {
        UKeyCode a;
        UKeyCode b;
        bool equal;
    };
    const Case cases[] = {
        {{u's', 0, kCtrlBit}, {u'S', 0, kCtrlBit}, true},
        {{u'\u00e4', 0, 0}, {u'\u00c4', 0, 0}, true},
        {{u's', 0, kCtrlBit}, {u's', 0, kCtrlBit | kShiftBit}, false},
        {{0, UKeyCode::kPageUp, 0}, {0, UKeyCode::kPageUp, 0}, true},
        {{0, UKeyCode::kPageUp, 0}, {0, UKeyCode::kPageDown, 0}, false},
        {{u'1', 0, 0}, {u'!', 0, 0}, false},
        // A letter, digit or space typed is its virtual key.
        {{u'a', 0, 0}, {0, UKeyCode::kLetterA, 0}, true},
        {{u'0', 0, kCtrlBit}, {0, UKeyCode::kDigit0, kCtrlBit}, true},
        {{u' ', 0, 0}, {0, UKeyCode::kSpace, 0}, true},
        {{u'a', 0, 0}, {0, UKeyCode::kLetterA + 1, 0}, false},
        // A character beside a virtual key does not count.
        {{u'x', UKeyCode::kTab, 0}, {0, UKeyCode::kTab, 0}, true},
        // Shift alone belongs to a character without letter case, never to a letter or digit.
        {{u'%', 0, kShiftBit}, {u'%', 0, 0}, true},
        {{u'%', 0, kShiftBit | kCtrlBit}, {u'%', 0, kCtrlBit}, false},
        {{u'a', 0, kShiftBit}, {u'a', 0, 0}, false},
        {{u'1', 0, kShiftBit}, {u'1', 0, 0}, false},
        {{0, UKeyCode::kF1, kShiftBit}, {0, UKeyCode::kF1, 0}, false},
        {{0, 0, kShiftBit}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UKeyCode::isEqual(c.a, c.b), c.equal) << int(c.a.character) << " " << int(c.b.character);
        EXPECT_EQ(c.b.isEqual(c.a), c.equal);
    }
    EXPECT_TRUE(UKeyCode().isEmpty());
    EXPECT_FALSE(UKeyCode(0, UKeyCode::kTab, 0).isEmpty());
}

TEST(UKeyCode, normalizeGivesTheEffectiveForm) {
    struct Case {
        UKeyCode in;
        UKeyCode out;
    };
    const Case cases[] = {
        {{u'a', 0, kCtrlBit}, {0, UKeyCode::kLetterA, kCtrlBit}},
        {{u'7', 0, 0}, {0, 135, 0}},
        {{u' ', 0, kShiftBit}, {0, UKeyCode::kSpace, kShiftBit}},
        {{u'x', UKeyCode::kReturn, 0}, {0, UKeyCode::kReturn, 0}},
        {{u'\u00e4', 0, 0}, {u'\u00c4', 0, 0}},
        {{u'%', 0, kShiftBit}, {u'%', 0, 0}},
        {{u'%', 0, kShiftBit | kCtrlBit}, {u'%', 0, kShiftBit | kCtrlBit}},
        {{0, 0, kShiftBit}, {0, 0, kShiftBit}},
    };
    for (const Case& c : cases) {
        UKeyCode key = c.in;
        key.normalize();
        EXPECT_EQ(key.character, c.out.character) << int(c.in.character);
        EXPECT_EQ(key.virtualKey, c.out.virtualKey) << int(c.in.character);
        EXPECT_EQ(key.modifiers, c.out.modifiers) << int(c.in.character);
    }
}

TEST(UKeyCode, packsCharacterKeyAndModifiersIntoOneNumber) {
    struct Case {
        UKeyCode key;
        uint32 packed;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0u},
        {{u'A', 0, 0}, 0x00000041u},
        {{0, UKeyCode::kF1, kCtrlBit | kShiftBit}, 0x05280000u},
        {{u'\uffff', 255, 255}, 0xffffffffu},
        {{u'+', 0, 8}, 0x0800002bu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key.toInt(), c.packed);
        UKeyCode back(1, 2, 3);
        back.fromInt(c.packed);
        EXPECT_EQ(back.character, c.key.character);
        EXPECT_EQ(back.virtualKey, c.key.virtualKey);
        EXPECT_EQ(back.modifiers, c.key.modifiers);
    }
    UKeyCode key;
    key.set(u'q', 3, 9);
    EXPECT_EQ(key.toInt(), 0x09030071u);
}
