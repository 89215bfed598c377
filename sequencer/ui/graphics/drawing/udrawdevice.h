// `UDrawDevice`: the drawing vocabulary of the user interface. Every view draws through one, in
// integer coordinates, with a current pen, brush and font: through its `UDrawPort`, which turns
// the view's coordinates into the window's and forwards to the window's device.
//
// `UPhysicalDrawDevice`: a draw device over a back-end device of the graphics factory; `UScreen`
// binds it to a window or a drawing context, and a device made over a back-end device (a bitmap
// device, a test's recorder) draws into that. Integers become the back end's doubles here: lines
// of an odd pen width and framed rectangles are moved onto pixel centres (+0.5), polygon points
// always. Without a back-end device every drawing does nothing and the setters only keep their
// values.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/foperationlists.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/win/urect.h"

#include <vector>

class UBitmap;
class UPoint;
class UPolygon;
class UWindow;
namespace Graphics {
class IDrawDevice;
class IPath;
} // namespace Graphics

// The rectangles of one drawRects call.
class URectList {
public:
    void add(const FRect& rect) { rects.push_back(rect); }
    void removeAll() { rects.clear(); }
    int32 count() const { return static_cast<int32>(rects.size()); }
    FRect* begin() { return rects.data(); }
    FRect* end() { return rects.data() + rects.size(); }
    const FRect* begin() const { return rects.data(); }
    const FRect* end() const { return rects.data() + rects.size(); }

private:
    std::vector<FRect> rects;
};

// The drawing operations, in the view's integer coordinates.
#define UDRAW_DEVICE_OPS(X)                                                                                  \
    X(void, lineTo, (const UPoint& p))                                                                       \
    X(void, moveTo, (const UPoint& p))                                                                       \
    X(void, moveBy, (const UPoint& delta))                                                                   \
    X(void, drawLines, (int32 * values, int32 count))                                                        \
    X(void, clearRect, (const URect& rect))                                                                  \
    X(void, frameRect, (const URect& rect))                                                                  \
    X(void, fillRect, (const URect& rect))                                                                   \
    X(void, frameRoundRect, (const URect& rect, double radius))                                              \
    X(void, fillRoundRect, (const URect& rect, double radius))                                               \
    X(void, drawRects, (URectList & rects, bool fill))                                                       \
    X(void, frameArc, (const URect& bounds, float start, float sweep))                                       \
    X(void, fillArc, (const URect& bounds, float start, float sweep))                                        \
    X(void, framePolygon, (const UPolygon& polygon))                                                         \
    X(void, fillPolygon, (const UPolygon& polygon))                                                          \
    X(void, drawPolyline, (const UPolygon& polygon))                                                         \
    X(void, setStandardPen, (int32 standardColorIndex))                                                      \
    X(void, setPen, (const UPen& pen))                                                                       \
    X(const UPen&, getPen, () const)                                                                         \
    X(void, setStandardBrush, (int32 standardColorIndex))                                                    \
    X(void, setBrush, (const UBrush& brush))                                                                 \
    X(const UBrush&, getBrush, () const)                                                                     \
    X(void, setFont, (const UFont& font))                                                                    \
    X(const UFont&, getFont, () const)                                                                       \
    X(void, drawText, (const char16* text, const UPoint& p))                                                 \
    X(void, drawString, (const char16* text, const URect& box, int32 flags, int32 inset))                    \
    X(void, drawChar, (char16 c, const UPoint& p))                                                           \
    X(int32, getStringWidth, (const char16* text))                                                           \
    X(int32, getStringExtent, (const char16* text, URect& out))                                              \
    X(void, getFontMetrics, (UFontMetrics & out))                                                            \
    X(void, drawBitmap, (UBitmap * bitmap, const URect& source, const URect& destination, int16 mode))       \
    X(void, drawBitmapAt, (UBitmap * bitmap, const UPoint& position, int16 mode))                            \
    X(void, drawBitmapAlpha, (UBitmap * bitmap, const URect& source, const URect& destination, uint8 alpha)) \
    X(void, setClipRect, (const URect& rect))                                                                \
    X(void, getClipRect, (URect & out) const)

class UDrawDevice : public CmObject {
public:
    CMOBJECT_CLASS(UDrawDevice, CmObject)

    // Text alignment of drawString: bit 0 left, else bit 1 right, else centred; 0x10 top, else
    // 0x20 bottom, else centred vertically.
    enum Align : int32 { kLeft = 0x1, kRight = 0x2, kTop = 0x10, kBottom = 0x20 };

    // drawLines: count int32 values, four per segment (x1, y1, x2, y2); a rest of fewer than four
    // is left out, and the pen position is neither used nor changed. clearRect: the pixels become
    // fully transparent. Round rectangles: radius -1 is a tenth of the width. Arcs: angles in
    // radians; a sweep of exactly 2 pi is the whole ellipse. drawText's p: the start of the
    // baseline. drawString's flags: the alignment bits; inset narrows the box on the left and the
    // right. Bitmaps' mode: the bitmap draw mode (0 plain, 3 white keyed out, 5 disabled, 8 both).
    UDRAW_DEVICE_OPS(FDECLARE_PURE)

    // Bitmap fills (udrawdevicefills.cpp): rect is filled with pieces of the bitmap, each drawn
    // with drawBitmap in mode 0 (scaled where source and destination differ in size); pieces
    // that do not meet clip are skipped. margins holds the widths of the fixed parts (left, top,
    // right, bottom), measured on the bitmap. Fill modes of drawBitmapFilled: 0 repeated along
    // x, 1 along y, 2 fixed left and right parts around a repeated middle, 3 the same along y,
    // 4 tiled, 5 nine parts with repeated edges and centre, 6 the same without centre, 9 nine
    // parts with stretched edges and centre, 10 the same without centre; any other draws nothing.
    void drawBitmapFilled(UBitmap* bitmap, int32 mode, const URect& rect, const URect& clip,
                          const URect& margins);
    void drawBitmapRepeatH(UBitmap* bitmap, const URect& rect, const URect& clip, const URect& margins);
    void drawBitmapRepeatV(UBitmap* bitmap, const URect& rect, const URect& clip, const URect& margins);
    void drawBitmapMarginsH(UBitmap* bitmap, const URect& rect, const URect& clip, const URect& margins);
    // partHeight: the height of the bitmap strip used, -1 for the bitmap's height.
    void drawBitmapMarginsV(UBitmap* bitmap, const URect& rect, const URect& clip, const URect& margins,
                            int32 partHeight = -1);
    void drawBitmapTiled(UBitmap* bitmap, const URect& rect, const URect& clip, const URect& margins);
    // The tiled fill of one frame of the bitmap (a film strip's frame, in bitmap coordinates):
    // copies of it on a grid from rect's top-left corner, the last ones cut at rect's far edges,
    // those outside clip skipped; each drawn with drawBitmap in mode.
    void drawBitmapFrameTiled(UBitmap* bitmap, const URect& frame, const URect& rect, const URect& clip,
                              int16 mode);
    void drawBitmapTiledMargins(UBitmap* bitmap, const URect& rect, const URect& clip, const URect& margins);
    void drawBitmapTiledBorder(UBitmap* bitmap, const URect& rect, const URect& clip, const URect& margins);
    void drawBitmapStretchedMargins(UBitmap* bitmap, const URect& rect, const URect& clip,
                                    const URect& margins);
    void drawBitmapStretchedBorder(UBitmap* bitmap, const URect& rect, const URect& clip,
                                   const URect& margins);
    // Fills rect with copies of the bitmap on a grid anchored at origin, so that neighbours
    // passing the same origin show one continuous pattern.
    void drawBitmapPattern(UBitmap* bitmap, const URect& rect, const UPoint& origin);
    // Centred in rect: unscaled when it fits and alwaysScale is false, otherwise scaled to the
    // largest size that fits with its aspect ratio kept.
    void drawBitmapFitted(UBitmap* bitmap, const URect& rect, bool alwaysScale);
};

class UPhysicalDrawDevice : public UDrawDevice {
public:
    CMOBJECT_CLASS(UPhysicalDrawDevice, UDrawDevice)

    // The clip of a new device and of reset.
    static constexpr FRect kNoClip{-30000, -30000, 30000, 30000};

    UPhysicalDrawDevice();
    // A device drawing into backEnd (a bitmap's device, a recorder); takes its own reference.
    // Nothing is sent to the back end until reset or a setter is called.
    explicit UPhysicalDrawDevice(Graphics::IDrawDevice* backEnd);
    // Shares the back-end device and copies the state.
    UPhysicalDrawDevice(const UPhysicalDrawDevice& other);
    UPhysicalDrawDevice& operator=(const UPhysicalDrawDevice&) = delete;
    // Releases the back-end device.
    ~UPhysicalDrawDevice() override;

    CmObject* clone() const override { return new UPhysicalDrawDevice(*this); }

    // setClipRect: right is raised to left and bottom to top when they are smaller.
    UDRAW_DEVICE_OPS(FDECLARE_OVERRIDE)

    // White brush (standard colour 1), black solid pen of width 1, no clip.
    virtual void reset();
    virtual UWindow* getWindow() const { return window; }
    // The back end's state stack; the device's own fields are not saved.
    virtual void saveState();
    virtual void restoreState();

    // The area a paint pass updates, in device coordinates.
    void setUpdateRect(const URect& rect);
    const URect& getUpdateRect() const { return updateRect; }
    // Borrowed; null without one.
    Graphics::IDrawDevice* getBackEnd() const { return device; }
    // Where the next lineTo starts.
    FPoint getPenPosition() const { return penPosition; }

protected:
    // Holds a reference on the device given (null clears).
    void setBackEnd(Graphics::IDrawDevice* backEnd);

    UWindow* window = nullptr;
    URect clip;
    UBrush brush;
    UPen pen;
    UFont font;
    FPoint penPosition;
    URect updateRect;
    Graphics::IDrawDevice* device = nullptr;

private:
    // Draws path in mode (its reference is released), with the pen given for this call only.
    void drawWithPen(Graphics::IPath* path, int32 mode, const UPen& temporary);
    // framePolygon, fillPolygon and drawPolyline.
    void drawPolygon(const UPolygon& polygon, bool filled, bool closed, int32 mode, bool antialias,
                     bool restoreAntialias);
};
