/*
 * Draws shapes and text on a Cairo context through a small canvas object that adds the stroke and
 * fill colours Cairo has no separate place for. Cairo holds one source colour, so the shape calls
 * set it from the canvas just before painting, while line width, dashes, clip and transform go
 * straight into the context. Text is laid out by Pango at a fixed 96 dpi, both for drawing and for
 * measuring. Each canvas opened here ends in close, which unwinds outstanding saves before giving
 * up the context.
 */
#include "sequencer/win/draw/interim/interimcanvas.h"

#include "sequencer/win/plat/window.h"

#include <cairo/cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

namespace interim {

struct Canvas {
    cairo_t* cr = nullptr;
    // Decides in close whether the context is destroyed or only put back to the state it was
    // opened in.
    bool adopted = false;
    uint32 stroke = 0xFF000000;
    uint32 fill = 0xFFFFFFFF;
    double width = 1;
    // Counts the saveState calls not yet undone. The save made by openContext is left out, so
    // restoreState can't pop it.
    int32 saved = 0;
};

namespace {

// Splits the packed colour into Cairo's 0 to 1 channels: 0x80FF0000 gives red 1.0, green and blue
// 0, and alpha 128/255, about 0.5. Cairo expects the colour unpremultiplied.
void setSource(cairo_t* cr, uint32 argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

// One context for measuring, on the font map every canvas uses; the resolution is the screen's
// 96 dpi, and sizes are given in pixels, so none of it depends on the display.
PangoContext* measuringContext() {
    static PangoContext* context = [] {
        PangoContext* made = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(made, 96);
        return made;
    }();
    return context;
}

// The caller frees the result. The absolute size is in device units times PANGO_SCALE, so 12
// pixels become 12288 whatever the dpi; sizes below 1 are raised to 1.
PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.empty() ? "sans-serif" : font.family.c_str());
    pango_font_description_set_absolute_size(description, std::max(1.0, font.size) * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      (font.style & 1) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, (font.style & 2) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

PangoLayout* makeLayout(PangoContext* context, const Font& font, const std::string& text) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = describe(font);
    pango_layout_set_font_description(layout, description);
    // The layout took its own copy of the description, so this one can go at once. The layout
    // itself belongs to the caller.
    pango_font_description_free(description);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

} // namespace

Canvas* openWindow(plat::HWnd hwnd) {
    cairo_surface_t* surface = plat::windowSurface(hwnd);
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
    }
    auto* canvas = new Canvas;
    canvas->cr = cr;
    canvas->adopted = true;
    return canvas;
}

// Ownership passes only with a non-null result: when this returns null the context is not
// destroyed, even with adopt set.
Canvas* openContext(void* context, bool adopt) {
    if (!context) return nullptr;
    auto* cr = static_cast<cairo_t*>(context);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    auto* canvas = new Canvas;
    canvas->cr = cr;
    canvas->adopted = adopt;
    // Whatever the caller had set stays its own.
    cairo_save(cr);
    return canvas;
}

void close(Canvas* canvas) {
    if (!canvas) return;
    // Undoes the caller's unmatched saves first, so that the last restore below pairs with the
    // save made in openContext.
    while (canvas->saved > 0) {
        cairo_restore(canvas->cr);
        --canvas->saved;
    }
    cairo_surface_flush(cairo_get_target(canvas->cr));
    if (canvas->adopted)
        cairo_destroy(canvas->cr);
    else
        cairo_restore(canvas->cr);
    delete canvas;
}

void setStrokeColor(Canvas* canvas, uint32 argb) {
    if (canvas) canvas->stroke = argb;
}

void setStrokeWidth(Canvas* canvas, double width) {
    if (!canvas) return;
    canvas->width = width;
    cairo_set_line_width(canvas->cr, width);
}

void setStrokeDashes(Canvas* canvas, const double* dashes, int32 count) {
    if (!canvas) return;
    // A null array or a count of zero or less becomes zero dashes, which Cairo draws as a solid
    // line.
    cairo_set_dash(canvas->cr, dashes, dashes ? std::max(0, count) : 0, 0);
}

void setFillColor(Canvas* canvas, uint32 argb) {
    if (canvas) canvas->fill = argb;
}

void setAntialias(Canvas* canvas, bool state) {
    if (canvas) cairo_set_antialias(canvas->cr, state ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void concatTransform(Canvas* canvas, const double m[6]) {
    if (!canvas || !m) return;
    cairo_matrix_t matrix;
    // The array order matches Cairo's argument order. With {2, 0, 0, 2, 10, 0} the point (3, 4)
    // becomes (16, 8), and then passes through the transform already in place.
    cairo_matrix_init(&matrix, m[0], m[1], m[2], m[3], m[4], m[5]);
    cairo_transform(canvas->cr, &matrix);
}

void setClip(Canvas* canvas, double x, double y, double width, double height) {
    if (!canvas) return;
    cairo_reset_clip(canvas->cr);
    // A negative size would make the rectangle extend backwards from x, y; clamped to 0 it gives
    // an empty clip, which hides all later drawing.
    cairo_rectangle(canvas->cr, x, y, std::max(0.0, width), std::max(0.0, height));
    cairo_clip(canvas->cr);
}

void saveState(Canvas* canvas) {
    if (!canvas) return;
    cairo_save(canvas->cr);
    ++canvas->saved;
}

bool restoreState(Canvas* canvas) {
    // An unmatched cairo_restore would put the context into a lasting error state, so the count is
    // tested first.
    if (!canvas || canvas->saved == 0) return false;
    cairo_restore(canvas->cr);
    --canvas->saved;
    return true;
}

void drawLine(Canvas* canvas, double x1, double y1, double x2, double y2) {
    if (!canvas) return;
    cairo_t* cr = canvas->cr;
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    setSource(cr, canvas->stroke);
    cairo_stroke(cr);
}

namespace {

// Fills (mode bit 2) and then strokes (bit 1) the current path, and clears it.
void paintPath(Canvas* canvas, int32 mode) {
    cairo_t* cr = canvas->cr;
    if (mode & 2) {
        setSource(cr, canvas->fill);
        // A plain fill discards the path, so it is preserved when a stroke of the same shape
        // follows.
        if (mode & 1)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (mode & 1) {
        setSource(cr, canvas->stroke);
        cairo_stroke(cr);
    }
    // With neither bit set nothing has consumed the path, and it would otherwise be added to the
    // next shape.
    cairo_new_path(cr);
}

} // namespace

void drawRect(Canvas* canvas, double x, double y, double width, double height, int32 mode) {
    if (!canvas) return;
    cairo_t* cr = canvas->cr;
    cairo_rectangle(cr, x, y, width, height);
    paintPath(canvas, mode);
}

void drawEllipse(Canvas* canvas, double x, double y, double width, double height, int32 mode) {
    // A zero size would give a scale that can't be inverted, which Cairo treats as an error on the
    // whole context.
    if (!canvas || width <= 0 || height <= 0) return;
    cairo_t* cr = canvas->cr;
    cairo_save(cr);
    cairo_translate(cr, x + width / 2, y + height / 2);
    cairo_scale(cr, width / 2, height / 2);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
    // The path keeps its shape once built, so the scale is dropped before painting. For a 100 by
    // 20 ellipse the scale is 50 by 10, and a stroke under it would be that much thicker and
    // uneven.
    cairo_restore(cr);
    paintPath(canvas, mode);
}

void clearRect(Canvas* canvas, double x, double y, double width, double height) {
    if (!canvas) return;
    cairo_t* cr = canvas->cr;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawText(Canvas* canvas, const std::string& text, double x, double y, double width, double height,
              const Font& font, uint32 argb, int32 align) {
    if (!canvas || text.empty()) return;
    cairo_t* cr = canvas->cr;
    PangoContext* context = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(context, 96);
    PangoLayout* layout = makeLayout(context, font, text);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Centred unless a bit says otherwise. With x 10, width 100 and text 40 wide, left is 40; bit
    // 0 gives 10, bit 1 gives 70, and bit 0 wins if both are set.
    double left = x + (width - logical.width) / 2;
    if (align & 1)
        left = x;
    else if (align & 2)
        left = x + width - logical.width;
    double top = y + (height - logical.height) / 2;
    if (align & 4)
        top = y;
    else if (align & 8)
        top = y + height - logical.height;
    // The clip cuts text larger than the box, and the restore confines both clip and colour to
    // this call.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    setSource(cr, argb);
    cairo_move_to(cr, left - logical.x, top - logical.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    g_object_unref(context);
}

bool measureText(const Font& font, const std::string& text, double& width) {
    PangoLayout* layout = makeLayout(measuringContext(), font, text);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Uses Pango units instead of the rounded pixel extents, so fractions survive: 30976 units are
    // 30.25 pixels.
    width = static_cast<double>(logical.width) / PANGO_SCALE;
    g_object_unref(layout);
    return true;
}

bool fontMetrics(const Font& font, double out[4]) {
    PangoFontDescription* description = describe(font);
    PangoFontMetrics* metrics = pango_context_get_metrics(measuringContext(), description, nullptr);
    pango_font_description_free(description);
    if (!metrics) return false;
    out[0] = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    out[1] = static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    const double height = static_cast<double>(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
    // The gap is what the line height leaves over: ascent 11, descent 3 and height 15 give a gap
    // of 1. If Pango reports height 0, the gap is 0 and the line height falls back to 14.
    out[2] = std::max(0.0, height - out[0] - out[1]);
    out[3] = height > 0 ? height : out[0] + out[1];
    pango_font_metrics_unref(metrics);
    return true;
}

std::vector<std::string> fontFamilies() {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.emplace_back(pango_font_family_get_name(families[i]));
    // Only the array is the caller's to free; the families in it belong to the font map.
    g_free(families);
    std::sort(names.begin(), names.end());
    return names;
}

std::string defaultFamily() {
    return "sans-serif";
}

} // namespace interim
