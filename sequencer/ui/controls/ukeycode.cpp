/*
 * Compares key codes by virtual key, modifiers and character, ignoring the character's case.
 */
#include "sequencer/ui/controls/ukeycode.h"

#include "sequencer/base/strings/textfunctions.h"

bool UKeyCode::isEqual(const UKeyCode& a, const UKeyCode& b) {
    return a.virtualKey == b.virtualKey && a.modifiers == b.modifiers &&
           toUpper(a.character) == toUpper(b.character);
}
