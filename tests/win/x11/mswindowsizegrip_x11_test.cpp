// The size grip of a sizable native window: without a window manager, dragging it resizes the
// window in its own loop, and the grip follows the corner.
#include "tests/win/x11/x11fixture.h"

#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/sizegrip.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"

#include <X11/extensions/XTest.h>

using namespace plat;

namespace {

// Creates native windows directly from toolkit windows, checks which styles produce a size grip,
// and then drags a grip with simulated pointer input. The tests own both objects of each pair and
// release the platform window before the toolkit window it was created from. The drag test must
// show the window and read the grip's position before it queues any input.
class GripWindow : public UWindow {
public:
    GripWindow(const FRect& frame, uint32 style) : UWindow(URect(frame), style, u"grip") {}
    int32 getWindowType() const override { return kDocumentWindow; }
    CmObject* clone() const override { return nullptr; }
};

class SizeGrips : public seamtest::X11Test {};

TEST_F(SizeGrips, onlySizableWindowsWithTheGripStyleGetOne) {
    struct Case {
        uint32 style;
        bool grip;
    };
    // Both style bits are needed; either one alone gives no grip.
    const Case cases[] = {
        {kStyleSizable | kStyleSizeGrip, true},
        {kStyleSizeGrip, false},
        {kStyleSizable, false},
    };
    for (const Case& c : cases) {
        auto* window = new GripWindow(FRect(100, 100, 300, 250), c.style);
        IPlatformWindow* platform = MsWindow::create(window, nullptr);
        ASSERT_NE(platform, nullptr);
        const HWnd grip = MsWindow::cast(platform)->getSizeGrip();
        EXPECT_EQ(grip != 0, c.grip) << std::hex << c.style;
        // The handle is 0 when there is no grip, so its kind and size are checked only when one
        // exists.
        if (grip) {
            EXPECT_TRUE(isSizeGrip(grip));
            Rect client;
            ASSERT_TRUE(getClientRect(grip, client));
            EXPECT_EQ(client.width(), metric(SM_CYHSCROLL));
        }
        platform->release();
        window->release();
    }
}

TEST_F(SizeGrips, draggingTheGripResizesTheWindowWithoutAWindowManager) {
    auto* window = new GripWindow(FRect(100, 100, 400, 300), kStyleSizable | kStyleSizeGrip);
    IPlatformWindow* platform = MsWindow::create(window, nullptr);
    ASSERT_NE(platform, nullptr);
    MsWindow* object = MsWindow::cast(platform);
    const HWnd hwnd = object->getHwnd();
    const HWnd grip = object->getSizeGrip();
    ASSERT_NE(grip, 0u);
    platform->show(true);
    ASSERT_TRUE(pumpUntil([hwnd] { return isVisible(hwnd); }));
    Rect before;
    ASSERT_TRUE(getClientRect(hwnd, before));
    const Point gripAt = clientOrigin(grip);
    // Press on the grip, drag by (50, 40), release: all queued before the grip's loop reads them.
    XTestFakeMotionEvent(tester, -1, gripAt.x + 3, gripAt.y + 3, CurrentTime);
    XSync(tester, False);
    // Gives the pointer's arrival over the grip time to be handled before the button goes down.
    pumpUntil([] { return false; }, 100);
    XTestFakeButtonEvent(tester, 1, True, CurrentTime);
    XTestFakeMotionEvent(tester, -1, gripAt.x + 28, gripAt.y + 23, CurrentTime);
    // The press was at offset (3, 3) from the grip's origin, so ending at (53, 43) makes a drag of
    // (50, 40). The move before it stops halfway, at (28, 23).
    XTestFakeMotionEvent(tester, -1, gripAt.x + 53, gripAt.y + 43, CurrentTime);
    XTestFakeButtonEvent(tester, 1, False, CurrentTime);
    XSync(tester, False);
    // Waits for the width alone; the height is compared afterwards, once the new size has arrived.
    ASSERT_TRUE(pumpUntil([&] {
        Rect now;
        return getClientRect(hwnd, now) && now.width() == before.width() + 50;
    })) << "the window was not resized";
    Rect after;
    ASSERT_TRUE(getClientRect(hwnd, after));
    EXPECT_EQ(after.height(), before.height() + 40);
    // The grip moved into the new corner.
    ASSERT_TRUE(pumpUntil([&] {
        const Point now = clientOrigin(grip);
        const Point corner = clientOrigin(hwnd);
        Rect g;
        // Origin plus size gives the bottom right corner, which must be the same point for the
        // grip and for the window's client area.
        return getClientRect(grip, g) && now.x + g.width() == corner.x + after.width() &&
               now.y + g.height() == corner.y + after.height();
    }));
    platform->release();
    window->release();
}

} // namespace
