// UI windows on a real X server and its RandR monitors: a window opened mostly off a monitor
// comes back far enough to be grabbed, a full-screen window moved into a monitor lands on that
// monitor's corner, and the size and place a window was left at come back in the next run.
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/tempfolder.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <deque>
#include <string>

namespace {

using GeometryWindow = seamtest::TypedWindow;
using seamtest::handleOf;

// Two monitors side by side on the 1280 x 1024 screen.
constexpr plat::Rect kLeftMonitor{0, 0, 640, 1024};
constexpr plat::Rect kRightMonitor{640, 0, 1280, 1024};

class WindowGeometryOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ModalWindowStack::reset();
        desktop = new UDesktop;
    }
    void TearDown() override {
        // An open window holds itself and lets go when it closes.
        opened.closeAll();
        if (desktop) desktop->release();
        desktop = nullptr;
        removeMonitors();
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }

    // Replaces the screen's monitor by two halves; false (the test skips) without RandR 1.5.
    bool makeTwoMonitors() {
        int major = 0, minor = 0;
        if (!XRRQueryVersion(tester, &major, &minor) || major * 100 + minor < 105) return false;
        const Window root = DefaultRootWindow(tester);
        // The left monitor takes over the screen's output, so the whole-screen monitor goes.
        RROutput output = 0;
        if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(tester, root)) {
            if (res->noutput > 0) output = res->outputs[0];
            XRRFreeScreenResources(res);
        }
        struct Made {
            const char* name;
            plat::Rect rect;
            bool takesOutput;
        };
        const Made made[] = {{"GEOMETRY-LEFT", kLeftMonitor, true}, {"GEOMETRY-RIGHT", kRightMonitor, false}};
        for (const Made& m : made) {
            seamtest::addServerMonitor(tester, m.name, m.rect, m.takesOutput ? output : 0);
            madeMonitors.push_back(m.name);
        }
        XSync(tester, False);
        // The seam learns of the change from the server's notification.
        return pumpUntil([] {
            const std::vector<plat::MonitorInfo> now = plat::monitors();
            return now.size() == 2 && now[0].monitor == kLeftMonitor && now[1].monitor == kRightMonitor;
        });
    }
    void removeMonitors() {
        if (madeMonitors.empty() || !tester) return;
        const Window root = DefaultRootWindow(tester);
        for (const std::string& name : madeMonitors)
            XRRDeleteMonitor(tester, root, XInternAtom(tester, name.c_str(), False));
        XSync(tester, False);
        madeMonitors.clear();
    }

    GeometryWindow* open(int32 type, uint32 style, const FRect& frame,
                         const char8* persistenceName = nullptr) {
        auto* w = new GeometryWindow(type, style, frame);
        if (persistenceName) w->setPersistenceName(persistenceName);
        EXPECT_TRUE(w->open());
        opened.add(w);
        EXPECT_TRUE(pumpUntil([w] { return w->draws > 0; })) << "the window was never painted";
        settle(); // the seam sends its last requests to the server when it next waits
        return w;
    }
    // Pumps for a short while, so that the seam has waited (and so sent what it queued).
    void settle(uint32 ms = 50) {
        const uint32 end = plat::getTickCount() + ms;
        pumpUntil([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
    }
    void closeWindow(GeometryWindow* w) { opened.close(w); }
    static FRect frameOf(const UWindow* w) { return w->getFrameRect().rect; }

    UDesktop* desktop = nullptr;
    seamtest::OpenedWindows opened;
    std::vector<std::string> madeMonitors;
};

std::string text(const plat::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

} // namespace

TEST_F(WindowGeometryOnX, aWindowMostlyOffItsMonitorOpensWithFiftyPixelsOnIt) {
    if (!makeTwoMonitors()) GTEST_SKIP() << "RandR 1.5 missing";
    struct Case {
        const char* what;
        uint32 style;
        FRect asked; // 200 x 100, 30 px of it on a monitor
        plat::Point lands;
    };
    const Case cases[] = {
        {"past the right edge", 0, FRect(1250, 300, 1450, 400), {1230, 300}},
        {"before the left edge", 0, FRect(-170, 300, 30, 400), {-150, 300}},
        // A framed window may hang below the monitor by all but 50 px, a bare one not at all.
        {"framed, below the bottom", UWindow::kFrame, FRect(700, 994, 900, 1094), {700, 974}},
        {"bare, below the bottom", 0, FRect(700, 994, 900, 1094), {700, 924}},
    };
    for (const Case& c : cases) {
        GeometryWindow* w = open(UWindow::kDocument, c.style, c.asked);
        const plat::HWnd hwnd = handleOf(w);
        ASSERT_NE(hwnd, 0u) << c.what;
        EXPECT_EQ(frameOf(w).left, c.lands.x) << c.what;
        EXPECT_EQ(frameOf(w).top, c.lands.y) << c.what;
        const plat::Point expected = c.lands;
        EXPECT_TRUE(pumpUntil([&] {
            const plat::Rect r = serverClientRect(hwnd);
            return r.left == expected.x && r.top == expected.y;
        })) << c.what
            << ": the server has it at " << text(serverClientRect(hwnd));
        closeWindow(w);
    }
}

TEST_F(WindowGeometryOnX, aFullScreenWindowMovedIntoTheSecondMonitorLandsOnItsCorner) {
    if (!makeTwoMonitors()) GTEST_SKIP() << "RandR 1.5 missing";
    GeometryWindow* w = open(UWindow::kFullScreen, 0, FRect(0, 0, 640, 1024));
    const plat::HWnd hwnd = handleOf(w);
    ASSERT_NE(hwnd, 0u);
    struct Case {
        UPoint to;
        plat::Point lands;
    };
    const Case cases[] = {
        {UPoint(900, 400), {kRightMonitor.left, kRightMonitor.top}},
        {UPoint(100, 700), {kLeftMonitor.left, kLeftMonitor.top}},
        {UPoint(1279, 1023), {kRightMonitor.left, kRightMonitor.top}},
    };
    for (const Case& c : cases) {
        w->setPosition(c.to);
        const plat::Point expected = c.lands;
        EXPECT_TRUE(pumpUntil([&] {
            const plat::Rect r = serverClientRect(hwnd);
            return r.left == expected.x && r.top == expected.y;
        })) << c.to.x
            << "," << c.to.y << ": the server has it at " << text(serverClientRect(hwnd));
        EXPECT_EQ(frameOf(w).left, c.lands.x);
        EXPECT_EQ(frameOf(w).top, c.lands.y);
        EXPECT_EQ(w->getMonitor(), c.lands.x == kRightMonitor.left ? 1 : 0);
    }
}

namespace {

// Saved window state lives in the process's defaults pool; the settings folder is a temporary
// one, so that nothing of the user's is read or written.
class RememberedGeometryOnX : public WindowGeometryOnX {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.ok());
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        hadConfigHome = previous != nullptr;
        if (previous) oldConfigHome = previous;
        setenv("XDG_CONFIG_HOME", settings.nativeOf("").c_str(), 1);
        WindowGeometryOnX::SetUp();
        if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeDefaults(kGroup);
    }
    void TearDown() override {
        WindowGeometryOnX::TearDown();
        if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeDefaults(kGroup);
        if (hadConfigHome)
            setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // Moves and resizes the window from the tester's connection, as a user's tool would, and
    // waits until the window has taken the new client rectangle.
    bool moveOnServer(GeometryWindow* w, const plat::Rect& client) {
        const plat::HWnd hwnd = handleOf(w);
        XMoveResizeWindow(tester, hwnd, client.left, client.top, unsigned(client.width()),
                          unsigned(client.height()));
        XSync(tester, False);
        return pumpUntil([&] {
            UPoint size;
            w->getSize(size);
            return frameOf(w).left == client.left && frameOf(w).top == client.top &&
                   size.x == client.width() && size.y == client.height();
        });
    }

    static constexpr const char8* kGroup = "RememberedGeometryOnX";
    TempFolder settings{"x11geometry"};
    bool hadConfigHome = false;
    std::string oldConfigHome;
};

} // namespace

TEST_F(RememberedGeometryOnX, sizeAndPlaceComeBackInTheNextRunAsTheStyleAsks) {
    const FRect first(100, 120, 500, 420);       // where every first run opens: 400 x 300
    const plat::Rect leftAt{260, 210, 780, 600}; // where it is left: 520 x 390
    struct Case {
        const char* what;
        uint32 style;
        plat::Rect reopens; // the client rectangle of the next run on the server
    };
    const Case cases[] = {
        {"size and place", UWindow::kRememberSize | UWindow::kRememberPos, leftAt},
        {"place only", UWindow::kRememberPos, {260, 210, 660, 510}},
        {"size only", UWindow::kRememberSize, {100, 120, 620, 510}},
        {"neither", 0, {100, 120, 500, 420}},
    };
    for (const Case& c : cases) {
        FDefaultPool::instance()->removeDefaults(kGroup);
        GeometryWindow* before = open(UWindow::kDocument, c.style, first, kGroup);
        ASSERT_NE(handleOf(before), 0u) << c.what;
        ASSERT_TRUE(moveOnServer(before, leftAt))
            << c.what << ": the window never took the new rectangle; it has " << frameOf(before).left << ","
            << frameOf(before).top << " " << frameOf(before).getWidth() << "x" << frameOf(before).getHeight()
            << ", the server " << text(serverClientRect(handleOf(before)));
        closeWindow(before);

        GeometryWindow* after = open(UWindow::kDocument, c.style, first, kGroup);
        const plat::HWnd hwnd = handleOf(after);
        ASSERT_NE(hwnd, 0u) << c.what;
        UPoint size;
        after->getSize(size);
        EXPECT_EQ(frameOf(after).left, c.reopens.left) << c.what;
        EXPECT_EQ(frameOf(after).top, c.reopens.top) << c.what;
        EXPECT_EQ(size.x, c.reopens.width()) << c.what;
        EXPECT_EQ(size.y, c.reopens.height()) << c.what;
        const plat::Rect expected = c.reopens;
        EXPECT_TRUE(pumpUntil([&] { return serverClientRect(hwnd) == expected; }))
            << c.what << ": the server has it at " << text(serverClientRect(hwnd));
        closeWindow(after);
    }
}
