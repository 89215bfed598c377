// The input held now, read from the server without pumping the queue: the mouse buttons and
// modifier keys (as GetAsyncKeyState would answer them), and single keys such as the Windows
// (Super) and menu keys.
//
// UI thread only; headless everything reads as released.
#pragma once

#include "sequencer/win/plat/plattypes.h"

namespace plat {

// MK_LBUTTON, MK_MBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL and MK_ALT of what is held now.
uint32 heldInputState();
// The KEYS_ bits, with KEYS_KNOWN, of the modifier keys an input event's X key-and-button state
// carries: Shift, Control and Alt (Mod1), as they were when the event happened. Buttons, the lock
// keys and the other modifiers count for nothing.
uint32 keysOfEventState(uint32 xState);
// Whether the key of a virtual key code is held now; VK_LWIN, VK_RWIN, VK_APPS, VK_SHIFT,
// VK_CONTROL, VK_MENU and VK_ESCAPE are known, other codes answer false.
bool isKeyHeld(uint32 virtualKey);

} // namespace plat
