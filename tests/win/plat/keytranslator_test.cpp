#include "sequencer/win/plat/keytranslator.h"
#include "sequencer/win/plat/virtualkeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace plat;

namespace {

// evdev key codes, as the X server and xkbcommon number the keys of a pc105 keyboard.
enum : uint32 {
    kEscape = 9,
    kDigit1 = 10,
    kMinusKey = 20,
    kAcuteKey = 21, // the key left of Backspace; a dead acute on German keyboards
    kE = 26,
    kReturn = 36,
    kControlL = 37,
    kA = 38,
    kSemicolon = 47,
    kShiftL = 50,
    kC = 54,
    kShiftR = 62,
    kAltL = 64,
    kSpace = 65,
    kCapsLock = 66,
    kF1 = 67,
    kNumLock = 77,
    kKeypad7 = 79,
    kKeypadEnter = 104,
    kControlR = 105,
    kKeypadDivide = 106,
    kAltR = 108,
    kHome = 110,
    kUp = 111,
    kDelete = 119,
    kVolumeDown = 122,
    kSuperL = 133,
    kMenu = 135,
    kPlay = 172,
};

std::unique_ptr<KeyTranslator> make(const char* layout, const char* variant = "") {
    auto translator = KeyTranslator::fromNames(layout, variant);
    EXPECT_TRUE(translator) << "xkbcommon could not build the layout " << layout;
    return translator;
}

void tap(KeyTranslator& t, uint32 keycode) {
    t.keyEvent(keycode, true);
    t.keyEvent(keycode, false);
}

struct State {
    uint8 keys[256] = {};
    State& down(uint32 vk) {
        keys[vk] |= 0x80;
        return *this;
    }
    State& locked(uint32 vk) {
        keys[vk] |= 0x01;
        return *this;
    }
};

std::u16string translatorText(KeyTranslator& t, uint32 keycode, const State& state, int32* count = nullptr,
                              uint32 flags = 0) {
    char16 out[8] = {};
    const int32 n = t.toUnicode(t.virtualKey(keycode).vk, keycode - 8, state.keys, out, 8, flags);
    if (count) *count = n;
    return std::u16string(out, n < 0 ? 1 : n);
}

} // namespace

TEST(KeyTranslator, mapsKeysToWindowsVirtualKeysAndExtendedBit) {
    auto t = make("us");
    ASSERT_TRUE(t);
    struct Case {
        uint32 keycode;
        uint32 vk;
        bool extended;
    };
    const Case cases[] = {
        {kA, 'A', false},
        {kDigit1, '1', false},
        {kEscape, VK_ESCAPE, false},
        {kSpace, VK_SPACE, false},
        {kReturn, VK_RETURN, false},
        {kKeypadEnter, VK_RETURN, true},
        {kKeypadDivide, VK_DIVIDE, true},
        {kHome, VK_HOME, true},
        {kUp, VK_UP, true},
        {kDelete, VK_DELETE, true},
        {kKeypad7, VK_HOME, false}, // NumLock is off: the keypad's navigation half, not extended
        {kControlL, VK_CONTROL, false},
        {kControlR, VK_CONTROL, true},
        {kAltL, VK_MENU, false},
        {kAltR, VK_MENU, true},
        {kMenu, VK_APPS, true},
        {kSuperL, VK_LWIN, true},
        {kShiftR, VK_SHIFT, false},
        {kCapsLock, VK_CAPITAL, false},
        {kF1, VK_F1, false},
        {kSemicolon, VK_OEM_1, false},
        {kMinusKey, VK_OEM_MINUS, false},
        {kPlay, VK_MEDIA_PLAY_PAUSE, true},
        {kVolumeDown, VK_VOLUME_DOWN, true},
    };
    for (const Case& c : cases) {
        const KeyTranslator::Key key = t->virtualKey(c.keycode);
        EXPECT_EQ(key.vk, c.vk) << "keycode " << c.keycode;
        EXPECT_EQ(key.extended, c.extended) << "keycode " << c.keycode;
    }
}

TEST(KeyTranslator, keypadFollowsNumLock) {
    auto t = make("us");
    ASSERT_TRUE(t);
    State none;
    EXPECT_EQ(t->virtualKey(kKeypad7).vk, static_cast<uint32>(VK_HOME));
    EXPECT_EQ(translatorText(*t, kKeypad7, none), u"");
    tap(*t, kNumLock);
    EXPECT_EQ(t->virtualKey(kKeypad7).vk, static_cast<uint32>(VK_NUMPAD0 + 7));
    EXPECT_EQ(translatorText(*t, kKeypad7, State().locked(VK_NUMLOCK)), u"7");
    uint8 state[256];
    t->keyboardState(state);
    EXPECT_EQ(state[VK_NUMLOCK] & 0x01, 1);
}

TEST(KeyTranslator, typesTextForModifierStates) {
    auto us = make("us");
    auto de = make("de");
    ASSERT_TRUE(us && de);
    struct Case {
        KeyTranslator* translator;
        uint32 keycode;
        State state;
        std::u16string expected;
    };
    const Case cases[] = {
        {us.get(), kA, State(), u"a"},
        {us.get(), kA, State().down(VK_SHIFT), u"A"},
        {us.get(), kA, State().locked(VK_CAPITAL), u"A"},
        {us.get(), kDigit1, State().down(VK_SHIFT), u"!"},
        {us.get(), kC, State().down(VK_CONTROL), std::u16string(1, char16(3))},
        {us.get(), kA, State().down(VK_MENU), u"a"},
        {us.get(), kCapsLock, State(), u""},
        {de.get(), kE, State().down(VK_MENU).down(VK_RMENU), u"\u20AC"},
        {de.get(), kE, State().down(VK_CONTROL).down(VK_MENU), u"\u20AC"},
        {de.get(), kE, State().down(VK_MENU).down(VK_LMENU), u"e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translatorText(*c.translator, c.keycode, c.state), c.expected) << "keycode " << c.keycode;
    }
}

TEST(KeyTranslator, deadKeyComposesWithTheNextKey) {
    auto de = make("de");
    ASSERT_TRUE(de);
    State none;
    int32 count = 0;
    EXPECT_EQ(translatorText(*de, kAcuteKey, none, &count), u"\u00B4");
    EXPECT_EQ(count, -1);
    // Asking with the no-change flag answers without using up the dead key.
    EXPECT_EQ(translatorText(*de, kE, none, &count, 0x4), u"\u00E9");
    EXPECT_EQ(translatorText(*de, kE, none, &count), u"\u00E9");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(translatorText(*de, kE, none), u"e");
    // A key that does not compose gives the accent and then itself.
    translatorText(*de, kAcuteKey, none);
    EXPECT_EQ(translatorText(*de, kDigit1, none, &count), u"\u00B41");
    EXPECT_EQ(count, 2);
}

TEST(KeyTranslator, controlShortcutsKeepTheirLatinKeyInCyrillic) {
    auto t = make("us,ru");
    ASSERT_TRUE(t);
    t->setServerState(1u << 13); // the second layout group is active
    EXPECT_EQ(t->virtualKey(kC).vk, static_cast<uint32>('C'));
    EXPECT_EQ(translatorText(*t, kC, State()), u"\u0441");
    t->setServerState(0);
    EXPECT_EQ(translatorText(*t, kC, State()), u"c");
}

TEST(KeyTranslator, keyStateTracksBothSidesAndToggles) {
    auto t = make("us");
    ASSERT_TRUE(t);
    t->keyEvent(kShiftL, true);
    t->keyEvent(kShiftR, true);
    t->keyEvent(kShiftL, false);
    EXPECT_TRUE(t->keyDown(VK_SHIFT));
    EXPECT_TRUE(t->keyDown(VK_RSHIFT));
    EXPECT_FALSE(t->keyDown(VK_LSHIFT));
    t->keyEvent(kShiftR, false);
    EXPECT_FALSE(t->keyDown(VK_SHIFT));
    t->keyEvent(kAltR, true);
    EXPECT_TRUE(t->keyDown(VK_MENU));
    EXPECT_TRUE(t->keyDown(VK_RMENU));
    t->keyEvent(kAltR, false);
    tap(*t, kCapsLock);
    uint8 state[256];
    t->keyboardState(state);
    EXPECT_EQ(state[VK_CAPITAL], 0x01);
    EXPECT_EQ(translatorText(*t, kA, State().locked(VK_CAPITAL)), u"A");
    tap(*t, kCapsLock);
    t->keyboardState(state);
    EXPECT_EQ(state[VK_CAPITAL] & 0x01, 0);
}

TEST(KeyTranslator, buildsKeyMessageLParam) {
    struct Case {
        uint32 keycode;
        bool extended, alt, wasDown, release;
        uint32 expected;
    };
    const Case cases[] = {
        {kA, false, false, false, false, 0x001E0001u},
        {kA, false, false, true, false, 0x401E0001u}, // auto-repeat
        {kA, false, false, true, true, 0xC01E0001u},  // release
        {kHome, true, false, false, false, 0x01660001u},
        {kF1, false, true, false, false, 0x203B0001u}, // with Alt held
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            static_cast<uint32>(KeyTranslator::keyLParam(c.keycode, c.extended, c.alt, c.wasDown, c.release)),
            c.expected)
            << "keycode " << c.keycode;
    }
}

TEST(KeyTranslator, scanCodesAndCharactersFindTheirKeys) {
    auto t = make("us");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->vkFromScan(kA - 8), static_cast<uint32>('A'));
    EXPECT_EQ(t->vkKeyScan(u'a'), 'A');
    EXPECT_EQ(t->vkKeyScan(u'A'), 'A' | 0x100);
    EXPECT_EQ(t->vkKeyScan(u'!'), '1' | 0x100);
    EXPECT_EQ(t->vkKeyScan(u'\u20AC'), -1);
    auto de = make("de");
    ASSERT_TRUE(de);
    EXPECT_EQ(de->vkKeyScan(u'\u20AC'), 'E' | 0x600); // AltGr = Ctrl+Alt
}

TEST(KeyTranslator, freeFunctionsUseTheCurrentTranslator) {
    KeyTranslator::setCurrent(nullptr);
    uint8 state[256];
    std::memset(state, 0xFF, sizeof state);
    keyboardState(state);
    EXPECT_EQ(state[VK_SHIFT], 0);
    EXPECT_EQ(vkKeyScan(u'a'), -1);
    KeyTranslator::setCurrent(make("us"));
    ASSERT_TRUE(KeyTranslator::current());
    KeyTranslator::current()->keyEvent(kControlL, true);
    EXPECT_TRUE(keyDown(VK_CONTROL));
    EXPECT_EQ(vkFromScan(kC - 8), static_cast<uint32>('C'));
    KeyTranslator::setCurrent(nullptr);
    EXPECT_FALSE(keyDown(VK_CONTROL));
}
