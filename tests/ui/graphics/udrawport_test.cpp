/*
 * Checks that a draw port maps a view's coordinates to window pixels, keeps drawing inside the
 * visible part of the view and gives back the clip it found. The pixel tests draw in an inner
 * block, so the port is closed at its end; finish() then ends the pass, and only after that are
 * pixels read. The clip and origin tests ask the port or the screen directly and leave the screen
 * to TearDown.
 */
#include "sequencer/ui/graphics/udrawport.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/uwindow.h"
#include "sequencer/win/window/uscreen.h"

#include <cairo/cairo.h>
#include <gtest/gtest.h>

namespace {

// Alpha is in the top byte, as in the image's 32-bit pixels. The format stores colours multiplied
// by alpha, which changes nothing for these opaque ones.
constexpr uint32 kWhite = 0xFFFFFFFFu;
constexpr uint32 kRed = 0xFFFF0000u;
constexpr uint32 kBlack = 0xFF000000u;

class PaintWindow : public UWindow {
public:
    explicit PaintWindow(const FRect& frame) : UWindow(URect(frame), 0, u"paint") {}
    int32 getWindowType() const override { return 0; }
};

// A 120 x 100 window painted through a screen device over an opaque white image. View a lies at
// (20, 10) with a 50 x 40 client area; its subview b at (30, 20) in a reaches beyond a, so only
// its top-left 20 x 20 pixels (window (50, 30) to (70, 50)) can be drawn.
class DrawPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 100);
        context = cairo_create(image);
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        window = new PaintWindow(FRect(0, 0, 120, 100));
        a = new UView(URect(FRect(20, 10, 70, 50)), u"a");
        b = new UView(URect(FRect(30, 20, 80, 60)), u"b");
        a->addSubView(b);
        window->addSubView(a);
        screen = new UScreen(window, context, nullptr);
    }
    void TearDown() override {
        // Null once finish() has run. Otherwise the screen is released here, before the window and
        // the context it was made with.
        if (screen) screen->release();
        window->release();
        cairo_destroy(context);
        cairo_surface_destroy(image);
        Graphics::setFactory(nullptr);
    }

    // Ends the pass so that the pixels are in the image.
    void finish() {
        screen->release();
        screen = nullptr;
        // Cairo requires a flush before the pixel memory is read directly, as drawing may still be
        // held back.
        cairo_surface_flush(image);
    }
    uint32 pixel(int32 x, int32 y) const {
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        // The stride is in bytes and may be larger than a row's pixels need, so the row offset
        // comes from it and not from the width.
        return *reinterpret_cast<const uint32*>(data + y * stride + x * 4);
    }
    // Pixels inside (or, with outside, outside) rect that are not white.
    int32 countInked(const FRect& rect, bool outside) const {
        int32 count = 0;
        // Scans the whole image. With outside set, the comparison below flips and keeps the points
        // that are not in the rectangle.
        for (int32 y = 0; y < 100; ++y)
            for (int32 x = 0; x < 120; ++x)
                if (rect.pointInside(FPoint(x, y)) != outside && pixel(x, y) != kWhite) ++count;
        return count;
    }

    cairo_surface_t* image = nullptr;
    cairo_t* context = nullptr;
    PaintWindow* window = nullptr;
    UView* a = nullptr;
    UView* b = nullptr;
    UScreen* screen = nullptr;
};

} // namespace

TEST_F(DrawPortTest, fillsInTheViewsCoordinates) {
    {
        UDrawPort port(a);
        port.setFillColor(UColor(kRed));
        port.fillRect(URect(FRect(0, 0, 10, 10)));
    }
    finish();
    struct PixelCase {
        int32 x;
        int32 y;
        uint32 argb;
    };
    // The view starts at (20, 10), so its 10 x 10 square covers columns 20 to 29 and rows 10 to
    // 19. Column 30, row 20 and column 19 are the first pixels beyond it.
    const PixelCase cases[] = {{20, 10, kRed},   {29, 19, kRed},   {30, 10, kWhite},
                               {19, 10, kWhite}, {20, 20, kWhite}, {0, 0, kWhite}};
    for (const PixelCase& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.argb) << c.x << ", " << c.y;
}

TEST_F(DrawPortTest, neverDrawsOutsideTheVisiblePartOfTheView) {
    {
        UDrawPort port(b);
        port.setFillColor(UColor(kRed));
        port.fillRect(URect(FRect(-100, -100, 1000, 1000)));
        URect clip;
        port.getClipRect(clip);
        // In b's own coordinates: a's client area ends at (50, 40), and less b's position (30, 20)
        // that leaves 20 x 20.
        EXPECT_EQ(clip.rect, FRect(0, 0, 20, 20));
    }
    finish();
    EXPECT_EQ(countInked(FRect(50, 30, 70, 50), true), 0);
    struct PixelCase {
        int32 x;
        int32 y;
        uint32 argb;
    };
    const PixelCase cases[] = {
        {50, 30, kRed}, {69, 49, kRed}, {70, 30, kWhite}, {50, 50, kWhite}, {49, 29, kWhite}};
    for (const PixelCase& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.argb) << c.x << ", " << c.y;
}

TEST_F(DrawPortTest, framesAndLinesFallOnWholePixels) {
    {
        UDrawPort port(a);
        port.setStandardPen(0);
        port.frameRect(URect(FRect(0, 0, 10, 10)));
        port.moveTo(UPoint(0, 20));
        port.lineTo(UPoint(30, 20));
        // Empty rectangles draw nothing.
        port.frameRect(URect(FRect(40, 5, 40, 30)));
        port.fillRect(URect(FRect(40, 5, 45, 5)));
    }
    finish();
    struct PixelCase {
        int32 x;
        int32 y;
        uint32 argb;
    };
    // The frame's last column and row are 29 and 19, inside the rectangle. The line at y 20 falls
    // on window row 30 alone; white rows 29 and 31 show that it is not spread over two rows.
    const PixelCase cases[] = {{20, 10, kBlack}, {29, 10, kBlack}, {20, 19, kBlack}, {29, 19, kBlack},
                               {25, 10, kBlack}, {25, 15, kWhite}, {30, 10, kWhite}, {25, 30, kBlack},
                               {25, 29, kWhite}, {25, 31, kWhite}, {45, 30, kBlack}};
    for (const PixelCase& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.argb) << c.x << ", " << c.y;
    // The empty rectangles would have appeared from window column 60 and row 15 on. The line on
    // row 30 ends near column 50, so it does not reach this area.
    EXPECT_EQ(countInked(FRect(60, 15, 66, 40), false), 0);
}

TEST_F(DrawPortTest, drawsTextInsideItsBoxOnly) {
    {
        UDrawPort port(a);
        UFont font;
        font.setSize(14);
        port.setFont(font);
        port.drawString(u"Hello", URect(FRect(0, 0, 50, 40)), UDrawDevice::kLeft | UDrawDevice::kTop, 0);
        // Loose bounds, as the exact width depends on the font found: five characters must average
        // less than the font size of 14.
        EXPECT_GT(port.getStringWidth(u"Hello"), 20);
        EXPECT_LT(port.getStringWidth(u"Hello"), 14 * 5);
    }
    finish();
    // Looks only at the upper half of the view, rows 10 to 29, so text placed lower in its box
    // would not count.
    EXPECT_GT(countInked(FRect(20, 10, 70, 30), false), 20);
    EXPECT_EQ(countInked(FRect(20, 10, 70, 50), true), 0);
}

TEST_F(DrawPortTest, clipIsCutToTheVisiblePartAndGivenBack) {
    struct Case {
        FRect asked;
        FRect deviceClip;
    };
    // Asked in the view's coordinates, seen in the window's: (10, 10, 20, 15) moves by (20, 10) to
    // (30, 20, 40, 25). The first case is cut to the view's area. The last lies wholly beyond it
    // and becomes empty at its own corner, (80, 70).
    const Case cases[] = {
        {{-5, -5, 500, 500}, {20, 10, 70, 50}},
        {{10, 10, 20, 15}, {30, 20, 40, 25}},
        {{60, 60, 90, 90}, {80, 70, 80, 70}},
    };
    for (const Case& c : cases) {
        {
            UDrawPort port(a);
            port.setClipRect(URect(c.asked));
            URect deviceClip;
            screen->getClipRect(deviceClip);
            EXPECT_EQ(deviceClip.rect, c.deviceClip);
        }
        // The port is closed by now, so the screen must have the open clip from before it.
        URect after;
        screen->getClipRect(after);
        EXPECT_EQ(after.rect, UPhysicalDrawDevice::kNoClip);
    }
}

TEST_F(DrawPortTest, portsNestAndEachGivesBackTheClipItFound) {
    UDrawPort outer(a);
    URect outerClip;
    screen->getClipRect(outerClip);
    {
        // Opened while the outer port is still in use. Closing it must bring back the outer port's
        // clip, not the open one, so ports have to close in reverse order of opening, as nested
        // blocks ensure.
        UDrawPort inner(b);
        URect innerClip;
        screen->getClipRect(innerClip);
        EXPECT_EQ(innerClip.rect, FRect(50, 30, 70, 50));
    }
    URect back;
    screen->getClipRect(back);
    EXPECT_EQ(back.rect, outerClip.rect);
}

TEST_F(DrawPortTest, frameOriginMovesOnceAndOnlyAfterItWasSet) {
    // A client area inset by 2 inside its frame.
    struct InsetView : UView {
        InsetView() : UView(URect(FRect(0, 50, 30, 80)), u"inset") {}
        void updateClientRect() override { clientRect.rect = FRect(2, 2, 28, 28); }
    };
    auto* inset = new InsetView;
    // Called by hand because a base class constructor cannot reach this override; the port's
    // origin depends on the client rectangle being set.
    inset->updateClientRect();
    window->addSubView(inset);
    UDrawPort port(inset);
    // The frame's corner (0, 50) plus the client inset of 2.
    EXPECT_EQ(port.getOrigin(), FPoint(2, 52));
    port.restoreViewOrigin();
    EXPECT_EQ(port.getOrigin(), FPoint(2, 52));
    port.setFrameOrigin();
    // The second call must not move the origin by the inset again, which would give (-2, 48).
    port.setFrameOrigin();
    EXPECT_EQ(port.getOrigin(), FPoint(0, 50));
    URect clip;
    port.getClipRect(clip);
    // With the frame origin the clip also opens from the client area to the whole 30 x 30 frame.
    EXPECT_EQ(clip.rect, FRect(0, 0, 30, 30));
    port.restoreViewOrigin();
    EXPECT_EQ(port.getOrigin(), FPoint(2, 52));
}

TEST_F(DrawPortTest, clearingMakesPixelsTransparent) {
    {
        UDrawPort port(a);
        port.clearRect(URect(FRect(0, 0, 5, 5)));
    }
    finish();
    // Zero in all four bytes, alpha included, which differs from the white the image was filled
    // with.
    EXPECT_EQ(pixel(20, 10), 0u);
    EXPECT_EQ(pixel(25, 10), kWhite);
}

TEST(DrawPort, viewOutsideAWindowDrawsNothingAndMeasuresWithTheFont) {
    UView view(URect(FRect(0, 0, 10, 10)), u"alone");
    // Without a window there is no device, so drawing does nothing and the clip is empty, while
    // font metrics are still available.
    UDrawPort port(&view);
    EXPECT_EQ(port.getDevice(), nullptr);
    port.fillRect(URect(FRect(0, 0, 5, 5)));
    URect clip;
    port.getClipRect(clip);
    EXPECT_TRUE(clip.rect.isEmpty());
    UFontMetrics metrics;
    port.getFontMetrics(metrics);
    EXPECT_GT(metrics.height, 0);
}
