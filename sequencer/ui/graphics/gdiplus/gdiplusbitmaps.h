// The bitmaps of the "GDI+" back end: `GdiPlusBitmapFactory`, which makes them (empty, from
// files, streams, module resources and GDI bitmaps) and hands out GDI copies; `GdiPlusBitmap`,
// which holds one GDI+ bitmap; and `GdiPlusBitmapAccessor`, the pixel access of one lock.
//
// Every file and stream is untrusted: the GDI+-shaped stand-in refuses truncated and crafted
// images and anything over 2^28 pixels, and every failure here answers null. Main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

namespace win32 {
class GpBitmap;
struct BitmapData;
} // namespace win32

namespace Graphics {

// Holds one GDI+ bitmap, owned, or none (a valid, empty bitmap: size 0, draws nothing). Bitmaps
// from files, resources and GDI bitmaps are held premultiplied (32bppPARGB); empty ones and
// those from streams straight (32bppARGB). The GDI+ bitmap is disposed with the object only
// while GDI+ runs: after the last factory has stopped it only the object's memory is freed.
class GdiPlusBitmap : public FObject, public IBitmap {
public:
    FOBJECT_TYPE(GdiPlusBitmap, FObject)

    // Takes over bitmap (null makes an empty bitmap).
    explicit GdiPlusBitmap(win32::GpBitmap* bitmap);
    ~GdiPlusBitmap() override;
    GdiPlusBitmap(const GdiPlusBitmap&) = delete;
    GdiPlusBitmap& operator=(const GdiPlusBitmap&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Width and height of the GDI+ bitmap; 0, 0 without one.
    Point* getSize(Point* out) override;
    // bit 0 premultiplied (32bppPARGB) else straight (32bppARGB); bit 1 read and write, else
    // read only. The whole bitmap is locked; null without a bitmap or when GDI+ refuses (one
    // lock at a time). The accessor must be released before the bitmap.
    IBitmapAccessor* lock(int32 flags) override;

    // The held GDI+ bitmap, borrowed; null when empty.
    win32::GpBitmap* getGpBitmap() const { return bitmap; }

    // The `GdiPlusBitmap` behind an interface pointer (asked for its object, tested by class
    // name: only this class passes), or null. No reference is added.
    static GdiPlusBitmap* fromUnknown(FUnknown* unknown);

private:
    win32::GpBitmap* bitmap = nullptr;
};

// The pixels of one lock: rows of 32-bit pixels in the order blue, green, red, alpha, straight or
// premultiplied as asked. Unlocks (writing the pixels back after a write lock) when it goes.
// Keeps a plain pointer to the GDI+ bitmap; its `GdiPlusBitmap` must outlive it.
class GdiPlusBitmapAccessor : public FObject, public IBitmapAccessor {
public:
    FOBJECT_TYPE(GdiPlusBitmapAccessor, FObject)

    // Takes over the lock record GDI+ filled for bitmap.
    GdiPlusBitmapAccessor(win32::GpBitmap* bitmap, win32::BitmapData* lockRecord);
    ~GdiPlusBitmapAccessor() override;
    GdiPlusBitmapAccessor(const GdiPlusBitmapAccessor&) = delete;
    GdiPlusBitmapAccessor& operator=(const GdiPlusBitmapAccessor&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // getFormat: always kFormatBGRA32. getRowBytes: the absolute value of the stride. getRow: null unless 0
    // <= y < height.
    GRAPHICS_BITMAP_ACCESSOR_OPS(FDECLARE_OVERRIDE)

private:
    win32::GpBitmap* bitmap;
    win32::BitmapData* lockRecord;
};

// Makes the back end's bitmaps; one per GDI+ factory, which keeps it. Also answers its own
// second id (`iid`), under which the GDI back end finds a GDI+ bitmap factory.
class GdiPlusBitmapFactory : public FObject, public IBitmapFactory {
public:
    FOBJECT_TYPE(GdiPlusBitmapFactory, FObject)

    // {6C0F3B8E-52A7-4D19-9E4B-A83D17C5F260}
    static constexpr TUID iid = makeTUID(0x6C0F3B8E, 0x52A74D19, 0x9E4BA83D, 0x17C5F260);

    GdiPlusBitmapFactory() = default;
    GdiPlusBitmapFactory(const GdiPlusBitmapFactory&) = delete;
    GdiPlusBitmapFactory& operator=(const GdiPlusBitmapFactory&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // loadFile: file: a native path (`FNPath`, or an interface of one); null when it has no native name.
    // loadStream: stream: any of the program's streams. The image is decoded and copied into a new straight
    // bitmap, which no longer depends on the stream. createBitmap: width and height truncated; null for a
    // size GDI+ refuses (empty or over 2^28 pixels). collectCodecs: container: a `CmContainer`. 0 after
    // adding one `IImageCodec` per image format, 1 when there are none, 0x80070057 for a missing container.
    // createFromIcon: null: icons cannot be turned into GDI+ bitmaps here. captureScreen: always null: only
    // the GDI back end copies the screen. getHBITMAP: a new GDI bitmap the caller deletes (callerMustDelete
    // set to true); null, with the flag untouched, for a bitmap of another back end or an empty one.
    GRAPHICS_BITMAP_FACTORY_OPS(FDECLARE_OVERRIDE)

    // Wraps a GDI+ bitmap just made (status: the status of the call that made it), converted to
    // 32bppPARGB when GDI+ can; null, with the bitmap disposed, when making it failed.
    static GdiPlusBitmap* adoptBitmap(win32::GpBitmap* bitmap, int32 status);
};

} // namespace Graphics
