// Rubber bands on a real X server: a band floats on the overlay of its view's window, so its
// outline shows on the screen (read back with XGetImage) while the window's back buffer keeps
// every pixel it had; without a compositor only the overlay's half-opaque pixels show, so the
// faint fill lets the window through; and when the band ends the window shows again.
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/urubberband.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uoverlaywindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/mswindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include <X11/Xutil.h>
#include <cairo/cairo.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32 kRubberBandBlue = 0x0000FFu;
constexpr uint32 kRubberBandRed = 0xFF0000u;

// A view that fills its client area red.
class RedView : public UView {
public:
    explicit RedView(const FRect& frame) : UView(URect(frame), u"red") {}
    bool draw(const URect& update) override {
        {
            UDrawPort port(this);
            port.setFillColor(UColor(0xFF000000u | kRubberBandRed));
            port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        }
        return UView::draw(update);
    }
    CmObject* clone() const override { return nullptr; }
};

// A blue window that counts its paints.
class BlueWindow : public UWindow {
public:
    explicit BlueWindow(const FRect& frame) : UWindow(URect(frame), 0, u"band") {}
    int32 getWindowType() const override { return kPopup; }
    CmObject* clone() const override { return nullptr; }
    bool draw(const URect& update) override {
        ++paints;
        {
            UDrawPort port(this);
            port.setFillColor(UColor(0xFF000000u | kRubberBandBlue));
            port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        }
        return UWindow::draw(update);
    }
    int32 paints = 0;
};

plat::HWnd rubberBandHandleOf(UWindow* window) {
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    return platform ? static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle())) : 0;
}

// A 240 x 180 window at (100, 100), its red view at (20, 10) of 200 x 160.
class RubberBandX11Test : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window = new BlueWindow(FRect(100, 100, 340, 280));
        view = new RedView(FRect(20, 10, 220, 170));
        window->addSubView(view);
        ASSERT_TRUE(window->open());
        hwnd = rubberBandHandleOf(window);
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(pumpUntil([this] {
            return screenPixel(200, 150) == kRubberBandRed && screenPixel(105, 105) == kRubberBandBlue;
        })) << "never shown";
        // Late exposures of the mapping come in first.
        int32 paints = window->paints;
        while (pumpUntil([&] { return window->paints != paints; }, 200)) paints = window->paints;
    }
    void TearDown() override {
        if (window) window->close();
        window = nullptr;
        Graphics::setFactory(nullptr);
        seamtest::X11Test::TearDown();
    }

    // A pixel of the screen as the server shows it (0xRRGGBB).
    uint32 screenPixel(int32 x, int32 y) {
        const std::vector<uint32> pixel = seamtest::readPixels(tester, DefaultRootWindow(tester), x, y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFFu : pixel[0];
    }

    // The window's back buffer, its client area row by row (the bytes of the seam's buffer).
    std::vector<uint8> backBuffer() {
        std::vector<uint8> bytes;
        win32::HDC dc = win32::GetDC(win32::toHWND(hwnd));
        win32::core::Surface* surface = win32::core::surfaceOfDC(dc);
        if (surface) {
            const win32::POINT origin = win32::core::originOfDC(dc);
            const win32::RECT box{origin.x, origin.y, origin.x + 240, origin.y + 180};
            if (cairo_t* cr = win32::core::beginDraw(surface, &box)) {
                cairo_surface_t* image = cairo_get_target(cr);
                cairo_surface_flush(image);
                const uint8* pixels = cairo_image_surface_get_data(image);
                const int32 stride = cairo_image_surface_get_stride(image);
                const int32 rows = cairo_image_surface_get_height(image);
                const int32 width = cairo_image_surface_get_width(image);
                for (int32 y = 0; pixels && y < rows; ++y)
                    bytes.insert(bytes.end(), pixels + y * stride, pixels + y * stride + 4 * width);
                win32::core::endDraw(surface, cr);
            }
        }
        win32::ReleaseDC(win32::toHWND(hwnd), dc);
        return bytes;
    }

    static bool isDark(uint32 rgb) {
        return ((rgb >> 16) & 0xFF) < 0x20 && ((rgb >> 8) & 0xFF) < 0x20 && (rgb & 0xFF) < 0x20;
    }
    static bool isLight(uint32 rgb) {
        return ((rgb >> 16) & 0xFF) >= 0xC0 && ((rgb >> 8) & 0xFF) >= 0xC0 && (rgb & 0xFF) >= 0xC0;
    }

    BlueWindow* window = nullptr;
    RedView* view = nullptr;
    plat::HWnd hwnd = 0;
};

} // namespace

TEST_F(RubberBandX11Test, aBandShowsItsOutlineOverTheWindowWithoutTouchingItsBackBuffer) {
    const std::vector<uint8> before = backBuffer();
    ASSERT_EQ(before.size(), size_t(4 * 240 * 180));
    auto* band = new URubberBand(view, URect(FRect(30, 20, 30, 20)), UPoint(30, 20), 0x8028);
    band->track(UPoint(110, 90));
    ASSERT_TRUE(band->getOverlay() && band->getOverlay()->isOpen());
    // In the view (30, 20) to (110, 90); on the screen (150, 130) to (230, 200).
    ASSERT_TRUE(pumpUntil([this] { return isDark(screenPixel(150, 130)); }))
        << std::hex << screenPixel(150, 130);
    struct Case {
        const char* name;
        int32 x, y;
        enum { kDark, kLight, kWindowRed, kWindowBlue } shows;
    };
    const Case cases[] = {
        {"the top-left corner", 150, 130, Case::kDark},
        {"the bottom-right corner", 229, 199, Case::kDark},
        {"the top edge", 190, 130, Case::kDark},
        {"the inner outline", 151, 131, Case::kLight},
        {"the inner outline at the bottom right", 228, 198, Case::kLight},
        {"the faint fill lets the view through", 190, 165, Case::kWindowRed},
        {"beside the band", 149, 165, Case::kWindowRed},
        {"below the band", 190, 200, Case::kWindowRed},
        {"the window outside its view", 105, 105, Case::kWindowBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32 shown = screenPixel(c.x, c.y);
        switch (c.shows) {
        case Case::kDark:
            EXPECT_TRUE(isDark(shown)) << std::hex << shown;
            break;
        case Case::kLight:
            EXPECT_TRUE(isLight(shown)) << std::hex << shown;
            break;
        case Case::kWindowRed:
            EXPECT_EQ(shown, kRubberBandRed);
            break;
        case Case::kWindowBlue:
            EXPECT_EQ(shown, kRubberBandBlue);
            break;
        }
    }
    EXPECT_TRUE(backBuffer() == before) << "the band never draws into the window";

    // Tracked on, the band leaves nothing where it was.
    band->track(UPoint(60, 50));
    ASSERT_TRUE(pumpUntil([this] { return screenPixel(229, 199) == kRubberBandRed; }));
    EXPECT_TRUE(isDark(screenPixel(150, 130)));
    EXPECT_TRUE(isDark(screenPixel(179, 159)));
    EXPECT_TRUE(backBuffer() == before);

    // Ended, its overlay closes and the window shows where the band was.
    band->release();
    ASSERT_TRUE(pumpUntil([this] { return screenPixel(150, 130) == kRubberBandRed; }));
    EXPECT_EQ(screenPixel(179, 159), kRubberBandRed);
    EXPECT_TRUE(backBuffer() == before);
}

TEST_F(RubberBandX11Test, aLineBandShowsInEveryDirection) {
    struct Case {
        const char* name;
        UPoint end;
    };
    const Case cases[] = {{"right", UPoint(150, 80)},
                          {"left", UPoint(20, 80)},
                          {"up", UPoint(100, 10)},
                          {"down", UPoint(100, 150)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* band = new URubberBand(view, URect(FRect(100, 80, 100, 80)), UPoint(100, 80), 0x1);
        band->track(c.end);
        // The view's (0, 0) is (120, 110) on the screen.
        const UPoint mid((100 + c.end.x) / 2 + 120, (80 + c.end.y) / 2 + 110);
        EXPECT_TRUE(pumpUntil([&] { return isDark(screenPixel(mid.x, mid.y)); }))
            << std::hex << screenPixel(mid.x, mid.y);
        EXPECT_TRUE(isDark(screenPixel(c.end.x + 120, c.end.y + 110)));
        band->release();
        EXPECT_TRUE(pumpUntil([&] { return screenPixel(mid.x, mid.y) == kRubberBandRed; }));
    }
}

TEST_F(RubberBandX11Test, twoBandsShareOneOverlayWhoseRedrawsWaitForTheIdleStep) {
    auto* controller = new UController;
    auto* first = new URubberBand(view, URect(FRect(10, 10, 10, 10)), UPoint(10, 10), 0x8028);
    first->track(UPoint(60, 50));
    // The first band alone: shown when its pass ends. On the screen (130, 120) to (180, 160).
    ASSERT_TRUE(pumpUntil([this] { return isDark(screenPixel(130, 120)); }));
    auto* second = new URubberBand(view, URect(FRect(100, 90, 100, 90)), UPoint(100, 90), 0x8028);
    ASSERT_EQ(second->getOverlay(), first->getOverlay());
    auto* platform = MsWindow::cast(first->getOverlay()->getPlatformWindow());
    ASSERT_NE(platform, nullptr);
    second->track(UPoint(150, 140));
    // Collected: nothing new on the screen until the idle step.
    EXPECT_TRUE(platform->isRedrawPending());
    EXPECT_EQ(screenPixel(220, 200), kRubberBandRed);
    controller->idle();
    EXPECT_FALSE(platform->isRedrawPending());
    ASSERT_TRUE(pumpUntil([this] { return isDark(screenPixel(220, 200)); }));
    EXPECT_TRUE(isDark(screenPixel(130, 120))) << "both bands lie on the one overlay";

    // The first band ends: the overlay stays for the second.
    first->release();
    EXPECT_TRUE(second->getOverlay()->isOpen());
    second->hide();
    controller->idle();
    ASSERT_TRUE(pumpUntil([this] { return screenPixel(220, 200) == kRubberBandRed; }));
    second->release();
    controller->idle();
    ASSERT_TRUE(pumpUntil([this] { return screenPixel(130, 120) == kRubberBandRed; }))
        << "the first band's pixels went with the overlay";
    delete controller;
}
