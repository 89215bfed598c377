/*
 * A press on the grip becomes a resize of the top-level window above it, along one of two paths
 * chosen by whether a window manager runs. With one, a client message to the root window passes on
 * the press position and the window manager does the rest. Without one, a nested message loop
 * takes the capture, computes each new rectangle from the press, lets the window adjust it through
 * WM_SIZING and applies it with setWindowPos. The grip keeps no state of its own, so the loop's
 * locals hold the whole drag.
 */
#include "sequencer/win/plat/sizegrip.h"

#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/inputstate.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/plat/x11state.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace plat {
namespace {

constexpr const char* kGripClass = "SeamSizeGrip";
constexpr uint64 kBottomRight = 8;    // WMSZ_BOTTOMRIGHT
constexpr long kMoveResizeCorner = 4; // _NET_WM_MOVERESIZE_SIZE_BOTTOMRIGHT

void drawGrip(cairo_t* cr, const Rect& client, void*) {
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 1.0);
    const int32 w = client.width(), h = client.height();
    // Each diagonal cuts the bottom-right corner 4 pixels further out than the one before. With a
    // 16 by 16 client area d runs 4, 8, 12, which gives three lines, the first from (12.5, 15.5)
    // to (15.5, 12.5).
    for (int32 d = 4; d < std::min(w, h); d += 4) {
        cairo_move_to(cr, w - d + 0.5, h - 0.5);
        cairo_line_to(cr, w - 0.5, h - d + 0.5);
    }
    cairo_stroke(cr);
}

void paintGrip(HWnd hwnd) {
    paintClient(hwnd, drawGrip, nullptr);
}

// Hands the resize to the window manager, which then drives it until the button goes up.
bool askWindowManager(HWnd top, Point pressScreen) {
    x11::State& s = x11::state();
    // The button press gave this client a pointer grab, and the window manager cannot take its own
    // until that one is gone.
    XUngrabPointer(s.display, CurrentTime);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = top;
    ev.xclient.message_type = XInternAtom(s.display, "_NET_WM_MOVERESIZE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = pressScreen.x;
    ev.xclient.data.l[1] = pressScreen.y;
    ev.xclient.data.l[2] = kMoveResizeCorner;
    ev.xclient.data.l[3] = Button1;
    ev.xclient.data.l[4] = 1; // a normal application
    XSendEvent(s.display, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(s.display);
    return true;
}

int64 gripProc(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    switch (message) {
    case WM_PAINT:
        paintGrip(hwnd);
        return 0;
    case WM_SETCURSOR:
        setCursor(stockCursor(IDC_SIZENWSE));
        return 1;
    case WM_LBUTTONDOWN: {
        const Point origin = clientOrigin(hwnd);
        // lParam holds the press in the grip's client coordinates, but both resize paths compare
        // it with screen positions.
        const Point press{origin.x + lowSigned(lParam), origin.y + highSigned(lParam)};
        const HWnd top = getRoot(hwnd);
        if (x11::state().hasWindowManager)
            askWindowManager(top, press);
        else
            runSizeGripLoop(hwnd, press);
        return 0;
    }
    default:
        return defWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

HWnd createSizeGrip(HWnd parent, int32 side) {
    if (!parent || !isWindow(parent) || side <= 0) return 0;
    static bool registered = false;
    // The flag keeps later grips from registering again, since registerClass answers false for a
    // name that is already taken.
    if (!registered) registered = registerClass(kGripClass, &gripProc);
    if (!registered) return 0;
    Rect client;
    if (!getClientRect(parent, client)) return 0;
    CreateParams params;
    params.cls = kGripClass;
    params.style = WS_CHILD | WS_VISIBLE;
    params.exStyle = WS_EX_NOPARENTNOTIFY;
    params.role = Role::Child;
    params.client = Rect{client.right - side, client.bottom - side, client.right, client.bottom};
    params.parentOrOwner = parent;
    return createWindow(params);
}

bool isSizeGrip(HWnd hwnd) {
    return isWindow(hwnd) && className(hwnd) == kGripClass;
}

bool placeSizeGrip(HWnd grip) {
    const HWnd parent = getParent(grip);
    Rect client, own;
    if (!parent || !getClientRect(parent, client) || !getClientRect(grip, own)) return false;
    // A child is placed in its parent's client coordinates, so the corner is the client size less
    // the grip's own size.
    return setWindowPos(grip, 0, client.right - own.width(), client.bottom - own.height(), own.width(),
                        own.height(), SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOCOPYBITS);
}

bool runSizeGripLoop(HWnd grip, Point pressScreen) {
    const HWnd top = getRoot(grip);
    Rect start;
    if (!top || !getWindowRect(top, start)) return false;
    // The pointer's messages come to the grip while it holds the capture; the rest of the queue
    // is handled as the main loop would.
    setCapture(grip);
    sendMessage(top, WM_ENTERSIZEMOVE, 0, 0);
    const uint64 heartbeat = setTimer(0, 0, 50, nullptr);
    for (;;) {
        Msg msg;
        if (!getMessage(msg)) {
            postQuitMessage(0); // the main loop must still see the quit
            break;
        }
        // Only these two messages drive the resize, and they are used up here rather than
        // dispatched to gripProc.
        const bool pointer = msg.hwnd == grip && (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP);
        if (!pointer) {
            translateMessage(msg);
            dispatchMessage(msg);
            if (getCapture() != grip) break; // someone took the capture
            // On the heartbeat, with no pointer message of ours waiting: the button went up where
            // we could not see it.
            Msg waiting;
            if (msg.message == WM_TIMER && msg.wParam == heartbeat && !(heldInputState() & MK_LBUTTON) &&
                !peekMessage(waiting, grip, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
                break;
            continue;
        }
        Rect asked = start;
        // The offset is taken from the starting rectangle and not from the current one, so
        // rounding or limits set by the window do not add up. With a start right edge of 500, a
        // press at 498 and the pointer at 530, the edge goes to 532.
        asked.right = std::max(start.left + 1, start.right + msg.pt.x - pressScreen.x);
        asked.bottom = std::max(start.top + 1, start.bottom + msg.pt.y - pressScreen.y);
        sendMessage(top, WM_SIZING, kBottomRight, static_cast<int64>(reinterpret_cast<intptr_t>(&asked)));
        // The WM_SIZING handler may have destroyed the window, and the grip with it.
        if (!isWindow(top)) break;
        if (!asked.empty())
            setWindowPos(top, 0, asked.left, asked.top, asked.width(), asked.height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        // The release is tested after the resize so that its position still counts.
        if (msg.message == WM_LBUTTONUP) break;
    }
    killTimer(0, heartbeat);
    if (getCapture() == grip) releaseCapture();
    if (isWindow(top)) sendMessage(top, WM_EXITSIZEMOVE, 0, 0);
    return true;
}

} // namespace plat
