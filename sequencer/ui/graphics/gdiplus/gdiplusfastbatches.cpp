/*
 * Gathers lines and rectangles into growing arrays of GDI+ floats. Each shape goes through the
 * draw device's snapping rules as it is added, so only the adjusted coordinates are kept. Both
 * batches grow through the same helper, a line taking two entries and a rectangle one. A null
 * argument or failed growth leaves the batch as it was.
 */
#include "sequencer/ui/graphics/gdiplus/gdiplusfastbatches.h"

#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Graphics {
namespace {

// The storage holds at least needed entries afterwards: it grows to twice the need, and to no
// fewer than 10. False (storage unchanged) when the need is beyond reach or memory runs out.
template <typename T> bool reserve(T*& storage, int32& capacity, int64_t needed) {
    if (needed <= capacity) return true;
    // For lines, a need of 2 gives 10 entries; the sixth line needs 12 and gives 24.
    const int64_t wanted = std::max<int64_t>(2 * needed, 10);
    // Keeps the block's size in bytes within int32, so the narrowing of wanted below cannot
    // overflow.
    if (wanted > std::numeric_limits<int32>::max() / static_cast<int64_t>(sizeof(T))) return false;
    // On failure realloc leaves the old block valid, so storage is overwritten only after the null
    // check.
    void* grown = std::realloc(storage, static_cast<size_t>(wanted) * sizeof(T));
    if (!grown) return false;
    storage = static_cast<T*>(grown);
    capacity = static_cast<int32>(wanted);
    return true;
}

} // namespace

GdiPlusFastLines::GdiPlusFastLines(bool antialias, int32 strokeWidth)
    : antialias(antialias), strokeWidth(strokeWidth) {}

GdiPlusFastLines::~GdiPlusFastLines() {
    std::free(points);
}

tresult GdiPlusFastLines::queryInterface(const TUID& id, void** obj) {
    if (id == IFastLines::iid) {
        addRef();
        *obj = static_cast<IFastLines*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

GdiPlusFastLines* GdiPlusFastLines::fromUnknown(FUnknown* unknown) {
    return static_cast<GdiPlusFastLines*>(gdiplusObjectOf(unknown, "GdiPlusFastLines"));
}

void GdiPlusFastLines::addLine(const Point* from, const Point* to) {
    add(from, to);
}

tresult GdiPlusFastLines::add(const Point* from, const Point* to) {
    if (!from || !to) return kFailed;
    // Room for both ends is secured first, so a line is never half stored.
    if (!reserve(points, capacity, static_cast<int64_t>(count) + 2)) return kFailed;
    Point start = *from, end = *to;
    GdiPlusDrawDevice::snapLine(start, end, antialias, false, strokeWidth);
    win32::PointF first, last;
    first.X = gdiplusFloat(start.x);
    first.Y = gdiplusFloat(start.y);
    last.X = gdiplusFloat(end.x);
    last.Y = gdiplusFloat(end.y);
    // Compares the snapped start with the previous line's snapped end, before the new points are
    // appended. From an end at x 10, a start at 11 still counts as joined, while 11.5 clears
    // chained for good.
    if (chained && count > 0) {
        const win32::PointF& previous = points[count - 1];
        if (std::fabs(first.X - previous.X) > 1.0f || std::fabs(first.Y - previous.Y) > 1.0f) chained = false;
    }
    points[count++] = first;
    points[count++] = last;
    return kDone;
}

GdiPlusFastRects::~GdiPlusFastRects() {
    std::free(rects);
}

tresult GdiPlusFastRects::queryInterface(const TUID& id, void** obj) {
    if (id == IFastRects::iid) {
        addRef();
        *obj = static_cast<IFastRects*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

GdiPlusFastRects* GdiPlusFastRects::fromUnknown(FUnknown* unknown) {
    return static_cast<GdiPlusFastRects*>(gdiplusObjectOf(unknown, "GdiPlusFastRects"));
}

// Drops the result of add, so a refused rectangle goes unreported here.
void GdiPlusFastRects::addRect(const Rect* rect) {
    add(rect);
}

tresult GdiPlusFastRects::add(const Rect* rect) {
    if (!rect) return kFailed;
    if (!reserve(rects, capacity, static_cast<int64_t>(count) + 1)) return kFailed;
    // Always the snapped form, whatever the device's antialias setting.
    rects[count++] = GdiPlusDrawDevice::snappedRect(*rect, false);
    return kDone;
}

} // namespace Graphics
