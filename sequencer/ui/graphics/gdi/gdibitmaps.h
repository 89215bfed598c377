// The bitmaps of the "GDI" back end: `GdiBitmap`, a 32-bit top-down DIB section that GDI draws
// on and `AlphaBlend`s from; `GdiBitmapAccessor`, the pixel access of one lock; and
// `GdiBitmapFactory`, which makes them empty, copies the screen, and decodes files, streams,
// resources and foreign bitmaps through the GDI+ bitmap factory of the factory's inner GDI+
// factory before copying them into a DIB section.
//
// GDI drawing writes only the blue, green and red bytes of a pixel, so a bitmap keeps two flags
// that let the back end repair the alpha bytes afterwards: the alpha flag (the alpha bytes mean
// something and the bitmap is blended per pixel; colours are then premultiplied) and the changed
// flag (GDI drew since the alpha was last repaired). Every file and stream is untrusted; every
// failure answers null. Main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

namespace win32 {
class GpImage;
}

namespace Graphics {

// One DIB section, owned, or none when making it failed (then it has size (width, height) but
// no pixels: it cannot be locked, drawn or drawn into). Deleted with DeleteObject when it goes.
class GdiBitmap : public FObject, public IBitmap, public IBitmapFormat {
public:
    FOBJECT_TYPE(GdiBitmap, FObject)

    enum : int16 { kAlphaFlag = 0x1, kChangedFlag = 0x2 };

    // A negative height counts as positive. Every byte starts 0 (transparent) with the alpha flag
    // set.
    GdiBitmap(int32 width, int32 height);
    ~GdiBitmap() override;
    GdiBitmap(const GdiBitmap&) = delete;
    GdiBitmap& operator=(const GdiBitmap&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    Point* getSize(Point* out) override;
    // flags bit 0 raw (the pixels stay premultiplied), else they read straight while locked;
    // bit 1 write access (the alpha flag is set when the accessor ends). Null without pixels.
    IBitmapAccessor* lock(int32 flags) override;
    // kOpaque clears the alpha flag.
    void setFormatFlags(int32 flags) override;

    HBITMAP getHandle() const { return handle; }
    uint8* getPixels() const { return pixels; }
    int32 getWidth() const { return width; }
    int32 getHeight() const { return height; }
    int16 getFlags() const { return flags; }
    bool hasAlpha() const { return (flags & kAlphaFlag) != 0; }
    void setAlphaFlag(bool state);

    // Alpha repair: after GDI drew (the changed flag), every pixel of alpha 0 with a colour
    // becomes opaque, and the alpha flag ends set exactly when a pixel is not opaque. Answers the
    // alpha flag.
    bool checkAlpha();
    // Every pixel becomes the colour (premultiplied; alpha 0 clears every byte); sets the alpha
    // flag and clears the changed flag.
    void fill(uint32 argb);
    // GDI drew on the bitmap: with the alpha flag set, its alpha must be repaired before use.
    void markChanged();
    // Every alpha byte becomes 255 (flags unchanged).
    void makeOpaque();

    // The `GdiBitmap` behind an interface pointer (only this class passes), or null; no
    // reference.
    static GdiBitmap* fromUnknown(FUnknown* unknown);

private:
    HBITMAP handle = nullptr;
    uint8* pixels = nullptr;
    int32 width = 0;
    int32 height = 0;
    int16 flags = kAlphaFlag;
};

// The pixels of one lock, rows top-down in the order blue, green, red, alpha. Unless the lock is
// raw, a bitmap with the alpha flag reads straight while locked and is premultiplied again when
// the accessor ends (turning straight clamps at 255: GDI may leave a colour byte above its
// alpha). Keeps a plain pointer: the bitmap must outlive the accessor and not be drawn meanwhile.
class GdiBitmapAccessor : public FObject, public IBitmapAccessor {
public:
    FOBJECT_TYPE(GdiBitmapAccessor, FObject)

    GdiBitmapAccessor(GdiBitmap* bitmap, int32 lockFlags);
    ~GdiBitmapAccessor() override;
    GdiBitmapAccessor(const GdiBitmapAccessor&) = delete;
    GdiBitmapAccessor& operator=(const GdiBitmapAccessor&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // getFormat: always kFormatBGRA32. getRowBytes: width x 4. getRow: null unless 0 <= y < height.
    GRAPHICS_BITMAP_ACCESSOR_OPS(FDECLARE_OVERRIDE)

private:
    GdiBitmap* bitmap;
    int32 lockFlags;
    uint8* pixels;
    int32 width;
    int32 height;
};

// Makes the back end's bitmaps; one per GDI factory, which keeps it. Decoding goes through the
// inner GDI+ bitmap factory (borrowed: it lives as long as the GDI factory).
class GdiBitmapFactory : public FObject, public IBitmapFactory {
public:
    FOBJECT_TYPE(GdiBitmapFactory, FObject)

    explicit GdiBitmapFactory(IBitmapFactory* gdiplusBitmaps);
    GdiBitmapFactory(const GdiBitmapFactory&) = delete;
    GdiBitmapFactory& operator=(const GdiBitmapFactory&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // loadFile: file: a native path (`FPath`); null when it has no native name of at most 260 characters.
    // createBitmap: trunc(size.x) x trunc(size.y), transparent, alpha flag set; null for an empty size.
    // captureScreen: the screen's pixels of the area (opaque, alpha flag clear); null when nothing can be
    // copied. getHBITMAP: the bitmap's own handle (callerMustDelete false); null for another back end's
    // bitmap.
    GRAPHICS_BITMAP_FACTORY_OPS(FDECLARE_OVERRIDE)

    // A DIB-section copy of a GDI+ image just made (status: the status of the call that made it);
    // the image is disposed in every case. Images without alpha give bitmaps with the alpha flag
    // clear. Null when making the image failed.
    static GdiBitmap* convertImage(win32::GpImage* image, int32 status);

private:
    IBitmapFactory* gdiplusBitmaps;
};

} // namespace Graphics
