#include "sequencer/ui/commands/ukeycode.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"

namespace {

// Virtual keys are numbered from 1 in this order.
const char8* const kKeyNames[UKeyCode::kKeyNameCount] = {
    "Backspace", "Tab",    "Clear",      "Return",       "Pause",       "Esc",        "Space", "Next",
    "End",       "Home",   "Left Arrow", "Up Arrow",     "Right Arrow", "Down Arrow", "PgUp",  "PgDown",
    "Select",    "Print",  "Enter",      "Print Screen", "Insert",      "Del",        "Help",  "Pad0",
    "Pad1",      "Pad2",   "Pad3",       "Pad4",         "Pad5",        "Pad6",       "Pad7",  "Pad8",
    "Pad9",      "Pad *",  "Pad +",      "Separator",    "Pad -",       "Pad .",      "Pad /", "F1",
    "F2",        "F3",     "F4",         "F5",           "F6",          "F7",         "F8",    "F9",
    "F10",       "F11",    "F12",        "NumLock",      "Scroll",      "Shift",      "Ctrl",  "Alt",
    "Equals",    "AppKey", "Play",       "Stop",         "Prev",        "Next",       "VolUp", "VolDown",
    "F13",       "F14",    "F15",        "F16",          "F17",         "F18",        "F19",
};

// The modifier words the English key text knows, each with the bit it sets.
const struct {
    const char8* word;
    uint8 bit;
} kModifierWords[] = {
    {"Shift", UKeyCode::kShift},  {"Alt", UKeyCode::kAlternate},   {"Option", UKeyCode::kAlternate},
    {"Ctrl", UKeyCode::kControl}, {"Command", UKeyCode::kControl}, {"Meta", UKeyCode::kMeta},
    {"Control", UKeyCode::kMeta},
};

// The virtual key a typed character stands for: a letter or digit its upper-case code + 80, a
// space the space key; 0 for any other character.
uint8 virtualKeyOfCharacter(char16 c) {
    const char16 upper = toUpper(c);
    if ((upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'Z'))
        return static_cast<uint8>(upper + 80);
    return upper == u' ' ? UKeyCode::kSpace : 0;
}

struct ModifierName {
    uint8 bit;
    const char8* name;
};

const ModifierName kModifierNames[] = {
    {UKeyCode::kShift, "Shift"},
    {UKeyCode::kControl, "Ctrl"},
    {UKeyCode::kAlternate, "Alt"},
    {UKeyCode::kMeta, "Meta"},
};

} // namespace

bool UKeyCode::isEqual(const UKeyCode& a, const UKeyCode& b) {
    return a.virtualKey == b.virtualKey && a.modifiers == b.modifiers &&
           toUpper(a.character) == toUpper(b.character);
}

const char8* UKeyCode::getKeyName(int32 key) {
    if (key < 1 || key > kKeyNameCount) return nullptr;
    return kKeyNames[key - 1];
}

String& UKeyCode::toString(String& out) const {
    bool first = true;
    for (const ModifierName& m : kModifierNames) {
        if (!(modifiers & m.bit)) continue;
        if (!first) out.append(u'+');
        out.append(String(m.name));
        first = false;
    }
    const char8* keyName = getKeyName(virtualKey);
    if (!keyName && character == 0) return out;
    if (!first) out.append(u'+');
    if (keyName)
        out.append(String(keyName));
    else
        out.append(toUpper(character));
    return out;
}

void UKeyCode::fromString(const char16* text) {
    character = 0;
    virtualKey = 0;
    modifiers = 0;
    if (!text || !*text) return;
    const String whole(text);
    for (const auto& m : kModifierWords)
        if (whole.contains(ConstString(m.word))) modifiers |= m.bit;

    int32 keyStart = 0;
    const int32 lastPlus = whole.findPrev(-1, u'+');
    if (lastPlus < 0) {
        modifiers = 0;
    } else if (modifiers) {
        keyStart = lastPlus + 1;
        // "Ctrl++": the key itself is the plus sign.
        if (keyStart == whole.length() && lastPlus > 0) {
            const int32 before = whole.findPrev(lastPlus - 1, u'+');
            keyStart = before >= 0 ? before + 1 : lastPlus;
        }
    }
    String key;
    whole.extract(key, static_cast<uint32>(keyStart));
    for (int32 i = 1; i <= kKeyNameCount; ++i) {
        if (key.compare(ConstString(kKeyNames[i - 1])) != 0) continue;
        virtualKey = static_cast<uint8>(i);
        if (i == kSpace) character = u' ';
        return;
    }
    if (key.length() == 1) {
        character = key.getChar16(0);
        virtualKey = virtualKeyOfCharacter(character);
    }
}
