// `UBitmap`: the image object of the user interface: a counted object with a pixel size, the
// creation flags, an alpha factor and, when it has one, the back-end bitmap it draws. Every
// drawBitmap of a draw device ends in the bitmap's own draw, which hands the back-end bitmap to
// the device's back end: 1:1 when source and destination have one size, stretched when the whole
// bitmap fills the destination.
//
// Reference counted; whoever stores one adds a reference. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"

class FPath;
class FStream;
class UDrawDevice;
class URect;
namespace Graphics {
class IBitmap;
} // namespace Graphics

class UBitmap : public CmObject {
public:
    CMOBJECT_CLASS(UBitmap, CmObject)

    UBitmap() = default;
    // A bitmap of that size; flags are the creation options (bit 0: opaque).
    UBitmap(const UPoint& size, uint32 flags);
    // Wraps a back-end bitmap (takes a reference; null makes an empty bitmap); the size is the
    // back-end bitmap's.
    explicit UBitmap(Graphics::IBitmap* image);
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
    virtual int32 getWidth() const { return size.x; }
    virtual int32 getHeight() const { return size.y; }
    // A new bitmap holding the part of this one inside rect (clipped to the bitmap), with one
    // reference for the caller; null when nothing of rect lies inside.
    virtual UBitmap* copyRect(const URect& rect) const;
    // Draws the bitmap's source part into destination on device with its own alpha. Modes 3, 5
    // and 8 (keying and the disabled look) draw plainly until the pixel operations arrive.
    virtual bool draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode);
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
    // The same into an open stream, through the codec of the stream's file type.
    bool saveToStream(FStream& stream, FUnknown* options = nullptr) const;

    const UPoint& getSize() const { return size; }
    uint32 getFlags() const { return flags; }
    double getAlpha() const { return alpha; }
    void setAlpha(double value) { alpha = value; }

protected:
    // Takes a reference on image and takes the size from it (null keeps the size).
    void setNativeBitmap(Graphics::IBitmap* image);

    double alpha = 1.0;
    Graphics::IBitmap* nativeBitmap = nullptr;
    UPoint size;
    uint32 flags = 0;
};
