// Memory surfaces of the drawing core: the sizes refused before anything is allocated, the
// clamped coordinates, drawing through beginDraw limited to its box, and the pixel rules every
// back end relies on (aliased coverage by pixel centres, dash runs, blending).
#include "sequencer/win/draw/core/surface.h"

#include <gtest/gtest.h>

#include <cairo/cairo.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace win32;
using namespace win32::core;

namespace {

struct SurfaceRef {
    explicit SurfaceRef(Surface* s) : surface(s) {}
    ~SurfaceRef() { release(surface); }
    SurfaceRef(const SurfaceRef&) = delete;
    SurfaceRef& operator=(const SurfaceRef&) = delete;
    Surface* surface;
};

// The pixel at (x, y) as 0xAARRGGBB (premultiplied, as stored).
uint32_t surfacePixelAt(Surface* surface, int x, int y) {
    const uint8_t* row = surfacePixels(surface) + y * surfaceStride(surface);
    const uint8_t* p = row + 4 * x;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The surface as rows of '#' (alpha set) and '.' (transparent).
std::vector<std::string> inkOf(Surface* surface) {
    std::vector<std::string> rows;
    for (int y = 0; y < surfaceHeight(surface); ++y) {
        std::string row;
        for (int x = 0; x < surfaceWidth(surface); ++x)
            row += (surfacePixelAt(surface, x, y) >> 24) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The pixels inside the given inclusive rectangles inked, the rest empty.
std::vector<std::string> expectedInk(int width, int height, std::initializer_list<std::array<int, 4>> boxes) {
    std::vector<std::string> rows(size_t(height), std::string(size_t(width), '.'));
    for (const auto& b : boxes)
        for (int y = b[1]; y <= b[3]; ++y)
            for (int x = b[0]; x <= b[2]; ++x) rows[size_t(y)][size_t(x)] = '#';
    return rows;
}

} // namespace

TEST(MemorySurface, refusesSizesBeforeAllocating) {
    struct Case {
        int32_t width, height;
        bool made;
    } cases[] = {
        {1, 1, true},
        {32767, 2, true},
        {0, 10, false},
        {10, 0, false},
        {-5, 10, false},
        {32768, 1, false},     // longer than Cairo's longest side
        {16385, 16384, false}, // one row over 2^28 pixels
        {30000, 30000, false}, // a crafted header's size
        {INT32_MIN, INT32_MIN, false},
    };
    for (const Case& c : cases) {
        SurfaceRef s(createMemorySurface(c.width, c.height));
        EXPECT_EQ(s.surface != nullptr, c.made) << c.width << " x " << c.height;
        if (!s.surface) continue;
        EXPECT_EQ(surfaceWidth(s.surface), c.width);
        EXPECT_EQ(surfaceHeight(s.surface), c.height);
        EXPECT_EQ(surfaceStride(s.surface), 4 * c.width);
        EXPECT_TRUE(surfaceHasAlpha(s.surface));
        EXPECT_EQ(surfaceWindow(s.surface), 0u);
        EXPECT_EQ(surfacePixelAt(s.surface, c.width - 1, c.height - 1), 0u) << "memory starts zeroed";
    }
}

TEST(MemorySurface, wrapsOnlyMemoryItCanAddress) {
    std::vector<uint8_t> pixels(64 * 4);
    struct Case {
        uint8_t* data;
        int32_t width, height, stride;
        bool made;
    } cases[] = {
        {pixels.data(), 8, 8, 32, true},  {pixels.data(), 4, 8, 32, true}, // rows longer than the pixels
        {pixels.data(), 8, 8, 28, false},                                  // stride shorter than a row
        {pixels.data(), 7, 8, 30, false},                                  // stride not whole pixels
        {nullptr, 8, 8, 32, false},       {pixels.data(), 0, 8, 32, false},
    };
    for (const Case& c : cases) {
        SurfaceRef s(wrapMemorySurface(c.data, c.width, c.height, c.stride));
        EXPECT_EQ(s.surface != nullptr, c.made) << c.width << " x " << c.height << " / " << c.stride;
        if (s.surface) {
            EXPECT_EQ(surfacePixels(s.surface), pixels.data());
        }
    }
}

TEST(MemorySurface, clampsCoordinatesToCairosFixedPoint) {
    struct Case {
        double in, out;
    } cases[] = {
        {0, 0},
        {-12.25, -12.25},
        {8388607, 8388607},
        {8388608, 8388607},
        {-1e300, -8388607},
        {std::numeric_limits<double>::infinity(), 8388607},
        {-std::numeric_limits<double>::infinity(), -8388607},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(clampCoordinate(c.in), c.out) << c.in;
}

TEST(MemorySurface, drawsOnlyInsideTheBoxAndOnTheCallersPixels) {
    std::vector<uint8_t> pixels(6 * 4 * 4, 0);
    SurfaceRef s(wrapMemorySurface(pixels.data(), 6, 4, 24));
    ASSERT_NE(s.surface, nullptr);
    const RECT box{1, 1, 3, 9}; // reaches past the bottom: limited to the surface
    cairo_t* cr = beginDraw(s.surface, &box);
    ASSERT_NE(cr, nullptr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    endDraw(s.surface, cr);
    EXPECT_EQ(inkOf(s.surface), expectedInk(6, 4, {{1, 1, 2, 3}}));
    EXPECT_EQ(pixels[4 * (6 + 1) + 2], 255) << "red lands in the caller's memory";

    const RECT outside{6, 0, 9, 4};
    EXPECT_EQ(beginDraw(s.surface, &outside), nullptr) << "a box beside the surface draws nothing";
    const RECT empty{2, 2, 2, 3};
    EXPECT_EQ(beginDraw(s.surface, &empty), nullptr);
}

TEST(MemorySurface, seesPixelsWrittenBetweenDraws) {
    SurfaceRef s(createMemorySurface(2, 1));
    ASSERT_NE(s.surface, nullptr);
    // Written directly, as a DIB section's owner does; the next draw composites over it.
    uint8_t* p = surfacePixels(s.surface);
    p[0] = 255, p[3] = 255; // opaque blue at (0, 0)
    cairo_t* cr = beginDraw(s.surface, nullptr);
    ASSERT_NE(cr, nullptr);
    cairo_set_source_rgba(cr, 1, 0, 0, 128 / 255.0);
    cairo_paint(cr);
    endDraw(s.surface, cr);
    EXPECT_EQ(surfacePixelAt(s.surface, 0, 0), 0xFF80007Fu);
    EXPECT_EQ(surfacePixelAt(s.surface, 1, 0), 0x80800000u);
}

// Aliased drawing covers a pixel when its centre is inside the shape, left and top edges
// included. The back ends shift strokes and shape fills by half a pixel to meet the integer
// rectangles the views ask for.
TEST(MemorySurface, aliasedPixelRules) {
    struct Case {
        const char* name;
        std::function<void(cairo_t*)> draw;
        std::initializer_list<std::array<int, 4>> ink; // inclusive x0, y0, x1, y1
    };
    auto line = [](double x1, double y1, double x2, double y2, double width) {
        return [=](cairo_t* cr) {
            cairo_set_line_width(cr, width);
            cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
            cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
            cairo_stroke(cr);
        };
    };
    const Case cases[] = {
        {"horizontal line to 10.5", line(0, 0, 10.5, 0, 1), {{0, 0, 10, 0}}},
        {"vertical line upwards", line(4, 10, 4, 2, 1), {{4, 2, 4, 9}}},
        {"dashes 3 on 2 off",
         [](cairo_t* cr) {
             const double dashes[] = {3, 2};
             cairo_set_dash(cr, dashes, 2, 0);
             cairo_set_line_width(cr, 1);
             cairo_move_to(cr, 0.5, 0.5);
             cairo_line_to(cr, 10.5, 0.5);
             cairo_stroke(cr);
         },
         {{0, 0, 2, 0}, {5, 0, 7, 0}}},
        {"frame of 0,0,9,9",
         [](cairo_t* cr) {
             cairo_set_line_width(cr, 1);
             cairo_rectangle(cr, 0.5, 0.5, 9, 9);
             cairo_stroke(cr);
         },
         {{0, 0, 9, 0}, {0, 9, 9, 9}, {0, 0, 0, 9}, {9, 0, 9, 9}}},
        {"fill of 0,0,10,10",
         [](cairo_t* cr) {
             cairo_rectangle(cr, 0.5, 0.5, 10, 10);
             cairo_fill(cr);
         },
         {{0, 0, 9, 9}}},
        {"fill of 2,3,5,4 unshifted",
         [](cairo_t* cr) {
             cairo_rectangle(cr, 2, 3, 3, 1);
             cairo_fill(cr);
         },
         {{2, 3, 4, 3}}},
    };
    for (const Case& c : cases) {
        SurfaceRef s(createMemorySurface(16, 12));
        ASSERT_NE(s.surface, nullptr);
        cairo_t* cr = beginDraw(s.surface, nullptr);
        ASSERT_NE(cr, nullptr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr, 0, 0, 0);
        c.draw(cr);
        endDraw(s.surface, cr);
        EXPECT_EQ(inkOf(s.surface), expectedInk(16, 12, c.ink)) << c.name;
    }
}
