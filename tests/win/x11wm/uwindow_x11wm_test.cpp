// UI windows under a real window manager (openbox on the display named in $SEQ_WM_DISPLAY,
// which scripts/test starts): the frame a window reports is its client area with the window
// manager's frame around it, a window closed maximized opens maximized in the next run, and a
// window that remembers its place opens again on the pixels where it closed.
// Without that variable every case here is skipped.
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/tempfolder.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using ManagedWindow = seamtest::TypedWindow;
using seamtest::handleOf;

struct Extents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

class ManagedWindows : public seamtest::X11WmTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.ok());
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        hadConfigHome = previous != nullptr;
        if (previous) oldConfigHome = previous;
        setenv("XDG_CONFIG_HOME", settings.nativeOf("").c_str(), 1);
        seamtest::X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The display was started for these tests with openbox on it, which may still be
        // starting: its absence after that is a failure, not a reason to skip.
        bool running = false;
        const uint32 end = plat::getTickCount() + 5000;
        while (!(running = seamtest::windowManagerRuns(tester)) &&
               static_cast<int32>(plat::getTickCount() - end) < 0)
            usleep(20000);
        ASSERT_TRUE(running) << "no window manager runs on " << displayName();
        ASSERT_TRUE(windowManagerFrames())
            << "the window manager on " << displayName() << " frames no window";
        // The seam looks for a window manager when it opens the display: open it again.
        plat::close();
        ASSERT_TRUE(plat::open(displayName()));
        ModalWindowStack::reset();
        desktop = new UDesktop;
        if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeDefaults(kGroup);
    }
    void TearDown() override {
        // An open window holds itself and lets go when it closes.
        opened.closeAll();
        if (desktop) desktop->release();
        desktop = nullptr;
        if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeDefaults(kGroup);
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
        if (hadConfigHome)
            setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    Window parentOf(Window window) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(tester, window, &rootReturn, &parent, &children, &count)) parent = 0;
        if (children) XFree(children);
        return parent;
    }

    ManagedWindow* open(int32 type, uint32 style, const FRect& frame) {
        auto* w = new ManagedWindow(type, style, frame);
        w->setPersistenceName(kGroup);
        EXPECT_TRUE(w->open());
        opened.add(w);
        EXPECT_TRUE(pumpUntil([w] { return w->draws > 0; })) << "the window was never painted";
        return w;
    }
    void closeWindow(ManagedWindow* w) { opened.close(w); }

    // The frame extents the window manager put on the window; false while it has put none.
    bool frameExtents(plat::HWnd hwnd, Extents& out) {
        const Atom property = XInternAtom(tester, "_NET_FRAME_EXTENTS", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool ok = XGetWindowProperty(tester, hwnd, property, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                                     &after, &data) == Success &&
                  data && count == 4;
        if (ok) {
            const long* v = reinterpret_cast<const long*>(data);
            out = {v[0], v[1], v[2], v[3]};
        }
        if (data) XFree(data);
        return ok;
    }
    // The client area as the server has it, in root coordinates.
    FRect serverClient(plat::HWnd hwnd) {
        const plat::Rect r = serverClientRect(hwnd);
        return FRect(r.left, r.top, r.right, r.bottom);
    }
    // Pumps until the window is framed and the frame it reports is the client area the server has
    // with the frame extents around it; false after the default wait.
    bool frameAgrees(ManagedWindow* w) {
        const plat::HWnd hwnd = handleOf(w);
        return pumpUntil([&] {
            Extents e;
            if (!frameExtents(hwnd, e) || parentOf(hwnd) == DefaultRootWindow(tester)) return false;
            const FRect client = serverClient(hwnd);
            return w->getFrameRect().rect == FRect(client.left - e.left, client.top - e.top,
                                                   client.right + e.right, client.bottom + e.bottom);
        });
    }
    bool hasState(plat::HWnd hwnd, const char* name) {
        const Atom property = XInternAtom(tester, "_NET_WM_STATE", False);
        const Atom wanted = XInternAtom(tester, name, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(tester, hwnd, property, 0, 32, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data)
            for (unsigned long i = 0; i < count; ++i)
                found |= reinterpret_cast<const Atom*>(data)[i] == wanted;
        if (data) XFree(data);
        return found;
    }
    bool maximizedOnServer(plat::HWnd hwnd) {
        return hasState(hwnd, "_NET_WM_STATE_MAXIMIZED_VERT") &&
               hasState(hwnd, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    // Maximizes the window through the window manager, as its title bar's button does.
    void maximizeByWindowManager(plat::HWnd hwnd) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = hwnd;
        ev.xclient.message_type = XInternAtom(tester, "_NET_WM_STATE", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // add
        ev.xclient.data.l[1] = static_cast<long>(XInternAtom(tester, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        ev.xclient.data.l[2] = static_cast<long>(XInternAtom(tester, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        ev.xclient.data.l[3] = 2; // from a pager
        XSendEvent(tester, DefaultRootWindow(tester), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        XSync(tester, False);
    }

    static constexpr const char8* kGroup = "ManagedWindowsOnX";
    TempFolder settings{"x11wmwindow"};
    bool hadConfigHome = false;
    std::string oldConfigHome;
    UDesktop* desktop = nullptr;
    seamtest::OpenedWindows opened;
};

std::string text(const FRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

} // namespace

TEST_F(ManagedWindows, theFrameIsTheClientAreaWithTheFrameExtentsAroundIt) {
    struct Case {
        const char* what;
        int32 type;
        uint32 style;
        bool decorated; // whether the window manager draws a frame with a title bar
    };
    const Case cases[] = {
        {"document window", UWindow::kDocument, UWindow::kWindowStyle, true},
        {"panel", UWindow::kFloating, UWindow::kPanelStyle, true},
        {"bare window", UWindow::kDocument, 0, false},
    };
    for (const Case& c : cases) {
        ManagedWindow* w = open(c.type, c.style, FRect(200, 150, 500, 350));
        const plat::HWnd hwnd = handleOf(w);
        ASSERT_NE(hwnd, 0u) << c.what;
        Extents e;
        ASSERT_TRUE(pumpUntil([&] {
            return frameExtents(hwnd, e) && parentOf(hwnd) != DefaultRootWindow(tester);
        })) << c.what
            << ": never framed";
        // The window manager may still place it: compare once the window reports what the
        // server has.
        FRect expected;
        const bool agrees = pumpUntil([&] {
            frameExtents(hwnd, e);
            const FRect client = serverClient(hwnd);
            expected = FRect(client.left - e.left, client.top - e.top, client.right + e.right,
                             client.bottom + e.bottom);
            return w->getFrameRect().rect == expected;
        });
        EXPECT_TRUE(agrees) << c.what << ": the window reports " << text(w->getFrameRect().rect)
                            << ", the server " << text(expected);
        EXPECT_EQ(e.top > 0, c.decorated) << c.what << ": title bar " << e.top;
        UPoint size;
        w->getSize(size);
        const FRect client = serverClient(hwnd);
        EXPECT_EQ(size.x, client.getWidth()) << c.what;
        EXPECT_EQ(size.y, client.getHeight()) << c.what;
        closeWindow(w);
    }
}

TEST_F(ManagedWindows, aWindowClosedMaximizedOpensMaximizedInTheNextRun) {
    const uint32 style = UWindow::kWindowStyle | UWindow::kRememberSize | UWindow::kRememberPos;
    const FRect normal(150, 120, 550, 420);
    struct Case {
        bool closedMaximized;
    };
    const Case cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        FDefaultPool::instance()->removeDefaults(kGroup);
        ManagedWindow* before = open(UWindow::kDocument, style, normal);
        const plat::HWnd first = handleOf(before);
        ASSERT_NE(first, 0u);
        if (c.closedMaximized) {
            maximizeByWindowManager(first);
            ASSERT_TRUE(pumpUntil([&] { return maximizedOnServer(first) && before->isMaximized(); }))
                << "the window never took the maximized state";
        }
        closeWindow(before);

        ManagedWindow* after = open(UWindow::kDocument, style, normal);
        const plat::HWnd second = handleOf(after);
        ASSERT_NE(second, 0u);
        EXPECT_EQ(after->isMaximized(), c.closedMaximized);
        if (c.closedMaximized)
            EXPECT_TRUE(pumpUntil([&] { return maximizedOnServer(second); }))
                << "the window manager was never told to maximize";
        else
            EXPECT_FALSE(maximizedOnServer(second));
        closeWindow(after);
    }
}

TEST_F(ManagedWindows, aWindowThatRemembersItsPlaceOpensAgainOnThePixelsWhereItClosed) {
    const uint32 style = UWindow::kWindowStyle | UWindow::kRememberSize | UWindow::kRememberPos;
    const FRect made(150, 120, 550, 420);
    ManagedWindow* w = open(UWindow::kDocument, style, made);
    ASSERT_TRUE(frameAgrees(w)) << "the first window never settled";
    // Three rounds: a place restored a frame's width off would grow with every round.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const plat::HWnd hwnd = handleOf(w);
        const FRect before = serverClient(hwnd);
        moveByWindowManager(hwnd, 260 + 40 * round, 190 + 30 * round);
        ASSERT_TRUE(pumpUntil([&] { return serverClient(hwnd) != before; })) << "the move never came";
        ASSERT_TRUE(frameAgrees(w)) << "the moved window never settled";
        pumpUntil([] { return false; }, 300); // the move ends once the window manager is quiet
        const FRect closedAt = serverClient(hwnd);
        const FRect closedFrame = w->getFrameRect().rect;
        closeWindow(w);

        w = open(UWindow::kDocument, style, made);
        ASSERT_TRUE(frameAgrees(w)) << "the reopened window never settled";
        pumpUntil([&] { return serverClient(handleOf(w)) == closedAt; });
        EXPECT_EQ(text(serverClient(handleOf(w))), text(closedAt)) << "the client area on the screen";
        EXPECT_EQ(text(w->getFrameRect().rect), text(closedFrame)) << "the frame the window reports";
    }
    closeWindow(w);
}
