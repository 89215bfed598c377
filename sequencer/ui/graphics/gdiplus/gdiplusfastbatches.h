// The "GDI+" back end's line and rectangle batches: `GdiPlusFastLines` and `GdiPlusFastRects`
// collect shapes already snapped and converted to GDI+'s float points and rectangles, so that the
// device draws a whole batch with one GDI+ call (one polyline while every line starts within a
// pixel of the previous one's end). A batch holds no reference to its device; it copies the
// device's antialias flag and stroke width when it is made. Storage grows geometrically from 10
// entries; a batch keeps its shapes until it is released and can be drawn more than once.
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

namespace win32 {
struct PointF;
struct RectF;
} // namespace win32

namespace Graphics {

class GdiPlusFastLines : public FObject, public IFastLines {
public:
    FOBJECT_TYPE(GdiPlusFastLines, FObject)

    GdiPlusFastLines(bool antialias, int32 strokeWidth);
    ~GdiPlusFastLines() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    void addLine(const Point* from, const Point* to) override;
    // addLine with its result: 0, or 1 when the storage did not grow (the batch keeps what it had).
    tresult add(const Point* from, const Point* to);

    const win32::PointF* getPoints() const { return points; }
    bool getAntialias() const { return antialias; }
    int32 getStrokeWidth() const { return strokeWidth; }
    // Points stored (two per line).
    int32 getCount() const { return count; }
    int32 getCapacity() const { return capacity; }
    bool isChained() const { return chained; }

    // The batch behind an interface pointer (only this class passes), or null; no reference.
    static GdiPlusFastLines* fromUnknown(FUnknown* unknown);

private:
    win32::PointF* points = nullptr;
    int32 capacity = 0;
    int32 count = 0;
    bool chained = true;
    bool antialias;
    int32 strokeWidth;
};

class GdiPlusFastRects : public FObject, public IFastRects {
public:
    FOBJECT_TYPE(GdiPlusFastRects, FObject)

    GdiPlusFastRects() = default;
    ~GdiPlusFastRects() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    void addRect(const Rect* rect) override;
    // addRect with its result: 0, or 1 when the storage did not grow.
    tresult add(const Rect* rect);

    const win32::RectF* getRects() const { return rects; }
    int32 getCount() const { return count; }
    int32 getCapacity() const { return capacity; }

    // The batch behind an interface pointer (only this class passes), or null; no reference.
    static GdiPlusFastRects* fromUnknown(FUnknown* unknown);

private:
    win32::RectF* rects = nullptr;
    int32 capacity = 0;
    int32 count = 0;
};

} // namespace Graphics
