// `GdiPlusDrawDevice`: the "GDI+" back end's draw device on one GDI+ graphics (a window's, a
// device context's or a bitmap's). It keeps one pen and one solid brush for its whole life and
// changes them in place, snaps lines and rectangles to the pixel grid while antialiasing is off
// (the line and rectangle rules below, shared with the batches), keeps its own copy of the world
// transform, and a window device made for an area draws into the shared back buffer and copies
// that area to the window when it dies. Made by `GdiPlusFactory`; main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

#include <vector>

namespace win32 {
class GpGraphics;
class GpImage;
class GpPen;
class GpSolidFill;
struct RectF;
} // namespace win32

namespace Graphics {

// One entry of the device's state stack.
struct GdiPlusSavedState {
    uint32 state = 0; // the GDI+ graphics state
    double strokeWidth = 1;
    penStyleRecord dashes;
    double transform[6] = {1, 0, 0, 1, 0, 0};
};

class GdiPlusDrawDevice : public FObject, public IDrawDevice {
public:
    FOBJECT_TYPE(GdiPlusDrawDevice, FObject)

    // Takes over graphics. With an area of at least 1 x 1 (integers, truncated) the device draws
    // into the back buffer and copies that area to graphics when it dies. ownedDC is deleted with
    // the device; painter (may be null) is called with the device's DC just before it dies.
    GdiPlusDrawDevice(win32::GpGraphics* graphics, const Rect* area, HDC ownedDC, IGdiPainter* painter);
    ~GdiPlusDrawDevice() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    GRAPHICS_DRAW_DEVICE_OPS(FDECLARE_OVERRIDE)

    // Line rule: orders the points (the first gets the smaller x or y) and, without antialiasing,
    // puts horizontal and vertical lines on pixel centres so that the stroke covers the pixels
    // from the first point up to, not including, the last one.
    static void snapLine(Point& from, Point& to, bool antialias, bool dashed, int32 strokeWidth);
    // Rectangle rule: origins below -10 are moved to -10 (the extent shrinks with them), extents
    // are capped at 7,000,000, and without antialiasing the origin is floored.
    static void snapRect(Rect& rect, bool antialias);
    // The rectangle after the rectangle rule, in the floats the GDI+ calls take.
    static win32::RectF snappedRect(const Rect& rect, bool antialias);

    bool getAntialias() const { return antialias; }
    int32 getStrokeWidth() const { return strokeWidth; }
    const double* getTransform() const { return transform; }
    // The graphics every operation draws on (the target or the back buffer's).
    win32::GpGraphics* getDrawingGraphics() const { return drawing; }
    bool isBackBuffered() const { return drawing != target; }
    // The last failing GDI+ status of the drawing graphics, the pen and the brush (0: none failed).
    int32 getGraphicsStatus() const { return graphicsStatus; }
    int32 getPenStatus() const { return penStatus; }
    int32 getBrushStatus() const { return brushStatus; }

    // The device behind an interface pointer (only this class passes), or null; no reference.
    static GdiPlusDrawDevice* fromUnknown(FUnknown* unknown);

private:
    void drawImage(win32::GpImage* image, int32 x, int32 y, int32 width, int32 height, int32 sx, int32 sy,
                   int32 sw, int32 sh, double alpha);
    // Sets m as the world transform of the drawing graphics.
    void setWorldTransform(const double m[6]);
    void onGraphics(int status);
    void onPen(int status);
    void onBrush(int status);

    win32::GpGraphics* target = nullptr;
    win32::GpGraphics* drawing = nullptr;
    int32 areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    win32::GpPen* pen = nullptr;
    int32 strokeWidth = 1;
    penStyleRecord dashes;
    win32::GpSolidFill* brush = nullptr;
    double transform[6] = {1, 0, 0, 1, 0, 0};
    bool antialias = false;
    std::vector<GdiPlusSavedState> states; // newest last
    HDC ownedDC = nullptr;
    IGdiPainter* painter = nullptr; // held
    int32 graphicsStatus = 0;
    int32 penStatus = 0;
    int32 brushStatus = 0;
};

} // namespace Graphics
