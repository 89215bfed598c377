/*
 * Records figures of lines and curves into a GDI+ path. The sink remembers the current point,
 * because GDI+ wants both ends of every segment while callers pass only the next one. GDI+
 * failures are collected in the path's status, since the sink's drawing methods return nothing.
 */
#include "sequencer/ui/graphics/gdiplus/gdipluspath.h"

#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <new>

namespace Graphics {

GdiPlusGraphicsPath::GdiPlusGraphicsPath() {
    storeStatus(win32::GdipCreatePath(win32::FillModeAlternate, &path));
}

GdiPlusGraphicsPath::~GdiPlusGraphicsPath() {
    if (path) win32::GdipDeletePath(path);
}

tresult GdiPlusGraphicsPath::queryInterface(const TUID& id, void** obj) {
    if (id == IPath::iid) {
        addRef();
        *obj = static_cast<IPath*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

IPathSink* GdiPlusGraphicsPath::openSink() {
    return new (std::nothrow) GdiPlusPathAccessor(this);
}

// The last two values are width and height: a line from (10,20) to (30,50) gives 10, 20, 20, 30.
// No matrix or pen is passed, so stroke width is not included.
tresult GdiPlusGraphicsPath::getBounds(Rect* out) {
    if (!out) return kFailed;
    win32::RectF bounds;
    const win32::GpStatus status = win32::GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr);
    storeStatus(status);
    if (status != win32::Ok) return kFailed;
    *out = {bounds.X, bounds.Y, bounds.Width, bounds.Height};
    return kDone;
}

void GdiPlusGraphicsPath::storeStatus(int32 status) {
    // Success never clears an earlier failure: statuses 0, 2, 0 leave 2.
    if (status != win32::Ok) lastStatus = status;
}

GdiPlusGraphicsPath* GdiPlusGraphicsPath::fromPath(IPath* path) {
    return static_cast<GdiPlusGraphicsPath*>(gdiplusObjectOf(path, "GdiPlusGraphicsPath"));
}

// The path must not be null; it is dereferenced at once.
GdiPlusPathAccessor::GdiPlusPathAccessor(GdiPlusGraphicsPath* path) : path(path) {
    path->addRef();
}

GdiPlusPathAccessor::~GdiPlusPathAccessor() {
    path->release();
}

tresult GdiPlusPathAccessor::queryInterface(const TUID& id, void** obj) {
    if (id == IPathSink::iid) {
        addRef();
        *obj = static_cast<IPathSink*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

void GdiPlusPathAccessor::beginFigure(const Point* start, bool) {
    path->storeStatus(win32::GdipStartPathFigure(path->getPath()));
    // A null start keeps the previous figure's last point as the starting point.
    if (start) current = *start;
}

void GdiPlusPathAccessor::endFigure(bool closed) {
    if (closed) path->storeStatus(win32::GdipClosePathFigure(path->getPath()));
}

void GdiPlusPathAccessor::addLine(const Point* to) {
    if (!to) return;
    path->storeStatus(win32::GdipAddPathLine(path->getPath(), gdiplusFloat(current.x),
                                             gdiplusFloat(current.y), gdiplusFloat(to->x),
                                             gdiplusFloat(to->y)));
    // Moves on even when GDI+ refused the segment, so the next one starts where the caller
    // expects.
    current = *to;
}

void GdiPlusPathAccessor::addBezier(const Point* control1, const Point* control2, const Point* end) {
    if (!control1 || !control2 || !end) return;
    path->storeStatus(win32::GdipAddPathBezier(
        path->getPath(), gdiplusFloat(current.x), gdiplusFloat(current.y), gdiplusFloat(control1->x),
        gdiplusFloat(control1->y), gdiplusFloat(control2->x), gdiplusFloat(control2->y), gdiplusFloat(end->x),
        gdiplusFloat(end->y)));
    current = *end;
}

} // namespace Graphics
