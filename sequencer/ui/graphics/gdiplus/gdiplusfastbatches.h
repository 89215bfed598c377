// The "GDI+" back end's line and rectangle batches: `GdiPlusFastLines` and `GdiPlusFastRects`
// collect shapes already snapped and converted to GDI+'s float points and rectangles, so that the
// device draws a whole batch with one GDI+ call (one polyline while every line starts within a
// pixel of the previous one's end). A batch holds no reference to its device; it copies the
// device's antialias flag and stroke width when it is made. Storage grows geometrically from 10
// entries; a batch keeps its shapes until it is released and can be drawn more than once.
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

namespace Graphics {

// A point or rectangle as GDI+ takes them (32-bit floats).
struct GdiPlusPointF {
    float x = 0;
    float y = 0;
};
struct GdiPlusRectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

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

    const GdiPlusPointF* getPoints() const { return points; }
    // Points stored (two per line).
    int32 getCount() const { return count; }
    int32 getCapacity() const { return capacity; }
    bool isChained() const { return chained; }

private:
    GdiPlusPointF* points = nullptr;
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

    const GdiPlusRectF* getRects() const { return rects; }
    int32 getCount() const { return count; }
    int32 getCapacity() const { return capacity; }

private:
    GdiPlusRectF* rects = nullptr;
    int32 capacity = 0;
    int32 count = 0;
};

} // namespace Graphics
