// Drawing on a window through the drawing core on a real X server: a window DC draws into the
// seam's back buffer, and what it drew shows when the DC is released, at once outside the paint
// cycle and with endPaint inside it.
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/surface.h"

#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/win/plat/window.h"

#include <cairo/cairo.h>

#include <X11/Xutil.h>

namespace {

constexpr uint32 kWindowDcRed = 0xFFFF0000u;

class WindowDCTest : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        hwnd = makeWindow({100, 100, 180, 160});
        // The server clears a window to its background when it maps it: wait until it shows.
        waitUntilShown(hwnd);
    }
    void TearDown() override {
        if (hwnd) plat::destroyWindow(hwnd);
        seamtest::X11Test::TearDown();
    }

    // The pixel of the window as the server shows it, as 0xFFRRGGBB.
    uint32 pixelOf(int32 x, int32 y) {
        const std::vector<uint32> pixel = seamtest::readPixels(tester, hwnd, x, y, 1, 1);
        return pixel.empty() ? 0 : 0xFF000000u | pixel[0];
    }

    // Fills the box red through a window DC and tells the DC what it drew; the DC stays open.
    win32::HDC drawRed(const win32::RECT& box) {
        win32::HDC dc = win32::GetDC(win32::toHWND(hwnd));
        EXPECT_NE(dc, nullptr);
        win32::core::Surface* surface = win32::core::surfaceOfDC(dc);
        EXPECT_NE(surface, nullptr);
        if (!surface) return dc;
        EXPECT_EQ(win32::core::surfaceWindow(surface), hwnd);
        EXPECT_FALSE(win32::core::surfaceHasAlpha(surface));
        EXPECT_EQ(win32::core::surfaceWidth(surface), 80);
        cairo_t* cr = win32::core::beginDraw(surface, &box);
        EXPECT_NE(cr, nullptr);
        if (!cr) return dc;
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr); // limited to the box
        win32::core::endDraw(surface, cr);
        win32::core::addDrawnArea(dc, box);
        return dc;
    }

    plat::HWnd hwnd = 0;
};

} // namespace

TEST_F(WindowDCTest, releasingAWindowDCShowsWhatItDrew) {
    const uint32 before = pixelOf(20, 20);
    ASSERT_NE(before, kWindowDcRed);
    win32::HDC dc = drawRed({10, 10, 30, 40});
    EXPECT_EQ(pixelOf(20, 20), before) << "drawn into the back buffer only";
    EXPECT_EQ(win32::ReleaseDC(win32::toHWND(hwnd), dc), 1);
    EXPECT_EQ(pixelOf(20, 20), kWindowDcRed);
    EXPECT_EQ(pixelOf(10, 10), kWindowDcRed);
    EXPECT_EQ(pixelOf(29, 39), kWindowDcRed);
    EXPECT_EQ(pixelOf(30, 20), before) << "the box limits the draw";
    EXPECT_EQ(pixelOf(20, 40), before);
}

TEST_F(WindowDCTest, insideThePaintCycleEndPaintShowsIt) {
    const uint32 before = pixelOf(50, 50);
    ASSERT_NE(before, kWindowDcRed);
    std::vector<plat::Rect> rects;
    ASSERT_TRUE(plat::beginPaint(hwnd, rects));
    win32::HDC dc = drawRed({40, 40, 60, 60});
    EXPECT_EQ(win32::ReleaseDC(win32::toHWND(hwnd), dc), 1);
    EXPECT_EQ(pixelOf(50, 50), before) << "held back until the paint ends";
    ASSERT_TRUE(plat::endPaint(hwnd));
    // endPaint leaves the flush to the event loop.
    EXPECT_TRUE(pumpUntil([&] { return pixelOf(50, 50) == kWindowDcRed; }));
}

TEST_F(WindowDCTest, presentingLimitsTheAreaToTheBuffer) {
    ASSERT_NE(plat::windowSurface(hwnd), nullptr);
    EXPECT_TRUE(plat::presentWindowArea(hwnd, {-50, -50, 500, 500}));
    EXPECT_TRUE(plat::presentWindowArea(hwnd, {70, 70, 60, 60})) << "empty: nothing to do";
    EXPECT_FALSE(plat::presentWindowArea(0, {0, 0, 10, 10}));
    win32::HDC other = win32::GetDC(win32::toHWND(hwnd));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(win32::ReleaseDC(nullptr, other), 0) << "released for the wrong window";
    EXPECT_EQ(win32::ReleaseDC(win32::toHWND(hwnd), other), 1);
}

TEST_F(WindowDCTest, aDCOutlivingItsWindowDrawsNothingAndStillGoesBack) {
    win32::HDC dc = win32::GetDC(win32::toHWND(hwnd));
    ASSERT_NE(dc, nullptr);
    win32::core::Surface* surface = win32::core::surfaceOfDC(dc);
    ASSERT_TRUE(plat::destroyWindow(hwnd));
    const plat::HWnd gone = hwnd;
    hwnd = 0;
    EXPECT_EQ(win32::core::beginDraw(surface, nullptr), nullptr);
    win32::core::addDrawnArea(dc, {0, 0, 10, 10});
    EXPECT_EQ(win32::ReleaseDC(win32::toHWND(gone), dc), 1);
}

TEST_F(WindowDCTest, aBlitFromMemoryPaintsTheBackBufferDirectly) {
    win32::core::Surface* memory = win32::core::createMemorySurface(8, 8);
    ASSERT_NE(memory, nullptr);
    cairo_t* cr = win32::core::beginDraw(memory, nullptr);
    ASSERT_NE(cr, nullptr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    win32::core::endDraw(memory, cr);

    win32::core::Surface* window = win32::core::windowSurface(hwnd);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(win32::core::surfaceImage(window), nullptr) << "windows have no memory of ours";
    EXPECT_EQ(win32::core::surfacePixels(window), nullptr);
    cairo_surface_t* target = win32::core::surfaceTarget(window);
    ASSERT_NE(target, nullptr);
    cairo_t* blit = cairo_create(target);
    cairo_set_source_surface(blit, win32::core::surfaceImage(memory), 60, 5);
    cairo_paint(blit);
    cairo_destroy(blit);
    win32::core::present(window, {60, 5, 68, 13});
    EXPECT_EQ(pixelOf(63, 8), 0xFF0000FFu);
    EXPECT_NE(pixelOf(59, 8), 0xFF0000FFu);
    win32::core::release(window);
    win32::core::release(memory);
}
