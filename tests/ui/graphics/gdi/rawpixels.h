// The bytes of a "GDI" bitmap's pixels read and written straight in its DIB section, past any
// lock, so that the tests see exactly what GDI left there.
#pragma once

#include "sequencer/ui/graphics/gdi/gdibitmaps.h"
#include "tests/ui/graphics/bgrapixel.h"

#include <cstring>

namespace graphicstest {

inline Pixel rawPixel(Graphics::GdiBitmap* bitmap, int32 x, int32 y) {
    const uint8* at = bitmap->getPixels() + 4 * (size_t(y) * size_t(bitmap->getWidth()) + size_t(x));
    return {at[0], at[1], at[2], at[3]};
}

inline void setRawPixel(Graphics::GdiBitmap* bitmap, int32 x, int32 y, Pixel p) {
    uint8* at = bitmap->getPixels() + 4 * (size_t(y) * size_t(bitmap->getWidth()) + size_t(x));
    const uint8 bytes[4] = {p.b, p.g, p.r, p.a};
    std::memcpy(at, bytes, 4);
}

} // namespace graphicstest
