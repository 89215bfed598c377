/*
 * Drives the plat window layer against a live X server, with the fixture's second connection,
 * tester, playing the user, the window manager or another client. A test makes a window, calls
 * clearSeen to forget the messages of its creation, acts through tester or a plat call, and then
 * compares what the window procedure logged. Whatever has to travel through the server needs
 * pumpUntil to run the loop before it can be checked, while messages a plat call sends itself are
 * checked straight after the call. Tests that paint or answer a message in their own way install
 * seamtest::gPaint or seamtest::gAnswer, and for the first paint or the creation messages this
 * must happen before the window is made.
 */
#include "tests/win/x11/x11fixture.h"

#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/virtualkeys.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <cairo/cairo.h>

#include <algorithm>

#include <unistd.h>

using namespace plat;
using seamtest::Seen;

namespace {

class Windows : public seamtest::X11Test {};

// Client area in screen coordinates, 200 wide and 150 high. Several tests use plain numbers that
// rest on it, such as the capture at (150, 150) or the scrolled-in strip ending at 200, so a
// change here must be carried into them.
constexpr Rect kX11WindowClient{100, 100, 300, 250};

// Paint hook that makes the window opaque red. A failing ASSERT_TRUE leaves only this helper: the
// test is marked as failed but goes on running.
void fillRed(HWnd hwnd) {
    std::vector<Rect> rects;
    ASSERT_TRUE(beginPaint(hwnd, rects));
    cairo_t* cr = cairo_create(windowSurface(hwnd));
    cairo_set_source_rgb(cr, 1, 0, 0);
    // All rectangles go into one path and are filled together. They run in the same direction, so
    // under cairo's default winding rule overlapping ones are still filled.
    for (const Rect& r : rects) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    cairo_fill(cr);
    // The context goes before endPaint, so no drawing on the surface is still open when the paint
    // ends.
    cairo_destroy(cr);
    endPaint(hwnd);
}

// Every paint from now on begins and ends without drawing; the rectangles each was given are
// added to paints.
void recordWindowPaints(std::vector<std::vector<Rect>>& paints) {
    // The hook holds a reference to the caller's vector, not a copy, so paints that come later,
    // during pumpUntil or updateWindow, show up in the test's own variable.
    seamtest::gPaint = [&paints](HWnd hwnd) {
        std::vector<Rect> rects;
        beginPaint(hwnd, rects);
        paints.push_back(rects);
        endPaint(hwnd);
    };
}

} // namespace

TEST_F(Windows, paintedWindowReadsBackFromTheScreen) {
    // Set before makeWindow, so that the window's very first paint is already red.
    seamtest::gPaint = fillRed;
    const HWnd hwnd = makeWindow(kX11WindowClient);
    // Right and bottom are exclusive: 150 to 152 in both directions gives 2 x 2 = 4 pixels, all
    // well inside the window.
    const std::vector<uint32> pixels = captureScreen({150, 150, 152, 152});
    ASSERT_EQ(pixels.size(), 4u);
    for (uint32 p : pixels) EXPECT_EQ(p, 0xFFFF0000u);
    // Just outside the window the root shows.
    const std::vector<uint32> outside =
        captureScreen({kX11WindowClient.right + 5, 150, kX11WindowClient.right + 6, 151});
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_NE(outside[0], 0xFFFF0000u);
    destroyWindow(hwnd);
}

TEST_F(Windows, captureOverTheScreenEdgeGivesBlackOutside) {
    seamtest::gPaint = fillRed;
    const HWnd hwnd = makeWindow(kX11WindowClient);
    // Two pixels left of the screen, then the root up to the window, then two red pixels.
    const std::vector<uint32> row = captureScreen({-2, 150, 152, 151});
    // Index i shows x = i - 2, so the row from -2 to 152 has 154 pixels. Entries 0 and 1 lie off
    // the screen, and entries 152 and 153 are x = 150 and 151, inside the window that starts at x
    // = 100.
    ASSERT_EQ(row.size(), 154u);
    EXPECT_EQ(row[0], 0xFF000000u);
    EXPECT_EQ(row[1], 0xFF000000u);
    EXPECT_EQ(row[152], 0xFFFF0000u);
    EXPECT_EQ(row[153], 0xFFFF0000u);
    const int32 w = metric(SM_CXSCREEN), h = metric(SM_CYSCREEN);
    // The size is the full area asked for, however little of it is on the screen: 3 x 2 = 6, 5 x 2
    // = 10 and 10 x 1 = 10.
    struct Case {
        Rect rect;
        size_t size;
    } cases[] = {
        {{w - 1, h - 1, w + 2, h + 1}, 6}, // one pixel on the screen
        {{w + 10, 0, w + 15, 2}, 10},      // wholly beside it
        {{-30, -30, -20, -29}, 10},
    };
    for (const Case& c : cases) {
        const std::vector<uint32> pixels = captureScreen(c.rect);
        ASSERT_EQ(pixels.size(), c.size) << c.rect.left;
        // In the first case pixel 0 is the screen's last corner (w - 1, h - 1) and shows whatever
        // is there, so the check for black starts at 1. The other two cases have no pixel on the
        // screen and start at 0.
        for (size_t i = c.rect.left == w - 1 ? 1 : 0; i < pixels.size(); ++i)
            EXPECT_EQ(pixels[i], 0xFF000000u) << c.rect.left << " " << i;
    }
    destroyWindow(hwnd);
}

TEST_F(Windows, threeExposedRectanglesArriveAsOnePaintWithThreeRectangles) {
    std::vector<std::vector<Rect>> paints;
    recordWindowPaints(paints);
    const HWnd hwnd = makeWindow(kX11WindowClient);
    // Drops the paints of the window's first showing, which would spoil the count below.
    paints.clear();
    const Rect exposed[] = {{10, 10, 30, 20}, {50, 60, 70, 80}, {100, 120, 130, 130}};
    // The last argument True makes the server send an Expose event for the cleared area. Three
    // requests therefore give separate exposures, which the program has to gather into one paint.
    for (const Rect& r : exposed) XClearArea(tester, hwnd, r.left, r.top, r.width(), r.height(), True);
    // Waits until the server has carried out all three requests, so that no exposure is still to
    // be made when pumping starts.
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([&] { return !paints.empty(); }));
    ASSERT_EQ(paints.size(), 1u);
    // The rectangles must arrive one by one and in order. Merged into their bounding box they
    // would be {10, 10, 130, 130} and repaint far more than was exposed.
    EXPECT_EQ(paints[0], std::vector<Rect>(std::begin(exposed), std::end(exposed)));
}

// What the server exposes while no loop runs (a window painted during the program's start) is
// painted by updateWindow, as UpdateWindow paints what the system knows to be invalid; only the
// exposures are taken, other events wait for the loop.
TEST_F(Windows, updateWindowPaintsWhatTheServerExposedWhileNoLoopRan) {
    std::vector<std::vector<Rect>> paints;
    recordWindowPaints(paints);
    const HWnd hwnd = makeWindow(kX11WindowClient);
    paints.clear();
    clearSeen();
    const Rect exposed{20, 30, 60, 50};
    XClearArea(tester, hwnd, exposed.left, exposed.top, exposed.width(), exposed.height(), True);
    // The click is queued behind the exposure, which gives updateWindow an input event it has to
    // leave alone.
    click(kX11WindowClient.left + 5, kX11WindowClient.top + 5);
    // The exposure reaches the program's connection some time after the server made it; the
    // seam's loop is not run meanwhile.
    for (int tries = 0; tries < 200 && paints.empty(); ++tries) {
        // Called again until the exposure has come in: 200 tries with 10 ms between them allow
        // about two seconds. Calls made too early find nothing to paint and add nothing to paints.
        updateWindow(hwnd);
        if (paints.empty()) usleep(10000);
    }
    ASSERT_EQ(paints.size(), 1u) << "the exposed part was not painted";
    EXPECT_EQ(paints[0], std::vector<Rect>{exposed});
    EXPECT_FALSE(hasSeen(WM_LBUTTONDOWN, hwnd)) << "input waits for the loop";
    // Only now does the loop run, and the click kept back until here is delivered.
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONUP, hwnd); })) << "and is not lost";
}

TEST_F(Windows, clicksDragsAndWheelArriveAsMouseMessages) {
    const HWnd hwnd = makeWindow(kX11WindowClient);
    clearSeen();
    click(kX11WindowClient.left + 10, kX11WindowClient.top + 20);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONUP, hwnd); }));
    const std::vector<Seen> downs = seen(WM_LBUTTONDOWN, hwnd);
    ASSERT_EQ(downs.size(), 1u);
    // lParam packs the client position, x in the low word and y in the high word: the screen point
    // (110, 120) arrives as (10, 20).
    EXPECT_EQ(lowSigned(downs[0].lParam), 10);
    EXPECT_EQ(highSigned(downs[0].lParam), 20);
    // The button state is the one after the event, so MK_LBUTTON is set in the press and already
    // gone in the release.
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, static_cast<uint64>(MK_LBUTTON));
    EXPECT_EQ(seen(WM_LBUTTONUP, hwnd)[0].wParam & MK_LBUTTON, 0u);
    EXPECT_TRUE(hasSeen(WM_SETCURSOR, hwnd));

    clearSeen();
    // The start of the drag is placed before the button goes down, so the move to (80, 90) is the
    // one made with the button held.
    moveMouse(kX11WindowClient.left + 30, kX11WindowClient.top + 30);
    button(1, true);
    moveMouse(kX11WindowClient.left + 80, kX11WindowClient.top + 90);
    button(1, false);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONUP, hwnd); }));
    const std::vector<Seen> moves = seen(WM_MOUSEMOVE, hwnd);
    ASSERT_FALSE(moves.empty());
    // The move is looked up by its position and not by its index, because the list also holds the
    // move to the starting point.
    auto dragged =
        std::find_if(moves.begin(), moves.end(), [](const Seen& s) { return lowSigned(s.lParam) == 80; });
    ASSERT_NE(dragged, moves.end());
    EXPECT_EQ(highSigned(dragged->lParam), 90);
    EXPECT_EQ(dragged->wParam & MK_LBUTTON, static_cast<uint64>(MK_LBUTTON));

    struct Case {
        unsigned int button;
        uint32 message;
        int16 delta;
    };
    // X reports wheel turns as presses of buttons: 4 is up, 5 is down and 6 is to the left. One
    // press is one notch, 120 in the Windows messages, negative for down and left.
    const Case wheels[] = {{4, WM_MOUSEWHEEL, 120}, {5, WM_MOUSEWHEEL, -120}, {6, WM_MOUSEHWHEEL, -120}};
    for (const Case& c : wheels) {
        clearSeen();
        button(c.button, true);
        button(c.button, false);
        ASSERT_TRUE(pumpUntil([&] { return hasSeen(c.message, hwnd); })) << "button " << c.button;
        const Seen wheel = seen(c.message, hwnd)[0];
        // The delta is the high word of wParam and has a sign: -120 is stored as 0xFF88, and the
        // cast to int16 turns it back into -120.
        EXPECT_EQ(static_cast<int16>(wheel.wParam >> 16), c.delta);
        // The pointer still rests where the drag ended, so every wheel message must name the
        // screen point (180, 190).
        EXPECT_EQ(lowSigned(wheel.lParam), kX11WindowClient.left + 80); // screen coordinates
        EXPECT_EQ(highSigned(wheel.lParam), kX11WindowClient.top + 90);
    }
}

TEST_F(Windows, keysArriveAsKeyAndCharacterMessagesAtTheFocusWindow) {
    const HWnd hwnd = makeWindow(kX11WindowClient);
    // Keys go to the window with the focus, so typing has to wait until this window has it.
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_SETFOCUS, hwnd); }));
    clearSeen();
    key(XK_a, true);
    key(XK_a, false);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_KEYUP, hwnd); }));
    std::vector<uint32> order;
    // Message 0 selects every message logged for the window, hence the filter for the three kinds
    // whose order matters.
    for (const Seen& s : seen(0, hwnd)) {
        if (s.message == WM_KEYDOWN || s.message == WM_CHAR || s.message == WM_KEYUP)
            order.push_back(s.message);
    }
    EXPECT_EQ(order, (std::vector<uint32>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // The key message carries the virtual key, which is 'A' with or without Shift; the character
    // message carries what was typed, a small 'a'.
    EXPECT_EQ(seen(WM_KEYDOWN, hwnd)[0].wParam, static_cast<uint64>('A'));
    EXPECT_EQ(seen(WM_CHAR, hwnd)[0].wParam, static_cast<uint64>('a'));
    // Bit 31 of lParam marks a key going up. The 1 is widened to int64 first, because shifting it
    // into the sign bit of a 32-bit int would give a negative mask.
    EXPECT_NE(seen(WM_KEYUP, hwnd)[0].lParam & (int64(1) << 31), 0);

    clearSeen();
    key(XK_Alt_L, true);
    key(XK_x, true);
    key(XK_x, false);
    key(XK_Alt_L, false);
    // Two releases are awaited, that of x and that of Alt itself. Stopping at the first would end
    // the wait while Alt's release was still on its way.
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_SYSKEYUP, hwnd) && seen(WM_SYSKEYUP, hwnd).size() == 2; }));
    const std::vector<Seen> sysDowns = seen(WM_SYSKEYDOWN, hwnd);
    ASSERT_EQ(sysDowns.size(), 2u);
    // Entry 0 is the press of Alt and entry 1 that of x, in the order they were typed.
    EXPECT_EQ(sysDowns[1].wParam, static_cast<uint64>('X'));
    // Bit 29 of lParam says that Alt was held down during the key.
    EXPECT_NE(sysDowns[1].lParam & (int64(1) << 29), 0);
    EXPECT_TRUE(hasSeen(WM_SYSCHAR, hwnd));
    // With Alt down the presses come as WM_SYSKEYDOWN in place of WM_KEYDOWN, not in addition to
    // it.
    EXPECT_FALSE(hasSeen(WM_KEYDOWN, hwnd));
}

// Keys typed while the program does not read its queue (start-up, a busy moment) are handled
// after the modifiers went up: each key message keeps the modifiers it was typed with.
TEST_F(Windows, keyMessagesKeepTheModifiersTheyWereTypedWith) {
    const HWnd hwnd = makeWindow(kX11WindowClient);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_SETFOCUS, hwnd); }));
    clearSeen();
    // All typed before any is read.
    key(XK_Control_L, true);
    key(XK_q, true);
    key(XK_q, false);
    key(XK_Control_L, false);
    key(XK_Shift_L, true);
    key(XK_3, true);
    key(XK_3, false);
    key(XK_Shift_L, false);
    key(XK_a, true);
    key(XK_a, false);
    // Five keys were typed, Control, Q, Shift, 3 and A, so the fifth release means that the whole
    // sequence has been read.
    ASSERT_TRUE(pumpUntil([&] { return seen(WM_KEYUP, hwnd).size() == 5; }));
    const std::vector<Seen> downs = seen(WM_KEYDOWN, hwnd);
    ASSERT_EQ(downs.size(), 5u);
    struct Case {
        uint64 virtualKey;
        uint32 keys;
    };
    // The press of a modifier already counts itself, so Control's own message carries
    // KEYS_CONTROL. A was typed after both modifiers went up and must carry KEYS_KNOWN alone.
    const Case cases[] = {{VK_CONTROL, KEYS_KNOWN | KEYS_CONTROL},
                          {'Q', KEYS_KNOWN | KEYS_CONTROL},
                          {VK_SHIFT, KEYS_KNOWN | KEYS_SHIFT},
                          {'3', KEYS_KNOWN | KEYS_SHIFT},
                          {'A', KEYS_KNOWN}};
    // Never set back to 0 between the cases, so the keys must also be found in the order they were
    // typed. Each search starts at the previous match and steps past it, since its key is a
    // different one.
    size_t at = 0;
    for (const Case& c : cases) {
        while (at < downs.size() && downs[at].wParam != c.virtualKey) ++at;
        ASSERT_LT(at, downs.size()) << "no key down of " << c.virtualKey;
        EXPECT_EQ(downs[at].keys, c.keys) << "key " << c.virtualKey;
    }
}

TEST_F(Windows, captureKeepsMovesThatLeaveTheWindow) {
    const HWnd hwnd = makeWindow(kX11WindowClient);
    moveMouse(kX11WindowClient.left + 5, kX11WindowClient.top + 5);
    // With the capture set, moves outside the window still go to it, in its own client
    // coordinates, which may then be negative.
    setCapture(hwnd);
    EXPECT_EQ(getCapture(), hwnd);
    clearSeen();
    moveMouse(kX11WindowClient.left - 40, kX11WindowClient.top - 30);
    ASSERT_TRUE(pumpUntil([&] {
        for (const Seen& s : seen(WM_MOUSEMOVE, hwnd)) {
            // The words have to be read with their sign: -40 is stored as 0xFFD8 and would
            // otherwise look like 65496.
            if (lowSigned(s.lParam) == -40 && highSigned(s.lParam) == -30) return true;
        }
        return false;
    }));
    releaseCapture();
    // Checked without pumping: releaseCapture itself sends the message.
    EXPECT_TRUE(hasSeen(WM_CAPTURECHANGED, hwnd));
    clearSeen();
    moveMouse(kX11WindowClient.left - 50, kX11WindowClient.top - 30);
    moveMouse(kX11WindowClient.left + 7, kX11WindowClient.top + 7); // back in: the only move we may see
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_MOUSEMOVE, hwnd); }));
    // Had the move outside been reported, it would have come before the awaited one with x = -50.
    // Seeing only x >= 0 shows that the capture has really ended.
    for (const Seen& s : seen(WM_MOUSEMOVE, hwnd)) EXPECT_GE(lowSigned(s.lParam), 0);
}

TEST_F(Windows, swappedButtonsArriveAlreadySwapped) {
    const HWnd hwnd = makeWindow(kX11WindowClient);
    // The server's map from physical to logical buttons, with 1 and 3 exchanged. The server
    // accepts it only with exactly one entry for each button of the pointer, here ten.
    unsigned char swapped[10] = {3, 2, 1, 4, 5, 6, 7, 8, 9, 10};
    unsigned char normal[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(XSetPointerMapping(tester, swapped, 10), MappingSuccess);
    XSync(tester, False);
    clearSeen();
    click(kX11WindowClient.left + 10, kX11WindowClient.top + 10, 1);
    // The result is only stored here. An assertion that left the test at this point would leave
    // the server's buttons swapped for whatever runs next.
    const bool arrived = pumpUntil([&] { return hasSeen(WM_RBUTTONUP, hwnd); });
    XSetPointerMapping(tester, normal, 10);
    XSync(tester, False);
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(hasSeen(WM_LBUTTONDOWN, hwnd));
    // The server has already exchanged the buttons. If the metric said so too, a program that
    // honours it would swap them a second time and undo the setting.
    EXPECT_EQ(metric(SM_SWAPBUTTON), 0);
}

TEST_F(Windows, disabledWindowEatsClicksAndHearsOfItsState) {
    const HWnd hwnd = makeWindow(kX11WindowClient);
    const HWnd other = makeWindow({400, 100, 500, 200});
    // The return value tells whether the window was disabled before: false here, and true when it
    // is enabled again below.
    EXPECT_FALSE(enableWindow(hwnd, false));
    // WM_ENABLE is sent from inside enableWindow, so it is there before the loop has run.
    ASSERT_EQ(seen(WM_ENABLE, hwnd).size(), 1u);
    EXPECT_EQ(seen(WM_ENABLE, hwnd)[0].wParam, 0u);
    EXPECT_FALSE(isEnabled(hwnd));
    clearSeen();
    click(kX11WindowClient.left + 10, kX11WindowClient.top + 10);
    click(410, 110); // proves the first click has been read
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONUP, other); }));
    EXPECT_FALSE(hasSeen(WM_LBUTTONDOWN, hwnd));
    EXPECT_TRUE(enableWindow(hwnd, true));
    clearSeen();
    click(kX11WindowClient.left + 10, kX11WindowClient.top + 10);
    EXPECT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONDOWN, hwnd); }));
}

TEST_F(Windows, closeRequestOfTheWindowManagerDoesNotDestroyTheWindow) {
    const HWnd hwnd = makeWindow(kX11WindowClient, Role::Normal);
    // The message a window manager sends when the user presses the close button: WM_PROTOCOLS as
    // its type and WM_DELETE_WINDOW as its first value.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = hwnd;
    ev.xclient.message_type = XInternAtom(tester, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(tester, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the program's connection and not tester.
    XSendEvent(tester, hwnd, False, NoEventMask, &ev);
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_CLOSE, hwnd); }));
    // WM_CLOSE is only a request. As the test's window procedure does not destroy the window, it
    // must still exist, be mapped and have seen no WM_DESTROY.
    EXPECT_TRUE(isWindow(hwnd));
    XWindowAttributes attributes;
    EXPECT_NE(XGetWindowAttributes(tester, hwnd, &attributes), 0);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_FALSE(hasSeen(WM_DESTROY, hwnd));
}

TEST_F(Windows, topLevelWindowsCarryTheirHints) {
    CreateParams params;
    params.cls = "SeamTest";
    params.title = u"Mixer \u00FC";
    params.style = WS_OVERLAPPEDWINDOW;
    params.exStyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    params.role = Role::Utility;
    params.client = kX11WindowClient;
    const HWnd owner = makeWindow({400, 400, 500, 500}, Role::Normal);
    params.parentOrOwner = owner;
    // Installed before createWindow, so that the size limits are there whenever the window asks
    // for them. Returning false leaves every other message to its usual handling.
    seamtest::gAnswer = [](HWnd, uint32 message, uint64, int64 lParam, int64& answer) {
        if (message != WM_GETMINMAXINFO) return false;
        // lParam carries the address of a structure owned by the sender; the limits are written
        // into it in place.
        reinterpret_cast<MinMaxInfo*>(static_cast<intptr_t>(lParam))->minTrackSize = {150, 120};
        answer = 0;
        return true;
    };
    const HWnd hwnd = createWindow(params);
    ASSERT_NE(hwnd, 0u);
    showWindow(hwnd, SW_SHOWNA);
    pumpUntil([&] { return hasSeen(WM_PAINT, hwnd); });

    // Reads a property that holds a list of atoms and returns their names. A property that is not
    // set gives a count of 0 and so an empty list, which fails the comparisons below without any
    // special case.
    auto atoms = [&](const char* property) {
        std::vector<std::string> names;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // Reads at most 32 values of 32 bits, enough for the short lists tested here.
        XGetWindowProperty(tester, hwnd, XInternAtom(tester, property, False), 0, 32, False, XA_ATOM, &type,
                           &format, &count, &after, &data);
        for (unsigned long i = 0; data && i < count; ++i) {
            // Xlib hands out values of format 32 as longs, 8 bytes each on 64-bit Linux. Atom has
            // that same width, so the cast steps through the array correctly where a 32-bit type
            // would not.
            char* name = XGetAtomName(tester, reinterpret_cast<Atom*>(data)[i]);
            names.push_back(name);
            XFree(name);
        }
        if (data) XFree(data);
        return names;
    };
    const std::vector<std::string> state = atoms("_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), state.end());
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), state.end());
    EXPECT_EQ(atoms("_NET_WM_WINDOW_TYPE"), std::vector<std::string>{"_NET_WM_WINDOW_TYPE_UTILITY"});
    Window transientFor = 0;
    EXPECT_TRUE(XGetTransientForHint(tester, hwnd, &transientFor));
    EXPECT_EQ(transientFor, owner);
    XWMHints* hints = XGetWMHints(tester, hwnd);
    ASSERT_NE(hints, nullptr);
    EXPECT_FALSE(hints->input); // no activation
    XFree(hints);
    XSizeHints size{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(tester, hwnd, &size, &supplied));
    EXPECT_TRUE(size.flags & USPosition);
    EXPECT_TRUE(size.flags & PWinGravity);
    EXPECT_EQ(size.win_gravity, NorthWestGravity);
    EXPECT_EQ(size.min_width, 150); // the procedure's limits become the size hints
    EXPECT_EQ(size.min_height, 120);
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(tester, hwnd, &protocols, &count));
    EXPECT_EQ(count, 2);
    XFree(protocols);
    EXPECT_EQ(windowText(hwnd), u"Mixer \u00FC");
}

// A window without a sizing border keeps the size hints of the size the program gave it when
// something else resizes it: hints made from the reported size would fix that size, and a window
// manager answering the hints and the program answering the manager flip the window between two
// sizes without end.
TEST_F(Windows, aFixedSizeWindowResizedFromOutsideKeepsItsOwnSizeHints) {
    CreateParams params;
    params.cls = "SeamTest";
    params.title = u"fixed";
    // No sizing border in the style, so the smallest and the largest size in the hints must be
    // equal.
    params.style = WS_OVERLAPPED | WS_CAPTION;
    params.role = Role::Normal;
    params.client = kX11WindowClient;
    const HWnd hwnd = createWindow(params);
    ASSERT_NE(hwnd, 0u);
    showWindow(hwnd, SW_SHOWNA);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_PAINT, hwnd); }));
    // Asks the server through tester, so it shows what a window manager would read and not what
    // the program believes it has set.
    auto hints = [&] {
        XSizeHints size{};
        long supplied = 0;
        EXPECT_TRUE(XGetWMNormalHints(tester, hwnd, &size, &supplied));
        return size;
    };
    const XSizeHints before = hints();
    ASSERT_EQ(before.min_width, before.max_width) << "a fixed size";
    ASSERT_EQ(before.min_height, before.max_height);

    clearSeen();
    // Sent by the other connection, so for the program this is a size it did not ask for.
    XResizeWindow(tester, hwnd, static_cast<unsigned>(before.max_width + 200),
                  static_cast<unsigned>(before.max_height + 100));
    XSync(tester, False);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_SIZE, hwnd); })) << "the outside resize was not seen";
    Rect client;
    ASSERT_TRUE(getClientRect(hwnd, client));
    // The two sizes part here: the client rectangle follows the real size, 200 wider, while the
    // hints must keep the size the program chose.
    EXPECT_EQ(client.width(), before.max_width + 200) << "the program knows the size it has";
    // Pumping goes through the loop's wait, which sends what the program wrote to the server.
    pumpUntil([] { return false; }, 100);
    const XSizeHints after = hints();
    EXPECT_EQ(after.min_width, before.min_width);
    EXPECT_EQ(after.max_width, before.max_width);
    EXPECT_EQ(after.min_height, before.min_height);
    EXPECT_EQ(after.max_height, before.max_height);
}

TEST_F(Windows, childWindowsTellTheirParentsOfPresses) {
    const HWnd parent = makeWindow(kX11WindowClient);
    CreateParams params;
    params.cls = "SeamTest";
    params.style = WS_CHILD | WS_VISIBLE;
    params.role = Role::Child;
    // For a child the position is relative to the parent's client area: {20, 30} lies at (120,
    // 130) on the screen.
    params.client = {20, 30, 120, 90};
    params.parentOrOwner = parent;
    const HWnd child = createWindow(params);
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(isChild(parent, child));
    EXPECT_EQ(getParent(child), parent);
    EXPECT_EQ(getRoot(child), parent);
    Rect rect;
    ASSERT_TRUE(getWindowRect(child, rect));
    EXPECT_EQ(rect, (Rect{kX11WindowClient.left + 20, kX11WindowClient.top + 30, kX11WindowClient.left + 120,
                          kX11WindowClient.top + 90}));
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_PAINT, child); }));
    clearSeen();
    click(kX11WindowClient.left + 25, kX11WindowClient.top + 40);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONUP, child); }));
    ASSERT_EQ(seen(WM_LBUTTONDOWN, child).size(), 1u);
    // The same press in two coordinate systems: (25, 40) in the parent is (25 - 20, 40 - 30) = (5,
    // 10) in the child.
    EXPECT_EQ(lowSigned(seen(WM_LBUTTONDOWN, child)[0].lParam), 5);
    EXPECT_EQ(highSigned(seen(WM_LBUTTONDOWN, child)[0].lParam), 10);
    const std::vector<Seen> notes = seen(WM_PARENTNOTIFY, parent);
    ASSERT_EQ(notes.size(), 1u);
    // The parent gets no mouse message of its own, only this note, with the child's message in
    // wParam and the position in the parent's coordinates.
    EXPECT_EQ(notes[0].wParam, static_cast<uint64>(WM_LBUTTONDOWN));
    EXPECT_EQ(lowSigned(notes[0].lParam), 25);
    EXPECT_EQ(highSigned(notes[0].lParam), 40);
    EXPECT_FALSE(hasSeen(WM_LBUTTONDOWN, parent));
    EXPECT_EQ(windowFromPoint({kX11WindowClient.left + 25, kX11WindowClient.top + 40}), child);
    EXPECT_EQ(windowFromPoint({kX11WindowClient.left + 5, kX11WindowClient.top + 5}), parent);

    // Destroying the parent takes the child with it, children's WM_NCDESTROY first.
    clearSeen();
    destroyWindow(parent);
    EXPECT_FALSE(isWindow(child));
    std::vector<std::pair<HWnd, uint32>> order;
    for (const Seen& s : seen()) {
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.push_back({s.hwnd, s.message});
    }
    const std::vector<std::pair<HWnd, uint32>> expected{
        {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
}

namespace {
// At file level because a window procedure is a plain function pointer and can capture nothing.
WndProc gOriginal = nullptr;
int gSubclassed = 0;
int64 subclassProc(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    if (message == WM_USER + 5) ++gSubclassed;
    // Every message is passed on, the counted one included, so the window behaves as before and
    // the log of the old procedure stays complete.
    return callWindowProc(gOriginal, hwnd, message, wParam, lParam);
}
} // namespace

TEST_F(Windows, subclassingReturnsTheOldProcedureAndChainsToIt) {
    const HWnd hwnd = makeWindow(kX11WindowClient);
    gSubclassed = 0;
    gOriginal = reinterpret_cast<WndProc>(
        static_cast<intptr_t>(setWindowLong(hwnd, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&subclassProc))));
    ASSERT_NE(gOriginal, nullptr);
    clearSeen();
    EXPECT_EQ(sendMessage(hwnd, WM_USER + 5, 1, 2), 0);
    EXPECT_EQ(gSubclassed, 1);
    // The log is written by the old procedure, so one entry shows that the message went through
    // both, and only once.
    EXPECT_EQ(seen(WM_USER + 5, hwnd).size(), 1u);
    setWindowLong(hwnd, GWLP_USERDATA, 1234);
    EXPECT_EQ(getWindowLong(hwnd, GWLP_USERDATA), 1234);
    EXPECT_EQ(className(hwnd), "SeamTest");
}

TEST_F(Windows, positionAndSizeChangesAreReportedAtOnce) {
    const HWnd hwnd = makeWindow(kX11WindowClient);
    clearSeen();
    ASSERT_TRUE(setWindowPos(hwnd, HWND_TOP, 200, 150, 320, 240, SWP_NOZORDER));
    // No loop has run since setWindowPos, so the size and the move must have been reported from
    // inside the call.
    ASSERT_EQ(seen(WM_SIZE, hwnd).size(), 1u);
    EXPECT_EQ(lowSigned(seen(WM_SIZE, hwnd)[0].lParam), 320);
    EXPECT_EQ(highSigned(seen(WM_SIZE, hwnd)[0].lParam), 240);
    ASSERT_EQ(seen(WM_MOVE, hwnd).size(), 1u);
    Rect client;
    getClientRect(hwnd, client);
    EXPECT_EQ(client, (Rect{0, 0, 320, 240}));
    EXPECT_EQ(clientOrigin(hwnd), (Point{200, 150}));
    // The server's confirmation matches what we asked for: no second report.
    clearSeen();
    XWindowAttributes attributes;
    // Waits until the server itself has the new width, asked through tester. The short pump after
    // it lets the server's confirmation reach the program, which is when a second WM_SIZE would
    // appear.
    ASSERT_TRUE(pumpUntil([&] {
        XGetWindowAttributes(tester, hwnd, &attributes);
        return attributes.width == 320;
    }));
    pumpUntil([] { return false; }, 50);
    EXPECT_FALSE(hasSeen(WM_SIZE, hwnd));
    EXPECT_TRUE(hasSeen(WM_PAINT, hwnd));
}

TEST_F(Windows, activationMessagesComeInWindowsOrder) {
    const HWnd first = makeWindow(kX11WindowClient);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_SETFOCUS, first); }));
    std::vector<uint32> order;
    for (const Seen& s : seen(0, first)) {
        if (s.message == WM_ACTIVATEAPP || s.message == WM_NCACTIVATE || s.message == WM_ACTIVATE ||
            s.message == WM_SETFOCUS)
            order.push_back(s.message);
    }
    EXPECT_EQ(order, (std::vector<uint32>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(getActiveWindow(), first);
    EXPECT_EQ(getFocus(), first);

    clearSeen();
    const HWnd second = makeWindow({400, 100, 500, 200});
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_SETFOCUS, second); }));
    ASSERT_FALSE(seen(WM_ACTIVATE, first).empty());
    // The first WM_ACTIVATE logged for the old window since clearSeen must be the one that takes
    // its activation away.
    EXPECT_EQ(seen(WM_ACTIVATE, first)[0].wParam, static_cast<uint64>(WA_INACTIVE));
    EXPECT_TRUE(hasSeen(WM_KILLFOCUS, first));
    EXPECT_FALSE(hasSeen(WM_ACTIVATEAPP)); // focus moved between two of ours

    // A click on the inactive window activates it as a click activation.
    clearSeen();
    click(kX11WindowClient.left + 10, kX11WindowClient.top + 10);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_ACTIVATE, first); }));
    EXPECT_TRUE(hasSeen(WM_MOUSEACTIVATE, first));
    EXPECT_EQ(seen(WM_ACTIVATE, first)[0].wParam, static_cast<uint64>(WA_CLICKACTIVE));
}

TEST_F(Windows, mouseActivateCanEatTheActivatingClick) {
    const HWnd first = makeWindow(kX11WindowClient);
    const HWnd second = makeWindow({400, 100, 500, 200});
    ASSERT_TRUE(pumpUntil([&] { return getActiveWindow() == second; }));
    seamtest::gAnswer = [](HWnd, uint32 message, uint64, int64, int64& answer) {
        if (message != WM_MOUSEACTIVATE) return false;
        // This answer refuses the activation and also swallows the press that caused it.
        answer = MA_NOACTIVATEANDEAT;
        return true;
    };
    clearSeen();
    click(kX11WindowClient.left + 10, kX11WindowClient.top + 10);
    // Only the press is swallowed. Its release still arrives, and waiting for it shows that the
    // press has been dealt with before its absence is checked.
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONUP, first); }));
    EXPECT_FALSE(hasSeen(WM_LBUTTONDOWN, first));
    EXPECT_EQ(getActiveWindow(), second);
}

TEST_F(Windows, listsMonitorsMadeWithRandr) {
    int major = 0, minor = 0;
    // Makes one number of the version: 1.5 gives 105 and passes, 1.4 gives 104 and skips. Monitors
    // made by a client came with RandR 1.5.
    if (!XRRQueryVersion(tester, &major, &minor) || major * 100 + minor < 105)
        GTEST_SKIP() << "RandR 1.5 missing";
    const Window root = DefaultRootWindow(tester);
    struct Made {
        const char* name;
        Rect rect;
    };
    const Made made[] = {{"SEAM-LEFT", {0, 0, 640, 1024}}, {"SEAM-RIGHT", {640, 0, 1280, 1024}}};
    const HWnd hwnd = makeWindow(kX11WindowClient);
    const size_t before = monitors().size(); // fills the cache, which the change must drop
    clearSeen();
    for (const Made& m : made) seamtest::addServerMonitor(tester, m.name, m.rect);
    XSync(tester, False);
    auto listed = [&](const Made& m) {
        for (const MonitorInfo& info : monitors()) {
            // Name and rectangle must both match, so a monitor listed with an outdated size does
            // not count.
            if (info.name == m.name && info.monitor == m.rect) return true;
        }
        return false;
    };
    // EXPECT and not ASSERT, so that a failure still reaches the deletion below. The monitors
    // belong to the server and would otherwise outlive the test.
    EXPECT_TRUE(pumpUntil([&] { return listed(made[0]) && listed(made[1]); }));
    EXPECT_TRUE(hasSeen(WM_DISPLAYCHANGE, hwnd));
    EXPECT_GE(monitors().size(), before + 1);
    for (const Made& m : made) XRRDeleteMonitor(tester, root, XInternAtom(tester, m.name, False));
    XSync(tester, False);
    EXPECT_GE(metric(SM_CMONITORS), 1);
}

TEST_F(Windows, cursorPositionFollowsThePointer) {
    moveMouse(321, 234);
    Point p;
    // Nothing is pumped between the move and the question, so the answer must not depend on the
    // loop having read the motion.
    ASSERT_TRUE(cursorPos(p));
    EXPECT_EQ(p, (Point{321, 234}));
    ASSERT_TRUE(setCursorPos({10, 20}));
    ASSERT_TRUE(cursorPos(p));
    EXPECT_EQ(p, (Point{10, 20}));
}

TEST_F(Windows, scrollingMovesTheContentAndPaintsOnlyWhatScrollsIn) {
    std::vector<std::vector<Rect>> paints;
    // Red left of x = 100, blue from there on, in whatever rectangles are asked for.
    seamtest::gPaint = [&](HWnd hwnd) {
        std::vector<Rect> rects;
        beginPaint(hwnd, rects);
        paints.push_back(rects);
        cairo_t* cr = cairo_create(windowSurface(hwnd));
        for (const Rect& r : rects) {
            cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
            // Clipping uses up the current path, so the rectangle added next starts a new one.
            cairo_clip(cr);
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_rectangle(cr, 0, 0, 100, 1000);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 1);
            cairo_rectangle(cr, 100, 0, 1000, 1000);
            cairo_fill(cr);
            // Clips add up by intersection. Without the reset, a second rectangle lying apart from
            // the first would have nothing left to paint.
            cairo_reset_clip(cr);
        }
        cairo_destroy(cr);
        endPaint(hwnd);
    };
    const HWnd hwnd = makeWindow(kX11WindowClient);
    paints.clear();
    ASSERT_TRUE(scrollWindow(hwnd, -50, 0, nullptr));
    ASSERT_TRUE(pumpUntil([&] { return !paints.empty(); }));
    // The content moves 50 to the left in a window 200 wide, so only the strip from x = 150 to 200
    // is new. The rest is moved and must not be painted again.
    EXPECT_EQ(paints[0], (std::vector<Rect>{{150, 0, 200, 150}}));
    // One screen pixel at client column x, ten rows down. Column 60 is the telling one: it was red
    // before the scroll and turns blue only if the content really moved.
    auto pixel = [&](int32 x) {
        return captureScreen({kX11WindowClient.left + x, kX11WindowClient.top + 10,
                              kX11WindowClient.left + x + 1, kX11WindowClient.top + 11})[0];
    };
    EXPECT_EQ(pixel(40), 0xFFFF0000u);  // was at 90
    EXPECT_EQ(pixel(60), 0xFF0000FFu);  // was at 110
    EXPECT_EQ(pixel(170), 0xFF0000FFu); // painted anew
}

// Without a compositor an overlay shows its opaque pixels only, and clicks pass through it.
TEST_F(Windows, overlayShowsItsOpaquePixelsAndLetsClicksThrough) {
    seamtest::gPaint = fillRed;
    const HWnd below = makeWindow({100, 100, 400, 300});
    CreateParams params;
    params.cls = "SeamTest";
    params.role = Role::Overlay;
    params.exStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE;
    params.client = {150, 150, 250, 200};
    params.argb = true;
    const HWnd overlay = createWindow(params);
    ASSERT_NE(overlay, 0u);
    showWindow(overlay, SW_SHOWNA);
    // Left half opaque green, right half fully transparent.
    std::vector<uint32> pixels(100 * 50);
    // Columns 0 to 49 are opaque and 50 to 99 transparent. With the overlay at x = 150, the screen
    // changes over at x = 200.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) pixels[y * 100 + x] = x < 50 ? 0xFF00FF00u : 0x00000000u;
    ASSERT_TRUE(presentLayered(overlay, pixels.data(), 100, 50, {150, 150}, 255));
    // Screen x = 160 is column 10 of the overlay, in the opaque half; x = 230 below is column 80,
    // in the transparent half.
    EXPECT_TRUE(pumpUntil([] { return captureScreen({160, 160, 161, 161})[0] == 0xFF00FF00u; }));
    EXPECT_EQ(captureScreen({230, 160, 231, 161})[0], 0xFFFF0000u); // the window below shows
    clearSeen();
    // Aimed at an opaque green pixel on purpose: even where the overlay can be seen, the click
    // must reach the window under it.
    click(160, 160);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONUP, below); }));
    EXPECT_FALSE(hasSeen(WM_LBUTTONDOWN, overlay));
}

TEST_F(Windows, updateWindowPaintsAtOnceAndValidatedPartsAreNotPainted) {
    std::vector<std::vector<Rect>> paints;
    recordWindowPaints(paints);
    const HWnd hwnd = makeWindow(kX11WindowClient);
    paints.clear();
    const Rect top{0, 0, 200, 20}, bottom{0, 100, 200, 150};
    invalidate(hwnd, &top);
    invalidate(hwnd, &bottom);
    // Takes the top strip out again before anything is painted, so that only the bottom one is
    // left for updateWindow.
    validate(hwnd, &top);
    updateWindow(hwnd); // sends WM_PAINT now, without the queue
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0], std::vector<Rect>{bottom});
    Msg msg;
    // Looks into the queue without removing anything: the paint sent by updateWindow must not
    // leave a second one waiting.
    EXPECT_FALSE(peekMessage(msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    updateWindow(hwnd); // nothing left to paint
    EXPECT_EQ(paints.size(), 1u);
}

TEST_F(Windows, cursorsAreMadeOnceAndFollowTheMouseWindow) {
    const HWnd hwnd = makeWindow(kX11WindowClient);
    const HCursor arrow = stockCursor(IDC_ARROW);
    EXPECT_NE(arrow, 0u);
    // Asking again gives the same handle, so stock cursors can be compared by handle.
    EXPECT_EQ(stockCursor(IDC_ARROW), arrow);
    EXPECT_NE(stockCursor(IDC_IBEAM), arrow);
    EXPECT_EQ(stockCursor(12345), 0u);
    // One bit for each pixel: 32 x 16 / 8 = 64 bytes for each plane.
    const uint8 andPlane[64] = {}; // 32 x 16, all black
    const uint8 xorPlane[64] = {};
    EXPECT_NE(cursorFromMasks(0, 0, 32, 16, andPlane, xorPlane), 0u);
    std::vector<uint32> argb(16 * 16, 0xFF00FF00u);
    const HCursor green = cursorFromArgb(8, 8, 16, 16, argb.data());
    EXPECT_NE(green, 0u);
    moveMouse(kX11WindowClient.left + 10, kX11WindowClient.top + 10);
    ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_SETCURSOR, hwnd); }));
    setCursor(arrow);
    // setCursor returns the cursor it replaces, here the arrow set one line earlier.
    EXPECT_EQ(setCursor(green), arrow);
    // showCursor keeps a count and returns its new value: hiding takes it from 0 to -1 and showing
    // brings it back to 0.
    EXPECT_EQ(showCursor(false), -1);
    EXPECT_EQ(showCursor(true), 0);
    setCapture(hwnd);
    setCursor(arrow); // on the grab now
    releaseCapture();
    XSync(tester, False);
    // Errors of X requests arrive later than the calls that caused them, so the loop runs for a
    // moment before the test counts as passed.
    pumpUntil([] { return false; }, 20); // the requests went through without an error ending us
    EXPECT_TRUE(isWindow(hwnd));
}

TEST_F(Windows, workAreaOfTheMonitorsLeavesOutThePanels) {
    const Window root = DefaultRootWindow(tester);
    const Atom workarea = XInternAtom(tester, "_NET_WORKAREA", False);
    ASSERT_FALSE(monitors().empty());
    const Rect screen = monitors()[0].monitor;
    // x, y, width and height, as longs because Xlib expects those for format 32. The height is 30
    // less, so the lower edge stays in place: on a screen 1024 high, 30 + 994 = 1024.
    const long area[4] = {0, 30, screen.width(), screen.height() - 30}; // a panel along the top
    XChangeProperty(tester, root, workarea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    XSync(tester, False);
    const bool followed =
        pumpUntil([&] { return !monitors().empty() && monitors()[0].work.top == screen.top + 30; });
    // Removed before the result is asserted, because the property sits on the root window and
    // would go on shrinking the work area after a failure.
    XDeleteProperty(tester, root, workarea);
    XSync(tester, False);
    ASSERT_TRUE(followed);
    EXPECT_EQ(monitors()[0].work.bottom, screen.bottom);
    EXPECT_EQ(monitors()[0].monitor, screen);
    EXPECT_TRUE(suspendScreenSaver(true));
    EXPECT_TRUE(suspendScreenSaver(false));
}
