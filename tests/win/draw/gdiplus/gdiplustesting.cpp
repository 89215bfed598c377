/*
 * Makes a bitmap with a graphics on it, moves its pixels in and out through locks, and turns
 * pixels into text. One picture is built from the given pixels and the other from expected
 * rectangles; both use the same characters and end each row with a newline, so a test can compare
 * the two strings directly.
 */
#include "tests/win/draw/gdiplus/gdiplustesting.h"

#include <cstring>

namespace gdiplustesting {

Drawing::Drawing(int w, int h, PixelFormat format) : width(w), height(h) {
    EXPECT_EQ(GdipCreateBitmapFromScan0(w, h, 0, format, nullptr, &bitmap), Ok);
    EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
}

// The graphics draws on the bitmap, so it goes first.
Drawing::~Drawing() {
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
}

std::vector<uint32_t> readPixels(GpBitmap* bitmap, PixelFormat format) {
    UINT width = 0, height = 0;
    if (GdipGetImageWidth(bitmap, &width) != Ok || GdipGetImageHeight(bitmap, &height) != Ok) return {};
    BitmapData data;
    if (GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, format, &data) != Ok) return {};
    std::vector<uint32_t> pixels(size_t(width) * height);
    // Rows are copied one by one because Stride may be larger than width * 4; at width 4, row 2
    // fills pixels 8 to 11.
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&pixels[y * width], static_cast<uint8_t*>(data.Scan0) + y * data.Stride, width * 4);
    GdipBitmapUnlockBits(bitmap, &data);
    return pixels;
}

PixelFormat pixelFormatOf(GpImage* image) {
    PixelFormat format = 0;
    GdipGetImagePixelFormat(image, &format);
    return format;
}

GpStatus writePixels(GpBitmap* bitmap, const std::vector<uint32_t>& pixels, PixelFormat format) {
    BitmapData data;
    GpStatus status = GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, format, &data);
    if (status != Ok) return status;
    for (UINT y = 0; y < data.Height; ++y)
        std::memcpy(static_cast<uint8_t*>(data.Scan0) + y * data.Stride, &pixels[y * data.Width],
                    data.Width * 4);
    return GdipBitmapUnlockBits(bitmap, &data);
}

std::string coverage(const std::vector<uint32_t>& pixels, int width, int height) {
    std::string text;
    for (int y = 0; y < height; ++y) {
        // The shift leaves the alpha byte: 0x80FF0000 gives 0x80 and '#', 0x00FFFFFF gives 0 and
        // '.'.
        for (int x = 0; x < width; ++x) text += (pixels[size_t(y) * width + x] >> 24) ? '#' : '.';
        text += '\n';
    }
    return text;
}

std::string picture(int width, int height, const std::vector<Cells>& covered) {
    std::string text;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool on = false;
            // Both edges count: {1, 0, 2, 0} in a width of 4 gives .##. in row 0.
            for (const Cells& c : covered) on |= x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
            text += on ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

} // namespace gdiplustesting
