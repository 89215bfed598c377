/*
 * Copies pixels out of an X drawable into plain lists, compares two such lists and writes one to a
 * PNG through cairo. The functions share only the list layout: rows follow each other without
 * padding, so pixel x, y is at y * width + x.
 */
#include "tests/win/x11/x11readback.h"

#include <X11/Xutil.h>
#include <cairo.h>

namespace seamtest {

std::vector<uint32> readPixels(Display* display, Drawable drawable, int32 x, int32 y, int32 width,
                               int32 height) {
    // False keeps the events already queued on this connection for the caller.
    XSync(display, False);
    std::vector<uint32> pixels;
    XImage* image = XGetImage(display, drawable, x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return pixels;
    // The mask drops what lies above the 24 colour bits, such as alpha: 0xFF102030 becomes
    // 0x102030.
    for (int32 row = 0; row < height; ++row)
        for (int32 column = 0; column < width; ++column)
            pixels.push_back(static_cast<uint32>(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

std::vector<std::string> pixelDifferences(const std::vector<uint32>& a, const std::vector<uint32>& b,
                                          int32 width) {
    std::vector<std::string> found;
    // With width 4, index 6 gives "2,1". A differing pixel needs a width other than zero, as it is
    // the divisor.
    for (size_t i = 0; i < a.size() && i < b.size() && found.size() < 10; ++i)
        if (a[i] != b[i]) found.push_back(std::to_string(i % width) + "," + std::to_string(i / width));
    // Comes on top of the ten positions, so the result can hold eleven entries.
    if (a.size() != b.size()) found.push_back("sizes differ");
    return found;
}

bool savePng(const std::string& path, const std::vector<uint32>& pixels, int32 width, int32 height) {
    // The exact size match keeps the copy below inside pixels.
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // On failure cairo returns an error surface, not null, so the status tells.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The stride counts bytes and may exceed width * 4, so each row's start is found in bytes
    // before the cast.
    for (int32 row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<uint32*>(data + size_t(row) * size_t(stride));
        for (int32 column = 0; column < width; ++column)
            line[column] = pixels[size_t(row) * size_t(width) + size_t(column)];
    }
    // Tells cairo that the pixels were changed without its drawing calls.
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace seamtest
