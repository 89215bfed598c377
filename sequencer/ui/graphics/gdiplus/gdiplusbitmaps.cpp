/*
 * Loads, creates and converts GDI+ bitmaps and gives access to their pixels. Files, resources,
 * icons and GDI bitmaps all end in adoptBitmap, which takes over the raw handle, checks the status
 * and converts to premultiplied alpha; streams and blank bitmaps are built as plain ARGB instead.
 * Each handle ends up in a GdiPlusBitmap, which disposes of it. Pixels are reached by locking the
 * bitmap, and the lock lasts as long as the returned accessor. An accessor stores the bare handle
 * without a reference to the bitmap object, so it has to be released before the bitmap.
 */
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"

#include "sequencer/ui/graphics/backend/answerinterface.h"
#include "sequencer/ui/graphics/backend/gdiplusloading.h"
#include "sequencer/ui/graphics/gdiplus/gdipluscodecs.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <cstdlib>
#include <new>
#include <string>

namespace Graphics {

using namespace win32;

namespace {

void disposeBitmap(GpBitmap* bitmap) {
    if (bitmap) GdipDisposeImage(bitmap);
}

// A pixel extent of a size given in doubles, truncated; 0 for anything that is no positive
// count a bitmap can have (negative, not a number, or beyond int32).
INT truncatedGdiPlusExtent(double value) {
    // Written as a negated comparison so that not a number fails it too. 640.7 gives 640 and 0.9
    // gives 0.
    if (!(value >= 1) || value >= 2147483648.0) return 0;
    return static_cast<INT>(value);
}

} // namespace

GdiPlusBitmap::GdiPlusBitmap(GpBitmap* held) : bitmap(held) {}

GdiPlusBitmap::~GdiPlusBitmap() {
    // GDI+ functions must not be called once it has shut down, so the handle is then left alone.
    if (bitmap && gdiplusRunning()) GdipDisposeImage(bitmap);
}

tresult GdiPlusBitmap::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmap::iid) return answerInterface(this, static_cast<IBitmap*>(this), obj);
    return FObject::queryInterface(id, obj);
}

Point* GdiPlusBitmap::getSize(Point* out) {
    if (!out) return out;
    // The zeros stand when there is no bitmap, so out is always filled unless it is null.
    UINT width = 0, height = 0;
    if (bitmap) {
        GdipGetImageWidth(bitmap, &width);
        GdipGetImageHeight(bitmap, &height);
    }
    out->x = width;
    out->y = height;
    return out;
}

IBitmapAccessor* GdiPlusBitmap::lock(int32 flags) {
    if (!bitmap) return nullptr;
    UINT width = 0, height = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipGetImageHeight(bitmap, &height);
    GpRect area;
    area.Width = static_cast<INT>(width);
    area.Height = static_cast<INT>(height);
    // GDI+ converts to the requested layout while locking, so the caller sees 32 bits per pixel
    // whatever format the bitmap has.
    PixelFormat format = (flags & kPremultiplied) ? PixelFormat32bppPARGB : PixelFormat32bppARGB;
    // A write lock also reads, so that pixels the caller leaves alone keep their values when the
    // lock ends.
    UINT mode = (flags & kWrite) ? (ImageLockModeRead | ImageLockModeWrite) : ImageLockModeRead;
    // The record lives on the heap because unlocking needs the same one that locking filled; the
    // accessor keeps and deletes it.
    auto* record = new (std::nothrow) BitmapData;
    if (!record) return nullptr;
    if (GdipBitmapLockBits(bitmap, &area, mode, format, record) != Ok) {
        delete record;
        return nullptr;
    }
    auto* accessor = new (std::nothrow) GdiPlusBitmapAccessor(bitmap, record);
    // No accessor exists to end the lock, so it is undone here; otherwise the bitmap would stay
    // locked.
    if (!accessor) {
        GdipBitmapUnlockBits(bitmap, record);
        delete record;
    }
    return accessor;
}

GdiPlusBitmap* GdiPlusBitmap::fromUnknown(FUnknown* unknown) {
    return static_cast<GdiPlusBitmap*>(gdiplusObjectOf(unknown, "GdiPlusBitmap"));
}

GdiPlusBitmapAccessor::GdiPlusBitmapAccessor(GpBitmap* locked, BitmapData* record)
    : bitmap(locked), lockRecord(record) {}

GdiPlusBitmapAccessor::~GdiPlusBitmapAccessor() {
    // Unlocking is what carries written pixels back when GDI+ worked on a converted copy. The
    // record is ordinary memory and is deleted even after GDI+ has stopped.
    if (bitmap && lockRecord && gdiplusRunning()) GdipBitmapUnlockBits(bitmap, lockRecord);
    delete lockRecord;
}

tresult GdiPlusBitmapAccessor::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmapAccessor::iid) return answerInterface(this, static_cast<IBitmapAccessor*>(this), obj);
    return FObject::queryInterface(id, obj);
}

int32 GdiPlusBitmapAccessor::getFormat() {
    return kFormatBGRA32;
}

int32 GdiPlusBitmapAccessor::getRowBytes() {
    // The stride is negative for bitmaps stored bottom-up; the row size is its absolute value.
    return lockRecord ? std::abs(lockRecord->Stride) : 0;
}

void* GdiPlusBitmapAccessor::getRow(int32 y) {
    if (!lockRecord || !lockRecord->Scan0 || y < 0 || static_cast<UINT>(y) >= lockRecord->Height)
        return nullptr;
    // The signed stride is used here: with a stride of -400, row 2 starts 800 bytes before Scan0.
    // The product is formed in pointer width, so tall images do not overflow an int.
    return static_cast<uint8*>(lockRecord->Scan0) + static_cast<intptr_t>(y) * lockRecord->Stride;
}

tresult GdiPlusBitmapFactory::queryInterface(const TUID& id, void** obj) {
    // Both ids yield the IBitmapFactory pointer, so a caller asking by the class's own id must
    // cast down from that interface.
    if (id == IBitmapFactory::iid || id == GdiPlusBitmapFactory::iid)
        return answerInterface(this, static_cast<IBitmapFactory*>(this), obj);
    return FObject::queryInterface(id, obj);
}

IBitmap* GdiPlusBitmapFactory::loadFile(FUnknown* file) {
    GpBitmap* bitmap = nullptr;
    GpStatus status = Ok;
    if (!createBitmapFromPath(file, &bitmap, &status)) return nullptr;
    return adoptBitmap(bitmap, status);
}

IBitmap* GdiPlusBitmapFactory::loadStream(FUnknown* stream) {
    // GDI+ may go on reading the stream for as long as an image made from it lives. The pixels are
    // therefore drawn into an independent bitmap and the image is disposed of before returning.
    GpImage* image = nullptr;
    GpStatus status = Ok;
    if (!loadImageFromStream(stream, &image, &status)) return nullptr;
    if (status != Ok) {
        if (image) GdipDisposeImage(image);
        return nullptr;
    }

    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    GpBitmap* copy = nullptr;
    if (GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, PixelFormat32bppARGB,
                                  nullptr, &copy) != Ok) {
        disposeBitmap(copy);
        GdipDisposeImage(image);
        return nullptr;
    }
    // Drawing without a target size scales by the ratio of the resolutions: 600 pixels at 300 dpi
    // would cover only 192 pixels of a 96 dpi copy. Giving the copy the image's resolution before
    // its graphics is made keeps the pixels one to one.
    REAL dpiX = 0, dpiY = 0;
    GdipGetImageHorizontalResolution(image, &dpiX);
    GdipGetImageVerticalResolution(image, &dpiY);
    GdipBitmapSetResolution(copy, dpiX, dpiY);
    // A copy GDI+ could not draw into (short of memory, say) would be an empty image passed off
    // as the file's: the load fails instead.
    GpGraphics* graphics = nullptr;
    bool drawn = GdipGetImageGraphicsContext(copy, &graphics) == Ok && graphics &&
                 GdipDrawImageI(graphics, image, 0, 0) == Ok;
    // The graphics draws into the copy, so it goes before the copy is handed on or disposed of.
    if (graphics) GdipDeleteGraphics(graphics);
    GdipDisposeImage(image);
    if (!drawn) {
        disposeBitmap(copy);
        return nullptr;
    }

    auto* made = new (std::nothrow) GdiPlusBitmap(copy);
    if (!made) disposeBitmap(copy);
    return made;
}

IBitmap* GdiPlusBitmapFactory::createBitmap(const Point* size) {
    if (!size) return nullptr;
    // Each extent fits an INT, but the product may not: 65536 x 65536 would wrap to 0 in 32 bits,
    // hence the 64-bit multiplication in the limit check.
    INT width = truncatedGdiPlusExtent(size->x), height = truncatedGdiPlusExtent(size->y);
    // Refused here as well as by GDI+, so that no size from outside can ask for more memory.
    if (width <= 0 || height <= 0 || uint64(width) * uint64(height) > core::kMaxImagePixels) return nullptr;
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Ok) {
        disposeBitmap(bitmap);
        return nullptr;
    }
    auto* made = new (std::nothrow) GdiPlusBitmap(bitmap);
    if (!made) disposeBitmap(bitmap);
    return made;
}

int32 GdiPlusBitmapFactory::collectCodecs(FUnknown* container) {
    return GdiPlusImageCodec::collectCodecs(container);
}

IBitmap* GdiPlusBitmapFactory::loadResource(HINSTANCE module, const char16* name) {
    GpBitmap* bitmap = nullptr;
    // The status is not checked here: adoptBitmap accepts a null bitmap and disposes of one that
    // comes with an error. The icon and HBITMAP versions rely on this as well.
    GpStatus status = GdipCreateBitmapFromResource(module, name, &bitmap);
    return adoptBitmap(bitmap, status);
}

IBitmap* GdiPlusBitmapFactory::createFromIcon(HICON icon) {
    GpBitmap* bitmap = nullptr;
    GpStatus status = GdipCreateBitmapFromHICON(icon, &bitmap);
    return adoptBitmap(bitmap, status);
}

IBitmap* GdiPlusBitmapFactory::createFromHBITMAP(HBITMAP handle) {
    GpBitmap* bitmap = nullptr;
    GpStatus status = GdipCreateBitmapFromHBITMAP(handle, nullptr, &bitmap);
    return adoptBitmap(bitmap, status);
}

IBitmap* GdiPlusBitmapFactory::captureScreen(const Rect*) {
    return nullptr;
}

HBITMAP GdiPlusBitmapFactory::getHBITMAP(IBitmap* bitmap, bool* callerMustDelete) {
    GdiPlusBitmap* own = GdiPlusBitmap::fromUnknown(bitmap);
    if (!own || !own->getGpBitmap()) return nullptr;
    HBITMAP handle = nullptr;
    // This makes a new GDI bitmap on each call, which is why the caller is told to delete it. For
    // a bitmap of another class the method returns earlier and leaves the flag untouched.
    if (GdipCreateHBITMAPFromBitmap(own->getGpBitmap(), &handle, 0) != Ok) handle = nullptr;
    if (callerMustDelete) *callerMustDelete = true;
    return handle;
}

// Owns the handle from the call on: it ends up in the returned object or is disposed of on
// failure, so callers must not touch it again.
GdiPlusBitmap* GdiPlusBitmapFactory::adoptBitmap(GpBitmap* bitmap, int32 status) {
    if (!bitmap) return nullptr;
    if (status != Ok) {
        GdipDisposeImage(bitmap);
        return nullptr;
    }
    PixelFormat format = 0;
    GdipGetImagePixelFormat(bitmap, &format);
    if (format != PixelFormat32bppPARGB) {
        UINT width = 0, height = 0;
        GdipGetImageWidth(bitmap, &width);
        GdipGetImageHeight(bitmap, &height);
        GpBitmap* clone = nullptr;
        GpStatus cloned = GdipCloneBitmapAreaI(0, 0, static_cast<INT>(width), static_cast<INT>(height),
                                               PixelFormat32bppPARGB, bitmap, &clone);
        // When no clone comes back, the original is kept in its own format instead of failing the
        // load. Otherwise the clone replaces it, and the original is disposed of first.
        if (clone) {
            GdipDisposeImage(bitmap);
            if (cloned != Ok) {
                GdipDisposeImage(clone);
                return nullptr;
            }
            bitmap = clone;
        }
    }
    auto* made = new (std::nothrow) GdiPlusBitmap(bitmap);
    if (!made) GdipDisposeImage(bitmap);
    return made;
}

} // namespace Graphics
