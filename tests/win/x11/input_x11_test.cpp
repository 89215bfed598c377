/*
 * Checks how clicks, focus changes, moves and exposures on a real X server reach the seam's
 * windows as Win32-style messages. A test makes windows, acts on them with clicks or through the
 * second X connection, tester, and pumps the loop until an expected message or pixel turns up.
 * Then it compares the recorded messages, window positions or screen colours. The record and the
 * hooks gAnswer and gPaint are shared state: a hook is set before the step that needs it, and
 * clearSeen() drops earlier messages so that a check sees its own step.
 */
#include "tests/win/x11/x11fixture.h"

#include "sequencer/win/plat/desktop.h"

#include <cairo/cairo.h>

#include <string>

using namespace plat;
using seamtest::Seen;

namespace {

class Input : public seamtest::X11Test {
protected:
    // Message 0 asks for the window's whole record. Win32 numbers the down, up and double-click
    // messages of the left, right and middle buttons in a row, so the range test drops moves and
    // wheel turns and keeps the order.
    std::vector<uint32> buttonMessages(HWnd hwnd) const {
        std::vector<uint32> out;
        for (const Seen& s : seen(0, hwnd)) {
            if (s.message >= WM_LBUTTONDOWN && s.message <= WM_MBUTTONDBLCLK) out.push_back(s.message);
        }
        return out;
    }
};

// 200 x 150 pixels in screen coordinates, so a click at left + 20, top + 20 lands at (120, 120).
constexpr Rect kInputClient{100, 100, 300, 250};

} // namespace

TEST_F(Input, secondQuickPressBecomesADoubleClickOnlyForClassesThatAskAndNearby) {
    struct Case {
        const char* name;
        const char* cls;
        int secondDx;        // where the second and third clicks land, from the first
        unsigned int button; // X button number
        std::vector<uint32> expected;
    };
    // A double click uses up its pair, so a third quick press is a plain down again. In the last
    // case the second click lands too far from the first and counts as a new first press; the
    // third falls on the same spot as the second, so the double click comes one press later.
    const std::vector<Case> cases = {
        {"three quick clicks: down, double, down",
         "SeamTestDbl",
         0,
         1,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"right button too",
         "SeamTestDbl",
         1,
         3,
         {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}},
        {"class without CS_DBLCLKS",
         "SeamTest",
         0,
         1,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"outside the double-click rectangle",
         "SeamTestDbl",
         metric(SM_CXDOUBLECLK) + 2,
         1,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWnd hwnd = makeWindow(kInputClient, Role::Popup, c.cls);
        clearSeen();
        const int x = kInputClient.left + 20, y = kInputClient.top + 20;
        click(x, y, c.button);
        click(x + c.secondDx, y, c.button);
        click(x + c.secondDx, y, c.button);
        // Waiting for the third release means that the messages of three full clicks are in before
        // the lists are compared.
        const uint32 lastUp = c.button == 3 ? WM_RBUTTONUP : WM_LBUTTONUP;
        ASSERT_TRUE(pumpUntil([&] { return seen(lastUp, hwnd).size() == 3; }));
        EXPECT_EQ(buttonMessages(hwnd), c.expected);
        destroyWindow(hwnd);
        // The next case's first press must not pair with this case's last one.
        click(kInputClient.right + 40, kInputClient.bottom + 40);
        // A condition that is never true just runs the loop for the given time, here 30 ms to take
        // in the stray click.
        pumpUntil([] { return false; }, 30);
    }
}

TEST_F(Input, pressesFurtherApartThanTheDoubleClickTimeStayPresses) {
    const HWnd hwnd = makeWindow(kInputClient, Role::Popup, "SeamTestDbl");
    clearSeen();
    click(kInputClient.left + 20, kInputClient.top + 20);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONUP, hwnd); }));
    // Wait out the double-click time on the loop (never a sleep: the loop keeps running).
    const uint32 until = getTickCount() + doubleClickTime() + 50;
    // The signed difference stays right when the tick counter wraps: with until at 0x10 and the
    // clock at 0xFFFFFFF0 it is -32, so the wait goes on. The limit lies 450 ms past the target,
    // so the condition normally ends the wait.
    pumpUntil([&] { return static_cast<int32>(getTickCount() - until) >= 0; }, doubleClickTime() + 500);
    click(kInputClient.left + 20, kInputClient.top + 20);
    ASSERT_TRUE(pumpUntil([&] { return seen(WM_LBUTTONUP, hwnd).size() == 2; }));
    EXPECT_EQ(buttonMessages(hwnd),
              (std::vector<uint32>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(Input, foreignMoveIsFramedAsASizeMoveWithOneCorrectionAndOursIsNot) {
    const HWnd hwnd = makeWindow(kInputClient);
    // Plays a program that corrects a move under way. WM_MOVING carries a pointer to the proposed
    // rectangle, which is changed in place: left 163 becomes 163 / 50 * 50 = 150, and right
    // follows by the old width, so the window moves without being resized.
    seamtest::gAnswer = [](HWnd, uint32 message, uint64, int64 lParam, int64& answer) {
        if (message != WM_MOVING) return false;
        Rect* rect = reinterpret_cast<Rect*>(static_cast<intptr_t>(lParam));
        const int32 width = rect->width();
        rect->left = rect->left / 50 * 50; // positions snap to a 50 pixel grid
        rect->right = rect->left + width;
        answer = 1;
        return true;
    };
    clearSeen();
    XMoveWindow(tester, hwnd, 163, 140);
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_EXITSIZEMOVE, hwnd); }));
    std::vector<uint32> order;
    for (const Seen& s : seen(0, hwnd)) {
        if (s.message == WM_ENTERSIZEMOVE || s.message == WM_MOVE || s.message == WM_MOVING ||
            s.message == WM_SIZING || s.message == WM_EXITSIZEMOVE)
            order.push_back(s.message);
    }
    // The first WM_MOVE reports the foreign position, the second the corrected one. WM_SIZING is
    // collected too, so a move mistaken for a resize would fail here.
    EXPECT_EQ(order, (std::vector<uint32>{WM_ENTERSIZEMOVE, WM_MOVE, WM_MOVING, WM_MOVE, WM_EXITSIZEMOVE}));
    EXPECT_EQ(clientOrigin(hwnd).x, 150);
    EXPECT_EQ(clientOrigin(hwnd).y, 140);

    // Our own moves, even several in a row, are no size-move when the server reports them.
    clearSeen();
    setWindowPos(hwnd, 0, 200, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    setWindowPos(hwnd, 0, 210, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    XWindowAttributes attributes{};
    // Asks the server through the other connection, which shows that the last move has really been
    // applied. The 200 ms of pumping afterwards give a wrongly framed report time to arrive before
    // its absence is checked.
    ASSERT_TRUE(pumpUntil([&] {
        XGetWindowAttributes(tester, hwnd, &attributes);
        return attributes.x == 210;
    }));
    pumpUntil([] { return false; }, 200);
    EXPECT_FALSE(hasSeen(WM_ENTERSIZEMOVE, hwnd));
    seamtest::gAnswer = nullptr;
}

// No modal loop runs here: the test sets the dialog's modal state and disables the owner by hand,
// and later undoes both. The third window takes the activation before each attempt, so that the
// dialog becoming active is a change the attempt has caused.
TEST_F(Input, disabledOwnerEatsClicksAndHandsClicksAndFocusToItsModalDialog) {
    const HWnd owner = makeWindow(kInputClient, Role::Normal);
    const HWnd other = makeWindow({600, 100, 700, 200});
    CreateParams params;
    params.cls = "SeamTest";
    params.title = u"modal";
    params.style = WS_POPUP | WS_VISIBLE;
    params.role = Role::Dialog;
    params.client = {350, 300, 500, 400};
    params.parentOrOwner = owner;
    const HWnd dialog = createWindow(params);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_PAINT, dialog); }));
    ASSERT_TRUE(setModalState(dialog, true));
    enableWindow(owner, false);

    clearSeen();
    click(620, 120);
    ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == other; }));
    // (110, 110) lies on the owner and clear of the dialog, which starts at (350, 300).
    click(kInputClient.left + 10, kInputClient.top + 10);
    ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == dialog; }));
    EXPECT_FALSE(hasSeen(WM_LBUTTONDOWN, owner));
    EXPECT_FALSE(hasSeen(WM_LBUTTONUP, owner));

    // Focus given to the disabled owner from outside goes on to the dialog.
    click(620, 120);
    ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == other; }));
    clearSeen();
    XSetInputFocus(tester, owner, RevertToParent, CurrentTime);
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == dialog; }));
    EXPECT_FALSE(hasSeen(WM_SETFOCUS, owner));

    // Once the modal loop ends, the owner takes clicks again.
    setModalState(dialog, false);
    enableWindow(owner, true);
    clearSeen();
    click(kInputClient.left + 10, kInputClient.top + 10);
    EXPECT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONDOWN, owner); }));
}

namespace {
// Fills the window whatever rectangles beginPaint reports. The cairo context is destroyed before
// endPaint, while the paint is still open.
void paintRed(HWnd hwnd) {
    std::vector<Rect> rects;
    beginPaint(hwnd, rects);
    cairo_t* cr = cairo_create(windowSurface(hwnd));
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    endPaint(hwnd);
}

int gStripPaints = 0;
void paintStripBlue(HWnd, cairo_t* cr, int32 width, int32 height, void*) {
    ++gStripPaints;
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
}
} // namespace

TEST_F(Input, menuStripIsPaintedByItsPainterAndItsPressesGoToTheMenus) {
    seamtest::gPaint = paintRed;
    const HWnd hwnd = makeWindow(kInputClient);
    gStripPaints = 0;
    ASSERT_TRUE(setNonClientTop(hwnd, 20, paintStripBlue, nullptr));
    // Checked before any pumping: setting the strip has to paint it at once, not at the next
    // exposure.
    EXPECT_EQ(gStripPaints, 1);
    EXPECT_EQ(clientOrigin(hwnd).y, kInputClient.top + 20);
    Rect client;
    getClientRect(hwnd, client);
    EXPECT_EQ(client.height(), kInputClient.height() - 20);
    // With a strip of 20 pixels, top + 25 is the client area's row 5 and must show the window's
    // own red; top + 5, read next, lies in the strip and must be blue.
    ASSERT_TRUE(pumpUntil([&] {
        const std::vector<uint32> below = captureScreen(
            {kInputClient.left + 5, kInputClient.top + 25, kInputClient.left + 6, kInputClient.top + 26});
        return below.size() == 1 && below[0] == 0xFFFF0000u;
    }));
    std::vector<uint32> strip = captureScreen(
        {kInputClient.left + 5, kInputClient.top + 5, kInputClient.left + 6, kInputClient.top + 6});
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(strip[0], 0xFF0000FFu);

    // Exposed again, the strip is painted again.
    gStripPaints = 0;
    // The last argument asks the server for an Expose event. The cleared 50 x 10 area lies wholly
    // inside the strip.
    XClearArea(tester, hwnd, 0, 0, 50, 10, True);
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([&] { return gStripPaints == 1; }));

    clearSeen();
    click(kInputClient.left + 30, kInputClient.top + 10);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_NCLBUTTONUP, hwnd); }));
    const std::vector<Seen> downs = seen(WM_NCLBUTTONDOWN, hwnd);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, static_cast<uint64>(HTMENU));
    EXPECT_EQ(lowSigned(downs[0].lParam), kInputClient.left + 30); // screen coordinates
    EXPECT_EQ(highSigned(downs[0].lParam), kInputClient.top + 10);
    EXPECT_FALSE(hasSeen(WM_LBUTTONDOWN, hwnd));
    // Just below the strip is the client area, at client point 0, 1... of its own.
    clearSeen();
    // The client area now starts at screen row 120, so a click at 121 arrives as client row 1.
    click(kInputClient.left + 30, kInputClient.top + 21);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONDOWN, hwnd); }));
    EXPECT_EQ(highSigned(seen(WM_LBUTTONDOWN, hwnd)[0].lParam), 1);
}

TEST_F(Input, overlayStaysAboveItsOwnerWhenTheOwnerIsRaised) {
    seamtest::gPaint = paintRed;
    const HWnd owner = makeWindow({100, 100, 400, 300});
    CreateParams params;
    params.cls = "SeamTest";
    params.role = Role::Overlay;
    params.exStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE;
    params.client = {150, 150, 250, 200};
    params.parentOrOwner = owner;
    params.argb = true;
    const HWnd overlay = createWindow(params);
    ASSERT_NE(overlay, 0u);
    showWindow(overlay, SW_SHOWNA);
    // One opaque green pixel for each point of the overlay's 100 x 50 client area.
    std::vector<uint32> green(100 * 50, 0xFF00FF00u);
    ASSERT_TRUE(presentLayered(overlay, green.data(), 100, 50, {150, 150}, 255));
    // The overlay, its owner and the foreign window all cover (160, 160), so its colour tells
    // which is on top: green, red or black.
    auto overlayShows = [] { return captureScreen({160, 160, 161, 161})[0] == 0xFF00FF00u; };
    ASSERT_TRUE(pumpUntil(overlayShows));
    // Another client's window covers both; then the user brings the owner back.
    const Window foreign =
        XCreateSimpleWindow(tester, DefaultRootWindow(tester), 120, 120, 200, 150, 0, 0, 0);
    XSetWindowAttributes attributes{};
    // Override-redirect keeps a window manager from placing or restacking the window; it has to be
    // set before the window is mapped.
    attributes.override_redirect = True;
    XChangeWindowAttributes(tester, foreign, CWOverrideRedirect, &attributes);
    XMapRaised(tester, foreign);
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([] { return captureScreen({160, 160, 161, 161})[0] == 0xFF000000u; }));
    // With the move and size flags set, only the stacking changes. Raising the owner alone would
    // turn the pixel red; green shows that the overlay came up with it.
    setWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(pumpUntil(overlayShows));
    XDestroyWindow(tester, foreign);
    XSync(tester, False);
}
