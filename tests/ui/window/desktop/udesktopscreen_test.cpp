// The desktop's monitors and screen areas against fake platform information, and the capture
// guard.
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/capturewindowguard.h"
#include "tests/support/geometryprint.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/fakeplatforminfo.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the edges as left, top, right, bottom, so that an expected rectangle can stand in a table
// as plain text.
std::string desktopScreenText(const FRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class DesktopScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Two monitors side by side, the second one higher; work areas 30 pixels shorter.
        info.setMonitors({FRect(0, 0, 1920, 1080), FRect(1920, -200, 3200, 824)});
        desktop = UDesktop::instance();
        ASSERT_NE(desktop, nullptr);
    }

    // The fakes come before the controller, so they are in place when it is built and still there
    // when it is destroyed.
    FakeEventHandler platform;
    FakePlatformInfo info;
    UController controller;
    UDesktop* desktop = nullptr;
};

} // namespace

// A monitor owns its left and top edges but not its right and bottom ones, so neighbours never
// both claim a point. The monitors differ in height, which leaves gaps: (2000, 824) lies just
// below the second one and belongs to none, although the first reaches down to 1080.
TEST_F(DesktopScreen, monitorsAreFoundWithTheirRightAndBottomEdgesOutside) {
    struct Case {
        UPoint point;
        int32 monitor;
    };
    const Case cases[] = {
        {UPoint(0, 0), 0},
        {UPoint(1919, 1079), 0},
        {UPoint(1920, 0), 1}, // the right edge belongs to
                              // the next
        {UPoint(1919, 1080), -1},
        {UPoint(3199, -200), 1},
        {UPoint(3200, 0), -1},
        {UPoint(2000, 824), -1},
        {UPoint(-1, 10), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop->findMonitor(c.point), c.monitor) << c.point.x << "," << c.point.y;
    EXPECT_EQ(desktop->getMonitorCount(), 2);
    URect r;
    // With two monitors the valid indexes are 0 and 1; the one on either side is refused.
    EXPECT_FALSE(desktop->getMonitorRect(-1, r, false));
    EXPECT_FALSE(desktop->getMonitorRect(2, r, false));
    // The last argument selects the work area instead of the full monitor, hence a bottom edge of
    // 824 - 30 = 794.
    ASSERT_TRUE(desktop->getMonitorRect(1, r, true));
    EXPECT_EQ(desktopScreenText(r.rect), "1920,-200,3200,794");
}

TEST_F(DesktopScreen, withoutADisplayThereIsNoMonitorToMoveWindowsOnto) {
    info.monitors.clear();
    URect r(FRect(10, 10, 50, 50));
    EXPECT_EQ(desktop->getMonitorCount(), 0);
    // The primary index is 0 even when no monitor exists, so it is no proof that there is one;
    // getMonitorRect still has to be asked and its answer checked.
    EXPECT_EQ(desktop->getPrimaryMonitor(), 0);
    EXPECT_FALSE(desktop->getMonitorRect(0, r, true));
    EXPECT_EQ(desktop->findMonitor(UPoint(10, 10)), -1);
    // On failure the rectangle passed in keeps its value.
    EXPECT_FALSE(desktop->moveIntoMonitor(UPoint(10, 10), r, 0));
    EXPECT_EQ(desktopScreenText(r.rect), "10,10,50,50");
}

TEST_F(DesktopScreen, aRectangleMovesIntoTheMonitorWhenItFits) {
    struct Case {
        UPoint point;
        FRect rect;
        int32 inset;
        bool answer;
        const char* expected;
    };
    // The point picks the monitor, not the rectangle: in the fourth row (2500, 0) pulls a
    // rectangle from the first monitor over to the second. The size is kept. In the second row the
    // inset of 10 puts the limits at 1910 and 1070, so a 200 by 100 rectangle ends up at 1710,970.
    // The full monitor counts here, not its work area. A rectangle that is too wide stays put, yet
    // the answer is still true.
    const Case cases[] = {
        {UPoint(100, 100), FRect(-50, 10, 150, 110), 0, true, "0,10,200,110"},
        {UPoint(100, 100), FRect(1800, 1000, 2000, 1100), 10, true, "1710,970,1910,1070"},
        {UPoint(100, 100), FRect(0, 0, 1950, 100), 0, true, "0,0,1950,100"}, // wider: unchanged
        {UPoint(2500, 0), FRect(100, 100, 300, 200), 0, true, "1920,100,2120,200"},
        {UPoint(-10, -10), FRect(0, 0, 10, 10), 0, false, "0,0,10,10"}, // no monitor there
    };
    for (const Case& c : cases) {
        // moveIntoMonitor changes its argument in place, so each case works on a copy.
        URect r(c.rect);
        EXPECT_EQ(desktop->moveIntoMonitor(c.point, r, c.inset), c.answer);
        EXPECT_EQ(desktopScreenText(r.rect), c.expected);
    }
}

TEST_F(DesktopScreen, theScreenSpansTheMonitors) {
    // The union of both monitors: the second reaches up to -200 and right to 3200, the first down
    // to 1080.
    EXPECT_EQ(desktopScreenText(desktop->getScreenRect().rect), "0,-200,3200,1080");
    // The same extent moved to the origin, so the height is 1080 + 200 = 1280.
    EXPECT_EQ(desktopScreenText(desktop->getClientRect().rect), "0,0,3200,1280");
    info.setMonitors({FRect(0, 0, 1280, 720)});
    EXPECT_EQ(desktopScreenText(desktop->getScreenRect().rect), "0,0,1280,720")
        << "asked again on every call";
}

TEST_F(DesktopScreen, aNewWindowIsCentredWhereTheUserLooks) {
    struct Case {
        std::vector<FRect> monitors;
        UPoint mouse;
        const char* expected;
    };
    // The mouse chooses the monitor, and the window is centred on its full area: the middle of
    // 1920 to 3840 is 2880, so a width of 200 gives 2780 to 2980. A mouse outside both monitors
    // falls back to the one at the origin. Odd leftovers round down: (1001 - 200) / 2 gives 400.
    const Case cases[] = {
        {{FRect(0, 0, 1920, 1080), FRect(1920, 0, 3840, 1080)}, UPoint(2000, 500), "2780,490,2980,590"},
        {{FRect(0, 0, 1920, 1080), FRect(1920, 0, 3840, 1080)}, UPoint(-500, 500), "860,490,1060,590"},
        // One monitor: the main screen area, the whole screen here.
        {{FRect(0, 0, 1001, 801)}, UPoint(50, 50), "400,350,600,450"},
    };
    for (const Case& c : cases) {
        info.setMonitors(c.monitors);
        platform.mouse = c.mouse;
        URect r(FRect(0, 0, 200, 100));
        EXPECT_EQ(desktopScreenText(desktop->centerWindowRect(r).rect), c.expected);
    }
}

TEST_F(DesktopScreen, theDocumentAreaKeepsToThePrimaryWorkAreaAndLeavesRoomForTheFrame) {
    struct Case {
        std::vector<FRect> monitors;
        int32 primary;
        bool frame;
        const char* expected;
    };
    // With a single monitor the whole screen is used, without the 30 pixels taken off the work
    // area. The third row's primary monitor is 99 pixels wide, just under the limit, so the area
    // becomes the union of both monitors. In the last row the frame takes 6 + 6 from the width and
    // 28 + 6 from the height, giving 1908 by 1046 with the origin unchanged.
    const Case cases[] = {
        // Two monitors: the primary monitor's work area.
        {{FRect(0, 0, 1920, 1080), FRect(1920, 0, 3840, 1080)}, 0, false, "0,0,1920,1050"},
        {{FRect(0, 0, 1920, 1080), FRect(1920, 0, 3840, 1080)}, 1, false, "1920,0,3840,1050"},
        // A primary monitor that would leave less than 100 pixels of width: the whole screen.
        {{FRect(0, 0, 1920, 1080), FRect(-99, 0, 0, 1080)}, 1, false, "-99,0,1920,1080"},
        {{FRect(0, 0, 1920, 1080)}, 0, false, "0,0,1920,1080"},
        {{FRect(0, 0, 1920, 1080)}, 0, true, "0,0,1908,1046"},
    };
    for (const Case& c : cases) {
        info.setMonitors(c.monitors);
        info.primary = c.primary;
        // This decides whether the platform reports frame sizes at all; when it does not, the area
        // is left whole and the frame set below has no effect.
        info.frameAnswers = c.frame;
        info.frame = FRect(6, 28, 6, 6);
        EXPECT_EQ(desktopScreenText(desktop->getDocumentArea().rect), c.expected);
    }
    EXPECT_EQ(info.lastFrameQuestion, (std::pair<int32, int32>(0, 0xFD)))
        << "a sizable, titled document window";
}

TEST_F(DesktopScreen, theScreenIsGrabbedIntoANewBitmapOrNotAtAll) {
    // The bitmap takes the size of the area, 110 - 10 by 70 - 20. The caller owns it and has to
    // release it.
    UBitmap* grabbed = desktop->grabScreen(URect(FRect(10, 20, 110, 70)));
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->getWidth(), 100);
    EXPECT_EQ(grabbed->getHeight(), 50);
    grabbed->release();
    info.captureAnswers = false;
    EXPECT_EQ(desktop->grabScreen(URect(FRect(10, 20, 110, 70))), nullptr);
    EXPECT_EQ(desktop->grabScreen(URect(FRect(10, 20, 10, 70))), nullptr) << "an empty area";
}

TEST_F(DesktopScreen, theMousePositionComesFromTheWindowUnderItElseThePlatform) {
    // The test opens no window, so the position comes from the platform fake.
    platform.mouse = UPoint(640, 480);
    UPoint where;
    ASSERT_TRUE(desktop->getMouseLocation(where));
    EXPECT_EQ(where.x, 640);
    EXPECT_EQ(where.y, 480);
    int32 x = 0, y = 0;
    EXPECT_EQ(desktop->getAutomation()->getMousePosition(&x, &y), kResultOk);
    EXPECT_EQ(x, 640);
    // Both coordinates are required: a null pointer for one of them makes the call answer
    // kResultFalse.
    EXPECT_EQ(desktop->getAutomation()->getMousePosition(nullptr, &y), kResultFalse);
    EXPECT_EQ(desktop->getAutomation()->setMousePosition(7, 9), kResultOk);
    EXPECT_EQ(platform.mouse.x, 7);
    EXPECT_EQ(platform.mouse.y, 9);
}

TEST(CaptureWindowGuard, givesTheCaptureBackAlsoWhenAnExceptionPasses) {
    FakeEventHandler platform;
    UController controller;
    FakePlatformWindowFactory factory;
    UDesktop* desktop = UDesktop::instance();
    auto* before = new JournalWindow("before", UWindow::kDocument);
    auto* tracking = new JournalWindow("tracking", UWindow::kDocument);
    ASSERT_TRUE(before->open());
    ASSERT_TRUE(tracking->open());
    desktop->setCaptureWindow(before);
    try {
        // The guard remembers the window that has the capture now, so it has to be made before the
        // capture moves to the tracking window.
        CaptureWindowGuard guard(desktop->getCaptureWindow());
        desktop->setCaptureWindow(tracking);
        // Leaving the try block destroys the guard during unwinding, so the capture is already
        // back when the check after the handler runs.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(desktop->getCaptureWindow(), before);
    desktop->setCaptureWindow(nullptr);
    before->close();
    tracking->close();
}

// The window to give the capture back to closes during the tracking: the capture goes nowhere,
// rather than to a window the desktop no longer knows (and that goes with its last reference).
TEST(CaptureWindowGuard, givesTheCaptureToNoWindowWhenItsWindowClosedMeanwhile) {
    FakeEventHandler platform;
    UController controller;
    FakePlatformWindowFactory factory;
    UDesktop* desktop = UDesktop::instance();
    auto* before = new JournalWindow("before", UWindow::kDocument);
    auto* tracking = new JournalWindow("tracking", UWindow::kDocument);
    ASSERT_TRUE(before->open());
    ASSERT_TRUE(tracking->open());
    // The test's own reference keeps the object readable after close(), both for the hasWindow
    // question and for the count at the end.
    before->addRef();
    desktop->setCaptureWindow(before);
    {
        CaptureWindowGuard guard(desktop->getCaptureWindow());
        desktop->setCaptureWindow(tracking);
        // Closed while the guard is still alive, so the guard finds its window unknown to the
        // desktop when the scope ends.
        before->close();
        ASSERT_FALSE(desktop->hasWindow(before));
    }
    // The capture is taken from the tracking window as well; it does not simply stay there because
    // the earlier owner is gone.
    EXPECT_EQ(desktop->getCaptureWindow(), nullptr);
    EXPECT_EQ(before->getRefCount(), 1) << "the guard let its reference go";
    before->release();
    tracking->close();
}
