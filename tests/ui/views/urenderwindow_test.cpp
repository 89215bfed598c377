/*
 * Checks the images that views make of themselves with createImage, and the render window that
 * gives a detached view an open window to draw in. Test views paint known solid colours through
 * the GDI+ back end, so single pixels tell which view and which layer was drawn. The main case
 * compares a detached view's image with the same view painted in a real window and with the image
 * taken there. The others cover the image's size and content for views that are off the origin,
 * overlapped, hidden, framed, or in a tree without a window.
 */
#include "sequencer/ui/views/urenderwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/window/uscreen.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"
#include "tests/ui/views/viewfixture.h"

#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A view that paints every pixel of its client area: a fill, a frame, a bar whose length shows
// its control's value (so that a control drawn as in a closed window would differ) and a label's
// text in a font of the scheme.
class PaintedControl : public UControl {
public:
    // The font is copied out of a temporary scheme, which can therefore be released before the
    // label uses it. White differs from every other colour painted here, so the text can be
    // recognised by its pixels.
    PaintedControl(const FRect& frame, UValue* value, uint32 fill = 0xFF2060A0u)
        : UControl(URect(frame), u"painted", value, 0), fill(fill) {
        auto* scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        UFont font = scheme->getFont(UScheme::kMessageFont);
        font.setColor(UColor(0xFFFFFFFFu));
        scheme->release();
        auto* label = new ULabel(URect(FRect(4, 4, 40, 19)), u"Gain", ULabel::kLeft | ULabel::kTop, 0);
        label->setTextFont(font);
        addSubView(label);
    }
    // The control paints its own area first and then calls the base, which draws the label on top.
    // The inner scope ends the port before the children start to draw.
    bool drawSubViews(const URect& update) override {
        {
            UDrawPort port(this);
            const int32 w = getClientWidth(), h = getClientHeight();
            port.setBrush(UBrush(UColor(fill)));
            port.fillRect(URect(FRect(0, 0, w, h)));
            port.setPen(UPen(UColor(0xFFF0C000u), 1));
            // The frame line runs one pixel in from the edge, so the outermost ring keeps the fill
            // colour.
            port.frameRect(URect(FRect(1, 1, w - 1, h - 1)));
            // In a 48 x 20 view with the value 17 the bar covers x from 3 to 20 and y from 3 to
            // 10. A view that does not believe its window is open leaves it out, which the pixel
            // comparison then reveals.
            if (isWindowOpen()) {
                port.setBrush(UBrush(UColor(0xFF10E040u)));
                port.fillRect(URect(FRect(3, 3, 3 + getIntValue(), h / 2)));
            }
        }
        return UControl::drawSubViews(update);
    }
    uint32 fill;
};

// The open view-tree window (200 x 200) with the "GDI+" back end as the process factory.
class ViewImageTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        // Faces an earlier case left in the process-wide cache belong to another back end and
        // would draw no text here.
        UFontFaceCache::clear();
        // createFactory hands over a reference, and setFactory keeps its own, so the local one is
        // released right away.
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(factory, nullptr);
        Graphics::setFactory(factory);
        factory->release();
    }
    void TearDown() override {
        // The cached faces belong to the GDI+ factory and have to go before it is uninstalled.
        UFontFaceCache::clear();
        Graphics::setFactory(nullptr);
        ViewTreeTest::TearDown();
    }
};

// The window painted as the platform paints it, through a screen on a drawing context, into an
// image of its size; the pixels as 0xAARRGGBB, row by row.
std::vector<uint32> paintedWindow(UWindow* window) {
    const FRect frame = window->getFrameRect().rect;
    const int32 width = frame.getWidth(), height = frame.getHeight();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(image);
    win32::HDC dc = win32::core::createDCForContext(context);
    {
        // The screen connects the window to the device context for the length of this scope, and
        // must end before the context is deleted.
        UScreen screen(window, dc, nullptr);
        window->draw(URect(FRect(0, 0, width, height)));
    }
    win32::DeleteDC(dc);
    cairo_surface_flush(image);
    std::vector<uint32> pixels;
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Pixels are copied one by one because a row of the surface may be padded. In the result, (x,
    // y) is at y * width + x.
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x)
            pixels.push_back(*reinterpret_cast<const uint32*>(data + y * stride + x * 4));
    cairo_destroy(context);
    cairo_surface_destroy(image);
    return pixels;
}

} // namespace

TEST(URenderWindow, isAnOpenWindowOfTheRenderTypeWithoutAPlatformWindow) {
    auto* render = new URenderWindow;
    EXPECT_TRUE(render->isWindowOpen());
    EXPECT_EQ(render->getWindowType(), UWindow::kRender);
    EXPECT_EQ(render->getFrameRect().rect, FRect(0, 0, 1, 1));
    EXPECT_TRUE(render->getName().isEmpty());
    EXPECT_TRUE(render->isTypeOf("UWindow"));
    EXPECT_STREQ(render->getClassName(), "URenderWindow");
    // The class can also be made by name through the class factory, and the caller owns the object
    // it gets.
    FUnknown* made = ClassFactory::instance()->createInstance("URenderWindow");
    ASSERT_NE(made, nullptr);
    made->release();
    render->release();
}

TEST_F(ViewImageTest, aViewInNoWindowDrawsAsTheSameViewDrawnInAWindowPixelForPixel) {
    auto* value = new UIntValue(0, 40);
    // The value must not be 0, or the bar would be empty and its absence would go unnoticed.
    value->setValue(17);
    auto* detached = new PaintedControl(FRect(0, 0, 48, 20), value);
    UBitmap* image = detached->createImage(true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 48);
    EXPECT_EQ(image->getHeight(), 20);
    EXPECT_EQ(detached->getParent(), nullptr) << "out of the render window again";
    // The render window that held the view for the drawing has left no reference behind.
    EXPECT_EQ(detached->getRefCount(), 1);

    // The same view in the open window at (30, 12): painted as the platform paints it, and its
    // image taken there.
    auto* shown = new PaintedControl(FRect(30, 12, 78, 32), value);
    window->addSubView(shown);
    const std::vector<uint32> painted = paintedWindow(window);
    UBitmap* inWindow = shown->createImage(true);
    ASSERT_NE(inWindow, nullptr);
    ASSERT_EQ(inWindow->getWidth(), 48);
    ASSERT_EQ(inWindow->getHeight(), 20);
    int32 unlikePainted = 0, unlikeImage = 0;
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 48; ++x) {
            // The view's corner lies at (30, 12) in a window 200 pixels wide, so its first pixel
            // is at index 12 * 200 + 30 = 2430.
            if (pixelAt(image, x, y) != painted[size_t((12 + y) * 200 + 30 + x)]) ++unlikePainted;
            if (pixelAt(image, x, y) != pixelAt(inWindow, x, y)) ++unlikeImage;
        }
    EXPECT_EQ(unlikePainted, 0);
    EXPECT_EQ(unlikeImage, 0);
    // Pixels in none of the three solid colours come from the white text and its smoothed edges.
    // Without this count, two images that both lack the text would pass as equal.
    int32 text = 0;
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 48; ++x) {
            const uint32 pixel = pixelAt(image, x, y);
            text += pixel != 0xFF2060A0u && pixel != 0xFFF0C000u && pixel != 0xFF10E040u ? 1 : 0;
        }
    EXPECT_GT(text, 20) << "the label's text is part of the comparison";
    EXPECT_EQ(pixelAt(image, 5, 5), 0xFF10E040u) << "drawn as in an open window, its value shown";
    // This point lies to the right of the bar, which ends at x = 20, and just past the label's
    // right edge at 40, so the plain fill shows.
    EXPECT_EQ(pixelAt(image, 40, 15), 0xFF2060A0u);
    inWindow->release();
    image->release();
    detached->release();
    value->release();
}

// The image spans from the origin to the view's right and bottom edges, so it measures 30 x 15
// although the view is only 20 x 10. The view keeps its offset in it: image point (12, 7) is the
// view's own (2, 2), between the frame line and the bar.
TEST_F(ViewImageTest, aDetachedViewAwayFromTheOriginGivesAnImageReachingItsFarEdges) {
    auto* view = new PaintedControl(FRect(10, 5, 30, 15), nullptr);
    UBitmap* image = view->createImage(true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 30);
    EXPECT_EQ(image->getHeight(), 15);
    EXPECT_EQ(pixelAt(image, 2, 2), 0u) << "nothing drawn left of and above the view";
    EXPECT_EQ(pixelAt(image, 12, 7), 0xFF2060A0u);
    image->release();
    view->release();
}

// The views overlap from x = 40 to 50 in the window, which is 30 to 40 in the image of the lower
// one. Image point (35, 2) is therefore covered by the sibling and (20, 2) is not. Row 2 lies
// between the frame line and the bar, so it shows plain fill in both.
TEST_F(ViewImageTest, aViewInAnOpenWindowShowsWhatItsSiblingsDrawOverIt) {
    auto* below = new PaintedControl(FRect(10, 10, 50, 30), nullptr);
    auto* above = new PaintedControl(FRect(40, 10, 90, 30), nullptr, 0xFFC02020u);
    window->addSubView(below);
    window->addSubView(above);
    UBitmap* image = below->createImage(true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 40);
    EXPECT_EQ(image->getHeight(), 20);
    EXPECT_EQ(pixelAt(image, 20, 2), 0xFF2060A0u) << "its own fill";
    EXPECT_EQ(pixelAt(image, 35, 2), 0xFFC02020u) << "the sibling on top";
    image->release();
    // A hidden view draws alone.
    above->hide();
    below->hide();
    UBitmap* alone = below->createImage(true);
    ASSERT_NE(alone, nullptr);
    // The same point that showed the sibling before now has the view's own fill.
    EXPECT_EQ(pixelAt(alone, 35, 2), 0xFF2060A0u);
    alone->release();
}

// A view without a parent can be drawn in a render window, but this one has a parent and no window
// above it, so createImage returns null and callers must be ready for that. Releasing the parent
// also disposes of the child.
TEST(UViewImage, aViewInATreeWithoutAWindowHasNoImage) {
    auto* parent = new UView(URect(FRect(0, 0, 50, 50)), u"parent");
    auto* child = new UView(URect(FRect(0, 0, 10, 10)), u"child");
    parent->addSubView(child);
    EXPECT_EQ(child->createImage(true), nullptr);
    parent->release();
}

namespace {

// A view with a 3-pixel frame around its client area: the frame painted in one colour, the
// client area in another.
class FramedView : public UView {
public:
    static constexpr uint32 kFrameColour = 0xFFC0A000u;
    static constexpr uint32 kClientColour = 0xFF0030C0u;
    // While the UView constructor runs, virtual calls cannot reach this class, so the client
    // rectangle has to be set here.
    explicit FramedView(const FRect& frame) : UView(URect(frame), u"framed") { updateClientRect(); }
    void updateClientRect() override {
        const FRect& frame = getFrameRect().rect;
        // The rectangle is relative to the frame's corner: a 30 x 20 frame gives (3, 3, 27, 17), a
        // client area of 24 x 14.
        clientRect.rect = FRect(3, 3, frame.getWidth() - 3, frame.getHeight() - 3);
    }
    bool drawFrame(const URect& update) override {
        {
            UDrawPort port(this);
            // Drawing normally starts at the client area's corner. With the origin moved to the
            // frame's corner the fill also covers the 3-pixel border; the client area is painted
            // over it afterwards.
            port.setFrameOrigin();
            port.setBrush(UBrush(UColor(kFrameColour)));
            port.fillRect(
                URect(FRect(0, 0, getFrameRect().rect.getWidth(), getFrameRect().rect.getHeight())));
        }
        return UView::drawFrame(update);
    }
    bool drawSubViews(const URect& update) override {
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(kClientColour)));
            port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        }
        return UView::drawSubViews(update);
    }
};

} // namespace

TEST_F(ViewImageTest, theImageTakesTheFrameOrOnlyTheClientArea) {
    auto* view = new FramedView(FRect(20, 10, 50, 30));
    window->addSubView(view);
    struct Case {
        bool shown;
        bool withFrame;
        int32 width, height;
        uint32 corner;
    };
    const Case cases[] = {
        {true, true, 30, 20, FramedView::kFrameColour},
        {true, false, 24, 14, FramedView::kClientColour},
        {false, false, 24, 14, FramedView::kClientColour},
    };
    for (const Case& c : cases) {
        // Hiding is not undone between rows, so the row with the hidden view has to stay last.
        if (!c.shown) view->hide();
        UBitmap* image = view->createImage(c.withFrame);
        ASSERT_NE(image, nullptr) << c.shown << c.withFrame;
        EXPECT_EQ(image->getWidth(), c.width) << c.shown << c.withFrame;
        EXPECT_EQ(image->getHeight(), c.height) << c.shown << c.withFrame;
        EXPECT_EQ(pixelAt(image, 0, 0), c.corner) << c.shown << c.withFrame;
        // Checking the opposite corner as well catches an image that is shifted or cut off by the
        // border's 3 pixels.
        EXPECT_EQ(pixelAt(image, c.width - 1, c.height - 1), c.corner) << c.shown << c.withFrame;
        EXPECT_EQ(pixelAt(image, c.width / 2, c.height / 2), FramedView::kClientColour)
            << c.shown << c.withFrame;
        image->release();
    }
}
