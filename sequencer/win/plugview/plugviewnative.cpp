/*
 * Implements the table of native window operations on the seam's windows and chooses which table
 * callers get. Each function turns the pointer-sized handle into a window id, calls the seam and
 * turns any resulting id back. Creating and re-parenting end with a round trip to the server,
 * because another connection may use the window right afterwards. A table set from outside takes
 * precedence over the seam's until null is set.
 */
#include "sequencer/win/plugview/plugviewnative.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <string>

namespace {

using namespace plat;

// A plug-in gets the wrapper's X id and uses it on a connection of its own: the server must have
// made (or re-parented) the window before that. A query that waits for the server's reply does
// it, as every request sent before it is then carried out.
void roundTrip() {
    // The answer is ignored; only the wait for it matters.
    windowFromPoint(Point{-32768, -32768});
}

void* seamCreateChild(const char8* className, WndProc procedure, void* parent, const FRect& rect,
                      void* userData) {
    // A class that is registered already answers false; creating the window tells.
    registerClass(className, procedure);
    CreateParams params;
    params.cls = className;
    params.title = u"Plugin View";
    params.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    params.role = Role::Child;
    params.client = Rect{rect.left, rect.top, rect.right, rect.bottom};
    params.parentOrOwner = toHWnd(parent);
    const HWnd hwnd = createWindow(params);
    if (!hwnd) return nullptr;
    // Filled only once createWindow has returned, so a message that reaches the procedure during
    // creation does not find userData yet; one sent by showWindow does.
    setWindowLong(hwnd, GWLP_USERDATA, reinterpret_cast<int64>(userData));
    showWindow(hwnd, SW_SHOWNA);
    roundTrip();
    return fromHWnd(hwnd);
}

void seamDestroy(void* window) {
    const HWnd hwnd = toHWnd(window);
    if (!isWindow(hwnd)) return;
    // Emptied first, so that messages sent during the destruction no longer lead the procedure to
    // the object behind the slot.
    setWindowLong(hwnd, GWLP_USERDATA, 0);
    destroyWindow(hwnd);
}

void* seamGetParent(void* window) {
    return fromHWnd(getParent(toHWnd(window)));
}

void seamSetParent(void* window, void* parent) {
    setParent(toHWnd(window), toHWnd(parent));
    roundTrip();
}

// Both origins are in the same coordinates, so their difference is the place inside the parent: a
// client area at 150, 90 in a parent at 100, 50, sized 300 by 200, gives 50, 40, 350, 240. On
// false, out is left as it was.
bool seamGetRect(void* window, FRect& out) {
    const HWnd hwnd = toHWnd(window);
    const HWnd parent = getParent(hwnd);
    Rect client;
    if (!parent || !getClientRect(hwnd, client)) return false;
    const Point origin = clientOrigin(hwnd);
    const Point parentOrigin = clientOrigin(parent);
    const int32 left = origin.x - parentOrigin.x;
    const int32 top = origin.y - parentOrigin.y;
    out = FRect(left, top, left + client.width(), top + client.height());
    return true;
}

void seamSetRect(void* window, const FRect& rect) {
    setWindowPos(toHWnd(window), 0, rect.left, rect.top, rect.getWidth(), rect.getHeight(), 0);
}

bool seamHasFocusWithin(void* window) {
    const HWnd hwnd = toHWnd(window);
    const HWnd focus = getFocus();
    // The test for a focus window comes first because a null handle converts to 0, which would
    // otherwise equal the 0 of no focus.
    return focus && (focus == hwnd || isChild(hwnd, focus));
}

void seamClearFocus() {
    setFocus(0);
}

void* seamParkingParent() {
    return fromHWnd(MsEventHandler::getFrameWindow());
}

// Null at either step, no window or no platform window yet, ends as a null handle.
void* seamWindowHandle(UWindow* window) {
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    return platform ? platform->getHandle() : nullptr;
}

// The entries are matched to the struct's fields by position, so their order must follow its
// declaration.
const PlugViewNative seamNative = {&seamCreateChild,   &seamDestroy,     &seamGetParent,      &seamSetParent,
                                   &seamGetRect,       &seamSetRect,     &seamHasFocusWithin, &seamClearFocus,
                                   &seamParkingParent, &seamWindowHandle};
const PlugViewNative* currentPlugViewNative = nullptr;

} // namespace

// The choice is made at each call: a reference kept from earlier goes on naming the old table
// after a change.
const PlugViewNative& plugViewNative() {
    return currentPlugViewNative ? *currentPlugViewNative : seamNative;
}

void setPlugViewNative(const PlugViewNative* native) {
    // Only the pointer is kept, neither copied nor owned.
    currentPlugViewNative = native;
}
