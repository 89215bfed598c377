// Surfaces of the drawing core: the pixels every stand-in call draws on. A surface is either
// BGRA32 memory (premultiplied, stride 4 x width, rows top-down: DIB sections and the pixels of
// bitmaps) or a window of the seam (its back buffer, `plat::windowSurface`; no alpha byte).
//
// All drawing goes through one rasteriser: beginDraw answers a Cairo context in the surface's
// own pixel coordinates. For memory it draws on the pixels; for a window it maps the box drawn
// into (cairo_surface_map_to_image), and endDraw unmaps it. Coordinates handed to Cairo are
// clamped to +-(2^23 - 1) (Cairo's 24.8 fixed point). UI thread only.
#pragma once

#include "sequencer/win/draw/core/win32types.h"

#include <cstdint>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace win32::core {

class Surface;

// The largest coordinate handed to Cairo.
constexpr double kMaxCoordinate = 8388607.0;
double clampCoordinate(double value);

// The most pixels a memory surface may have, and the longest side Cairo's image surfaces take.
constexpr int64_t kMaxSurfacePixels = int64_t(1) << 28;
constexpr int32_t kMaxSurfaceSide = 32767;

// Zeroed memory of width x height; null for an empty size, one over 2^28 pixels or a side over
// 32767, or when memory runs out. One reference.
Surface* createMemorySurface(int32_t width, int32_t height);
// Memory the caller keeps alive (stride >= 4 x width, a multiple of 4); null for the sizes
// createMemorySurface refuses or a stride too short. One reference.
Surface* wrapMemorySurface(uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
// The back buffer of a native window (a seam window id); null when the window has none. One
// reference.
Surface* windowSurface(uint32_t window);

void retain(Surface* surface);
void release(Surface* surface);

int32_t surfaceWidth(const Surface* surface);
int32_t surfaceHeight(const Surface* surface);
// False for windows, whose pixels have no alpha byte.
bool surfaceHasAlpha(const Surface* surface);
// Memory surfaces: the pixels and the row stride; null and 0 for windows.
uint8_t* surfacePixels(Surface* surface);
int32_t surfaceStride(const Surface* surface);
// 0 for memory.
uint32_t surfaceWindow(const Surface* surface);
// Cairo's view of a memory surface (an image surface over its pixels), borrowed; null for
// windows. Used as a source when blitting between surfaces.
cairo_surface_t* surfaceImage(Surface* surface);
// The Cairo surface the pixels live in (memory: the image surface; window: the back buffer),
// borrowed. Only for a blit from memory onto the surface in one Cairo paint; everything else
// draws through beginDraw.
cairo_surface_t* surfaceTarget(Surface* surface);

// A context drawing in the surface's pixel coordinates, clipped to box (surface coordinates;
// null: the whole surface). Null when the box misses the surface or the window has gone; then
// there is no endDraw. Every other beginDraw has one endDraw, and draws do not nest on one
// surface. endDraw destroys the context and, for a window, writes the box back.
cairo_t* beginDraw(Surface* surface, const RECT* box);
void endDraw(Surface* surface, cairo_t* context);

// Shows a window surface's rectangle on screen (`plat::presentWindowArea`); nothing for memory.
void present(Surface* surface, const RECT& area);

} // namespace win32::core
