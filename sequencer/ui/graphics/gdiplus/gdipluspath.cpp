#include "sequencer/ui/graphics/gdiplus/gdipluspath.h"

#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Graphics {
namespace {

float toFloat(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value != value) return 0;
    return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

} // namespace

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
    if (status != win32::Ok) lastStatus = status;
}

GdiPlusGraphicsPath* GdiPlusGraphicsPath::fromPath(IPath* path) {
    return static_cast<GdiPlusGraphicsPath*>(gdiplusObjectOf(path, "GdiPlusGraphicsPath"));
}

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
    if (start) current = *start;
}

void GdiPlusPathAccessor::endFigure(bool closed) {
    if (closed) path->storeStatus(win32::GdipClosePathFigure(path->getPath()));
}

void GdiPlusPathAccessor::addLine(const Point* to) {
    if (!to) return;
    path->storeStatus(win32::GdipAddPathLine(path->getPath(), toFloat(current.x), toFloat(current.y),
                                             toFloat(to->x), toFloat(to->y)));
    current = *to;
}

void GdiPlusPathAccessor::addBezier(const Point* control1, const Point* control2, const Point* end) {
    if (!control1 || !control2 || !end) return;
    path->storeStatus(win32::GdipAddPathBezier(
        path->getPath(), toFloat(current.x), toFloat(current.y), toFloat(control1->x), toFloat(control1->y),
        toFloat(control2->x), toFloat(control2->y), toFloat(end->x), toFloat(end->y)));
    current = *end;
}

} // namespace Graphics
