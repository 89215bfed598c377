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

    // moveBy: the delta is scaled; the origin is not added. drawLines: maps the caller's values in place:
    // they hold window coordinates afterwards. drawRects: maps the caller's rectangles in place.
    // framePolygon: a copy moved by the origin (not scaled) is forwarded. setFont: a copy whose size is
    // multiplied by the y scale when that is not 1. drawBitmap: the destination is mapped; source and mode
    // stay. setClipRect: cut to the visible part of the view. getClipRect: the device's clip in the port's
    // coordinates.
    UDRAW_DEVICE_OPS(FDECLARE_OVERRIDE)

    // Back to the client coordinates after setFrameOrigin.
    virtual void restoreViewOrigin();
    // Switches to the view's frame coordinates (for frame decoration); once.
    virtual void setFrameOrigin();

    // Sets a brush of that colour, or of the view's scheme colour of an index.
    void setFillColor(const UColor& colour);
    void setFillColor(int32 schemeColorIndex);

    // How abbreviateText shortens a text: keep the first characters and the last two around
    // "..."; drop the spaces from the end, then cut the middle; shorten a file path ('\\') to
    // its first components, "..." and as many last ones as fit; drop spaces, lower-case vowels
    // and then other lower-case letters from the end (then cut the middle); automatic: the vowel
    // form in a rectangle narrower than kAbbreviateVowelWidth, else the middle cut.
    enum AbbreviateMode : int32 {
        kAbbreviateKeepEnd = 0,
        kAbbreviateMiddle = 1,
        kAbbreviatePath = 2,
        kAbbreviateVowels = 3,
        kAbbreviateAuto = 4,
    };
    static constexpr int32 kAbbreviateVowelWidth = 90;
    // Shortens text (made UTF-16) in place until it is narrower than rect in the port's font.
    // False, unchanged, for a text under 8 characters; otherwise true, also when nothing fits
    // (the text keeps the shortest form the mode reached, for the middle cut its spaces dropped)
    // or the text fitted already.
    bool abbreviateText(String& text, const URect& rect, int32 mode);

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
    // The port may draw anywhere in visible (port coordinates), cut only to the device's own
    // clip: for a view that paints a bitmap of its frame, margins included, from client
    // coordinates.
    void setVisibleArea(const FRect& visible) { applyVisible(visible); }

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
