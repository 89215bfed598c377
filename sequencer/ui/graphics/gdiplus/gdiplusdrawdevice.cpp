#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"

#include "sequencer/ui/graphics/gdiplus/gdiplusfastbatches.h"

#include <cmath>

namespace Graphics {

GdiPlusDrawDevice::GdiPlusDrawDevice(win32::GpGraphics* graphics, const Rect*, HDC ownedDC,
                                     IGdiPainter* painter)
    : target(graphics), drawing(graphics), ownedDC(ownedDC), painter(painter) {}

GdiPlusDrawDevice::~GdiPlusDrawDevice() = default;

tresult GdiPlusDrawDevice::queryInterface(const TUID& id, void** obj) {
    if (id == IDrawDevice::iid) {
        addRef();
        *obj = static_cast<IDrawDevice*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

void GdiPlusDrawDevice::snapLine(Point& from, Point& to, bool antialias, bool dashed, int32 width) {
    if (from.x > to.x || from.y > to.y) std::swap(from, to);
    if (antialias) return;
    double x0 = std::floor(from.x), y0 = std::floor(from.y), x1 = std::floor(to.x), y1 = std::floor(to.y);
    if (y0 == y1) {
        x1 = dashed ? std::ceil(to.x) : std::ceil(to.x - 1) + 0.5;
        if (width % 2 == 0) y0 = y1 = y0 + 1;
    } else if (x0 == x1) {
        y1 = dashed ? std::ceil(to.y) : std::ceil(to.y - 1) + 0.5;
        if (width % 2 == 0) x0 = x1 = x0 + 1;
    }
    from = {x0, y0};
    to = {x1, y1};
}

void GdiPlusDrawDevice::snapRect(Rect& rect, bool antialias) {
    constexpr double kLowest = -10;
    constexpr double kLargestExtent = 7000000;
    if (rect.x < kLowest) {
        rect.width -= kLowest - rect.x;
        rect.x = kLowest;
    }
    if (rect.width > kLargestExtent) rect.width = kLargestExtent;
    if (rect.y < kLowest) {
        rect.height -= kLowest - rect.y;
        rect.y = kLowest;
    }
    if (rect.height > kLargestExtent) rect.height = kLargestExtent;
    if (!antialias) {
        rect.x = std::floor(rect.x);
        rect.y = std::floor(rect.y);
    }
}

tresult GdiPlusDrawDevice::drawLine(const Point*, const Point*) {
    return kDone;
}
tresult GdiPlusDrawDevice::drawRect(const Rect*, int32) {
    return kDone;
}
tresult GdiPlusDrawDevice::drawEllipse(const Rect*, int32) {
    return kDone;
}
tresult GdiPlusDrawDevice::drawPath(IPath*, int32, const double*) {
    return kDone;
}
tresult GdiPlusDrawDevice::drawText(const char16*, const Rect*, IFontFace*, uint32, int32) {
    return kDone;
}
tresult GdiPlusDrawDevice::drawBitmap(IBitmap*, const Rect*, const Point*, double) {
    return kFailed;
}
tresult GdiPlusDrawDevice::drawBitmapStretched(IBitmap*, const Rect*, double) {
    return kFailed;
}
tresult GdiPlusDrawDevice::clearRect(const Rect*) {
    return kDone;
}
void GdiPlusDrawDevice::setAntialias(bool state) {
    antialias = state;
}
void GdiPlusDrawDevice::setStrokeColor(uint32) {}
void GdiPlusDrawDevice::setStrokeWidth(double width) {
    strokeWidth = static_cast<int32>(width);
}
void GdiPlusDrawDevice::setStrokeDashes(const penStyleRecord*) {}
void GdiPlusDrawDevice::setFillColor(uint32) {}
void GdiPlusDrawDevice::concatTransform(const double*) {}
void GdiPlusDrawDevice::setClip(const Rect*) {}
void GdiPlusDrawDevice::saveState() {}
tresult GdiPlusDrawDevice::restoreState() {
    return kFailed;
}
IFastLines* GdiPlusDrawDevice::beginFastLines(int32) {
    return new GdiPlusFastLines(antialias, strokeWidth);
}
tresult GdiPlusDrawDevice::drawFastLines(IFastLines*) {
    return kDone;
}
IFastRects* GdiPlusDrawDevice::beginFastRects(int32) {
    return new GdiPlusFastRects;
}
tresult GdiPlusDrawDevice::drawFastRects(IFastRects*, int32) {
    return kDone;
}

void GdiPlusDrawDevice::drawImage(void*, int32, int32, int32, int32, int32, int32, int32, int32, double) {}
void GdiPlusDrawDevice::applyTransform(const double*) {}

} // namespace Graphics
