// `UDrawPort`: how a view draws. Made on the stack for one view, it finds the draw device of the
// view's window and the view's position in it, restricts the clip to the part of the view that
// is visible, maps every coordinate from the view's client coordinates to the window's through
// its transform and forwards to the device; its destructor gives the device the clip it found,
// so ports nest.
//
// A port made with an area draws outside a paint: it makes its own screen device on the view's
// window, limited to that area. A view in no window gives a port without a device: every
// drawing does nothing, the destructor leaves the missing device alone, the getters answer the
// port's own pen, brush and font and the measurements that font's.
//
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/win/plugview/utransform2d.h"

class UScreen;
class UView;

class UDrawPort : public UDrawDevice {
public:
    CMOBJECT_CLASS(UDrawPort, UDrawDevice)

    enum Flags : int32 { kFrameOrigin = 0x1 };

    explicit UDrawPort(UView* view);
    // area in the view's client coordinates (null: the whole window).
    UDrawPort(UView* view, const URect* area);
    // Copies every field and takes its own reference on the device.
    UDrawPort(const UDrawPort& other);
    UDrawPort& operator=(const UDrawPort&) = delete;
    // Gives the device its clip back, then releases it.
    ~UDrawPort() override;

    CmObject* clone() const override { return new UDrawPort(*this); }

    void lineTo(const UPoint& p) override;
    void moveTo(const UPoint& p) override;
    // The delta is scaled; the origin is not added.
    void moveBy(const UPoint& delta) override;
    // Maps the caller's values in place: they hold window coordinates afterwards.
    void drawLines(int32* values, int32 count) override;
    void clearRect(const URect& rect) override;
    void frameRect(const URect& rect) override;
    void fillRect(const URect& rect) override;
    void frameRoundRect(const URect& rect, double radius) override;
    void fillRoundRect(const URect& rect, double radius) override;
    // Maps the caller's rectangles in place.
    void drawRects(URectList& rects, bool fill) override;
    void frameArc(const URect& bounds, float start, float sweep) override;
    void fillArc(const URect& bounds, float start, float sweep) override;
    // A copy moved by the origin (not scaled) is forwarded.
    void framePolygon(const UPolygon& polygon) override;
    void fillPolygon(const UPolygon& polygon) override;
    void drawPolyline(const UPolygon& polygon) override;
    void setStandardPen(int32 standardColorIndex) override;
    void setPen(const UPen& pen) override;
    const UPen& getPen() const override;
    void setStandardBrush(int32 standardColorIndex) override;
    void setBrush(const UBrush& brush) override;
    const UBrush& getBrush() const override;
    // A copy whose size is multiplied by the y scale when that is not 1.
    void setFont(const UFont& font) override;
    const UFont& getFont() const override;
    void drawText(const char16* text, const UPoint& p) override;
    void drawString(const char16* text, const URect& box, int32 flags, int32 inset) override;
    void drawChar(char16 c, const UPoint& p) override;
    int32 getStringWidth(const char16* text) override;
    int32 getStringExtent(const char16* text, URect& out) override;
    void getFontMetrics(UFontMetrics& out) override;
    // The destination is mapped; source and mode stay.
    void drawBitmap(UBitmap* bitmap, const URect& source, const URect& destination, int16 mode) override;
    void drawBitmapAt(UBitmap* bitmap, const UPoint& position, int16 mode) override;
    void drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination,
                         uint8 alpha) override;
    // Cut to the visible part of the view.
    void setClipRect(const URect& rect) override;
    // The device's clip in the port's coordinates.
    void getClipRect(URect& out) const override;

    // Back to the client coordinates after setFrameOrigin.
    virtual void restoreViewOrigin();
    // Switches to the view's frame coordinates (for frame decoration); once.
    virtual void setFrameOrigin();

    // Sets a brush of that colour, or of the view's scheme colour of an index.
    void setFillColor(const UColor& colour);
    void setFillColor(int32 schemeColorIndex);

    UView* getView() const { return view; }
    UPhysicalDrawDevice* getDevice() const { return device; }
    UTransform2D& getTransform() { return transform; }
    const UTransform2D& getTransform() const { return transform; }
    int32 getFlags() const { return flags; }
    const URect& getSavedClip() const { return savedClip; }
    const URect& getVisibleRect() const { return visibleRect; }
    // Where the view's client point (0, 0) lies on the device.
    FPoint getOrigin() const { return transform.getOffset(); }
    // Moves the transform's origin.
    void translate(const FPoint& delta);

private:
    FRect toDevice(const FRect& rect) const;
    UPoint toDevice(const UPoint& p) const;
    // visibleRect becomes visible cut to the saved clip, and the device is clipped to it.
    void applyVisible(const FRect& visible);

    UView* view = nullptr;
    int32 flags = 0;
    URect savedClip;
    URect visibleRect;
    UTransform2D transform;
    UPhysicalDrawDevice* device = nullptr;
    // The screen a port with an area made; released with the port.
    UScreen* ownScreen = nullptr;
    // What a port without a device keeps and answers.
    UFont noFont;
    UPen noPen;
    UBrush noBrush;
};
