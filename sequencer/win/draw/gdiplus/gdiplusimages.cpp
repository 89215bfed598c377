// Bitmaps of the GDI+-shaped stand-in: their two pixel stores (the bitmap's own format and the
// premultiplied shadow drawing uses), making them, locking their pixels, copying them to and
// from core bitmaps, and drawing images with image attributes.
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/draw/gdiplus/gdiplusobjects.h"
#include "sequencer/win/moduleresources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace win32::gdip {
namespace {

inline uint8_t premultiply(uint32_t c, uint32_t a) {
    return static_cast<uint8_t>((c * a + 127) / 255);
}

inline uint8_t unpremultiply(uint32_t c, uint32_t a) {
    if (a == 0) return 0;
    return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

// Shadow (premultiplied) from the bitmap's own format, n pixels.
void heldToShadow(const uint8_t* from, PixelFormat format, uint8_t* to, int32_t count) {
    if (format == PixelFormat32bppPARGB) {
        std::memcpy(to, from, size_t(count) * 4);
        return;
    }
    for (int32_t i = 0; i < count; ++i, from += 4, to += 4) {
        if (format == PixelFormat32bppRGB) {
            to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
        } else {
            uint32_t a = from[3];
            to[0] = premultiply(from[0], a), to[1] = premultiply(from[1], a);
            to[2] = premultiply(from[2], a), to[3] = static_cast<uint8_t>(a);
        }
    }
}

// The bitmap's own format from the shadow; opaque RGB keeps the colour composited over black.
void shadowToHeld(const uint8_t* from, uint8_t* to, PixelFormat format, int32_t count) {
    if (format == PixelFormat32bppPARGB) {
        std::memcpy(to, from, size_t(count) * 4);
        return;
    }
    for (int32_t i = 0; i < count; ++i, from += 4, to += 4) {
        if (format == PixelFormat32bppRGB) {
            to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
        } else {
            uint32_t a = from[3];
            to[0] = unpremultiply(from[0], a), to[1] = unpremultiply(from[1], a);
            to[2] = unpremultiply(from[2], a), to[3] = static_cast<uint8_t>(a);
        }
    }
}

uint8_t* heldRow(BitmapObject& bitmap, int32_t y) {
    return bitmap.held + ptrdiff_t(y) * bitmap.heldStride;
}

uint8_t* shadowRow(cairo_surface_t* shadow, int32_t y) {
    return cairo_image_surface_get_data(shadow) + ptrdiff_t(y) * cairo_image_surface_get_stride(shadow);
}

cairo_surface_t* newShadow(int32_t width, int32_t height) {
    cairo_surface_t* shadow = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(shadow) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(shadow);
        return nullptr;
    }
    return shadow;
}

// Before the bitmap's own pixels are written directly (lock write-back, copies).
void beginHeldWrite(BitmapObject& bitmap) {
    bitmap.syncHeld();
    if (bitmap.shadow) cairo_surface_flush(bitmap.shadow);
}

void endHeldWrite(BitmapObject& bitmap) {
    if (bitmap.sharesShadow())
        cairo_surface_mark_dirty(bitmap.shadow);
    else
        bitmap.shadowCurrent = false;
}

GpStatus finishMade(BitmapObject* bitmap, GpBitmap** out) {
    if (!bitmap) return OutOfMemory;
    registerObject(bitmap, Kind::Bitmap);
    *out = bitmap;
    return Ok;
}

struct AttributesObject : GpImageAttributes {
    bool enabled = false;
    ColorMatrix matrix;
};

bool alphaOnly(const ColorMatrix& m) {
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            if (r == 3 && c == 3) continue;
            float identity = (r == c) ? 1.0f : 0.0f;
            if (m.m[r][c] != identity) return false;
        }
    return true;
}

// The source rectangle's pixels through a colour matrix, premultiplied (a new surface).
cairo_surface_t* applyColourMatrix(cairo_surface_t* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                   const ColorMatrix& m) {
    cairo_surface_t* out = newShadow(sw, sh);
    if (!out) return nullptr;
    cairo_surface_flush(source);
    for (int32_t y = 0; y < sh; ++y) {
        const uint8_t* from = shadowRow(source, sy + y) + size_t(sx) * 4;
        uint8_t* to = shadowRow(out, y);
        for (int32_t x = 0; x < sw; ++x, from += 4, to += 4) {
            uint32_t a = from[3];
            double in[5] = {unpremultiply(from[2], a) / 255.0, unpremultiply(from[1], a) / 255.0,
                            unpremultiply(from[0], a) / 255.0, a / 255.0, 1.0};
            double result[4];
            for (int c = 0; c < 4; ++c) {
                double v = 0;
                for (int r = 0; r < 5; ++r) v += in[r] * m.m[r][c];
                result[c] = std::clamp(v, 0.0, 1.0);
            }
            uint32_t na = static_cast<uint32_t>(std::lround(result[3] * 255));
            to[2] = premultiply(static_cast<uint32_t>(std::lround(result[0] * 255)), na);
            to[1] = premultiply(static_cast<uint32_t>(std::lround(result[1] * 255)), na);
            to[0] = premultiply(static_cast<uint32_t>(std::lround(result[2] * 255)), na);
            to[3] = static_cast<uint8_t>(na);
        }
    }
    cairo_surface_mark_dirty(out);
    return out;
}

// A copy of a shadow's rectangle (drawing a bitmap onto itself).
cairo_surface_t* copyRect(cairo_surface_t* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    cairo_surface_t* out = newShadow(sw, sh);
    if (!out) return nullptr;
    cairo_surface_flush(source);
    for (int32_t y = 0; y < sh; ++y)
        std::memcpy(shadowRow(out, y), shadowRow(source, sy + y) + size_t(sx) * 4, size_t(sw) * 4);
    cairo_surface_mark_dirty(out);
    return out;
}

GpStatus drawImage(GpGraphics* handle, GpImage* image, double dx, double dy, double dw, double dh, int32_t sx,
                   int32_t sy, int32_t sw, int32_t sh, const GpImageAttributes* attributesHandle) {
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* graphics = lookup<GraphicsObject>(handle, Kind::Graphics);
    BitmapObject* bitmap = lookup<BitmapObject>(image, Kind::Bitmap);
    if (!graphics || !bitmap) return InvalidParameter;
    const AttributesObject* attributes = nullptr;
    if (attributesHandle) {
        attributes = lookup<AttributesObject>(attributesHandle, Kind::Attributes);
        if (!attributes) return InvalidParameter;
    }
    GpStatus status = checkGraphics(graphics);
    if (status != Ok) return status;
    if (bitmap->locked) return WrongState;
    if (sw <= 0 || sh <= 0 || dw == 0 || dh == 0) return Ok;
    // Only the part of the source inside the bitmap draws, onto the matching part of the
    // destination.
    int64_t cx0 = std::max<int64_t>(sx, 0), cy0 = std::max<int64_t>(sy, 0);
    int64_t cx1 = std::min<int64_t>(int64_t(sx) + sw, bitmap->width);
    int64_t cy1 = std::min<int64_t>(int64_t(sy) + sh, bitmap->height);
    if (cx0 >= cx1 || cy0 >= cy1) return Ok;
    double scaleX = dw / sw, scaleY = dh / sh;
    double clipX = dx + (cx0 - sx) * scaleX, clipY = dy + (cy0 - sy) * scaleY;
    double clipW = (cx1 - cx0) * scaleX, clipH = (cy1 - cy0) * scaleY;

    cairo_surface_t* source = bitmap->currentShadow();
    if (!source) return OutOfMemory;
    int32_t originX = 0, originY = 0;
    cairo_surface_t* temporary = nullptr;
    bool matrixAlpha = attributes && attributes->enabled;
    double alpha = 1.0;
    if (matrixAlpha && alphaOnly(attributes->matrix)) {
        alpha = std::clamp<double>(attributes->matrix.m[3][3], 0.0, 1.0);
        matrixAlpha = false;
    }
    if (matrixAlpha) {
        temporary = applyColourMatrix(source, int32_t(cx0), int32_t(cy0), int32_t(cx1 - cx0),
                                      int32_t(cy1 - cy0), attributes->matrix);
    } else if (graphics->bitmap == bitmap) {
        temporary = copyRect(source, int32_t(cx0), int32_t(cy0), int32_t(cx1 - cx0), int32_t(cy1 - cy0));
    }
    if (matrixAlpha || graphics->bitmap == bitmap) {
        if (!temporary) return OutOfMemory;
        source = temporary;
        originX = int32_t(cx0);
        originY = int32_t(cy0);
    }

    double device[4];
    deviceBounds(*graphics, clipX, clipY, clipX + clipW, clipY + clipH, 0, device);
    {
        Canvas canvas(graphics, device);
        if (cairo_t* cr = canvas.context()) {
            canvas.setImageTransform();
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
            cairo_matrix_t m;
            cairo_matrix_init_translate(&m, sx - originX, sy - originY);
            cairo_matrix_scale(&m, 1.0 / scaleX, 1.0 / scaleY);
            cairo_matrix_translate(&m, -dx, -dy);
            cairo_pattern_set_matrix(pattern, &m);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_matrix_t ctm;
            cairo_get_matrix(cr, &ctm);
            bool exact = scaleX == 1 && scaleY == 1 && ctm.xx == 1 && ctm.yy == 1 && ctm.xy == 0 &&
                         ctm.yx == 0 && ctm.x0 + dx == std::floor(ctm.x0 + dx) &&
                         ctm.y0 + dy == std::floor(ctm.y0 + dy);
            cairo_filter_t filter = CAIRO_FILTER_BILINEAR;
            InterpolationMode mode = graphics->state.interpolation;
            if (exact || mode == InterpolationModeNearestNeighbor)
                filter = CAIRO_FILTER_NEAREST;
            else if (mode == InterpolationModeHighQuality || mode == InterpolationModeBicubic ||
                     mode == InterpolationModeHighQualityBicubic ||
                     mode == InterpolationModeHighQualityBilinear)
                filter = CAIRO_FILTER_GOOD;
            cairo_pattern_set_filter(pattern, filter);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_rectangle(cr, core::clampCoordinate(clipX), core::clampCoordinate(clipY),
                            core::clampCoordinate(clipW), core::clampCoordinate(clipH));
            cairo_clip(cr);
            cairo_set_source(cr, pattern);
            if (alpha < 1.0)
                cairo_paint_with_alpha(cr, alpha);
            else
                cairo_paint(cr);
            cairo_pattern_destroy(pattern);
        }
    }
    if (temporary) cairo_surface_destroy(temporary);
    return Ok;
}

BitmapObject* bitmapOf(GpImage* image) {
    return lookup<BitmapObject>(image, Kind::Bitmap);
}

} // namespace

bool isKnownFormat(PixelFormat format) {
    return format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB || format == PixelFormat32bppRGB;
}

bool sizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= core::kMaxSurfaceSide && height <= core::kMaxSurfaceSide &&
           width * height <= core::kMaxSurfacePixels;
}

void convertPixels(const uint8_t* from, PixelFormat fromFormat, uint8_t* to, PixelFormat toFormat,
                   int32_t count) {
    if (fromFormat == toFormat && toFormat != PixelFormat32bppRGB) {
        std::memmove(to, from, size_t(count) * 4);
        return;
    }
    for (int32_t i = 0; i < count; ++i, from += 4, to += 4) {
        uint32_t a = fromFormat == PixelFormat32bppRGB ? 255 : from[3];
        uint8_t c[3] = {from[0], from[1], from[2]};
        if (fromFormat == PixelFormat32bppPARGB)
            for (auto& v : c) v = unpremultiply(v, a);
        if (toFormat == PixelFormat32bppRGB) a = 255;
        if (toFormat == PixelFormat32bppPARGB)
            for (auto& v : c) v = premultiply(v, a);
        to[0] = c[0], to[1] = c[1], to[2] = c[2], to[3] = static_cast<uint8_t>(a);
    }
}

BitmapObject::~BitmapObject() {
    for (GraphicsObject* g : graphics) g->bitmap = nullptr;
    if (pending) freePendingSave(pending);
    if (shadow) cairo_surface_destroy(shadow);
}

cairo_surface_t* BitmapObject::currentShadow() {
    if (!shadow) {
        shadow = newShadow(width, height);
        if (!shadow) return nullptr;
        shadowCurrent = false;
    }
    if (sharesShadow()) return shadow;
    if (!shadowCurrent || external) {
        cairo_surface_flush(shadow);
        for (int32_t y = 0; y < height; ++y)
            heldToShadow(heldRow(*this, y), format, shadowRow(shadow, y), width);
        cairo_surface_mark_dirty(shadow);
        shadowCurrent = true;
    }
    return shadow;
}

void BitmapObject::syncHeld() {
    if (shadow) cairo_surface_flush(shadow);
    if (heldCurrent || sharesShadow()) {
        heldCurrent = true;
        return;
    }
    int32_t x0 = dirtyAll ? 0 : dirty[0], y0 = dirtyAll ? 0 : dirty[1];
    int32_t x1 = dirtyAll ? width : dirty[2], y1 = dirtyAll ? height : dirty[3];
    for (int32_t y = y0; y < y1; ++y)
        shadowToHeld(shadowRow(shadow, y) + size_t(x0) * 4, heldRow(*this, y) + size_t(x0) * 4, format,
                     x1 - x0);
    heldCurrent = true;
    dirtyAll = false;
    std::fill(dirty, dirty + 4, 0);
}

void BitmapObject::shadowChanged(const RECT* box) {
    if (sharesShadow()) return;
    RECT area = box ? *box : RECT{0, 0, width, height};
    area.left = std::clamp<LONG>(area.left, 0, width);
    area.right = std::clamp<LONG>(area.right, 0, width);
    area.top = std::clamp<LONG>(area.top, 0, height);
    area.bottom = std::clamp<LONG>(area.bottom, 0, height);
    if (area.left >= area.right || area.top >= area.bottom) return;
    if (heldCurrent) {
        dirty[0] = area.left, dirty[1] = area.top, dirty[2] = area.right, dirty[3] = area.bottom;
    } else {
        dirty[0] = std::min<int32_t>(dirty[0], area.left);
        dirty[1] = std::min<int32_t>(dirty[1], area.top);
        dirty[2] = std::max<int32_t>(dirty[2], area.right);
        dirty[3] = std::max<int32_t>(dirty[3], area.bottom);
    }
    heldCurrent = false;
    if (external) syncHeld();
}

BitmapObject* makeBitmap(int32_t width, int32_t height, PixelFormat format) {
    if (!sizeAllowed(width, height) || !isKnownFormat(format)) return nullptr;
    auto* bitmap = new (std::nothrow) BitmapObject;
    if (!bitmap) return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->format = format;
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
    try {
        bitmap->ownHeld.assign(size_t(width) * size_t(height) * 4, 0);
    } catch (...) {
        delete bitmap;
        return nullptr;
    }
    bitmap->held = bitmap->ownHeld.data();
    bitmap->heldStride = width * 4;
    return bitmap;
}

BitmapObject* bitmapFromDecoded(const uint8_t* pixels, int32_t width, int32_t height, bool hasAlpha,
                                double dpiX, double dpiY) {
    PixelFormat format = hasAlpha ? PixelFormat32bppARGB : PixelFormat32bppRGB;
    BitmapObject* bitmap = makeBitmap(width, height, format);
    if (!bitmap) return nullptr;
    for (int32_t y = 0; y < height; ++y)
        convertPixels(pixels + size_t(y) * size_t(width) * 4, PixelFormat32bppARGB, heldRow(*bitmap, y),
                      format, width);
    bitmap->dpiX = dpiX > 0 ? REAL(dpiX) : 96;
    bitmap->dpiY = dpiY > 0 ? REAL(dpiY) : 96;
    return bitmap;
}

GpStatus decodeToBitmap(const uint8_t* data, size_t size, GpBitmap** out) {
    *out = nullptr;
    const core::ImageCodec* codec = core::findDecoder(data, size);
    if (!codec || !codec->decode) return UnknownImageFormat;
    core::DecodedImage image;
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
    if (!scan0) return finishMade(makeBitmap(width, height, format), out);
    if (std::abs(int64_t(stride)) < int64_t(width) * 4 || stride % 4 != 0) return InvalidParameter;
    auto* bitmap = new (std::nothrow) BitmapObject;
    if (!bitmap) return OutOfMemory;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->format = format;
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
    bool opaque = !anyTranslucent && !(anyOpaque && anyClear);
    PixelFormat format = opaque ? PixelFormat32bppRGB : PixelFormat32bppPARGB;
    BitmapObject* bitmap = makeBitmap(width, height, format);
    if (!bitmap) return OutOfMemory;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + ptrdiff_t(y) * stride;
        uint8_t* to = bitmap->held + ptrdiff_t(y) * bitmap->heldStride;
        std::memcpy(to, row, size_t(width) * 4);
        if (opaque)
            for (int32_t x = 0; x < width; ++x) to[x * 4 + 3] = 255;
    }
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
    if (!entry || entry->end < entry->begin) return InvalidParameter;
    return decodeToBitmap(entry->begin, size_t(entry->end - entry->begin), out);
}

GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* handle, HBITMAP* out, ARGB background) {
    record("GdipCreateHBITMAPFromBitmap", static_cast<GpImage*>(handle), Colour{background});
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(static_cast<GpImage*>(handle), Kind::Bitmap);
    if (!bitmap || !out) return InvalidParameter;
    *out = nullptr;
    if (bitmap->locked) return WrongState;
    cairo_surface_t* shadow = bitmap->currentShadow();
    if (!shadow) return OutOfMemory;
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bitmap->width;
    info.bmiHeader.biHeight = -bitmap->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP result = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!result || !bits) {
        if (result) DeleteObject(result);
        return Win32Error;
    }
    uint32_t ba = background >> 24;
    uint8_t bg[4] = {premultiply(background & 0xFF, ba), premultiply((background >> 8) & 0xFF, ba),
                     premultiply((background >> 16) & 0xFF, ba), static_cast<uint8_t>(ba)};
    cairo_surface_flush(shadow);
    core::Surface* target = core::surfaceOfBitmap(result);
    int32_t stride = target && core::surfaceStride(target) ? core::surfaceStride(target) : bitmap->width * 4;
    for (int32_t y = 0; y < bitmap->height; ++y) {
        const uint8_t* from = shadowRow(shadow, y);
        uint8_t* to = static_cast<uint8_t*>(bits) + ptrdiff_t(y) * stride;
        for (int32_t x = 0; x < bitmap->width * 4; x += 4) {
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
    source->syncHeld();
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
    Rect shown = rect ? *rect : Rect{};
    record("GdipBitmapLockBits", static_cast<GpImage*>(handle), rect ? shown.X : 0, rect ? shown.Y : 0,
           rect ? shown.Width : 0, rect ? shown.Height : 0, flags, format);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(static_cast<GpImage*>(handle), Kind::Bitmap);
    if (!bitmap || !locked) return InvalidParameter;
    if (bitmap->locked) return WrongState;
    if (flags & ImageLockModeUserInputBuf) return NotImplemented;
    if (!(flags & (ImageLockModeRead | ImageLockModeWrite)) || (flags & ~7u) || !isKnownFormat(format))
        return InvalidParameter;
    Rect area = rect ? *rect : Rect{0, 0, bitmap->width, bitmap->height};
    if (area.Width <= 0 || area.Height <= 0 || area.X < 0 || area.Y < 0 ||
        int64_t(area.X) + area.Width > bitmap->width || int64_t(area.Y) + area.Height > bitmap->height)
        return InvalidParameter;
    try {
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
    bitmap->locked = true;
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
    if (locked->Scan0 != bitmap->lockBuffer.data()) return InvalidParameter;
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
    std::vector<uint8_t>().swap(bitmap->lockBuffer);
    locked->Scan0 = nullptr;
    return Ok;
}

GpStatus GdipBitmapSetResolution(GpBitmap* handle, REAL dpiX, REAL dpiY) {
    record("GdipBitmapSetResolution", static_cast<GpImage*>(handle), dpiX, dpiY);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = lookup<BitmapObject>(static_cast<GpImage*>(handle), Kind::Bitmap);
    if (!bitmap || !(dpiX > 0) || !(dpiY > 0) || !std::isfinite(dpiX) || !std::isfinite(dpiY))
        return InvalidParameter;
    bitmap->dpiX = dpiX;
    bitmap->dpiY = dpiY;
    return Ok;
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
    record("GdipGetImageWidth", image);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = bitmapOf(image);
    if (!bitmap || !width) return InvalidParameter;
    *width = UINT(bitmap->width);
    return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
    record("GdipGetImageHeight", image);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = bitmapOf(image);
    if (!bitmap || !height) return InvalidParameter;
    *height = UINT(bitmap->height);
    return Ok;
}

GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* dpi) {
    record("GdipGetImageHorizontalResolution", image);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = bitmapOf(image);
    if (!bitmap || !dpi) return InvalidParameter;
    *dpi = bitmap->dpiX;
    return Ok;
}

GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* dpi) {
    record("GdipGetImageVerticalResolution", image);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = bitmapOf(image);
    if (!bitmap || !dpi) return InvalidParameter;
    *dpi = bitmap->dpiY;
    return Ok;
}

GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
    record("GdipGetImagePixelFormat", image);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = bitmapOf(image);
    if (!bitmap || !format) return InvalidParameter;
    *format = bitmap->format;
    return Ok;
}

GpStatus GdipDisposeImage(GpImage* image) {
    record("GdipDisposeImage", image);
    if (!running()) return GdiplusNotInitialized;
    BitmapObject* bitmap = bitmapOf(image);
    if (!bitmap) return InvalidParameter;
    removeObject(bitmap);
    delete bitmap;
    return Ok;
}

GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
    record("GdipDrawImageI", graphics, image, x, y);
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* g = lookup<GraphicsObject>(graphics, Kind::Graphics);
    BitmapObject* bitmap = bitmapOf(image);
    if (!g || !bitmap) return InvalidParameter;
    // The image keeps its physical size: its resolution against the graphics'.
    return drawImage(graphics, image, x, y, bitmap->width * double(g->dpi) / bitmap->dpiX,
                     bitmap->height * double(g->dpi) / bitmap->dpiY, 0, 0, bitmap->width, bitmap->height,
                     nullptr);
}

GpStatus GdipDrawImagePointRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT srcX, INT srcY,
                                 INT srcWidth, INT srcHeight, Unit srcUnit) {
    record("GdipDrawImagePointRectI", graphics, image, x, y, srcX, srcY, srcWidth, srcHeight, srcUnit);
    if (!running()) return GdiplusNotInitialized;
    GraphicsObject* g = lookup<GraphicsObject>(graphics, Kind::Graphics);
    BitmapObject* bitmap = bitmapOf(image);
    if (!g || !bitmap) return InvalidParameter;
    if (srcUnit != UnitPixel) return NotImplemented;
    return drawImage(graphics, image, x, y, srcWidth * double(g->dpi) / bitmap->dpiX,
                     srcHeight * double(g->dpi) / bitmap->dpiY, srcX, srcY, srcWidth, srcHeight, nullptr);
}

GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY, INT dstWidth,
                                INT dstHeight, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                                const GpImageAttributes* attributes, DrawImageAbort callback,
                                void* callbackData) {
    record("GdipDrawImageRectRectI", graphics, image, dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth,
           srcHeight, srcUnit, attributes);
    (void)callback;
    (void)callbackData;
    if (!running()) return GdiplusNotInitialized;
    if (srcUnit != UnitPixel)
        return lookup<GraphicsObject>(graphics, Kind::Graphics) ? NotImplemented : InvalidParameter;
    return drawImage(graphics, image, dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight,
                     attributes);
}

GpStatus GdipCreateImageAttributes(GpImageAttributes** out) {
    record("GdipCreateImageAttributes");
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    auto* attributes = new (std::nothrow) AttributesObject;
    *out = attributes;
    if (!attributes) return OutOfMemory;
    registerObject(attributes, Kind::Attributes);
    return Ok;
}

GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* handle, ColorAdjustType type, BOOL enable,
                                           const ColorMatrix* colours, const ColorMatrix* greys,
                                           ColorMatrixFlags flags) {
    if (recording()) {
        std::string values;
        for (int r = 0; colours && r < 5; ++r)
            for (int c = 0; c < 5; ++c) {
                if (!values.empty()) values += ',';
                put(values, colours->m[r][c]);
            }
        record("GdipSetImageAttributesColorMatrix", handle, type, static_cast<int>(enable),
               colours ? values.c_str() : "0", greys ? "greys" : "0", flags);
    }
    if (!running()) return GdiplusNotInitialized;
    auto* attributes = lookup<AttributesObject>(handle, Kind::Attributes);
    if (!attributes || type < ColorAdjustTypeDefault || type > ColorAdjustTypeText ||
        flags < ColorMatrixFlagsDefault || flags > ColorMatrixFlagsAltGray || (enable && !colours))
        return InvalidParameter;
    if (type != ColorAdjustTypeDefault && type != ColorAdjustTypeBitmap)
        return Ok; // adjusts brushes, pens and text, which images never use
    attributes->enabled = enable != 0;
    if (enable) attributes->matrix = *colours;
    return Ok;
}

GpStatus GdipDisposeImageAttributes(GpImageAttributes* handle) {
    record("GdipDisposeImageAttributes", handle);
    if (!running()) return GdiplusNotInitialized;
    auto* attributes = lookup<AttributesObject>(handle, Kind::Attributes);
    if (!attributes) return InvalidParameter;
    removeObject(attributes);
    delete attributes;
    return Ok;
}

} // namespace win32
