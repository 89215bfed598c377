/*
 * Copies a viewable window's pixels from the X server into memory, where colours are counted
 * without further server requests. Any failure before the copy leaves width and height at 0, so
 * ok() is false.
 */
#include "tests/app/x11/windowpixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <unordered_set>

namespace livetest {

namespace {

// X errors of a window that went meanwhile are not the test's: they are swallowed while the
// picture is read.
int windowPixelsIgnoreError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

// Right and bottom are exclusive: in a picture 4 wide, left -2 and right 10 visit columns 0 to 3.
// An empty or inverted rectangle gives 0.
size_t WindowPixels::countColours(int left, int top, int right, int bottom) const {
    std::unordered_set<uint32_t> seen;
    for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(width, right); ++x) seen.insert(at(x, y));
    return seen.size();
}

WindowPixels grabWindow(const LiveDisplay& x, WindowId window) {
    WindowPixels picture;
    Display* display = x.get();
    if (!display || !window) return picture;
    // Errors of earlier requests arrive here, while the previous handler is still in place.
    XSync(display, False);
    auto* previous = XSetErrorHandler(windowPixelsIgnoreError);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
        attributes.width > 0 && attributes.height > 0) {
        XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        // Null when the server refuses the read, for instance because the window went after the
        // attributes were fetched.
        if (image) {
            picture.width = attributes.width;
            picture.height = attributes.height;
            picture.rgb.resize(size_t(picture.width) * size_t(picture.height));
            for (int row = 0; row < picture.height; ++row)
                for (int column = 0; column < picture.width; ++column)
                    picture.rgb[size_t(row) * size_t(picture.width) + size_t(column)] =
                        uint32_t(XGetPixel(image, column, row) & 0xFFFFFFu);
            XDestroyImage(image);
            Window child = 0;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &picture.screenLeft,
                                  &picture.screenTop, &child);
        }
    }
    // Late errors of the requests above must arrive before the previous, process-wide handler
    // returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    return picture;
}

} // namespace livetest
