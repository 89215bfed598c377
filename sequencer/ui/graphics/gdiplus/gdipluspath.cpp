#include "sequencer/ui/graphics/gdiplus/gdipluspath.h"

namespace Graphics {

GdiPlusGraphicsPath::GdiPlusGraphicsPath() = default;

GdiPlusGraphicsPath::~GdiPlusGraphicsPath() = default;

tresult GdiPlusGraphicsPath::queryInterface(const TUID& id, void** obj) {
    if (id == IPath::iid) {
        addRef();
        *obj = static_cast<IPath*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

IPathSink* GdiPlusGraphicsPath::openSink() {
    return new GdiPlusPathAccessor(this);
}

tresult GdiPlusGraphicsPath::getBounds(Rect*) {
    return kFailed;
}

void GdiPlusGraphicsPath::storeStatus(int32 status) {
    if (status != 0) lastStatus = status;
}

GdiPlusGraphicsPath* GdiPlusGraphicsPath::fromPath(IPath*) {
    return nullptr;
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
    current = *start;
}
void GdiPlusPathAccessor::endFigure(bool) {}
void GdiPlusPathAccessor::addLine(const Point* to) {
    current = *to;
}
void GdiPlusPathAccessor::addBezier(const Point*, const Point*, const Point* end) {
    current = *end;
}

} // namespace Graphics
