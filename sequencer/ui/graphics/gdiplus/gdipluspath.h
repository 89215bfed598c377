// The "GDI+" back end's paths: `GdiPlusGraphicsPath` owns one GDI+ path (filled even-odd) and
// `GdiPlusPathAccessor` appends figures of lines and Bézier curves to it. A path only grows; a
// sink keeps its path alive (one reference), so a sink used after its path was released still
// appends to live memory. Paths delete their GDI+ path unconditionally (the stand-in refuses a
// path of a stopped GDI+), so they belong released before the last factory. Main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

namespace win32 {
class GpPath;
}

namespace Graphics {

class GdiPlusGraphicsPath : public FObject, public IPath {
public:
    FOBJECT_TYPE(GdiPlusGraphicsPath, FObject)

    GdiPlusGraphicsPath();
    ~GdiPlusGraphicsPath() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    IPathSink* openSink() override;
    tresult getBounds(Rect* out) override;

    win32::GpPath* getPath() const { return path; }
    // The status of the last GDI+ call on the path that failed (0 while none did).
    int32 getLastStatus() const { return lastStatus; }
    void storeStatus(int32 status);

    // The path behind an interface pointer of this back end, or null; adds no reference.
    static GdiPlusGraphicsPath* fromPath(IPath* path);

private:
    win32::GpPath* path = nullptr;
    int32 lastStatus = 0;
};

class GdiPlusPathAccessor : public FObject, public IPathSink {
public:
    FOBJECT_TYPE(GdiPlusPathAccessor, FObject)

    // Adds a reference to path.
    explicit GdiPlusPathAccessor(GdiPlusGraphicsPath* path);
    ~GdiPlusPathAccessor() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    void beginFigure(const Point* start, bool filled) override;
    void endFigure(bool closed) override;
    void addLine(const Point* to) override;
    void addBezier(const Point* control1, const Point* control2, const Point* end) override;

private:
    GdiPlusGraphicsPath* path; // held
    Point current;
};

} // namespace Graphics
