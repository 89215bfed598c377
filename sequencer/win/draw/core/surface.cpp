/*
 * Keeps reference-counted drawing surfaces and opens Cairo contexts on them. One type serves two
 * kinds, told apart by whether an image surface or a window id is set, and the functions branch on
 * that. A memory surface keeps one image surface for its whole life, while a window's back buffer
 * is asked for again at each draw. A draw runs from beginDraw to endDraw, and on a window the
 * mapped box is held in the surface between the two calls.
 */
#include "sequencer/win/draw/core/surface.h"

#include "sequencer/win/plat/window.h"

#include <cairo/cairo.h>

#include <algorithm>
#include <cstdlib>

namespace win32::core {

// Either image and pixels are set and window is 0, or window is set and image, pixels, width,
// height and stride keep their empty defaults.
class Surface {
public:
    int refs = 1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t* pixels = nullptr;
    bool ownsPixels = false;
    cairo_surface_t* image = nullptr; // memory: the image surface over pixels
    uint32_t window = 0;              // window: the seam's window id

    // The running draw on a window: its back buffer and the mapped box.
    cairo_surface_t* drawTarget = nullptr;
    // Non-null exactly while a window draw is open, which is how beginDraw detects nesting.
    cairo_surface_t* mapped = nullptr;

    ~Surface() {
        // The image surface refers to the pixels without owning them, so it goes before they are
        // freed.
        if (image) cairo_surface_destroy(image);
        if (ownsPixels) std::free(pixels);
    }
};

namespace {

// Both limits count: 16384 x 16384 is exactly 2^28 pixels and passes, while 32767 x 32767 passes
// the side test but fails the product.
bool sizeAllowed(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    if (width > kMaxSurfaceSide || height > kMaxSurfaceSide) return false;
    return int64_t(width) * int64_t(height) <= kMaxSurfacePixels;
}

// With owns set, the pixels belong to this function from the call on: it frees them itself on
// failure, so the caller must not.
Surface* makeMemory(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, bool owns) {
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        if (owns) std::free(pixels);
        return nullptr;
    }
    auto* surface = new Surface;
    surface->width = width;
    surface->height = height;
    surface->stride = stride;
    surface->pixels = pixels;
    surface->ownsPixels = owns;
    surface->image = image;
    return surface;
}

// The surface's size now: a window's follows its client area.
void currentSize(const Surface* surface, int32_t& width, int32_t& height) {
    if (!surface->window) {
        width = surface->width;
        height = surface->height;
        return;
    }
    plat::Rect client;
    // A failed query gives 0 x 0, so limitBox finds nothing left and beginDraw answers null.
    if (!plat::getClientRect(surface->window, client)) {
        width = height = 0;
        return;
    }
    width = std::max(0, client.width());
    height = std::max(0, client.height());
}

// The box limited to the surface; false when nothing is left.
bool limitBox(const Surface* surface, const RECT* box, cairo_rectangle_int_t& out) {
    int32_t width = 0;
    int32_t height = 0;
    currentSize(surface, width, height);
    // For a 100 x 80 surface, the box (-10, 20, 50, 200) becomes x 0, y 20, width 50, height 60.
    int32_t left = 0, top = 0, right = width, bottom = height;
    if (box) {
        left = std::max(left, box->left);
        top = std::max(top, box->top);
        right = std::min(right, box->right);
        bottom = std::min(bottom, box->bottom);
    }
    if (right <= left || bottom <= top) return false;
    out = {left, top, right - left, bottom - top};
    return true;
}

} // namespace

double clampCoordinate(double value) {
    // Tested first because std::clamp would hand a NaN back; infinities end at the limits.
    if (!(value == value)) return 0; // NaN
    return std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
}

Surface* createMemorySurface(int32_t width, int32_t height) {
    if (!sizeAllowed(width, height)) return nullptr;
    const size_t stride = size_t(width) * 4;
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(height), stride));
    if (!pixels) return nullptr;
    return makeMemory(pixels, width, height, static_cast<int32_t>(stride), true);
}

Surface* wrapMemorySurface(uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    if (!pixels || !sizeAllowed(width, height)) return nullptr;
    if (stride < width * 4 || stride % 4 != 0) return nullptr;
    return makeMemory(pixels, width, height, stride, false);
}

Surface* windowSurface(uint32_t window) {
    // Only checks that a back buffer exists; the surface stores the id, not the Cairo pointer.
    if (!window || !plat::windowSurface(window)) return nullptr;
    auto* surface = new Surface;
    surface->window = window;
    return surface;
}

void retain(Surface* surface) {
    if (surface) ++surface->refs;
}

void release(Surface* surface) {
    // An open window draw must be ended before the last release, since only endDraw writes the box
    // back.
    if (surface && --surface->refs == 0) delete surface;
}

int32_t surfaceWidth(const Surface* surface) {
    if (!surface) return 0;
    int32_t width = 0, height = 0;
    currentSize(surface, width, height);
    return width;
}

int32_t surfaceHeight(const Surface* surface) {
    if (!surface) return 0;
    int32_t width = 0, height = 0;
    currentSize(surface, width, height);
    return height;
}

bool surfaceHasAlpha(const Surface* surface) {
    return surface && !surface->window;
}

uint8_t* surfacePixels(Surface* surface) {
    return surface ? surface->pixels : nullptr;
}

int32_t surfaceStride(const Surface* surface) {
    return surface ? surface->stride : 0;
}

uint32_t surfaceWindow(const Surface* surface) {
    return surface ? surface->window : 0;
}

cairo_surface_t* surfaceImage(Surface* surface) {
    if (!surface || !surface->image) return nullptr;
    // The pixels may have been written directly since Cairo last looked.
    cairo_surface_mark_dirty(surface->image);
    return surface->image;
}

cairo_surface_t* surfaceTarget(Surface* surface) {
    if (!surface) return nullptr;
    if (surface->image) return surfaceImage(surface);
    return plat::windowSurface(surface->window);
}

cairo_t* beginDraw(Surface* surface, const RECT* box) {
    // For memory mapped stays null, so this test stops nested draws on windows only.
    if (!surface || surface->mapped) return nullptr;
    cairo_rectangle_int_t area;
    if (!limitBox(surface, box, area)) return nullptr;
    if (surface->image) {
        cairo_surface_mark_dirty(surface->image);
        cairo_t* context = cairo_create(surface->image);
        if (box) {
            cairo_rectangle(context, area.x, area.y, area.width, area.height);
            cairo_clip(context);
        }
        return context;
    }
    cairo_surface_t* target = plat::windowSurface(surface->window);
    if (!target) return nullptr;
    // Only the limited box is mapped, so a window needs no clip: the image ends where the box
    // does.
    cairo_surface_t* mapped = cairo_surface_map_to_image(target, &area);
    if (cairo_surface_status(mapped) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_unmap_image(target, mapped);
        return nullptr;
    }
    // The mapped box keeps the window's coordinates, and unmapping writes it back there.
    cairo_surface_set_device_offset(mapped, -area.x, -area.y);
    surface->drawTarget = target;
    surface->mapped = mapped;
    return cairo_create(mapped);
}

void endDraw(Surface* surface, cairo_t* context) {
    // The context goes first, since it still draws on the mapped image that unmapping finishes.
    if (context) cairo_destroy(context);
    if (!surface) return;
    if (surface->image) {
        cairo_surface_flush(surface->image);
        return;
    }
    if (surface->mapped) {
        cairo_surface_unmap_image(surface->drawTarget, surface->mapped);
        surface->mapped = nullptr;
        surface->drawTarget = nullptr;
    }
}

void present(Surface* surface, const RECT& area) {
    if (!surface || !surface->window) return;
    // Shows what the back buffer holds, so a draw must have passed endDraw to be seen.
    plat::presentWindowArea(surface->window, {area.left, area.top, area.right, area.bottom});
}

} // namespace win32::core
