/*
 * Translates virtual keys into the program's key numbers and back, and builds key strokes from
 * those numbers. keyCodeFor gives the number that strokeFor combines with the typed character and
 * the modifier bits; tableStrokeFor then offers a second form of that stroke for Shift with a
 * letter or digit key. heldVirtualKeyFor runs the same tables backwards and asks a callback which
 * key is down. No state is kept between calls.
 */
#include "sequencer/win/events/platformkeys.h"

#include "sequencer/win/plat/virtualkeys.h"

namespace platformkeys {
namespace {

using namespace plat;

// Several rows may share a key number, and their order then decides which virtual key firstHeld
// reports. Number 0 must stay unused, because lookUp returns it for a miss.
struct Entry {
    uint8 keyCode;
    uint32 virtualKey;
};

// Keys whose message has no extended bit. The keypad's navigation keys with NumLock off stand
// for its digits.
constexpr Entry kPlain[] = {
    {1, VK_BACK},         {2, VK_TAB},          {4, VK_RETURN},       {5, VK_PAUSE},
    {6, VK_ESCAPE},       {7, VK_SPACE},        {23, VK_HELP},        {24, VK_NUMPAD0},
    {25, VK_NUMPAD0 + 1}, {26, VK_NUMPAD0 + 2}, {27, VK_NUMPAD0 + 3}, {28, VK_NUMPAD0 + 4},
    {29, VK_NUMPAD0 + 5}, {30, VK_NUMPAD0 + 6}, {31, VK_NUMPAD0 + 7}, {32, VK_NUMPAD0 + 8},
    {33, VK_NUMPAD9},     {24, VK_INSERT},      {25, VK_END},         {26, VK_DOWN},
    {27, VK_NEXT},        {28, VK_LEFT},        {29, VK_CLEAR},       {30, VK_RIGHT},
    {31, VK_HOME},        {32, VK_UP},          {33, VK_PRIOR},       {34, VK_MULTIPLY},
    {35, VK_ADD},         {37, VK_SUBTRACT},    {38, VK_DECIMAL},     {38, VK_DELETE},
    {40, VK_F1},          {41, VK_F1 + 1},      {42, VK_F1 + 2},      {43, VK_F1 + 3},
    {44, VK_F1 + 4},      {45, VK_F1 + 5},      {46, VK_F1 + 6},      {47, VK_F1 + 7},
    {48, VK_F1 + 8},      {49, VK_F10},         {50, VK_F1 + 10},     {51, VK_F1 + 11},
    {65, VK_F1 + 12},     {66, VK_F1 + 13},     {67, VK_F1 + 14},     {68, VK_F1 + 15},
    {69, VK_F1 + 16},     {70, VK_F1 + 17},     {71, VK_F1 + 18},     {52, VK_NUMLOCK},
    {53, VK_SCROLL},
};

// The modifier keys, whose messages come with and without the extended bit.
constexpr Entry kModifiers[] = {
    {kShift, VK_SHIFT},     {kShift, VK_LSHIFT},     {kShift, VK_RSHIFT},
    {kControl, VK_CONTROL}, {kControl, VK_LCONTROL}, {kControl, VK_RCONTROL},
    {kAlt, VK_MENU},        {kAlt, VK_LMENU},        {kAlt, VK_RMENU},
};

// Keys whose message has the extended bit: the navigation block, keypad Enter and Divide, the
// menu key and the media keys.
constexpr Entry kExtended[] = {
    {19, VK_RETURN},
    {39, VK_DIVIDE},
    {21, VK_INSERT},
    {9, VK_END},
    {10, VK_HOME},
    {22, VK_DELETE},
    {11, VK_LEFT},
    {12, VK_UP},
    {13, VK_RIGHT},
    {14, VK_DOWN},
    {15, VK_PRIOR},
    {16, VK_NEXT},
    {58, VK_APPS},
    {59, VK_MEDIA_PLAY_PAUSE},
    {60, VK_MEDIA_STOP},
    {61, VK_MEDIA_PREV_TRACK},
    {62, VK_MEDIA_NEXT_TRACK},
    {63, VK_VOLUME_UP},
    {64, VK_VOLUME_DOWN},
};

template <size_t N> uint8 lookUp(const Entry (&table)[N], uint32 virtualKey) {
    for (const Entry& entry : table)
        if (entry.virtualKey == virtualKey) return entry.keyCode;
    return 0;
}

// For number 24 the plain table asks about VK_NUMPAD0 before VK_INSERT, so the digit wins if both
// are reported down.
template <size_t N> uint32 firstHeld(const Entry (&table)[N], uint8 keyCode, bool (*isDown)(uint32)) {
    for (const Entry& entry : table)
        if (entry.keyCode == keyCode && isDown(entry.virtualKey)) return entry.virtualKey;
    return 0;
}

} // namespace

uint8 keyCodeFor(uint32 virtualKey, bool extended) {
    if (virtualKey < 128) {
        // 'A' is 65 and gives 145. The extended bit plays no part for these keys.
        if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
            return uint8(virtualKey + 80);
        if (virtualKey == VK_SPACE) return kSpace;
    }
    // The bit separates keys that share a virtual key: VK_RETURN gives 4 without it and 19 with
    // it.
    const uint8 keyCode = extended ? lookUp(kExtended, virtualKey) : lookUp(kPlain, virtualKey);
    // Modifiers are tried last whatever the bit says, so left and right Ctrl both give 55.
    return keyCode ? keyCode : lookUp(kModifiers, virtualKey);
}

uint32 heldVirtualKeyFor(uint8 keyCode, bool (*isDown)(uint32 virtualKey)) {
    // Answered without calling isDown, so the result does not say that the key is held: 145 gives
    // 65 either way.
    if (keyCode >= kFirstCharacterKey) return uint32(keyCode) - 80;
    if (keyCode == 0 || !isDown) return 0;
    if (uint32 key = firstHeld(kPlain, keyCode, isDown)) return key;
    if (uint32 key = firstHeld(kModifiers, keyCode, isDown)) return key;
    // Numbers 4 and 19 both come back as VK_RETURN, so the result alone does not tell the two
    // Enter keys apart.
    return firstHeld(kExtended, keyCode, isDown);
}

namespace {

// The letter (lower case) or digit of a key numbered 128 and up.
char16 ownCharacter(uint8 keyCode) {
    // 145 becomes 'A' and then 'a'; 131 becomes '3'.
    char16 own = char16(keyCode - 80);
    if (own >= u'A' && own <= u'Z') own = char16(own - u'A' + u'a');
    return own;
}

// Folds A to Z only. Any other letter stays as it is, and so differs from the key's own character
// in tableStrokeFor.
char16 lowerLatin(char16 c) {
    return c >= u'A' && c <= u'Z' ? char16(c - u'A' + u'a') : c;
}

} // namespace

bool tableStrokeFor(uint8 keyCode, const UKeyCode& stroke, UKeyCode& out) {
    if (keyCode < kFirstCharacterKey || stroke.virtualKey != 0) return false;
    // This is the modifier bit, not this namespace's kShift, which is the key number 54.
    if (!(stroke.modifiers & UKeyCode::kShift)) return false;
    const char16 own = ownCharacter(keyCode);
    // Shift with key 145 typing 'A' folds to 'a' and stops here; Shift with key 131 typing '#'
    // goes on and yields '3'.
    if (lowerLatin(stroke.character) == own) return false;
    // Written only on this path; a false answer leaves the caller's stroke untouched.
    out = UKeyCode(own, 0, stroke.modifiers);
    return true;
}

UKeyCode strokeFor(uint8 keyCode, char16 character, uint8 modifiers) {
    if (keyCode == 0) return UKeyCode(character, 0, modifiers);
    if (keyCode < kFirstCharacterKey) return UKeyCode(0, keyCode, modifiers);
    const char16 own = ownCharacter(keyCode);
    constexpr uint8 kCommandModifiers = UKeyCode::kControl | UKeyCode::kAlternate | UKeyCode::kMeta;
    // Shift is not a command modifier: Shift with key 131 keeps the typed '#', while Ctrl with it
    // gives '3'.
    const bool typed = character != 0 && (modifiers & kCommandModifiers) == 0;
    return UKeyCode(typed ? character : own, 0, modifiers);
}

} // namespace platformkeys
