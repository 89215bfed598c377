// The "GDI+" back end on a real X server: a window device, straight or back-buffered, puts on the
// window exactly the pixels the same drawing gives in a bitmap, read back with XGetImage.
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "tests/support/testfonts.h"
#include "tests/win/x11/graphics/windowscene.h"
#include "tests/win/x11/graphics/windowwipe.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include <X11/Xutil.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32 kPlusWindowWidth = 200;
constexpr int32 kPlusWindowHeight = 150;

void plusWindowDrawScene(Graphics::IDrawDevice* device) {
    seamtest::drawWindowScene(device, kPlusWindowWidth, kPlusWindowHeight, false);
}

class GdiPlusWindowTest : public seamtest::X11Test {
protected:
    void SetUp() override {
        useTestFonts();
        seamtest::X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        factory = Graphics::createGdiPlusFactory();
        ASSERT_NE(factory, nullptr);
        devices = static_cast<Graphics::GdiPlusFactory*>(factory);
        hwnd = makeWindow(plat::Rect{100, 100, 100 + kPlusWindowWidth, 100 + kPlusWindowHeight});
        ASSERT_NE(hwnd, 0u);
    }
    void TearDown() override {
        if (factory) factory->release();
        factory = nullptr;
        seamtest::X11Test::TearDown();
    }

    // The window's pixels as the server shows them (0x00RRGGBB), rows top-down.
    std::vector<uint32> windowPixels() {
        return seamtest::readPixels(tester, hwnd, 0, 0, kPlusWindowWidth, kPlusWindowHeight);
    }

    // The scene drawn into an opaque bitmap, as 0x00RRGGBB (a window has no alpha: transparent
    // pixels show black).
    std::vector<uint32> bitmapPixels() {
        win32::GpBitmap* held = nullptr;
        win32::GdipCreateBitmapFromScan0(kPlusWindowWidth, kPlusWindowHeight, 0, win32::PixelFormat32bppPARGB,
                                         nullptr, &held);
        auto* bitmap = new Graphics::GdiPlusBitmap(held);
        Graphics::IDrawDevice* device = factory->createBitmapDevice(bitmap);
        plusWindowDrawScene(device);
        device->release();
        std::vector<uint32> pixels;
        win32::Rect all;
        all.Width = kPlusWindowWidth;
        all.Height = kPlusWindowHeight;
        win32::BitmapData data;
        if (win32::GdipBitmapLockBits(held, &all, win32::ImageLockModeRead, win32::PixelFormat32bppPARGB,
                                      &data) == win32::Ok) {
            for (int32 y = 0; y < kPlusWindowHeight; ++y) {
                const auto* row = static_cast<const uint8_t*>(data.Scan0) + y * data.Stride;
                for (int32 x = 0; x < kPlusWindowWidth; ++x) {
                    uint32 value;
                    std::memcpy(&value, row + 4 * x, 4);
                    pixels.push_back(value & 0xFFFFFF);
                }
            }
            win32::GdipBitmapUnlockBits(held, &data);
        }
        bitmap->release();
        return pixels;
    }

    void wipe(uint32 argb) { seamtest::wipeWindow(devices, hwnd, argb, kPlusWindowWidth, kPlusWindowHeight); }

    // The positions where two pixel lists differ, as "x,y" (the first few).
    static std::vector<std::string> differences(const std::vector<uint32>& a, const std::vector<uint32>& b) {
        return seamtest::pixelDifferences(a, b, kPlusWindowWidth);
    }

    Graphics::IFactory* factory = nullptr;
    Graphics::GdiPlusFactory* devices = nullptr;
    plat::HWnd hwnd = 0;
};

TEST_F(GdiPlusWindowTest, buffersOnlyAreasOfAtLeastOnePixel) {
    struct Case {
        Graphics::Rect area;
        bool buffered;
    };
    const Case cases[] = {{{0, 0, 0, 0}, false},   {{0, 0, 100, 0.9}, false},
                          {{5, 5, -3, 20}, false}, {{10, 10, 1, 1}, true},
                          {{0, 0, 1.9, 50}, true}, {{0, 0, kPlusWindowWidth, kPlusWindowHeight}, true}};
    for (const Case& c : cases) {
        Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(hwnd), &c.area);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(Graphics::GdiPlusDrawDevice::fromUnknown(device)->isBackBuffered(), c.buffered)
            << c.area.x << "," << c.area.y << "," << c.area.width << "," << c.area.height;
        device->release();
    }
    // The back buffer covers the virtual screen at least.
    win32::GpBitmap* buffer = Graphics::GdiPlusFactory::getBackBuffer();
    ASSERT_NE(buffer, nullptr);
    win32::UINT width = 0, height = 0;
    win32::GdipGetImageWidth(buffer, &width);
    win32::GdipGetImageHeight(buffer, &height);
    EXPECT_GE(int32(width), win32::GetSystemMetrics(win32::SM_CXVIRTUALSCREEN));
    EXPECT_GE(int32(height), win32::GetSystemMetrics(win32::SM_CYVIRTUALSCREEN));
}

TEST_F(GdiPlusWindowTest, showsWhatABitmapShows) {
    const std::vector<uint32> expected = bitmapPixels();
    struct Case {
        const char* what;
        Graphics::Rect area;
    };
    const Case cases[] = {{"straight onto the window", {0, 0, 0, 0}},
                          {"through the back buffer", {0, 0, kPlusWindowWidth, kPlusWindowHeight}}};
    for (const Case& c : cases) {
        // Start from another picture, so that nothing left over passes for the scene.
        wipe(0xFF808080u);
        Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(hwnd), &c.area);
        ASSERT_NE(device, nullptr);
        plusWindowDrawScene(device);
        device->release();
        EXPECT_EQ(differences(windowPixels(), expected), std::vector<std::string>{}) << c.what;
    }
}

// As a window's paint does it: one device per rectangle to paint, back-buffered on that rectangle.
TEST_F(GdiPlusWindowTest, aPaintOfSeveralRectanglesShowsWhatABitmapShows) {
    const std::vector<uint32> expected = bitmapPixels();
    int32 painted = 0;
    seamtest::gPaint = [&](plat::HWnd target) {
        std::vector<plat::Rect> rects;
        plat::beginPaint(target, rects);
        for (const plat::Rect& r : rects) {
            const Graphics::Rect area{double(r.left), double(r.top), double(r.right - r.left),
                                      double(r.bottom - r.top)};
            Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(target), &area);
            plusWindowDrawScene(device);
            device->release();
            ++painted;
        }
        plat::endPaint(target);
    };
    const plat::Rect halves[] = {{0, 0, kPlusWindowWidth, kPlusWindowHeight / 2},
                                 {0, kPlusWindowHeight / 2, kPlusWindowWidth, kPlusWindowHeight}};
    for (const plat::Rect& r : halves) plat::invalidate(hwnd, &r);
    ASSERT_TRUE(pumpUntil([&] { return painted >= 1; }));
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(differences(windowPixels(), expected), std::vector<std::string>{});
}

TEST_F(GdiPlusWindowTest, aBufferedDeviceCopiesItsWholeAreaAndNothingElse) {
    wipe(0xFF808080u);
    const Graphics::Rect all{0, 0, kPlusWindowWidth, kPlusWindowHeight};
    const Graphics::Rect area{50, 40, 60, 50};
    Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(hwnd), &area);
    device->setFillColor(0xFFFF0000u);
    device->drawRect(&all, 2);
    device->release();
    const std::vector<uint32> pixels = windowPixels();
    ASSERT_EQ(pixels.size(), size_t(kPlusWindowWidth * kPlusWindowHeight));
    struct Case {
        int32 x, y;
        uint32 rgb;
    };
    const Case cases[] = {{50, 40, 0xFF0000},  {109, 89, 0xFF0000}, {49, 40, 0x808080},
                          {110, 60, 0x808080}, {60, 39, 0x808080},  {60, 90, 0x808080}};
    for (const Case& c : cases)
        EXPECT_EQ(pixels[size_t(c.y * kPlusWindowWidth + c.x)], c.rgb) << c.x << "," << c.y;
}

// The back buffer is shared: a second buffered device made while the first still draws must not
// replace or share the buffer under it (here the second one's area lies beyond the buffer, which
// would otherwise make it grow). The second draws straight on the window; the first still puts
// its area on the window when it dies.
TEST_F(GdiPlusWindowTest, aSecondBufferedDeviceLeavesTheFirstItsBuffer) {
    wipe(0xFF808080u);
    const Graphics::Rect all{0, 0, kPlusWindowWidth, kPlusWindowHeight};

    const Graphics::Rect firstArea{0, 0, 100, 100};
    Graphics::IDrawDevice* first = devices->createWindowDevice(win32::toHWND(hwnd), &firstArea);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Graphics::GdiPlusDrawDevice::fromUnknown(first)->isBackBuffered());
    win32::GpBitmap* buffer = Graphics::GdiPlusFactory::getBackBuffer();
    ASSERT_NE(buffer, nullptr);
    win32::UINT bufferWidth = 0;
    win32::GdipGetImageWidth(buffer, &bufferWidth);

    const Graphics::Rect beyond{double(bufferWidth) + 50, 0, 10, 10};
    Graphics::IDrawDevice* second = devices->createWindowDevice(win32::toHWND(hwnd), &beyond);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(Graphics::GdiPlusDrawDevice::fromUnknown(second)->isBackBuffered());
    EXPECT_EQ(Graphics::GdiPlusFactory::getBackBuffer(), buffer);
    // The straight device shows at once, where the buffered one shows only when it dies.
    second->setFillColor(0xFF00FF00u);
    const Graphics::Rect corner{150, 100, 20, 20};
    second->drawRect(&corner, 2);
    second->release();

    first->setFillColor(0xFFFF0000u);
    first->drawRect(&all, 2);
    first->release();

    const std::vector<uint32> pixels = windowPixels();
    ASSERT_EQ(pixels.size(), size_t(kPlusWindowWidth * kPlusWindowHeight));
    struct Case {
        int32 x, y;
        uint32 rgb;
    };
    const Case cases[] = {{0, 0, 0xFF0000}, {99, 99, 0xFF0000}, {100, 50, 0x808080}, {160, 110, 0x00FF00}};
    for (const Case& c : cases)
        EXPECT_EQ(pixels[size_t(c.y * kPlusWindowWidth + c.x)], c.rgb) << c.x << "," << c.y;

    // With no buffered device left, an area beyond the buffer makes it grow.
    Graphics::IDrawDevice* later = devices->createWindowDevice(win32::toHWND(hwnd), &beyond);
    EXPECT_TRUE(Graphics::GdiPlusDrawDevice::fromUnknown(later)->isBackBuffered());
    later->release();
    win32::UINT grownWidth = 0;
    win32::GdipGetImageWidth(Graphics::GdiPlusFactory::getBackBuffer(), &grownWidth);
    EXPECT_GE(grownWidth, bufferWidth + 60);
}

} // namespace
