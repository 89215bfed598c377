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

class UDrawDevice : public CmObject {
public:
    CMOBJECT_CLASS(UDrawDevice, CmObject)

    // Text alignment of drawString: bit 0 left, else bit 1 right, else centred; 0x10 top, else
    // 0x20 bottom, else centred vertically.
    enum Align : int32 { kLeft = 0x1, kRight = 0x2, kTop = 0x10, kBottom = 0x20 };

    virtual void lineTo(const UPoint& p) = 0;
    virtual void moveTo(const UPoint& p) = 0;
    virtual void moveBy(const UPoint& delta) = 0;
    // count int32 values, four per segment (x1, y1, x2, y2); a rest of fewer than four is left
    // out. The pen position is neither used nor changed.
    virtual void drawLines(int32* values, int32 count) = 0;
    // The pixels become fully transparent.
    virtual void clearRect(const URect& rect) = 0;
    virtual void frameRect(const URect& rect) = 0;
    virtual void fillRect(const URect& rect) = 0;
    // radius -1: a tenth of the width.
    virtual void frameRoundRect(const URect& rect, double radius) = 0;
    virtual void fillRoundRect(const URect& rect, double radius) = 0;
    virtual void drawRects(URectList& rects, bool fill) = 0;
    // Angles in radians; a sweep of exactly 2 pi is the whole ellipse.
    virtual void frameArc(const URect& bounds, float start, float sweep) = 0;
    virtual void fillArc(const URect& bounds, float start, float sweep) = 0;
    virtual void framePolygon(const UPolygon& polygon) = 0;
    virtual void fillPolygon(const UPolygon& polygon) = 0;
    virtual void drawPolyline(const UPolygon& polygon) = 0;
    virtual void setStandardPen(int32 standardColorIndex) = 0;
    virtual void setPen(const UPen& pen) = 0;
    virtual const UPen& getPen() const = 0;
    virtual void setStandardBrush(int32 standardColorIndex) = 0;
    virtual void setBrush(const UBrush& brush) = 0;
    virtual const UBrush& getBrush() const = 0;
    virtual void setFont(const UFont& font) = 0;
    virtual const UFont& getFont() const = 0;
    // p: the start of the baseline.
    virtual void drawText(const char16* text, const UPoint& p) = 0;
    // flags: the alignment bits; inset narrows the box on the left and the right.
    virtual void drawString(const char16* text, const URect& box, int32 flags, int32 inset) = 0;
    virtual void drawChar(char16 c, const UPoint& p) = 0;
    virtual int32 getStringWidth(const char16* text) = 0;
    virtual int32 getStringExtent(const char16* text, URect& out) = 0;
    virtual void getFontMetrics(UFontMetrics& out) = 0;
    // mode: the bitmap draw mode (0 plain, 3 white keyed out, 5 disabled, 8 both).
    virtual void drawBitmap(UBitmap* bitmap, const URect& source, const URect& destination, int16 mode) = 0;
    virtual void drawBitmapAt(UBitmap* bitmap, const UPoint& position, int16 mode) = 0;
    virtual void drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination,
                                 uint8 alpha) = 0;
    virtual void setClipRect(const URect& rect) = 0;
    virtual void getClipRect(URect& out) const = 0;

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

    void lineTo(const UPoint& p) override;
    void moveTo(const UPoint& p) override;
    void moveBy(const UPoint& delta) override;
    void drawLines(int32* values, int32 count) override;
    void clearRect(const URect& rect) override;
    void frameRect(const URect& rect) override;
    void fillRect(const URect& rect) override;
    void frameRoundRect(const URect& rect, double radius) override;
    void fillRoundRect(const URect& rect, double radius) override;
    void drawRects(URectList& rects, bool fill) override;
    void frameArc(const URect& bounds, float start, float sweep) override;
    void fillArc(const URect& bounds, float start, float sweep) override;
    void framePolygon(const UPolygon& polygon) override;
    void fillPolygon(const UPolygon& polygon) override;
    void drawPolyline(const UPolygon& polygon) override;
    void setStandardPen(int32 standardColorIndex) override;
    void setPen(const UPen& pen) override;
    const UPen& getPen() const override { return pen; }
    void setStandardBrush(int32 standardColorIndex) override;
    void setBrush(const UBrush& brush) override;
    const UBrush& getBrush() const override { return brush; }
    void setFont(const UFont& font) override;
    const UFont& getFont() const override { return font; }
    void drawText(const char16* text, const UPoint& p) override;
    void drawString(const char16* text, const URect& box, int32 flags, int32 inset) override;
    void drawChar(char16 c, const UPoint& p) override;
    int32 getStringWidth(const char16* text) override;
    int32 getStringExtent(const char16* text, URect& out) override;
    void getFontMetrics(UFontMetrics& out) override;
    void drawBitmap(UBitmap* bitmap, const URect& source, const URect& destination, int16 mode) override;
    void drawBitmapAt(UBitmap* bitmap, const UPoint& position, int16 mode) override;
    void drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination,
                         uint8 alpha) override;
    // Right is raised to left and bottom to top when they are smaller.
    void setClipRect(const URect& rect) override;
    void getClipRect(URect& out) const override;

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
