#include "sequencer/win/events/platformkeys.h"

#include "sequencer/win/plat/virtualkeys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace plat;

TEST(PlatformKeys, KeyCodeOfVirtualKey) {
    struct Case {
        uint32 vk;
        bool extended;
        uint8 code;
    };
    const Case cases[] = {
        {'0', false, 128},        {'9', false, 137},         {'A', false, 145},
        {'Z', true, 170},         {VK_SPACE, false, 7},      {VK_BACK, false, 1},
        {VK_TAB, false, 2},       {VK_RETURN, false, 4},     {VK_RETURN, true, 19},
        {VK_ESCAPE, false, 6},    {VK_HELP, false, 23},      {VK_NUMPAD0, false, 24},
        {VK_NUMPAD9, false, 33},  {VK_INSERT, false, 24},    {VK_INSERT, true, 21},
        {VK_PRIOR, false, 33},    {VK_PRIOR, true, 15},      {VK_CLEAR, false, 29},
        {VK_DELETE, false, 38},   {VK_DELETE, true, 22},     {VK_DECIMAL, false, 38},
        {VK_SUBTRACT, false, 37}, {VK_DIVIDE, true, 39},     {VK_DIVIDE, false, 0},
        {VK_F1, false, 40},       {VK_F1 + 11, false, 51},   {VK_F1 + 12, false, 65},
        {VK_F1 + 18, false, 71},  {VK_F1 + 19, false, 0},    {VK_NUMLOCK, false, 52},
        {VK_SCROLL, false, 53},   {VK_RSHIFT, false, 54},    {VK_RCONTROL, true, 55},
        {VK_LMENU, false, 56},    {VK_MENU, true, 56},       {VK_APPS, true, 58},
        {VK_APPS, false, 0},      {VK_MEDIA_STOP, true, 60}, {VK_VOLUME_DOWN, true, 64},
        {VK_CAPITAL, false, 0},   {VK_OEM_1, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platformkeys::keyCodeFor(c.vk, c.extended), c.code)
            << "vk " << c.vk << " extended " << c.extended;
}

std::set<uint32> held;
bool isHeld(uint32 vk) {
    return held.count(vk) != 0;
}

TEST(PlatformKeys, HeldVirtualKeyOfKeyCode) {
    struct Case {
        uint8 code;
        std::set<uint32> down;
        uint32 vk;
    };
    const Case cases[] = {
        // Character keys need no held key.
        {145, {}, 'A'},
        {128, {}, '0'},
        // The plain table comes first: keypad 0 is the digit key or Insert with NumLock off.
        {24, {VK_INSERT}, VK_INSERT},
        {24, {VK_NUMPAD0, VK_INSERT}, VK_NUMPAD0},
        // Only in the extended table.
        {12, {VK_UP}, VK_UP},
        {54, {VK_RSHIFT}, VK_RSHIFT},
        // Nothing with that number is down.
        {12, {}, 0},
        {0, {VK_SHIFT}, 0},
    };
    for (const Case& c : cases) {
        held = c.down;
        EXPECT_EQ(platformkeys::heldVirtualKeyFor(c.code, isHeld), c.vk) << "code " << int(c.code);
    }
    held.clear();
}

TEST(PlatformKeys, StrokeOfKeyNumberAndTypedCharacter) {
    constexpr uint8 kShift = UKeyCode::kShift, kCtrl = UKeyCode::kControl, kAlt = UKeyCode::kAlternate;
    struct Case {
        uint8 code;
        char16 typed;
        uint8 modifiers;
        UKeyCode stroke;
    };
    const Case cases[] = {
        // Letter and digit keys are character strokes.
        {145, u'a', 0, {u'a', 0, 0}},
        {145, u'A', kShift, {u'A', 0, kShift}},
        {129, u'!', kShift, {u'!', 0, kShift}},
        {129, 0, 0, {u'1', 0, 0}},
        // With Ctrl or Alt the key's own letter or digit, whatever the layout typed.
        {158, u'n', kCtrl, {u'n', 0, kCtrl}},
        {158, u'\u0442', kCtrl, {u'n', 0, kCtrl}},
        {163, u'S', kCtrl | kShift, {u's', 0, kCtrl | kShift}},
        {131, u'#', kCtrl | kShift, {u'3', 0, kCtrl | kShift}},
        {152, u'h', kAlt, {u'h', 0, kAlt}},
        // Named keys keep their number and drop what they type.
        {7, u' ', 0, {0, 7, 0}},
        {4, 13, kCtrl, {0, 4, kCtrl}},
        {34, u'*', 0, {0, 34, 0}},
        {41, 0, 0, {0, 41, 0}},
        // A key without number is its character.
        {0, u',', 0, {u',', 0, 0}},
        {0, u'?', kShift, {u'?', 0, kShift}},
    };
    for (const Case& c : cases) {
        const UKeyCode stroke = platformkeys::strokeFor(c.code, c.typed, c.modifiers);
        EXPECT_EQ(stroke.character, c.stroke.character) << "code " << int(c.code);
        EXPECT_EQ(stroke.virtualKey, c.stroke.virtualKey) << "code " << int(c.code);
        EXPECT_EQ(stroke.modifiers, c.stroke.modifiers) << "code " << int(c.code);
        // A stroke in that form stays as it is.
        const UKeyCode again = platformkeys::strokeFor(stroke.virtualKey, stroke.character, stroke.modifiers);
        EXPECT_EQ(again.character, stroke.character) << "code " << int(c.code);
        EXPECT_EQ(again.virtualKey, stroke.virtualKey) << "code " << int(c.code);
    }
}

} // namespace

// A Shift stroke of a letter or digit key that typed another character has the command table's
// form beside it: the key's own letter or digit with the same modifiers.
TEST(PlatformKeys, TableFormOfAShiftStrokeThatTypedAnotherCharacter) {
    constexpr uint8 kShift = UKeyCode::kShift, kCtrl = UKeyCode::kControl;
    struct Case {
        const char* name;
        uint8 code;
        UKeyCode stroke;
        bool made;
        UKeyCode table;
    };
    const Case cases[] = {
        {"Shift+3 typed #", 131, {u'#', 0, kShift}, true, {u'3', 0, kShift}},
        {"Shift+1 typed !", 129, {u'!', 0, kShift}, true, {u'1', 0, kShift}},
        {"Shift+A typed A: the table's form already", 145, {u'A', 0, kShift}, false, {}},
        {"Shift+N on a Cyrillic layout", 158, {u'\u0422', 0, kShift}, true, {u'n', 0, kShift}},
        {"3 without Shift", 131, {u'3', 0, 0}, false, {}},
        {"Ctrl+Shift+3 is the key's own digit already", 131, {u'3', 0, kCtrl | kShift}, false, {}},
        {"a named key", 7, {0, 7, kShift}, false, {}},
        {"a key without number", 0, {u'?', 0, kShift}, false, {}},
    };
    for (const Case& c : cases) {
        UKeyCode table;
        ASSERT_EQ(platformkeys::tableStrokeFor(c.code, c.stroke, table), c.made) << c.name;
        if (!c.made) continue;
        EXPECT_EQ(table.character, c.table.character) << c.name;
        EXPECT_EQ(table.virtualKey, c.table.virtualKey) << c.name;
        EXPECT_EQ(table.modifiers, c.table.modifiers) << c.name;
    }
}
