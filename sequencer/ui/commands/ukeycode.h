// `UKeyCode`: one key stroke as the views, menus and commands see it: the character typed, the
// program's own virtual key number and the modifier bits held (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
//
// Virtual keys 1 to 71 are the named keys; a letter or digit key may also be given as its
// upper-case character plus 80 (128 to 137 for "0" to "9", 145 to 170 for "A" to "Z"). The
// mapping from the window system's own key codes lives in the platform layer.
//
// A plain value record, copied freely; main thread like all input. The localized key and
// modifier names are filled once by the start-up procedure "UKeyCode".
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
        kShiftKey = 54,
        kAlt = 56,
        // A letter or digit key is its upper-case character plus this offset.
        kCharacterKeyOffset = 80,
        kDigit0 = 128,
        kDigit9 = 137,
        kLetterA = 145,
        kLetterZ = 170,
    };
    enum Modifier : uint8 { kShift = 1, kAlternate = 2, kControl = 4, kMeta = 8 };

    constexpr UKeyCode() = default;
    constexpr UKeyCode(char16 character, uint8 virtualKey, uint8 modifiers)
        : character(character), virtualKey(virtualKey), modifiers(modifiers) {}

    void set(char16 c, uint8 key, uint8 mods) {
        character = c;
        virtualKey = key;
        modifiers = mods;
    }

    // The packed form: character in bits 0-15, virtual key in 16-23, modifiers in 24-31.
    uint32 toInt() const {
        return uint32(character) | (uint32(virtualKey) << 16) | (uint32(modifiers) << 24);
    }
    void fromInt(uint32 packed) {
        set(static_cast<char16>(packed & 0xffff), static_cast<uint8>((packed >> 16) & 0xff),
            static_cast<uint8>(packed >> 24));
    }

    // Equal when the effective forms agree: a letter, digit or space typed as a character is
    // its virtual key, letter case never matters, and Shift alone on a character without letter
    // case ("%") is part of the character.
    static bool isEqual(const UKeyCode& a, const UKeyCode& b);
    bool isEqual(const UKeyCode& other) const { return isEqual(*this, other); }

    // Brings the stroke into its effective form: the character upper case, or 0 when there is
    // a virtual key; a letter, digit or space gets its virtual key; Shift alone on a character
    // without letter case is dropped.
    void normalize();

    // Replaces out by the stroke's text: the modifier names in the order Ctrl, Meta, Alt, Shift
    // joined by "+", then "+" and the key: its name, or its character in upper case. A stroke of
    // modifiers only has no text unless modifiersOnly asks for just them. localized uses the
    // names of the user's language. Answers out.
    String& toString(String& out, bool localized = false, bool modifiersOnly = false) const;
    // The English name of a virtual key (1 to kKeyNameCount), null outside the table.
    static const char8* getKeyName(int32 virtualKey);
    // The modifier words of English key texts, each with its bit: for every bit first the word
    // written, then the alias that is read as well.
    struct ModifierWord {
        const char8* word;
        uint8 bit;
    };
    static constexpr ModifierWord kModifierWords[] = {
        {"Shift", kShift},     {"Alt", kAlternate}, {"Option", kAlternate}, {"Ctrl", kControl},
        {"Command", kControl}, {"Meta", kMeta},     {"Control", kMeta},
    };
    // The English word written for one modifier bit, null for anything else.
    static const char8* getModifierWord(uint8 modifier);
    static constexpr int32 kKeyNameCount = 71;
    // Sets the stroke from its text. English: every modifier word found anywhere in it ("Shift"
    // 1, "Alt" or "Option" 2, "Ctrl" or "Command" 4, "Meta" or "Control" 8); localized: every
    // localized modifier name. Then the key after the last "+" (a text ending in "++" has the
    // key "+"): a key name of the table, else a single character (a letter or digit also gives
    // its virtual key, a space key 7). A text without "+" is the key alone, without modifiers.
    // Null or empty text, and a key part that is neither, leave no key.
    void fromString(const char16* text, bool localized = false);

    // Neither a character nor a virtual key.
    bool isEmpty() const { return character == 0 && virtualKey == 0; }

    // Fills the localized key and modifier names: each English name followed by "[Key]" is
    // translated, and a "[Key]" after the first character of the answer is cut off with all
    // that follows. Null translates with the program's translator. The start-up procedure
    // "UKeyCode" calls it; tests call it with a translation of their own.
    using Translate = const char16* (*)(const char16* key);
    static void fillLocalizedNames(Translate translate = nullptr);
    // The localized name of a virtual key 1 to kKeyNameCount, or of a single modifier bit;
    // empty until the names are filled.
    static const String& getLocalizedKeyName(int32 virtualKey);
    static const String& getLocalizedModifierName(uint8 modifier);

    char16 character = 0;
    uint8 virtualKey = 0;
    uint8 modifiers = 0;
};
