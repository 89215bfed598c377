// Painting on a real X server through the "GDI+" back end: a window's paint goes through its
// screen device into the seam's back buffer and onto the window, each exposed rectangle is drawn
// on its own, a child window paints inside the window that holds it, a port drawing outside the
// paint shows at once, the window scrolls its own pixels (no permanent device), and an overlay's
// offscreen context is a drawing context its devices paint into.
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/draw/core/dibsection.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/mswindow.h"
#include "sequencer/win/window/uchildwindow.h"
#include "sequencer/win/window/uscreen.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32 kPaintBlue = 0xFF0000FFu;
constexpr uint32 kPaintRed = 0xFFFF0000u;
constexpr uint32 kGreen = 0xFF00FF00u;

// A view that fills its client area with one colour through its draw port.
class FillView : public UView {
public:
    FillView(const FRect& frame, uint32 argb) : UView(URect(frame), u"fill"), argb(argb) {}
    bool draw(const URect& update) override {
        {
            UDrawPort port(this);
            port.setFillColor(UColor(argb));
            port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        }
        return UView::draw(update);
    }
    CmObject* clone() const override { return nullptr; }
    uint32 argb;
};

// A window that fills its background blue and records every rectangle it is asked to draw.
class PaintWindow : public UWindow {
public:
    explicit PaintWindow(const FRect& frame) : UWindow(URect(frame), 0, u"paint") {}
    int32 getWindowType() const override { return kPopup; }
    CmObject* clone() const override { return nullptr; }
    bool draw(const URect& update) override {
        draws.push_back(update.rect);
        {
            UDrawPort port(this);
            port.setFillColor(UColor(kPaintBlue));
            port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        }
        return UWindow::draw(update);
    }
    std::vector<FRect> draws;
};

// A view that writes a word on white in a font of the scheme, as a label or a button does.
class WordView : public UView {
public:
    WordView(const FRect& frame, const UFont& font) : UView(URect(frame), u"word"), font(font) {}
    bool draw(const URect& update) override {
        {
            UDrawPort port(this);
            const URect client(FRect(0, 0, getClientWidth(), getClientHeight()));
            port.setFillColor(UColor(0xFFFFFFFFu));
            port.fillRect(client);
            port.setFont(font);
            port.drawString(u"Marrick", client, 0, 0);
        }
        return UView::draw(update);
    }
    CmObject* clone() const override { return nullptr; }
    UFont font;
};

plat::HWnd paintHandleOf(UWindow* window) {
    IPlatformWindow* platform = window->getPlatformWindow();
    return platform ? static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle())) : 0;
}

class PaintTest : public seamtest::X11Test {
protected:
    void TearDown() override {
        if (window) window->close();
        window = nullptr;
        Graphics::setFactory(nullptr);
        seamtest::X11Test::TearDown();
    }

    // Opens a 200 x 150 window at (100, 100) with a red 40 x 30 view at (20, 10) and waits for
    // its first paint.
    void openWindow() {
        window = new PaintWindow(FRect(100, 100, 300, 250));
        window->addSubView(new FillView(FRect(20, 10, 60, 40), kPaintRed));
        ASSERT_TRUE(window->open());
        hwnd = paintHandleOf(window);
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(pumpUntil([this] { return !window->draws.empty(); })) << "never painted";
        // The first paint may come before the server maps the window; its exposure repaints.
        ASSERT_TRUE(pumpUntil([this] { return pixelOf(hwnd, 40, 25) == kPaintRed; })) << "never shown";
    }

    // The pixel of a window as the server shows it, as 0xFFRRGGBB.
    uint32 pixelOf(plat::HWnd target, int32 x, int32 y) {
        const std::vector<uint32> pixel = seamtest::readPixels(tester, target, x, y, 1, 1);
        return pixel.empty() ? 0 : 0xFF000000u | pixel[0];
    }

    PaintWindow* window = nullptr;
    plat::HWnd hwnd = 0;
};

} // namespace

TEST_F(PaintTest, showsTheBlueBackgroundAndTheRedRectangle) {
    openWindow();
    struct Case {
        int32 x;
        int32 y;
        uint32 argb;
    };
    const Case cases[] = {{0, 0, kPaintBlue},   {199, 149, kPaintBlue}, {20, 10, kPaintRed},
                          {59, 39, kPaintRed},  {60, 10, kPaintBlue},   {20, 40, kPaintBlue},
                          {19, 25, kPaintBlue}, {40, 25, kPaintRed}};
    for (const Case& c : cases) EXPECT_EQ(pixelOf(hwnd, c.x, c.y), c.argb) << c.x << ", " << c.y;
}

TEST_F(PaintTest, textInTheSchemesFontsShowsBeforeASkinNamesThem) {
    // The scheme's own fonts have no face name; the default back end lists no family "default".
    auto* scheme = new UScheme;
    scheme->initColors();
    scheme->initFonts();
    openWindow();
    window->addSubView(new WordView(FRect(80, 60, 180, 84), scheme->getFont(UScheme::kMessageFont)));
    window->invalidate();
    std::vector<uint32> pixels;
    auto darkCount = [&] {
        int32 dark = 0;
        for (uint32 p : pixels) dark += (p & 0xFF) < 0x80 ? 1 : 0;
        return dark;
    };
    // Black text on the white view: enough dark pixels for a word, and white left around it.
    const bool shown = pumpUntil(
        [&] {
            pixels = seamtest::readPixels(tester, hwnd, 80, 60, 100, 24);
            return pixels.size() == 2400u && pixels[0] == 0xFFFFFFu && darkCount() > 40;
        },
        10000);
    EXPECT_TRUE(shown) << darkCount() << " dark pixels where the word goes";
    scheme->release();
}

TEST_F(PaintTest, threeExposedRectanglesGiveThreeDraws) {
    openWindow();
    pumpUntil([] { return false; }, 100);
    window->draws.clear();
    const plat::Rect exposed[] = {{10, 10, 30, 20}, {50, 40, 70, 50}, {10, 80, 30, 100}};
    for (const plat::Rect& r : exposed) plat::invalidate(hwnd, &r);
    ASSERT_TRUE(pumpUntil([this] { return window->draws.size() >= 3; }));
    pumpUntil([] { return false; }, 100);
    ASSERT_EQ(window->draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const FRect& drawn = window->draws[i];
        EXPECT_EQ(drawn, FRect(exposed[i].left, exposed[i].top, exposed[i].right, exposed[i].bottom)) << i;
    }
    EXPECT_EQ(pixelOf(hwnd, 40, 25), kPaintRed);
}

TEST_F(PaintTest, aChildWindowPaintsInsideItsWindow) {
    openWindow();
    auto* place = new UView(URect(FRect(0, 0, 200, 150)), u"place");
    window->addSubView(place);
    // The place covers the window, so the child's frame is the same in the view and in the native
    // window.
    auto* child = new UChildWindow(nullptr, URect(FRect(110, 60, 160, 100)), 0, u"child");
    child->addSubView(new FillView(FRect(0, 0, 50, 40), kGreen));
    ASSERT_TRUE(place->addSubView(child));
    ASSERT_TRUE(child->open());
    const plat::HWnd childHandle = paintHandleOf(child);
    ASSERT_NE(childHandle, 0u);
    EXPECT_TRUE(plat::isChild(hwnd, childHandle));

    ASSERT_TRUE(pumpUntil([&] { return pixelOf(childHandle, 25, 20) == kGreen; }))
        << "the child never painted";
    Window root = 0, parentWindow = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(tester, childHandle, &root, &parentWindow, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(parentWindow, static_cast<Window>(hwnd));

    EXPECT_EQ(pixelOf(hwnd, 135, 80), kGreen);
    EXPECT_EQ(pixelOf(hwnd, 105, 80), kPaintBlue);
    EXPECT_EQ(pixelOf(hwnd, 40, 25), kPaintRed);
    place->removeSubView(child);
    child->release();
}

TEST_F(PaintTest, withoutAPermanentDeviceTheWindowScrollsItsOwnPixels) {
    openWindow();
    // A late exposure of the mapping repaints the views where they are, which would undo the
    // scroll below: every exposure comes in first.
    size_t draws = window->draws.size();
    while (pumpUntil([&] { return window->draws.size() != draws; }, 300)) draws = window->draws.size();
    // The GDI+ back end keeps no permanent window device: every paint has a window device of its
    // own, and the window stores nothing.
    EXPECT_EQ(window->getPermanentDrawDevice(false), nullptr);
    EXPECT_EQ(window->getPermanentDrawDevice(true), nullptr);
    // The whole client moves down by 50: the rectangle's pixels go along, the uncovered strip is
    // painted again from the views.
    window->getPlatformWindow()->scroll(FRect(0, 0, 200, 150), UPoint(0, 50));
    ASSERT_TRUE(pumpUntil(
        [this] { return pixelOf(hwnd, 40, 25) == kPaintRed && pixelOf(hwnd, 40, 75) == kPaintRed; }));
    EXPECT_EQ(pixelOf(hwnd, 40, 95), kPaintBlue);
    EXPECT_EQ(pixelOf(hwnd, 40, 55), kPaintBlue);
}

TEST_F(PaintTest, aPortDrawingOutsideThePaintShowsAtOnce) {
    openWindow();
    UView* red = window->getSubViewAt(0);
    ASSERT_NE(red, nullptr);
    {
        // Limited to the view's left half: the right half keeps its red.
        const URect area(FRect(0, 0, 20, 30));
        UDrawPort port(red, &area);
        ASSERT_NE(port.getDevice(), nullptr);
        port.setFillColor(UColor(kGreen));
        port.fillRect(URect(FRect(0, 0, 40, 30)));
    }
    // No event is handled in between: the pixels are on the window when the port goes.
    EXPECT_EQ(pixelOf(hwnd, 25, 15), kGreen);
    EXPECT_EQ(pixelOf(hwnd, 39, 39), kGreen);
    EXPECT_EQ(pixelOf(hwnd, 45, 15), kPaintRed);
    EXPECT_EQ(pixelOf(hwnd, 10, 15), kPaintBlue);
}

namespace {

class OverlayWindow : public UWindow {
public:
    explicit OverlayWindow(const FRect& frame) : UWindow(URect(frame), 0, u"overlay") {}
    int32 getWindowType() const override { return kOverlay; }
    CmObject* clone() const override { return nullptr; }
};

} // namespace

TEST_F(PaintTest, anOverlaysOffscreenContextIsADrawingContextItsDevicesPaintInto) {
    openWindow();
    auto* overlayWindow = new OverlayWindow(FRect(110, 110, 150, 140));
    IPlatformWindow* overlay =
        MsWindow::createOverlay(overlayWindow, FRect(110, 110, 150, 140), window->getPlatformWindow());
    ASSERT_NE(overlay, nullptr);
    auto dc = static_cast<win32::HDC>(overlay->getOffscreenDC());
    ASSERT_NE(dc, nullptr);
    // A drawing context of the core over the offscreen surface, not the bare Cairo context.
    win32::core::Surface* surface = win32::core::surfaceOfDC(dc);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(win32::core::surfaceWidth(surface), 40);
    EXPECT_EQ(win32::core::surfaceHeight(surface), 30);
    Graphics::IDeviceFactory* devices = nullptr;
    ASSERT_EQ(Graphics::getFactory(true)->queryInterface(Graphics::IDeviceFactory::iid,
                                                         reinterpret_cast<void**>(&devices)),
              kResultOk);
    const Graphics::Rect whole{};
    Graphics::IDrawDevice* backEnd = devices->createDCDevice(dc, &whole, 0, nullptr);
    devices->release();
    ASSERT_NE(backEnd, nullptr);
    {
        auto* device = new UPhysicalDrawDevice(backEnd);
        device->reset();
        device->setBrush(UBrush(UColor(kGreen)));
        device->fillRect(URect(FRect(2, 3, 12, 13)));
        device->release();
    }
    backEnd->release();
    const uint8* pixels = win32::core::surfacePixels(surface);
    ASSERT_NE(pixels, nullptr);
    const int32 stride = win32::core::surfaceStride(surface);
    const auto at = [&](int32 x, int32 y) {
        const uint8* p = pixels + y * stride + 4 * x;
        return uint32(p[3]) << 24 | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
    };
    // The default back end draws with GDI, which writes the colour bytes only: the alpha bytes
    // are the overlay's to keep.
    const auto colour = [&](int32 x, int32 y) { return at(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(colour(2, 3), kGreen & 0xFFFFFFu);
    EXPECT_EQ(colour(11, 12), kGreen & 0xFFFFFFu);
    EXPECT_EQ(at(12, 13), 0u);
    overlay->release();
    overlayWindow->release();
}

TEST_F(PaintTest, anOverlayKeepsItsOffscreenContextWhileItsSizeStaysAndMakesAClearOneAfterAResize) {
    openWindow();
    auto* overlayWindow = new OverlayWindow(FRect(110, 110, 150, 140));
    IPlatformWindow* overlay =
        MsWindow::createOverlay(overlayWindow, FRect(110, 110, 150, 140), window->getPlatformWindow());
    ASSERT_NE(overlay, nullptr);
    auto first = static_cast<win32::HDC>(overlay->getOffscreenDC());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(overlay->getOffscreenDC(), first) << "the same context while the size stays";
    // Ink in the old context, then a resize.
    win32::core::Surface* surface = win32::core::surfaceOfDC(first);
    ASSERT_NE(surface, nullptr);
    win32::core::surfacePixels(surface)[0] = 0xFF;
    struct Case {
        const char* name;
        UPoint size;
        int32 width, height; // of the context's surface; 0: no context
    };
    const Case cases[] = {
        {"wider and taller", UPoint(60, 45), 60, 45},
        {"narrower", UPoint(20, 45), 20, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overlay->setSize(UPoint(110, 110), c.size);
        auto dc = static_cast<win32::HDC>(overlay->getOffscreenDC());
        ASSERT_NE(dc, nullptr);
        win32::core::Surface* made = win32::core::surfaceOfDC(dc);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(win32::core::surfaceWidth(made), c.width);
        EXPECT_EQ(win32::core::surfaceHeight(made), c.height);
        const uint8* pixels = win32::core::surfacePixels(made);
        ASSERT_NE(pixels, nullptr);
        const int32 stride = win32::core::surfaceStride(made);
        int32 inked = 0;
        for (int32 y = 0; y < c.height; ++y)
            for (int32 x = 0; x < 4 * c.width; ++x)
                if (pixels[y * stride + x]) ++inked;
        EXPECT_EQ(inked, 0) << "a fresh context starts fully transparent";
        EXPECT_EQ(overlay->getOffscreenDC(), dc);
    }
    overlay->release();
    overlayWindow->release();
}

// Handed another memory context than its own (it has made none), an overlay shows that context's
// pixels from its (0, 0) at once.
TEST_F(PaintTest, anOverlayWithoutItsOwnContextShowsTheContextItIsHanded) {
    openWindow();
    auto* overlayWindow = new OverlayWindow(FRect(110, 110, 150, 140));
    IPlatformWindow* overlay =
        MsWindow::createOverlay(overlayWindow, FRect(110, 110, 150, 140), window->getPlatformWindow());
    ASSERT_NE(overlay, nullptr);
    overlay->show(true);
    // A 40 x 30 DIB section: opaque green, its left column red.
    void* bits = nullptr;
    win32::HBITMAP bitmap = win32::createTopDownDib(nullptr, 40, 30, &bits);
    ASSERT_NE(bitmap, nullptr);
    auto* pixels = static_cast<uint32*>(bits);
    for (int32 i = 0; i < 40 * 30; ++i) pixels[i] = i % 40 == 0 ? kPaintRed : kGreen;
    win32::HDC dc = win32::CreateCompatibleDC(nullptr);
    win32::HGDIOBJ previous = win32::SelectObject(dc, bitmap);
    ASSERT_NE(previous, nullptr);
    IOffscreenUpdate* update = nullptr;
    ASSERT_EQ(overlay->queryInterface(IOffscreenUpdate::iid, reinterpret_cast<void**>(&update)), kResultOk);
    update->update(dc);
    update->release();
    const plat::HWnd shown = MsWindow::cast(overlay)->getHwnd();
    EXPECT_TRUE(pumpUntil([&] {
        return pixelOf(shown, 20, 15) == kGreen && pixelOf(shown, 0, 15) == kPaintRed;
    })) << std::hex
        << pixelOf(shown, 20, 15) << " " << pixelOf(shown, 0, 15);
    win32::SelectObject(dc, previous);
    win32::DeleteDC(dc);
    win32::DeleteObject(bitmap);
    overlay->release();
    overlayWindow->release();
}
