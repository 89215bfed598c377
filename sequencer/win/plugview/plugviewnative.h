// `PlugViewNative`: the native window operations of the plug-in views, behind one table that
// tests replace (the seam makes no windows without a display). The default table works on the
// seam's windows; handles are X window ids carried as pointer-sized values, as
// `IPlatformWindow::getHandle` gives them.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/win/plat/plattypes.h"

struct FRect;
class UWindow;

struct PlugViewNative {
    // Registers the window class on first use and makes a visible child window of it, named
    // "Plugin View", inside parent at rect (parent client coordinates), whose user-data slot
    // holds userData. Null when the window cannot be made.
    void* (*createChild)(const char8* className, plat::WndProc procedure, void* parent, const FRect& rect,
                         void* userData);
    // Clears the user-data slot and destroys the window.
    void (*destroy)(void* window);
    void* (*getParent)(void* window);
    void (*setParent)(void* window, void* parent);
    // The window's rectangle in its parent's client coordinates; false for no window.
    bool (*getRect)(void* window, FRect& rect);
    void (*setRect)(void* window, const FRect& rect);
    // Whether the keyboard focus is in the window or one of its descendants.
    bool (*hasFocusWithin)(void* window);
    void (*clearFocus)();
    // Where a wrapper waits while its plug-in attaches, in place of the message-only parent:
    // the hidden frame window; null when there is none.
    void* (*parkingParent)();
    // The native window of a UI window; null while it has none.
    void* (*windowHandle)(UWindow* window);
};

// The table in use: the one set with setPlugViewNative, else the seam's.
const PlugViewNative& plugViewNative();
// Replaces the table (tests give fakes); null goes back to the seam's. The caller keeps the
// table alive while it is set.
void setPlugViewNative(const PlugViewNative* native);

// Native handles as the seam's window ids and back.
inline plat::HWnd toHWnd(void* handle) {
    return static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(handle));
}
inline void* fromHWnd(plat::HWnd hwnd) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(hwnd));
}
