/*
 * Switches a child window's pointer events on or off by rewriting its X event mask.
 */
#include "sequencer/win/plat/offscreen.h"

#include "sequencer/win/plat/window.h"
#include "sequencer/win/plat/x11state.h"

namespace plat {

bool setPointerTransparent(HWnd hwnd, bool transparent) {
    x11::State& s = x11::state();
    x11::WindowRecord* rec = x11::record(hwnd);
    if (!s.display || !rec || rec->topLevel()) return false;
    // XSelectInput replaces this client's whole mask for the window, so the events unrelated to
    // the pointer are listed in both cases.
    long mask = ExposureMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                PropertyChangeMask;
    if (!transparent)
        mask |= ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    XSelectInput(s.display, rec->hwnd, mask);
    XFlush(s.display);
    return true;
}

} // namespace plat
