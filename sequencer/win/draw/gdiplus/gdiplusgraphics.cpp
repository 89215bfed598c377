// Graphics of the GDI+-shaped stand-in: made over a bitmap, a DC or a window, their state
// (transform, page unit, clip, modes, the save stack), clearing, flushing and lending a DC.
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/draw/gdiplus/gdiplusobjects.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace win32::gdip {
namespace {

bool finiteMatrix(const cairo_matrix_t& m) {
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0);
}

// Inverts a copy, because cairo_matrix_invert overwrites its argument. GdipSetWorldTransform
// refuses a matrix that fails here, and GdipGetClip later inverts the user matrix without looking
// at the status, so this test is what keeps that step meaningful.
bool invertible(const cairo_matrix_t& m) {
    cairo_matrix_t copy = m;
    return finiteMatrix(m) && cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

// Device pixels per page unit. At 96 dpi a point is 96 / 72 = 1.33 pixels and a millimetre 96 /
// 25.4 = 3.78. Units without a case of their own count as one pixel each.
double pageScale(const GraphicsObject& graphics) {
    switch (graphics.state.pageUnit) {
    case UnitPoint:
        return graphics.dpi / 72.0;
    case UnitInch:
        return graphics.dpi;
    case UnitDocument:
        return graphics.dpi / 300.0;
    case UnitMillimeter:
        return graphics.dpi / 25.4;
    default:
        return 1.0;
    }
}

// Cairo puts pixel centres at half coordinates, while GDI+ in its default mode puts them at whole
// ones, so shapes need a shift of half a pixel. The two modes tested here already count as cairo
// does and take none.
bool takesShapeOffset(PixelOffsetMode mode) {
    return mode != PixelOffsetModeHalf && mode != PixelOffsetModeHighQuality;
}

// The clamp keeps the cast defined, since a double outside the int range has no valid conversion;
// infinities end at plus or minus 1e9. A NaN would pass through the clamp, so callers must rule it
// out first, as the Canvas constructor does.
int32_t toCoordinate(double value) {
    value = std::clamp(value, -1.0e9, 1.0e9);
    return static_cast<int32_t>(value);
}

void unite(RECT& into, const RECT& box) {
    into.left = std::min(into.left, box.left);
    into.top = std::min(into.top, box.top);
    into.right = std::max(into.right, box.right);
    into.bottom = std::max(into.bottom, box.bottom);
}

GraphicsObject* newGraphics(GpGraphics** out) {
    return newObject<GraphicsObject>(out, Kind::Graphics);
}

// The clip of a layer list as the context's clip (device pixels, no antialiasing).
void applyClip(cairo_t* cr, const RegionShape& clip) {
    // The quads of one layer add up and the layers intersect, because each cairo_clip narrows the
    // clip left by the one before. An empty layer list therefore leaves the context unclipped,
    // while a layer without quads clips everything away.
    for (const auto& layer : clip.layers) {
        cairo_new_path(cr);
        for (const Quad& quad : layer) {
            cairo_move_to(cr, core::clampCoordinate(quad.x[0]), core::clampCoordinate(quad.y[0]));
            for (int i = 1; i < 4; ++i)
                cairo_line_to(cr, core::clampCoordinate(quad.x[i]), core::clampCoordinate(quad.y[i]));
            cairo_close_path(cr);
        }
        // With the winding rule, overlapping quads that turn the same way merge. The even-odd rule
        // would cut a hole where they overlap.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // Also consumes the path, so the next layer starts from an empty one.
        cairo_clip(cr);
    }
}

// The box of a quadrilateral that is an upright rectangle (x0, y0, x1, y1).
bool uprightBox(const Quad& q, double box[4]) {
    // The first form is the corner order GdipSetClipRectI builds, the second the same rectangle
    // after a quarter turn. For example x {0, 10, 10, 0}, y {0, 0, 5, 5} matches the first; turned
    // to x {0, 0, -5, -5}, y {0, 10, 10, 0} it matches the second. The comparison is exact, so a
    // slightly rotated rectangle, or one holding a NaN, is not upright.
    bool upright = (q.x[0] == q.x[3] && q.x[1] == q.x[2] && q.y[0] == q.y[1] && q.y[2] == q.y[3]) ||
                   (q.x[0] == q.x[1] && q.x[2] == q.x[3] && q.y[0] == q.y[3] && q.y[1] == q.y[2]);
    if (!upright) return false;
    // Mirroring or a negative width can put any corner first, so the box is ordered here rather
    // than read from fixed corners.
    box[0] = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
    box[1] = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
    box[2] = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    box[3] = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    return true;
}

} // namespace

Quad transformQuad(const Quad& quad, const cairo_matrix_t& matrix) {
    Quad out = quad;
    for (int i = 0; i < 4; ++i) cairo_matrix_transform_point(&matrix, &out.x[i], &out.y[i]);
    return out;
}

// An affine map keeps unions and intersections, so moving each quad alone moves the whole region
// and the layer structure stays as it is. A region without layers, the unbounded one, comes back
// unbounded.
RegionShape transformRegion(const RegionShape& region, const cairo_matrix_t& matrix) {
    RegionShape out = region;
    for (auto& layer : out.layers)
        for (Quad& quad : layer) quad = transformQuad(quad, matrix);
    return out;
}

// Works on the layer form: quads within a layer are united, layers are intersected, and no layers
// means the whole plane. Returns false with the target unchanged when the result is not supported
// in that form; the clip calls report this as NotImplemented.
bool combineRegion(RegionShape& target, const RegionShape& with, CombineMode mode) {
    switch (mode) {
    case CombineModeReplace:
        target = with;
        return true;
    case CombineModeIntersect: {
        // Two upright rectangles intersect into one, so that repeated intersections stay small.
        double a[4], b[4];
        if (target.layers.size() == 1 && target.layers[0].size() == 1 && with.layers.size() == 1 &&
            with.layers[0].size() == 1 && uprightBox(target.layers[0][0], a) &&
            uprightBox(with.layers[0][0], b)) {
            double x0 = std::max(a[0], b[0]), y0 = std::max(a[1], b[1]);
            // Taking the maximum with x0 and y0 turns disjoint rectangles into one of zero size
            // instead of an inverted one. For 0..10 and 20..30, x0 is 20 and x1 is max(20, min(10,
            // 30)) = 20, which clips everything.
            double x1 = std::max(x0, std::min(a[2], b[2])), y1 = std::max(y0, std::min(a[3], b[3]));
            target.layers[0][0] = Quad{{x0, x1, x1, x0}, {y0, y0, y1, y1}};
            return true;
        }
        // Appending layers is an intersection by definition. It also covers the unbounded cases:
        // an unbounded target takes over the other's layers, and an unbounded operand adds none.
        target.layers.insert(target.layers.end(), with.layers.begin(), with.layers.end());
        return true;
    }
    case CombineModeUnion:
        // Anything united with the whole plane is the whole plane, which is written as an empty
        // list.
        if (target.layers.empty() || with.layers.empty()) {
            target.layers.clear();
            return true;
        }
        // Two single layers unite by pooling their quads. With more layers, (A and B) or C would
        // have to be spread over several layers, which is not done here.
        if (target.layers.size() == 1 && with.layers.size() == 1) {
            target.layers[0].insert(target.layers[0].end(), with.layers[0].begin(), with.layers[0].end());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// From user coordinates to device pixels, computed afresh from the current state.
// cairo_matrix_multiply applies its first operand first, so the world transform comes before the
// page scale and its translation is scaled too: with UnitInch at 96 dpi, a world dx of 1 moves by
// 96 pixels.
cairo_matrix_t userMatrix(const GraphicsObject& graphics) {
    cairo_matrix_t page;
    double scale = pageScale(graphics);
    cairo_matrix_init_scale(&page, scale, scale);
    cairo_matrix_t result;
    cairo_matrix_multiply(&result, &graphics.state.world, &page);
    return result;
}

// The gate for calls that draw, and it accepts null so that a failed lookup can be passed straight
// in. Beyond the busy test of stateCall it needs a bitmap target to be alive and unlocked: the
// pointer is null once the bitmap has been destroyed, and unlocking could overwrite whatever was
// drawn meanwhile.
GpStatus checkGraphics(GraphicsObject* graphics) {
    if (!graphics) return InvalidParameter;
    if (graphics->lentDC) return ObjectBusy;
    if (graphics->target == GraphicsObject::Target::Bitmap && (!graphics->bitmap || graphics->bitmap->locked))
        return WrongState;
    return Ok;
}

// Finds the upright device box around a user-space rectangle by transforming all four corners, so
// it also covers the shape under rotation or shear. The pad is in user units and therefore grows
// with the transform. The result has the order and units the Canvas constructor expects.
void deviceBounds(const GraphicsObject& graphics, double x0, double y0, double x1, double y1, double pad,
                  double out[4]) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Only after the swaps above does subtracting here and adding below make the box larger.
    x0 -= pad;
    y0 -= pad;
    x1 += pad;
    y1 += pad;
    cairo_matrix_t m = userMatrix(graphics);
    double xs[4] = {x0, x1, x1, x0};
    double ys[4] = {y0, y0, y1, y1};
    // Starting inverted lets the first corner set all four sides. If the corners come out as NaN,
    // min and max keep these start values, the box stays inverted and Canvas refuses it.
    out[0] = out[1] = HUGE_VAL;
    out[2] = out[3] = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
        out[0] = std::min(out[0], xs[i]);
        out[1] = std::min(out[1], ys[i]);
        out[2] = std::max(out[2], xs[i]);
        out[3] = std::max(out[3], ys[i]);
    }
    // The half-pixel offset and rounding.
    out[0] -= 2;
    out[1] -= 2;
    out[2] += 2;
    out[3] += 2;
}

// Opens the target for drawing inside the bounds, given in device pixels, or everywhere when they
// are null. Each early return leaves cr unset, so users must test the context before drawing, and
// the destructor then has nothing to finish.
Canvas::Canvas(GraphicsObject* g, const double* bounds) : graphics(g) {
    // Half the int range stands for no bounds and leaves headroom for adding the origin.
    RECT device{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    if (bounds) {
        // Written as negated comparisons so that a NaN, for which every comparison is false, is
        // refused along with inverted bounds.
        if (!(bounds[0] <= bounds[2]) || !(bounds[1] <= bounds[3])) return; // not a number
        // Rounds outwards so that partly covered pixels stay in: 2.3..5.1 becomes 2..6.
        device = RECT{toCoordinate(std::floor(bounds[0])), toCoordinate(std::floor(bounds[1])),
                      toCoordinate(std::ceil(bounds[2])), toCoordinate(std::ceil(bounds[3]))};
    }
    POINT origin;
    int32_t width = 0;
    int32_t height = 0;
    switch (g->target) {
    case GraphicsObject::Target::Bitmap:
        if (!g->bitmap) return;
        width = g->bitmap->width;
        height = g->bitmap->height;
        break;
    case GraphicsObject::Target::DC:
        // Asked for on every canvas instead of being kept, since another bitmap may have been
        // selected into the DC since the last drawing.
        coreSurface = core::surfaceOfDC(g->dc);
        if (!coreSurface) return;
        origin = core::originOfDC(g->dc);
        width = core::surfaceWidth(coreSurface);
        height = core::surfaceHeight(coreSurface);
        break;
    case GraphicsObject::Target::Window:
        coreSurface = g->surface;
        if (!coreSurface) return;
        width = core::surfaceWidth(coreSurface);
        height = core::surfaceHeight(coreSurface);
        break;
    }
    // From here on the box is in surface pixels, while device coordinates count from the origin.
    // The sums are made in 64 bits so that extreme bounds cannot overflow. Example: device 10..50
    // with origin 100 on a surface 120 wide gives 110..120.
    box = RECT{
        std::max<int32_t>(0, int32_t(int64_t(device.left) + origin.x)),
        std::max<int32_t>(0, int32_t(int64_t(device.top) + origin.y)),
        std::min<int32_t>(width, int32_t(std::min<int64_t>(INT_MAX, int64_t(device.right) + origin.x))),
        std::min<int32_t>(height, int32_t(std::min<int64_t>(INT_MAX, int64_t(device.bottom) + origin.y)))};
    // The clip copied when the graphics was made counts from the origin as well, so it gets the
    // same shift before it narrows the box.
    if (g->target == GraphicsObject::Target::DC && g->hasDCClip) {
        const RECT& clip = g->dcClip;
        box.left =
            std::max<int32_t>(box.left, int32_t(std::max<int64_t>(INT_MIN, int64_t(clip.left) + origin.x)));
        box.top =
            std::max<int32_t>(box.top, int32_t(std::max<int64_t>(INT_MIN, int64_t(clip.top) + origin.y)));
        box.right =
            std::min<int32_t>(box.right, int32_t(std::min<int64_t>(INT_MAX, int64_t(clip.right) + origin.x)));
        box.bottom = std::min<int32_t>(box.bottom,
                                       int32_t(std::min<int64_t>(INT_MAX, int64_t(clip.bottom) + origin.y)));
    }
    if (box.left >= box.right || box.top >= box.bottom) return;
    // Set before the context is made, so a box without a context means that the surface could not
    // be opened, as opposed to there being nothing visible to draw.
    hasBox = true;
    if (g->target == GraphicsObject::Target::Bitmap) {
        cairo_surface_t* shadow = g->bitmap->currentShadow();
        if (!shadow) return;
        cr = cairo_create(shadow);
        // The destructor reports just this box as changed, so painting outside it would never be
        // copied to the bitmap's own pixels. The clip rules that out.
        cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
        cairo_clip(cr);
    } else {
        cr = core::beginDraw(coreSurface, &box);
        if (!cr) return;
        // Moves device coordinates to their place on the surface. It has to precede applyClip,
        // whose layers are in device coordinates too.
        cairo_translate(cr, origin.x, origin.y);
    }
    applyClip(cr, g->state.clip);
    // Comes after applyClip, which switches antialiasing off for its own paths.
    cairo_set_antialias(cr, antialias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // The three transform setters start again from this matrix, so they can be called repeatedly
    // and in any order without adding up, and the DC origin is kept.
    cairo_get_matrix(cr, &base);
}

// Ends the drawing and reports what was touched. The context goes first, because shadowChanged may
// read the shadow's pixels at once.
Canvas::~Canvas() {
    if (!cr) return;
    if (graphics->target == GraphicsObject::Target::Bitmap) {
        cairo_destroy(cr);
        graphics->bitmap->shadowChanged(&box);
        return;
    }
    core::endDraw(coreSurface, cr);
    // Window drawing is only collected here; the united area reaches the screen when present()
    // runs. The drawn flag tells whether drawnArea holds anything worth uniting with.
    if (graphics->target == GraphicsObject::Target::Window) {
        if (graphics->drawn)
            unite(graphics->drawnArea, box);
        else
            graphics->drawnArea = box;
        graphics->drawn = true;
    } else {
        // Takes the origin off again, as the box is in surface pixels: a left edge of 110 with
        // origin 100 is reported as 10.
        POINT origin = core::originOfDC(graphics->dc);
        core::addDrawnArea(graphics->dc, RECT{box.left - origin.x, box.top - origin.y, box.right - origin.x,
                                              box.bottom - origin.y});
    }
}

bool Canvas::antialias() const {
    SmoothingMode mode = graphics->state.smoothing;
    return mode == SmoothingModeAntiAlias || mode == SmoothingModeHighQuality;
}

// Cairo applies the transform added last to the points first, so the half-pixel shift happens in
// device space. Added after the user matrix, it would be scaled too, and a zoom of 4 would make it
// two pixels.
void Canvas::setShapeTransform() {
    cairo_set_matrix(cr, &base);
    if (takesShapeOffset(graphics->state.pixelOffset)) cairo_translate(cr, 0.5, 0.5);
    cairo_matrix_t m = userMatrix(*graphics);
    cairo_transform(cr, &m);
}

// Leaves out the half-pixel shift, which would make an unscaled image straddle neighbouring pixels
// and blur.
void Canvas::setImageTransform() {
    cairo_set_matrix(cr, &base);
    cairo_matrix_t m = userMatrix(*graphics);
    cairo_transform(cr, &m);
}

void Canvas::setDeviceTransform() {
    cairo_set_matrix(cr, &base);
}

// Unlinks itself from the bitmap, whose destructor writes through the pointers in that list. If
// the bitmap went first, it has already cleared the pointer here. The window surface is a
// reference this object holds and must give back.
GraphicsObject::~GraphicsObject() {
    if (lentContext) cairo_destroy(lentContext);
    if (bitmap) {
        auto& list = bitmap->graphics;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (surface) core::release(surface);
}

// Does nothing for bitmap and DC targets beyond resetting the flag. Clearing it makes the next
// canvas start a new area instead of extending one already shown.
void GraphicsObject::present() {
    if (target == Target::Window && drawn && surface) core::present(surface, drawnArea);
    drawn = false;
}

} // namespace win32::gdip

namespace win32 {

using namespace gdip;

namespace {

GraphicsObject* graphicsOf(GpGraphics* handle) {
    return lookup<GraphicsObject>(handle, Kind::Graphics);
}

// The common checks of a state call.
GpStatus stateCall(GpGraphics* handle, GraphicsObject*& graphics) {
    // A lent DC blocks state calls until it is released. The bitmap is not looked at, so the state
    // can still be changed while the bitmap is locked.
    if (!running()) return GdiplusNotInitialized;
    graphics = graphicsOf(handle);
    if (!graphics) return InvalidParameter;
    return graphics->lentDC ? ObjectBusy : Ok;
}

// The common body of the calls that set one rendering mode of the state: a value outside
// [first, last] is refused.
template <class Mode>
GpStatus setMode(GpGraphics* handle, Mode mode, Mode first, Mode last, Mode GraphicsStateData::*field) {
    GraphicsObject* graphics = nullptr;
    GpStatus status = stateCall(handle, graphics);
    if (status != Ok) return status;
    // Relies on the enum values being in order. A refused value leaves the state as it was.
    if (mode < first || mode > last) return InvalidParameter;
    graphics->state.*field = mode;
    return Ok;
}

} // namespace

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** out) {
    record("GdipCreateFromHDC", dc);
    if (!running()) return GdiplusNotInitialized;
    LOGFONTW font;
    // The font itself is not used: asking for it is the test that the handle is a live DC.
    if (!out || !dc || !core::fontOfDC(dc, &font)) return InvalidParameter;
    GraphicsObject* graphics = newGraphics(out);
    if (!graphics) return OutOfMemory;
    graphics->target = GraphicsObject::Target::DC;
    // Borrowed, not owned: the caller's DC is not deleted with the graphics.
    graphics->dc = dc;
    // A graphics on a DC starts with the DC's clip region.
    graphics->hasDCClip = core::clipOfDC(dc, &graphics->dcClip);
    return Ok;
}

GpStatus GdipCreateFromHWND(HWND window, GpGraphics** out) {
    record("GdipCreateFromHWND", static_cast<unsigned>(fromHWND(window)));
    if (!running()) return GdiplusNotInitialized;
    if (!out || !window) return InvalidParameter;
    *out = nullptr;
    core::Surface* surface = core::windowSurface(fromHWND(window));
    if (!surface) return Win32Error;
    GraphicsObject* graphics = newGraphics(out);
    // No object has taken over the surface reference yet, so it must be released here or it would
    // leak.
    if (!graphics) {
        core::release(surface);
        return OutOfMemory;
    }
    graphics->target = GraphicsObject::Target::Window;
    graphics->surface = surface;
    graphics->window = window;
    return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** out) {
    record("GdipGetImageGraphicsContext", image);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(image, Kind::Bitmap);
    if (!bitmap || !out) return InvalidParameter;
    *out = nullptr;
    if (bitmap->locked) return WrongState;
    GraphicsObject* graphics = newGraphics(out);
    if (!graphics) return OutOfMemory;
    graphics->target = GraphicsObject::Target::Bitmap;
    graphics->bitmap = bitmap;
    // A copy of the horizontal value, used for both axes. A later GdipBitmapSetResolution does not
    // change graphics that already exist.
    graphics->dpi = bitmap->dpiX;
    // The back link through which the bitmap's destructor clears this object's pointer.
    bitmap->graphics.push_back(graphics);
    return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics* handle) {
    record("GdipDeleteGraphics", handle);
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* graphics = graphicsOf(handle);
    if (!graphics) return InvalidParameter;
    // A DC still lent is handed back first, so that what was drawn through it is recorded. After
    // that, present() shows window drawing not yet flushed, and the object leaves the registry
    // before its memory is freed.
    if (graphics->lentDC) GdipReleaseDC(handle, graphics->lentDC);
    graphics->present();
    removeObject(graphics);
    delete graphics;
    return Ok;
}

GpStatus GdipFlush(GpGraphics* handle, FlushIntention intention) {
    record("GdipFlush", handle, intention);
    GraphicsObject* graphics = nullptr;
    GpStatus status = stateCall(handle, graphics);
    if (status != Ok) return status;
    // Both flush intentions do the same, as presenting happens within the call.
    graphics->present();
    return Ok;
}

// Once lentDC is set, stateCall and checkGraphics answer ObjectBusy, so the two ways of drawing
// cannot mix until GdipReleaseDC clears it.
GpStatus GdipGetDC(GpGraphics* handle, HDC* dc) {
    record("GdipGetDC", handle);
    GraphicsObject* graphics = nullptr;
    GpStatus status = stateCall(handle, graphics);
    if (status != Ok) return status;
    if (!dc) return InvalidParameter;
    *dc = nullptr;
    switch (graphics->target) {
    case GraphicsObject::Target::Bitmap: {
        if (!graphics->bitmap || graphics->bitmap->locked) return WrongState;
        cairo_surface_t* shadow = graphics->bitmap->currentShadow();
        if (!shadow) return OutOfMemory;
        cairo_t* cr = cairo_create(shadow);
        HDC lent = core::createDCForContext(cr);
        if (!lent) {
            cairo_destroy(cr);
            return Win32Error;
        }
        // The lent DC draws through this context, so it is kept until the release and destroyed
        // there.
        graphics->lentContext = cr;
        graphics->lentDC = lent;
        break;
    }
    case GraphicsObject::Target::DC:
        graphics->lentDC = graphics->dc;
        break;
    case GraphicsObject::Target::Window:
        // Shows earlier drawing before the window's DC is handed out; presented later, it could
        // cover what the caller draws through that DC.
        graphics->present();
        graphics->lentDC = GetDC(graphics->window);
        if (!graphics->lentDC) return Win32Error;
        break;
    }
    *dc = graphics->lentDC;
    return Ok;
}

GpStatus GdipReleaseDC(GpGraphics* handle, HDC dc) {
    record("GdipReleaseDC", handle, dc);
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* graphics = graphicsOf(handle);
    // Just the DC currently lent is accepted. The null test matters because lentDC is null when
    // nothing is lent, and the two would compare equal.
    if (!graphics || !dc || dc != graphics->lentDC) return InvalidParameter;
    switch (graphics->target) {
    case GraphicsObject::Target::Bitmap:
        // The DC goes before the context it draws through.
        DeleteDC(dc);
        cairo_destroy(graphics->lentContext);
        graphics->lentContext = nullptr;
        // What was drawn through the DC was not tracked, so the whole bitmap counts as changed.
        // The pointer can be null if the image was disposed of in the meantime; the context held
        // its own reference to the shadow.
        if (graphics->bitmap) graphics->bitmap->shadowChanged(nullptr);
        break;
    case GraphicsObject::Target::DC:
        break;
    case GraphicsObject::Target::Window:
        ReleaseDC(graphics->window, dc);
        break;
    }
    graphics->lentDC = nullptr;
    return Ok;
}

GpStatus GdipSetPageUnit(GpGraphics* handle, Unit unit) {
    record("GdipSetPageUnit", handle, unit);
    // UnitWorld lies below UnitDisplay and is therefore refused as a page unit.
    return setMode(handle, unit, UnitDisplay, UnitMillimeter, &GraphicsStateData::pageUnit);
}

GpStatus GdipSetSmoothingMode(GpGraphics* handle, SmoothingMode mode) {
    record("GdipSetSmoothingMode", handle, mode);
    return setMode(handle, mode, SmoothingModeDefault, SmoothingModeAntiAlias, &GraphicsStateData::smoothing);
}

GpStatus GdipSetPixelOffsetMode(GpGraphics* handle, PixelOffsetMode mode) {
    record("GdipSetPixelOffsetMode", handle, mode);
    return setMode(handle, mode, PixelOffsetModeDefault, PixelOffsetModeHalf,
                   &GraphicsStateData::pixelOffset);
}

GpStatus GdipSetTextRenderingHint(GpGraphics* handle, TextRenderingHint hint) {
    record("GdipSetTextRenderingHint", handle, hint);
    return setMode(handle, hint, TextRenderingHintSystemDefault, TextRenderingHintClearTypeGridFit,
                   &GraphicsStateData::textHint);
}

GpStatus GdipSetInterpolationMode(GpGraphics* handle, InterpolationMode mode) {
    record("GdipSetInterpolationMode", handle, mode);
    return setMode(handle, mode, InterpolationModeDefault, InterpolationModeHighQualityBicubic,
                   &GraphicsStateData::interpolation);
}

GpStatus GdipSetWorldTransform(GpGraphics* handle, GpMatrix* matrix) {
    record("GdipSetWorldTransform", handle, matrix);
    GraphicsObject* graphics = nullptr;
    GpStatus status = stateCall(handle, graphics);
    if (status != Ok) return status;
    MatrixObject* m = lookup<MatrixObject>(matrix, Kind::Matrix);
    if (!m || !invertible(m->m)) return InvalidParameter;
    graphics->state.world = m->m;
    return Ok;
}

GpStatus GdipSetClipRectI(GpGraphics* handle, INT x, INT y, INT width, INT height, CombineMode mode) {
    record("GdipSetClipRectI", handle, x, y, width, height, mode);
    GraphicsObject* graphics = nullptr;
    GpStatus status = stateCall(handle, graphics);
    if (status != Ok) return status;
    // Added as doubles, so x + width cannot overflow an int.
    double x0 = x, y0 = y, x1 = double(x) + width, y1 = double(y) + height;
    Quad quad{{x0, x1, x1, x0}, {y0, y0, y1, y1}};
    RegionShape shape;
    // The clip is kept in device pixels, so later transform changes do not move it. With a scale
    // of 2, x = 10 and width = 20 are stored as 20..60.
    shape.layers.push_back({transformQuad(quad, userMatrix(*graphics))});
    return combineRegion(graphics->state.clip, shape, mode) ? Ok : NotImplemented;
}

GpStatus GdipSetClipRegion(GpGraphics* handle, GpRegion* region, CombineMode mode) {
    record("GdipSetClipRegion", handle, region, mode);
    GraphicsObject* graphics = nullptr;
    GpStatus status = stateCall(handle, graphics);
    if (status != Ok) return status;
    RegionObject* r = lookup<RegionObject>(region, Kind::Region);
    if (!r) return InvalidParameter;
    // Converted with the transform in force now; the caller's region object stays in its own
    // coordinates.
    RegionShape shape = transformRegion(r->shape, userMatrix(*graphics));
    return combineRegion(graphics->state.clip, shape, mode) ? Ok : NotImplemented;
}

GpStatus GdipGetClip(GpGraphics* handle, GpRegion* region) {
    record("GdipGetClip", handle, region);
    GraphicsObject* graphics = nullptr;
    GpStatus status = stateCall(handle, graphics);
    if (status != Ok) return status;
    RegionObject* r = lookup<RegionObject>(region, Kind::Region);
    if (!r) return InvalidParameter;
    // Takes the device clip back to current user coordinates: 20..60 under a scale of 2 is
    // returned as 10..30. Setting it again under the same transform gives the same clip, apart
    // from rounding.
    cairo_matrix_t inverse = userMatrix(*graphics);
    cairo_matrix_invert(&inverse);
    r->shape = transformRegion(graphics->state.clip, inverse);
    return Ok;
}

GpStatus GdipSaveGraphics(GpGraphics* handle, GraphicsState* state) {
    record("GdipSaveGraphics", handle);
    GraphicsObject* graphics = nullptr;
    GpStatus status = stateCall(handle, graphics);
    if (status != Ok) return status;
    if (!state) return InvalidParameter;
    *state = graphics->nextState++;
    // The whole state is copied, clip included. Ids count up instead of following the stack depth,
    // so the id of a dropped save does not come to mean a newer one.
    graphics->saved.emplace_back(*state, graphics->state);
    return Ok;
}

GpStatus GdipRestoreGraphics(GpGraphics* handle, GraphicsState state) {
    record("GdipRestoreGraphics", handle, static_cast<unsigned>(state));
    GraphicsObject* graphics = nullptr;
    GpStatus status = stateCall(handle, graphics);
    if (status != Ok) return status;
    auto& saved = graphics->saved;
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i].first == state) {
            graphics->state = saved[i].second;
            // Drops the restored entry and all saves made after it. With saves 1, 2 and 3,
            // restoring 2 leaves only 1, and restoring 3 afterwards is refused. The state is
            // copied out first because this destroys the entry.
            saved.erase(saved.begin() + static_cast<std::ptrdiff_t>(i), saved.end());
            return Ok;
        }
    }
    return InvalidParameter;
}

GpStatus GdipGraphicsClear(GpGraphics* handle, ARGB colour) {
    record("GdipGraphicsClear", handle, Colour{colour});
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* graphics = graphicsOf(handle);
    GpStatus status = checkGraphics(graphics);
    if (status != Ok) return status;
    // Without bounds the canvas covers the whole target, still limited by the clip. The destructor
    // records the change when the function returns.
    Canvas canvas(graphics, nullptr);
    if (cairo_t* cr = canvas.context()) {
        canvas.setDeviceTransform();
        // Replaces pixels instead of blending, so clearing with a transparent colour really
        // erases.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        setSourceColour(cr, colour);
        cairo_paint(cr);
    }
    return Ok;
}

GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** out) {
    record("GdipCreateMatrix2", m11, m12, m21, m22, dx, dy);
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    MatrixObject* matrix = newObject<MatrixObject>(out, Kind::Matrix);
    if (!matrix) return OutOfMemory;
    // The orders agree: x' = m11 * x + m21 * y + dx. A matrix that cannot be inverted may be made
    // here and is refused only when set as world transform.
    cairo_matrix_init(&matrix->m, m11, m12, m21, m22, dx, dy);
    return Ok;
}

GpStatus GdipDeleteMatrix(GpMatrix* handle) {
    record("GdipDeleteMatrix", handle);
    return deleteObject<MatrixObject>(handle, Kind::Matrix);
}

GpStatus GdipCreateRegion(GpRegion** out) {
    record("GdipCreateRegion");
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    // The region keeps its default shape; in layer form an empty list stands for the whole plane.
    RegionObject* region = newObject<RegionObject>(out, Kind::Region);
    if (!region) return OutOfMemory;
    return Ok;
}

GpStatus GdipDeleteRegion(GpRegion* handle) {
    record("GdipDeleteRegion", handle);
    return deleteObject<RegionObject>(handle, Kind::Region);
}

} // namespace win32
