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
