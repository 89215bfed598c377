// `GdiDrawDevice`: the "GDI" back end's draw device on one device context (a window's, a
// caller's or a memory DC holding a `GdiBitmap`), and `GdiFastLines`, its batch of one-pixel
// lines drawn with one PolyPolyline.
//
// Opaque strokes of at most one pixel, opaque and translucent rectangle fills, opaque text on
// windows and opaque bitmaps and bitmap copies are GDI's; everything else (antialiased, wide or
// translucent strokes, ellipses, paths, translucent text and text into bitmaps with alpha) goes
// to a GDI+ draw device made on the same DC, the companion. GDI and GDI+ output never
// interleave: the companion lives from the first operation that needs it to the next GDI output,
// clip or transform change, and releasing it flushes it to the DC. GDI writes only the colour
// bytes of a bitmap; the device tells its target bitmap when it drew so that the bitmap repairs
// its alpha before it is used. Made by `GdiFactory`; main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

#include <vector>

namespace Graphics {

class GdiBitmap;

// What saveState copies.
struct GdiDrawState {
    double strokeWidth = 1;
    uint32 strokeColor = 0;
    penStyleRecord dashes;
    uint32 fillColor = 0;
    bool antialias = false;
    Rect clip;
    // False until a clip is set: restoring such a state takes the clip away again.
    bool hasClip = false;
    double transform[6] = {1, 0, 0, 1, 0, 0};
};

class GdiDrawDevice : public FObject, public IDrawDevice {
public:
    FOBJECT_TYPE(GdiDrawDevice, FObject)

    // dc: where everything is drawn; ownedDC is deleted with the device (may equal dc); window:
    // dc came from GetDC on it and goes back with ReleaseDC; painter (held, may be null) gets the
    // DC when the device ends; target: the bitmap selected into dc (held, may be null).
    GdiDrawDevice(HDC dc, HDC ownedDC, HWND window, IGdiPainter* painter, GdiBitmap* target);
    ~GdiDrawDevice() override;
    GdiDrawDevice(const GdiDrawDevice&) = delete;
    GdiDrawDevice& operator=(const GdiDrawDevice&) = delete;

    // Draws from now on into buffer (held) through a memory DC, and copies area (truncated) to the
    // window DC when the device ends. False, and the device draws on the window, when the buffer
    // cannot be selected.
    bool useBackBuffer(GdiBitmap* buffer, const Rect& area);

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // setClip: device coordinates; null takes the clip away. beginFastRects: not offered: null.
    GRAPHICS_DRAW_DEVICE_OPS(FDECLARE_OVERRIDE)

    // The line rule shared with the batches: orders the points (the first gets the smaller x or
    // y), truncates them, and rounds the end of a horizontal or vertical line up.
    static void integerLine(const Point& from, const Point& to, win32::POINT& start, win32::POINT& end);

    HDC getDC() const { return dc; }
    bool isBackBuffered() const { return buffered; }
    bool hasCompanion() const { return companion != nullptr; }
    const GdiDrawState& getState() const { return state; }

    // The device behind an interface pointer (only this class passes), or null; no reference.
    static GdiDrawDevice* fromUnknown(FUnknown* unknown);

private:
    // The companion for what is about to be drawn (mode 0: GDI+ in any case; bit 0 stroke, bit 1
    // fill), made when needed; null when GDI suffices (the companion is then released) or GDI+
    // cannot draw on the DC.
    IDrawDevice* getCompanion(int32 mode);
    void releaseCompanion();
    bool ensurePen();
    bool ensureBrush();
    void dropPen();
    void dropBrush();
    // The COLORREF a GDI pen or brush draws a colour with.
    win32::COLORREF opaqueColorRef(uint32 argb) const;
    void markChanged();
    void prepareTargetAlpha();
    // The square GDI coordinates are limited to, around the clip.
    void coordinateBounds(int32& nearBound, int32& farBound) const;
    void applyClip();
    void applyTransform();
    tresult blit(IBitmap* bitmap, const Rect* source, const Point* destination, const Rect* box,
                 double alpha);

    HDC dc;
    HDC targetDC;
    HDC ownedDC;
    HWND window;
    // Buffered window devices: the area copied at the end, the buffer and what it replaced in the
    // memory DC.
    bool buffered = false;
    int32 areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    GdiBitmap* backBuffer = nullptr;
    win32::HGDIOBJ bufferReplaced = nullptr;
    IDrawDevice* companion = nullptr;
    IGdiPainter* painter;
    GdiBitmap* targetBitmap;
    win32::HGDIOBJ brush = nullptr;
    GdiBitmap* brushBitmap = nullptr;
    win32::HGDIOBJ pen = nullptr;
    GdiDrawState state;
    std::vector<GdiDrawState> savedStates; // newest last
};

// Lines as integer point pairs for one PolyPolyline.
class GdiFastLines : public FObject, public IFastLines {
public:
    FOBJECT_TYPE(GdiFastLines, FObject)

    GdiFastLines() = default;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // The points after the device's line rule (no clipping); nothing when memory runs out.
    void addLine(const Point* from, const Point* to) override;

    const std::vector<win32::POINT>& getPoints() const { return points; }
    const std::vector<win32::DWORD>& getCounts() const { return counts; }

    // The batch behind an interface pointer (only this class passes), or null; no reference.
    static GdiFastLines* fromUnknown(FUnknown* unknown);

private:
    std::vector<win32::POINT> points;
    std::vector<win32::DWORD> counts;
};

} // namespace Graphics
