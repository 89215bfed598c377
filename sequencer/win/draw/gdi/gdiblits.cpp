// Fills and blits. FillRect writes its colour into the colour bytes of [left, right) x [top,
// bottom) (through the mask path under a transform other than a whole-pixel translation).
// BitBlt, StretchBlt and AlphaBlend are one Cairo paint of the source onto the destination:
// SOURCE for the copies (all four bytes), OVER with the constant alpha for AlphaBlend, the
// nearest pixel unless a stretch in HALFTONE mode filters bilinearly. A source that is the
// screen DC is read from the screen through the seam.
#include "sequencer/win/draw/gdi/gdidraw.h"

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/draw/gdi/gdiraster.h"
#include "sequencer/win/plat/desktop.h"

#include <cairo/cairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace win32 {

namespace {

// A system colour without a recorder line of its own.
COLORREF systemColour(int index) {
    const bool was = core::callRecording();
    core::setCallRecording(false);
    const COLORREF colour = GetSysColor(index);
    core::setCallRecording(was);
    return colour;
}

bool brushColour(HBRUSH brush, COLORREF& colour, bool& none) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
    if (value >= 1 && value <= uintptr_t(COLOR_MENUBAR) + 1) {
        colour = systemColour(int(value - 1));
        none = false;
        return true;
    }
    return core::brushColourOf(brush, &colour, &none);
}

// Where a blit reads: a Cairo surface (borrowed or owned), its size, and the source point of the
// blit in its pixels.
struct Source {
    cairo_surface_t* surface = nullptr;
    bool owned = false;
    int width = 0;
    int height = 0;
    int64_t x = 0;
    int64_t y = 0;
    ~Source() {
        if (owned && surface) cairo_surface_destroy(surface);
    }
};

// A copy of a box of a surface into a new image (for a source that is the destination too, or
// a window): width x height from (left, top) of from.
cairo_surface_t* copyOf(cairo_surface_t* from, cairo_format_t format, int left, int top, int width,
                        int height) {
    cairo_surface_t* copy = cairo_image_surface_create(format, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from, -left, -top);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
}

// An image of width x height from (left, top) of an image surface: its own pixels where they
// are (the rows of the box with the source's stride), or a copy when the source is no image.
cairo_surface_t* partOf(cairo_surface_t* from, int left, int top, int width, int height) {
    const cairo_format_t format =
        cairo_image_surface_get_format(from) == CAIRO_FORMAT_RGB24 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    if (cairo_surface_get_type(from) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(from) == format) {
        cairo_surface_flush(from);
        unsigned char* data = cairo_image_surface_get_data(from);
        const int stride = cairo_image_surface_get_stride(from);
        if (data) {
            cairo_surface_t* view = cairo_image_surface_create_for_data(
                data + ptrdiff_t(top) * stride + ptrdiff_t(left) * 4, format, width, height, stride);
            if (cairo_surface_status(view) == CAIRO_STATUS_SUCCESS) return view;
            cairo_surface_destroy(view);
        }
    }
    return copyOf(from, format, left, top, width, height);
}

// The source of a blit, limited to its rectangle within the source's pixels: sets the source
// up so that source.x, source.y is the rectangle's first pixel inside the copy or surface.
// opaque: read through a view without alpha.
enum class Read { Ok, Nothing, Failed };
Read sourceOf(HDC dc, int64_t x, int64_t y, int64_t width, int64_t height, bool opaque,
              core::Surface* destination, Source& out) {
    const int64_t left = std::min(x, x + width), right = std::max(x, x + width);
    const int64_t top = std::min(y, y + height), bottom = std::max(y, y + height);
    if (core::isScreenDC(dc)) {
        // The screen's pixels of the rectangle (opaque ARGB); none outside the screen.
        if (right - left > core::kMaxSurfaceSide || bottom - top > core::kMaxSurfaceSide) return Read::Failed;
        const plat::Rect area{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
        const std::vector<uint32_t> pixels = plat::captureScreen(area);
        const int w = int(right - left), h = int(bottom - top);
        if (pixels.size() != size_t(w) * size_t(h)) return Read::Failed;
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            return Read::Failed;
        }
        cairo_surface_flush(image);
        uint8_t* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int row = 0; row < h; ++row)
            std::memcpy(data + ptrdiff_t(row) * stride, pixels.data() + size_t(row) * w, size_t(w) * 4);
        cairo_surface_mark_dirty(image);
        out.surface = image;
        out.owned = true;
        out.width = w;
        out.height = h;
        out.x = x - left;
        out.y = y - top;
        return Read::Ok;
    }
    core::Surface* surface = core::surfaceOfDC(dc);
    if (!surface) return Read::Failed;
    const POINT origin = core::originOfDC(dc);
    int dx = 0, dy = 0;
    if (core::DCDrawState* state = core::drawStateOfDC(dc)) gdi::wholeTranslation(*state, dx, dy);
    out.width = core::surfaceWidth(surface);
    out.height = core::surfaceHeight(surface);
    out.x = x + origin.x + dx;
    out.y = y + origin.y + dy;
    cairo_surface_t* pixels = core::surfaceTarget(surface);
    if (!pixels) return Read::Failed;
    uint8_t* memory = core::surfacePixels(surface);
    if (opaque && memory) {
        out.surface = cairo_image_surface_create_for_data(memory, CAIRO_FORMAT_RGB24, out.width, out.height,
                                                          core::surfaceStride(surface));
        out.owned = true;
    } else {
        out.surface = pixels;
    }
    if (surface == destination || core::surfaceWindow(surface)) {
        // Read before writing: a copy of the part of the rectangle inside the surface.
        const int64_t l = std::max<int64_t>(0, out.x + left - x), t = std::max<int64_t>(0, out.y + top - y);
        const int64_t r = std::min<int64_t>(out.width, out.x + right - x);
        const int64_t b = std::min<int64_t>(out.height, out.y + bottom - y);
        if (r <= l || b <= t) return Read::Nothing;
        cairo_surface_t* copy = copyOf(out.surface, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, int(l),
                                       int(t), int(r - l), int(b - t));
        if (out.owned) cairo_surface_destroy(out.surface);
        out.surface = copy;
        out.owned = true;
        out.x -= l;
        out.y -= t;
        out.width = int(r - l);
        out.height = int(b - t);
    }
    return Read::Ok;
}

enum class BlitKind { Copy, Blend };

// The common body of the blits: (x, y, width, height) of the destination DC gets (sourceX,
// sourceY, sourceWidth, sourceHeight) of the source DC.
bool blit(HDC dc, int x, int y, int width, int height, HDC sourceDC, int sourceX, int sourceY,
          int sourceWidth, int sourceHeight, BlitKind kind, double alpha, bool opaqueSource) {
    if (!core::drawStateOfDC(dc) || !core::surfaceOfDC(dc)) return false;
    if (!core::drawStateOfDC(sourceDC)) return false;
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return true;
    gdi::Target target;
    if (!gdi::targetOf(dc, target)) return true; // nothing inside the clip
    Source source;
    const Read read =
        sourceOf(sourceDC, sourceX, sourceY, sourceWidth, sourceHeight, opaqueSource, target.surface, source);
    if (read != Read::Ok) return read == Read::Nothing;
    // The source rectangle within the source's pixels, in source pixel coordinates.
    const int64_t srcLeft = std::max<int64_t>(0, std::min(source.x, source.x + sourceWidth));
    const int64_t srcTop = std::max<int64_t>(0, std::min(source.y, source.y + sourceHeight));
    const int64_t srcRight = std::min<int64_t>(source.width, std::max(source.x, source.x + sourceWidth));
    const int64_t srcBottom = std::min<int64_t>(source.height, std::max(source.y, source.y + sourceHeight));
    if (srcRight <= srcLeft || srcBottom <= srcTop) return true;
    // Those pixels in DC coordinates of the destination.
    const double scaleX = double(width) / sourceWidth, scaleY = double(height) / sourceHeight;
    const double u0 = x + (srcLeft - source.x) * scaleX, u1 = x + (srcRight - source.x) * scaleX;
    const double v0 = y + (srcTop - source.y) * scaleY, v1 = y + (srcBottom - source.y) * scaleY;
    const double left = std::min(u0, u1), right = std::max(u0, u1);
    const double top = std::min(v0, v1), bottom = std::max(v0, v1);
    RECT box;
    if (!gdi::surfaceBox(target, left, top, right, bottom, 0, box)) return true;

    // Onto a window only the pixels read go to the server: an image of just them, not a view
    // into the whole source (a back buffer the size of the screen for a small area).
    const bool toWindow = core::surfaceWindow(target.surface) != 0;
    cairo_surface_t* part =
        toWindow && !source.owned
            ? partOf(source.surface, int(srcLeft), int(srcTop), int(srcRight - srcLeft),
                     int(srcBottom - srcTop))
            : cairo_surface_create_for_rectangle(source.surface, double(srcLeft), double(srcTop),
                                                 double(srcRight - srcLeft), double(srcBottom - srcTop));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, double(source.x - srcLeft), double(source.y - srcTop));
    cairo_matrix_scale(&matrix, 1 / scaleX, 1 / scaleY);
    cairo_matrix_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(pattern, &matrix);
    const bool stretched = width != sourceWidth || height != sourceHeight;
    const bool halftone = stretched && target.state->stretchMode == HALFTONE;
    cairo_pattern_set_filter(pattern, halftone ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

    cairo_surface_t* destination = core::surfaceTarget(target.surface);
    if (!destination) {
        // The window went meanwhile.
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(part);
        return false;
    }
    cairo_t* cr = cairo_create(destination);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_clip(cr);
    cairo_translate(cr, target.origin.x, target.origin.y);
    const float* m = target.state->transform;
    cairo_matrix_t world;
    cairo_matrix_init(&world, m[0], m[1], m[2], m[3], m[4], m[5]);
    cairo_transform(cr, &world);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    if (kind == BlitKind::Copy) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_destroy(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(part);
    cairo_surface_flush(destination);
    core::addDrawnArea(dc, RECT{box.left - target.origin.x, box.top - target.origin.y,
                                box.right - target.origin.x, box.bottom - target.origin.y});
    return true;
}

} // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (gdi::recording()) {
        const RECT r = rect ? *rect : RECT{};
        const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
        gdi::record("FillRect",
                    {gdi::handle(dc), gdi::num(r.left), gdi::num(r.top), gdi::num(r.right),
                     gdi::num(r.bottom),
                     value <= uintptr_t(COLOR_MENUBAR) + 1 ? gdi::num(value) : gdi::handle(brush)});
    }
    COLORREF colour = 0;
    bool none = false;
    if (!rect || !core::drawStateOfDC(dc) || !brushColour(brush, colour, none)) return 0;
    if (!core::surfaceOfDC(dc)) return 0;
    if (none || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    gdi::Target target;
    if (!gdi::targetOf(dc, target)) return 1;
    RECT box;
    if (!gdi::surfaceBox(target, rect->left, rect->top, rect->right, rect->bottom, 0, box)) return 1;
    int dx = 0, dy = 0;
    if (!gdi::wholeTranslation(*target.state, dx, dy)) {
        const RECT r = *rect;
        gdi::drawThroughMask(target, box, colour, true, [&](cairo_t* cr) {
            cairo_rectangle(cr, r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
            cairo_fill(cr);
        });
        return 1;
    }
    gdi::PixelBox pixels;
    if (!gdi::beginPixels(target, box, pixels)) return 1;
    // Whole pixels at a time: the colour bytes change and the fourth byte stays as it was.
    uint8_t colourBytes[4] = {0, 0, 0, 0};
    gdi::putColour(colourBytes, colour);
    const uint8_t fourthByte[4] = {0, 0, 0, 0xFF};
    uint32_t bytes = 0, keep = 0;
    std::memcpy(&bytes, colourBytes, 4);
    std::memcpy(&keep, fourthByte, 4);
    const int width = box.right - box.left;
    for (int y = box.top; y < box.bottom; ++y) {
        uint8_t* row = pixels.at(box.left, y);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, row + ptrdiff_t(x) * 4, 4);
            pixel = (pixel & keep) | bytes;
            std::memcpy(row + ptrdiff_t(x) * 4, &pixel, 4);
        }
    }
    gdi::endPixels(target, pixels);
    return 1;
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    if (gdi::recording())
        gdi::record("BitBlt", {gdi::handle(dc), gdi::num(x), gdi::num(y), gdi::num(width), gdi::num(height),
                               gdi::handle(source), gdi::num(sourceX), gdi::num(sourceY), gdi::num(rop)});
    if (rop != SRCCOPY || width < 0 || height < 0) return 0;
    return blit(dc, x, y, width, height, source, sourceX, sourceY, width, height, BlitKind::Copy, 1, false)
               ? 1
               : 0;
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    if (gdi::recording())
        gdi::record("StretchBlt",
                    {gdi::handle(dc), gdi::num(x), gdi::num(y), gdi::num(width), gdi::num(height),
                     gdi::handle(source), gdi::num(sourceX), gdi::num(sourceY), gdi::num(sourceWidth),
                     gdi::num(sourceHeight), gdi::num(rop)});
    if (rop != SRCCOPY) return 0;
    return blit(dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, BlitKind::Copy,
                1, false)
               ? 1
               : 0;
}

int SetStretchBltMode(HDC dc, int mode) {
    if (gdi::recording()) gdi::record("SetStretchBltMode", {gdi::handle(dc), gdi::num(mode)});
    core::DCDrawState* state = core::drawStateOfDC(dc);
    if (!state || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    const int previous = state->stretchMode;
    state->stretchMode = mode;
    return previous;
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (gdi::recording()) gdi::record("SetBrushOrgEx", {gdi::handle(dc), gdi::num(x), gdi::num(y)});
    core::DCDrawState* state = core::drawStateOfDC(dc);
    if (!state) return 0;
    if (previous) *previous = state->brushOrigin;
    state->brushOrigin = POINT{x, y};
    return 1;
}

BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
    if (gdi::recording())
        gdi::record("AlphaBlend",
                    {gdi::handle(dc), gdi::num(x), gdi::num(y), gdi::num(width), gdi::num(height),
                     gdi::handle(source), gdi::num(sourceX), gdi::num(sourceY), gdi::num(sourceWidth),
                     gdi::num(sourceHeight), gdi::num(blend.BlendOp), gdi::num(blend.BlendFlags),
                     gdi::num(blend.SourceConstantAlpha), gdi::num(blend.AlphaFormat)});
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 || (blend.AlphaFormat & ~AC_SRC_ALPHA))
        return 0;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return 0;
    const bool opaqueSource = !(blend.AlphaFormat & AC_SRC_ALPHA);
    return blit(dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, BlitKind::Blend,
                blend.SourceConstantAlpha / 255.0, opaqueSource)
               ? 1
               : 0;
}

} // namespace win32
