// Pointer transparency of child windows: a child window over a view of another window that lets
// the pointer through to it. (Overlay windows draw into a DIB section of the drawing stand-in and
// show it with `presentLayered`, window.h.)
//
// UI thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"

namespace plat {

// A child window that lets pointer events through to its parent (HTTRANSPARENT): it selects
// none of them, so X gives them to the parent.
bool setPointerTransparent(HWnd hwnd, bool transparent);

} // namespace plat
