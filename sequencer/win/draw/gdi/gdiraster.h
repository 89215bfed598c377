// What the drawing calls of the GDI-shaped stand-in share: the recorder lines, the target of a
// call on a DC (its surface, origin, state and the box it may draw in), direct access to the
// pixels of a box, and the mask path that blends a colour through a coverage into the colour
// bytes. Internal to draw/gdi. UI thread only.
#pragma once

#include "sequencer/win/draw/core/dcstate.h"
#include "sequencer/win/draw/core/win32types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace win32::core {
class Surface;
}

namespace win32::gdi {

bool recording();
void record(const char* name, std::initializer_list<std::string> args);
std::string num(long long value);
std::string handle(const void* value);
std::string colourArg(COLORREF colour); // "0xBBGGRR" in hex

// The destination of a drawing call: the DC's surface, its origin in the surface, its state
// and the box (surface coordinates) the call may touch: the surface limited by the clip.
struct Target {
    HDC dc = nullptr;
    core::Surface* surface = nullptr;
    POINT origin;
    core::DCDrawState* state = nullptr;
    RECT limit;
};
// False when the DC has no pixels (screen DC, memory DC without bitmap) or nothing is left
// inside the clip; unknown DCs too.
bool targetOf(HDC dc, Target& out);

// The world transform is the identity or a whole-pixel translation: dx, dy.
bool wholeTranslation(const core::DCDrawState& state, int& dx, int& dy);
// A DC point to surface coordinates through the transform and origin.
void toSurface(const Target& target, double x, double y, double& outX, double& outY);
// The surface box covering a DC rectangle after transform and origin, grown by margin pixels,
// limited to target.limit; false when empty.
bool surfaceBox(const Target& target, double left, double top, double right, double bottom, double margin,
                RECT& out);

// The pixels of a box (surface coordinates) of the target, written directly: pixel (x, y) is
// at data + (y - originY) * stride + (x - originX) * 4, blue, green, red, alpha or unused.
struct PixelBox {
    cairo_t* context = nullptr;
    uint8_t* data = nullptr;
    int stride = 0;
    int originX = 0;
    int originY = 0;
    RECT box;
    uint8_t* at(int x, int y) const {
        return data + ptrdiff_t(y - originY) * stride + ptrdiff_t(x - originX) * 4;
    }
};
bool beginPixels(const Target& target, const RECT& box, PixelBox& out);
// Hands the box back; a window DC notes the box as drawn.
void endPixels(const Target& target, PixelBox& box);

inline void putColour(uint8_t* pixel, COLORREF colour) {
    pixel[0] = uint8_t(colour >> 16);
    pixel[1] = uint8_t(colour >> 8);
    pixel[2] = uint8_t(colour);
}

// The mask path: build draws with an opaque source into an 8-bit mask of box (surface
// coordinates) whose context maps DC coordinates (origin and world transform applied, no
// antialiasing unless build sets it); the colour then blends into the colour bytes by the
// mask's coverage. withTransform false leaves out the world transform (build transforms its
// points itself).
bool drawThroughMask(const Target& target, const RECT& box, COLORREF colour, bool withTransform,
                     const std::function<void(cairo_t*)>& build);

} // namespace win32::gdi
