// The seam under a real window manager: openbox on a display of its own, which scripts/test
// starts and names in $SEQ_WM_DISPLAY. Without that variable every case here is skipped
// (reported as skipped, never as passed).
#include "tests/win/x11/x11fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include <unistd.h>

using namespace plat;
using seamtest::Seen;

namespace {

class WindowManager : public seamtest::X11WmTest {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The display was started for these tests with openbox on it, which may still be
        // starting: its absence after that is a failure, not a reason to skip.
        bool running = false;
        const uint32 end = getTickCount() + 5000;
        while (!(running = seamtest::windowManagerRuns(tester)) &&
               static_cast<int32>(getTickCount() - end) < 0)
            usleep(20000);
        ASSERT_TRUE(running) << "no window manager runs on " << displayName();
        // It announces itself before it manages windows: wait until it frames a probe.
        ASSERT_TRUE(windowManagerFrames())
            << "the window manager on " << displayName() << " frames no window";
        // The seam looks for one when it opens the display: open it again now that it runs.
        plat::close();
        ASSERT_TRUE(plat::open(displayName()));
    }

    // A captioned, sizeable top-level window, as the program's document windows are.
    HWnd makeFramed(const Rect& client, Role role = Role::Normal, HWnd owner = 0) {
        CreateParams params;
        params.cls = "SeamTest";
        params.title = u"framed";
        params.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        params.role = role;
        params.client = client;
        params.parentOrOwner = owner;
        const HWnd hwnd = createWindow(params);
        EXPECT_NE(hwnd, 0u);
        EXPECT_TRUE(pumpUntil([&] { return hasSeen(WM_PAINT, hwnd); }));
        return hwnd;
    }

    // Where the server has the window's top-left corner, in root coordinates.
    Point serverPosition(HWnd hwnd) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(tester, hwnd, DefaultRootWindow(tester), 0, 0, &x, &y, &child);
        return {x, y};
    }

    void activateByWindowManager(HWnd hwnd) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = hwnd;
        ev.xclient.message_type = XInternAtom(tester, "_NET_ACTIVE_WINDOW", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 2; // from a pager: no focus-stealing rules apply
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(tester, DefaultRootWindow(tester), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        XSync(tester, False);
    }
};

constexpr Rect kClient{200, 150, 500, 350};

} // namespace

TEST_F(WindowManager, framedWindowLandsWhereAskedWithTheFrameAroundIt) {
    const HWnd hwnd = makeFramed(kClient);
    ASSERT_TRUE(pumpUntil([&] {
        return serverPosition(hwnd) == Point{kClient.left, kClient.top};
    })) << "at "
        << serverPosition(hwnd).x << ", " << serverPosition(hwnd).y;
    Rect outer;
    ASSERT_TRUE(getWindowRect(hwnd, outer));
    EXPECT_LT(outer.left, kClient.left);
    EXPECT_LT(outer.top, kClient.top); // the title bar
    EXPECT_EQ(clientOrigin(hwnd), (Point{kClient.left, kClient.top}));
    // The window manager focuses new windows.
    EXPECT_TRUE(pumpUntil([&] { return getActiveWindow() == hwnd; }));
    EXPECT_TRUE(hasSeen(WM_SETFOCUS, hwnd));
}

TEST_F(WindowManager, moveByTheWindowManagerIsASizeMoveAndOurOwnMovesAreNot) {
    const HWnd hwnd = makeFramed(kClient);
    ASSERT_TRUE(pumpUntil([&] { return serverPosition(hwnd) == Point{kClient.left, kClient.top}; }));
    pumpUntil([] { return false; }, 300); // let the mapping settle
    clearSeen();
    setWindowPos(hwnd, 0, 260, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const Point asked = clientOrigin(hwnd);
    ASSERT_TRUE(pumpUntil([&] { return serverPosition(hwnd) == asked; }));
    pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(hasSeen(WM_ENTERSIZEMOVE, hwnd));

    clearSeen();
    moveByWindowManager(hwnd, 400, 300);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_EXITSIZEMOVE, hwnd); }));
    EXPECT_TRUE(hasSeen(WM_ENTERSIZEMOVE, hwnd));
    EXPECT_TRUE(hasSeen(WM_MOVING, hwnd));
    EXPECT_FALSE(hasSeen(WM_SIZING, hwnd));
    EXPECT_EQ(clientOrigin(hwnd), serverPosition(hwnd));
}

TEST_F(WindowManager, activatingADisabledOwnerFocusesItsModalDialog) {
    const HWnd owner = makeFramed(kClient);
    const HWnd other = makeFramed({700, 150, 900, 300});
    const HWnd dialog = makeFramed({250, 400, 450, 500}, Role::Dialog, owner);
    ASSERT_TRUE(setModalState(dialog, true));
    enableWindow(owner, false);
    activateByWindowManager(other);
    ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == other; }));
    clearSeen();
    activateByWindowManager(owner);
    ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == dialog; }));
    EXPECT_FALSE(hasSeen(WM_SETFOCUS, owner));
    enableWindow(owner, true);
    setModalState(dialog, false);
}

TEST_F(WindowManager, maximisingByTheWindowManagerReportsAMaximisedSize) {
    const HWnd hwnd = makeFramed(kClient);
    clearSeen();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = hwnd;
    ev.xclient.message_type = XInternAtom(tester, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1; // add
    ev.xclient.data.l[1] = static_cast<long>(XInternAtom(tester, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    ev.xclient.data.l[2] = static_cast<long>(XInternAtom(tester, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    ev.xclient.data.l[3] = 2;
    XSendEvent(tester, DefaultRootWindow(tester), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &ev);
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([&] { return isZoomed(hwnd); }));
    bool maximised = false;
    for (const Seen& s : seen(WM_SIZE, hwnd)) maximised |= s.wParam == SIZE_MAXIMIZED;
    EXPECT_TRUE(maximised);
}
