// Pens and solid brushes of the GDI+-shaped stand-in, and how a pen strokes on Cairo.
#include "sequencer/win/draw/gdiplus/gdiplusobjects.h"

#include <algorithm>
#include <cmath>

namespace win32::gdip {

// Takes the colour as 0xAARRGGBB and scales each byte to the 0 to 1 range Cairo wants: 0x80FF0000
// becomes red 1, green 0, blue 0, alpha 128/255, about 0.5. The colour parts are not multiplied by
// alpha here, since Cairo does that itself.
void setSourceColour(cairo_t* cr, ARGB colour) {
    cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                          (colour & 0xFF) / 255.0, ((colour >> 24) & 0xFF) / 255.0);
}

// Only sets stroke state; the caller supplies the path and calls cairo_stroke. The shape transform
// must already be on the context, because a zero width is measured through it. Cairo has one cap
// setting for both ends of a line, and startCap decides it.
void applyPen(cairo_t* cr, const PenObject& pen) {
    setSourceColour(cr, pen.colour);
    double width = pen.width;
    if (!(width > 0)) {
        // A zero width strokes one device pixel whatever the transform.
        double dx = 1, dy = 0;
        cairo_device_to_user_distance(cr, &dx, &dy);
        // Under a scale of 2 the device step (1, 0) comes back as (0.5, 0), so the width becomes
        // 0.5 user units, which is one pixel again after scaling.
        width = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr, width);
    switch (pen.startCap) {
    case LineCapRound:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        break;
    case LineCapSquare:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        break;
    // Flat and triangle caps both end up as butt, as Cairo has no triangular cap.
    default:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        break;
    }
    switch (pen.join) {
    case LineJoinRound:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        break;
    case LineJoinBevel:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        break;
    // Covers the plain miter and the clipped miter alike.
    default:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        break;
    }
    // The template argument is spelled out because the limit is a REAL and 1.0 is a double, which
    // std::max would not deduce to one type.
    cairo_set_miter_limit(cr, std::max<double>(1.0, pen.miterLimit));

    // Patterns alternate drawn and skipped lengths, counted in pen widths. A dash of {3, 1} with a
    // pen 2 wide draws 6 units and skips 2.
    static const double dash[] = {3, 1};
    static const double dot[] = {1, 1};
    static const double dashDot[] = {3, 1, 1, 1};
    static const double dashDotDot[] = {3, 1, 1, 1, 1, 1};
    const double* pattern = nullptr;
    int count = 0;
    // Declared outside the switch because pattern may point into it until the scaling below is
    // done.
    double custom[64];
    switch (pen.dashStyle) {
    case DashStyleDash:
        pattern = dash, count = 2;
        break;
    case DashStyleDot:
        pattern = dot, count = 2;
        break;
    case DashStyleDashDot:
        pattern = dashDot, count = 4;
        break;
    case DashStyleDashDotDot:
        pattern = dashDotDot, count = 6;
        break;
    case DashStyleCustom:
        // The cap of 64 matches the size of custom and scaled and the longest list
        // GdipSetPenDashArray takes, so neither array can be overrun.
        count = static_cast<int>(std::min<size_t>(pen.dashes.size(), 64));
        for (int i = 0; i < count; ++i) custom[i] = pen.dashes[i];
        pattern = custom;
        break;
    default:
        break;
    }
    // A solid style leaves pattern null and an empty custom list leaves count at 0. Both must
    // clear the dash, or one set earlier on the same context would stay in force.
    if (!pattern || count == 0) {
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    double scaled[64];
    // Uses the adjusted width, so a zero-width pen gets dashes measured in device pixels rather
    // than dashes of length 0.
    for (int i = 0; i < count; ++i) scaled[i] = pattern[i] * width;
    cairo_set_dash(cr, scaled, count, pen.dashOffset * width);
}

} // namespace win32::gdip

namespace win32 {

using namespace gdip;

namespace {

// The common checks of a pen call.
GpStatus penCall(GpPen* handle, PenObject*& pen) {
    // Comes before the handle check, so a call made outside startup and shutdown reports
    // GdiplusNotInitialized whatever handle it was given.
    if (!running()) return GdiplusNotInitialized;
    pen = lookup<PenObject>(handle, Kind::Pen);
    return pen ? Ok : InvalidParameter;
}

// The common body of the calls that change a pen: `valid` says whether the caller's value is
// one the pen takes, and `change` stores it.
template <class Change> GpStatus changePen(GpPen* handle, bool valid, Change change) {
    PenObject* pen = nullptr;
    GpStatus status = penCall(handle, pen);
    // A bad handle is reported before a bad value, though the caller worked out `valid` first. The
    // change runs only after both checks, so a refused call leaves the pen as it was.
    if (status != Ok) return status;
    if (!valid) return InvalidParameter;
    change(*pen);
    return Ok;
}

} // namespace

// The call is recorded before any check, so refused calls are logged too. The out pointer is
// cleared before the values are checked, so a bad width or unit leaves the caller with null.
GpStatus GdipCreatePen1(ARGB colour, REAL width, Unit unit, GpPen** out) {
    record("GdipCreatePen1", Colour{colour}, width, unit);
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    *out = nullptr;
    // Zero passes, as applyPen turns it into a one-pixel line; NaN, infinities and negative widths
    // do not.
    if (!std::isfinite(width) || width < 0 || unit < UnitWorld || unit > UnitMillimeter)
        return InvalidParameter;
    // The nothrow form turns a failed allocation into a status instead of an exception leaving the
    // call.
    auto* pen = new (std::nothrow) PenObject;
    if (!pen) return OutOfMemory;
    pen->colour = colour;
    pen->width = width;
    pen->unit = unit;
    registerObject(pen, Kind::Pen);
    *out = pen;
    return Ok;
}

GpStatus GdipDeletePen(GpPen* handle) {
    record("GdipDeletePen", handle);
    return deleteObject<PenObject>(handle, Kind::Pen);
}

GpStatus GdipSetPenColor(GpPen* handle, ARGB colour) {
    record("GdipSetPenColor", handle, Colour{colour});
    return changePen(handle, true, [&](PenObject& pen) { pen.colour = colour; });
}

GpStatus GdipSetPenWidth(GpPen* handle, REAL width) {
    record("GdipSetPenWidth", handle, width);
    return changePen(handle, std::isfinite(width) && width >= 0, [&](PenObject& pen) { pen.width = width; });
}

GpStatus GdipGetPenWidth(GpPen* handle, REAL* width) {
    record("GdipGetPenWidth", handle);
    PenObject* pen = nullptr;
    GpStatus status = penCall(handle, pen);
    if (status != Ok) return status;
    if (!width) return InvalidParameter;
    *width = pen->width;
    return Ok;
}

GpStatus GdipSetPenMode(GpPen* handle, PenAlignment alignment) {
    record("GdipSetPenMode", handle, alignment);
    return changePen(handle, alignment == PenAlignmentCenter || alignment == PenAlignmentInset,
                     [&](PenObject& pen) { pen.alignment = alignment; });
}

GpStatus GdipSetPenLineCap197819(GpPen* handle, LineCap start, LineCap end, DashCap dash) {
    record("GdipSetPenLineCap197819", handle, start, end, dash);
    // Works as a range because flat, square, round and triangle are numbered in a row in GDI+; the
    // anchor caps have higher numbers and are refused.
    auto validCap = [](LineCap cap) { return cap >= LineCapFlat && cap <= LineCapTriangle; };
    // Dash caps are compared one by one because their GDI+ numbers have a gap after flat, which a
    // range test would let through.
    const bool valid = validCap(start) && validCap(end) &&
                       (dash == DashCapFlat || dash == DashCapRound || dash == DashCapTriangle);
    return changePen(handle, valid, [&](PenObject& pen) {
        pen.startCap = start;
        pen.endCap = end;
        pen.dashCap = dash;
    });
}

GpStatus GdipSetPenLineJoin(GpPen* handle, LineJoin join) {
    record("GdipSetPenLineJoin", handle, join);
    return changePen(handle, join >= LineJoinMiter && join <= LineJoinMiterClipped,
                     [&](PenObject& pen) { pen.join = join; });
}

GpStatus GdipSetPenMiterLimit(GpPen* handle, REAL limit) {
    record("GdipSetPenMiterLimit", handle, limit);
    // A finite limit below 1 is raised, not refused: -5 is stored as 1 and the call returns Ok.
    return changePen(handle, std::isfinite(limit),
                     [&](PenObject& pen) { pen.miterLimit = std::max<REAL>(1, limit); });
}

GpStatus GdipSetPenDashOffset(GpPen* handle, REAL offset) {
    record("GdipSetPenDashOffset", handle, offset);
    return changePen(handle, std::isfinite(offset), [&](PenObject& pen) { pen.dashOffset = offset; });
}

GpStatus GdipSetPenDashStyle(GpPen* handle, DashStyle style) {
    record("GdipSetPenDashStyle", handle, style);
    return changePen(handle, style >= DashStyleSolid && style <= DashStyleCustom, [&](PenObject& pen) {
        // Choosing the custom style before giving a list yields one width on, one width off. A
        // list set earlier is kept, even if another style was chosen in between.
        if (style == DashStyleCustom && pen.dashes.empty()) pen.dashes = {1, 1};
        pen.dashStyle = style;
    });
}

GpStatus GdipSetPenDashArray(GpPen* handle, const REAL* dashes, INT count) {
    // With a count out of range the recorder gets a null list, so it writes the count and reads no
    // values. A count of 1000 is logged as just that number.
    record("GdipSetPenDashArray", handle, Floats{count > 0 && count <= 64 ? dashes : nullptr, count});
    PenObject* pen = nullptr;
    GpStatus status = penCall(handle, pen);
    if (status != Ok) return status;
    if (!dashes || count <= 0 || count > 64) return InvalidParameter;
    // The whole list is checked before any of it is stored, so one bad entry leaves the old dashes
    // and style in place.
    for (INT i = 0; i < count; ++i)
        if (!std::isfinite(dashes[i]) || dashes[i] <= 0) return InvalidParameter;
    pen->dashes.assign(dashes, dashes + count);
    // Giving a list also selects the custom style; no separate GdipSetPenDashStyle call is needed.
    pen->dashStyle = DashStyleCustom;
    return Ok;
}

GpStatus GdipCreateSolidFill(ARGB colour, GpSolidFill** out) {
    record("GdipCreateSolidFill", Colour{colour});
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    BrushObject* brush = newObject<BrushObject>(out, Kind::Brush);
    if (!brush) return OutOfMemory;
    brush->colour = colour;
    return Ok;
}

GpStatus GdipSetSolidFillColor(GpSolidFill* handle, ARGB colour) {
    // The cast selects the recorder's overload for GpBrush, which writes the handle as "brush".
    record("GdipSetSolidFillColor", static_cast<const GpBrush*>(handle), Colour{colour});
    if (!running()) return GdiplusNotInitialized;
    BrushObject* brush = lookup<BrushObject>(static_cast<GpBrush*>(handle), Kind::Brush);
    if (!brush) return InvalidParameter;
    brush->colour = colour;
    return Ok;
}

GpStatus GdipDeleteBrush(GpBrush* handle) {
    record("GdipDeleteBrush", handle);
    return deleteObject<BrushObject>(handle, Kind::Brush);
}

} // namespace win32
