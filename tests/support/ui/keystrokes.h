// Key codes as tests type them: a character, or a named key with its modifier mask.
#pragma once

#include "sequencer/ui/commands/ukeycode.h"

inline UKeyCode typed(char16 c) {
    return UKeyCode(c, 0, 0);
}

inline UKeyCode key(uint8 virtualKey, uint8 modifiers = 0) {
    return UKeyCode(0, virtualKey, modifiers);
}
