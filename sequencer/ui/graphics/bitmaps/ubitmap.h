// `UBitmap`: the image object of the user interface: a counted object with a pixel size, an alpha
// factor, a colour-key flag and, when it has one, the back-end bitmap it draws. Every drawBitmap
// of a draw device ends in the bitmap's own draw, so each bitmap class decides how it reaches the
// screen: a plain bitmap keys out white or draws a disabled copy when the mode asks for it, then
// hands its back-end bitmap to the device's back end: 1:1 when source and destination have one
// size, stretched when the whole bitmap fills the destination, through a copy of the part
// otherwise. A bitmap without back-end bitmap is a valid, empty bitmap: size 0, draws nothing.
//
// The pixel, filter and scaling operations change or derive images; the in-place ones may
// replace the back-end bitmap, and the size is then taken from the new one.
//
// `UBitmapAlphaScope`: a stack guard that draws a bitmap with another alpha for its lifetime.
//
// Reference counted; whoever stores one adds a reference. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"

class FPath;
class FStream;
class IPluxStream;
class UColor;
class UDrawDevice;
class URect;
namespace Graphics {
class IBitmap;
} // namespace Graphics

class UBitmap : public CmObject {
public:
    CMOBJECT_CLASS(UBitmap, CmObject)

    // Bitmap draw modes: 3 keys out opaque white once, 5 draws the disabled look, 8 does both;
    // any other mode draws plainly.
    enum DrawMode : int16 { kPlain = 0, kKeyWhite = 3, kDisabled = 5, kKeyWhiteDisabled = 8 };

    UBitmap() = default;
    // An empty 32-bit bitmap of that size from the graphics factory's bitmap factory (none when
    // width or height is below 1; the size is kept even then). Non-zero options go to the
    // back-end bitmap's format flags (bit 0: opaque) when it takes any.
    UBitmap(const UPoint& size, uint32 options);
    // Wraps a back-end bitmap (takes a reference; null makes an empty bitmap); the size is the
    // back-end bitmap's.
    explicit UBitmap(Graphics::IBitmap* image);
    // A bitmap loaded from location, an `FPath` or `FUrl`; empty when that fails.
    explicit UBitmap(FUnknown* location);
    // A bitmap decoded from stream (a compressed stream is unpacked first); empty when that
    // fails.
    explicit UBitmap(IPluxStream* stream);
    // A new image of other's size into which other is drawn (mode 0), so other's alpha is in the
    // pixels and the copy's alpha is 1.0; without image, factory or success the copy has none and
    // keeps other's alpha.
    UBitmap(const UBitmap& other);
    UBitmap& operator=(const UBitmap&) = delete;
    // Releases the back-end bitmap.
    ~UBitmap() override;

    CmObject* clone() const override { return new UBitmap(*this); }
    // The back-end bitmap (with a reference) for `Graphics::IBitmap`'s id; 0x80004002 without one.
    tresult queryInterface(const TUID& id, void** obj) override;

    // True with a back-end bitmap.
    virtual bool isValid() const { return getNativeBitmap() != nullptr; }
    // Borrowed; null without an image.
    virtual Graphics::IBitmap* getNativeBitmap() const { return nativeBitmap; }
    // 0 without an image.
    virtual int32 getWidth() const { return nativeBitmap ? size.x : 0; }
    virtual int32 getHeight() const { return nativeBitmap ? size.y : 0; }
    virtual int32 getDepth() const { return 32; }
    // The bitmap that holds the image this one shows: itself, or a skin bitmap's delegate.
    virtual UBitmap* resolveBitmap() { return this; }
    // The bitmap operations are forwarded to: itself, or a delegating bitmap's delegate.
    virtual UBitmap* getDelegate() { return this; }
    // Keys out colour once: every pixel exactly equal to it becomes all zero. Later calls do
    // nothing, whatever the colour.
    virtual void setTransparentColor(const UColor& colour);
    // Draws source's src part into dst of this bitmap (mode as in draw); true.
    virtual bool drawFrom(UBitmap* source, const URect& src, const URect& dst, int16 mode);
    // A new bitmap (one reference for the caller) of rect's size holding that part of this one,
    // alpha in the pixels; null for an empty rect, a bitmap without image or a failed copy.
    virtual UBitmap* copyRect(const URect& rect) const;
    // Draws the bitmap's source part into destination on device in the draw mode.
    virtual bool draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode);
    // Where the image lies in the bitmap it is cut from: (0, 0).
    virtual UPoint getOffset() const { return UPoint(0, 0); }
    // A new bitmap of size (width, height); quality 1 filters ("PNMScale"), 0 filters in at most
    // two passes, any other stretches on a bitmap device. The own size gives a copy.
    virtual UBitmap* createScaled(const int32 size[2], int32 quality);
    // Alpha 0 draws nothing and succeeds. Needs a device with a back end and an image: equal
    // sizes draw 1:1 (the source cut at the bitmap's right and bottom edge), the whole bitmap
    // into another size stretched, any other part through a copy of it.
    virtual bool drawWithAlpha(UDrawDevice* device, const URect& source, const URect& destination,
                               double alpha);
    // drawWithAlpha with the bitmap's own alpha.
    bool drawWithOwnAlpha(UDrawDevice* device, const URect& source, const URect& destination) {
        return drawWithAlpha(device, source, destination, alpha);
    }

    // Writes the image through the codec of path's file type: into a file beside path, which
    // then replaces it only when the encoder succeeded. False without image or codec, or when
    // writing fails; the old file then stays as it was (bitmapsources.cpp).
    bool save(FPath& path, FUnknown* options = nullptr) const;
    // The archive form stays callable beside the file form.
    using CmObject::save;
    // The same into an open stream, through the codec of the stream's file type.
    bool saveToStream(FStream& stream, FUnknown* options = nullptr) const;
    // Paints source into the whole of this bitmap with a fill mode of
    // `UDrawDevice::drawBitmapFilled` (ubitmapfill.cpp).
    void fillFrom(UBitmap* source, int32 mode, const URect& margins);
    // Cuts inOut to the bitmap, then replaces it by the smallest rectangle holding every pixel
    // inside whose alpha exceeds threshold x 255; unchanged when no pixel does.
    void getOpaqueBounds(URect& inOut, float threshold);

    // Pixel operations; they lock the image for writing with straight alpha.
    // Mode 1: pixels with alpha get the colour's red, green and blue; mode 2 also scales their
    // alpha by the colour's (alpha x A / 255, truncated, A the colour's packed alpha byte: an
    // opaque colour keeps every alpha); any other mode sets every pixel to the colour. False
    // without image.
    bool colorize(const UColor& colour, int32 mode);
    // Every byte of every pixel becomes 0; true.
    bool clear();
    // Every pixel's alpha is multiplied by factor (0 to 1).
    void scaleAlpha(double factor);

    // Filter operations. The in-place ones answer whether the bitmap still has an image that
    // the filter made; the copies answer a new bitmap or null.
    // Offsets: hue in degrees, saturation and luminance in percent (-100 to 100).
    bool adjustHSL(int32 hue, int32 saturation, int32 luminance);
    bool desaturate(float gray, float alpha);
    UBitmap* createDesaturated(float gray, float alpha);
    bool tint(const UColor& colour, float factor);
    // factor := (percent % 101) / 100.
    bool tint(const UColor& colour, int32 percent);
    bool mirror(bool horizontal, bool vertical);
    UBitmap* createMirrored(bool horizontal, bool vertical);
    UBitmap* createRotated(float degrees, bool extend);
    // Hands the back-end bitmap to filter as "Bitmap" and takes the result back in place; false
    // without image or when the filter answers none (the image is then gone only when the
    // filter answered something that is not a bitmap).
    bool applyFilter(FUnknown* filter);
    // The filter's result as a new bitmap with this bitmap's alpha; null when there is none.
    UBitmap* createFiltered(FUnknown* filter);

    // The size kept, also while there is no image.
    const UPoint& getSize() const { return size; }
    double getAlpha() const { return alpha; }
    void setAlpha(double value) { alpha = value; }
    bool isKeyApplied() const { return keyApplied; }

protected:
    // Takes a reference on image and takes the size from it (null keeps the size).
    void setNativeBitmap(Graphics::IBitmap* image);
    // copyRect, desaturate (0.5, 0.5) of the copy and its draw into destination.
    bool drawDisabled(UDrawDevice* device, const URect& source, const URect& destination);

    double alpha = 1.0;
    Graphics::IBitmap* nativeBitmap = nullptr;
    UPoint size;
    bool keyApplied = false;
};

class UBitmapAlphaScope {
public:
    // Takes a reference on bitmap (may be null) and sets its alpha to alpha when it differs.
    UBitmapAlphaScope(UBitmap* bitmap, float alpha);
    // Puts the alpha found back when it changed, then releases the bitmap.
    ~UBitmapAlphaScope();
    UBitmapAlphaScope(const UBitmapAlphaScope&) = delete;
    UBitmapAlphaScope& operator=(const UBitmapAlphaScope&) = delete;

private:
    UBitmap* bitmap;
    float saved;
};
