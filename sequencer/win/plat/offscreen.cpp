#include "sequencer/win/plat/offscreen.h"

#include "sequencer/win/plat/window.h"
#include "sequencer/win/plat/x11state.h"

namespace plat {

struct Offscreen {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int32 width = 0;
    int32 height = 0;
};

Offscreen* createOffscreen(int32 width, int32 height) {
    // The same bound as presentLayered: larger images could never be shown.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* image = new Offscreen;
    image->surface = surface;
    image->cr = cairo_create(surface);
    image->width = width;
    image->height = height;
    return image;
}

void destroyOffscreen(Offscreen* image) {
    if (!image) return;
    cairo_destroy(image->cr);
    cairo_surface_destroy(image->surface);
    delete image;
}

cairo_t* offscreenContext(Offscreen* image) {
    return image ? image->cr : nullptr;
}

int32 offscreenWidth(const Offscreen* image) {
    return image ? image->width : 0;
}

int32 offscreenHeight(const Offscreen* image) {
    return image ? image->height : 0;
}

const uint32* offscreenPixels(Offscreen* image) {
    if (!image) return nullptr;
    cairo_surface_flush(image->surface);
    return reinterpret_cast<const uint32*>(cairo_image_surface_get_data(image->surface));
}

bool presentOffscreen(HWnd hwnd, Offscreen* image, Point position, uint8 alpha) {
    if (!image) return false;
    // Rows of a Cairo image may be padded; the seam takes rows of width * 4 bytes.
    if (cairo_image_surface_get_stride(image->surface) != image->width * 4) return false;
    return presentLayered(hwnd, offscreenPixels(image), image->width, image->height, position, alpha);
}

bool setPointerTransparent(HWnd hwnd, bool transparent) {
    x11::State& s = x11::state();
    x11::WindowRecord* rec = x11::record(hwnd);
    if (!s.display || !rec || rec->topLevel()) return false;
    long mask = ExposureMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                PropertyChangeMask;
    if (!transparent)
        mask |= ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    XSelectInput(s.display, rec->hwnd, mask);
    XFlush(s.display);
    return true;
}

} // namespace plat
