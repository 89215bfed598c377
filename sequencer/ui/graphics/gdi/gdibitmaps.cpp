/*
 * Keeps bitmaps as top-down 32-bit DIB sections with premultiplied BGRA pixels and fills them from
 * files, streams, resources, icons, bitmap handles or the screen. Pictures are decoded by GDI+,
 * drawn once into a new DIB section through a memory DC and then disposed of. Direct pixel access
 * goes through an accessor: unless the lock asks for premultiplied data, its constructor converts
 * the bitmap's own pixels to straight alpha and its destructor converts them back. The bitmap must
 * therefore not be drawn while such an accessor lives. Two flags record whether the alpha bytes
 * count and whether drawing may have disturbed them.
 */
#include "sequencer/ui/graphics/gdi/gdibitmaps.h"

#include "sequencer/ui/graphics/backend/answerinterface.h"
#include "sequencer/ui/graphics/backend/gdiplusloading.h"
#include "sequencer/ui/graphics/gdiplus/gdipluscodecs.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/dibsection.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdi/gdidraw.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <cstring>
#include <new>
#include <string>

namespace Graphics {

using namespace win32;

namespace {

// A pixel extent given in doubles, truncated; 0 for what no bitmap side can be (below 1, not a
// number, beyond int32).
int32 truncatedGdiExtent(double value) {
    if (!(value >= 1) || value >= 2147483648.0) return 0;
    return static_cast<int32>(value);
}

// Truncates towards zero and clamps to int32: -1.5 gives -1, 3e9 gives 2147483647, and not a
// number gives 0. The smallest value is written as a subtraction because 2147483648 itself does
// not fit an int32.
int32 truncatedCoordinate(double value) {
    if (!(value > -2147483648.0)) return value != value ? 0 : -2147483647 - 1;
    if (!(value < 2147483647.0)) return 2147483647;
    return static_cast<int32>(value);
}

// The GDI+ encoders save a "GdiBitmap" through its handle. Another class may answer the same
// name, so the object itself is asked for its type.
HBITMAP handleOfGdiBitmap(FObject* object) {
    auto* bitmap = dynamic_cast<GdiBitmap*>(object);
    return bitmap ? bitmap->getHandle() : nullptr;
}

// The comma expression installs the reader while this file's statics are initialised; the
// constant's value has no other use.
const bool handleReaderInstalled = (GdiPlusImageEncoder::setGdiBitmapHandleReader(&handleOfGdiBitmap), true);

// A bitmap that has pixels, or null (the bitmap released).
GdiBitmap* withPixels(GdiBitmap* bitmap) {
    // The constructor cannot report a failure, so the factory passes new bitmaps through here. A
    // null from the non-throwing new simply passes on.
    if (bitmap && (!bitmap->getHandle() || !bitmap->getPixels())) {
        bitmap->release();
        return nullptr;
    }
    return bitmap;
}

} // namespace

GdiBitmap::GdiBitmap(int32 w, int32 h) : width(w), height(h < 0 ? -h : h) {
    if (height < 0) height = 0; // the most negative int32 has no positive counterpart
    void* bits = nullptr;
    handle = createTopDownDib(nullptr, width, height, &bits);
    if (handle && bits) {
        pixels = static_cast<uint8*>(bits);
        // A new bitmap starts fully transparent: with premultiplied pixels that is zero in all
        // four bytes.
        std::memset(pixels, 0, size_t(width) * size_t(height) * 4);
    }
}

// The pixels are part of the DIB section and go with the handle, so they are not freed separately.
GdiBitmap::~GdiBitmap() {
    if (handle) DeleteObject(handle);
}

tresult GdiBitmap::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmap::iid) return answerInterface(this, static_cast<IBitmap*>(this), obj);
    if (id == IBitmapFormat::iid) return answerInterface(this, static_cast<IBitmapFormat*>(this), obj);
    return FObject::queryInterface(id, obj);
}

Point* GdiBitmap::getSize(Point* out) {
    if (!out) return out;
    out->x = width;
    out->y = height;
    return out;
}

IBitmapAccessor* GdiBitmap::lock(int32 lockFlags) {
    if (!handle || !pixels) return nullptr;
    return new (std::nothrow) GdiBitmapAccessor(this, lockFlags);
}

// Acts only on the opaque bit; flags without it leave the alpha state alone and do not switch it
// on.
void GdiBitmap::setFormatFlags(int32 formatFlags) {
    if (formatFlags & IBitmapFormat::kOpaque) setAlphaFlag(false);
}

void GdiBitmap::setAlphaFlag(bool state) {
    flags = state ? int16(flags | kAlphaFlag) : int16(flags & ~kAlphaFlag);
}

// Repairs and rescans the pixels only if the changed flag is set, then clears it, so repeated
// calls are cheap. The alpha flag ends up as what the scan found: a bitmap whose pixels are all
// 255 afterwards counts as opaque.
bool GdiBitmap::checkAlpha() {
    if ((flags & kChangedFlag) && pixels) {
        bool translucent = false;
        const size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i) {
            uint8* pixel = pixels + 4 * i;
            // GDI drawing leaves the alpha byte 0. A premultiplied pixel with alpha 0 has no
            // colour, so (40, 0, 0, 0) must come from GDI and becomes opaque, while (0, 0, 0, 0)
            // stays transparent.
            if (pixel[3] == 0 && (pixel[0] | pixel[1] | pixel[2])) pixel[3] = 255;
            if (pixel[3] != 255) translucent = true;
        }
        flags = int16(flags & ~kChangedFlag);
        setAlphaFlag(translucent);
    }
    return hasAlpha();
}

void GdiBitmap::fill(uint32 argb) {
    if (pixels) {
        const uint32 a = argb >> 24;
        uint8 value[4] = {0, 0, 0, 0};
        if (a != 0) {
            const uint32 r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            // Stores the colour premultiplied, blue first: 0x80FF0000 has alpha 128 and red 255 *
            // 128 / 255 = 128, so the bytes are 0, 0, 128, 128.
            value[0] = uint8(a == 255 ? b : b * a / 255);
            value[1] = uint8(a == 255 ? g : g * a / 255);
            value[2] = uint8(a == 255 ? r : r * a / 255);
            value[3] = uint8(a);
        }
        const size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i) std::memcpy(pixels + 4 * i, value, 4);
    }
    // Every pixel has a known alpha now, so no rescan is due. The alpha flag is set even for an
    // opaque colour.
    flags = int16((flags | kAlphaFlag) & ~kChangedFlag);
}

// A bitmap without alpha needs no rescan, as its alpha bytes are not looked at.
void GdiBitmap::markChanged() {
    if (hasAlpha()) flags = int16(flags | kChangedFlag);
}

// Writes only the alpha bytes; colours and flags stay as they are.
void GdiBitmap::makeOpaque() {
    if (!pixels) return;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) pixels[4 * i + 3] = 255;
}

// The lookup goes by class name, which another class may share, so the cast decides; anything else
// gives null.
GdiBitmap* GdiBitmap::fromUnknown(FUnknown* unknown) {
    return dynamic_cast<GdiBitmap*>(gdiplusObjectOf(unknown, "GdiBitmap"));
}

GdiBitmapAccessor::GdiBitmapAccessor(GdiBitmap* locked, int32 flags)
    : bitmap(locked), lockFlags(flags), pixels(locked->getPixels()), width(locked->getWidth()),
      height(locked->getHeight()) {
    // Premultiplied locks and bitmaps without alpha get the pixels as they are.
    if ((lockFlags & IBitmap::kPremultiplied) || !bitmap->hasAlpha()) return;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        uint8* pixel = pixels + 4 * i;
        const uint32 a = pixel[3];
        // There is no colour to recover at alpha 0, and dividing by it must be avoided.
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) {
            // Rounding up makes an unchanged pixel survive the round trip. With alpha 128, a
            // stored 100 becomes 200, and 200 * 128 / 255 gives 100 again; rounding down would
            // give 199 and then 99, darkening the picture with each lock.
            const uint32 straight = (pixel[c] * 255u + a - 1) / a;
            pixel[c] = uint8(straight > 255 ? 255 : straight);
        }
    }
}

GdiBitmapAccessor::~GdiBitmapAccessor() {
    // Set before the test below, so that straight pixels written to a bitmap that had no alpha are
    // premultiplied as well.
    if (lockFlags & IBitmap::kWrite) bitmap->setAlphaFlag(true);
    if ((lockFlags & IBitmap::kPremultiplied) || !bitmap->hasAlpha()) return;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        uint8* pixel = pixels + 4 * i;
        const uint32 a = pixel[3];
        // Colour under alpha 0 is cleared. Left in place, it would break the premultiplied form,
        // and checkAlpha() could take the pixel for GDI output and make it opaque.
        for (int c = 0; c < 3; ++c) pixel[c] = uint8(a == 0 ? 0 : pixel[c] * a / 255);
    }
}

tresult GdiBitmapAccessor::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmapAccessor::iid) return answerInterface(this, static_cast<IBitmapAccessor*>(this), obj);
    return FObject::queryInterface(id, obj);
}

int32 GdiBitmapAccessor::getFormat() {
    return kFormatBGRA32;
}

int32 GdiBitmapAccessor::getRowBytes() {
    return width * 4;
}

// Rows follow each other from the top without padding, since four bytes a pixel is already
// aligned: at width 100, row 2 starts at byte 800. A row outside the bitmap gives null.
void* GdiBitmapAccessor::getRow(int32 y) {
    if (!pixels || y < 0 || y >= height) return nullptr;
    return pixels + size_t(y) * size_t(width) * 4;
}

GdiBitmapFactory::GdiBitmapFactory(IBitmapFactory* inner) : gdiplusBitmaps(inner) {}

tresult GdiBitmapFactory::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmapFactory::iid) return answerInterface(this, static_cast<IBitmapFactory*>(this), obj);
    return FObject::queryInterface(id, obj);
}

IBitmap* GdiBitmapFactory::loadFile(FUnknown* file) {
    GpBitmap* image = nullptr;
    GpStatus status = Ok;
    // From here on convertImage() owns the image and judges the status, as in the other loaders.
    if (!createBitmapFromPath(file, &image, &status)) return nullptr;
    return convertImage(image, status);
}

IBitmap* GdiBitmapFactory::loadStream(FUnknown* stream) {
    GpImage* image = nullptr;
    GpStatus status = Ok;
    if (!loadImageFromStream(stream, &image, &status)) return nullptr;
    return convertImage(image, status);
}

IBitmap* GdiBitmapFactory::createBitmap(const Point* size) {
    if (!size) return nullptr;
    return withPixels(new (std::nothrow) GdiBitmap(truncatedGdiExtent(size->x), truncatedGdiExtent(size->y)));
}

// The wrapped factory is used only for this; without one the answer is kFailed.
int32 GdiBitmapFactory::collectCodecs(FUnknown* container) {
    return gdiplusBitmaps ? gdiplusBitmaps->collectCodecs(container) : kFailed;
}

IBitmap* GdiBitmapFactory::loadResource(HINSTANCE module, const char16* name) {
    GpBitmap* image = nullptr;
    GpStatus status = GdipCreateBitmapFromResource(module, name, &image);
    return convertImage(image, status);
}

IBitmap* GdiBitmapFactory::createFromIcon(HICON icon) {
    GpBitmap* image = nullptr;
    GpStatus status = GdipCreateBitmapFromHICON(icon, &image);
    return convertImage(image, status);
}

IBitmap* GdiBitmapFactory::createFromHBITMAP(HBITMAP source) {
    GpBitmap* image = nullptr;
    // The source handle is only read here and stays with the caller.
    GpStatus status = GdipCreateBitmapFromHBITMAP(source, nullptr, &image);
    return convertImage(image, status);
}

IBitmap* GdiBitmapFactory::captureScreen(const Rect* area) {
    if (!area) return nullptr;
    HDC screen = GetDC(nullptr);
    GdiBitmap* bitmap = withPixels(
        new (std::nothrow) GdiBitmap(truncatedGdiExtent(area->width), truncatedGdiExtent(area->height)));
    HDC memory = bitmap && screen ? CreateCompatibleDC(screen) : nullptr;
    bool copied = false;
    if (memory) {
        // The copy from the screen brings no meaningful alpha, so the bitmap is marked opaque.
        bitmap->setAlphaFlag(false);
        HGDIOBJ previous = SelectObject(memory, bitmap->getHandle());
        // The coordinates may be negative, as on a monitor to the left of the primary one.
        copied = previous && BitBlt(memory, 0, 0, bitmap->getWidth(), bitmap->getHeight(), screen,
                                    truncatedCoordinate(area->x), truncatedCoordinate(area->y), SRCCOPY);
        // The bitmap is selected out before the DC goes, because a bitmap can be selected into
        // only one DC at a time.
        if (previous) SelectObject(memory, previous);
        DeleteDC(memory);
    }
    if (screen) ReleaseDC(nullptr, screen);
    if (!copied && bitmap) {
        bitmap->release();
        bitmap = nullptr;
    }
    return bitmap;
}

HBITMAP GdiBitmapFactory::getHBITMAP(IBitmap* bitmap, bool* callerMustDelete) {
    GdiBitmap* own = GdiBitmap::fromUnknown(bitmap);
    if (!own) return nullptr;
    // The handle remains the bitmap's own and is valid only as long as the bitmap. For a foreign
    // bitmap the flag is left unset.
    if (callerMustDelete) *callerMustDelete = false;
    return own->getHandle();
}

// Takes over the image and disposes of it on each path, whether or not a bitmap results.
GdiBitmap* GdiBitmapFactory::convertImage(GpImage* image, int32 status) {
    if (!image) return nullptr;
    if (status != Ok) {
        GdipDisposeImage(image);
        return nullptr;
    }
    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    PixelFormat format = 0;
    GdipGetImagePixelFormat(image, &format);
    GdiBitmap* bitmap = nullptr;
    if (width > 0 && height > 0 && width < 2147483648u && height < 2147483648u)
        bitmap = withPixels(new (std::nothrow) GdiBitmap(int32(width), int32(height)));
    bool drawn = false;
    if (bitmap) {
        if (!(format & (PixelFormatAlpha | PixelFormatPAlpha))) bitmap->setAlphaFlag(false);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = dc ? SelectObject(dc, bitmap->getHandle()) : nullptr;
        GpGraphics* graphics = nullptr;
        if (previous && GdipCreateFromHDC(dc, &graphics) == Ok && graphics) {
            const INT w = INT(width), h = INT(height);
            // Source and destination are both given as the size in pixels, so the resolution
            // stored in the image does not scale it.
            drawn = GdipDrawImageRectRectI(graphics, image, 0, 0, w, h, 0, 0, w, h, UnitPixel, nullptr,
                                           nullptr, nullptr) == Ok;
        }
        // Undone in reverse order: the graphics object draws on the DC, and the DC still holds the
        // bitmap.
        if (graphics) GdipDeleteGraphics(graphics);
        if (previous) SelectObject(dc, previous);
        if (dc) DeleteDC(dc);
    }
    GdipDisposeImage(image);
    // A copy GDI+ could not draw would be an empty image passed off as the file's.
    if (!drawn && bitmap) {
        bitmap->release();
        bitmap = nullptr;
    }
    return bitmap;
}

} // namespace Graphics
