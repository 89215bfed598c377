// `UDrawPort`: how a view draws. Made on the stack for one view, it finds the draw device of the
// view's window and the view's position in it, restricts the clip to the part of the view that
// is visible, maps every coordinate from the view's client coordinates to the window's and
// forwards to the device; its destructor gives the device the clip it found, so ports nest.
//
// A port made with an area draws outside a paint: it makes its own screen device on the view's
// window, limited to that area. A view in no window gives a port without a device, on which
// every drawing does nothing and the measurements answer the font's own.
//
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/udrawdevice.h"

class UScreen;
class UView;

class UDrawPort : public UDrawDevice {
public:
    CMOBJECT_CLASS(UDrawPort, UDrawDevice)

    enum Flags : int32 { kFrameOrigin = 0x1 };

    explicit UDrawPort(UView* view);
    // area in the view's client coordinates.
    UDrawPort(UView* view, const URect* area);
    // Takes its own reference on the device.
    UDrawPort(const UDrawPort& other);
    UDrawPort& operator=(const UDrawPort&) = delete;
    // Gives the device its clip back.
    ~UDrawPort() override;

    CmObject* clone() const override { return new UDrawPort(*this); }

    void lineTo(const UPoint& p) override;
    void moveTo(const UPoint& p) override;
    void moveBy(const UPoint& delta) override;
    void clearRect(const URect& rect) override;
    void frameRect(const URect& rect) override;
    void fillRect(const URect& rect) override;
    void setStandardPen(int32 paletteIndex) override;
    void setPen(const UPen& pen) override;
    const UPen& getPen() const override;
    void setStandardBrush(int32 paletteIndex) override;
    void setBrush(const UBrush& brush) override;
    const UBrush& getBrush() const override;
    void setFont(const UFont& font) override;
    const UFont& getFont() const override;
    void drawText(const char16* text, const UPoint& p) override;
    void drawString(const char16* text, const URect& box, int32 flags, int32 inset) override;
    int32 getStringWidth(const char16* text) override;
    int32 getStringExtent(const char16* text, URect& out) override;
    void getFontMetrics(UFontMetrics& out) override;
    // Cut to the visible part of the view.
    void setClipRect(const URect& rect) override;
    // The device's clip in the view's coordinates.
    void getClipRect(URect& out) const override;

    // Switches to the view's frame coordinates (for frame decoration); once.
    virtual void setFrameOrigin();
    // Back to the client coordinates after setFrameOrigin.
    virtual void restoreViewOrigin();

    // Fills rect with the current brush's colour, or with the scheme colour of an index.
    void setFillColor(const UColor& colour);
    void setFillColor(int32 schemeColorIndex);

    UView* getView() const { return view; }
    UPhysicalDrawDevice* getDevice() const { return device; }
    // Where the view's client point (0, 0) lies on the device.
    const FPoint& getOrigin() const { return origin; }
    void translate(const FPoint& delta);

private:
    FRect toDevice(const FRect& rect) const;
    UPoint toDevice(const UPoint& p) const;
    // visibleRect becomes visible cut to the saved clip, and the device is clipped to it.
    void applyVisible(const FRect& visible);
    UScreen* ownScreen = nullptr;

    UView* view = nullptr;
    int32 flags = 0;
    URect savedClip;
    URect visibleRect;
    FPoint origin;
    UPhysicalDrawDevice* device = nullptr;
    // The fallback measurements of a port without a device.
    UFont noFont;
    UPen noPen;
    UBrush noBrush;
};
