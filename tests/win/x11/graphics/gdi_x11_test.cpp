// The "GDI" back end on a real X server: a window device, straight or back-buffered, puts on the
// window exactly the pixels the same drawing gives in a bitmap, read back with XGetImage, and the
// bitmap factory's screen copy of the window's rectangle gives the window's pixels.
#include "sequencer/ui/graphics/gdi/gdibitmaps.h"
#include "sequencer/ui/graphics/gdi/gdidrawdevice.h"
#include "sequencer/ui/graphics/gdi/gdifactory.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "tests/support/testfonts.h"
#include "tests/win/x11/graphics/windowscene.h"
#include "tests/win/x11/graphics/windowwipe.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Scene, bitmap and window reads share this width and height, so pixel lists compare index by
// index: the point (x, y) is entry y * 200 + x in each.
constexpr int32 kGdiWindowWidth = 200;
constexpr int32 kGdiWindowHeight = 150;
constexpr int32 kGdiWindowLeft = 100;
constexpr int32 kGdiWindowTop = 100;

// Window and bitmap are both drawn through here, so a difference between their pixels can come
// only from the device drawn on.
void gdiWindowDrawScene(Graphics::IDrawDevice* device) {
    seamtest::drawWindowScene(device, kGdiWindowWidth, kGdiWindowHeight, true);
}

class GdiWindowTest : public seamtest::X11Test {
protected:
    // A fatal failure or a skip in the base SetUp only returns from that call, so it is checked
    // here before anything is made. After an early return factory stays null, which TearDown
    // allows for.
    void SetUp() override {
        useTestFonts();
        seamtest::X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        factory = Graphics::createGdiFactory();
        ASSERT_NE(factory, nullptr);
        // The same object under its concrete type, for createWindowDevice. It holds no reference
        // of its own, so only factory is released.
        devices = static_cast<Graphics::GdiFactory*>(factory);
        hwnd = makeWindow(plat::Rect{kGdiWindowLeft, kGdiWindowTop, kGdiWindowLeft + kGdiWindowWidth,
                                     kGdiWindowTop + kGdiWindowHeight});
        ASSERT_NE(hwnd, 0u);
        // Late exposures of the new window repaint it: they are handled before the test draws.
        pumpUntil([] { return false; }, 150);
    }
    void TearDown() override {
        if (factory) factory->release();
        factory = nullptr;
        seamtest::X11Test::TearDown();
    }

    // The window's pixels as the server shows them (0x00RRGGBB), rows top-down. The seam's
    // connection is pumped first, which sends what it buffered.
    std::vector<uint32> windowPixels() {
        // The predicate never holds, so the loop pumps for the whole time instead of stopping at
        // the first event.
        pumpUntil([] { return false; }, 30);
        return seamtest::readPixels(tester, hwnd, 0, 0, kGdiWindowWidth, kGdiWindowHeight);
    }

    // The colour bytes of a GDI bitmap as 0x00RRGGBB.
    static std::vector<uint32> coloursOf(Graphics::GdiBitmap* bitmap) {
        // Reads the pixels as one run of 4-byte values with no gap between rows. The mask drops
        // the top byte, so 0xFF102040 becomes 0x102040 and compares equal to what the window
        // gives.
        std::vector<uint32> pixels;
        const int32 count = bitmap->getWidth() * bitmap->getHeight();
        for (int32 i = 0; i < count; ++i) {
            uint32 value;
            std::memcpy(&value, bitmap->getPixels() + 4 * i, 4);
            pixels.push_back(value & 0xFFFFFF);
        }
        return pixels;
    }

    // The scene drawn into a bitmap.
    std::vector<uint32> bitmapPixels() {
        const Graphics::Point size{kGdiWindowWidth, kGdiWindowHeight};
        Graphics::GdiBitmap* bitmap =
            Graphics::GdiBitmap::fromUnknown(factory->getBitmapFactory()->createBitmap(&size));
        Graphics::IDrawDevice* device = factory->createBitmapDevice(bitmap);
        gdiWindowDrawScene(device);
        device->release();
        // The colours are copied out while the bitmap is still held, because coloursOf reads its
        // memory directly.
        std::vector<uint32> pixels = coloursOf(bitmap);
        bitmap->release();
        return pixels;
    }

    // Fills the window with one colour, so that pixels left by an earlier drawing cannot pass for
    // the expected ones.
    void wipe(uint32 argb) { seamtest::wipeWindow(devices, hwnd, argb, kGdiWindowWidth, kGdiWindowHeight); }

    // The positions where two pixel lists differ, as "x,y" (the first few).
    static std::vector<std::string> differences(const std::vector<uint32>& a, const std::vector<uint32>& b) {
        return seamtest::pixelDifferences(a, b, kGdiWindowWidth);
    }

    Graphics::IFactory* factory = nullptr;
    Graphics::GdiFactory* devices = nullptr;
    plat::HWnd hwnd = 0;
};

// Any width and height above zero is enough for buffering, even 0.5 by 1. A zero or negative side
// makes the device draw straight onto the window.
TEST_F(GdiWindowTest, buffersOnlyAreasOfPositiveSizeInABufferOfAtLeastTheVirtualScreen) {
    struct Case {
        Graphics::Rect area;
        bool buffered;
    };
    const Case cases[] = {{{0, 0, 0, 0}, false},   {{0, 0, 100, 0}, false},
                          {{5, 5, -3, 20}, false}, {{10, 10, 0.5, 1}, true},
                          {{0, 0, 1.9, 50}, true}, {{0, 0, kGdiWindowWidth, kGdiWindowHeight}, true}};
    for (const Case& c : cases) {
        Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(hwnd), &c.area);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(Graphics::GdiDrawDevice::fromUnknown(device)->isBackBuffered(), c.buffered)
            << c.area.x << "," << c.area.y << "," << c.area.width << "," << c.area.height;
        device->release();
    }
    // Every device above has been released, yet the buffer is still there: it belongs to the
    // factory class and outlives the devices that used it.
    Graphics::GdiBitmap* buffer = Graphics::GdiFactory::currentBackBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_GE(buffer->getWidth(), win32::GetSystemMetrics(win32::SM_CXVIRTUALSCREEN));
    EXPECT_GE(buffer->getHeight(), win32::GetSystemMetrics(win32::SM_CYVIRTUALSCREEN));
    // A larger area grows it; a smaller one later keeps the grown buffer.
    const Graphics::Rect larger{0, 0, double(buffer->getWidth()) + 40, 10};
    // Making the device is enough to size the buffer, so nothing is drawn. For a buffer 1920 wide
    // the area is 1960 wide. The old pointer is not used after this, since growing may replace the
    // bitmap.
    devices->createWindowDevice(win32::toHWND(hwnd), &larger)->release();
    Graphics::GdiBitmap* grown = Graphics::GdiFactory::currentBackBuffer();
    ASSERT_NE(grown, nullptr);
    EXPECT_GE(grown->getWidth(), int32(larger.width));
    const Graphics::Rect smaller{0, 0, 10, 10};
    devices->createWindowDevice(win32::toHWND(hwnd), &smaller)->release();
    // The same pointer shows that the bitmap was kept, not replaced by one of equal size.
    EXPECT_EQ(Graphics::GdiFactory::currentBackBuffer(), grown);
}

TEST_F(GdiWindowTest, showsWhatABitmapShows) {
    const std::vector<uint32> expected = bitmapPixels();
    struct Case {
        const char* what;
        Graphics::Rect area;
    };
    const Case cases[] = {{"straight onto the window", {0, 0, 0, 0}},
                          {"through the back buffer", {0, 0, kGdiWindowWidth, kGdiWindowHeight}}};
    for (const Case& c : cases) {
        // Wiped for each case: otherwise the second route would pass on the pixels the first one
        // left.
        wipe(0xFF808080u);
        Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(hwnd), &c.area);
        ASSERT_NE(device, nullptr);
        gdiWindowDrawScene(device);
        // The device must end before the window is read, because a buffered one shows its drawing
        // only then.
        device->release();
        // Comparing with an empty list, not testing a flag, makes a failure print the positions
        // that differ.
        EXPECT_EQ(differences(windowPixels(), expected), std::vector<std::string>{}) << c.what;
    }
}

TEST_F(GdiWindowTest, aBufferedDeviceShowsNothingUntilItEndsAndThenOnlyItsArea) {
    wipe(0xFF808080u);
    const Graphics::Rect area{50, 40, 60, 50};
    Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(hwnd), &area);
    device->setFillColor(0xFFFF0000u);
    const Graphics::Rect all{0, 0, kGdiWindowWidth, kGdiWindowHeight};
    // The rectangle covers the whole window, far more than the device's area, so red outside the
    // area would show that the final copy went too far.
    device->drawRect(&all, 2);
    // The point (60, 60), entry 12060, lies inside the area and has been painted red, but the
    // window still shows the grey of the wipe.
    EXPECT_EQ(windowPixels()[size_t(60 * kGdiWindowWidth + 60)], 0x808080u);
    device->release();
    const std::vector<uint32> pixels = windowPixels();
    // Stops the test if the read came back short, since the cases below index the list unchecked.
    ASSERT_EQ(pixels.size(), size_t(kGdiWindowWidth * kGdiWindowHeight));
    struct Case {
        int32 x, y;
        uint32 rgb;
    };
    // The area spans x 50 to 109 and y 40 to 89, with its right and bottom edges exclusive. The
    // two red points are its opposite corners; each grey one lies just past a different side.
    const Case cases[] = {{50, 40, 0xFF0000},  {109, 89, 0xFF0000}, {49, 40, 0x808080},
                          {110, 60, 0x808080}, {60, 39, 0x808080},  {60, 90, 0x808080}};
    for (const Case& c : cases)
        EXPECT_EQ(pixels[size_t(c.y * kGdiWindowWidth + c.x)], c.rgb) << c.x << "," << c.y;
}

TEST_F(GdiWindowTest, aScreenCopyOfTheWindowsRectangleGivesItsPixels) {
    wipe(0xFF808080u);
    Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(hwnd), nullptr);
    gdiWindowDrawScene(device);
    device->release();
    const std::vector<uint32> shown = windowPixels();
    // The capture takes screen coordinates, so the rectangle starts at the window's place on the
    // screen and not at (0, 0).
    const Graphics::Rect rectangle{kGdiWindowLeft, kGdiWindowTop, kGdiWindowWidth, kGdiWindowHeight};
    Graphics::GdiBitmap* copy =
        Graphics::GdiBitmap::fromUnknown(factory->getBitmapFactory()->captureScreen(&rectangle));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->hasAlpha());
    EXPECT_EQ(copy->getWidth(), kGdiWindowWidth);
    EXPECT_EQ(copy->getHeight(), kGdiWindowHeight);
    EXPECT_EQ(differences(coloursOf(copy), shown), std::vector<std::string>{});
    // coloursOf masks the top byte away, so the alpha of the first pixel is checked by itself: it
    // is stored as 255 although the copy reports no alpha.
    EXPECT_EQ(copy->getPixels()[3], 255);
    copy->release();
}

// Opaque text on a window is GDI's own: DrawTextW, with the pixels an opaque bitmap gets.
TEST_F(GdiWindowTest, opaqueTextOnAWindowIsDrawTextWWithTheBitmapsPixels) {
    Graphics::IFontFamily* family = factory->getFontCollection()->findFamily(u"Arial");
    ASSERT_NE(family, nullptr);
    Graphics::IFontFace* face = family->createFace(16, 1);
    // One routine serves bitmap and window. It fills everything with white first, so the text lies
    // on fully opaque pixels in both.
    const auto drawText = [&](Graphics::IDrawDevice* device) {
        device->setFillColor(0xFFFFFFFFu);
        const Graphics::Rect all{0, 0, kGdiWindowWidth, kGdiWindowHeight};
        device->drawRect(&all, 2);
        const Graphics::Rect box{10, 10, 180, 40};
        device->drawText(u"Marrick Live", &box, face, 0xFF102040u, 0);
    };
    const Graphics::Point size{kGdiWindowWidth, kGdiWindowHeight};
    Graphics::GdiBitmap* bitmap =
        Graphics::GdiBitmap::fromUnknown(factory->getBitmapFactory()->createBitmap(&size));
    // Set before the device is made, so the device is created on a bitmap already marked opaque,
    // the case a window is compared with.
    bitmap->setFormatFlags(Graphics::IBitmapFormat::kOpaque);
    Graphics::IDrawDevice* onBitmap = factory->createBitmapDevice(bitmap);
    drawText(onBitmap);
    onBitmap->release();
    const std::vector<uint32> expected = coloursOf(bitmap);
    bitmap->release();

    Graphics::IDrawDevice* device = devices->createWindowDevice(win32::toHWND(hwnd), nullptr);
    // Old entries are cleared, and recording runs only around the drawing, so calls from making or
    // releasing the device do not count.
    win32::core::clearRecordedCalls();
    win32::core::setCallRecording(true);
    drawText(device);
    win32::core::setCallRecording(false);
    // This is a reference to the recorder's own list, so both checks have to come before the list
    // is cleared.
    const auto& calls = win32::core::recordedCalls();
    // rfind from position 0 matches only at the start of the entry, so this tests the function's
    // name whatever its arguments were.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("DrawTextW(", 0) == 0; }));
    EXPECT_FALSE(std::any_of(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.rfind("GdipDrawString(", 0) == 0; }));
    win32::core::clearRecordedCalls();
    device->release();
    const std::vector<uint32> shown = windowPixels();
    EXPECT_EQ(differences(shown, expected), std::vector<std::string>{});
    // Two blank pictures would also be equal. More than 10 pixels in the exact text colour prove
    // that text was drawn.
    EXPECT_GT(std::count(shown.begin(), shown.end(), 0x102040u), 10);
    face->release();
}

} // namespace
