// Paints a window the way the platform paints it (through a `UScreen` on a drawing context) into
// an image that first holds a colour no window draws, and counts the client area's pixels: those
// that still show what lay beneath, and those of a given colour. Headless; main (test) thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/uscreen.h"

#include <cairo/cairo.h>

struct PaintedPixels {
    int32 beneath = 0;  // still the colour that lay beneath
    int32 coloured = 0; // of the colour asked about
};

// colourArgb: the colour to count (its alpha is taken as opaque).
inline PaintedPixels paintWindow(UWindow* window, uint32 colourArgb) {
    const FRect frame = window->getFrameRect().rect;
    const int32 width = int32(frame.getWidth()), height = int32(frame.getHeight());
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(image);
    cairo_set_source_rgb(context, 0, 1, 0);
    cairo_paint(context);
    win32::HDC dc = win32::core::createDCForContext(context);
    {
        UScreen screen(window, dc, nullptr);
        window->draw(URect(FRect(0, 0, width, height)));
    }
    win32::DeleteDC(dc);
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const FRect client = window->getClientRect().rect;
    PaintedPixels counted;
    for (int32 y = int32(client.top); y < int32(client.bottom) && y < height; ++y)
        for (int32 x = int32(client.left); x < int32(client.right) && x < width; ++x) {
            const uint32 pixel = *reinterpret_cast<const uint32*>(data + y * stride + x * 4);
            if (pixel == 0xFF00FF00u) ++counted.beneath;
            if (pixel == (colourArgb | 0xFF000000u)) ++counted.coloured;
        }
    cairo_destroy(context);
    cairo_surface_destroy(image);
    return counted;
}
