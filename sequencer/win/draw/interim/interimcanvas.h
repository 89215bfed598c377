// The interim drawing functions: what the interim graphics back end draws with until the
// graphics core arrives. A canvas is a Cairo context over a window's back buffer (the seam's
// `windowSurface`) or over a context the caller gives (an overlay's offscreen surface, an image),
// with the stroke and fill state of one back-end device; text goes through Pango.
//
// Coordinates are device pixels in doubles, colours packed 0xAARRGGBB, text UTF-8. UI thread
// only; every function accepts a null canvas and then does nothing.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <string>
#include <vector>

namespace interim {

struct Canvas;

// Over the window's back buffer; null when the window has none.
Canvas* openWindow(plat::HWnd hwnd);
// Over a Cairo context (`cairo_t*`); with adopt, closing the canvas destroys the context.
Canvas* openContext(void* context, bool adopt);
// Flushes what was drawn and frees the canvas.
void close(Canvas* canvas);

void setStrokeColor(Canvas* canvas, uint32 argb);
void setStrokeWidth(Canvas* canvas, double width);
// Dash lengths; none is solid.
void setStrokeDashes(Canvas* canvas, const double* dashes, int32 count);
void setFillColor(Canvas* canvas, uint32 argb);
void setAntialias(Canvas* canvas, bool state);
// m11, m12, m21, m22, dx, dy, applied before the current transform.
void concatTransform(Canvas* canvas, const double m[6]);
// Replaces the clip (in device coordinates).
void setClip(Canvas* canvas, double x, double y, double width, double height);
void saveState(Canvas* canvas);
// False when nothing was saved.
bool restoreState(Canvas* canvas);

void drawLine(Canvas* canvas, double x1, double y1, double x2, double y2);
// mode: bit 0 strokes, bit 1 fills.
void drawRect(Canvas* canvas, double x, double y, double width, double height, int32 mode);
void drawEllipse(Canvas* canvas, double x, double y, double width, double height, int32 mode);
// The pixels become fully transparent.
void clearRect(Canvas* canvas, double x, double y, double width, double height);

// A font: a family name as fontconfig knows it, a pixel size and bit 0 bold, bit 1 italic.
struct Font {
    std::string family;
    double size = 12;
    int32 style = 0;
};
// align: bit 0 left, bit 1 right, neither centred; bit 2 top, bit 3 bottom, neither centred.
void drawText(Canvas* canvas, const std::string& text, double x, double y, double width, double height,
              const Font& font, uint32 argb, int32 align);
// False when the text cannot be laid out.
bool measureText(const Font& font, const std::string& text, double& width);
// ascent, descent, line gap and line height in pixels; false when the font cannot be loaded.
bool fontMetrics(const Font& font, double out[4]);
// The font families the machine has, sorted.
std::vector<std::string> fontFamilies();
// The family the machine uses for a generic name ("sans-serif", "monospace") or any family it
// does not have.
std::string defaultFamily();

} // namespace interim
