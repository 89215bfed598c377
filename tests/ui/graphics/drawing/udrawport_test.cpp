/*
 * Checks that a UDrawPort maps a view's coordinates to the window, cuts its clip to the visible
 * part of the view and gives the device's clip back when it ends. The first group paints through a
 * screen device into a cairo image and reads pixels back; the second puts a recorder behind a
 * window device and compares the text of the calls. Ports are not handed a device: they find it
 * through the view's window. Where pixels are read, the port sits in an inner block so that it
 * ends before finish() releases the screen.
 */
#include "sequencer/ui/graphics/drawing/udrawport.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/window/uscreen.h"

#include <cairo/cairo.h>
#include <gtest/gtest.h>

namespace {

// Cairo's ARGB32 pixels are 32-bit words with alpha in the top byte and premultiplied colour.
// These colours are fully opaque, so the premultiplied word equals the plain one and can be
// compared directly.
constexpr uint32 kDrawPortWhite = 0xFFFFFFFFu;
constexpr uint32 kDrawPortRed = 0xFFFF0000u;
constexpr uint32 kBlack = 0xFF000000u;

// A bare window that both fixtures share. No test here opens it: drawing reaches a device that the
// fixture ties to it.
class DrawPortPaintWindow : public UWindow {
public:
    explicit DrawPortPaintWindow(const FRect& frame) : UWindow(URect(frame), 0, u"paint") {}
    int32 getWindowType() const override { return 0; }
};

// A 120 x 100 window painted through a screen device over an opaque white image. View a lies at
// (20, 10) with a 50 x 40 client area; its subview b at (30, 20) in a reaches beyond a, so only
// its top-left 20 x 20 pixels (window (50, 30) to (70, 50)) can be drawn.
class DrawPortTest : public ::testing::Test {
protected:
    // The image is painted white before the screen device exists, so a pixel that is not white
    // later was written through the device. Views are placed before the screen is made, and the
    // tests then construct ports with just a view.
    void SetUp() override {
        image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 100);
        context = cairo_create(image);
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        window = new DrawPortPaintWindow(FRect(0, 0, 120, 100));
        a = new UView(URect(FRect(20, 10, 70, 50)), u"a");
        b = new UView(URect(FRect(30, 20, 80, 60)), u"b");
        a->addSubView(b);
        window->addSubView(a);
        dc = win32::core::createDCForContext(context);
        screen = new UScreen(window, dc, nullptr);
    }
    // Takes things down from the user to the used: the screen before its drawing context, that
    // before the cairo context, and the image last. After finish() the screen is already null. The
    // views a and b get no release of their own because they were handed to the window's view
    // tree.
    void TearDown() override {
        if (screen) screen->release();
        win32::DeleteDC(dc);
        window->release();
        cairo_destroy(context);
        cairo_surface_destroy(image);
        // The faces the text was drawn with are the back end's: they go with it.
        UFontFaceCache::clear();
        // The factory is shared by the whole process, so it is reset here and does not carry over
        // into the next test.
        Graphics::setFactory(nullptr);
    }

    // Ends the pass so that the pixels are in the image.
    void finish() {
        // Call this once the ports of the test have ended, since a port still gives its clip back
        // to the screen at its end. The pointer is set to null so that TearDown does not release
        // the screen a second time. Cairo asks for a flush before the image's bytes are read
        // directly.
        screen->release();
        screen = nullptr;
        cairo_surface_flush(image);
    }
    // Reads one pixel by window coordinates; x must lie in 0 to 119 and y in 0 to 99, as nothing
    // checks them. The row step is asked from cairo because a row may be padded. With a stride of
    // 480, pixel (20, 10) starts at byte 10 * 480 + 20 * 4 = 4880.
    uint32 pixel(int32 x, int32 y) const {
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        return *reinterpret_cast<const uint32*>(data + y * stride + x * 4);
    }
    // Pixels inside (or, with outside, outside) rect that are not white.
    int32 countInked(const FRect& rect, bool outside) const {
        // Comparing pointInside with the flag turns the choice round: with outside false a point
        // counts when it is inside, with true when it is not.
        int32 count = 0;
        for (int32 y = 0; y < 100; ++y)
            for (int32 x = 0; x < 120; ++x)
                if (rect.pointInside(FPoint(x, y)) != outside && pixel(x, y) != kDrawPortWhite) ++count;
        return count;
    }

    cairo_surface_t* image = nullptr;
    cairo_t* context = nullptr;
    // The drawing context over the image that the screen device draws through.
    win32::HDC dc = nullptr;
    DrawPortPaintWindow* window = nullptr;
    UView* a = nullptr;
    UView* b = nullptr;
    // Null once finish() has run.
    UScreen* screen = nullptr;
};

} // namespace

TEST_F(DrawPortTest, fillsInTheViewsCoordinates) {
    {
        UDrawPort port(a);
        port.setFillColor(UColor(kDrawPortRed));
        // In the window this fill covers (20, 10) to (30, 20), with the right and bottom edges
        // left out: (29, 19) is the last red pixel and (30, 10) stays white.
        port.fillRect(URect(FRect(0, 0, 10, 10)));
    }
    finish();
    struct PixelCase {
        int32 x;
        int32 y;
        uint32 argb;
    };
    const PixelCase cases[] = {{20, 10, kDrawPortRed},   {29, 19, kDrawPortRed},   {30, 10, kDrawPortWhite},
                               {19, 10, kDrawPortWhite}, {20, 20, kDrawPortWhite}, {0, 0, kDrawPortWhite}};
    for (const PixelCase& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.argb) << c.x << ", " << c.y;
}

TEST_F(DrawPortTest, neverDrawsOutsideTheVisiblePartOfTheView) {
    {
        UDrawPort port(b);
        port.setFillColor(UColor(kDrawPortRed));
        // Far larger than b on all sides, so what limits the red area is the port's clip and not
        // the rectangle.
        port.fillRect(URect(FRect(-100, -100, 1000, 1000)));
        URect clip;
        port.getClipRect(clip);
        // The clip comes back in b's own coordinates: the visible window area (50, 30) to (70, 50)
        // less b's origin (50, 30).
        EXPECT_EQ(clip.rect, FRect(0, 0, 20, 20));
    }
    finish();
    // The count catches a stray pixel anywhere in the image; the points below then check the exact
    // edges of the visible square.
    EXPECT_EQ(countInked(FRect(50, 30, 70, 50), true), 0);
    struct PixelCase {
        int32 x;
        int32 y;
        uint32 argb;
    };
    const PixelCase cases[] = {{50, 30, kDrawPortRed},
                               {69, 49, kDrawPortRed},
                               {70, 30, kDrawPortWhite},
                               {50, 50, kDrawPortWhite},
                               {49, 29, kDrawPortWhite}};
    for (const PixelCase& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.argb) << c.x << ", " << c.y;
}

// With a at (20, 10), the line at y = 20 must fill row 30 and leave rows 29 and 31 white. A line
// centred on a pixel border would spread over two rows instead.
TEST_F(DrawPortTest, framesAndLinesFallOnWholePixels) {
    {
        UDrawPort port(a);
        port.setStandardPen(0);
        // The frame is drawn inside its rectangle: its far corner is window pixel (29, 19), and
        // (30, 10) stays untouched.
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
    const PixelCase cases[] = {{20, 10, kBlack},         {29, 10, kBlack}, {20, 19, kBlack},
                               {29, 19, kBlack},         {25, 10, kBlack}, {25, 15, kDrawPortWhite},
                               {30, 10, kDrawPortWhite}, {25, 30, kBlack}, {25, 29, kDrawPortWhite},
                               {25, 31, kDrawPortWhite}, {45, 30, kBlack}};
    for (const PixelCase& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.argb) << c.x << ", " << c.y;
    // This window area is where the two empty rectangles would show. The frame has no width at x =
    // 40, which is window 60, and the fill has no height at y = 5, which is window 15.
    EXPECT_EQ(countInked(FRect(60, 15, 66, 40), false), 0);
}

TEST_F(DrawPortTest, drawsTextInsideItsBoxOnly) {
    {
        UDrawPort port(a);
        UFont font;
        // A named face: without a face name GDI has none ("default" is no family of its list).
        font.setFaceName(u"Arial");
        font.setSize(14);
        port.setFont(font);
        // The box is the whole 50 x 40 client area, so in the window the text must stay within
        // (20, 10) to (70, 50).
        port.drawString(u"Hello", URect(FRect(0, 0, 50, 40)), UDrawDevice::kLeft | UDrawDevice::kTop, 0);
        // The bounds are loose because the exact width depends on the font that is found. Below 14
        // * 5 = 70 means that the five letters are narrower on average than the font size.
        EXPECT_GT(port.getStringWidth(u"Hello"), 20);
        EXPECT_LT(port.getStringWidth(u"Hello"), 14 * 5);
    }
    finish();
    // The text is aligned to the top, so its ink is looked for in the upper 20 rows of the box.
    EXPECT_GT(countInked(FRect(20, 10, 70, 30), false), 20);
    EXPECT_EQ(countInked(FRect(20, 10, 70, 50), true), 0);
}

TEST_F(DrawPortTest, clipIsCutToTheVisiblePartAndGivenBack) {
    // The request is in a's coordinates, the expected clip in the window's. (10, 10, 20, 15) moves
    // by a's origin (20, 10) to (30, 20, 40, 25). A request that misses the visible part gives an
    // empty clip at its moved top left corner, (80, 70), rather than no clip at all.
    struct Case {
        FRect asked;
        FRect deviceClip;
    };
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
        // The port has ended here, so the screen must have the unlimited clip again that it had
        // before the port was made.
        URect after;
        screen->getClipRect(after);
        EXPECT_EQ(after.rect, UPhysicalDrawDevice::kNoClip);
    }
}

// A port remembers the clip it finds and puts it back at its end, so nested ports must end in
// reverse order. The blocks ensure that here: inner ends first and brings back the clip that outer
// had set.
TEST_F(DrawPortTest, portsNestAndEachGivesBackTheClipItFound) {
    UDrawPort outer(a);
    URect outerClip;
    screen->getClipRect(outerClip);
    {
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
    // Called by hand so that the inset client area is in place before the port takes its origin
    // from it.
    inset->updateClientRect();
    window->addSubView(inset);
    UDrawPort port(inset);
    EXPECT_EQ(port.getOrigin(), FPoint(2, 52));
    // Without an earlier setFrameOrigin this must do nothing; moving by the inset regardless would
    // shift the origin away from (2, 52).
    port.restoreViewOrigin();
    EXPECT_EQ(port.getOrigin(), FPoint(2, 52));
    // The second call must not move the origin again. Two moves by the inset would end at (-2, 48)
    // instead of the frame's corner (0, 50).
    port.setFrameOrigin();
    port.setFrameOrigin();
    EXPECT_EQ(port.getOrigin(), FPoint(0, 50));
    // Measured from the frame's corner, the clip covers the whole 30 x 30 frame and not just the
    // 26 x 26 client area.
    URect clip;
    port.getClipRect(clip);
    EXPECT_EQ(clip.rect, FRect(0, 0, 30, 30));
    port.restoreViewOrigin();
    EXPECT_EQ(port.getOrigin(), FPoint(2, 52));
}

// Clearing writes zero into alpha as well as colour, unlike a fill with white. The cleared square
// is 5 wide, so window x = 25 is the first column that stays white.
TEST_F(DrawPortTest, clearingMakesPixelsTransparent) {
    {
        UDrawPort port(a);
        port.clearRect(URect(FRect(0, 0, 5, 5)));
    }
    finish();
    EXPECT_EQ(pixel(20, 10), 0u);
    EXPECT_EQ(pixel(25, 10), kDrawPortWhite);
}

// Without a window there is no device: drawing is dropped and the clip is empty. The font metrics
// must still be usable, so that text can be measured before a view is attached.
TEST(DrawPort, viewOutsideAWindowDrawsNothingAndMeasuresWithTheFont) {
    UView view(URect(FRect(0, 0, 10, 10)), u"alone");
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

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/window/windows/uoverlaywindow.h"
#include "tests/ui/graphics/recordingdevice.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// A window device over a recorder. View v's client origin lies at window (100, 50), its client
// area is 100 x 100; its subview w at (80, 80) reaches past v, so only 20 x 20 of it shows.
class RecordedPortTest : public RecordingTest {
protected:
    // The base constructor takes just the back end, so the window is filled in here.
    struct WindowDevice : UPhysicalDrawDevice {
        WindowDevice(Graphics::IDrawDevice* backEnd, UWindow* on) : UPhysicalDrawDevice(backEnd) {
            window = on;
        }
    };

    // The base goes first because the recorder used below belongs to it. Registering the device
    // with the window is what lets a port made from v or w find it.
    void SetUp() override {
        RecordingTest::SetUp();
        window = new DrawPortPaintWindow(FRect(0, 0, 300, 200));
        v = new UView(URect(FRect(100, 50, 200, 150)), u"v");
        w = new UView(URect(FRect(80, 80, 130, 130)), u"w");
        v->addSubView(w);
        window->addSubView(v);
        device = new WindowDevice(recorder, window);
        window->registerDrawDevice(device, true);
    }
    // The device is taken off the window before it is released, so the window does not keep an
    // entry for a device that has gone.
    void TearDown() override {
        window->registerDrawDevice(device, false);
        device->release();
        window->release();
        RecordingTest::TearDown();
    }

    // One drawing action and the exact calls it must cause, in order. An empty list means that
    // nothing may reach the device.
    struct Case {
        const char* name;
        std::function<void(UDrawPort&)> act;
        std::vector<std::string> calls;
    };
    // Each case on a fresh port of view; the calls of making and ending the port are left out.
    void run(UView* view, const std::vector<Case>& cases) {
        // take() returns the calls so far and empties the record. The first take drops the clip
        // that the port sets when made, the second is compared while the port is still alive, and
        // the last drops the clip given back at its end.
        for (const Case& c : cases) {
            {
                UDrawPort port(view);
                recorder->take();
                c.act(port);
                EXPECT_EQ(recorder->take(), c.calls) << c.name;
            }
            recorder->take();
        }
    }

    DrawPortPaintWindow* window = nullptr;
    UView* v = nullptr;
    UView* w = nullptr;
    WindowDevice* device = nullptr;
};

} // namespace

TEST_F(RecordedPortTest, aPortClipsToItsViewAndGivesTheClipBack) {
    {
        UDrawPort port(v);
        EXPECT_EQ(port.getOrigin(), FPoint(100, 50));
        URect clip;
        port.getClipRect(clip);
        EXPECT_EQ(clip.rect, FRect(0, 0, 100, 100));
        {
            UDrawPort inner(w);
            URect innerClip;
            inner.getClipRect(innerClip);
            EXPECT_EQ(innerClip.rect, FRect(0, 0, 20, 20));
        }
    }
    // The numbers are left, top, width and height. w's origin is (100 + 80, 50 + 80) = (180, 130),
    // and 20 x 20 of it lies within v. The last entry is the unlimited clip that the device
    // started with.
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{
                                    "setClip 100 50 100 100",
                                    "setClip 180 130 20 20",
                                    // Each gives back the clip it found.
                                    "setClip 100 50 100 100",
                                    "setClip -30000 -30000 60000 60000",
                                }));
    URect after;
    device->getClipRect(after);
    EXPECT_EQ(after.rect, UPhysicalDrawDevice::kNoClip);
}

TEST_F(RecordedPortTest, everyOperationReachesTheDeviceInWindowCoordinates) {
    // A bitmap of size 0 x 0 has no image, so drawing it must cause no call at all.
    auto* image = new UBitmap(UPoint(0, 0), 0);
    // Fills keep whole coordinates, while thin strokes move by half a pixel: a 10 x 10 frame
    // becomes 9 x 9 at 100.5, so its stroke covers pixels 100 to 109. A full turn arrives as an
    // ellipse and not as an arc. The round rectangle turns smoothing on for its path and
    // afterwards sets the pen's own state again.
    run(v,
        {
            {"fill",
             [](UDrawPort& p) { p.fillRect(URect(FRect(0, 0, 10, 10))); },
             {"drawRect 100 50 10 10 mode 2"}},
            {"frame",
             [](UDrawPort& p) { p.frameRect(URect(FRect(0, 0, 10, 10))); },
             {"drawRect 100.5 50.5 9 9 mode 1"}},
            {"clear", [](UDrawPort& p) { p.clearRect(URect(FRect(1, 1, 2, 2))); }, {"clearRect 101 51 1 1"}},
            {"line",
             [](UDrawPort& p) {
                 p.moveTo(UPoint(0, 0));
                 p.lineTo(UPoint(10, 0));
             },
             {"drawLine 100.5 50.5 110.5 50.5"}},
            {"ellipse",
             [](UDrawPort& p) { p.frameArc(URect(FRect(0, 0, 20, 10)), 0, 6.2831855f); },
             {"drawEllipse 100 50 20 10 mode 1"}},
            {"round rect keeps its radius",
             [](UDrawPort& p) { p.frameRoundRect(URect(FRect(0, 0, 20, 10)), 2); },
             {"setStrokeColor FF000000", "setStrokeWidth 1", "setStrokeDashes cap 0 join 0 dashes none",
              "setAntialias on",
              "drawPath mode 1 F M 102 50 L 118 50 C 119.1045695 50 120 50.8954305 120 52 L 120 58 C 120 "
              "59.1045695 119.1045695 60 118 60 L 102 60 C 100.8954305 60 100 59.1045695 100 58 L 100 52 C "
              "100 "
              "50.8954305 100.8954305 50 102 50 Z",
              "setStrokeColor FF000000", "setStrokeWidth 1", "setStrokeDashes cap 0 join 0 dashes none",
              "setAntialias off"}},
            {"string", [](UDrawPort& p) { p.drawString(nullptr, URect(FRect(0, 0, 5, 5)), 0, 0); }, {}},
            {"bitmap without image", [image](UDrawPort& p) { p.drawBitmapAt(image, UPoint(3, 3), 0); }, {}},
            {"polygon moved by the origin",
             [](UDrawPort& p) {
                 UPolygon polygon(4);
                 const double a[2] = {0, 0}, b[2] = {10, 5};
                 polygon.addPoint(a);
                 polygon.addPoint(b);
                 // The scale is set to show that polygons do not follow it: the point (10, 5)
                 // arrives as (110.5, 55.5), moved by v's origin and half a pixel but not doubled.
                 p.getTransform().scale(UPoint(2, 2));
                 p.framePolygon(polygon);
                 // The caller's polygon stays.
                 EXPECT_EQ(polygon.getValues()[2], 10);
             },
             {"drawPath mode 1 M 100.5 50.5 L 110.5 55.5 Z"}},
        });
    // Released after run() because the case above captured the bare pointer.
    image->release();
}

TEST_F(RecordedPortTest, clipRequestsAreCutToTheVisiblePart) {
    run(v, {
               {"larger",
                [](UDrawPort& p) { p.setClipRect(URect(FRect(-5, -5, 500, 500))); },
                {"setClip 100 50 100 100"}},
               {"inside",
                [](UDrawPort& p) { p.setClipRect(URect(FRect(10, 10, 20, 15))); },
                {"setClip 110 60 10 5"}},
               {"outside gives an empty clip",
                [](UDrawPort& p) { p.setClipRect(URect(FRect(200, 200, 300, 300))); },
                {"setClip 300 250 0 0"}},
           });
}

TEST_F(RecordedPortTest, aScaledTransformMapsPointsListsAndFonts) {
    UDrawPort port(v);
    // The reset also drops v's origin, so from here on a coordinate c maps to 2 * c + 10 in the
    // window, without the usual (100, 50).
    port.getTransform().reset();
    port.getTransform().translate(UPoint(10, 10));
    port.getTransform().scale(UPoint(2, 2));
    recorder->take();

    // toLocal is the way back and changes the point in place: (30 - 10) / 2 = 10.
    UPoint local(30, 30);
    port.getTransform().toLocal(local);
    EXPECT_EQ(local.toPoint(), FPoint(10, 10));

    port.moveTo(UPoint(0, 0));
    // A relative move is scaled but not translated: from (10, 10) the pen goes on by (6, 8) to
    // (16, 18).
    port.moveBy(UPoint(3, 4));
    EXPECT_EQ(device->getPenPosition(), FPoint(16, 18));

    int32 values[4] = {1, 2, 3, 4};
    // The caller's array is mapped in place, so it holds window coordinates afterwards. The second
    // argument counts numbers and not lines: four values make one line.
    port.drawLines(values, 4);
    EXPECT_EQ(std::vector<int32>(values, values + 4), (std::vector<int32>{12, 14, 16, 18}));

    URectList rects;
    rects.add(FRect(0, 0, 5, 5));
    // The list is changed in place too, so passing the same list again would map it twice.
    port.drawRects(rects, true);
    EXPECT_EQ(*rects.begin(), FRect(10, 10, 20, 20));

    port.drawString(u"x", URect(FRect(1, 1, 3, 3)), 0, 0);
    UFont font;
    font.setSize(9);
    // The port keeps the font at its mapped size, so getFont() answers 18 and not the 9 that was
    // passed.
    port.setFont(font);
    EXPECT_EQ(port.getFont().getSize(), 18);
    URect clip;
    port.getClipRect(clip);
    // The device's clip (100, 50, 200, 150) mapped back.
    EXPECT_EQ(clip.rect, FRect(45, 20, 95, 70));
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"beginFastLines 1", "drawLine 12.5 14.5 16.5 18.5",
                                                          "beginFastRects 1", "drawRect 10 10 10 10 mode 2",
                                                          "drawText \"x\" 12 12 4 4 FF000000 align 0"}));
}

TEST_F(RecordedPortTest, frameOriginMovesOnceAndBackOnlyAfterItWasSet) {
    struct InsetView : UView {
        InsetView() : UView(URect(FRect(0, 0, 30, 30)), u"inset") {}
        void updateClientRect() override { clientRect.rect = FRect(2, 2, 28, 28); }
    };
    auto* inset = new InsetView;
    inset->updateClientRect();
    v->addSubView(inset);
    UDrawPort port(inset);
    EXPECT_EQ(port.getOrigin(), FPoint(102, 52));
    port.restoreViewOrigin();
    EXPECT_EQ(port.getOrigin(), FPoint(102, 52));
    EXPECT_EQ(port.getFlags(), 0);
    port.setFrameOrigin();
    port.setFrameOrigin();
    EXPECT_EQ(port.getOrigin(), FPoint(100, 50));
    EXPECT_EQ(port.getFlags(), UDrawPort::kFrameOrigin);
    // The visible rectangle follows the origin: 30 x 30 seen from the frame, and 26 x 26 again
    // once the view's origin is back.
    EXPECT_EQ(port.getVisibleRect().rect, FRect(0, 0, 30, 30));
    port.restoreViewOrigin();
    EXPECT_EQ(port.getOrigin(), FPoint(102, 52));
    EXPECT_EQ(port.getVisibleRect().rect, FRect(0, 0, 26, 26));
}

TEST_F(RecordedPortTest, aPortOutsideAnyWindowHasNoDeviceAndDoesNothing) {
    auto* loose = new UView(URect(FRect(0, 0, 40, 40)), u"loose");
    {
        UDrawPort port(loose);
        EXPECT_EQ(port.getDevice(), nullptr);
        port.fillRect(URect(FRect(0, 0, 10, 10)));
        port.setClipRect(URect(FRect(0, 0, 10, 10)));
        int32 values[4] = {1, 2, 3, 4};
        port.drawLines(values, 4);
        // The pen is kept in the port itself, so it can be set and read back without a device.
        port.setPen(UPen(UColor(0xFF00FF00u), 3));
        EXPECT_EQ(port.getPen().getWidth(), 3);
        URect clip;
        port.getClipRect(clip);
        EXPECT_EQ(clip.rect, FRect());
        // Copying a port without a device, and making one from a null view below, must both be
        // allowed and give a port that draws nothing.
        UDrawPort copy(port);
        EXPECT_EQ(copy.getDevice(), nullptr);
    }
    UDrawPort none(nullptr);
    EXPECT_EQ(none.getDevice(), nullptr);
    // The fixture's window still has its device, so an empty record shows that the loose ports did
    // not reach for it.
    EXPECT_TRUE(recorder->take().empty());
    loose->release();
}

TEST_F(RecordedPortTest, aViewDrawnThroughAnOverlayIsPlacedOverTheViewItCovers) {
    // The overlay covers w; a view of the window below draws on the overlay's device, relative
    // to the client origin of w's parent v.
    auto* overlay = new UOverlayWindow(window, 0);
    EXPECT_EQ(overlay->getFrameRect().rect, window->getFrameRect().rect);
    EXPECT_EQ(overlay->getParentWindow(), window);
    EXPECT_FALSE(overlay->isOpen());
    overlay->setTargetView(w);
    auto* overlayDevice = new WindowDevice(recorder, overlay);
    auto* host = new UView(URect(FRect(5, 5, 305, 205)), u"host");
    // The host has a device of its own, so a port on a view inside it draws on the overlay and not
    // on the window's device.
    host->setDrawDevice(overlayDevice);
    auto* floating = new UView(URect(FRect(110, 70, 150, 90)), u"floating");
    host->addSubView(floating);
    v->addSubView(host);
    {
        UDrawPort port(floating);
        // floating's client origin in the window is (100 + 5 + 110, 50 + 5 + 70); v's is (100, 50).
        EXPECT_EQ(port.getOrigin(), FPoint(115, 75));
    }
    // Host leaves the tree and lets go of its device before either is released. TearDown then
    // finds v as SetUp left it.
    v->removeSubView(host);
    host->setDrawDevice(nullptr);
    host->release();
    overlayDevice->release();
    overlay->release();
}
