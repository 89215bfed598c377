// A window's picture as the X server holds it, read straight from the server (XGetImage), for
// tests that judge what a window shows by its pixels: colours as 0xRRGGBB.
#pragma once

#include "tests/app/x11/liveprogram.h"

#include <cstdint>
#include <vector>

namespace livetest {

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb; // row after row
    // Where the picture's top left pixel is on the screen (the view map's coordinates).
    int screenLeft = 0;
    int screenTop = 0;

    bool ok() const { return width > 0 && height > 0; }
    // 0 outside the picture.
    uint32_t at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? rgb[size_t(y) * size_t(width) + size_t(x)] : 0u;
    }
    // The number of different colours in the rectangle (clipped to the picture).
    size_t countColours(int left, int top, int right, int bottom) const;
};

// The window's pixels while it is viewable; an empty picture when it is not (or is gone).
WindowPixels grabWindow(const LiveDisplay& x, WindowId window);

} // namespace livetest
