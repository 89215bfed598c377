// Bitmaps of the GDI+-shaped stand-in: their two pixel stores (the bitmap's own format and the
// premultiplied shadow drawing uses), making them, locking their pixels and copying them to and
// from core bitmaps.
#include "sequencer/win/draw/core/dibsection.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/draw/gdiplus/gdiplusobjects.h"
#include "sequencer/win/resources/moduleresources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace win32::gdip {
namespace {

// The bitmap's own format from the shadow; opaque RGB keeps the colour composited over black
// (the premultiplied colour as it is), where a conversion to RGB would take it unpremultiplied.
void shadowToHeld(const uint8_t* from, uint8_t* to, PixelFormat format, int32_t count) {
    // For example, half-transparent red, premultiplied to 128 with alpha 128, is stored as 128
    // with alpha 255. convertPixels would divide by the alpha and store 255.
    if (format != PixelFormat32bppRGB) {
        convertPixels(from, PixelFormat32bppPARGB, to, format, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i, from += 4, to += 4)
        to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
}

// The offset is signed because the stride of caller-supplied pixels can be negative; rows then lie
// at falling addresses.
uint8_t* heldRow(BitmapObject& bitmap, int32_t y) {
    return bitmap.held + ptrdiff_t(y) * bitmap.heldStride;
}

// Before the bitmap's own pixels are written directly (lock write-back, copies).
void beginHeldWrite(BitmapObject& bitmap) {
    // Drawing not yet copied back has to reach the held pixels first. endHeldWrite declares a
    // separate shadow outdated, and the next currentShadow() rebuilds it whole, which would lose
    // that drawing.
    bitmap.syncHeld();
    if (bitmap.shadow) cairo_surface_flush(bitmap.shadow);
}

// Must follow every direct write. If both stores are the same memory, cairo is told that the
// pixels changed behind its back; otherwise the shadow is converted again when next needed.
void endHeldWrite(BitmapObject& bitmap) {
    if (bitmap.sharesShadow())
        cairo_surface_mark_dirty(bitmap.shadow);
    else
        bitmap.shadowCurrent = false;
}

// The one place here where a finished bitmap is registered, so handles cannot refer to a half-made
// one. A null bitmap is reported as lack of memory, and the caller's pointer keeps the null it was
// given earlier.
GpStatus finishMade(BitmapObject* bitmap, GpBitmap** out) {
    if (!bitmap) return OutOfMemory;
    registerObject(bitmap, Kind::Bitmap);
    *out = bitmap;
    return Ok;
}

} // namespace

// Gives direct access to cairo's memory, so the surface must be flushed before reading or writing
// and marked dirty after writing.
uint8_t* shadowRow(cairo_surface_t* shadow, int32_t y) {
    return cairo_image_surface_get_data(shadow) + ptrdiff_t(y) * cairo_image_surface_get_stride(shadow);
}

// On failure cairo returns an error surface rather than null, so the status is tested and the
// failure turned into nullptr. The pixels of a new surface start out transparent.
cairo_surface_t* newShadow(int32_t width, int32_t height) {
    cairo_surface_t* shadow = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(shadow) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(shadow);
        return nullptr;
    }
    return shadow;
}

BitmapObject* bitmapOf(GpImage* image) {
    return lookup<BitmapObject>(image, Kind::Bitmap);
}

// All three formats take four bytes per pixel, which the row arithmetic below relies on.
bool isKnownFormat(PixelFormat format) {
    return format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB || format == PixelFormat32bppRGB;
}

// Takes 64-bit values so the product cannot wrap, and tests the sides before multiplying them.
bool sizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= core::kMaxSurfaceSide && height <= core::kMaxSurfaceSide &&
           width * height <= core::kMaxSurfacePixels;
}

// Converts count pixels, stored as blue, green, red, alpha, by way of straight colour:
// premultiplied input is divided by its alpha first and premultiplied output multiplied last.
void convertPixels(const uint8_t* from, PixelFormat fromFormat, uint8_t* to, PixelFormat toFormat,
                   int32_t count) {
    // Equal formats are copied exactly, without rounding. RGB to RGB is left out because its
    // fourth byte carries no meaning and has to become 255.
    if (fromFormat == toFormat && toFormat != PixelFormat32bppRGB) {
        std::memmove(to, from, size_t(count) * 4);
        return;
    }
    for (int32_t i = 0; i < count; ++i, from += 4, to += 4) {
        uint32_t a = fromFormat == PixelFormat32bppRGB ? 255 : from[3];
        uint8_t c[3] = {from[0], from[1], from[2]};
        // Uses the pixel's real alpha, so it must come before alpha is forced to 255 for RGB
        // output. A premultiplied 51 at alpha 51 becomes 255.
        if (fromFormat == PixelFormat32bppPARGB)
            for (auto& v : c) v = unpremultiply(v, a);
        if (toFormat == PixelFormat32bppRGB) a = 255;
        if (toFormat == PixelFormat32bppPARGB)
            for (auto& v : c) v = premultiply(v, a);
        to[0] = c[0], to[1] = c[1], to[2] = c[2], to[3] = static_cast<uint8_t>(a);
    }
}

// Graphics made over this bitmap may outlive it. Clearing their pointers makes checkGraphics
// answer WrongState instead of letting them reach freed memory. Caller-supplied pixels are not
// freed, as they were only borrowed.
BitmapObject::~BitmapObject() {
    for (GraphicsObject* g : graphics) g->bitmap = nullptr;
    if (pending) freePendingSave(pending);
    if (shadow) cairo_surface_destroy(shadow);
}

// Returns the surface to draw on, holding the bitmap's latest pixels, or null if it could not be
// made. Whoever draws on it must call shadowChanged() afterwards, or the held pixels miss the
// change.
cairo_surface_t* BitmapObject::currentShadow() {
    if (!shadow) {
        shadow = newShadow(width, height);
        if (!shadow) return nullptr;
        shadowCurrent = false;
    }
    if (sharesShadow()) return shadow;
    // The owner of external pixels can change them at any time without notice, so they are
    // converted on each call. No drawing is lost by this, since shadowChanged() writes it back to
    // external pixels immediately.
    if (!shadowCurrent || external) {
        cairo_surface_flush(shadow);
        for (int32_t y = 0; y < height; ++y)
            convertPixels(heldRow(*this, y), format, shadowRow(shadow, y), PixelFormat32bppPARGB, width);
        cairo_surface_mark_dirty(shadow);
        shadowCurrent = true;
    }
    return shadow;
}

// Brings the held pixels up to date with drawing done on the shadow. Anything that reads or writes
// the held pixels directly needs this first.
void BitmapObject::syncHeld() {
    if (shadow) cairo_surface_flush(shadow);
    if (heldCurrent || sharesShadow()) {
        heldCurrent = true;
        return;
    }
    // Converts just the changed box. Besides saving work, this spares untouched pixels the trip
    // through premultiplied form, which loses colour at low alpha and all of it at alpha 0.
    int32_t x0 = dirtyAll ? 0 : dirty[0], y0 = dirtyAll ? 0 : dirty[1];
    int32_t x1 = dirtyAll ? width : dirty[2], y1 = dirtyAll ? height : dirty[3];
    for (int32_t y = y0; y < y1; ++y)
        shadowToHeld(shadowRow(shadow, y) + size_t(x0) * 4, heldRow(*this, y) + size_t(x0) * 4, format,
                     x1 - x0);
    heldCurrent = true;
    dirtyAll = false;
    std::fill(dirty, dirty + 4, 0);
}

// Notes that the shadow is newer than the held pixels within the box, or everywhere when it is
// null. The box is cut to the bitmap, and an empty one changes nothing.
void BitmapObject::shadowChanged(const RECT* box) {
    if (sharesShadow()) return;
    RECT area = box ? *box : RECT{0, 0, width, height};
    area.left = std::clamp<LONG>(area.left, 0, width);
    area.right = std::clamp<LONG>(area.right, 0, width);
    area.top = std::clamp<LONG>(area.top, 0, height);
    area.bottom = std::clamp<LONG>(area.bottom, 0, height);
    if (area.left >= area.right || area.top >= area.bottom) return;
    // The first change after a sync sets the box instead of extending it. Extending the cleared
    // box 0, 0, 0, 0 by a change at 50..60 would give 0..60.
    if (heldCurrent) {
        dirty[0] = area.left, dirty[1] = area.top, dirty[2] = area.right, dirty[3] = area.bottom;
    } else {
        // One box covers all pending changes, gaps included: 0..10 and 90..100 lead to 0..100
        // being converted. That is harmless to correctness, as the shadow holds current pixels
        // there too.
        dirty[0] = std::min<int32_t>(dirty[0], area.left);
        dirty[1] = std::min<int32_t>(dirty[1], area.top);
        dirty[2] = std::max<int32_t>(dirty[2], area.right);
        dirty[3] = std::max<int32_t>(dirty[3], area.bottom);
    }
    heldCurrent = false;
    // The owner reads its memory directly and cannot ask for a sync, so external pixels are
    // written back at once.
    if (external) syncHeld();
}

// Returns a bitmap that is not yet registered, or null for a refused size, an unknown format or
// lack of memory. The caller owns it until finishMade() takes it over.
BitmapObject* makeBitmap(int32_t width, int32_t height, PixelFormat format) {
    if (!sizeAllowed(width, height) || !isKnownFormat(format)) return nullptr;
    auto* bitmap = new (std::nothrow) BitmapObject;
    if (!bitmap) return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->format = format;
    // A sharing bitmap has one store: held points into the cairo surface. Rows must then be
    // stepped by cairo's stride, and there is nothing to convert between the two.
    if (bitmap->sharesShadow()) {
        bitmap->shadow = newShadow(width, height);
        if (!bitmap->shadow) {
            delete bitmap;
            return nullptr;
        }
        bitmap->held = cairo_image_surface_get_data(bitmap->shadow);
        bitmap->heldStride = cairo_image_surface_get_stride(bitmap->shadow);
        bitmap->shadowCurrent = true;
        return bitmap;
    }
    // The vector reports lack of memory by throwing, while callers here expect a null pointer.
    try {
        bitmap->ownHeld.assign(size_t(width) * size_t(height) * 4, 0);
    } catch (...) {
        delete bitmap;
        return nullptr;
    }
    // Points into ownHeld, so that vector must not be resized while the bitmap lives.
    bitmap->held = bitmap->ownHeld.data();
    bitmap->heldStride = width * 4;
    return bitmap;
}

// Expects tightly packed rows with straight alpha. Without alpha the bitmap becomes RGB, and the
// conversion sets each fourth byte to 255 whatever the decoder left there. Neither format is the
// premultiplied one, so the shadow is made from these rows when first needed.
BitmapObject* bitmapFromDecoded(const uint8_t* pixels, int32_t width, int32_t height, bool hasAlpha,
                                double dpiX, double dpiY) {
    PixelFormat format = hasAlpha ? PixelFormat32bppARGB : PixelFormat32bppRGB;
    BitmapObject* bitmap = makeBitmap(width, height, format);
    if (!bitmap) return nullptr;
    for (int32_t y = 0; y < height; ++y)
        convertPixels(pixels + size_t(y) * size_t(width) * 4, PixelFormat32bppARGB, heldRow(*bitmap, y),
                      format, width);
    // A missing or zero resolution becomes 96, and so does a NaN, for which the comparison is
    // false.
    bitmap->dpiX = dpiX > 0 ? REAL(dpiX) : 96;
    bitmap->dpiY = dpiY > 0 ? REAL(dpiY) : 96;
    return bitmap;
}

GpStatus decodeToBitmap(const uint8_t* data, size_t size, GpBitmap** out) {
    *out = nullptr;
    const core::ImageCodec* codec = core::findDecoder(data, size);
    if (!codec || !codec->decode) return UnknownImageFormat;
    core::DecodedImage image;
    // The size is checked before the product is formed, so it can neither wrap nor come from
    // negative sides. The length test keeps the row copy from reading past the end of the decoded
    // pixels.
    if (!codec->decode(data, size, image) || !sizeAllowed(image.width, image.height) ||
        image.pixels.size() < size_t(image.width) * size_t(image.height) * 4)
        return GenericError;
    return finishMade(bitmapFromDecoded(image.pixels.data(), image.width, image.height, image.hasAlpha,
                                        image.dpiX, image.dpiY),
                      out);
}

} // namespace win32::gdip

namespace win32 {

using namespace gdip;

GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** out) {
    record("GdipCreateBitmapFromScan0", width, height, stride, format, scan0 ? "scan0" : "0");
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    *out = nullptr;
    if (width <= 0 || height <= 0) return InvalidParameter;
    if (!isKnownFormat(format)) return format <= 0 ? InvalidParameter : NotImplemented;
    if (!sizeAllowed(width, height)) return OutOfMemory;
    // Without caller pixels the stride is not used; the bitmap allocates its own.
    if (!scan0) return finishMade(makeBitmap(width, height, format), out);
    // A negative stride describes bottom-up memory, with scan0 at the top row. Its size must still
    // hold a row: a width of 10 needs at least 40 either way. The 64-bit cast keeps abs() defined
    // for the smallest int.
    if (std::abs(int64_t(stride)) < int64_t(width) * 4 || stride % 4 != 0) return InvalidParameter;
    auto* bitmap = new (std::nothrow) BitmapObject;
    if (!bitmap) return OutOfMemory;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->format = format;
    // The pixels are borrowed, not copied, so the caller must keep them alive as long as the
    // bitmap.
    bitmap->held = scan0;
    bitmap->heldStride = stride;
    bitmap->external = true;
    return finishMade(bitmap, out);
}

GpStatus GdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* target, GpBitmap** out) {
    record("GdipCreateBitmapFromGraphics", width, height, target);
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* graphics = lookup<GraphicsObject>(target, Kind::Graphics);
    if (!graphics || !out) return InvalidParameter;
    *out = nullptr;
    if (width <= 0 || height <= 0) return InvalidParameter;
    if (!sizeAllowed(width, height)) return OutOfMemory;
    // The target graphics supplies only the resolution. The premultiplied format is the one
    // drawing works in.
    BitmapObject* bitmap = makeBitmap(width, height, PixelFormat32bppPARGB);
    if (bitmap) bitmap->dpiX = bitmap->dpiY = graphics->dpi;
    return finishMade(bitmap, out);
}

GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP source, HGDIOBJ palette, GpBitmap** out) {
    record("GdipCreateBitmapFromHBITMAP", core::handleName(source).c_str(),
           core::handleName(palette).c_str());
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    *out = nullptr;
    core::Surface* surface = core::surfaceOfBitmap(source);
    if (!surface) return InvalidParameter;
    int32_t width = core::surfaceWidth(surface), height = core::surfaceHeight(surface);
    uint8_t* pixels = core::surfacePixels(surface);
    int32_t stride = core::surfaceStride(surface);
    if (!pixels || !sizeAllowed(width, height)) return InvalidParameter;
    // Finishes pending cairo drawing before the bytes are read directly.
    if (cairo_surface_t* image = core::surfaceImage(surface)) cairo_surface_flush(image);
    bool anyOpaque = false, anyClear = false, anyTranslucent = false;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + ptrdiff_t(y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            uint8_t a = row[x * 4 + 3];
            anyOpaque |= a == 255;
            anyClear |= a == 0;
            anyTranslucent |= a != 0 && a != 255;
        }
    }
    // GDI bitmaps do not say whether their fourth byte is alpha, so its values decide. All 0 or
    // all 255 means opaque; a mix of both, or any value in between, means premultiplied alpha. A
    // bitmap with alpha 0 throughout is thus shown opaque, but a single 255 among the zeros makes
    // the rest transparent.
    bool opaque = !anyTranslucent && !(anyOpaque && anyClear);
    PixelFormat format = opaque ? PixelFormat32bppRGB : PixelFormat32bppPARGB;
    BitmapObject* bitmap = makeBitmap(width, height, format);
    if (!bitmap) return OutOfMemory;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + ptrdiff_t(y) * stride;
        uint8_t* to = bitmap->held + ptrdiff_t(y) * bitmap->heldStride;
        std::memcpy(to, row, size_t(width) * 4);
        // The unused byte may be 0 throughout, so it is set to what an opaque pixel carries.
        if (opaque)
            for (int32_t x = 0; x < width; ++x) to[x * 4 + 3] = 255;
    }
    // Needed only if the bytes just written are cairo's own. Otherwise no shadow exists yet, and
    // currentShadow() will convert these rows.
    if (bitmap->sharesShadow()) cairo_surface_mark_dirty(bitmap->shadow);
    return finishMade(bitmap, out);
}

GpStatus GdipCreateBitmapFromHICON(HICON icon, GpBitmap** out) {
    record("GdipCreateBitmapFromHICON", static_cast<unsigned>(icon != nullptr));
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    *out = nullptr;
    return NotImplemented;
}

GpStatus GdipCreateBitmapFromFile(const WCHAR* path, GpBitmap** out) {
    record("GdipCreateBitmapFromFile", Text{path, -1});
    if (!running()) return GdiplusNotInitialized;
    if (!path || !out) return InvalidParameter;
    *out = nullptr;
    std::vector<uint8_t> data;
    if (!readFile(pathToUtf8(path), data, kMaxImageFileBytes)) return FileNotFound;
    return decodeToBitmap(data.data(), data.size(), out);
}

GpStatus GdipCreateBitmapFromResource(HINSTANCE module, const WCHAR* name, GpBitmap** out) {
    // Following the Windows convention, a value below 0x10000 is a number packed into the pointer,
    // such as 101, and must not be read as text. This is settled before the call is recorded,
    // since recording a name reads it.
    bool numeric = reinterpret_cast<uintptr_t>(name) < 0x10000;
    if (numeric)
        record("GdipCreateBitmapFromResource", static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    else
        record("GdipCreateBitmapFromResource", Text{name, -1});
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    *out = nullptr;
    HInstance owner = module ? static_cast<HInstance>(module) : ModuleResources::programModule();
    const ModuleResourceEntry* entry =
        ModuleResources::find(owner, 0, numeric ? static_cast<int32>(reinterpret_cast<uintptr_t>(name)) : -1,
                              numeric ? nullptr : name);
    // A reversed range is refused because the cast to size_t below would turn its negative length
    // into a huge one.
    if (!entry || entry->end < entry->begin) return InvalidParameter;
    return decodeToBitmap(entry->begin, size_t(entry->end - entry->begin), out);
}

// Lays the image over the background colour and returns the result as a new bitmap, which then
// belongs to the caller. Reading from the shadow means the pixels are premultiplied already,
// whatever the bitmap's own format.
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* handle, HBITMAP* out, ARGB background) {
    record("GdipCreateHBITMAPFromBitmap", static_cast<GpImage*>(handle), Colour{background});
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(static_cast<GpImage*>(handle), Kind::Bitmap);
    if (!bitmap || !out) return InvalidParameter;
    *out = nullptr;
    if (bitmap->locked) return WrongState;
    cairo_surface_t* shadow = bitmap->currentShadow();
    if (!shadow) return OutOfMemory;
    void* bits = nullptr;
    HBITMAP result = createTopDownDib(nullptr, bitmap->width, bitmap->height, &bits);
    if (!result || !bits) {
        if (result) DeleteObject(result);
        return Win32Error;
    }
    // The background is premultiplied too, so colour and alpha can go through the same formula
    // below.
    uint32_t ba = background >> 24;
    uint8_t bg[4] = {premultiply(background & 0xFF, ba), premultiply((background >> 8) & 0xFF, ba),
                     premultiply((background >> 16) & 0xFF, ba), static_cast<uint8_t>(ba)};
    cairo_surface_flush(shadow);
    core::Surface* target = core::surfaceOfBitmap(result);
    // The rows must be stepped as the new bitmap lays them out; width * 4 serves when no stride is
    // known.
    int32_t stride = target && core::surfaceStride(target) ? core::surfaceStride(target) : bitmap->width * 4;
    for (int32_t y = 0; y < bitmap->height; ++y) {
        const uint8_t* from = shadowRow(shadow, y);
        uint8_t* to = static_cast<uint8_t*>(bits) + ptrdiff_t(y) * stride;
        for (int32_t x = 0; x < bitmap->width * 4; x += 4) {
            // What the pixel leaves uncovered is filled from the background, with 127 added for
            // rounding. Red 128 at alpha 128 over opaque white leaves rest = 127, which adds (255
            // * 127 + 127) / 255 = 127: red and alpha become 255, green and blue 127. A background
            // of 0 adds nothing and keeps the image's own alpha.
            uint32_t rest = 255 - from[x + 3];
            for (int c = 0; c < 4; ++c)
                to[x + c] = static_cast<uint8_t>(from[x + c] + (bg[c] * rest + 127) / 255);
        }
    }
    if (target)
        if (cairo_surface_t* image = core::surfaceImage(target)) cairo_surface_mark_dirty(image);
    *out = result;
    return Ok;
}

GpStatus GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format, GpBitmap* sourceHandle,
                              GpBitmap** out) {
    record("GdipCloneBitmapAreaI", x, y, width, height, format, static_cast<GpImage*>(sourceHandle));
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* source = lookup<BitmapObject>(static_cast<GpImage*>(sourceHandle), Kind::Bitmap);
    if (!source || !out) return InvalidParameter;
    *out = nullptr;
    if (!isKnownFormat(format) || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        int64_t(x) + width > source->width || int64_t(y) + height > source->height)
        return InvalidParameter;
    if (source->locked) return WrongState;
    BitmapObject* clone = makeBitmap(width, height, format);
    if (!clone) return OutOfMemory;
    // Drawing on the source may so far exist only in its shadow, while the loop reads its held
    // pixels.
    source->syncHeld();
    // The clone may keep its pixels in cairo's memory, so even a new bitmap needs this bracket
    // around direct writes.
    beginHeldWrite(*clone);
    for (int32_t row = 0; row < height; ++row)
        convertPixels(heldRow(*source, y + row) + size_t(x) * 4, source->format, heldRow(*clone, row), format,
                      width);
    endHeldWrite(*clone);
    clone->dpiX = source->dpiX;
    clone->dpiY = source->dpiY;
    return finishMade(clone, out);
}

GpStatus GdipBitmapLockBits(GpBitmap* handle, const GpRect* rect, UINT flags, PixelFormat format,
                            BitmapData* locked) {
    // The rectangle is read for the record before any checks, so a null one is replaced by an
    // empty one.
    Rect shown = rect ? *rect : Rect{};
    record("GdipBitmapLockBits", static_cast<GpImage*>(handle), rect ? shown.X : 0, rect ? shown.Y : 0,
           rect ? shown.Width : 0, rect ? shown.Height : 0, flags, format);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(static_cast<GpImage*>(handle), Kind::Bitmap);
    if (!bitmap || !locked) return InvalidParameter;
    // A bitmap has a single lock buffer, so a second lock would pull the first caller's memory
    // away.
    if (bitmap->locked) return WrongState;
    if (flags & ImageLockModeUserInputBuf) return NotImplemented;
    // At least one of reading and writing must be asked for, and no bits beyond the three lowest
    // are allowed.
    if (!(flags & (ImageLockModeRead | ImageLockModeWrite)) || (flags & ~7u) || !isKnownFormat(format))
        return InvalidParameter;
    Rect area = rect ? *rect : Rect{0, 0, bitmap->width, bitmap->height};
    if (area.Width <= 0 || area.Height <= 0 || area.X < 0 || area.Y < 0 ||
        int64_t(area.X) + area.Width > bitmap->width || int64_t(area.Y) + area.Height > bitmap->height)
        return InvalidParameter;
    try {
        // The caller gets a packed private copy and not the bitmap's own memory, even if the
        // formats agree. It starts as zeros: a lock for writing alone does not show the old
        // pixels, and unlocking writes the whole rectangle back, so such a caller has to fill all
        // of it.
        bitmap->lockBuffer.assign(size_t(area.Width) * size_t(area.Height) * 4, 0);
    } catch (...) {
        return OutOfMemory;
    }
    bitmap->syncHeld();
    if (flags & ImageLockModeRead)
        for (int32_t row = 0; row < area.Height; ++row)
            convertPixels(heldRow(*bitmap, area.Y + row) + size_t(area.X) * 4, bitmap->format,
                          bitmap->lockBuffer.data() + size_t(row) * size_t(area.Width) * 4, format,
                          area.Width);
    // From now on drawing, cloning and lending a DC are refused, so nothing changes the pixels
    // under the pending write-back.
    bitmap->locked = true;
    // Flags, format and rectangle are kept here because unlocking works from them and not from the
    // caller's BitmapData, which may have been altered.
    bitmap->lockFlags = flags;
    bitmap->lockFormat = format;
    bitmap->lockRect = area;
    locked->Width = UINT(area.Width);
    locked->Height = UINT(area.Height);
    locked->Stride = area.Width * 4;
    locked->PixelFormat = format;
    locked->Scan0 = bitmap->lockBuffer.data();
    locked->Reserved = 0;
    return Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap* handle, BitmapData* locked) {
    record("GdipBitmapUnlockBits", static_cast<GpImage*>(handle));
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(static_cast<GpImage*>(handle), Kind::Bitmap);
    if (!bitmap || !locked) return InvalidParameter;
    if (!bitmap->locked) return WrongState;
    // Ties the unlock to the data its lock filled in. On a mismatch the bitmap stays locked.
    if (locked->Scan0 != bitmap->lockBuffer.data()) return InvalidParameter;
    // Changes made under a lock for reading alone are dropped with the buffer.
    if (bitmap->lockFlags & ImageLockModeWrite) {
        const Rect& area = bitmap->lockRect;
        beginHeldWrite(*bitmap);
        for (int32_t row = 0; row < area.Height; ++row)
            convertPixels(bitmap->lockBuffer.data() + size_t(row) * size_t(area.Width) * 4,
                          bitmap->lockFormat, heldRow(*bitmap, area.Y + row) + size_t(area.X) * 4,
                          bitmap->format, area.Width);
        endHeldWrite(*bitmap);
    }
    bitmap->locked = false;
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(bitmap->lockBuffer);
    locked->Scan0 = nullptr;
    return Ok;
}

GpStatus GdipBitmapSetResolution(GpBitmap* handle, REAL dpiX, REAL dpiY) {
    record("GdipBitmapSetResolution", static_cast<GpImage*>(handle), dpiX, dpiY);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(static_cast<GpImage*>(handle), Kind::Bitmap);
    // The negated comparisons refuse a NaN as well as zero and negative values.
    if (!bitmap || !(dpiX > 0) || !(dpiY > 0) || !std::isfinite(dpiX) || !std::isfinite(dpiY))
        return InvalidParameter;
    bitmap->dpiX = dpiX;
    bitmap->dpiY = dpiY;
    return Ok;
}

namespace {

// The common body of the calls that read one property of an image.
template <class T, class Read> GpStatus readImage(GpImage* image, T* out, Read read) {
    // The lock is not checked, so these properties can be read while the pixels are locked. The
    // reader runs only once the bitmap and the output pointer have been found valid.
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = bitmapOf(image);
    if (!bitmap || !out) return InvalidParameter;
    *out = read(*bitmap);
    return Ok;
}

} // namespace

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
    record("GdipGetImageWidth", image);
    return readImage(image, width, [](const BitmapObject& bitmap) { return UINT(bitmap.width); });
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
    record("GdipGetImageHeight", image);
    return readImage(image, height, [](const BitmapObject& bitmap) { return UINT(bitmap.height); });
}

GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* dpi) {
    record("GdipGetImageHorizontalResolution", image);
    return readImage(image, dpi, [](const BitmapObject& bitmap) { return bitmap.dpiX; });
}

GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* dpi) {
    record("GdipGetImageVerticalResolution", image);
    return readImage(image, dpi, [](const BitmapObject& bitmap) { return bitmap.dpiY; });
}

GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
    record("GdipGetImagePixelFormat", image);
    return readImage(image, format, [](const BitmapObject& bitmap) { return bitmap.format; });
}

GpStatus GdipDisposeImage(GpImage* image) {
    record("GdipDisposeImage", image);
    // Deleting the object runs its destructor, which detaches any graphics still made over the
    // bitmap.
    return deleteObject<BitmapObject>(image, Kind::Bitmap);
}

} // namespace win32
