// The overlay drawing of a manipulation: the label box beside a point, and what each mode erases
// for a view that does not lie at its window's origin. Headless: the overlay's platform window
// keeps its pixels (DibOverlay), the window's fake records what it was asked to invalidate.
#include "sequencer/ui/tools/window/uoverlaydrawing.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/standard/crosshaircursor.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uoverlaywindow.h"
#include "tests/support/ui/crosshairsettings.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/window/diboverlaywindowtest.h"

#include <gtest/gtest.h>

namespace {

TEST(OverlayDrawingLabel, theBoxLiesBelowAndRightOfThePointWithItsMargins) {
    // The recording device measures 7 pixels a character and 13 high.
    struct Case {
        const char* name;
        const char16* text;
        bool multiLine;
        FRect box;
    };
    const Case cases[] = {
        // 8 x 7 = 56 wide, 13 high: 66 x 17, its top-left at (105, 50 - 3 + 17).
        {"one line", u"12345678", false, FRect(105, 64, 171, 81)},
        // The widest line 56 plus the inset on both sides, two lines of 13.
        {"two lines", u"12345678\n1234", true, FRect(105, 77, 105 + 56 + 8 + 10, 77 + 26 + 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDrawDevice device;
        const URect box =
            UOverlayDrawing::drawLabelBox(device, nullptr, c.text, UPoint(100, 50), c.multiLine);
        EXPECT_EQ(box.rect, c.box);
        ASSERT_EQ(device.fills.size(), 1u);
        EXPECT_EQ(device.fills[0].rect, c.box);
        ASSERT_FALSE(device.stringBoxes.empty());
        EXPECT_TRUE(c.box.rectInside(device.stringBoxes.back()) || c.box == device.stringBoxes.back());
    }
}

class OverlayDrawingTest : public DibOverlayWindowTest {
protected:
    void SetUp() override {
        DibOverlayWindowTest::SetUp();
        window = new JournalWindow("window", UWindow::kFloating, FRect(100, 100, 500, 400));
        ASSERT_TRUE(window->open());
        // The view lies at (30, 40) of the window.
        view = new UView(URect(FRect(30, 40, 230, 190)), u"view");
        window->addSubView(view);
    }
    void TearDown() override {
        if (window) window->close();
        DibOverlayWindowTest::TearDown();
    }
    FakePlatformWindow* platformOf(UWindow* w) const {
        return static_cast<FakePlatformWindow*>(w->getPlatformWindow());
    }

    JournalWindow* window = nullptr;
    UView* view = nullptr;
};

TEST_F(OverlayDrawingTest, theDirtyRectIsKeptInWindowCoordinatesInEveryMode) {
    for (int32 mode :
         {UOverlayDrawing::kOverlayWindow, UOverlayDrawing::kInvalidate, UOverlayDrawing::kRedraw}) {
        SCOPED_TRACE(mode);
        UOverlayDrawing drawing;
        drawing.setMode(mode);
        UDrawPort* port = drawing.beginDraw(view);
        ASSERT_NE(port, nullptr);
        drawing.drawFrame(*port, URect(FRect(10, 20, 50, 30)));
        port->release();
        EXPECT_EQ(drawing.getDirtyRect().rect, FRect(39, 60, 81, 70));
    }
    UOverlayDrawing none;
    EXPECT_EQ(none.beginDraw(nullptr), nullptr);
}

TEST_F(OverlayDrawingTest, flushingErasesWhatWasDrawnInTheView) {
    struct Case {
        const char* name;
        int32 mode;
        bool now;
    };
    const Case cases[] = {
        {"invalidated", UOverlayDrawing::kInvalidate, false},
        {"invalidated and updated", UOverlayDrawing::kInvalidate, true},
        {"redrawn", UOverlayDrawing::kRedraw, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UOverlayDrawing drawing;
        drawing.setMode(c.mode);
        UDrawPort* port = drawing.beginDraw(view);
        ASSERT_NE(port, nullptr);
        drawing.drawFrame(*port, URect(FRect(10, 20, 50, 30)));
        port->release();
        FakePlatformWindow* platform = platformOf(window);
        platform->invalidated.clear();
        drawing.flushFeedback(view, c.now);
        EXPECT_TRUE(drawing.getDirtyRect().rect.isEmpty());
        ASSERT_FALSE(platform->invalidated.empty());
        // The frame's wide rect in the window: (39, 60) to (81, 70).
        EXPECT_EQ(platform->invalidated.back(), FRect(39, 60, 81, 70));
        platform->invalidated.clear();
        drawing.flushFeedback(view, c.now);
        EXPECT_TRUE(platform->invalidated.empty()) << "nothing left to erase";
    }
}

TEST_F(OverlayDrawingTest, inTheOverlayWindowFlushingClearsThePixelsThatWereDrawn) {
    UOverlayDrawing drawing;
    drawing.setMode(UOverlayDrawing::kOverlayWindow);
    UDrawPort* port = drawing.beginDraw(view);
    ASSERT_NE(port, nullptr);
    UOverlayWindow* overlay = drawing.getOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isOpen());
    EXPECT_EQ(overlay->getTargetView(), window);
    EXPECT_EQ(overlay->getFrameRect().rect, window->getFrameRect().rect);
    drawing.drawFrame(*port, URect(FRect(10, 20, 50, 30)));
    port->release();
    DibOverlay* platform = DibOverlay::of(overlay);
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(platform->bits, nullptr);
    // The wide frame's left edge (standard pen 1) at the view's place in the window.
    EXPECT_NE(platform->pixel(39, 62), 0u);
    EXPECT_EQ(platform->pixel(9, 22), 0u);
    EXPECT_GT(platform->inkedCount(), 0);
    drawing.flushFeedback(view, true);
    EXPECT_EQ(platform->inkedCount(), 0);
}

TEST_F(OverlayDrawingTest, theDrawingClosesItsOverlayUnlessOthersHoldIt) {
    struct Case {
        const char* name;
        bool heldElsewhere;
    };
    const Case cases[] = {{"only the drawing holds it", false}, {"held elsewhere too", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UOverlayWindow* overlay = nullptr;
        {
            UOverlayDrawing drawing;
            drawing.setMode(UOverlayDrawing::kOverlayWindow);
            UDrawPort* port = drawing.beginDraw(view);
            ASSERT_NE(port, nullptr);
            port->release();
            overlay = drawing.getOverlayWindow();
            ASSERT_NE(overlay, nullptr);
            if (c.heldElsewhere) overlay->addRef();
        }
        if (c.heldElsewhere) {
            EXPECT_TRUE(overlay->isOpen());
            overlay->close();
        }
    }
}

TEST_F(OverlayDrawingTest, aDrawingForgetsAnOverlayWindowThatGoes) {
    UOverlayDrawing drawing;
    drawing.setMode(UOverlayDrawing::kOverlayWindow);
    UDrawPort* port = drawing.beginDraw(view);
    ASSERT_NE(port, nullptr);
    port->release();
    UOverlayWindow* overlay = drawing.getOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    overlay->addRef();
    overlay->close();
    overlay->release();
    EXPECT_EQ(drawing.getOverlayWindow(), nullptr);
    drawing.invalidateFeedback(URect(FRect(0, 0, 10, 10)), view, true);
}

} // namespace

TEST_F(OverlayDrawingTest, whatIsDrawnOnTheOverlayWindowIsOpaqueInEveryColour) {
    // The overlay's alpha is what shows on screen: a pixel drawn with alpha 0 is never seen, and
    // black with alpha 0 reads as not drawn at all. Lines and fills in opaque standard colours
    // (the cross-hair's black pen 0, a label's white pen 1) must land fully opaque.
    struct Case {
        const char* name;
        int32 pen;
        bool fill;
        uint32 expected;
    };
    const Case cases[] = {
        {"black line", 0, false, 0xFF000000u},
        {"white line", 1, false, 0xFFFFFFFFu},
        {"black fill", 0, true, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UOverlayDrawing drawing;
        drawing.setMode(UOverlayDrawing::kOverlayWindow);
        UDrawPort* port = drawing.beginDraw(view);
        ASSERT_NE(port, nullptr);
        DibOverlay* platform = DibOverlay::of(drawing.getOverlayWindow());
        ASSERT_NE(platform, nullptr);
        const int32 presentsBefore = platform->presents;
        if (c.fill) {
            port->setStandardBrush(c.pen);
            port->fillRect(URect(FRect(5, 0, 6, 100)));
        } else {
            port->setStandardPen(c.pen);
            int32 segment[4] = {5, 0, 5, 99};
            port->drawLines(segment, 4);
        }
        port->release();
        EXPECT_GT(platform->presents, presentsBefore) << "the pass is put on screen";
        // x 5 of the view lies at 35 of the window.
        EXPECT_EQ(platform->pixel(35, 50), c.expected);
        EXPECT_EQ(platform->pixel(36, 50), 0u);
        drawing.flushFeedback(view, true);
    }
}

TEST_F(OverlayDrawingTest, theCrossHairsLinesShowOnTheOverlayAndGoWhenItMovesAndHides) {
    CrossHairSettings settings(1, 1);
    CrossHairCursor cursor(view, 0);
    cursor.moveTo(UPoint(50, 60));
    ASSERT_TRUE(cursor.show());
    ASSERT_FALSE(DibOverlay::made.empty());
    DibOverlay* platform = DibOverlay::made.back();
    // The view lies at (30, 40) of the window: the vertical line at x 80, the horizontal at y 100.
    constexpr uint32 kBlack = 0xFF000000u;
    EXPECT_EQ(platform->pixel(80, 45), kBlack) << "the vertical line";
    EXPECT_EQ(platform->pixel(35, 100), kBlack) << "the horizontal line";
    EXPECT_GT(platform->presents, 0);
    cursor.moveTo(UPoint(70, 60));
    EXPECT_EQ(platform->pixel(80, 45), 0u) << "the old vertical line is gone";
    EXPECT_EQ(platform->pixel(100, 45), kBlack) << "the new one";
    EXPECT_EQ(platform->pixel(35, 100), kBlack) << "the horizontal line stays";
    cursor.hide();
    EXPECT_EQ(platform->inkedCount(), 0);
}
