// The desktop's cursor, monitors and screen areas, and the capture guard.
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/capturewindowguard.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/window/iplatforminfo.h"

#include <algorithm>

// --- cursors ---

namespace {

// The sentinel some callers pass for "no change".
UCursor* const kNoCursor = reinterpret_cast<UCursor*>(-1);

} // namespace

// The pair of calls behind every cursor reference this file takes: the current cursor, the busy
// cursor and each stack entry hold one each. Neither accepts null, so callers test first.
void UDesktop::retainCursor(UCursor* c) {
    c->addRef();
}

void UDesktop::releaseCursor(UCursor* c) {
    c->release();
}

// Shows a cursor without touching the remembered one. Null stands for the arrow; if no arrow is
// found either, the cursor on screen stays as it was.
void UDesktop::displayCursor(UCursor* c) {
    if (!c) c = namedCursor("arrow");
    if (c) c->show();
}

bool UDesktop::setCursor(UCursor* newCursor, UView* owner) {
    // Tested before anything else because the sentinel is no object: addRef on it would crash.
    if (newCursor == kNoCursor) return false;
    UCursor* previous = cursor;
    // Retained before the previous one is released, so that setting the same cursor again cannot
    // drop its last reference in between.
    if (newCursor) retainCursor(newCursor);
    cursor = newCursor;
    cursorOwner = newCursor ? owner : nullptr;
    if (previous) releaseCursor(previous);
    // While the busy cursor shows, only the remembered cursor changes.
    if (busyCursor) return true;
    // Going from a cursor to none brings the arrow back; going from none to none shows nothing
    // anew.
    if (newCursor)
        displayCursor(newCursor);
    else if (previous)
        displayCursor(nullptr);
    return true;
}

bool UDesktop::pushCursor(UCursor* newCursor, UView* owner) {
    if (!cursorStack) cursorStack = new std::vector<std::pair<UCursor*, UView*>>;
    // The entry needs a reference of its own, because setCursor below gives up the desktop's. A
    // null cursor is pushed as well, so that every push has an entry for its popCursor.
    if (cursor) retainCursor(cursor);
    cursorStack->emplace_back(cursor, cursorOwner);
    setCursor(newCursor, owner);
    return true;
}

bool UDesktop::popCursor() {
    if (!cursorStack || cursorStack->empty()) return false;
    std::pair<UCursor*, UView*> entry = cursorStack->back();
    cursorStack->pop_back();
    // setCursor takes its own reference first; the entry's reference may go only after that, or
    // the cursor could be gone before it is set again.
    setCursor(entry.first, entry.second);
    if (entry.first) releaseCursor(entry.first);
    return true;
}

void UDesktop::setBusyCursor(bool on, UCursor* newCursor) {
    // Busy calls do not nest: a second "on" is ignored, even with another cursor, and a single
    // "off" ends the state.
    if (on == isBusyCursorShown()) return;
    if (on) {
        UCursor* busy = newCursor ? newCursor : namedCursor("wait");
        // Without a cursor to show, the busy state is not entered.
        if (!busy) return;
        retainCursor(busy);
        busyCursor = busy;
        displayCursor(busy);
        return;
    }
    UCursor* old = busyCursor;
    busyCursor = nullptr;
    releaseCursor(old);
    // Shows what is remembered now, which setCursor or popCursor may have changed while the busy
    // cursor was up.
    displayCursor(cursor);
}

void UDesktop::updateCursor() {
    // The busy cursor goes before the remembered one; with neither, displayCursor falls back to
    // the arrow.
    displayCursor(busyCursor ? busyCursor : cursor);
}

void UDesktop::showCursor(bool show) {
    plat::showCursor(show);
}

UCursor* UDesktop::namedCursor(const char8* name) {
    return UCursor::getNamedCursor(name);
}

// --- monitors and screen areas ---

int32 UDesktop::getMonitorCount() const {
    // Without platform information the desktop is one monitor; without a display the platform
    // knows none, and no window is moved onto a screen of no size.
    IPlatformInfo* info = platformInfo();
    return info ? std::max(info->getMonitorCount(), 0) : 1;
}

int32 UDesktop::getPrimaryMonitor() const {
    IPlatformInfo* info = platformInfo();
    if (!info || getMonitorCount() <= 1) return 0;
    const int32 primary = info->getPrimaryMonitor();
    // An index outside the monitor range becomes 0. With no monitors the result is 0 too, so
    // callers still have to check what getMonitorRect returns.
    return primary >= 0 && primary < getMonitorCount() ? primary : 0;
}

// On failure out is left untouched. Without platform information, index 0 gives the desktop's own
// frame and workArea makes no difference.
bool UDesktop::getMonitorRect(int32 index, URect& out, bool workArea) const {
    if (index < 0) return false;
    IPlatformInfo* info = platformInfo();
    if (!info) {
        if (index != 0) return false;
        out.rect = frameRect.rect;
        return true;
    }
    FRect rect;
    if (!info->getMonitorRect(index, workArea, rect)) return false;
    out.rect = rect;
    return true;
}

int32 UDesktop::findMonitor(const UPoint& point) const {
    const int32 count = getMonitorCount();
    for (int32 i = 0; i < count; ++i) {
        URect r;
        // Whole monitors are tested, not work areas, and the lowest index wins where monitors
        // overlap. A point in a gap between monitors gives -1.
        if (getMonitorRect(i, r, false) && r.rect.pointInside(point.toPoint())) return i;
    }
    return -1;
}

// True means that a monitor holds the point, not that r was moved. Example: with an area from 10
// to 1910, a rectangle from 1800 to 2000 gets dx = 1910 - 2000 = -90 and ends at 1710 to 1910.
bool UDesktop::moveIntoMonitor(const UPoint& point, URect& r, int32 inset) const {
    URect monitor;
    const int32 index = findMonitor(point);
    if (index < 0 || !getMonitorRect(index, monitor, false)) return false;
    FRect area = monitor.rect;
    area.inset(inset);
    FRect& rect = r.rect;
    // A rectangle too large in either direction stays where it is. One that fits can stick out on
    // only one side per axis, so the else branches below suffice, and the shift cannot push the
    // opposite edge out.
    if (rect.getWidth() > area.getWidth() || rect.getHeight() > area.getHeight()) return true;
    int32 dx = 0;
    int32 dy = 0;
    if (rect.left < area.left)
        dx = area.left - rect.left;
    else if (rect.right > area.right)
        dx = area.right - rect.right;
    if (rect.top < area.top)
        dy = area.top - rect.top;
    else if (rect.bottom > area.bottom)
        dy = area.bottom - rect.bottom;
    rect = FRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
    return true;
}

void UDesktop::updateScreenRect() {
    IPlatformInfo* info = platformInfo();
    FRect screen;
    // If the platform gives no rectangle, both former rectangles stay in force.
    if (!info || !info->getScreenRect(screen)) return;
    frameRect.rect = screen;
    clientRect.rect = FRect(0, 0, screen.getWidth(), screen.getHeight());
}

const URect& UDesktop::getScreenRect() {
    updateScreenRect();
    return frameRect;
}

// The fallback is the frame as last stored; unlike getScreenRect, this does not refresh it first.
const URect& UDesktop::getMainScreenArea() {
    IPlatformInfo* info = platformInfo();
    FRect area;
    if (info && info->getDesktopRect(area))
        mainScreenArea.rect = area;
    else
        mainScreenArea.rect = frameRect.rect;
    return mainScreenArea;
}

// Centres r over the main window, else over the monitor under the mouse, else over the main screen
// area, and keeps its size. Example: in an area from 0 to 1920, a width of 400 gives left = 760; a
// width of 2000 gives left = -40, sticking out evenly on both sides.
URect& UDesktop::centerWindowRect(URect& r) {
    FRect area;
    URect monitor;
    if (mainWindow) {
        area = mainWindow->getFrameRect().rect;
    } else if (getMonitorCount() > 1) {
        UPoint mouse;
        int32 index = getMouseLocation(mouse) ? findMonitor(mouse) : -1;
        // Taken when the mouse position is unknown or lies on no monitor.
        if (index < 0) index = getPrimaryMonitor();
        area = getMonitorRect(index, monitor, false) ? monitor.rect : getMainScreenArea().rect;
    } else {
        area = getMainScreenArea().rect;
    }
    const int32 width = r.rect.getWidth();
    const int32 height = r.rect.getHeight();
    const int32 left = area.left + (area.getWidth() - width) / 2;
    const int32 top = area.top + (area.getHeight() - height) / 2;
    r.rect = FRect(left, top, left + width, top + height);
    return r;
}

const URect& UDesktop::getDocumentArea() {
    FRect area = getMainScreenArea().rect;
    UController* controller = UController::instance();
    // Without a controller the mode counts as 1, so the area keeps its screen position at the end.
    const int32 mode = controller ? controller->getApplicationMode() : 1;
    if ((!UApplication::instance() || mode != 0) && getMonitorCount() > 1) {
        URect work;
        if (getMonitorRect(getPrimaryMonitor(), work, true)) {
            // The overlap of main area and primary work area. Rectangles that do not meet would
            // give right < left, which is raised to an empty width. An overlap narrower than 100
            // is dropped: area 0 to 1920 with work area 1900 to 3000 leaves 20, so the area stays
            // uncut.
            FRect cut(std::max(area.left, work.rect.left), std::max(area.top, work.rect.top),
                      std::min(area.right, work.rect.right), std::min(area.bottom, work.rect.bottom));
            if (cut.right < cut.left) cut.right = cut.left;
            if (cut.bottom < cut.top) cut.bottom = cut.top;
            if (cut.getWidth() >= 100) area = cut;
        }
    }
    // Room for the frame of a sizable, titled document window ("windowstyle").
    FRect borders;
    if (IPlatformInfo* info = platformInfo(); info && info->getFrameSize(0, 0xFD, borders)) {
        // Only the right and bottom edges move in: the top left corner stays and the size shrinks
        // by both borders, 8 and 8 taking 16 off the width.
        area.right -= borders.left + borders.right;
        area.bottom -= borders.top + borders.bottom;
    }
    // In mode 0 the area is given relative to its own corner: 100 to 1700 becomes 0 to 1600.
    if (mode == 0) area = FRect(0, 0, area.right - area.left, area.bottom - area.top);
    documentArea.rect = area;
    return documentArea;
}

void UDesktop::setMousePosition(const UPoint& point) {
    if (IPlatformEventHandler* platform = platformEventHandler()) platform->setMousePosition(point);
}

// The caller owns the returned bitmap and has to release it. Null comes back for an empty
// rectangle, without platform information, or when the capture reports 0.
UBitmap* UDesktop::grabScreen(const URect& r) {
    IPlatformInfo* info = platformInfo();
    if (!info || r.rect.isEmpty()) return nullptr;
    auto* bitmap = new UBitmap(UPoint(r.rect.getWidth(), r.rect.getHeight()), 0);
    if (info->captureScreen(bitmap, r.rect) == 0) {
        bitmap->release();
        return nullptr;
    }
    return bitmap;
}

// --- guard ---

CaptureWindowGuard::CaptureWindowGuard(UWindow* window) : window(window) {
    // Keeps the pointer valid until the destructor, even if the window closes meanwhile. A null
    // window is allowed; the destructor then clears the capture.
    if (window) window->addRef();
}

CaptureWindowGuard::~CaptureWindowGuard() {
    // The window may have closed during the tracking: the desktop no longer lists it, and the
    // capture must not go to a window that is gone once this reference is let go.
    if (UDesktop* desktop = UDesktop::instance())
        desktop->setCaptureWindow(window && desktop->hasWindow(window) ? window : nullptr);
    // Comes last because this may be the final reference, and the calls above still use the
    // pointer.
    if (window) window->release();
}
