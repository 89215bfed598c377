// The full-screen window on fake monitors: choosing a monitor, moving an open window between
// monitors and the right click that closes it.
#include "sequencer/ui/window/windows/ufullscreenwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/win/urect.h"
#include "tests/support/geometryprint.h"
#include "tests/support/ui/uwindowfixture.h"

namespace {

// Two monitors side by side with different sizes: monitor 0 is 1000 by 800, monitor 1 is 1600 by
// 900 and starts at x = 1000. A move between them therefore shows in both position and size.
class FullScreenWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform.setMonitors({FRect(0, 0, 1000, 800), FRect(1000, 0, 2600, 900)});
    }
};

TEST_F(FullScreenWindowTest, setMonitorChangesNothingForAMonitorThatIsNotThere) {
    struct Case {
        int32 index;
        bool moved;
        FRect frame;
        int32 monitor;
    };
    // Each case gets a new window on monitor 0, so a refused index must leave that monitor's
    // frame. Index 0 is the monitor the window is already on, and that still counts as a
    // successful move.
    const Case cases[] = {
        {1, true, {1000, 0, 2600, 900}, 1}, {0, true, {0, 0, 1000, 800}, 0},
        {2, false, {0, 0, 1000, 800}, 0},   {-1, false, {0, 0, 1000, 800}, 0},
        {-7, false, {0, 0, 1000, 800}, 0},  {100, false, {0, 0, 1000, 800}, 0},
    };
    for (const Case& c : cases) {
        auto* window = new UFullScreenWindow(0, 0);
        EXPECT_EQ(window->setMonitor(c.index), c.moved) << c.index;
        EXPECT_EQ(window->getFrameRect().rect, c.frame) << c.index;
        EXPECT_EQ(window->getMonitor(), c.monitor) << c.index;
        URect limits;
        window->getSizeLimits(limits);
        const int32 width = c.frame.getWidth();
        const int32 height = c.frame.getHeight();
        // The limits hold the monitor's size in both pairs, {1600, 900, 1600, 900} after the move
        // to monitor 1. They have to change together with the frame.
        EXPECT_EQ(limits.rect, FRect(width, height, width, height)) << c.index;
        window->release();
    }
}

TEST_F(FullScreenWindowTest, moveToMonitorAtFollowsThePointAndIgnoresPointsOffEveryMonitor) {
    struct Case {
        UPoint point;
        bool moved;
        FRect frame;
    };
    // The steps run in order on one window, and a refused step keeps what the step before it left:
    // (5000, 5000) stays on monitor 1, (-5, 10) stays on monitor 0. The point (10, 799) lies on
    // the last row of monitor 0, whose bottom is 800.
    const Case cases[] = {
        {UPoint(1500, 10), true, {1000, 0, 2600, 900}},
        {UPoint(5000, 5000), false, {1000, 0, 2600, 900}},
        {UPoint(10, 799), true, {0, 0, 1000, 800}},
        {UPoint(-5, 10), false, {0, 0, 1000, 800}},
    };
    auto* window = new UFullScreenWindow(0, -1);
    EXPECT_EQ(window->getMonitor(), 0) << "monitor -1 places the window on monitor 0";
    for (const Case& c : cases) {
        EXPECT_EQ(window->moveToMonitorAt(c.point), c.moved) << c.point.x << "," << c.point.y;
        EXPECT_EQ(window->getFrameRect().rect, c.frame) << c.point.x << "," << c.point.y;
    }
    window->release();
}

TEST_F(FullScreenWindowTest, anOpenWindowMovesItsPlatformWindowToTheNewMonitor) {
    auto* window = new UFullScreenWindow(0, 0);
    // Closing gives up the reference the window was created with, so the release at the end needs
    // one of its own.
    window->addRef();
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(window->setMonitor(1));
    EXPECT_EQ(window->getMonitor(), 1);
    EXPECT_EQ(window->getFrameRect().rect.left, 1000);
    // 2600 - 1000 = 1600: the size is taken from the new monitor, not carried over from the old
    // one.
    EXPECT_EQ(window->getFrameRect().rect.getWidth(), 1600);
    EXPECT_EQ(window->getFrameRect().rect.getHeight(), 900);
    window->close();
    window->release();
}

TEST_F(FullScreenWindowTest, aRightClickClosesOnlyWithACloseStyle) {
    struct Case {
        uint32 style;
        uint16 buttons;
        bool closes;
    };
    // The button value is tested as a set of bits: 5 is 4 | 1 and closes, 1 and 2 lack the 4 and
    // do not. Either close style is enough, and without one the right button does nothing here.
    const Case cases[] = {
        {UWindow::kCloseOnEnter, 4, true},
        {UWindow::kCloseOnEscape, 4, true},
        {UWindow::kCloseOnEnter, 5, true},
        {UWindow::kCloseOnEnter, 1, false},
        {0, 4, false},
        {UWindow::kCloseOnEscape, 2, false},
    };
    for (const Case& c : cases) {
        auto* window = new UFullScreenWindow(c.style, 0);
        window->addRef();
        ASSERT_TRUE(window->open());
        // onMouseDown receives only the point, so the buttons have to be in the controller's mouse
        // event before the call.
        controller.setMouseEvent(UPoint(10, 10), c.buttons);
        const bool handled = window->onMouseDown(UPoint(10, 10));
        // The return value is checked just for the closing cases; for the others the test leaves
        // it open.
        if (c.closes) {
            EXPECT_TRUE(handled) << c.style << "/" << c.buttons;
        }
        // The click only posts the close, so the window's state is read after the delivery.
        deliverPosted();
        EXPECT_EQ(!window->isWindowOpen(), c.closes) << c.style << "/" << c.buttons;
        // A window that did not close still holds its own reference. Closing it here gives that
        // one up, and the release then drops the test's.
        if (window->isWindowOpen()) window->close();
        window->release();
    }
}

TEST_F(FullScreenWindowTest, theStyleLosesSizingTitleAndFrameAndTheTitleIsFullScreen) {
    struct Case {
        uint32 style;
        uint32 kept;
    };
    // 0xFF comes out as 0x3E, so the bits 0xC1 are taken away. The last case shows that the close
    // style and 0x2 survive next to a dropped kFrame.
    const Case cases[] = {
        {0, 0},
        {UWindow::kSizable | UWindow::kTitle | UWindow::kFrame, 0},
        {0xFFu, 0x3Eu},
        {UWindow::kCloseOnEscape | UWindow::kFrame | 0x2, UWindow::kCloseOnEscape | 0x2},
    };
    for (const Case& c : cases) {
        auto* window = new UFullScreenWindow(c.style, 1);
        EXPECT_EQ(window->getStyle(), c.kept) << std::hex << c.style;
        EXPECT_EQ(window->getName(), String(u"FullScreen"));
        EXPECT_EQ(window->getMonitor(), 1);
        EXPECT_TRUE(window->isA("UFullScreenWindow"));
        EXPECT_TRUE(window->isTypeOf("UWindow"));
        window->release();
    }
}

TEST_F(FullScreenWindowTest, escapeClosesOnlyWithACloseStyle) {
    struct Case {
        uint32 style;
        UKeyCode key;
        bool closes;
    };
    const UKeyCode escape(0, UKeyCode::kEscape, 0);
    const UKeyCode letter(u'a', 0, 0);
    // Both close styles react to Escape, kCloseOnEnter included. A letter does nothing even with a
    // close style, and Escape does nothing without one.
    const Case cases[] = {
        {UWindow::kCloseOnEscape, escape, true},
        {UWindow::kCloseOnEnter, escape, true},
        {0, escape, false},
        {UWindow::kCloseOnEscape, letter, false},
    };
    for (const Case& c : cases) {
        auto* window = new UFullScreenWindow(c.style, 0);
        window->addRef();
        ASSERT_TRUE(window->open());
        const bool handled = window->onKeyDown(c.key);
        if (c.closes) {
            EXPECT_TRUE(handled) << std::hex << c.style;
        }
        // As with the right click, the key posts the close and the window goes at this delivery.
        deliverPosted();
        EXPECT_EQ(!window->isWindowOpen(), c.closes) << std::hex << c.style;
        if (window->isWindowOpen()) window->close();
        window->release();
    }
}

} // namespace
