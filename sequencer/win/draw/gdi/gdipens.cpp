// Pens, solid brushes and lines. A solid pen of one pixel steps through each segment with
// integer arithmetic and leaves out the segment's end, so a Polyline leaves out its last point
// and a closed one draws each corner once. Every other pen (dashed, wider, made by ExtCreatePen)
// and every line under a transform other than a whole-pixel translation strokes through the
// mask path with the points at pixel centres.
#include "sequencer/win/draw/gdi/gdidraw.h"

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/draw/gdi/gdiraster.h"

#include <cairo/cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace win32 {

namespace {

int64_t floorDiv(__int128 value, __int128 divisor) {
    __int128 quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return int64_t(quotient);
}

// One segment without its end point, limited to the box: the major axis steps by one pixel,
// the minor one is the nearest pixel to the exact line (halves round up).
void stepSegment(gdi::PixelBox& pixels, int64_t x0, int64_t y0, int64_t x1, int64_t y1, COLORREF colour) {
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    if (steps == 0) return;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t start = xMajor ? x0 : y0;
    const int64_t startMinor = xMajor ? y0 : x0;
    const int64_t direction = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t minorDelta = xMajor ? dy : dx;
    const RECT& box = pixels.box;
    const int64_t low = xMajor ? box.left : box.top;
    const int64_t high = xMajor ? box.right : box.bottom; // exclusive
    const int64_t minorLow = xMajor ? box.top : box.left;
    const int64_t minorHigh = xMajor ? box.bottom : box.right;
    int64_t first = 0;
    int64_t last = steps; // exclusive
    if (direction > 0) {
        first = std::max(first, low - start);
        last = std::min(last, high - start);
    } else {
        first = std::max(first, start - (high - 1));
        last = std::min(last, start - low + 1);
    }
    for (int64_t i = first; i < last; ++i) {
        const int64_t major = start + i * direction;
        const int64_t minor =
            startMinor + floorDiv(__int128(2) * i * minorDelta + steps, __int128(2) * steps);
        if (minor < minorLow || minor >= minorHigh) continue;
        gdi::putColour(xMajor ? pixels.at(int(major), int(minor)) : pixels.at(int(minor), int(major)),
                       colour);
    }
}

// The box of the points in DC coordinates.
void boundsOf(const POINT* points, int count, double& left, double& top, double& right, double& bottom) {
    left = right = points[0].x;
    top = bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        left = std::min<double>(left, points[i].x);
        right = std::max<double>(right, points[i].x);
        top = std::min<double>(top, points[i].y);
        bottom = std::max<double>(bottom, points[i].y);
    }
}

bool isSolid(const core::PenRecord& pen) {
    const DWORD style = pen.style & PS_STYLE_MASK;
    return style == PS_SOLID || style == PS_INSIDEFRAME;
}

// The integer stepper draws a solid one-pixel pen made by CreatePenIndirect (or a stock pen).
bool stepsWithIntegers(const core::PenRecord& pen) {
    return !pen.extended && pen.width <= 1 && isSolid(pen);
}

// The dash lengths in pixels of a pen, empty for a solid one.
std::vector<double> dashesOf(const core::PenRecord& pen) {
    const DWORD style = pen.style & PS_STYLE_MASK;
    const double unit = (pen.style & PS_TYPE_MASK) == PS_GEOMETRIC || !pen.extended ? pen.width : 1;
    std::vector<double> lengths;
    switch (style) {
    case PS_DASH:
        lengths = {18, 6};
        break;
    case PS_DOT:
        lengths = {3, 3};
        break;
    case PS_DASHDOT:
        lengths = {9, 6, 3, 6};
        break;
    case PS_DASHDOTDOT:
        lengths = {9, 3, 3, 3, 3, 3};
        break;
    case PS_USERSTYLE: {
        double sum = 0;
        for (DWORD length : pen.dashes) sum += length;
        if (sum <= 0) return {};
        for (DWORD length : pen.dashes) lengths.push_back(length);
        // An odd count repeats with on and off swapped, as the pattern runs on.
        if (lengths.size() % 2) lengths.insert(lengths.end(), lengths.begin(), lengths.end());
        return lengths;
    }
    default:
        return {};
    }
    for (double& length : lengths) length *= unit;
    return lengths;
}

// A polyline's path, cut into its dashes when it has some. The dashes are cut here rather than
// by Cairo, which without antialiasing strokes dashes as solid unless the join is a miter.
void addPolyline(cairo_t* cr, const std::vector<double>& xy, const std::vector<double>& dashes) {
    // A piece ends a hair before its end point, whose pixel centre it would otherwise touch:
    // Cairo's rasterisers without antialiasing differ on pixel centres exactly on an edge.
    constexpr double kHair = 1.0 / 256;
    const size_t points = xy.size() / 2;
    if (dashes.empty()) {
        cairo_move_to(cr, xy[0], xy[1]);
        for (size_t i = 1; i < points; ++i) {
            double x = xy[2 * i], y = xy[2 * i + 1];
            if (i + 1 == points) {
                const double dx = x - xy[2 * i - 2], dy = y - xy[2 * i - 1];
                const double length = std::hypot(dx, dy);
                if (length > 2 * kHair) {
                    x -= dx * kHair / length;
                    y -= dy * kHair / length;
                }
            }
            cairo_line_to(cr, x, y);
        }
        return;
    }
    size_t dash = 0;
    double left = dashes[0]; // of the current dash
    bool on = true;
    bool open = false;
    for (size_t i = 0; i + 1 < points; ++i) {
        const double x0 = xy[2 * i], y0 = xy[2 * i + 1];
        const double dx = xy[2 * i + 2] - x0, dy = xy[2 * i + 3] - y0;
        const double length = std::hypot(dx, dy);
        double done = 0;
        while (length - done > 1e-9) {
            const double step = std::min(left, length - done);
            const bool endsDash = left - step <= 1e-9;
            const bool endsLine = i + 2 == points && length - done - step <= 1e-9;
            if (on) {
                if (!open) cairo_move_to(cr, x0 + dx * done / length, y0 + dy * done / length);
                open = true;
                const double end = done + step - (endsDash || endsLine ? std::min(kHair, step / 2) : 0);
                cairo_line_to(cr, x0 + dx * end / length, y0 + dy * end / length);
            }
            done += step;
            left -= step;
            if (endsDash) {
                dash = (dash + 1) % dashes.size();
                left = dashes[dash];
                on = !on;
                open = false;
            }
        }
    }
}

// Polylines through the mask path.
bool strokeThroughMask(const gdi::Target& target, const core::PenRecord& pen, const POINT* points,
                       const DWORD* counts, DWORD polylines, int total) {
    const bool cosmetic = pen.extended ? (pen.style & PS_TYPE_MASK) == PS_COSMETIC : pen.width <= 1;
    const double width = cosmetic ? 1 : pen.width;
    double left, top, right, bottom;
    boundsOf(points, total, left, top, right, bottom);
    RECT box;
    if (!gdi::surfaceBox(target, left, top, right, bottom, width + 2, box)) return true;
    const std::vector<double> dashes = dashesOf(pen);
    // Pens of CreatePenIndirect wider than a pixel have round ends and joins.
    cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
    cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
    if (cosmetic) {
        cap = CAIRO_LINE_CAP_BUTT;
        join = CAIRO_LINE_JOIN_MITER;
    } else if (pen.extended) {
        const DWORD capBits = pen.style & PS_ENDCAP_MASK;
        const DWORD joinBits = pen.style & PS_JOIN_MASK;
        cap = capBits == PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
              : capBits == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                            : CAIRO_LINE_CAP_ROUND;
        join = joinBits == PS_JOIN_MITER   ? CAIRO_LINE_JOIN_MITER
               : joinBits == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                           : CAIRO_LINE_JOIN_ROUND;
    }
    // A join cannot show on a one-pixel line; the miter keeps Cairo on the rasteriser whose
    // pixel-centre rule matches the stepper's.
    if (width <= 1) join = CAIRO_LINE_JOIN_MITER;
    return gdi::drawThroughMask(target, box, pen.colour, !cosmetic, [&](cairo_t* cr) {
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, cap);
        cairo_set_line_join(cr, join);
        const POINT* point = points;
        for (DWORD line = 0; line < polylines; ++line) {
            std::vector<double> xy;
            for (DWORD i = 0; i < counts[line]; ++i, ++point) {
                double x = point->x + 0.5, y = point->y + 0.5;
                if (cosmetic) {
                    // A cosmetic pen stays one pixel wide: only its points are transformed.
                    gdi::toSurface(target, point->x, point->y, x, y);
                    x += 0.5 - target.origin.x;
                    y += 0.5 - target.origin.y;
                }
                xy.push_back(core::clampCoordinate(x));
                xy.push_back(core::clampCoordinate(y));
            }
            addPolyline(cr, xy, dashes);
            cairo_stroke(cr);
        }
    });
}

bool drawPolylines(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines) {
    int64_t total = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        if (counts[i] < 2) return false;
        total += counts[i];
        if (total > INT32_MAX) return false;
    }
    core::PenRecord pen;
    if (!core::penRecordOf(core::penOfDC(dc), &pen)) return false;
    gdi::Target target;
    if (!gdi::targetOf(dc, target)) return core::drawStateOfDC(dc) != nullptr;
    if ((pen.style & PS_STYLE_MASK) == PS_NULL) return true;
    int dx = 0, dy = 0;
    if (!stepsWithIntegers(pen) || !gdi::wholeTranslation(*target.state, dx, dy))
        return strokeThroughMask(target, pen, points, counts, polylines, int(total));
    const int64_t offsetX = int64_t(dx) + target.origin.x;
    const int64_t offsetY = int64_t(dy) + target.origin.y;
    double left, top, right, bottom;
    boundsOf(points, int(total), left, top, right, bottom);
    RECT box;
    if (!gdi::surfaceBox(target, left, top, right, bottom, 1, box)) return true;
    gdi::PixelBox pixels;
    if (!gdi::beginPixels(target, box, pixels)) return true;
    const POINT* point = points;
    for (DWORD line = 0; line < polylines; ++line) {
        for (DWORD i = 0; i + 1 < counts[line]; ++i)
            stepSegment(pixels, point[i].x + offsetX, point[i].y + offsetY, point[i + 1].x + offsetX,
                        point[i + 1].y + offsetY, pen.colour);
        point += counts[line];
    }
    gdi::endPixels(target, pixels);
    return true;
}

void recordPoints(std::string& line, const POINT* points, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        line += ',' + gdi::num(points[i].x);
        line += ',' + gdi::num(points[i].y);
    }
}

} // namespace

HPEN CreatePenIndirect(const LOGPEN* description) {
    if (gdi::recording()) {
        const LOGPEN pen = description ? *description : LOGPEN{};
        gdi::record("CreatePenIndirect",
                    {gdi::num(pen.lopnStyle), gdi::num(pen.lopnWidth.x), gdi::colourArg(pen.lopnColor)});
    }
    if (!description) return nullptr;
    const UINT style = description->lopnStyle;
    if (style > PS_INSIDEFRAME) return nullptr;
    core::PenRecord pen;
    pen.style = style;
    pen.width = std::max<LONG>(1, description->lopnWidth.x);
    pen.colour = description->lopnColor & 0xFFFFFF;
    return core::createPenObject(pen);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
    if (gdi::recording())
        gdi::record("ExtCreatePen",
                    {gdi::num(style), gdi::num(width), gdi::colourArg(brush ? brush->lbColor : 0),
                     gdi::num(brush ? brush->lbStyle : 0), gdi::num(styleCount)});
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return nullptr;
    const DWORD type = style & PS_TYPE_MASK;
    const DWORD lineStyle = style & PS_STYLE_MASK;
    if (type != PS_COSMETIC && type != PS_GEOMETRIC) return nullptr;
    if (style & ~(PS_TYPE_MASK | PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)) return nullptr;
    if (lineStyle > PS_USERSTYLE) return nullptr;
    if ((style & PS_ENDCAP_MASK) > PS_ENDCAP_FLAT || (style & PS_JOIN_MASK) > PS_JOIN_MITER) return nullptr;
    // A cosmetic pen is one pixel wide; only a user style takes dash lengths.
    if (type == PS_COSMETIC && width > 1) return nullptr;
    if (lineStyle == PS_USERSTYLE) {
        if (styleCount == 0 || styleCount > 16 || !styles) return nullptr;
    } else if (styleCount != 0 || styles) {
        return nullptr;
    }
    if (width > 1000000) return nullptr;
    core::PenRecord pen;
    pen.style = brush->lbStyle == BS_NULL ? PS_NULL | type : style;
    pen.width = std::max<int>(1, int(width));
    pen.colour = brush->lbColor & 0xFFFFFF;
    pen.extended = true;
    if (lineStyle == PS_USERSTYLE) pen.dashes.assign(styles, styles + styleCount);
    return core::createPenObject(pen);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    if (gdi::recording()) gdi::record("CreateSolidBrush", {gdi::colourArg(colour)});
    return core::createBrushObject(colour & 0xFFFFFF);
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (gdi::recording()) {
        std::string line = "Polyline(" + gdi::handle(dc) + ',' + gdi::num(count);
        if (points && count > 0) recordPoints(line, points, count);
        core::recordCall(line + ')');
    }
    if (!points || count < 2) return 0;
    const DWORD counts[1] = {DWORD(count)};
    return drawPolylines(dc, points, counts, 1) ? 1 : 0;
}

BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines) {
    if (gdi::recording()) {
        std::string line = "PolyPolyline(" + gdi::handle(dc) + ',' + gdi::num(polylines);
        if (points && counts) {
            int64_t total = 0;
            for (DWORD i = 0; i < polylines; ++i) total += counts[i];
            recordPoints(line, points, total);
        }
        core::recordCall(line + ')');
    }
    if (!points || !counts || polylines == 0) return 0;
    return drawPolylines(dc, points, counts, polylines) ? 1 : 0;
}

} // namespace win32
