// The window procedure of the native windows behind `UWindow`s: it turns the seam's messages
// into calls on the window system (the `UWindow` its `MsWindow` serves, the desktop and the UI
// controller). Keys and the wheel go first to the frame's routing, which the platform event
// handler provides through `setFrameRouting`.
//
// Only messages the seam sends are handled: it sends no MDI activation, owner-drawn item,
// system colour or print-client messages. UI thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"

// What the procedure asks of the platform event handler; a missing function does nothing.
struct FrameRouting {
    // Key messages: true when the frame's key routing consumed the message.
    bool (*filterKeyMessage)(const plat::Msg& msg) = nullptr;
    // WM_MOUSEWHEEL: true when the wheel was handled.
    bool (*routeMouseWheel)(plat::HWnd hwnd, uint64 wParam, int64 lParam) = nullptr;
    // The application became active (true) or inactive: hides and shows the floating windows.
    void (*showFloatingWindows)(bool active) = nullptr;
    // The hidden frame window, 0 before it exists.
    plat::HWnd (*frameWindow)() = nullptr;
    // The modifier keys of the current event (UKeyCode's bits).
    int32 (*modifiers)() = nullptr;
};

// The routing in use; the caller keeps it alive while it is set, null removes it.
void setFrameRouting(const FrameRouting* routing);
const FrameRouting& frameRouting();

// The procedure of the three main window classes.
int64 nativeWindowProc(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
// The procedure's own handling: kNotHandled sends the message on to the default procedure.
constexpr int64 kNotHandled = -1000;
int64 handleNativeMessage(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
