// The size grip of the seam: a small child window in the bottom-right corner of a sizable
// top-level window that resizes it when dragged. Under a window manager a press hands the
// resize to it (_NET_WM_MOVERESIZE); without one the grip runs its own loop, resizing the
// window as the pointer moves until the button is released, with WM_ENTERSIZEMOVE, WM_SIZING
// and WM_EXITSIZEMOVE as a resize by the user sends them.
//
// The grip is a child of its window and goes with it. UI thread only; headless,
// createSizeGrip answers 0.
#pragma once

#include "sequencer/win/plat/plattypes.h"

namespace plat {

// A grip of side pixels, placed in the corner of parent's client area and shown.
HWnd createSizeGrip(HWnd parent, int32 side);
bool isSizeGrip(HWnd hwnd);
// Puts the grip into the corner of its parent's client area again.
bool placeSizeGrip(HWnd grip);
// The loop without a window manager: resizes the grip's parent from the pointer's screen
// position at the press until the primary button is released.
bool runSizeGripLoop(HWnd grip, Point pressScreen);

} // namespace plat
