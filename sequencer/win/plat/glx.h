// OpenGL over GLX: frame-buffer configurations, the X windows that carry their visuals, and
// rendering contexts, for the OpenGL contexts of the window system.
//
// X fixes a window's visual when the window is made, so a context does not draw into the
// seam's own window: it gets a subwindow of it with the configuration's visual, covering the
// window and selecting no input, so that the pointer and keys still reach the window below.
// A context without a parent window gets an unmapped top-level window "OGLWnd" of its own.
//
// Handles are opaque: a configuration and a context are GLX pointers, a window an X window id.
// UI thread only; a context is made current on the thread that draws. Headless, or on a
// display without GLX, nothing can be made and every operation answers false or 0.
#pragma once

#include "sequencer/win/plat/plattypes.h"

namespace plat::glx {

// The window class name of the context's own windows (WM_CLASS).
constexpr const char* kOwnWindowClass = "TolvaneOpenGLWindowClass";
constexpr const char* kOwnWindowName = "OGLWnd";

// Whether the display offers GLX 1.3 (frame-buffer configurations).
bool isAvailable();
// A double-buffered RGBA window configuration with a depth buffer of at least 16 bits and an
// 8-bit stencil; with colorBits 24 and alphaBits 8 one of 8 bits per channel. Null when none.
void* chooseConfig(int32 colorBits, int32 alphaBits);
// A window with the configuration's visual: a mapped subwindow of parent at (0, 0, width,
// height), or with parent 0 an unmapped top-level window "OGLWnd" of class
// "TolvaneOpenGLWindowClass". 0 on failure.
HWnd createWindow(void* config, HWnd parent, int32 width, int32 height);
// Sizes below 1 pixel become 1, as X has no empty windows.
bool resizeWindow(HWnd window, int32 width, int32 height);
bool destroyWindow(HWnd window);
// A rendering context for the configuration that shares display lists (and textures) with
// share when one is given. Null on failure.
void* createContext(void* config, void* share);
void destroyContext(void* context);
bool makeCurrent(HWnd window, void* context);
bool releaseCurrent();
bool swapBuffers(HWnd window);
// The frame-buffer size values of a configuration (GLX_*_SIZE), -1 when it cannot be read.
int32 configAttribute(void* config, int32 glxAttribute);

} // namespace plat::glx
