// An overlay view over a window on a real X server: a cursor line in a transparent window of its
// own, redrawn without the view below it being drawn again and moved with its view; a press over the line
// goes to the view below, and the window it lies over stays the active one; a view inside the
// overlay reads the pointer in its own coordinates. Skipped without a display.
#include "tests/win/x11/controlwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/layout/uoverlayview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"

namespace {

// Counts its drawing and the presses it gets.
class CountingBackdrop : public UView {
public:
    explicit CountingBackdrop(const FRect& frame) : UView(URect(frame), u"backdrop") {}
    bool draw(const URect& update) override {
        ++draws;
        return UView::draw(update);
    }
    bool onMouseDown(const UPoint&) override {
        ++presses;
        return true;
    }
    int32 draws = 0;
    int32 presses = 0;
};

class CursorLine : public UView {
public:
    explicit CursorLine(const FRect& frame) : UView(URect(frame), u"cursor") {}
    bool draw(const URect& update) override {
        ++draws;
        return UView::draw(update);
    }
    int32 draws = 0;
};

class OverlayViewX11 : public seamtest::ControlWindowTest {
protected:
    void addControls() override {
        backdrop = new CountingBackdrop(FRect(0, 0, window->getClientWidth(), window->getClientHeight()));
        window->addSubView(backdrop);
        overlay = new UOverlayView(URect(FRect(100, 20, 103, 180)));
        line = new CursorLine(FRect(0, 0, 3, 160));
        overlay->addSubView(line);
        backdrop->addSubView(overlay);
    }

    CountingBackdrop* backdrop = nullptr;
    UOverlayView* overlay = nullptr;
    CursorLine* line = nullptr;
};

TEST_F(OverlayViewX11, theCursorLineMovesAndRedrawsAloneAndLetsThePointerThrough) {
    ASSERT_NE(overlay->getPlatformWindow(), nullptr) << "a platform window of its own";
    ASSERT_NE(overlay->getPlatformWindow()->getHandle(), nullptr);
    settle(300);
    // The first drawing of the overlay makes and shows its surface.
    overlay->invalidate();
    settle(200);
    backdrop->draws = 0;
    line->draws = 0;
    for (int i = 0; i < 3; ++i) {
        overlay->invalidate();
        settle(40);
    }
    EXPECT_TRUE(pump([&] { return line->draws > 0; })) << "the line is drawn by the overlay's window";
    EXPECT_EQ(backdrop->draws, 0) << "redrawing the line does not draw the view below again";
    // Moved, the line's window follows; what it uncovers the X server may expose below.
    for (int32 x : {120, 160, 200}) {
        overlay->setSize(URect(FRect(x, 20, x + 3, 180)), true);
        settle(40);
    }
    EXPECT_EQ(overlay->getFrameRect().rect, FRect(200, 20, 203, 180)) << "a view frame, not the platform's";
    EXPECT_EQ(overlay->placementRect().rect, FRect(200, 20, 203, 180));

    UWindow* active = UDesktop::instance() ? UDesktop::instance()->getActiveWindow() : nullptr;
    drag(backdrop, {UPoint(201, 100)});
    EXPECT_EQ(backdrop->presses, 1) << "the press over the line reaches the view below";
    if (UDesktop::instance()) {
        EXPECT_EQ(UDesktop::instance()->getActiveWindow(), active) << "no activation";
    }
}

TEST_F(OverlayViewX11, aViewInsideTheOverlayReadsThePointerInItsOwnCoordinates) {
    ASSERT_NE(overlay->getPlatformWindow(), nullptr);
    settle(200);
    for (const UPoint& at : {UPoint(1, 30), UPoint(2, 140)}) {
        const UPoint onScreen = screenOf(line, at);
        moveMouse(onScreen.x, onScreen.y);
        UPoint read;
        EXPECT_TRUE(pump([&] {
            const UPoint p = pointer();
            return p.x == onScreen.x && p.y == onScreen.y && line->getMousePosition(read) && read.x == at.x &&
                   read.y == at.y;
        })) << "the line read ("
            << read.x << ", " << read.y << ") for (" << at.x << ", " << at.y << ")";
    }
}

} // namespace
