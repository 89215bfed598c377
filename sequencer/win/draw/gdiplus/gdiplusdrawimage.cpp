// Drawing images on a graphics in the GDI+-shaped stand-in: 1:1, stretched, from a part of the
// source, onto the bitmap itself, and through image attributes (an alpha scale, or any colour
// matrix on straight pixels).
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/draw/gdiplus/gdiplusobjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace win32::gdip {
namespace {

// Starts disabled with an all-zero matrix, which drawImage ignores until a matrix is set and
// enabled.
struct AttributesObject : GpImageAttributes {
    bool enabled = false;
    ColorMatrix matrix;
};

// True when every entry but m[3][3] matches the identity. Such a matrix only scales alpha, so
// drawImage can paint with a constant alpha and skip the pixel pass. The comparison is exact:
// 0.999 on the diagonal already sends the image through applyColourMatrix.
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
    // The rectangle must already lie inside the source, since the rows below are read without
    // bounds checks; drawImage clips it before calling. The caller owns the returned surface.
    cairo_surface_t* out = newShadow(sw, sh);
    if (!out) return nullptr;
    // Cairo needs a flush before its pixels are read directly, and mark_dirty after they are
    // written directly, or it may work with stale contents.
    cairo_surface_flush(source);
    for (int32_t y = 0; y < sh; ++y) {
        const uint8_t* from = shadowRow(source, sy + y) + size_t(sx) * 4;
        uint8_t* to = shadowRow(out, y);
        for (int32_t x = 0; x < sw; ++x, from += 4, to += 4) {
            uint32_t a = from[3];
            // Bytes lie as blue, green, red, alpha, while the matrix wants red first and straight
            // colours, hence the swapped indices and the division by alpha. The constant 1.0 makes
            // row 4 an offset added to each channel.
            double in[5] = {unpremultiply(from[2], a) / 255.0, unpremultiply(from[1], a) / 255.0,
                            unpremultiply(from[0], a) / 255.0, a / 255.0, 1.0};
            double result[4];
            for (int c = 0; c < 4; ++c) {
                double v = 0;
                // With red 0.25, an identity matrix and m[4][0] = 0.5, the sum is 0.75, stored as
                // 191 at full alpha. Column 4 is never read, because the result has only four
                // channels.
                for (int r = 0; r < 5; ++r) v += in[r] * m.m[r][c];
                result[c] = std::clamp(v, 0.0, 1.0);
            }
            // The new alpha comes first because the colours are premultiplied by it and not by the
            // old one.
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
    // Takes only the part to be drawn, so the copy's pixel (0, 0) is the source's (sx, sy);
    // drawImage makes up for that with its origin. The rectangle must lie inside the source, and
    // the caller destroys the copy.
    cairo_surface_t* out = newShadow(sw, sh);
    if (!out) return nullptr;
    cairo_surface_flush(source);
    for (int32_t y = 0; y < sh; ++y)
        std::memcpy(shadowRow(out, y), shadowRow(source, sy + y) + size_t(sx) * 4, size_t(sw) * 4);
    cairo_surface_mark_dirty(out);
    return out;
}

// Shared by all the draw calls: checks the handles, clips the source to the bitmap, picks the
// surface to read (the shadow itself, a recoloured one or a copy) and paints it through a pattern
// matrix. Destination values are in the graphics' coordinates, source values in bitmap pixels.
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
    // Reported before the empty-size test, so even a draw of nothing answers WrongState on a
    // locked bitmap.
    if (bitmap->locked) return WrongState;
    // Zero sizes would divide by zero, either in the scale below or in its inverse in the pattern
    // matrix.
    if (sw <= 0 || sh <= 0 || dw == 0 || dh == 0) return Ok;
    // Only the part of the source inside the bitmap draws, onto the matching part of the
    // destination.
    int64_t cx0 = std::max<int64_t>(sx, 0), cy0 = std::max<int64_t>(sy, 0);
    // Added in 64 bits, since sx + sw can exceed the 32-bit range.
    int64_t cx1 = std::min<int64_t>(int64_t(sx) + sw, bitmap->width);
    int64_t cy1 = std::min<int64_t>(int64_t(sy) + sh, bitmap->height);
    if (cx0 >= cx1 || cy0 >= cy1) return Ok;
    // The scale comes from the whole requested rectangle, not the clipped one, so clipping does
    // not stretch the rest. With sx = -10, sw = 20, dx = 50, dw = 40 and a bitmap 100 wide, the
    // scale is 2, source columns 0 to 10 remain, and they land at 70 with width 20.
    double scaleX = dw / sw, scaleY = dh / sh;
    double clipX = dx + (cx0 - sx) * scaleX, clipY = dy + (cy0 - sy) * scaleY;
    double clipW = (cx1 - cx0) * scaleX, clipH = (cy1 - cy0) * scaleY;

    cairo_surface_t* source = bitmap->currentShadow();
    if (!source) return OutOfMemory;
    int32_t originX = 0, originY = 0;
    cairo_surface_t* temporary = nullptr;
    // From here on this flag means that the pixels must go through the full matrix; the alpha-only
    // case clears it again.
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
        // Painting a surface from itself would read pixels already overwritten, so the part is
        // copied first. The matrix branch needs no extra copy, as its result is a new surface
        // anyway.
        temporary = copyRect(source, int32_t(cx0), int32_t(cy0), int32_t(cx1 - cx0), int32_t(cy1 - cy0));
    }
    if (matrixAlpha || graphics->bitmap == bitmap) {
        if (!temporary) return OutOfMemory;
        source = temporary;
        // The temporary surface starts at the clipped corner, so the pattern matrix has to
        // subtract that corner.
        originX = int32_t(cx0);
        originY = int32_t(cy0);
    }

    double device[4];
    deviceBounds(*graphics, clipX, clipY, clipX + clipW, clipY + clipH, 0, device);
    {
        Canvas canvas(graphics, device);
        // Without a context nothing is drawn, the temporary surface is still freed and the call
        // answers Ok.
        if (cairo_t* cr = canvas.context()) {
            canvas.setImageTransform();
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
            cairo_matrix_t m;
            // A pattern matrix maps from destination to source, and cairo applies the last call
            // first: subtract dx, divide by the scale, add sx - originX. In the example above, x =
            // 70 gives 20, then 10, then source column 0.
            cairo_matrix_init_translate(&m, sx - originX, sy - originY);
            cairo_matrix_scale(&m, 1.0 / scaleX, 1.0 / scaleY);
            cairo_matrix_translate(&m, -dx, -dy);
            cairo_pattern_set_matrix(pattern, &m);
            // Filters that sample beyond the surface's edge get the edge pixel again instead of
            // transparency, so the borders of a stretched image do not fade.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_matrix_t ctm;
            // Has to be read after setImageTransform, since the test below is about the transform
            // the image is drawn with.
            cairo_get_matrix(cr, &ctm);
            // An unscaled image landing on whole device pixels is copied one to one with the
            // nearest filter, whatever the interpolation mode. A fractional position such as 10.5
            // fails the floor test and is filtered.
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
            // Set before the clip so that its edges are hard: a pixel is either painted fully or
            // left alone.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_rectangle(cr, core::clampCoordinate(clipX), core::clampCoordinate(clipY),
                            core::clampCoordinate(clipW), core::clampCoordinate(clipH));
            cairo_clip(cr);
            // The source is set after the transform is in place, because cairo ties the pattern to
            // the transform current at this call.
            cairo_set_source(cr, pattern);
            if (alpha < 1.0)
                cairo_paint_with_alpha(cr, alpha);
            else
                cairo_paint(cr);
            cairo_pattern_destroy(pattern);
        }
    }
    // Frees the recoloured surface or the copy; the bitmap's own shadow is never destroyed here.
    if (temporary) cairo_surface_destroy(temporary);
    return Ok;
}

} // namespace
} // namespace win32::gdip

namespace win32 {

using namespace gdip;

GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
    record("GdipDrawImageI", graphics, image, x, y);
    if (!running()) return GdiplusNotInitialized;
    // The lookups happen here as well as in drawImage because the size computation needs the
    // resolutions. A 100 pixel wide image of 96 dpi on a graphics of 192 dpi is drawn 200 wide.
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
    // Comes after the handle checks, so a bad handle with a bad unit answers InvalidParameter.
    if (srcUnit != UnitPixel) return NotImplemented;
    // Sized by resolution as in GdipDrawImageI, but from the requested part. A part reaching
    // outside the bitmap keeps this scale, and drawImage cuts it.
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
    // The graphics is looked up only to choose the answer: a bad handle outranks the unsupported
    // unit. The image is not checked on this path.
    if (srcUnit != UnitPixel)
        return lookup<GraphicsObject>(graphics, Kind::Graphics) ? NotImplemented : InvalidParameter;
    // The destination size is taken as given, so the resolutions of image and graphics play no
    // part.
    return drawImage(graphics, image, dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight,
                     attributes);
}

GpStatus GdipCreateImageAttributes(GpImageAttributes** out) {
    record("GdipCreateImageAttributes");
    if (!running()) return GdiplusNotInitialized;
    if (!out) return InvalidParameter;
    AttributesObject* attributes = newObject<AttributesObject>(out, Kind::Attributes);
    if (!attributes) return OutOfMemory;
    return Ok;
}

GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* handle, ColorAdjustType type, BOOL enable,
                                           const ColorMatrix* colours, const ColorMatrix* greys,
                                           ColorMatrixFlags flags) {
    // The text of the values is built only while the recorder is on. A given matrix is listed row
    // by row as 25 values separated by commas; a null one is recorded as 0, and the loop condition
    // keeps it from being read.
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
    // Switching off works without a matrix; switching on needs one. The flags are checked for
    // their range but do not change how the matrix is applied.
    if (!attributes || type < ColorAdjustTypeDefault || type > ColorAdjustTypeText ||
        flags < ColorMatrixFlagsDefault || flags > ColorMatrixFlagsAltGray || (enable && !colours))
        return InvalidParameter;
    if (type != ColorAdjustTypeDefault && type != ColorAdjustTypeBitmap)
        return Ok; // adjusts brushes, pens and text, which images never use
    // Switching off leaves the stored matrix in place but unused. Switching on copies the caller's
    // matrix, which need not outlive the call.
    attributes->enabled = enable != 0;
    if (enable) attributes->matrix = *colours;
    return Ok;
}

GpStatus GdipDisposeImageAttributes(GpImageAttributes* handle) {
    record("GdipDisposeImageAttributes", handle);
    return deleteObject<AttributesObject>(handle, Kind::Attributes);
}

} // namespace win32
