// The window procedure of the native windows behind `UWindow`s: it turns the seam's messages
// into calls on the window system (the `UWindow` its `MsWindow` serves, the desktop and the UI
// controller). Keys and the wheel go first to the platform event handler's routing
// (`MsEventHandler`).
//
// Only messages the seam sends are handled: it sends no MDI activation, owner-drawn item,
// system colour or print-client messages. UI thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"

// The procedure of the three main window classes.
int64 nativeWindowProc(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
// The procedure's own handling: kNotHandled sends the message on to the default procedure.
constexpr int64 kNotHandled = -1000;
int64 handleNativeMessage(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
