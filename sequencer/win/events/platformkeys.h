// The program's key numbers (UKeyCode's virtual key) for the platform's virtual keys, and back.
//
// Digits and letters map to their virtual key plus 80 (128-137, 145-170), the space bar to 7;
// every other key goes through one of two tables, the second for keys whose message carries
// the extended-key bit. A key in neither has number 0. Plain tables, any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/ui/commands/ukeycode.h"

namespace platformkeys {

// Key numbers the tables use beyond UKeyCode's named ones.
enum : uint8 { kSpace = 7, kShift = 54, kControl = 55, kAlt = 56, kFirstCharacterKey = 128 };

// The key number of a virtual key; `extended` is bit 24 of the key message's lParam.
uint8 keyCodeFor(uint32 virtualKey, bool extended);

// The virtual key behind a key number: number - 80 from 128 on; else the first virtual key of
// the plain table, then of the extended one, with that number for which `isDown` answers true.
// 0 when there is none.
uint32 heldVirtualKeyFor(uint8 keyCode, bool (*isDown)(uint32 virtualKey));

// The stroke as the views and the key commands take it, from a key number, the character the
// key typed (0 for none) and the modifier bits. A letter or digit key (number 128 and up) is a
// character stroke without virtual key: with Ctrl, Alt or Meta held its character is the key's
// own letter (lower case) or digit, whatever the layout typed, so that Ctrl+N is Ctrl+N on every
// layout; otherwise it is the typed character, or the key's own one when it typed none. A named
// key (1 to 127) keeps its number and carries no character, as the command table writes it. A
// key without number is its character. Strokes already in that form come back unchanged.
UKeyCode strokeFor(uint8 keyCode, char16 character, uint8 modifiers);

// The form the command table writes a Shift stroke of a letter or digit key in, when the stroke
// strokeFor made carries another character: the key's own letter (lower case) or digit with the
// same modifiers. On a US layout Shift+3 types "#", and the table's row is "3" with Shift. False
// for every other stroke (it already is the table's form).
bool tableStrokeFor(uint8 keyCode, const UKeyCode& stroke, UKeyCode& out);

} // namespace platformkeys
