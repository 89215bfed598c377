// `UKeyCode`: one key stroke as the views, menus and commands see it: the character typed, the
// program's own virtual key number and the modifier bits held (1 Shift, 2 Alt, 4 Control, 8 Meta).
//
// A plain value record, copied freely; main thread like all input.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

class UKeyCode {
public:
    // Virtual key numbers; a stroke that types a character has virtual key 0.
    enum VirtualKey : uint8 {
        kNoKey = 0,
        kBackspace = 1,
        kTab = 2,
        kReturn = 4,
        kEscape = 6,
        kSpace = 7,
        kEnd = 9,
        kHome = 10,
        kLeft = 11,
        kUp = 12,
        kRight = 13,
        kDown = 14,
        kPageUp = 15,
        kPageDown = 16,
        kEnter = 19,
        kDelete = 22,
        kPad0 = 24,
        kPad9 = 33,
        kPadPlus = 35,
        kPadMinus = 37,
        kPadDecimal = 38,
        kF1 = 40, // the help key
        kAlt = 56,
    };
    enum Modifier : uint8 { kShift = 1, kAlternate = 2, kControl = 4, kMeta = 8 };

    constexpr UKeyCode() = default;
    constexpr UKeyCode(char16 character, uint8 virtualKey, uint8 modifiers)
        : character(character), virtualKey(virtualKey), modifiers(modifiers) {}

    // Same virtual key and modifiers, and the same character when letter case is ignored, so
    // that a shortcut "Ctrl+S" matches whether or not Caps Lock is on.
    static bool isEqual(const UKeyCode& a, const UKeyCode& b);
    bool isEqual(const UKeyCode& other) const { return isEqual(*this, other); }

    // Appends the stroke's text: the modifier names ("Shift", "Ctrl", "Alt", "Meta") joined by
    // "+", then the key's name, or its character in upper case. A virtual key outside the name
    // table adds no key name. Answers out.
    String& toString(String& out) const;
    // The name of a virtual key (1 to kKeyNameCount), null outside the table.
    static const char8* getKeyName(int32 virtualKey);
    static constexpr int32 kKeyNameCount = 71;
    // Sets the stroke from its English text: every modifier name found anywhere in it ("Shift"
    // 1, "Alt" or "Option" 2, "Ctrl" or "Command" 4, "Meta" or "Control" 8), then the key after
    // the last "+" (a text ending in "++" has the key "+"): a key name of the table, else a single
    // character (a letter or digit also gives its virtual key, its upper-case code + 80; a space
    // key 7). A text without "+" is the key alone, without modifiers. Null or empty text, and a
    // key part that is neither, leave no key.
    void fromString(const char16* text);

    // Neither a character nor a virtual key.
    bool isEmpty() const { return character == 0 && virtualKey == 0; }

    char16 character = 0;
    uint8 virtualKey = 0;
    uint8 modifiers = 0;
};
