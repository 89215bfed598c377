// Key strokes for view tests: a typed character and a named key with modifiers.
#pragma once

#include "sequencer/ui/commands/ukeycode.h"

inline UKeyCode typedStroke(char16 c) {
    return UKeyCode(c, 0, 0);
}

inline UKeyCode keyStroke(uint8 virtualKey, uint8 modifiers = 0) {
    return UKeyCode(0, virtualKey, modifiers);
}
