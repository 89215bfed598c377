// The X connection of the seam: opening and closing it, and turning X events into the
// messages of the queue.
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/inputstate.h"
#include "sequencer/win/plat/keytranslator.h"
#include "sequencer/win/plat/processwindows.h"
#include "sequencer/win/plat/queuebackend.h"
#include "sequencer/win/plat/virtualkeys.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/plat/x11loss.h"
#include "sequencer/win/plat/x11state.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include <cstdlib>
#include <poll.h>
#include <string>

namespace plat {

using namespace x11;

namespace {

int ignoreErrors(Display*, XErrorEvent*) {
    // Foreign windows come and go between our requests (a drop source, a closed peer);
    // Xlib's default handler would end the process for that.
    return 0;
}

// The name of the display opened, for the message when it is lost.
std::string openedDisplayName;

// On the UI thread, from the loop: ends the session once the connection broke.
void noticeLostDisplay() {
    if (x11::isConnectionBroken()) detail::displayLost(openedDisplayName.c_str());
}

void internAtoms(State& s) {
    Atoms& a = s.atoms;
    const AtomName entries[] = {
        {&a.wmProtocols, "WM_PROTOCOLS"},
        {&a.wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&a.wmTakeFocus, "WM_TAKE_FOCUS"},
        {&a.wmClientLeader, "WM_CLIENT_LEADER"},
        {&a.wmState, "WM_STATE"},
        {&a.netWmName, "_NET_WM_NAME"},
        {&a.utf8String, "UTF8_STRING"},
        {&a.netWmPid, "_NET_WM_PID"},
        {&a.netWmUserTime, "_NET_WM_USER_TIME"},
        {&a.netWmWindowOpacity, "_NET_WM_WINDOW_OPACITY"},
        {&a.netWmState, "_NET_WM_STATE"},
        {&a.stateAbove, "_NET_WM_STATE_ABOVE"},
        {&a.stateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
        {&a.stateModal, "_NET_WM_STATE_MODAL"},
        {&a.stateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&a.stateHidden, "_NET_WM_STATE_HIDDEN"},
        {&a.stateMaxVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
        {&a.stateMaxHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
        {&a.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
        {&a.typeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&a.typeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {&a.typeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&a.typePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
        {&a.typeDropdownMenu, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"},
        {&a.typeTooltip, "_NET_WM_WINDOW_TYPE_TOOLTIP"},
        {&a.typeDnd, "_NET_WM_WINDOW_TYPE_DND"},
        {&a.typeNotification, "_NET_WM_WINDOW_TYPE_NOTIFICATION"},
        {&a.motifWmHints, "_MOTIF_WM_HINTS"},
        {&a.netFrameExtents, "_NET_FRAME_EXTENTS"},
        {&a.netRequestFrameExtents, "_NET_REQUEST_FRAME_EXTENTS"},
        {&a.netWorkarea, "_NET_WORKAREA"},
        {&a.netActiveWindow, "_NET_ACTIVE_WINDOW"},
        {&a.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&a.xsettingsSettings, "_XSETTINGS_SETTINGS"},
    };
    x11::internAtoms(entries, std::size(entries));
    const std::string selection = "_XSETTINGS_S" + std::to_string(s.screen);
    a.xsettingsSelection = XInternAtom(s.display, selection.c_str(), False);
}

bool windowManagerRuns(State& s) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(s.display, s.root, s.atoms.netSupportingWmCheck, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data) XFree(data);
    return found;
}

// Input reaches a window only while it and every window above it are enabled.
bool acceptsInput(HWnd hwnd) {
    for (WindowRecord* rec = record(hwnd); rec; rec = rec->topLevel() ? nullptr : record(rec->parent)) {
        if (!rec->enabled || rec->destroying) return false;
    }
    return record(hwnd) != nullptr;
}

} // namespace

uint64 x11::mouseKeys(unsigned int xState) {
    uint64 bits = 0;
    if (xState & Button1Mask) bits |= MK_LBUTTON;
    if (xState & Button2Mask) bits |= MK_MBUTTON;
    if (xState & Button3Mask) bits |= MK_RBUTTON;
    if (xState & ShiftMask) bits |= MK_SHIFT;
    if (xState & ControlMask) bits |= MK_CONTROL;
    return bits;
}

namespace {

void queueInput(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam, int xRoot, int yRoot,
                uint32 keys = 0) {
    Msg msg;
    msg.keys = keys;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = getTickCount();
    msg.pt = {xRoot, yRoot};
    detail::setMessagePoint(msg.pt);
    detail::pushInput(msg);
}

// Tells the window manager when the user last used our window, for its focus-stealing rules.
void noteUserTime(HWnd hwnd, Time time) {
    State& s = state();
    WindowRecord* top = topLevelOf(hwnd);
    if (!top) return;
    const long value = static_cast<long>(time);
    XChangeProperty(s.display, top->hwnd, s.atoms.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

void sendSetCursor(HWnd hwnd, uint32 mouseMessage) {
    if (state().capture) return;
    send(hwnd, WM_SETCURSOR, hwnd, static_cast<int64>(static_cast<uint32>(HTCLIENT) | (mouseMessage << 16)));
}

uint32 doubleClickOf(uint32 downMessage) {
    switch (downMessage) {
    case WM_LBUTTONDOWN:
        return WM_LBUTTONDBLCLK;
    case WM_RBUTTONDOWN:
        return WM_RBUTTONDBLCLK;
    case WM_MBUTTONDOWN:
        return WM_MBUTTONDBLCLK;
    case WM_XBUTTONDOWN:
        return WM_XBUTTONDBLCLK;
    default:
        return downMessage;
    }
}

// Notes the press and tells whether it completes a double click. As on Windows, the press
// that completes one starts no new pair: a third quick press is a plain press again.
bool isDoubleClick(const WindowRecord& rec, const XButtonEvent& e) {
    State& s = state();
    const State::LastPress last = s.lastPress;
    const Point at{e.x_root, e.y_root};
    // The time comes last: it may ask the settings manager.
    const bool within = last.hwnd == rec.hwnd && last.button == e.button &&
                        std::abs(at.x - last.at.x) <= metric(SM_CXDOUBLECLK) / 2 &&
                        std::abs(at.y - last.at.y) <= metric(SM_CYDOUBLECLK) / 2 &&
                        e.time - last.time <= doubleClickTime();
    if (within && (rec.classStyle & CS_DBLCLKS)) {
        s.lastPress = {};
        return true;
    }
    s.lastPress = {rec.hwnd, e.button, e.time, at};
    return false;
}

void handleButton(const XButtonEvent& e, bool press) {
    State& s = state();
    s.lastInputTime = e.time;
    const HWnd hwnd = static_cast<HWnd>(e.window);
    WindowRecord* rec = record(hwnd);
    if (!rec) return;
    if (!acceptsInput(hwnd)) {
        // A press on a window that a modal dialog disables brings the dialog forward.
        const HWnd modal = modalWindow();
        if (press && modal && modal != hwnd && !isChild(modal, hwnd)) activate(modal);
        return;
    }
    s.mouseWindow = hwnd;
    const int32 x = e.x;
    const int32 y = e.y - rec->strip;
    uint64 keys = mouseKeys(e.state);

    if (e.button == 4 || e.button == 5 || e.button == 6 || e.button == 7) {
        if (!press) return;
        const bool horizontal = e.button >= 6;
        const int32 delta = (e.button == 4 || e.button == 7) ? 120 : -120;
        queueInput(hwnd, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                   (static_cast<uint64>(static_cast<uint16>(delta)) << 16) | keys,
                   makeLParam(e.x_root, e.y_root), e.x_root, e.y_root);
        return;
    }
    uint32 message = 0;
    uint64 button = 0;
    switch (e.button) {
    case 1:
        message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP, button = MK_LBUTTON;
        break;
    case 2:
        message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP, button = MK_MBUTTON;
        break;
    case 3:
        message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP, button = MK_RBUTTON;
        break;
    case 8:
        message = press ? WM_XBUTTONDOWN : WM_XBUTTONUP, button = MK_XBUTTON1;
        break;
    case 9:
        message = press ? WM_XBUTTONDOWN : WM_XBUTTONUP, button = MK_XBUTTON2;
        break;
    default:
        return;
    }
    keys = press ? (keys | button) : (keys & ~button);
    uint64 wParam = keys;
    if (e.button >= 8) wParam |= static_cast<uint64>(e.button == 8 ? 1 : 2) << 16;
    if (y < 0 && !s.capture) {
        // The menu strip: its presses are for the menus, as presses on a Windows menu bar.
        // Under a capture everything goes to the capturing window, in client coordinates.
        uint32 ncMessage = 0;
        if (e.button == 1) ncMessage = press ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP;
        if (e.button == 2) ncMessage = press ? WM_NCMBUTTONDOWN : WM_NCMBUTTONUP;
        if (e.button == 3) ncMessage = press ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP;
        if (ncMessage)
            queueInput(hwnd, ncMessage, static_cast<uint64>(HTMENU), makeLParam(e.x_root, e.y_root), e.x_root,
                       e.y_root);
        return;
    }
    if (press && isDoubleClick(*rec, e)) message = doubleClickOf(message);

    if (press) {
        noteUserTime(hwnd, e.time);
        sendSetCursor(hwnd, message);
        WindowRecord* top = topLevelOf(hwnd);
        if (top && top->hwnd != s.active && !(top->exStyle & WS_EX_NOACTIVATE)) {
            const HWnd topHwnd = top->hwnd;
            const int64 answer = send(hwnd, WM_MOUSEACTIVATE, topHwnd,
                                      static_cast<int64>(static_cast<uint32>(HTCLIENT) | (message << 16)));
            if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) {
                s.clickActivated = topHwnd;
                activate(topHwnd);
            }
            if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return;
        }
        // Every parent above a child hears of the press, in its own client coordinates.
        int32 px = x, py = y;
        for (WindowRecord* child = record(hwnd); child && !child->topLevel();) {
            if (child->exStyle & WS_EX_NOPARENTNOTIFY) break;
            px += child->client.left;
            py += child->client.top;
            const HWnd parent = child->parent;
            send(parent, WM_PARENTNOTIFY, message, makeLParam(px, py));
            child = record(parent);
        }
        if (!record(hwnd)) return;
    }
    // The modifiers as the press or release found them: a Ctrl let go straight after a quick click
    // is up by the time the click is handled.
    queueInput(hwnd, message, wParam, makeLParam(x, y), e.x_root, e.y_root, keysOfEventState(e.state));
}

void handleMotion(HWnd hwnd, int x, int y, int xRoot, int yRoot, unsigned int xState, Time time) {
    (void)time; // moves are no user action: they must not date a later focus request
    WindowRecord* rec = record(hwnd);
    if (!rec || !acceptsInput(hwnd)) return;
    state().mouseWindow = hwnd;
    sendSetCursor(hwnd, WM_MOUSEMOVE);
    if (!record(hwnd)) return;
    queueInput(hwnd, WM_MOUSEMOVE, mouseKeys(xState), makeLParam(x, y - rec->strip), xRoot, yRoot);
}

void handleKey(const XKeyEvent& e, bool press) {
    State& s = state();
    KeyTranslator* t = KeyTranslator::current();
    if (!t) return;
    s.lastInputTime = e.time;
    t->setServerState(e.state);
    const KeyTranslator::Key key = t->virtualKey(e.keycode);
    const bool wasDown = t->keyDown(key.vk);
    auto altHeld = [t] { return t->keyDown(VK_LMENU) || (t->keyDown(VK_RMENU) && !t->hasAltGr()); };
    const bool altBefore = altHeld();
    t->keyEvent(e.keycode, press);
    if (key.vk == 0) return;
    const bool alt = press ? altHeld() : altBefore;
    const bool ctrl = t->keyDown(VK_CONTROL);
    const bool sys = (alt && !ctrl) || key.vk == VK_F10;

    HWnd target = static_cast<HWnd>(e.window);
    if (s.focus && getRoot(s.focus) == getRoot(target)) target = s.focus;
    if (!acceptsInput(target)) return;
    if (press) noteUserTime(target, e.time);
    const uint32 message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // The modifiers as they are with this key, not as they will be when it is handled.
    const uint32 held = KEYS_KNOWN | (t->keyDown(VK_SHIFT) ? KEYS_SHIFT : 0u) | (ctrl ? KEYS_CONTROL : 0u) |
                        (alt ? KEYS_ALT : 0u);
    queueInput(target, message, key.vk,
               KeyTranslator::keyLParam(e.keycode, key.extended, alt, wasDown, !press), e.x_root, e.y_root,
               held);
}

void appActivate(bool active) {
    State& s = state();
    if (s.appActive == active) return;
    s.appActive = active;
    std::vector<HWnd> tops = s.zOrder;
    for (HWnd hwnd : tops) send(hwnd, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

void setActive(HWnd next) {
    State& s = state();
    const HWnd old = s.active;
    if (old == next) return;
    s.active = next;
    if (old && record(old)) {
        send(old, WM_NCACTIVATE, 0, 0);
        send(old, WM_ACTIVATE, WA_INACTIVE, next);
        if (s.focus && getRoot(s.focus) == old) {
            const HWnd lost = s.focus;
            s.focus = 0;
            send(lost, WM_KILLFOCUS, 0, 0);
        }
    }
    WindowRecord* rec = record(next);
    if (!rec) return;
    // The window manager raised it when it gave it the focus.
    restackOverlays(next);
    const uint64 how = s.clickActivated == next ? WA_CLICKACTIVE : WA_ACTIVE;
    s.clickActivated = 0;
    send(next, WM_NCACTIVATE, 1, 0);
    send(next, WM_ACTIVATE, how, old);
    rec = record(next);
    if (!rec || s.active != next) return;
    HWnd target = rec->focusChild && isChild(next, rec->focusChild) ? rec->focusChild : next;
    if (s.focus != target && acceptsInput(target)) {
        const HWnd lost = s.focus;
        s.focus = target;
        if (lost) send(lost, WM_KILLFOCUS, target, 0);
        send(target, WM_SETFOCUS, lost, 0);
    }
}

// Activation is decided once per batch of events: focus passing between two of our
// windows shows up as FocusOut then FocusIn and must not deactivate the application.
void settleActivation() {
    State& s = state();
    if (s.focusInThisBatch) {
        s.focusLeftAt = -1;
        appActivate(true);
        setActive(s.focusInThisBatch);
    } else if (s.focusOutThisBatch) {
        setActive(0);
        s.focusLeftAt = nowMs();
    }
    s.focusInThisBatch = 0;
    s.focusOutThisBatch = false;
    // Deactivating the application waits a little: a window of ours may be about to take
    // the focus (a popup opening, a window being shown).
    if (s.focusLeftAt >= 0 && nowMs() - s.focusLeftAt >= 100) {
        s.focusLeftAt = -1;
        appActivate(false);
    }
}

void readNetState(WindowRecord& rec) {
    State& s = state();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool hidden = false, maxV = false, maxH = false;
    if (XGetWindowProperty(s.display, rec.hwnd, s.atoms.netWmState, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            hidden |= atoms[i] == s.atoms.stateHidden;
            maxV |= atoms[i] == s.atoms.stateMaxVert;
            maxH |= atoms[i] == s.atoms.stateMaxHorz;
        }
    }
    if (data) XFree(data);
    noteState(rec, hidden || rec.iconic, maxV && maxH);
}

// The frame was given its place while its widths were still taken as 0, so that place is the
// client area's now: the client area moves in by the widths, and the frame stays where it was
// asked to be. A window already mapped there has been framed there by the window manager (the
// window's gravity is NorthWest), which is the place wanted: nothing is moved, and the manager's
// placement is expected as ours.
void keepAskedFrame(WindowRecord& rec) {
    rec.frameOriginAsked = false;
    const Rect& e = rec.extents;
    rec.client = {rec.client.left + e.left, rec.client.top + e.top, rec.client.right + e.left,
                  rec.client.bottom + e.top};
    if (!rec.iconic && !rec.zoomed)
        rec.normal = {rec.client.left - e.left, rec.client.top - rec.strip - e.top,
                      rec.client.right + e.right, rec.client.bottom + e.bottom};
    if (rec.visible && rec.placedWithoutFrame) {
        rec.placedWithoutFrame = false;
        if (rec.pendingPositions.size() < 64)
            rec.pendingPositions.push_back({rec.client.left, rec.client.top - rec.strip});
    }
}

} // namespace

bool x11::readFrameExtents(WindowRecord& rec) {
    bool found = false;
    State& s = state();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(s.display, rec.hwnd, s.atoms.netFrameExtents, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
        const long* v = reinterpret_cast<const long*>(data);
        auto clamp = [](long value) { return static_cast<int32>(std::clamp<long>(value, 0, 1000)); };
        rec.extents = {clamp(v[0]), clamp(v[2]), clamp(v[1]), clamp(v[3])};
        found = true;
    }
    if (data) XFree(data);
    if (found) {
        rec.extentsKnown = true;
        if (rec.frameOriginAsked) keepAskedFrame(rec);
    }
    return found;
}

namespace {

// The window manager told its frame widths only after the window was mapped, so it put the
// frame where the window was to be: move the frame out by its widths, so that the client
// area stands where it was asked to, and take the manager's first placement as ours.
void placeLateFrame(WindowRecord& rec) {
    State& s = state();
    rec.placedWithoutFrame = false;
    const int32 top = rec.client.top - rec.strip;
    auto& pending = rec.pendingPositions;
    if (pending.size() < 62) {
        pending.push_back({rec.client.left + rec.extents.left, top + rec.extents.top});
        pending.push_back({rec.client.left, top});
    }
    XMoveWindow(s.display, rec.hwnd, rec.client.left - rec.extents.left, top - rec.extents.top);
}

void handleConfigure(const XConfigureEvent& e) {
    State& s = state();
    if (e.window == s.root) {
        sendDisplayChange();
        return;
    }
    WindowRecord* rec = record(static_cast<HWnd>(e.window));
    if (rec && !rec->topLevel()) {
        // A child sized from outside (a plug-in editor sizing the window it was given) is told
        // as its own size change; our own resizes come back as echoes and are dropped.
        const std::pair<int32, int32> size{e.width, e.height};
        auto ours = std::find(rec->pendingSizes.begin(), rec->pendingSizes.end(), size);
        if (ours != rec->pendingSizes.end()) {
            rec->pendingSizes.erase(rec->pendingSizes.begin(), ours + 1);
        } else if (e.width != rec->client.width() || e.height != rec->client.height() + rec->strip) {
            const Rect client = rec->client;
            noteGeometry(
                *rec, {client.left, client.top, client.left + e.width, client.top + e.height - rec->strip});
        }
        return;
    }
    // While a window is hidden its geometry is ours alone: a window manager answers the
    // frame-extents request with a made-up position before the window is mapped.
    if (!rec || !rec->visible) return;
    int x = e.x, y = e.y;
    Window child = 0;
    // A reparenting window manager reports positions inside its frame, and its synthetic
    // events are not always current (openbox answers the frame-extents request with a
    // made-up position, which may arrive after the mapping): ask the server.
    XTranslateCoordinates(s.display, e.window, s.root, 0, 0, &x, &y, &child);
    const std::pair<int32, int32> size{e.width, e.height};
    bool foreign = false;
    auto ours = std::find(rec->pendingSizes.begin(), rec->pendingSizes.end(), size);
    if (ours != rec->pendingSizes.end()) {
        rec->pendingSizes.erase(rec->pendingSizes.begin(), ours + 1);
    } else if (e.width != rec->client.width() || e.height != rec->client.height() + rec->strip) {
        foreign = rec->foreignSized = true;
    }
    const std::pair<int32, int32> position{x, y};
    auto ourPosition = std::find(rec->pendingPositions.begin(), rec->pendingPositions.end(), position);
    if (ourPosition != rec->pendingPositions.end()) {
        rec->pendingPositions.erase(rec->pendingPositions.begin(), ourPosition + 1);
    } else if (!rec->iconic && (x != rec->client.left || y != rec->client.top - rec->strip)) {
        foreign = true;
    }
    if (foreign) {
        // Moved or resized from outside: the window manager's move or resize loop, told as
        // Windows tells its own (ENTERSIZEMOVE now; SIZING or MOVING, and EXITSIZEMOVE, once
        // it has been quiet).
        rec->lastForeignSize = nowMs();
        if (!rec->sizeMoving) {
            rec->sizeMoving = true;
            const HWnd hwnd = rec->hwnd;
            send(hwnd, WM_ENTERSIZEMOVE, 0, 0);
            rec = record(hwnd);
            if (!rec) return;
        }
    }
    noteGeometry(*rec, {x, y + rec->strip, x + e.width, y + e.height});
}

// After 150 ms without a foreign move or resize, the procedure may correct the rectangle
// once (WM_SIZING after a resize, WM_MOVING after a move), and the size-move ends.
void settleSizeMoves() {
    State& s = state();
    std::vector<HWnd> settled;
    for (const auto& [hwnd, rec] : s.windows) {
        if (rec->sizeMoving && nowMs() - rec->lastForeignSize >= 150) settled.push_back(hwnd);
    }
    for (HWnd hwnd : settled) {
        WindowRecord* rec = record(hwnd);
        if (!rec) continue;
        rec->sizeMoving = false;
        const bool sized = rec->foreignSized;
        rec->foreignSized = false;
        Rect outer;
        getWindowRect(hwnd, outer);
        Rect asked = outer;
        constexpr uint64 kBottomRight = 8; // WMSZ_BOTTOMRIGHT: the edge a resize grip drags
        if (sized)
            send(hwnd, WM_SIZING, kBottomRight, static_cast<int64>(reinterpret_cast<intptr_t>(&asked)));
        else
            send(hwnd, WM_MOVING, 0, static_cast<int64>(reinterpret_cast<intptr_t>(&asked)));
        if (record(hwnd) && !(asked == outer) && !asked.empty())
            setWindowPos(hwnd, HWND_TOP, asked.left, asked.top, asked.width(), asked.height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        send(hwnd, WM_EXITSIZEMOVE, 0, 0);
    }
}

void handleEvent(XEvent& ev) {
    State& s = state();
    switch (ev.type) {
    case Expose: {
        WindowRecord* rec = record(static_cast<HWnd>(ev.xexpose.window));
        if (!rec) return;
        const Rect area{ev.xexpose.x, ev.xexpose.y - rec->strip, ev.xexpose.x + ev.xexpose.width,
                        ev.xexpose.y + ev.xexpose.height - rec->strip};
        // The last expose of a series repaints the strip once if any part of it was hit.
        if (area.top < 0) rec->stripExposed = true;
        if (ev.xexpose.count == 0 && rec->stripExposed) {
            rec->stripExposed = false;
            const HWnd hwnd = rec->hwnd;
            paintStrip(*rec);
            rec = record(hwnd);
            if (!rec) return;
        }
        if (!area.empty()) invalidate(rec->hwnd, &area);
        return;
    }
    case ButtonPress:
    case ButtonRelease:
        handleButton(ev.xbutton, ev.type == ButtonPress);
        return;
    case MotionNotify:
        handleMotion(static_cast<HWnd>(ev.xmotion.window), ev.xmotion.x, ev.xmotion.y, ev.xmotion.x_root,
                     ev.xmotion.y_root, ev.xmotion.state, ev.xmotion.time);
        return;
    case EnterNotify:
        if (ev.xcrossing.mode == NotifyNormal && !s.capture)
            handleMotion(static_cast<HWnd>(ev.xcrossing.window), ev.xcrossing.x, ev.xcrossing.y,
                         ev.xcrossing.x_root, ev.xcrossing.y_root, ev.xcrossing.state, ev.xcrossing.time);
        return;
    case KeyPress:
    case KeyRelease:
        handleKey(ev.xkey, ev.type == KeyPress);
        return;
    case FocusIn: {
        if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab ||
            ev.xfocus.detail == NotifyPointer)
            return;
        if (WindowRecord* top = topLevelOf(static_cast<HWnd>(ev.xfocus.window))) {
            // The window manager focused a window that a modal dialog disables: the focus
            // goes on to the dialog, which then reports its own FocusIn.
            const HWnd modal = top->enabled ? 0 : modalWindow();
            if (modal && modal != top->hwnd) {
                XSetInputFocus(s.display, modal, RevertToParent, CurrentTime);
                return;
            }
            s.focusInThisBatch = top->hwnd;
        }
        return;
    }
    case FocusOut:
        if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab ||
            ev.xfocus.detail == NotifyPointer || ev.xfocus.detail == NotifyInferior)
            return;
        if (topLevelOf(static_cast<HWnd>(ev.xfocus.window))) s.focusOutThisBatch = true;
        return;
    case ConfigureNotify:
        handleConfigure(ev.xconfigure);
        return;
    case MapNotify:
        if (WindowRecord* rec = record(static_cast<HWnd>(ev.xmap.window)); rec && rec->topLevel())
            noteState(*rec, false, rec->zoomed);
        return;
    case UnmapNotify:
        // Unmapped while we still count it as shown: the window manager iconified it.
        if (WindowRecord* rec = record(static_cast<HWnd>(ev.xunmap.window));
            rec && rec->topLevel() && rec->visible)
            noteState(*rec, true, rec->zoomed);
        return;
    case PropertyNotify: {
        if (handleIncrProperty(ev.xproperty)) return;
        // Panels and docks changed the work area: the monitors' work rectangles follow.
        if (ev.xproperty.window == s.root && ev.xproperty.atom == s.atoms.netWorkarea)
            s.monitorsValid = false;
        WindowRecord* rec = record(static_cast<HWnd>(ev.xproperty.window));
        if (!rec) return;
        if (ev.xproperty.atom == s.atoms.netWmState) readNetState(*rec);
        if (ev.xproperty.atom == s.atoms.netFrameExtents) {
            const Rect before = rec->extents;
            if (readFrameExtents(*rec) && rec->placedWithoutFrame) placeLateFrame(*rec);
            // New frame widths move the outer rectangle while the client area stays: the window
            // is told as a move, so that whoever keeps its outer rectangle reads it again.
            if (rec->extents != before && rec->topLevel())
                send(rec->hwnd, WM_MOVE, 0, makeLParam(rec->client.left, rec->client.top));
        }
        return;
    }
    case ClientMessage: {
        if (handleXdnd(ev.xclient)) return;
        const HWnd hwnd = static_cast<HWnd>(ev.xclient.window);
        WindowRecord* rec = record(hwnd);
        if (!rec || ev.xclient.message_type != s.atoms.wmProtocols || ev.xclient.format != 32) return;
        const Atom protocol = static_cast<Atom>(ev.xclient.data.l[0]);
        if (protocol == s.atoms.wmDeleteWindow) {
            postMessage(hwnd, WM_CLOSE, 0, 0);
        } else if (protocol == s.atoms.wmTakeFocus && !(rec->exStyle & WS_EX_NOACTIVATE)) {
            const Time time = static_cast<Time>(ev.xclient.data.l[1]);
            if (rec->enabled)
                XSetInputFocus(s.display, hwnd, RevertToParent, time);
            else if (const HWnd modal = modalWindow())
                XSetInputFocus(s.display, modal, RevertToParent, time);
        }
        return;
    }
    case SelectionRequest:
        handleSelectionRequest(ev.xselectionrequest);
        return;
    case SelectionClear:
        handleSelectionClear(ev.xselectionclear);
        return;
    case MappingNotify:
        XRefreshKeyboardMapping(&ev.xmapping);
        if (ev.xmapping.request == MappingKeyboard || ev.xmapping.request == MappingModifier) {
            if (auto translator = KeyTranslator::fromX11(XGetXCBConnection(s.display)))
                KeyTranslator::setCurrent(std::move(translator));
        }
        return;
    default:
        if (s.hasRandr && ev.type == s.randrEventBase + RRScreenChangeNotify) {
            XRRUpdateConfiguration(&ev);
            sendDisplayChange();
        }
        return;
    }
}

void drainEvents() {
    State& s = state();
    if (!s.display) return;
    noticeLostDisplay();
    while (XEventsQueued(s.display, QueuedAfterReading) > 0) {
        XEvent ev;
        XNextEvent(s.display, &ev);
        handleEvent(ev);
        if (!s.display) return;
    }
    // Reading is where a broken connection shows first.
    noticeLostDisplay();
    settleActivation();
    settleSizeMoves();
}

void flushConnection() {
    if (state().display) XFlush(state().display);
}

bool eventsBuffered() {
    return state().display && !x11::isConnectionBroken() && XEventsQueued(state().display, QueuedAlready) > 0;
}

detail::EventSource gSource;

} // namespace

void x11::internAtoms(const AtomName* entries, size_t count) {
    std::vector<char*> names(count);
    std::vector<Atom> atoms(count);
    for (size_t i = 0; i < count; ++i) names[i] = const_cast<char*>(entries[i].name);
    XInternAtoms(state().display, names.data(), static_cast<int>(count), False, atoms.data());
    for (size_t i = 0; i < count; ++i) *entries[i].atom = atoms[i];
}

std::string x11::atomName(Atom atom) {
    char* name = atom ? XGetAtomName(state().display, atom) : nullptr;
    std::string out = name ? name : "";
    if (name) XFree(name);
    return out;
}

bool x11::waitForXEvent(EventMatch match, void* context, XEvent& out, uint32 timeoutMs) {
    State& s = state();
    if (!s.display) return false;
    const int64 deadline = nowMs() + timeoutMs;
    for (;;) {
        while (s.display && XPending(s.display) > 0) {
            XEvent ev;
            XNextEvent(s.display, &ev);
            if (match(ev, context)) {
                out = ev;
                return true;
            }
            handleEvent(ev);
        }
        if (!s.display || x11::isConnectionBroken()) return false;
        const int64 left = deadline - nowMs();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(s.display), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));
    }
}

void x11::takeExposures(HWnd hwnd) {
    State& s = state();
    if (!s.display || !hwnd || x11::isConnectionBroken()) return;
    XEvent ev;
    while (s.display && XCheckTypedWindowEvent(s.display, static_cast<Window>(hwnd), Expose, &ev))
        handleEvent(ev);
}

namespace detail {

bool openDisplay(const char* name) {
    State& s = state();
    // Plug-ins may use Xlib on their own threads; this must come before any other Xlib call
    // (the main function calls it first; a second call does nothing).
    XInitThreads();
    Display* display = XOpenDisplay(name && *name ? name : nullptr);
    if (!display) return false;
    s.display = display;
    s.screen = DefaultScreen(display);
    s.root = RootWindow(display, s.screen);
    XSetErrorHandler(ignoreErrors);
    openedDisplayName = DisplayString(display);
    x11::watchForLoss(display);
    internAtoms(s);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    XSelectInput(display, s.root, StructureNotifyMask | PropertyChangeMask);
    int errorBase = 0;
    s.hasRandr = XRRQueryExtension(display, &s.randrEventBase, &errorBase);
    if (s.hasRandr) XRRSelectInput(display, s.root, RRScreenChangeNotifyMask);
    s.hasWindowManager = windowManagerRuns(s);
    KeyTranslator::setCurrent(KeyTranslator::fromX11(XGetXCBConnection(display)));
    gSource = {ConnectionNumber(display), drainEvents, flushConnection, eventsBuffered};
    setEventSource(&gSource);
    // Child processes find their windows on this display (FSystemProcess::start).
    installProcessWindows(DisplayString(display));
    return true;
}

void closeDisplay() {
    State& s = state();
    if (!s.display) return;
    installProcessWindows(nullptr);
    setEventSource(nullptr);
    closeSelections();
    closeDragDrop();
    if (s.capture) XUngrabPointer(s.display, CurrentTime);
    for (const auto& [id, cursor] : s.stockCursors) XFreeCursor(s.display, cursor);
    for (uint32 cursor : s.madeCursors) XFreeCursor(s.display, cursor);
    if (s.blankCursor) XFreeCursor(s.display, s.blankCursor);
    for (auto& [hwnd, rec] : s.windows) {
        releaseBuffer(*rec);
        if (rec->update) cairo_region_destroy(rec->update);
        if (rec->gc) XFreeGC(s.display, rec->gc);
        if (rec->colormap) XFreeColormap(s.display, rec->colormap);
    }
    for (auto& [hwnd, rec] : s.windows) {
        if (rec->topLevel()) XDestroyWindow(s.display, hwnd);
    }
    KeyTranslator::setCurrent(nullptr);
    XCloseDisplay(s.display);
    // Registered classes stay, as they stay registered on Windows for the process.
    auto classes = std::move(s.classes);
    s = State{};
    s.classes = std::move(classes);
}

} // namespace detail

bool translateMessage(const Msg& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    KeyTranslator* t = KeyTranslator::current();
    if (!t) return false;
    uint8 keys[256];
    t->keyboardState(keys);
    char16 text[8];
    const uint32 scan = static_cast<uint32>((msg.lParam >> 16) & 0xFF);
    const int32 count = t->toUnicode(static_cast<uint32>(msg.wParam), scan, keys, text, 8, 0);
    if (count == 0) return false;
    const bool sys = msg.message == WM_SYSKEYDOWN;
    const uint32 charMessage =
        count < 0 ? (sys ? WM_SYSDEADCHAR : WM_DEADCHAR) : (sys ? WM_SYSCHAR : WM_CHAR);
    const int32 units = count < 0 ? 1 : count;
    // Pushed to the front in reverse, so that they come out in order right after the key.
    for (int32 i = units; i-- > 0;) {
        Msg ch = msg;
        ch.message = charMessage;
        ch.wParam = text[i];
        detail::pushFrontPosted(ch);
    }
    return true;
}

} // namespace plat
