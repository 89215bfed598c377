/*
 * Gives drawing calls direct access to the pixels behind a DC and blends a single colour into them
 * through an 8-bit coverage mask. A call resolves its DC with targetOf, turns its DC rectangle
 * into a surface box with surfaceBox and passes that box to drawThroughMask. There the caller's
 * build function paints the mask, beginPixels opens the target image, the blend writes the bytes,
 * and endPixels closes the image and notes the drawn area. One mask surface is shared between
 * calls, so takeMask must be paired with giveBackMask.
 */
#include "sequencer/win/draw/gdi/gdiraster.h"

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/surface.h"

#include <cairo/cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace win32::gdi {

// Lets a call skip building its argument strings when nothing is being recorded.
bool recording() {
    return core::callRecording();
}

void record(const char* name, std::initializer_list<std::string> args) {
    core::recordCall(name, args);
}

std::string num(long long value) {
    return std::to_string(value);
}

std::string handle(const void* value) {
    return core::handleName(value);
}

std::string colourArg(COLORREF colour) {
    char buffer[16];
    // Pure red prints as 0x0000FF, since red is the low byte; a value using all 32 bits takes ten
    // characters and still fits.
    std::snprintf(buffer, sizeof buffer, "0x%06X", unsigned(colour));
    return buffer;
}

bool targetOf(HDC dc, Target& out) {
    core::DCDrawState* state = core::drawStateOfDC(dc);
    core::Surface* surface = core::surfaceOfDC(dc);
    if (!state || !surface) return false;
    out.dc = dc;
    out.surface = surface;
    out.origin = core::originOfDC(dc);
    out.state = state;
    out.limit = RECT{0, 0, core::surfaceWidth(surface), core::surfaceHeight(surface)};
    // The clip is stored relative to the DC, so the origin moves it into the surface: a clip left
    // of 10 with origin 5 limits drawing to x >= 15. The sums are 64-bit because a clip edge near
    // the LONG range would overflow when the origin is added.
    if (state->hasClip) {
        const RECT& clip = state->clip;
        out.limit.left = std::max<int64_t>(out.limit.left, int64_t(clip.left) + out.origin.x);
        out.limit.top = std::max<int64_t>(out.limit.top, int64_t(clip.top) + out.origin.y);
        out.limit.right = std::min<int64_t>(out.limit.right, int64_t(clip.right) + out.origin.x);
        out.limit.bottom = std::min<int64_t>(out.limit.bottom, int64_t(clip.bottom) + out.origin.y);
    }
    return out.limit.left < out.limit.right && out.limit.top < out.limit.bottom;
}

bool wholeTranslation(const core::DCDrawState& state, int& dx, int& dy) {
    const float* m = state.transform;
    if (m[0] != 1 || m[1] != 0 || m[2] != 0 || m[3] != 1) return false;
    // A NaN offset fails here, because it compares unequal to itself; an infinite one passes and
    // is caught by the range test below, which also keeps the conversions to int in range.
    if (m[4] != std::trunc(m[4]) || m[5] != std::trunc(m[5])) return false;
    if (std::fabs(m[4]) > 1e9f || std::fabs(m[5]) > 1e9f) return false;
    dx = int(m[4]);
    dy = int(m[5]);
    return true;
}

// Applies the matrix first and the origin last; drawThroughMask sets up its cairo context in the
// same order, so boxes computed here match what is painted there.
void toSurface(const Target& target, double x, double y, double& outX, double& outY) {
    const float* m = target.state->transform;
    outX = x * m[0] + y * m[2] + m[4] + target.origin.x;
    outY = x * m[1] + y * m[3] + m[5] + target.origin.y;
}

// Transforms all four corners because under rotation or shear any of them can be the extreme one.
// Rounding goes outwards: edges at 2.25 and 10.5 with margin 1 become floor(1.25) = 1 and
// ceil(11.5) = 12.
bool surfaceBox(const Target& target, double left, double top, double right, double bottom, double margin,
                RECT& out) {
    double xs[4], ys[4];
    toSurface(target, left, top, xs[0], ys[0]);
    toSurface(target, right, top, xs[1], ys[1]);
    toSurface(target, right, bottom, xs[2], ys[2]);
    toSurface(target, left, bottom, xs[3], ys[3]);
    const double minX = std::floor(*std::min_element(xs, xs + 4) - margin);
    const double minY = std::floor(*std::min_element(ys, ys + 4) - margin);
    const double maxX = std::ceil(*std::max_element(xs, xs + 4) + margin);
    const double maxY = std::ceil(*std::max_element(ys, ys + 4) + margin);
    if (!(minX <= maxX) || !(minY <= maxY)) return false; // not a number
    out.left = LONG(std::max<double>(minX, target.limit.left));
    out.top = LONG(std::max<double>(minY, target.limit.top));
    out.right = LONG(std::min<double>(maxX, target.limit.right));
    out.bottom = LONG(std::min<double>(maxY, target.limit.bottom));
    return out.left < out.right && out.top < out.bottom;
}

// On success the draw stays open until endPixels; each failure after beginDraw ends it here, so
// the caller has nothing to close.
bool beginPixels(const Target& target, const RECT& box, PixelBox& out) {
    cairo_t* context = core::beginDraw(target.surface, &box);
    if (!context) return false;
    cairo_surface_t* image = cairo_get_target(context);
    const cairo_format_t format = cairo_image_surface_get_format(image);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        // Pixels of another size (a window of another depth): the byte writes would not fit.
        core::endDraw(target.surface, context);
        return false;
    }
    // Cairo requires a flush before its image memory is touched directly, so that pending drawing
    // has landed.
    cairo_surface_flush(image);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(image, &offsetX, &offsetY);
    out.context = context;
    out.data = cairo_image_surface_get_data(image);
    out.stride = cairo_image_surface_get_stride(image);
    // The device offset is what cairo adds to a coordinate to reach a pixel, so its negative is
    // the coordinate of the first pixel: offset -40 means column 0 holds x = 40.
    out.originX = int(-offsetX);
    out.originY = int(-offsetY);
    out.box = box;
    if (!out.data) {
        core::endDraw(target.surface, context);
        out.context = nullptr;
        return false;
    }
    return true;
}

// Cairo must hear of the direct writes before the draw ends. Clearing the context makes a second
// call do nothing. The drawn area is reported relative to the DC: a box from 15 to 25 with origin
// 5 is noted as 10 to 20.
void endPixels(const Target& target, PixelBox& box) {
    if (!box.context) return;
    cairo_surface_mark_dirty(cairo_get_target(box.context));
    core::endDraw(target.surface, box.context);
    box.context = nullptr;
    core::addDrawnArea(target.dc, RECT{box.box.left - target.origin.x, box.box.top - target.origin.y,
                                       box.box.right - target.origin.x, box.box.bottom - target.origin.y});
}

namespace {

// The most mask pixels kept between calls; a larger box gets a mask of its own.
constexpr int64_t kMaxKeptMaskPixels = int64_t(1) << 22;

// One mask reused by the calls that fit in it (most are a line of text or a small shape): its
// box is cleared before each use and the drawing clipped to it, so what earlier calls left
// around the box is never read.
struct KeptMask {
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    // Guards against nesting: a build function that itself draws through a mask gets a separate
    // one instead of overwriting the outer coverage.
    bool inUse = false;
};
KeptMask& keptMask() {
    static KeptMask kept;
    return kept;
}

// A cleared A8 mask of at least width x height pixels; kept tells whether it is the kept one.
cairo_surface_t* takeMask(int width, int height, bool& kept) {
    KeptMask& shared = keptMask();
    kept = false;
    if (!shared.inUse && int64_t(width) * height <= kMaxKeptMaskPixels) {
        if (!shared.surface || shared.width < width || shared.height < height) {
            // Grows each side on its own and never shrinks, so the result can pass the limit
            // although the request does not: a 4000 x 100 mask asked for 100 x 4000 would become
            // 4000 x 4000, over 4194304 pixels. The old mask then stays and the request gets its
            // own.
            const int w = std::max(width, shared.width), h = std::max(height, shared.height);
            if (int64_t(w) * h <= kMaxKeptMaskPixels) {
                cairo_surface_t* grown = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
                if (cairo_surface_status(grown) == CAIRO_STATUS_SUCCESS) {
                    if (shared.surface) cairo_surface_destroy(shared.surface);
                    shared = {grown, w, h, false};
                } else {
                    cairo_surface_destroy(grown);
                }
            }
        }
        // Checked again because growing may have been skipped or failed.
        if (shared.surface && shared.width >= width && shared.height >= height) {
            cairo_surface_flush(shared.surface);
            uint8_t* data = cairo_image_surface_get_data(shared.surface);
            const int stride = cairo_image_surface_get_stride(shared.surface);
            for (int y = 0; y < height; ++y) std::memset(data + ptrdiff_t(y) * stride, 0, size_t(width));
            cairo_surface_mark_dirty(shared.surface);
            shared.inUse = true;
            kept = true;
            return shared.surface;
        }
    }
    // Cairo creates image surfaces zeroed, so this one needs no clearing.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return nullptr;
    }
    return mask;
}

// Call only after the last read of the coverage, with the kept flag takeMask returned; a wrong
// flag would leak a mask or destroy the shared one.
void giveBackMask(cairo_surface_t* mask, bool kept) {
    if (kept)
        keptMask().inUse = false;
    else
        cairo_surface_destroy(mask);
}

} // namespace

namespace {

// The bytes of a pixel word (read from memory on this little-endian machine) in 16-bit lanes,
// byte k in lane k; the fourth byte is left out.
static_assert(std::endian::native == std::endian::little);
// For example 0x00332211 becomes 0x003300220011, leaving eight free bits above each byte for the
// products.
inline uint64_t spreadColourBytes(uint32_t word) {
    return uint64_t(word & 0xFF) | uint64_t(word & 0xFF00) << 8 | uint64_t(word & 0xFF0000) << 16;
}
inline uint32_t gatherColourBytes(uint64_t lanes) {
    return uint32_t(lanes & 0xFF) | uint32_t((lanes >> 8) & 0xFF00) | uint32_t((lanes >> 16) & 0xFF0000);
}
constexpr uint64_t kLaneRound = 0x007F007F007Full;
constexpr uint64_t kLaneOne = 0x000100010001ull;
constexpr uint64_t kLaneLow = 0x00FF00FF00FFull;

} // namespace

// Returns false before any target pixel has changed. The box is not limited here, so it must
// already lie inside the target, as surfaceBox makes it.
bool drawThroughMask(const Target& target, const RECT& box, COLORREF colour, bool withTransform,
                     const std::function<void(cairo_t*)>& build) {
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    if (width <= 0 || height <= 0) return false;
    bool kept = false;
    cairo_surface_t* mask = takeMask(width, height, kept);
    if (!mask) return false;
    // Puts the box's corner at mask pixel (0, 0), so build works in surface coordinates; set on
    // every use, since the kept mask still carries the offset of the previous box.
    cairo_surface_set_device_offset(mask, -box.left, -box.top);
    cairo_t* cr = cairo_create(mask);
    if (kept) {
        cairo_rectangle(cr, box.left, box.top, width, height);
        cairo_clip(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Cairo applies the latest transformation first, so translating before adding the matrix sends
    // a point through the world transform and then the origin.
    cairo_translate(cr, target.origin.x, target.origin.y);
    if (withTransform) {
        const float* m = target.state->transform;
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, m[0], m[1], m[2], m[3], m[4], m[5]);
        cairo_transform(cr, &matrix);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    build(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);

    PixelBox pixels;
    if (!beginPixels(target, box, pixels)) {
        giveBackMask(mask, kept);
        return false;
    }
    const uint8_t* coverage = cairo_image_surface_get_data(mask);
    const int maskStride = cairo_image_surface_get_stride(mask);
    // The three colour bytes side by side in 16-bit lanes: each lane blends as
    // (colour * a + pixel * (255 - a) + 127) / 255 without reaching into the next, and
    // (v + 1 + (v >> 8)) >> 8 is that division for every v a blend gives (v < 65535).
    uint8_t colourBytes[4] = {0, 0, 0, 0};
    putColour(colourBytes, colour);
    uint32_t colourWord = 0;
    std::memcpy(&colourWord, colourBytes, 4);
    const uint64_t source = spreadColourBytes(colourWord);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = coverage + ptrdiff_t(y) * maskStride;
        uint8_t* out = pixels.at(box.left, box.top + y);
        for (int x = 0; x < width; ++x) {
            // Most of a text's box is not covered: skip eight empty bytes at a time.
            if (x + 8 <= width) {
                uint64_t eight = 0;
                std::memcpy(&eight, row + x, 8);
                if (!eight) {
                    // The loop's own increment adds the eighth step.
                    x += 7;
                    continue;
                }
            }
            const int a = row[x];
            if (!a) continue;
            uint8_t* pixel = out + ptrdiff_t(x) * 4;
            if (a == 255) {
                putColour(pixel, colour);
                continue;
            }
            uint32_t bytes;
            std::memcpy(&bytes, pixel, 4);
            // Each lane peaks at 255 * 255 + 127 = 65152, so nothing carries into its neighbour.
            // With colour 200, pixel 100 and a = 128, v is 25600 + 12700 + 127 = 38427.
            uint64_t v = source * uint64_t(a) + spreadColourBytes(bytes) * uint64_t(255 - a) + kLaneRound;
            // Continuing that example, (38427 + 1 + 150) >> 8 = 150. The shift also drops the next
            // lane's low byte into the upper half of each lane, which gatherColourBytes masks
            // away.
            v = (v + kLaneOne + ((v >> 8) & kLaneLow)) >> 8;
            bytes = (bytes & 0xFF000000u) | gatherColourBytes(v); // the fourth byte stays
            std::memcpy(pixel, &bytes, 4);
        }
    }
    endPixels(target, pixels);
    giveBackMask(mask, kept);
    return true;
}

} // namespace win32::gdi
