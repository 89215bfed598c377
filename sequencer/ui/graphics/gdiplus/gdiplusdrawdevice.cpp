/*
 * Draws lines, shapes, text and bitmaps through a GDI+ graphics, with one pen and one solid brush
 * that the setters change and the draw calls share. Given an area, a device draws into a back
 * buffer shared by the whole program, and its destructor copies that area to the target; without
 * an area, or when the buffer is taken, it draws on the target directly. Settings are mirrored in
 * fields, because snapping, matrices and saved states are worked out here. Draw calls answer 0
 * even when GDI+ refuses; the failure is kept in a status field.
 */
#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"

#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfastbatches.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfonts.h"
#include "sequencer/ui/graphics/gdiplus/gdipluspath.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace Graphics {
namespace {

constexpr double kIdentity[6] = {1, 0, 0, 1, 0, 0};
constexpr int32 kMaxDashes = 12;

// Back-buffered devices alive now. Only one may draw into the shared back buffer at a time; while
// one lives, the buffer is neither replaced nor shared.
int32 backBufferUsers = 0;

// Cuts towards zero and saturates, since casting a double outside the int32 range is undefined.
// -3.7 gives -3, 1e12 gives 2147483647. The tests are written negated so that NaN enters the first
// branch, where it becomes 0.
int32 truncatedDrawValue(double value) {
    if (!(value > -2147483648.0)) return value != value ? 0 : std::numeric_limits<int32>::min();
    if (!(value < 2147483647.0)) return std::numeric_limits<int32>::max();
    return static_cast<int32>(value);
}

// Keeps the count within the dash array whatever the record says: 20 gives 12, -1 gives 0, which
// means a solid line.
int32 dashCount(const penStyleRecord& record) {
    return std::clamp<int32>(record.count, 0, kMaxDashes);
}

// Compares only the dashes in use, so leftovers beyond the count make no difference. The counts
// are already known to be equal when the loop runs, so the bound taken from `a` holds for `b` too.
bool sameGdiPlusDashes(const penStyleRecord& a, const penStyleRecord& b) {
    if (a.cap != b.cap || a.join != b.join || a.miterLimit != b.miterLimit || a.dashOffset != b.dashOffset ||
        a.count != b.count)
        return false;
    for (int32 i = 0; i < dashCount(a); ++i)
        if (a.dashes[i] != b.dashes[i]) return false;
    return true;
}

bool isIdentity(const double m[6]) {
    return std::equal(m, m + 6, kIdentity);
}

int32 textLength(const char16* text) {
    int32 length = 0;
    while (text[length] && length < std::numeric_limits<int32>::max()) ++length;
    return length;
}

} // namespace

// Takes over `graphics` and `ownedDC`, which the destructor deletes, and adds a reference to
// `painter`. The pen starts one unit wide and, like the brush, opaque black.
GdiPlusDrawDevice::GdiPlusDrawDevice(win32::GpGraphics* graphics, const Rect* area, HDC ownedDC,
                                     IGdiPainter* painter)
    : target(graphics), drawing(graphics), ownedDC(ownedDC), painter(painter) {
    if (painter) painter->addRef();
    onPen(win32::GdipCreatePen1(0xFF000000u, 1.0f, win32::UnitWorld, &pen));
    win32::GpSolidFill* fill = nullptr;
    onBrush(win32::GdipCreateSolidFill(0xFF000000u, &fill));
    brush = fill;

    if (area && graphics) {
        areaX = truncatedDrawValue(area->x);
        areaY = truncatedDrawValue(area->y);
        areaWidth = truncatedDrawValue(area->width);
        areaHeight = truncatedDrawValue(area->height);
        // The buffer covers at least the virtual screen, so it is made once and grows only for
        // areas beyond it.
        const uint32 neededWidth =
            std::max(static_cast<uint32>(int64_t(areaX) + areaWidth),
                     static_cast<uint32>(win32::GetSystemMetrics(win32::SM_CXVIRTUALSCREEN)));
        const uint32 neededHeight =
            std::max(static_cast<uint32>(int64_t(areaY) + areaHeight),
                     static_cast<uint32>(win32::GetSystemMetrics(win32::SM_CYVIRTUALSCREEN)));
        win32::GpBitmap* buffer = GdiPlusFactory::getBackBuffer();
        if (buffer && backBufferUsers == 0) {
            win32::UINT width = 0, height = 0;
            win32::GdipGetImageWidth(buffer, &width);
            win32::GdipGetImageHeight(buffer, &height);
            // A buffer too small in either direction is dropped, and the factory's pointer is
            // cleared with it so that nobody finds the disposed bitmap. This is allowed only while
            // no device is drawing into it.
            if (width < neededWidth || height < neededHeight) {
                win32::GdipDisposeImage(buffer);
                buffer = nullptr;
                GdiPlusFactory::setBackBuffer(nullptr);
            }
        }
        if (!buffer && backBufferUsers == 0 && neededWidth <= 0x7FFFFFFFu && neededHeight <= 0x7FFFFFFFu) {
            win32::GdipCreateBitmapFromGraphics(static_cast<win32::INT>(neededWidth),
                                                static_cast<win32::INT>(neededHeight), target, &buffer);
            GdiPlusFactory::setBackBuffer(buffer);
        }
        // Another back-buffered device still drawing, or no buffer to be had: draw straight on.
        win32::GpGraphics* bufferGraphics = nullptr;
        if (buffer && backBufferUsers == 0 &&
            win32::GdipGetImageGraphicsContext(buffer, &bufferGraphics) == win32::Ok) {
            // The count goes up only once `drawing` really points at the buffer. The destructor
            // relies on this: it takes `drawing != target` as the sign that it has a count to give
            // back.
            drawing = bufferGraphics;
            ++backBufferUsers;
        }
    }
    // Set on `drawing`, after the choice above, so that the settings reach whichever graphics is
    // really drawn on.
    onGraphics(win32::GdipSetTextRenderingHint(drawing, win32::TextRenderingHintClearTypeGridFit));
    onGraphics(win32::GdipSetPixelOffsetMode(drawing, win32::PixelOffsetModeNone));
}

// The order matters: the painter adds its GDI output first, then the buffer is copied to the
// target, and only then do the graphics and the device context under them go. The buffer itself
// stays with the factory for the next device.
GdiPlusDrawDevice::~GdiPlusDrawDevice() {
    if (painter) {
        HDC dc = nullptr;
        if (win32::GdipGetDC(drawing, &dc) == win32::Ok) {
            painter->paint(dc);
            // GDI+ cannot draw on this graphics while its device context is handed out, so it must
            // be returned before the copy below.
            win32::GdipReleaseDC(drawing, dc);
        }
        painter->release();
    }
    if (drawing != target) {
        // The whole area goes to the same place in the window, painted or not.
        win32::GdipDrawImagePointRectI(target, GdiPlusFactory::getBackBuffer(), areaX, areaY, areaX, areaY,
                                       areaWidth, areaHeight, win32::UnitPixel);
        win32::GdipDeleteGraphics(target);
        --backBufferUsers;
    }
    // Without a buffer `drawing` is the target itself, so this one call deletes it; with a buffer
    // the target was deleted above and this deletes the buffer's graphics.
    win32::GdipDeleteGraphics(drawing);
    if (ownedDC) win32::DeleteDC(ownedDC);
    states.clear();
    win32::GdipDeleteBrush(brush);
    win32::GdipDeletePen(pen);
}

tresult GdiPlusDrawDevice::queryInterface(const TUID& id, void** obj) {
    if (id == IDrawDevice::iid) {
        addRef();
        *obj = static_cast<IDrawDevice*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

GdiPlusDrawDevice* GdiPlusDrawDevice::fromUnknown(FUnknown* unknown) {
    return static_cast<GdiPlusDrawDevice*>(gdiplusObjectOf(unknown, "GdiPlusDrawDevice"));
}

// Keeps the latest failure; a later success does not clear it. The pen and the brush have a status
// of their own that works the same way.
void GdiPlusDrawDevice::onGraphics(int status) {
    if (status != win32::Ok) graphicsStatus = status;
}

void GdiPlusDrawDevice::onPen(int status) {
    if (status != win32::Ok) penStatus = status;
}

void GdiPlusDrawDevice::onBrush(int status) {
    if (status != win32::Ok) brushStatus = status;
}

// Moves a line onto whole pixels when antialiasing is off. From (2, 5) to (10, 5) with width 1, a
// solid line ends at x = ceil(9) + 0.5 = 9.5 and a dashed one at 10. Slanting lines only have both
// ends rounded down.
void GdiPlusDrawDevice::snapLine(Point& from, Point& to, bool antialias, bool dashed, int32 width) {
    // Runs before the antialias test, so smoothed lines are reordered too. For horizontal and
    // vertical lines it puts the smaller coordinate first, which the end rounding below counts on.
    if (from.x > to.x || from.y > to.y) std::swap(from, to);
    if (antialias) return;
    double x0 = std::floor(from.x), y0 = std::floor(from.y), x1 = std::floor(to.x), y1 = std::floor(to.y);
    // Compared after rounding down, so a line whose ends lie in the same pixel row counts as
    // horizontal. A line within a single pixel is handled here as well.
    if (y0 == y1) {
        // Horizontal: a solid line ends on the centre of its last pixel, a dashed one on its edge
        // so that the pattern keeps its length.
        x1 = dashed ? std::ceil(to.x) : std::ceil(to.x - 1) + 0.5;
        // An even width moves the line one pixel down, or to the right in the vertical case: y 5
        // becomes 6 for width 2. The width arrives truncated, so 0.5 counts as 0 and is even.
        if (width % 2 == 0) y0 = y1 = y0 + 1;
    } else if (x0 == x1) {
        y1 = dashed ? std::ceil(to.y) : std::ceil(to.y - 1) + 0.5;
        if (width % 2 == 0) x0 = x1 = x0 + 1;
    }
    from = {x0, y0};
    to = {x1, y1};
}

void GdiPlusDrawDevice::snapRect(Rect& rect, bool antialias) {
    // Far-away edges are pulled in so that huge rectangles stay cheap to rasterise.
    constexpr double kLowest = -10;
    constexpr double kLargestExtent = 7000000;
    if (rect.x < kLowest) {
        // The width shrinks by as much as the left edge moves, so the right edge stays put: x -100
        // with width 500 becomes x -10 with width 410, and both end at 400.
        rect.width -= kLowest - rect.x;
        rect.x = kLowest;
    }
    if (rect.width > kLargestExtent) rect.width = kLargestExtent;
    if (rect.y < kLowest) {
        rect.height -= kLowest - rect.y;
        rect.y = kLowest;
    }
    if (rect.height > kLargestExtent) rect.height = kLargestExtent;
    // Only the corner is rounded down; width and height keep their fractions.
    if (!antialias) {
        rect.x = std::floor(rect.x);
        rect.y = std::floor(rect.y);
    }
}

// Works on a copy so that the caller's rectangle stays as it was. The snapping is done in doubles,
// and the narrowing to float comes last.
win32::RectF GdiPlusDrawDevice::snappedRect(const Rect& rect, bool antialias) {
    Rect snapped = rect;
    snapRect(snapped, antialias);
    win32::RectF out;
    out.X = gdiplusFloat(snapped.x);
    out.Y = gdiplusFloat(snapped.y);
    out.Width = gdiplusFloat(snapped.width);
    out.Height = gdiplusFloat(snapped.height);
    return out;
}

tresult GdiPlusDrawDevice::drawLine(const Point* from, const Point* to) {
    if (!from || !to) return kInvalidArgument;
    Point a = *from, b = *to;
    snapLine(a, b, antialias, dashCount(dashes) > 0, strokeWidth);
    onGraphics(win32::GdipDrawLine(drawing, pen, gdiplusFloat(a.x), gdiplusFloat(a.y), gdiplusFloat(b.x),
                                   gdiplusFloat(b.y)));
    return kDone;
}

// In `mode`, bit 1 (value 2) fills with the brush and bit 0 (value 1) outlines with the pen; 3
// does both and 0 draws nothing. The fill goes first so that it does not cover the inner half of
// the outline. Ellipses, paths and fast rectangles use the same bits.
tresult GdiPlusDrawDevice::drawRect(const Rect* rect, int32 mode) {
    if (!rect) return kInvalidArgument;
    const win32::RectF r = snappedRect(*rect, antialias);
    if (mode & 2) onGraphics(win32::GdipFillRectangle(drawing, brush, r.X, r.Y, r.Width, r.Height));
    if (mode & 1) onGraphics(win32::GdipDrawRectangle(drawing, pen, r.X, r.Y, r.Width, r.Height));
    return kDone;
}

tresult GdiPlusDrawDevice::drawEllipse(const Rect* bounds, int32 mode) {
    if (!bounds) return kInvalidArgument;
    const win32::RectF r = snappedRect(*bounds, antialias);
    if (mode & 2) onGraphics(win32::GdipFillEllipse(drawing, brush, r.X, r.Y, r.Width, r.Height));
    if (mode & 1) onGraphics(win32::GdipDrawEllipse(drawing, pen, r.X, r.Y, r.Width, r.Height));
    return kDone;
}

// `matrix` stands in for the device's transform for this one path and is not combined with it.
// `setWorldTransform` leaves the `transform` field alone, so the field can put the old matrix back
// afterwards. Paths are not snapped to pixels.
tresult GdiPlusDrawDevice::drawPath(IPath* path, int32 mode, const double* matrix) {
    GdiPlusGraphicsPath* shape = GdiPlusGraphicsPath::fromPath(path);
    if (!shape) return kInvalidArgument;
    if (matrix) setWorldTransform(matrix);
    if (mode & 2) onGraphics(win32::GdipFillPath(drawing, brush, shape->getPath()));
    if (mode & 1) onGraphics(win32::GdipDrawPath(drawing, pen, shape->getPath()));
    if (matrix) setWorldTransform(transform);
    return kDone;
}

// In `align`, 1 means left and 2 right, 4 means top and 8 bottom; with neither of a pair the text
// is centred, and with both, left and top win. The box only positions the text: its size is not
// passed on when drawing.
tresult GdiPlusDrawDevice::drawText(const char16* text, const Rect* box, IFontFace* face, uint32 colour,
                                    int32 align) {
    GdiPlusFontFace* font = GdiPlusFontFace::fromUnknown(face);
    if (!font || !box) return kInvalidArgument;
    if (!text) return kDone;
    const int32 length = textLength(text);
    win32::GpSolidFill* textBrush = nullptr;
    onGraphics(win32::GdipCreateSolidFill(colour, &textBrush));
    win32::GpStringFormat* format = nullptr;
    win32::GdipStringFormatGetGenericTypographic(&format);

    double x = box->x;
    if (!(align & 1)) {
        const win32::RectF layout;
        win32::RectF bounds;
        const win32::GpStatus measured = win32::GdipMeasureString(drawing, text, length, font->getGpFont(),
                                                                  &layout, format, &bounds, nullptr, nullptr);
        onGraphics(measured);
        if (measured == win32::Ok) {
            const double width = bounds.Width;
            // For a box at x 10, 100 wide, and a text 40 wide, right alignment gives 10 + 100 -
            // 40.5 = 69.5 and centring gives 10 + 30 = 40. If measuring fails, x stays at the left
            // edge.
            x = (align & 2) ? box->x + box->width - (width + 0.5) : box->x + (box->width - width) * 0.5;
        }
    }
    double y = box->y;
    if (!(align & 4)) {
        double metrics[4] = {0, 0, 0, 0};
        font->getMetrics(metrics);
        // The two metrics are rounded up separately, so 11.2 and 2.9 count as 12 + 3 = 15. In a
        // box 25 high the text then starts 5 below the top when centred and 10 below it when
        // aligned to the bottom.
        const double height = std::ceil(metrics[0]) + std::ceil(metrics[1]);
        y = (align & 8) ? box->y + box->height - height : box->y + (box->height - height) * 0.5;
    }
    win32::RectF layout;
    layout.X = gdiplusFloat(x);
    layout.Y = gdiplusFloat(y);
    onGraphics(win32::GdipDrawString(drawing, text, length, font->getGpFont(), &layout, format, textBrush));
    // Only the brush was made for this call; the generic typographic format is GDI+'s own shared
    // one and is not deleted.
    win32::GdipDeleteBrush(textBrush);
    return kDone;
}

tresult GdiPlusDrawDevice::drawBitmap(IBitmap* bitmap, const Rect* source, const Point* destination,
                                      double alpha) {
    GdiPlusBitmap* image = GdiPlusBitmap::fromUnknown(bitmap);
    if (!image || !image->getGpBitmap() || !source || !destination) return kFailed;
    const int32 sx = truncatedDrawValue(source->x), sy = truncatedDrawValue(source->y);
    const int32 sw = truncatedDrawValue(source->width), sh = truncatedDrawValue(source->height);
    // The source size serves as the destination size too, so the pixels are copied without
    // scaling.
    drawImage(image->getGpBitmap(), truncatedDrawValue(destination->x), truncatedDrawValue(destination->y),
              sw, sh, sx, sy, sw, sh, alpha);
    return kDone;
}

tresult GdiPlusDrawDevice::drawBitmapStretched(IBitmap* bitmap, const Rect* destination, double alpha) {
    GdiPlusBitmap* image = GdiPlusBitmap::fromUnknown(bitmap);
    if (!image || !image->getGpBitmap() || !destination) return kFailed;
    win32::UINT imageWidth = 0, imageHeight = 0;
    win32::GdipGetImageWidth(image->getGpBitmap(), &imageWidth);
    win32::GdipGetImageHeight(image->getGpBitmap(), &imageHeight);
    // Capped so that the conversion to int32 cannot turn negative.
    const int32 width = static_cast<int32>(std::min<win32::UINT>(imageWidth, 0x7FFFFFFF));
    const int32 height = static_cast<int32>(std::min<win32::UINT>(imageHeight, 0x7FFFFFFF));
    const int32 dx = truncatedDrawValue(destination->x), dy = truncatedDrawValue(destination->y);
    const int32 dw = truncatedDrawValue(destination->width), dh = truncatedDrawValue(destination->height);
    int32 sx = 0, sy = 0, sw = width, sh = height;
    // Enlarging leaves out the outermost pixels (they would smear into the edges), but only while
    // some remain: a bitmap of one or two pixels keeps its whole width or height.
    if (width < dw && width > 2) {
        sx = 1;
        sw = width - 2;
    }
    if (height < dh && height > 2) {
        sy = 1;
        sh = height - 2;
    }
    onGraphics(win32::GdipSetInterpolationMode(drawing, win32::InterpolationModeDefault));
    drawImage(image->getGpBitmap(), dx, dy, dw, dh, sx, sy, sw, sh, alpha);
    return kDone;
}

void GdiPlusDrawDevice::drawImage(win32::GpImage* image, int32 x, int32 y, int32 width, int32 height,
                                  int32 sx, int32 sy, int32 sw, int32 sh, double alpha) {
    win32::GpImageAttributes* attributes = nullptr;
    // Translucency takes an identity colour matrix whose alpha entry is scaled: at 0.5 a pixel
    // alpha of 200 becomes 100. From 1 upwards no attributes are made, and GDI+ accepts null for
    // them.
    if (alpha < 1) {
        win32::GdipCreateImageAttributes(&attributes);
        win32::ColorMatrix matrix;
        for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
        matrix.m[3][3] = gdiplusFloat(alpha);
        win32::GdipSetImageAttributesColorMatrix(attributes, win32::ColorAdjustTypeBitmap, 1, &matrix,
                                                 nullptr, win32::ColorMatrixFlagsDefault);
    }
    onGraphics(win32::GdipDrawImageRectRectI(drawing, image, x, y, width, height, sx, sy, sw, sh,
                                             win32::UnitPixel, attributes, nullptr, nullptr));
    if (attributes) win32::GdipDisposeImageAttributes(attributes);
}

// Sets the rectangle to fully transparent, whatever the brush colour. GDI+'s clear fills the whole
// clip, so the clip is narrowed to the rectangle for the call. It replaces the current clip
// instead of intersecting it, so the clearing also reaches outside a clip set earlier.
tresult GdiPlusDrawDevice::clearRect(const Rect* rect) {
    if (!rect) return kInvalidArgument;
    // Clear and clips take no half-pixel offset: the rectangle lands on whole pixels under the
    // transform's integer translation.
    const bool transformed = !isIdentity(transform);
    if (transformed) {
        // Only the translation loses its fraction; scaling and rotation stay. With a shift of 10.7
        // and no scaling, a rectangle at x 5 is cleared from 15.
        const double whole[6] = {transform[0],
                                 transform[1],
                                 transform[2],
                                 transform[3],
                                 static_cast<double>(truncatedDrawValue(transform[4])),
                                 static_cast<double>(truncatedDrawValue(transform[5]))};
        setWorldTransform(whole);
    }
    win32::GpRegion* kept = nullptr;
    win32::GdipCreateRegion(&kept);
    // The clip is fetched and put back under the same temporary transform, so it returns to where
    // it was. The real transform must therefore be restored after `GdipSetClipRegion`, not before.
    onGraphics(win32::GdipGetClip(drawing, kept));
    onGraphics(win32::GdipSetClipRectI(drawing, truncatedDrawValue(rect->x), truncatedDrawValue(rect->y),
                                       truncatedDrawValue(rect->width), truncatedDrawValue(rect->height),
                                       win32::CombineModeReplace));
    onGraphics(win32::GdipGraphicsClear(drawing, 0));
    onGraphics(win32::GdipSetClipRegion(drawing, kept, win32::CombineModeReplace));
    if (transformed) setWorldTransform(transform);
    onGraphics(win32::GdipFlush(drawing, win32::FlushIntentionFlush));
    if (kept) win32::GdipDeleteRegion(kept);
    return kDone;
}

// Smoothing and pixel offset change together. The `antialias` field is kept because line and
// rectangle snapping depend on it, as do batches started by `beginFastLines`.
void GdiPlusDrawDevice::setAntialias(bool state) {
    onGraphics(win32::GdipSetSmoothingMode(drawing,
                                           state ? win32::SmoothingModeAntiAlias : win32::SmoothingModeNone));
    onGraphics(win32::GdipSetPixelOffsetMode(drawing, state ? win32::PixelOffsetModeHalf
                                                            : win32::PixelOffsetModeNone));
    antialias = state;
}

void GdiPlusDrawDevice::setStrokeColor(uint32 colour) {
    onPen(win32::GdipSetPenColor(pen, colour));
    onPen(win32::GdipSetPenMode(pen, win32::PenAlignmentCenter));
}

void GdiPlusDrawDevice::setStrokeWidth(double width) {
    // The pen gets the full width, while the field keeps the whole part for the even or odd test
    // in `snapLine`: 2.7 is drawn as 2.7 but snapped as 2.
    strokeWidth = truncatedDrawValue(width);
    onPen(win32::GdipSetPenWidth(pen, gdiplusFloat(width)));
    onPen(win32::GdipSetPenMode(pen, win32::PenAlignmentCenter));
}

// Null means the default record. An unchanged style returns early and spares the pen calls, so
// `dashes` must always match what the pen was last given.
void GdiPlusDrawDevice::setStrokeDashes(const penStyleRecord* style) {
    const penStyleRecord solid;
    const penStyleRecord& record = style ? *style : solid;
    if (sameGdiPlusDashes(record, dashes)) return;
    dashes = record;
    const win32::LineCap cap = record.cap == 1   ? win32::LineCapRound
                               : record.cap == 2 ? win32::LineCapSquare
                                                 : win32::LineCapFlat;
    onPen(win32::GdipSetPenLineCap197819(pen, cap, cap, win32::DashCapFlat));
    const win32::LineJoin join = record.join == 1   ? win32::LineJoinRound
                                 : record.join == 2 ? win32::LineJoinBevel
                                                    : win32::LineJoinMiter;
    onPen(win32::GdipSetPenLineJoin(pen, join));
    onPen(win32::GdipSetPenMiterLimit(pen, gdiplusFloat(record.miterLimit)));
    onPen(win32::GdipSetPenDashOffset(pen, gdiplusFloat(record.dashOffset)));
    const int32 count = dashCount(record);
    if (count == 0) {
        onPen(win32::GdipSetPenDashStyle(pen, win32::DashStyleSolid));
    } else {
        win32::REAL lengths[kMaxDashes];
        for (int32 i = 0; i < count; ++i) lengths[i] = gdiplusFloat(record.dashes[i]);
        // GDI+ takes the lengths as multiples of the pen width, so a dash of 3 on a pen 2 wide is
        // 6 long. Setting an array also switches the pen to the custom dash style.
        onPen(win32::GdipSetPenDashArray(pen, lengths, count));
    }
    onPen(win32::GdipSetPenMode(pen, win32::PenAlignmentCenter));
}

void GdiPlusDrawDevice::setFillColor(uint32 colour) {
    onBrush(win32::GdipSetSolidFillColor(brush, colour));
}

// Puts `m` in front of the current transform, so points go through `m` first. With a current scale
// of 2, a shift by 10 adds 10 * 2 = 20 to the translation, and x = 1 lands on 22. The product is
// built in `next` because `c` points into the very array being replaced.
void GdiPlusDrawDevice::concatTransform(const double m[6]) {
    if (!m) return;
    const double* c = transform;
    const double next[6] = {m[0] * c[0] + m[1] * c[2],        m[0] * c[1] + m[1] * c[3],
                            m[2] * c[0] + m[3] * c[2],        m[2] * c[1] + m[3] * c[3],
                            m[4] * c[0] + m[5] * c[2] + c[4], m[4] * c[1] + m[5] * c[3] + c[5]};
    std::copy(next, next + 6, transform);
    setWorldTransform(transform);
}

// Replaces GDI+'s matrix without touching the `transform` field; callers that want a lasting
// change store it there themselves.
void GdiPlusDrawDevice::setWorldTransform(const double m[6]) {
    win32::GpMatrix* matrix = nullptr;
    onGraphics(win32::GdipCreateMatrix2(gdiplusFloat(m[0]), gdiplusFloat(m[1]), gdiplusFloat(m[2]),
                                        gdiplusFloat(m[3]), gdiplusFloat(m[4]), gdiplusFloat(m[5]), &matrix));
    onGraphics(win32::GdipSetWorldTransform(drawing, matrix));
    if (matrix) win32::GdipDeleteMatrix(matrix);
}

// Replaces the clip instead of narrowing it. The rectangle is read under the current transform; a
// null one leaves the clip unchanged.
void GdiPlusDrawDevice::setClip(const Rect* rect) {
    if (!rect) return;
    onGraphics(win32::GdipSetClipRectI(drawing, truncatedDrawValue(rect->x), truncatedDrawValue(rect->y),
                                       truncatedDrawValue(rect->width), truncatedDrawValue(rect->height),
                                       win32::CombineModeReplace));
}

// GDI+'s saved state covers the clip and the world matrix but not the pen, so width and dashes are
// kept beside it. The width is read from the pen because the `strokeWidth` field has lost its
// fraction. Colours are not recorded and stay as they are on restore.
void GdiPlusDrawDevice::saveState() {
    GdiPlusSavedState saved;
    win32::REAL width = 1;
    onPen(win32::GdipGetPenWidth(pen, &width));
    saved.strokeWidth = width;
    win32::GraphicsState state = 0;
    onGraphics(win32::GdipSaveGraphics(drawing, &state));
    saved.state = state;
    saved.dashes = dashes;
    std::copy(transform, transform + 6, saved.transform);
    // Without memory for the entry nothing is pushed; the matching restore then answers 1.
    try {
        states.push_back(saved);
    } catch (const std::bad_alloc&) {
    }
}

tresult GdiPlusDrawDevice::restoreState() {
    if (states.empty()) return kFailed;
    const GdiPlusSavedState saved = states.back();
    states.pop_back();
    onGraphics(win32::GdipRestoreGraphics(drawing, saved.state));
    setStrokeWidth(saved.strokeWidth);
    setStrokeDashes(&saved.dashes);
    // Only the field needs copying: `GdipRestoreGraphics` has already brought back the matching
    // matrix.
    std::copy(saved.transform, saved.transform + 6, transform);
    return kDone;
}

IFastLines* GdiPlusDrawDevice::beginFastLines(int32) {
    // The batch is given the antialias setting and pen width of this moment, so both should be set
    // before it is begun. Answers null when memory runs out.
    return new (std::nothrow) GdiPlusFastLines(antialias, strokeWidth);
}

tresult GdiPlusDrawDevice::drawFastLines(IFastLines* lines) {
    GdiPlusFastLines* batch = GdiPlusFastLines::fromUnknown(lines);
    if (!batch) return kInvalidArgument;
    const int32 count = batch->getCount();
    if (count <= 0) return kDone;
    const win32::PointF* points = batch->getPoints();
    // Chained points form one connected line, so 5 points make 4 segments. Otherwise they are
    // taken in pairs: 5 points make 2 lines and the last point is left out. Colour and dashes are
    // those of the pen now, not of when the batch was begun.
    if (batch->isChained()) {
        onGraphics(win32::GdipDrawLines(drawing, pen, points, count));
    } else {
        for (int32 i = 0; i + 1 < count; i += 2)
            onGraphics(win32::GdipDrawLine(drawing, pen, points[i].X, points[i].Y, points[i + 1].X,
                                           points[i + 1].Y));
    }
    return kDone;
}

IFastRects* GdiPlusDrawDevice::beginFastRects(int32) {
    return new (std::nothrow) GdiPlusFastRects;
}

tresult GdiPlusDrawDevice::drawFastRects(IFastRects* rects, int32 mode) {
    GdiPlusFastRects* batch = GdiPlusFastRects::fromUnknown(rects);
    if (!batch) return kInvalidArgument;
    const int32 count = batch->getCount();
    if (count <= 0) return kDone;
    if (mode & 2) onGraphics(win32::GdipFillRectangles(drawing, brush, batch->getRects(), count));
    if (mode & 1) onGraphics(win32::GdipDrawRectangles(drawing, pen, batch->getRects(), count));
    return kDone;
}

} // namespace Graphics
