/*
 * Turns X key codes into Windows virtual keys, key states and text by asking xkbcommon about a
 * compiled keymap. A translator keeps two xkb states: the live one holds the present layout group
 * and locks, while the scratch one is overwritten for each question about other modifiers, even in
 * const methods. A key event is resolved to a virtual key first and then recorded in the key
 * table, and the live state moves either with these events or with the bits the server reports.
 * Text is worked out from the key table the caller passes in, with dead keys held back between
 * calls until a composition ends. The free functions at the end forward to the one current
 * translator.
 */
#include "sequencer/win/plat/keytranslator.h"

#include "sequencer/win/plat/virtualkeys.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

// Holds the owning pointer in a function-local static, so it exists from the first call on and
// does not depend on the initialization order of other files.
std::unique_ptr<KeyTranslator>& currentTranslator() {
    static std::unique_ptr<KeyTranslator> translator;
    return translator;
}

// `extended` ends up as bit 24 of a key message's lParam. It tells apart keys that share a virtual
// key: the main Enter and the keypad Enter are both VK_RETURN, but only the keypad one is
// extended.
struct SymKey {
    uint32 sym;
    uint32 vk;
    bool extended;
};

// Keys whose virtual key does not depend on the layout.
const SymKey kSymKeys[] = {
    {XKB_KEY_BackSpace, VK_BACK, false},
    {XKB_KEY_Tab, VK_TAB, false},
    {XKB_KEY_ISO_Left_Tab, VK_TAB, false},
    {XKB_KEY_Clear, VK_CLEAR, false},
    {XKB_KEY_Return, VK_RETURN, false},
    {XKB_KEY_Pause, VK_PAUSE, false},
    {XKB_KEY_Scroll_Lock, VK_SCROLL, false},
    {XKB_KEY_Escape, VK_ESCAPE, false},
    {XKB_KEY_space, VK_SPACE, false},
    {XKB_KEY_Prior, VK_PRIOR, true},
    {XKB_KEY_Next, VK_NEXT, true},
    {XKB_KEY_End, VK_END, true},
    {XKB_KEY_Home, VK_HOME, true},
    {XKB_KEY_Left, VK_LEFT, true},
    {XKB_KEY_Up, VK_UP, true},
    {XKB_KEY_Right, VK_RIGHT, true},
    {XKB_KEY_Down, VK_DOWN, true},
    {XKB_KEY_Select, VK_SELECT, false},
    {XKB_KEY_Print, VK_SNAPSHOT, true},
    {XKB_KEY_Insert, VK_INSERT, true},
    {XKB_KEY_Delete, VK_DELETE, true},
    {XKB_KEY_Help, VK_HELP, false},
    {XKB_KEY_Super_L, VK_LWIN, true},
    {XKB_KEY_Super_R, VK_RWIN, true},
    {XKB_KEY_Menu, VK_APPS, true},
    {XKB_KEY_Num_Lock, VK_NUMLOCK, false},
    {XKB_KEY_Caps_Lock, VK_CAPITAL, false},
    {XKB_KEY_Shift_L, VK_SHIFT, false},
    {XKB_KEY_Shift_R, VK_SHIFT, false},
    {XKB_KEY_Control_L, VK_CONTROL, false},
    {XKB_KEY_Control_R, VK_CONTROL, true},
    {XKB_KEY_Alt_L, VK_MENU, false},
    {XKB_KEY_Meta_L, VK_MENU, false},
    {XKB_KEY_Alt_R, VK_MENU, true},
    {XKB_KEY_Meta_R, VK_MENU, true},
    {XKB_KEY_ISO_Level3_Shift, VK_MENU, true}, // AltGr
    // The keypad: with NumLock off its keys are the navigation keys, but not extended.
    {XKB_KEY_KP_Multiply, VK_MULTIPLY, false},
    {XKB_KEY_KP_Add, VK_ADD, false},
    {XKB_KEY_KP_Separator, VK_SEPARATOR, false},
    {XKB_KEY_KP_Subtract, VK_SUBTRACT, false},
    {XKB_KEY_KP_Decimal, VK_DECIMAL, false},
    {XKB_KEY_KP_Divide, VK_DIVIDE, true},
    {XKB_KEY_KP_Enter, VK_RETURN, true},
    {XKB_KEY_KP_Insert, VK_INSERT, false},
    {XKB_KEY_KP_End, VK_END, false},
    {XKB_KEY_KP_Down, VK_DOWN, false},
    {XKB_KEY_KP_Next, VK_NEXT, false},
    {XKB_KEY_KP_Left, VK_LEFT, false},
    {XKB_KEY_KP_Begin, VK_CLEAR, false},
    {XKB_KEY_KP_Right, VK_RIGHT, false},
    {XKB_KEY_KP_Home, VK_HOME, false},
    {XKB_KEY_KP_Up, VK_UP, false},
    {XKB_KEY_KP_Prior, VK_PRIOR, false},
    {XKB_KEY_KP_Delete, VK_DELETE, false},
    {XKB_KEY_XF86AudioMute, VK_VOLUME_MUTE, true},
    {XKB_KEY_XF86AudioLowerVolume, VK_VOLUME_DOWN, true},
    {XKB_KEY_XF86AudioRaiseVolume, VK_VOLUME_UP, true},
    {XKB_KEY_XF86AudioNext, VK_MEDIA_NEXT_TRACK, true},
    {XKB_KEY_XF86AudioPrev, VK_MEDIA_PREV_TRACK, true},
    {XKB_KEY_XF86AudioStop, VK_MEDIA_STOP, true},
    {XKB_KEY_XF86AudioPlay, VK_MEDIA_PLAY_PAUSE, true},
    {XKB_KEY_XF86AudioPause, VK_MEDIA_PLAY_PAUSE, true},
};

// Punctuation keys by the character they type, as on a US keyboard.
const SymKey kOemSyms[] = {
    {XKB_KEY_semicolon, VK_OEM_1, false},   {XKB_KEY_colon, VK_OEM_1, false},
    {XKB_KEY_equal, VK_OEM_PLUS, false},    {XKB_KEY_plus, VK_OEM_PLUS, false},
    {XKB_KEY_comma, VK_OEM_COMMA, false},   {XKB_KEY_minus, VK_OEM_MINUS, false},
    {XKB_KEY_period, VK_OEM_PERIOD, false}, {XKB_KEY_slash, VK_OEM_2, false},
    {XKB_KEY_grave, VK_OEM_3, false},       {XKB_KEY_bracketleft, VK_OEM_4, false},
    {XKB_KEY_backslash, VK_OEM_5, false},   {XKB_KEY_bracketright, VK_OEM_6, false},
    {XKB_KEY_apostrophe, VK_OEM_7, false},  {XKB_KEY_less, VK_OEM_102, false},
};

// Other punctuation keys by their place (evdev key codes), as Windows maps scan codes.
const struct {
    // Compared with the X key code unchanged, which is 8 above the scan code: entry 20 is scan
    // code 12, the minus key of a US keyboard.
    uint32 keycode;
    uint32 vk;
} kOemPlaces[] = {
    {20, VK_OEM_MINUS}, {21, VK_OEM_PLUS},   {34, VK_OEM_4}, {35, VK_OEM_6},
    {47, VK_OEM_1},     {48, VK_OEM_7},      {49, VK_OEM_3}, {51, VK_OEM_5},
    {59, VK_OEM_COMMA}, {60, VK_OEM_PERIOD}, {61, VK_OEM_2}, {94, VK_OEM_102},
};

// Latin keysyms have their ASCII values, and Windows uses the capital's ASCII code as the virtual
// key, so 'c' (0x63) becomes 0x63 - 0x61 + 0x41 = 0x43. Zero means the symbol is neither a letter
// nor a digit, which lets callers test the result directly.
uint32 letterOrDigitVk(uint32 sym) {
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return sym - XKB_KEY_a + 'A';
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return sym;
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return sym;
    return 0;
}

bool isDeadKey(uint32 sym) {
    return sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_greek;
}

// The character shown for a dead key on its own. Symbols without a case give a space, so a caller
// that reports a dead key has one unit to write whatever the symbol is.
char16 spacingForm(uint32 deadSym) {
    switch (deadSym) {
    case XKB_KEY_dead_grave:
        return u'`';
    case XKB_KEY_dead_acute:
        return 0x00B4;
    case XKB_KEY_dead_circumflex:
        return u'^';
    case XKB_KEY_dead_tilde:
        return u'~';
    case XKB_KEY_dead_macron:
        return 0x00AF;
    case XKB_KEY_dead_breve:
        return 0x02D8;
    case XKB_KEY_dead_abovedot:
        return 0x02D9;
    case XKB_KEY_dead_diaeresis:
        return 0x00A8;
    case XKB_KEY_dead_abovering:
        return 0x02DA;
    case XKB_KEY_dead_doubleacute:
        return 0x02DD;
    case XKB_KEY_dead_caron:
        return 0x02C7;
    case XKB_KEY_dead_cedilla:
        return 0x00B8;
    case XKB_KEY_dead_ogonek:
        return 0x02DB;
    default:
        return u' ';
    }
}

// Writes one code point as UTF-16; answers the units written (0 when it does not fit).
int32 putCodePoint(uint32 cp, char16* out, int32 size) {
    // Code points below 0x10000 need one unit. Above that a surrogate pair is built: U+1F600 less
    // 0x10000 is 0xF600, whose upper bits give 0xD83D and whose low ten bits give 0xDE00.
    if (cp < 0x10000) {
        if (size < 1) return 0;
        out[0] = static_cast<char16>(cp);
        return 1;
    }
    // A pair is written whole or not at all; with room for one unit nothing is written and the
    // answer is 0.
    if (cp > 0x10FFFF || size < 2) return 0;
    cp -= 0x10000;
    out[0] = static_cast<char16>(0xD800 + (cp >> 10));
    out[1] = static_cast<char16>(0xDC00 + (cp & 0x3FF));
    return 2;
}

// Decodes the first character of a NUL-terminated string and ignores the rest. The lead byte gives
// the number of continuation bytes: C3 A9 has one, so 3 shifted left by six plus 0x29 makes
// U+00E9. A terminator in the middle of a character fails the continuation test, so the loop stops
// there with 0 and does not read past it.
uint32 decodeUtf8(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    if (p[0] < 0x80) return p[0];
    int extra = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : 1;
    uint32 cp = p[0] & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return cp;
}

// Built once per process, on the first dead key, and kept from then on; later calls ignore their
// context and any change of locale variables. The result is null when no table could be loaded,
// and toUnicode has a path for that.
xkb_compose_table* composeTable(xkb_context* context) {
    static xkb_compose_table* table = [context] {
        // LC_ALL wins over LC_CTYPE, which wins over LANG, the usual POSIX precedence. A variable
        // set to an empty string counts as unset.
        const char* locale = std::getenv("LC_ALL");
        if (!locale || !*locale) locale = std::getenv("LC_CTYPE");
        if (!locale || !*locale) locale = std::getenv("LANG");
        // The C locale has no compose sequences; dead keys should still work there.
        if (!locale || !*locale || !std::strcmp(locale, "C") || !std::strcmp(locale, "POSIX"))
            locale = "en_US.UTF-8";
        xkb_compose_table* t =
            xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
        // A locale name that xkbcommon has no compose file for falls back to the English UTF-8
        // table.
        if (!t) t = xkb_compose_table_new_from_locale(context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
        return t;
    }();
    return table;
}

} // namespace

// Takes over the caller's references to the context and the keymap; the destructor gives them
// back, so the caller must not release them after this.
KeyTranslator::KeyTranslator(xkb_context* context, xkb_keymap* keymap)
    : context(context), keymap(keymap), live(xkb_state_new(keymap)), scratch(xkb_state_new(keymap)) {
    // Turns a modifier's index into its bit, so index 2 becomes 4. A modifier the keymap lacks
    // gives mask 0, which adds nothing when combined and which lockActive treats as off.
    auto maskOf = [keymap](const char* name) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
        return index == XKB_MOD_INVALID ? 0u : 1u << index;
    };
    shiftMask = maskOf(XKB_MOD_NAME_SHIFT);
    capsMask = maskOf(XKB_MOD_NAME_CAPS);
    ctrlMask = maskOf(XKB_MOD_NAME_CTRL);
    altMask = maskOf(XKB_MOD_NAME_ALT);
    numMask = maskOf(XKB_MOD_NAME_NUM);
    minKeycode = xkb_keymap_min_keycode(keymap);
    // Key codes above 255 do not fit the X core protocol and are left out of every range check and
    // search here.
    maxKeycode = std::min<uint32>(xkb_keymap_max_keycode(keymap), 255);
    // AltGr sets whichever modifier the keymap gives ISO_Level3_Shift; press it on the
    // scratch state to learn which.
    for (uint32 kc = minKeycode; kc <= maxKeycode; ++kc) {
        // Only the plain level of the first layout is examined, and the first match ends the
        // search. With no match level3Mask stays 0 and hasAltGr answers false.
        if (symAt(kc, 0, 0) != XKB_KEY_ISO_Level3_Shift) continue;
        // The scratch state is still fresh here, so the depressed modifiers read next come from
        // this key alone. The release afterwards puts it back to neutral.
        xkb_state_update_key(scratch, kc, XKB_KEY_DOWN);
        level3Mask = xkb_state_serialize_mods(scratch, XKB_STATE_MODS_DEPRESSED);
        xkb_state_update_key(scratch, kc, XKB_KEY_UP);
        break;
    }
}

KeyTranslator::~KeyTranslator() {
    xkb_state_unref(scratch);
    xkb_state_unref(live);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}

std::unique_ptr<KeyTranslator> KeyTranslator::fromNames(const char* layout, const char* variant,
                                                        const char* options, const char* model) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return nullptr;
    // The fields are rules, model, layout, variant, options, which is not the order of this
    // function's parameters.
    xkb_rule_names names{"evdev", model, layout, variant, options};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<KeyTranslator>(new KeyTranslator(context, keymap));
}

std::unique_ptr<KeyTranslator> KeyTranslator::fromX11(xcb_connection_t* connection) {
    if (!connection) return nullptr;
    // The XKB extension has to be negotiated on the connection before the keyboard device or its
    // keymap can be asked for.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                     nullptr))
        return nullptr;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) return nullptr;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return nullptr;
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    auto translator = std::unique_ptr<KeyTranslator>(new KeyTranslator(context, keymap));
    // Set from the start, so that keyEvent leaves the live state to setServerState and key presses
    // are not counted a second time.
    translator->serverDriven = true;
    return translator;
}

// The pointer is borrowed: it is valid until the next setCurrent, which destroys the translator it
// replaces.
KeyTranslator* KeyTranslator::current() {
    return currentTranslator().get();
}

// The new translator brings its own empty key table and dead-key memory. Passing null leaves the
// free functions with their answers for no translator.
void KeyTranslator::setCurrent(std::unique_ptr<KeyTranslator> translator) {
    currentTranslator() = std::move(translator);
}

// Reads the keymap and no state, so held modifiers and locks do not matter. A level that has
// several symbols gives its first, and an absent level gives XKB_KEY_NoSymbol.
uint32 KeyTranslator::symAt(uint32 keycode, uint32 layout, uint32 level) const {
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &syms);
    return count > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

uint32 KeyTranslator::effectiveLayout() const {
    return xkb_state_serialize_layout(live, XKB_STATE_LAYOUT_EFFECTIVE);
}

// Looks at locked modifiers only; a modifier that is merely held down does not count.
bool KeyTranslator::lockActive(uint32 mask) const {
    return mask && (xkb_state_serialize_mods(live, XKB_STATE_MODS_LOCKED) & mask) != 0;
}

// Goes from the most specific rule to the loosest: keypad digits, function keys, the fixed table,
// letters and digits, then punctuation by symbol and by place. The first hit wins, so the order
// matters. It rewrites the scratch state, so a caller must set up its own scratch modifiers after
// calling it, not before.
KeyTranslator::Key KeyTranslator::virtualKey(uint32 keycode) const {
    if (keycode < minKeycode || keycode > maxKeycode) return {};
    const uint32 layout = effectiveLayout();
    // The key's own symbol without Shift, with NumLock as it is (it picks the keypad's half).
    xkb_state_update_mask(scratch, 0, 0, lockActive(numMask) ? numMask : 0, 0, 0, layout);
    const uint32 sym = xkb_state_key_get_one_sym(scratch, keycode);
    // NumLock decides between the keypad's halves: with it on, the 1 key gives XKB_KEY_KP_1 and so
    // VK_NUMPAD0 + 1; with it off the same key gives XKB_KEY_KP_End, found in the table below as
    // VK_END.
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return {VK_NUMPAD0 + (sym - XKB_KEY_KP_0), false};
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24) return {VK_F1 + (sym - XKB_KEY_F1), false};
    for (const SymKey& k : kSymKeys) {
        if (k.sym == sym) return {k.vk, k.extended};
    }
    // The layout decides here, not the place of the key: key code 24 is 'Q' on a US layout and 'A'
    // on AZERTY.
    if (const uint32 vk = letterOrDigitVk(symAt(keycode, layout, 0))) return {vk, false};
    // Keyboards that type digits with Shift (AZERTY) still have the digit keys.
    if (const uint32 vk = letterOrDigitVk(symAt(keycode, layout, 1)); vk >= '0' && vk <= '9')
        return {vk, false};
    // A non-Latin layout borrows the Latin letter of another layout on the same key, so
    // that Ctrl+C is Ctrl+C with a Cyrillic layout too.
    const uint32 layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    // Layouts are tried in keymap order and the first Latin letter or digit wins. A keymap with
    // only a Cyrillic layout has nothing to borrow, so its letter keys go on to the rules below.
    for (uint32 other = 0; other < layouts; ++other) {
        if (other == layout) continue;
        if (const uint32 vk = letterOrDigitVk(symAt(keycode, other, 0))) return {vk, false};
    }
    for (const SymKey& k : kOemSyms) {
        if (k.sym == sym) return {k.vk, false};
    }
    // Reached when the symbol itself says nothing: in a Russian layout key code 47 types a
    // Cyrillic letter, and its place makes it VK_OEM_1.
    for (const auto& place : kOemPlaces) {
        if (place.keycode == keycode) return {place.vk, false};
    }
    // A key that types a character no key of the keyboard has (xdotool and input tools map
    // one to a spare key code for a moment) still types it.
    if (xkb_keysym_to_utf32(sym) != 0) return {VK_PACKET, false};
    return {};
}

// Key code 38 is scan code 30 (0x1E), so a first press gives 0x001E0001 and its release
// 0xC01E0001. The value is widened from unsigned, so bit 31 does not spread into the upper half.
int64 KeyTranslator::keyLParam(uint32 keycode, bool extended, bool alt, bool wasDown, bool release) {
    uint32 bits = 1;
    bits |= ((keycode - 8) & 0xFF) << 16;
    if (extended) bits |= 1u << 24;
    if (alt) bits |= 1u << 29;
    // A release sets this bit whatever wasDown says, since a key that comes up was down before.
    if (wasDown || release) bits |= 1u << 30;
    if (release) bits |= 1u << 31;
    return static_cast<int64>(bits);
}

void KeyTranslator::keyEvent(uint32 keycode, bool down) {
    if (keycode < minKeycode || keycode > maxKeycode) return;
    // Resolved before the live state changes, so a key that switches NumLock or the layout group
    // is itself judged by the state it was pressed in.
    const Key key = virtualKey(keycode);
    if (!serverDriven) xkb_state_update_key(live, keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    // Comes after the live update, so a key without a virtual key can still move the modifier
    // state; only the key table skips it.
    if (key.vk == 0) return;
    uint32 sided = 0;
    // Takes the symbol from the first layout's plain level, so the side of a modifier does not
    // change with the present group.
    switch (symAt(keycode, 0, 0)) {
    case XKB_KEY_Shift_L:
        sided = VK_LSHIFT;
        break;
    case XKB_KEY_Shift_R:
        sided = VK_RSHIFT;
        break;
    case XKB_KEY_Control_L:
        sided = VK_LCONTROL;
        break;
    case XKB_KEY_Control_R:
        sided = VK_RCONTROL;
        break;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Meta_L:
        sided = VK_LMENU;
        break;
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_R:
    case XKB_KEY_ISO_Level3_Shift:
        sided = VK_RMENU;
        break;
    default:
        break;
    }
    // The toggle bit flips only when the key was up, so auto-repeat leaves it alone. From 0x00 a
    // press gives 0x81, a repeat keeps 0x81, the release leaves 0x01 and the next press gives
    // 0x80.
    auto set = [this, down](uint32 vk) {
        if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;
        keys[vk] = down ? (keys[vk] | 0x80) : (keys[vk] & 0x7F);
    };
    set(sided ? sided : key.vk);
    if (sided) {
        // The side-less key is down while either side is.
        const uint32 left = key.vk == VK_SHIFT ? VK_LSHIFT : key.vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        // Relies on each right-hand code directly following its left-hand one, as VK_RSHIFT
        // follows VK_LSHIFT. With both Shift keys held, releasing one keeps VK_SHIFT down.
        const bool either = ((keys[left] | keys[left + 1]) & 0x80) != 0;
        keys[key.vk] = either ? (keys[key.vk] | 0x80) : (keys[key.vk] & 0x7F);
    }
}

// The low eight bits of an X event's state are modifiers and bits 13 and 14 the layout group. They
// do not say whether a modifier is held or locked, so Caps Lock and NumLock are taken as locked
// and the others as held. With NumLock at 0x10, state 0x2011 means Shift held, NumLock on, group
// 1.
void KeyTranslator::setServerState(uint32 state) {
    serverDriven = true;
    const uint32 mods = state & 0xFF;
    const uint32 locks = mods & (capsMask | numMask);
    xkb_state_update_mask(live, mods & ~locks, 0, locks, 0, 0, (state >> 13) & 3);
}

// The toggle bits of Caps Lock and NumLock are replaced by the real lock state, because counting
// presses would miss a lock that was already on at the start. Scroll Lock keeps the bit that
// keyEvent flips.
void KeyTranslator::keyboardState(uint8 state[256]) const {
    std::memcpy(state, keys, 256);
    auto toggle = [state](uint32 vk, bool on) { state[vk] = on ? (state[vk] | 0x01) : (state[vk] & 0xFE); };
    toggle(VK_CAPITAL, lockActive(capsMask));
    toggle(VK_NUMLOCK, lockActive(numMask));
}

// The lowest matching key code wins, so where several keys share a virtual key the others are not
// found. Each step goes through virtualKey and so overwrites the scratch state.
uint32 KeyTranslator::keycodeOf(uint32 vk) const {
    for (uint32 kc = minKeycode; kc <= maxKeycode; ++kc) {
        if (virtualKey(kc).vk == vk) return kc;
    }
    return 0;
}

// Modifiers and locks come from the caller's table, but the layout group comes from the live
// state. A dead key, or any key while one is pending, goes through the compose table; other keys
// are looked up directly.
int32 KeyTranslator::toUnicode(uint32 vk, uint32 scanCode, const uint8 state[256], char16* out, int32 size,
                               uint32 flags) {
    // Bit 15 of the scan code marks a key release, which types nothing and must not use up a
    // pending dead key.
    if (!out || size <= 0 || (scanCode & 0x8000)) return 0;
    // The scan code names the exact key, so the search by virtual key is used only when it is
    // zero. This has to come before the scratch state is set below, because that search overwrites
    // it.
    const uint32 keycode = (scanCode & 0xFF) ? (scanCode & 0xFF) + 8 : keycodeOf(vk);
    if (keycode < minKeycode || keycode > maxKeycode) return 0;

    auto isDown = [state](uint32 k) { return (state[k] & 0x80) != 0; };
    uint32 depressed = 0;
    if (isDown(VK_SHIFT) || isDown(VK_LSHIFT) || isDown(VK_RSHIFT)) depressed |= shiftMask;
    const bool ctrl = isDown(VK_CONTROL) || isDown(VK_LCONTROL) || isDown(VK_RCONTROL);
    const bool alt = isDown(VK_MENU) || isDown(VK_LMENU) || isDown(VK_RMENU);
    // Windows types the third level with AltGr or with Ctrl+Alt.
    if (level3Mask && ((isDown(VK_RMENU) && !isDown(VK_LMENU)) || (ctrl && alt))) {
        // Replaces Ctrl and Alt instead of joining them: with Ctrl still set, xkbcommon would turn
        // the character into a control character. On a German layout Ctrl+Alt+Q thus gives '@'.
        depressed |= level3Mask;
    } else {
        // Ctrl is passed on because the lookup then answers control characters, so Ctrl+C gives
        // code 3.
        if (ctrl) depressed |= ctrlMask;
        if (alt) depressed |= altMask;
    }
    uint32 locked = 0;
    if (state[VK_CAPITAL] & 0x01) locked |= capsMask;
    if (state[VK_NUMLOCK] & 0x01) locked |= numMask;
    xkb_state_update_mask(scratch, depressed, 0, locked, 0, 0, effectiveLayout());
    const uint32 sym = xkb_state_key_get_one_sym(scratch, keycode);
    const bool keepDeadState = (flags & 0x4) != 0;

    if (isDeadKey(sym) || !pendingDead.empty()) {
        xkb_compose_table* table = composeTable(context);
        xkb_compose_state* compose =
            table ? xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS) : nullptr;
        if (compose) {
            // Replayed on a fresh compose state, so that a call that must not change the
            // dead-key state can still answer.
            for (uint32 pending : pendingDead) xkb_compose_state_feed(compose, pending);
            xkb_compose_state_feed(compose, sym);
            const xkb_compose_status status = xkb_compose_state_get_status(compose);
            int32 written = 0;
            if (status == XKB_COMPOSE_COMPOSING) {
                // Stored so that the next call can replay it; a sequence of several dead keys
                // grows here one by one.
                if (!keepDeadState) pendingDead.push_back(sym);
                out[0] = spacingForm(sym);
                written = -1;
            } else if (status == XKB_COMPOSE_COMPOSED) {
                char utf8[16] = {};
                xkb_compose_state_get_utf8(compose, utf8, sizeof utf8);
                // Dead acute followed by e arrives as the two bytes of U+00E9 and is written as
                // one unit, so the answer is 1.
                written = putCodePoint(decodeUtf8(utf8), out, size);
                if (!keepDeadState) pendingDead.clear();
            } else if (status == XKB_COMPOSE_CANCELLED && !pendingDead.empty()) {
                // No composition: the dead key's own character comes first, then this key's.
                out[0] = spacingForm(pendingDead.back());
                // If a dead acute and x have no composition, the output is U+00B4 and then 'x',
                // and the answer is 2. With room for only one unit the accent alone is written and
                // the answer is 1.
                const uint32 cp = xkb_state_key_get_utf32(scratch, keycode);
                written = 1 + (cp ? putCodePoint(cp, out + 1, size - 1) : 0);
                if (!keepDeadState) pendingDead.clear();
            }
            xkb_compose_state_unref(compose);
            // When composing wrote nothing, as when the key starts no sequence, the plain lookup
            // at the end answers instead.
            if (written != 0 || status == XKB_COMPOSE_COMPOSING) return written;
        } else if (isDeadKey(sym)) {
            // Without a compose table the dead key still shows its spacing form but is not stored,
            // so the next key types its own character.
            out[0] = spacingForm(sym);
            return -1;
        }
    }
    // This lookup applies Ctrl and Caps Lock itself. Keys without text, such as the arrows, give
    // 0.
    const uint32 cp = xkb_state_key_get_utf32(scratch, keycode);
    return cp ? putCodePoint(cp, out, size) : 0;
}

// Only the low byte counts, so flags above it are ignored; adding 8 turns the scan code back into
// an X key code.
uint32 KeyTranslator::vkFromScan(uint32 scanCode) const {
    return virtualKey((scanCode & 0xFF) + 8).vk;
}

// Levels form the outer loop, so a key that types the character plainly is preferred to one that
// needs Shift or AltGr, whatever their key codes.
int32 KeyTranslator::vkKeyScan(char16 ch) const {
    const uint32 layout = effectiveLayout();
    for (uint32 level = 0; level < 4; ++level) {
        for (uint32 kc = minKeycode; kc <= maxKeycode; ++kc) {
            const uint32 sym = symAt(kc, layout, level);
            if (sym == XKB_KEY_NoSymbol || xkb_keysym_to_utf32(sym) != ch) continue;
            const uint32 vk = virtualKey(kc).vk;
            if (!vk) continue;
            // Levels: 0 plain, 1 Shift, 2 AltGr (Ctrl+Alt), 3 Shift+AltGr.
            static const int32 kShiftState[] = {0, 1, 6, 7};
            // On a US layout 'A' is found at level 1 on the key with virtual key 0x41, giving
            // 0x141. AltGr counts as Ctrl plus Alt, 2 + 4 = 6, and Shift makes it 7.
            return static_cast<int32>(vk | (kShiftState[level] << 8));
        }
    }
    return -1;
}

bool keyDown(uint32 vk) {
    KeyTranslator* t = KeyTranslator::current();
    return t && t->keyDown(vk);
}

// Fills all 256 bytes in either case, so the caller's buffer needs no preparation.
void keyboardState(uint8 state[256]) {
    if (KeyTranslator* t = KeyTranslator::current()) {
        t->keyboardState(state);
    } else {
        std::memset(state, 0, 256);
    }
}

int32 toUnicode(uint32 vk, uint32 scanCode, const uint8 state[256], char16* out, int32 size, uint32 flags) {
    KeyTranslator* t = KeyTranslator::current();
    return t ? t->toUnicode(vk, scanCode, state, out, size, flags) : 0;
}

uint32 vkFromScan(uint32 scanCode) {
    KeyTranslator* t = KeyTranslator::current();
    return t ? t->vkFromScan(scanCode) : 0;
}

// Without a translator the answer is -1, the same as for a character that no key types.
int32 vkKeyScan(char16 ch) {
    KeyTranslator* t = KeyTranslator::current();
    return t ? t->vkKeyScan(ch) : -1;
}

} // namespace plat
