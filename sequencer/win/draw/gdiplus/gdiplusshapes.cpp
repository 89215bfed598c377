// Lines, rectangles, ellipses and paths of the GDI+-shaped stand-in: stroked with a pen or
// filled with a brush on a graphics, and the path objects themselves.
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/draw/gdiplus/gdiplusobjects.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace win32::gdip {
namespace {

// Cairo holds path points as fixed-point numbers of limited range, so coordinates go through the
// shared clamp before they reach it. The boxes used for bounds are built from the unclamped
// values.
double coordinate(double value) {
    return core::clampCoordinate(value);
}

// Callers run this before building a Box or changing a path, so that NaN and infinity get into
// neither.
bool finite(std::initializer_list<REAL> values) {
    for (REAL v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Starts inside out, with the low corner at plus infinity and the high one at minus infinity, so
// the first point added sets both corners. Corners may come in any order: adding (10, 0) and then
// (6, 3) gives x from 6 to 10.
struct Box {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    void add(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // Testing x is enough because add always updates both axes. A box around a single point, or
    // one of zero width, does not count as empty.
    bool empty() const { return !(x0 <= x1); }
};

// The extremes of one coordinate of a cubic Bezier segment.
void addBezierExtremes(double p0, double p1, double p2, double p3, double& lo, double& hi) {
    // The curve passes through both end points, so they start the range; control points are
    // usually off the curve and must not widen it.
    lo = std::min(p0, p3);
    hi = std::max(p0, p3);
    // These are the coefficients of the derivative, a*t*t + b*t + c, whose roots are where the
    // coordinate turns back. For 0, 10, 10, 0 they are a = 0, b = -60 and c = 30, so t = 0.5 and
    // the highest value is 7.5, not 10.
    double a = 3 * (-p0 + 3 * p1 - 3 * p2 + p3);
    double b = 6 * (p0 - 2 * p1 + p2);
    double c = 3 * (p1 - p0);
    double roots[2];
    int n = 0;
    // With a near zero the quadratic formula would divide by almost nothing, so the derivative is
    // solved as a straight line. If b is near zero as well, the coordinate has no turning point to
    // add.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) roots[n++] = -c / b;
    } else {
        double d = b * b - 4 * a * c;
        // A negative discriminant means the coordinate never turns, and the end points already
        // give the range.
        if (d >= 0) {
            double s = std::sqrt(d);
            roots[n++] = (-b + s) / (2 * a);
            roots[n++] = (-b - s) / (2 * a);
        }
    }
    for (int i = 0; i < n; ++i) {
        double t = roots[i];
        // Roots outside 0 to 1 lie on the curve's extension beyond its ends, which is not drawn.
        if (t > 0 && t < 1) {
            double u = 1 - t;
            double v = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
}

// Walks figures the same way as addPathToContext, and the two must agree on the layout: points
// holds an x and a y for each entry of kinds, where 0 starts a figure, 1 is a line end, and three
// 3s in a row are a curve's two controls and its end. A path without figures returns the empty
// box.
Box pathBounds(const PathObject& path) {
    Box box;
    for (const PathFigure& figure : path.figures) {
        const auto& p = figure.points;
        size_t count = figure.kinds.size();
        for (size_t i = 0; i < count; ++i) {
            // Index i - 1 is valid here because segmentStart opens each figure with a kind 0
            // point, so a curve has a point before it. The second test keeps the reads inside the
            // list.
            if (figure.kinds[i] == 3 && i + 2 < count) {
                double xlo, xhi, ylo, yhi;
                // The curve starts at the point before its first control. With i = 1 the x values
                // are p[0], p[2], p[4] and p[6], and the y values on the next line are p[1], p[3],
                // p[5] and p[7].
                addBezierExtremes(p[2 * (i - 1)], p[2 * i], p[2 * i + 2], p[2 * i + 4], xlo, xhi);
                addBezierExtremes(p[2 * i - 1], p[2 * i + 1], p[2 * i + 3], p[2 * i + 5], ylo, yhi);
                box.add(xlo, ylo);
                box.add(xhi, yhi);
                // Skips the second control and the end point; the loop's own step accounts for the
                // first control.
                i += 2;
            } else {
                box.add(p[2 * i], p[2 * i + 1]);
            }
        }
    }
    return box;
}

// Starts a segment at (x, y): a new figure when one is due, else a joining line when the
// figure's last point differs.
PathFigure& segmentStart(PathObject& path, double x, double y) {
    if (path.startNew || path.figures.empty()) {
        // The figure is created only now, when a segment needs it, and it begins with its start
        // point, so no figure is ever without points. The returned reference holds until another
        // figure is added.
        path.figures.emplace_back();
        path.figures.back().points = {x, y};
        path.figures.back().kinds = {0};
        path.startNew = false;
        return path.figures.back();
    }
    PathFigure& figure = path.figures.back();
    size_t n = figure.points.size();
    // The comparison is exact. After a line ending at (10, 0), a segment from (10, 0) adds nothing
    // here, while one from (20, 0) first gets a line across the gap.
    if (figure.points[n - 2] != x || figure.points[n - 1] != y) {
        figure.points.insert(figure.points.end(), {x, y});
        figure.kinds.push_back(1);
    }
    return figure;
}

// Gives how far ink may reach from the path. A miter tip can stand out by half the width times the
// limit: width 4 and limit 10 give 20. The floor of one full width covers square caps and low
// limits, and a zero-width pen counts as 1.
double penPad(const PenObject& pen) {
    double width = pen.width > 0 ? pen.width : 1;
    return width * std::max<double>(1, pen.miterLimit / 2);
}

// The checks and the canvas of a stroke: builds the path and strokes it with the pen.
GpStatus stroke(GpGraphics* handle, GpPen* penHandle, const Box& bounds,
                const std::function<void(cairo_t*)>& build) {
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* graphics = lookup<GraphicsObject>(handle, Kind::Graphics);
    PenObject* pen = lookup<PenObject>(penHandle, Kind::Pen);
    if (!graphics || !pen) return InvalidParameter;
    // Checked before the empty-bounds exit, so a graphics in a bad state reports its error even
    // when there is nothing to draw.
    GpStatus status = checkGraphics(graphics);
    if (status != Ok || bounds.empty()) return status;
    double device[4];
    deviceBounds(*graphics, bounds.x0, bounds.y0, bounds.x1, bounds.y1, penPad(*pen), device);
    Canvas canvas(graphics, device);
    // Without a context nothing is drawn, and the call still returns Ok.
    if (cairo_t* cr = canvas.context()) {
        canvas.setShapeTransform();
        // The build callback only lays down the path; the stroke is done here. The transform must
        // be set before both build and applyPen, as the first places points through it and the
        // second measures a zero width through it.
        build(cr);
        applyPen(cr, *pen);
        cairo_stroke(cr);
    }
    return Ok;
}

// Unlike stroke, this leaves cairo_fill to the build callback, so that a caller with several
// shapes can fill them one at a time. A callback that only adds a path would paint nothing.
GpStatus fill(GpGraphics* handle, GpBrush* brushHandle, const Box& bounds, FillMode mode,
              const std::function<void(cairo_t*)>& build) {
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* graphics = lookup<GraphicsObject>(handle, Kind::Graphics);
    BrushObject* brush = lookup<BrushObject>(brushHandle, Kind::Brush);
    if (!graphics || !brush) return InvalidParameter;
    GpStatus status = checkGraphics(graphics);
    if (status != Ok || bounds.empty()) return status;
    double device[4];
    // No padding is needed, since a fill does not reach outside its path.
    deviceBounds(*graphics, bounds.x0, bounds.y0, bounds.x1, bounds.y1, 0, device);
    Canvas canvas(graphics, device);
    if (cairo_t* cr = canvas.context()) {
        canvas.setShapeTransform();
        setSourceColour(cr, brush->colour);
        // Colour and fill rule have to be in place before build, because build does the painting.
        cairo_set_fill_rule(cr, mode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        build(cr);
    }
    return Ok;
}

void rectanglePath(cairo_t* cr, double x, double y, double width, double height) {
    cairo_rectangle(cr, coordinate(x), coordinate(y), coordinate(width), coordinate(height));
}

void ellipsePath(cairo_t* cr, double x, double y, double width, double height) {
    // A zero scale would make the matrix impossible to invert and put the Cairo context into an
    // error state. A flat ellipse therefore draws nothing.
    if (width == 0 || height == 0) return;
    cairo_save(cr);
    // The ellipse is a unit circle, moved to the centre and scaled by half the width and half the
    // height. For x = 10 and width = 20 the centre is 20 and the radius 10.
    cairo_translate(cr, coordinate(x + width / 2), coordinate(y + height / 2));
    cairo_scale(cr, width / 2, height / 2);
    // Without a new sub-path, cairo_arc would draw a line from any current point to the start of
    // the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // The path keeps its shape after the restore, since Cairo transforms points as they are added.
    // Stroking under the scale instead would make the line thicker along one axis.
    cairo_restore(cr);
}

// Negative sizes are fine, as Box sorts the corners: x = 10 and width = -4 cover 6 to 10. The sum
// is made in double, after the caller's REAL values have been widened.
Box rectBox(double x, double y, double width, double height) {
    Box box;
    box.add(x, y);
    box.add(x + width, y + height);
    return box;
}

} // namespace

// Adds to the context's current path and neither clears nor paints it; the caller strokes or fills
// afterwards.
void addPathToContext(cairo_t* cr, const PathObject& path) {
    for (const PathFigure& figure : path.figures) {
        const auto& p = figure.points;
        size_t count = figure.kinds.size();
        for (size_t i = 0; i < count; ++i) {
            double x = coordinate(p[2 * i]);
            double y = coordinate(p[2 * i + 1]);
            if (figure.kinds[i] == 0) {
                cairo_new_sub_path(cr);
                cairo_move_to(cr, x, y);
            } else if (figure.kinds[i] == 3 && i + 2 < count) {
                cairo_curve_to(cr, x, y, coordinate(p[2 * i + 2]), coordinate(p[2 * i + 3]),
                               coordinate(p[2 * i + 4]), coordinate(p[2 * i + 5]));
                // One curve call used three entries, so the other two are stepped over here.
                i += 2;
            } else {
                cairo_line_to(cr, x, y);
            }
        }
        // Closing gives a stroke a join at the start point instead of two caps. For fills it makes
        // no difference, as Cairo closes open figures itself when filling.
        if (figure.closed) cairo_close_path(cr);
    }
}

} // namespace win32::gdip

namespace win32 {

using namespace gdip;

namespace {

// The box around a caller's list of rectangles; false where the list is missing, empty or holds a
// coordinate that is not finite.
bool boundRects(const GpRectF* rects, INT count, Box& box) {
    if (!rects || count <= 0) return false;
    for (INT i = 0; i < count; ++i) {
        const RectF& r = rects[i];
        // The box may already hold earlier rectangles when this returns false, so callers must not
        // use it then.
        if (!finite({r.X, r.Y, r.Width, r.Height})) return false;
        box.add(r.X, r.Y);
        // Widened before adding: 3e38 + 3e38 would overflow to infinity as REAL but is an ordinary
        // double.
        box.add(double(r.X) + r.Width, double(r.Y) + r.Height);
    }
    return true;
}

} // namespace

GpStatus GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    record("GdipDrawLine", graphics, pen, x1, y1, x2, y2);
    // The values are tested before stroke looks at anything, so running() is asked here to keep
    // GdiplusNotInitialized ahead of InvalidParameter.
    if (!finite({x1, y1, x2, y2})) return running() ? InvalidParameter : GdiplusNotInitialized;
    Box box;
    box.add(x1, y1);
    box.add(x2, y2);
    return stroke(graphics, pen, box, [&](cairo_t* cr) {
        cairo_move_to(cr, coordinate(x1), coordinate(y1));
        cairo_line_to(cr, coordinate(x2), coordinate(y2));
    });
}

GpStatus GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
    record("GdipDrawLines", graphics, pen, Points{points, count});
    if (!running()) return GdiplusNotInitialized;
    if (!points || count < 2) return InvalidParameter;
    Box box;
    for (INT i = 0; i < count; ++i) {
        if (!finite({points[i].X, points[i].Y})) return InvalidParameter;
        box.add(points[i].X, points[i].Y);
    }
    // All points form one path and one stroke, so inner points get joins, and a translucent line
    // that crosses itself is not blended twice at the crossing.
    return stroke(graphics, pen, box, [&](cairo_t* cr) {
        cairo_move_to(cr, coordinate(points[0].X), coordinate(points[0].Y));
        for (INT i = 1; i < count; ++i) cairo_line_to(cr, coordinate(points[i].X), coordinate(points[i].Y));
    });
}

GpStatus GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    record("GdipDrawRectangle", graphics, pen, x, y, width, height);
    if (!finite({x, y, width, height})) return running() ? InvalidParameter : GdiplusNotInitialized;
    return stroke(graphics, pen, rectBox(x, y, width, height),
                  [&](cairo_t* cr) { rectanglePath(cr, x, y, width, height); });
}

GpStatus GdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const GpRectF* rects, INT count) {
    record("GdipDrawRectangles", graphics, pen, Rects{rects, count});
    if (!running()) return GdiplusNotInitialized;
    Box box;
    // The whole list is checked before the first stroke, so a bad rectangle at the end of the list
    // means none is drawn.
    if (!boundRects(rects, count, box)) return InvalidParameter;
    // Each rectangle strokes on its own, so that translucent overlaps blend as often as they
    // are drawn.
    GpStatus status = Ok;
    for (INT i = 0; i < count && status == Ok; ++i) {
        const RectF& r = rects[i];
        status = stroke(graphics, pen, rectBox(r.X, r.Y, r.Width, r.Height),
                        [&](cairo_t* cr) { rectanglePath(cr, r.X, r.Y, r.Width, r.Height); });
    }
    return status;
}

GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    record("GdipFillRectangle", graphics, brush, x, y, width, height);
    if (!finite({x, y, width, height})) return running() ? InvalidParameter : GdiplusNotInitialized;
    return fill(graphics, brush, rectBox(x, y, width, height), FillModeWinding, [&](cairo_t* cr) {
        rectanglePath(cr, x, y, width, height);
        cairo_fill(cr);
    });
}

GpStatus GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count) {
    record("GdipFillRectangles", graphics, brush, Rects{rects, count});
    if (!running()) return GdiplusNotInitialized;
    Box box;
    if (!boundRects(rects, count, box)) return InvalidParameter;
    // One canvas covers the union of all rectangles, but each is filled separately, so translucent
    // overlaps blend once per rectangle. cairo_fill also clears the path, so the next rectangle
    // starts afresh.
    return fill(graphics, brush, box, FillModeWinding, [&](cairo_t* cr) {
        for (INT i = 0; i < count; ++i) {
            rectanglePath(cr, rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height);
            cairo_fill(cr);
        }
    });
}

GpStatus GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
    record("GdipDrawEllipse", graphics, pen, x, y, width, height);
    if (!finite({x, y, width, height})) return running() ? InvalidParameter : GdiplusNotInitialized;
    return stroke(graphics, pen, rectBox(x, y, width, height),
                  [&](cairo_t* cr) { ellipsePath(cr, x, y, width, height); });
}

GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
    record("GdipFillEllipse", graphics, brush, x, y, width, height);
    if (!finite({x, y, width, height})) return running() ? InvalidParameter : GdiplusNotInitialized;
    return fill(graphics, brush, rectBox(x, y, width, height), FillModeWinding, [&](cairo_t* cr) {
        ellipsePath(cr, x, y, width, height);
        cairo_fill(cr);
    });
}

GpStatus GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* handle) {
    record("GdipDrawPath", graphics, pen, handle);
    if (!running()) return GdiplusNotInitialized;
    PathObject* path = lookup<PathObject>(handle, Kind::Path);
    if (!path) return InvalidParameter;
    // The path object is only read, so it can be drawn again or extended afterwards.
    return stroke(graphics, pen, pathBounds(*path), [&](cairo_t* cr) { addPathToContext(cr, *path); });
}

GpStatus GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* handle) {
    record("GdipFillPath", graphics, brush, handle);
    if (!running()) return GdiplusNotInitialized;
    PathObject* path = lookup<PathObject>(handle, Kind::Path);
    if (!path) return InvalidParameter;
    // The mode chosen at creation decides about overlaps: a five-pointed star drawn in one figure
    // has a filled centre with winding and a hole with alternate.
    return fill(graphics, brush, pathBounds(*path), path->fillMode, [&](cairo_t* cr) {
        addPathToContext(cr, *path);
        cairo_fill(cr);
    });
}

GpStatus GdipCreatePath(FillMode mode, GpPath** out) {
    record("GdipCreatePath", mode);
    if (!running()) return GdiplusNotInitialized;
    if (!out || (mode != FillModeAlternate && mode != FillModeWinding)) return InvalidParameter;
    PathObject* path = newObject<PathObject>(out, Kind::Path);
    if (!path) return OutOfMemory;
    path->fillMode = mode;
    return Ok;
}

GpStatus GdipDeletePath(GpPath* handle) {
    record("GdipDeletePath", handle);
    return deleteObject<PathObject>(handle, Kind::Path);
}

GpStatus GdipStartPathFigure(GpPath* handle) {
    record("GdipStartPathFigure", handle);
    if (!running()) return GdiplusNotInitialized;
    PathObject* path = lookup<PathObject>(handle, Kind::Path);
    if (!path) return InvalidParameter;
    // Only sets a flag; segmentStart makes the figure when the next segment arrives. Calling this
    // twice, or last of all, therefore leaves no empty figure behind.
    path->startNew = true;
    return Ok;
}

GpStatus GdipClosePathFigure(GpPath* handle) {
    record("GdipClosePathFigure", handle);
    if (!running()) return GdiplusNotInitialized;
    PathObject* path = lookup<PathObject>(handle, Kind::Path);
    if (!path) return InvalidParameter;
    // If a new figure is already due, the last one has been ended and must stay open, so start
    // followed by close does not close it.
    if (!path->startNew && !path->figures.empty()) path->figures.back().closed = true;
    path->startNew = true;
    return Ok;
}

GpStatus GdipAddPathLine(GpPath* handle, REAL x1, REAL y1, REAL x2, REAL y2) {
    record("GdipAddPathLine", handle, x1, y1, x2, y2);
    if (!running()) return GdiplusNotInitialized;
    PathObject* path = lookup<PathObject>(handle, Kind::Path);
    // The values must pass before segmentStart runs, because it already changes the path.
    if (!path || !finite({x1, y1, x2, y2})) return InvalidParameter;
    // Lines (0, 0)-(10, 0) and (10, 0)-(10, 10) give one figure with kinds 0, 1, 1, the shared
    // corner being stored once.
    PathFigure& figure = segmentStart(*path, x1, y1);
    figure.points.insert(figure.points.end(), {double(x2), double(y2)});
    figure.kinds.push_back(1);
    return Ok;
}

GpStatus GdipAddPathBezier(GpPath* handle, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4,
                           REAL y4) {
    record("GdipAddPathBezier", handle, x1, y1, x2, y2, x3, y3, x4, y4);
    if (!running()) return GdiplusNotInitialized;
    PathObject* path = lookup<PathObject>(handle, Kind::Path);
    if (!path || !finite({x1, y1, x2, y2, x3, y3, x4, y4})) return InvalidParameter;
    PathFigure& figure = segmentStart(*path, x1, y1);
    // Only the controls and the end are stored, as the start is the figure's last point once
    // segmentStart returns. The three 3s must stay together, because the readers take them as a
    // group.
    figure.points.insert(figure.points.end(),
                         {double(x2), double(y2), double(x3), double(y3), double(x4), double(y4)});
    figure.kinds.insert(figure.kinds.end(), {3, 3, 3});
    return Ok;
}

GpStatus GdipGetPathWorldBounds(GpPath* handle, GpRectF* bounds, const GpMatrix* matrix, const GpPen* pen) {
    record("GdipGetPathWorldBounds", handle, matrix, pen);
    if (!running()) return GdiplusNotInitialized;
    PathObject* path = lookup<PathObject>(handle, Kind::Path);
    if (!path || !bounds) return InvalidParameter;
    // Bounds through a matrix or with a pen's width are not supported; the caller's rectangle is
    // left untouched.
    if (matrix || pen) return NotImplemented;
    Box box = pathBounds(*path);
    // An empty box still holds its infinite starting corners, so a zero rectangle is returned in
    // its place.
    if (box.empty()) {
        *bounds = RectF{};
        return Ok;
    }
    *bounds = RectF{REAL(box.x0), REAL(box.y0), REAL(box.x1 - box.x0), REAL(box.y1 - box.y0)};
    return Ok;
}

} // namespace win32
