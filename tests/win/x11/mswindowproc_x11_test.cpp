// The native window procedure on a real X server: the size limits it gives the window manager,
// how a constrained resize moves the dragged edges, the modal window that refuses to be
// disabled, one draw per painted rectangle, and presses with a Windows key held.
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/ui/fakeplatforminfo.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <limits>
#include <vector>

namespace {

using seamtest::handleOf;

// Each test opens a real window through the fixture, sends it a native message or makes the server
// produce one, and then reads the answer, the structure filled in by the handler, or the counters
// kept by the window and its view. The window class supplies the decisions the native procedure
// asks for (grid, limits, type), while the view class records the mouse calls that get through to
// it. The fixture owns the shared state: monitors, desktop, modal stack and the list of open
// windows. Windows must be opened through its helper so that they are closed before the desktop is
// released.
class ProcView : public UView {
public:
    explicit ProcView(const FRect& frame) : UView(URect(frame), u"proc") {}
    bool onMouseDown(const UPoint&) override {
        ++downs;
        return true;
    }
    // The view follows the pointer while it is over it.
    bool onMouseEnter(const UPoint&) override { return true; }
    bool onMouseMove(const UPoint&) override { return true; }
    bool onMouseExit(const UPoint& where) override {
        ++exits;
        return UView::onMouseExit(where);
    }
    CmObject* clone() const override { return nullptr; }
    int32 downs = 0;
    int32 exits = 0;
};

// Client sizes snap down to a 50-pixel grid.
class ProcWindow : public UWindow {
public:
    ProcWindow(int32 type, uint32 style, const FRect& frame)
        : UWindow(URect(frame), style, u"proc"), type(type) {}
    int32 getWindowType() const override { return type; }
    CmObject* clone() const override { return nullptr; }
    // Only the right and bottom edges move here, whichever edge is dragged, so moving the left or
    // top edge instead is up to the caller. Integer division truncates: 227 / 50 * 50 gives 200
    // and 133 / 50 * 50 gives 100. The result is true only when the rectangle was already on the
    // grid.
    bool constrainSize(URect& frame) override {
        const FRect before = frame.rect;
        frame.rect.right = frame.rect.left + frame.rect.getWidth() / 50 * 50;
        frame.rect.bottom = frame.rect.top + frame.rect.getHeight() / 50 * 50;
        return frame.rect == before;
    }
    // Records the update rectangle before the base class draws, so tests can compare both the
    // number of draws and the exact areas.
    bool draw(const URect& update) override {
        ++draws;
        drawn.push_back(update.rect);
        return UWindow::draw(update);
    }
    void getSizeLimits(URect& out) const override {
        if (useLimits)
            out.rect = limits;
        else
            UWindow::getSizeLimits(out);
    }
    int32 type;
    int32 draws = 0;
    std::vector<FRect> drawn;
    bool useLimits = false;
    // Not a position: left and top hold the minimum width and height, right and bottom the maximum
    // ones. It is read only while useLimits is set.
    FRect limits;
};

class NativeProcedure : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // desktop would be created for a test that will not run.
        if (IsSkipped()) return;
        // The modal stack outlives a single test, so it is emptied here and again in TearDown to
        // keep one test's modal window out of the next.
        ModalWindowStack::reset();
        // The server's monitors are put in place before the desktop is created.
        info.setMonitors(seamtest::serverMonitors());
        desktop = new UDesktop;
    }
    void TearDown() override {
        for (ProcWindow* w : windows)
            if (w->isWindowOpen()) w->close();
        windows.clear();
        // TearDown also runs after a skipped SetUp, when the desktop is still null.
        if (desktop) desktop->release();
        desktop = nullptr;
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }
    // Returns only after the first draw, so a test that clears its counters afterwards counts just
    // the paints it causes. The checks are EXPECT because a fatal ASSERT needs a function
    // returning void.
    ProcWindow* open(int32 type, uint32 style, const FRect& frame) {
        auto* w = new ProcWindow(type, style, frame);
        EXPECT_TRUE(w->open());
        windows.push_back(w);
        EXPECT_TRUE(pumpUntil([w] { return w->draws > 0; }));
        pumpUntil([] { return false; }, 50); // lets the seam send its requests
        return w;
    }

    FakePlatformInfo info;
    UDesktop* desktop = nullptr;
    std::vector<ProcWindow*> windows;
};

TEST_F(NativeProcedure, constrainedResizeMovesTheDraggedEdges) {
    ProcWindow* w = open(kDocumentWindow, kStyleSizable, FRect(100, 100, 300, 200));
    const plat::HWnd hwnd = handleOf(w);
    plat::Rect outer;
    ASSERT_TRUE(plat::getWindowRect(hwnd, outer));
    // These values travel as the first message parameter and tell the procedure which edges are
    // being dragged.
    enum : uint64 { kWindowProcLeft = 1, kRight = 2, kWindowProcTop = 3, kTopLeft = 4, kBottomRight = 8 };
    struct Case {
        const char* what;
        uint64 edge;
        plat::Rect proposal; // relative to the outer rectangle: edges moved by these
        plat::Rect expected;
        int64 answer;
    };
    // The left edge case traced: moving it by -60 makes the width 260, which snaps to 250, so the
    // left edge ends at -50 and the right edge stays put. An answer of 1 goes with a rectangle
    // whose size was off the grid, 0 with one that already fitted.
    const Case cases[] = {
        // 227 x 133 snaps to 200 x 100: the dragged edges go back.
        {"bottom right", kBottomRight, {0, 0, 27, 33}, {0, 0, 0, 0}, 1},
        {"top left", kTopLeft, {-27, -33, 0, 0}, {0, 0, 0, 0}, 1},
        {"left edge", kWindowProcLeft, {-60, 0, 0, 0}, {-50, 0, 0, 0}, 1},
        {"top edge", kWindowProcTop, {0, -70, 0, 0}, {0, -50, 0, 0}, 1},
        {"right edge", kRight, {0, 0, 49, 0}, {0, 0, 0, 0}, 1},
        // A size on the grid stands: the default handling leaves it alone.
        {"on the grid", kBottomRight, {0, 0, 50, 100}, {0, 0, 50, 100}, 0},
    };
    for (const Case& c : cases) {
        // Both input and output: the message carries its address, and the procedure corrects the
        // edges in place.
        plat::Rect asked{outer.left + c.proposal.left, outer.top + c.proposal.top,
                         outer.right + c.proposal.right, outer.bottom + c.proposal.bottom};
        const int64 answer = plat::sendMessage(hwnd, plat::WM_SIZING, c.edge,
                                               static_cast<int64>(reinterpret_cast<intptr_t>(&asked)));
        EXPECT_EQ(answer, c.answer) << c.what;
        const plat::Rect expected{outer.left + c.expected.left, outer.top + c.expected.top,
                                  outer.right + c.expected.right, outer.bottom + c.expected.bottom};
        EXPECT_EQ(asked, expected) << c.what;
    }
}

TEST_F(NativeProcedure, sizeLimitsBecomeTrackingSizesOnlyWithAMaximumWidth) {
    ProcWindow* w = open(kDocumentWindow, kStyleSizable, FRect(100, 100, 300, 200));
    const plat::HWnd hwnd = handleOf(w);
    plat::Rect outer, client;
    ASSERT_TRUE(plat::getWindowRect(hwnd, outer));
    ASSERT_TRUE(plat::getClientRect(hwnd, client));
    // The limits describe the client area but tracking sizes describe the outer window, so the
    // expected values add this difference.
    const int32 ncw = outer.width() - client.width(), nch = outer.height() - client.height();
    constexpr int32 kMax = std::numeric_limits<int32>::max();
    struct Case {
        const char* what;
        FRect limits; // minimum width, height, maximum width, height
        plat::Point minTrack, maxTrack;
    };
    // A maximum width of 0 leaves both tracking sizes alone, even though a minimum and a maximum
    // height are given. With the largest int32 as maximum, adding a frame would overflow, so the
    // expected value stays at that largest number.
    const Case cases[] = {
        {"no maximum width", FRect(100, 50, 0, 300), {-1, -1}, {-1, -1}},
        {"both limits", FRect(100, 50, 400, 300), {ncw + 100, nch + 50}, {ncw + 400, nch + 300}},
        {"maximum that would overflow", FRect(100, 50, kMax, kMax), {ncw + 100, nch + 50}, {kMax, kMax}},
    };
    for (const Case& c : cases) {
        w->useLimits = true;
        w->limits = c.limits;
        plat::MinMaxInfo mmi{};
        // Filled with -1 so that a field the procedure did not touch can be told from one it set.
        mmi.minTrackSize = mmi.maxTrackSize = plat::Point{-1, -1};
        plat::sendMessage(hwnd, plat::WM_GETMINMAXINFO, 0,
                          static_cast<int64>(reinterpret_cast<intptr_t>(&mmi)));
        EXPECT_EQ(mmi.minTrackSize, c.minTrack) << c.what;
        EXPECT_EQ(mmi.maxTrackSize, c.maxTrack) << c.what;
    }
}

TEST_F(NativeProcedure, minimizedWindowGivesOnlyAnUnframedMaximumSize) {
    // The primary monitor's work area, or the first monitor's when none is marked primary.
    const std::vector<plat::MonitorInfo> monitors = plat::monitors();
    ASSERT_FALSE(monitors.empty());
    plat::Point workCorner{monitors[0].work.right, monitors[0].work.bottom};
    for (const plat::MonitorInfo& m : monitors)
        if (m.primary) workCorner = plat::Point{m.work.right, m.work.bottom};
    struct Case {
        const char* what;
        uint32 style;
        plat::Point maxSize;
    };
    const Case cases[] = {
        {"unframed", kStyleSizable, workCorner},
        {"framed", kStyleSizable | kStyleFramed | kStyleSystemCaption, {-1, -1}},
    };
    int32 x = 100;
    for (const Case& c : cases) {
        ProcWindow* w = open(kDocumentWindow, c.style, FRect(x, 100, x + 200, 200));
        // Each window is 200 wide and stays open until TearDown, so a step of 250 keeps them 50
        // apart.
        x += 250;
        // These limits have a maximum width, so a window that is not minimized would get tracking
        // sizes from them; the -1 values below therefore show that the minimized state matters.
        w->useLimits = true;
        w->limits = FRect(100, 50, 400, 300);
        w->recordShowState(1);
        plat::MinMaxInfo mmi{};
        mmi.maxSize = mmi.minTrackSize = mmi.maxTrackSize = plat::Point{-1, -1};
        plat::sendMessage(handleOf(w), plat::WM_GETMINMAXINFO, 0,
                          static_cast<int64>(reinterpret_cast<intptr_t>(&mmi)));
        EXPECT_EQ(mmi.maxSize, c.maxSize) << c.what;
        // The size limits are not the tracking sizes of a minimized window.
        EXPECT_EQ(mmi.minTrackSize, (plat::Point{-1, -1})) << c.what;
        EXPECT_EQ(mmi.maxTrackSize, (plat::Point{-1, -1})) << c.what;
        w->recordShowState(0);
    }
}

TEST_F(NativeProcedure, currentModalWindowRefusesToBeDisabledFromOutside) {
    ProcWindow* dialog =
        open(kModalDialogWindow, kStyleFramed | kStyleSystemCaption, FRect(100, 100, 300, 200));
    const plat::HWnd hwnd = handleOf(dialog);
    // The window has to be modal before the outside call, since that state is what makes it
    // refuse.
    dialog->getPlatformWindow()->setModal(IPlatformWindow::kModal);
    plat::enableWindow(hwnd, false);
    EXPECT_TRUE(plat::isEnabled(hwnd));
    // Its own enable operation may.
    dialog->getPlatformWindow()->enable(false);
    EXPECT_FALSE(plat::isEnabled(hwnd));
    dialog->getPlatformWindow()->enable(true);
    dialog->getPlatformWindow()->setModal(IPlatformWindow::kNotModal);
}

TEST_F(NativeProcedure, eachPaintedRectangleGetsADrawOfItsOwn) {
    ProcWindow* w = open(kDocumentWindow, 0, FRect(100, 100, 400, 300));
    const plat::HWnd hwnd = handleOf(w);
    // Drops the draws made while the window was opening.
    w->draws = 0;
    // The three areas are disjoint. Merged into their bounding box they would give one draw of 300
    // x 200 instead of three.
    const plat::Rect parts[] = {{0, 0, 20, 20}, {100, 50, 130, 80}, {250, 150, 300, 200}};
    for (const plat::Rect& r : parts) plat::invalidate(hwnd, &r);
    plat::updateWindow(hwnd);
    EXPECT_EQ(w->draws, 3);
}

TEST_F(NativeProcedure, windowWithItsOwnContextIsDrawnWholeOnEveryPaint) {
    struct Case {
        const char* what;
        uint32 style;
        std::vector<FRect> expected;
    };
    const plat::Rect parts[] = {{0, 0, 20, 20}, {250, 150, 300, 200}};
    // The comparison covers order as well as content, so the ordinary window must draw its parts
    // in the order they were invalidated.
    const Case cases[] = {
        {"ordinary window", 0, {FRect(0, 0, 20, 20), FRect(250, 150, 300, 200)}},
        {"own context", kStyleOwnContext, {FRect(0, 0, 300, 200)}},
    };
    for (const Case& c : cases) {
        ProcWindow* w = open(kDocumentWindow, c.style, FRect(100, 100, 400, 300));
        const plat::HWnd hwnd = handleOf(w);
        w->drawn.clear();
        for (const plat::Rect& r : parts) plat::invalidate(hwnd, &r);
        plat::updateWindow(hwnd);
        EXPECT_EQ(w->drawn, c.expected) << c.what;
    }
}

TEST_F(NativeProcedure, pointerLeavingTheWindowTellsTheViewUnderIt) {
    ProcWindow* w = open(kDocumentWindow, 0, FRect(100, 100, 400, 300));
    auto* view = new ProcView(FRect(0, 0, 300, 200));
    w->addSubView(view);
    const plat::HWnd hwnd = handleOf(w);
    // The position is packed with y in the high 16 bits and x in the low ones, here (50, 50),
    // inside the view. This move must come first, because it makes the view the one under the
    // pointer that the leave message has to notify.
    plat::sendMessage(hwnd, plat::WM_MOUSEMOVE, 0, (50 << 16) | 50);
    ASSERT_EQ(view->exits, 0);
    EXPECT_EQ(plat::sendMessage(hwnd, plat::WM_MOUSELEAVE, 0, 0), 0);
    EXPECT_EQ(view->exits, 1);
}

TEST_F(NativeProcedure, pressWithTheWindowsKeyHeldNeverReachesTheWindow) {
    ProcWindow* w = open(kDocumentWindow, 0, FRect(100, 100, 400, 300));
    auto* view = new ProcView(FRect(0, 0, 300, 200));
    w->addSubView(view);
    const plat::Point origin = plat::clientOrigin(handleOf(w));
    if (!XKeysymToKeycode(tester, XK_Super_L)) GTEST_SKIP() << "no Super key on this keyboard";
    // The key stays held until the press has been handled.
    key(XK_Super_L, true);
    click(origin.x + 50, origin.y + 50);
    // A press that must not arrive cannot be waited for, so the condition is never true and the
    // pump runs its full time.
    pumpUntil([] { return false; }, 150);
    key(XK_Super_L, false);
    EXPECT_EQ(view->downs, 0);
    // The same click without the key is the control: it shows that the spot does reach the view.
    // Waiting for exactly 1 also fails if the earlier press was delivered late.
    click(origin.x + 50, origin.y + 50);
    EXPECT_TRUE(pumpUntil([view] { return view->downs == 1; }));
}

} // namespace
