// The scene the back-end window tests draw both on a window and into a bitmap, then compare:
// fills, aliased and antialiased strokes, an ellipse and a translucent fill, enough that an
// offset, a lost half pixel or a missed blend shows. (A clear is left out: the back buffer's copy
// to the window blends, so a cleared pixel of a buffered paint shows what the window had there,
// where a straight device shows black.) With gdiStrokes the scene also draws a diagonal and goes
// back to width 1 after the ellipse, so that strokes GDI itself draws and those it hands to its
// GDI+ companion both show.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

namespace seamtest {

inline void drawWindowScene(Graphics::IDrawDevice* device, int32 width, int32 height, bool gdiStrokes) {
    using Graphics::Point;
    using Graphics::Rect;
    device->setFillColor(0xFF2040A0u);
    const Rect all{0, 0, double(width), double(height)};
    device->drawRect(&all, 2);
    device->setFillColor(0xFFFF0000u);
    const Rect red{20, 10, 40, 30};
    device->drawRect(&red, 2);
    device->setStrokeColor(0xFFFFFF00u);
    const Point a{0.5, 60.5}, b{180.5, 60.5};
    device->drawLine(&a, &b);
    if (gdiStrokes) {
        const Point c{150.5, 5.5}, d{190.5, 45.5};
        device->drawLine(&c, &d);
    }
    device->setStrokeWidth(3);
    const Rect frame{90.5, 20.5, 60, 40};
    device->drawRect(&frame, 1);
    device->setAntialias(true);
    device->setStrokeWidth(2);
    device->setStrokeColor(0xFF00FF00u);
    const Rect round{20, 80, 70, 50};
    device->drawEllipse(&round, 1);
    device->setAntialias(false);
    if (gdiStrokes) device->setStrokeWidth(1);
    device->setFillColor(0x80FFFFFFu);
    const Rect veil{110, 70, 60, 60};
    device->drawRect(&veil, 2);
}

} // namespace seamtest
