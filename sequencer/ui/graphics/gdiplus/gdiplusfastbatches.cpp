#include "sequencer/ui/graphics/gdiplus/gdiplusfastbatches.h"

#include <cstdlib>

namespace Graphics {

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

void GdiPlusFastLines::addLine(const Point* from, const Point* to) {
    add(from, to);
}

tresult GdiPlusFastLines::add(const Point*, const Point*) {
    return kFailed;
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

void GdiPlusFastRects::addRect(const Rect* rect) {
    add(rect);
}

tresult GdiPlusFastRects::add(const Rect*) {
    return kFailed;
}

} // namespace Graphics
