// Offscreen images of the seam for overlay windows: a premultiplied ARGB32 image with a Cairo
// context on it, drawn by the window system and put on screen with `presentLayered`.
//
// UI thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"

typedef struct _cairo cairo_t;

namespace plat {

struct Offscreen;

// Null for an empty size or when the image cannot be made.
Offscreen* createOffscreen(int32 width, int32 height);
void destroyOffscreen(Offscreen* image);
cairo_t* offscreenContext(Offscreen* image);
int32 offscreenWidth(const Offscreen* image);
int32 offscreenHeight(const Offscreen* image);
// The pixels after the drawing so far, rows of width * 4 bytes.
const uint32* offscreenPixels(Offscreen* image);
// Shows the image on an overlay window at a screen position, scaled by alpha.
bool presentOffscreen(HWnd hwnd, Offscreen* image, Point position, uint8 alpha);

// A child window that lets pointer events through to its parent (HTTRANSPARENT): it selects
// none of them, so X gives them to the parent.
bool setPointerTransparent(HWnd hwnd, bool transparent);

} // namespace plat
