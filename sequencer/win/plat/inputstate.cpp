/*
 * Answers what is held by asking the X server directly, or by decoding the state word an event
 * carried, and keeps nothing between calls. The live queries each cost a round trip to the server.
 */
#include "sequencer/win/plat/inputstate.h"

#include "sequencer/win/plat/dragdrop.h"
#include "sequencer/win/plat/virtualkeys.h"
#include "sequencer/win/plat/x11state.h"

#include <X11/keysym.h>

namespace plat {

uint32 heldInputState() {
    x11::State& s = x11::state();
    if (!s.display) return 0;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // Fails when the pointer is on another screen, which then reads as nothing held, modifiers
    // included.
    if (!XQueryPointer(s.display, s.root, &root, &child, &rx, &ry, &wx, &wy, &mask)) return 0;
    return static_cast<uint32>(x11::mouseKeys(mask)) | ((mask & Mod1Mask) ? MK_ALT : 0u);
}

uint32 keysOfEventState(uint32 xState) {
    // KEYS_KNOWN is set even with no modifier down, so a known empty state differs from 0.
    return KEYS_KNOWN | ((xState & ShiftMask) ? KEYS_SHIFT : 0u) |
           ((xState & ControlMask) ? KEYS_CONTROL : 0u) | ((xState & Mod1Mask) ? KEYS_ALT : 0u);
}

bool isKeyHeld(uint32 virtualKey) {
    x11::State& s = x11::state();
    if (!s.display) return false;
    KeySym syms[2] = {NoSymbol, NoSymbol};
    switch (virtualKey) {
    case VK_LWIN:
        syms[0] = XK_Super_L;
        break;
    case VK_RWIN:
        syms[0] = XK_Super_R;
        break;
    case VK_APPS:
        syms[0] = XK_Menu;
        break;
    case VK_SHIFT:
        syms[0] = XK_Shift_L;
        syms[1] = XK_Shift_R;
        break;
    case VK_CONTROL:
        syms[0] = XK_Control_L;
        syms[1] = XK_Control_R;
        break;
    case VK_MENU:
        syms[0] = XK_Alt_L;
        syms[1] = XK_Alt_R;
        break;
    case VK_ESCAPE:
        syms[0] = XK_Escape;
        break;
    default:
        return false;
    }
    char keys[32] = {};
    XQueryKeymap(s.display, keys);
    for (KeySym sym : syms) {
        if (sym == NoSymbol) continue;
        const KeyCode code = XKeysymToKeycode(s.display, sym);
        // The map holds one bit per keycode: code 50 is bit 2 of byte 6. Code 0 means no key
        // produces the symbol.
        if (code && (keys[code / 8] & (1 << (code % 8)))) return true;
    }
    return false;
}

} // namespace plat
