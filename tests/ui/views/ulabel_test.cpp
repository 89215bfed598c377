/*
 * Pins down how a label fits its frame to its text, when a change makes it redraw, which font it
 * uses, and how the blinking variant shows and hides itself. Most cases run in a view-tree window
 * with fake fonts of fixed metrics, so expected rectangles can be worked out by hand, and they
 * read the window's list of invalidated rectangles to see what was redrawn. One case leaves that
 * fixture and draws through GDI into a cairo image, where it counts the pixels that are no longer
 * white. Font faces are cached across tests, so the cache is cleared whenever the graphics factory
 * changes.
 */
#include "sequencer/ui/views/ulabel.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/window/uscreen.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/ui/graphics/fakegraphics.h"
#include "tests/ui/views/viewfixture.h"

#include <cairo/cairo.h>
#include <gtest/gtest.h>

namespace {

// The view tree with the fake fonts: a character is 7.5 pixels wide, a line 13 pixels high (so
// "abcd" measures 30 x 13).
class LabelTest : public ViewTreeTest {
protected:
    // The cache is emptied before the fake factory takes over, because a face left by an earlier
    // factory would measure text with other widths than the 7.5 x 13 the cases count on.
    void SetUp() override {
        ViewTreeTest::SetUp();
        UFontFaceCache::clear();
        fonts = new FakeGraphicsFactory;
        Graphics::setFactory(fonts);
    }
    // The window goes first, while the fake factory is still installed. The cached faces came from
    // that factory, so they are dropped before it is uninstalled and the fixture gives up its own
    // reference.
    void TearDown() override {
        ViewTreeTest::TearDown();
        UFontFaceCache::clear();
        Graphics::setFactory(nullptr);
        fonts->release();
    }
    // The window owns the returned label. A test that takes it out again with removeSubView has to
    // release it itself.
    ULabel* addLabel(const FRect& frame, const char16* text, int32 alignment, int32 autoSize) {
        auto* label = new ULabel(URect(frame), text, alignment, autoSize);
        window->addSubView(label);
        return label;
    }

    FakeGraphicsFactory* fonts = nullptr;
};

} // namespace

// The constructor alone does the fitting; no window is involved. An autoSize of 3 fits both
// directions, and a direction that is not fitted keeps its 10 pixels. With right and bottom
// alignment the far edges stay at 110, so left becomes 110 - 30 = 80 and top 110 - 13 = 97.
TEST_F(LabelTest, autoSizeKeepsTheEdgeTheAlignmentNames) {
    struct Case {
        int32 alignment;
        int32 autoSize;
        FRect frame;
    };
    // From (100, 100, 110, 110) the text "abcd" needs 30 x 13.
    const Case cases[] = {
        {ULabel::kLeft | ULabel::kTop, 3, {100, 100, 130, 113}},
        {ULabel::kRight | ULabel::kBottom, 3, {80, 97, 110, 110}},
        // Centred: the excess of -20 splits evenly, the odd -3 puts its extra pixel on the right.
        {0, 3, {90, 99, 120, 112}},
        {ULabel::kLeft, ULabel::kAutoWidth, {100, 100, 130, 110}},
        {ULabel::kTop, ULabel::kAutoHeight, {100, 100, 110, 113}},
        {ULabel::kLeft, 0, {100, 100, 110, 110}},
    };
    for (const Case& c : cases) {
        ULabel label(URect(FRect(100, 100, 110, 110)), u"abcd", c.alignment, c.autoSize);
        EXPECT_EQ(label.getFrameRect().rect, c.frame) << c.alignment << " " << c.autoSize;
    }
}

// Two characters take 15 pixels, so left is 20 - 15 = 5; six take 45, so left is 20 - 45 = -25.
// The result is not clamped to the window, and the height stays 10 because only the width is
// fitted.
TEST_F(LabelTest, aGrowingTextKeepsARightAlignedLabelsRightEdge) {
    ULabel* label = addLabel(FRect(10, 10, 20, 20), u"ab", ULabel::kRight | ULabel::kTop, ULabel::kAutoWidth);
    EXPECT_EQ(label->getFrameRect().rect, FRect(5, 10, 20, 20));
    label->setName(u"abcdef");
    EXPECT_EQ(label->getFrameRect().rect, FRect(-25, 10, 20, 20));
}

TEST_F(LabelTest, theSameTextTwiceInvalidatesOnce) {
    ULabel* label = addLabel(FRect(10, 10, 60, 30), u"one", ULabel::kLeft, 0);
    // Adding the label may already have invalidated something, so the list is emptied to count
    // from the first change of text.
    window->invalidated.clear();
    label->setName(u"two");
    // How many rectangles one change produces is left open; what matters is that the repeated text
    // adds none.
    const size_t once = window->invalidated.size();
    EXPECT_GE(once, 1u);
    label->setName(u"two");
    EXPECT_EQ(window->invalidated.size(), once);
    EXPECT_TRUE(label->getName() == u"two");
}

TEST_F(LabelTest, resizingRedrawsOnlyWhenTheTextMoves) {
    struct Case {
        int32 alignment;
        FRect newFrame;
        bool redrawn;
    };
    // The frame starts as 50 x 20. Widening it to 80 moves right-aligned text by 30 pixels and
    // centred text by 15, while text held at the left and top stays where it was. Top and bottom
    // set together do not count as held at the top, and one extra pixel of height is enough to
    // redraw centred text.
    const Case cases[] = {
        {ULabel::kLeft | ULabel::kTop, {10, 10, 90, 50}, false},
        {ULabel::kRight | ULabel::kTop, {10, 10, 90, 30}, true},
        {ULabel::kTop, {10, 10, 90, 30}, true},
        {ULabel::kLeft, {10, 10, 60, 50}, true},
        {ULabel::kLeft | ULabel::kBottom, {10, 10, 60, 50}, true},
        {ULabel::kLeft | ULabel::kTop | ULabel::kBottom, {10, 10, 60, 50}, true},
        {0, {10, 10, 60, 31}, true},
    };
    for (const Case& c : cases) {
        ULabel* label = addLabel(FRect(10, 10, 60, 30), u"text", c.alignment, 0);
        window->invalidated.clear();
        label->setSize(URect(c.newFrame), false);
        // Invalidation of the label's own client area.
        bool redrawn = false;
        // Resizing may invalidate other areas as well, so only a rectangle equal to the whole new
        // frame counts as a redraw of the label.
        for (const FRect& r : window->invalidated)
            if (r == FRect(c.newFrame.left, c.newFrame.top, c.newFrame.right, c.newFrame.bottom))
                redrawn = true;
        EXPECT_EQ(redrawn, c.redrawn) << c.alignment;
        // The label is taken out after each round so that the next one starts in a window without
        // it.
        window->removeSubView(label);
        label->release();
    }
}

TEST_F(LabelTest, takesTheDefaultSchemesLabelFontAndColour) {
    auto* scheme = new UScheme;
    scheme->initColors();
    scheme->initFonts();
    scheme->setColor(20, UColor(0xFF204080u));
    // The default scheme is shared state: it is set before the label is made and withdrawn at the
    // end, or later tests would pick up this font and colour.
    UScheme::setDefaultScheme(scheme);
    ULabel label(URect(FRect(0, 0, 10, 10)), u"x", 0, 0);
    EXPECT_EQ(label.getFont().getSize(), 11);
    EXPECT_EQ(label.getFont().getColor().getARGB(), 0xFF204080u);
    label.setFont(8, UColor(0xFF000000u), UFont::kItalic);
    // The first argument of setFont is not the size that getSize reports: 8 comes back as 16.
    EXPECT_EQ(label.getFont().getSize(), 16);
    EXPECT_EQ(label.getFont().getStyle(), UFont::kItalic);
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
}

TEST(ULabel, isRegisteredUnderItsName) {
    EXPECT_TRUE(ULabel().isTypeOf("UView"));
    EXPECT_STREQ(ULabel::metaClass.getClassName(), "ULabel");
    ULabel label;
    EXPECT_TRUE(label.getName().isEmpty());
}

namespace {

// A bare window of the same size as the cairo image, so that window coordinates are also pixel
// coordinates.
class LabelPaintWindow : public UWindow {
public:
    LabelPaintWindow() : UWindow(URect(FRect(0, 0, 100, 40)), 0, u"paint") {}
    int32 getWindowType() const override { return 0; }
};

// Pixels of the image that differ from white, inside or outside rect.
int32 inked(cairo_surface_t* image, const FRect& rect, bool outside) {
    // Cairo may still hold back drawing, so it has to be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    int32 count = 0;
    // Comparing pointInside with outside makes one loop serve both questions: false counts the
    // pixels inside rect, true those outside. Rows are found by stride, as they may be padded.
    for (int32 y = 0; y < cairo_image_surface_get_height(image); ++y)
        for (int32 x = 0; x < cairo_image_surface_get_width(image); ++x)
            if (rect.pointInside(FPoint(x, y)) != outside &&
                *reinterpret_cast<const uint32*>(data + y * stride + x * 4) != 0xFFFFFFFFu)
                ++count;
    return count;
}

} // namespace

TEST(ULabel, drawsItsTextInItsFontInsideItsFrame) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 40);
    cairo_t* context = cairo_create(image);
    // A new ARGB32 surface is transparent, so without the white fill every pixel would count as
    // inked.
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    auto* window = new LabelPaintWindow;
    auto* label = new ULabel(URect(FRect(10, 5, 70, 35)), u"Label", ULabel::kLeft, 0);
    UFont font;
    // A named face: without a face name GDI has none ("default" is no family of its list).
    font.setFaceName(u"Arial");
    font.setSize(16);
    font.setColor(UColor(0xFF000000u));
    label->setTextFont(font);
    window->addSubView(label);
    win32::HDC dc = win32::core::createDCForContext(context);
    {
        // The screen must be gone before its device context is deleted, hence the inner scope.
        UScreen screen(window, dc, nullptr);
        // The update rectangle is in the label's own coordinates: 60 x 30 from its corner, not
        // from (10, 5).
        label->draw(URect(FRect(0, 0, 60, 30)));
    }
    win32::DeleteDC(dc);
    EXPECT_GT(inked(image, FRect(10, 5, 70, 35), false), 20);
    EXPECT_EQ(inked(image, FRect(10, 5, 70, 35), true), 0);
    window->release();
    cairo_destroy(context);
    cairo_surface_destroy(image);
    // The faces the label was drawn with are the back end's: they go with it.
    UFontFaceCache::clear();
    Graphics::setFactory(nullptr);
}

TEST_F(LabelTest, aBlinkingLabelShowsItselfInTheSecondHalfOfEachPeriodOnIdle) {
    UController ui;
    ScopedTestClock clock(1000);
    auto* label = new UBlinkingLabel(URect(FRect(10, 10, 60, 30)), u"blink", ULabel::kLeft, 0);
    window->addSubView(label);
    EXPECT_STREQ(label->getClassName(), "ULabel") << "no class of its own";
    EXPECT_EQ(label->getPeriod(), 500);
    label->setBlinking(true);
    EXPECT_TRUE(ui.isIdleListener(label));
    struct Step {
        uint32 tick;
        bool visible;
    };
    // 500 ms: hidden while tick % 500 is at most 250.
    const Step steps[] = {{1000, false}, {1250, false}, {1251, true},
                          {1499, true},  {1500, false}, {2300, true}};
    // Visibility follows from the tick alone, not from the number of idle calls: 2300 % 500 is
    // 300, so the label shows even though the clock skipped a whole period.
    for (const Step& s : steps) {
        TestClock::now = s.tick;
        ui.idle(false);
        EXPECT_EQ(label->isVisible(), s.visible) << s.tick;
    }
    // Back into the hidden half, so that stopping the blinking has something to undo.
    TestClock::now = 1000;
    ui.idle(false);
    ASSERT_FALSE(label->isVisible());
    label->setBlinking(false);
    EXPECT_TRUE(label->isVisible()) << "shown when it stops";
    EXPECT_FALSE(ui.isIdleListener(label));
    // The clock still stands at 1000, where a blinking label would be hidden again by this call.
    ui.idle(false);
    EXPECT_TRUE(label->isVisible()) << "no longer blinking";
    // Blinking is on again when the label is destroyed, so its removal from the idle listeners is
    // tested without a call to setBlinking(false).
    label->setBlinking(true);
    window->removeSubView(label);
    label->release();
    EXPECT_FALSE(ui.isIdleListener(label)) << "it stopped listening when it went";
}
