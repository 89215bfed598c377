/*
 * Tracks whether a window is open and shown, and gathers invalidated areas into one rectangle
 * until they are drawn. `open` creates the platform window before attaching the view tree, and
 * `close` undoes this in reverse. `hide` detaches the tree but keeps the platform window, so a
 * later `open` reuses it.
 */
#include "sequencer/ui/window/uwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"

CMOBJECT_REGISTER_ABSTRACT(UWindow, UView, 0)

UWindow::UWindow() = default;

UWindow::UWindow(const URect& frame, uint32 style, const char16* title) : UView(frame, title), style(style) {}

UWindow::~UWindow() {
    // In a destructor this virtual call reaches UWindow's own version, not a subclass override.
    if (platformWindow) destroyPlatformWindow();
}

bool UWindow::open() {
    if (!platformWindow) {
        platformWindow = createPlatformWindow();
        if (!platformWindow) return false;
    }
    if (windowShown) return true;
    // Set before attaching, so a view that asks `isShowing` while being attached gets true.
    windowShown = true;
    flags |= kVisible;
    if (!isAttached()) attached(nullptr);
    invalidate();
    return true;
}

void UWindow::close() {
    // Detaching comes first, while `isWindowOpen` still answers true.
    if (isAttached()) removed(nullptr);
    windowShown = false;
    updateRegion = FRect();
    if (platformWindow) {
        destroyPlatformWindow();
        platformWindow = false;
    }
}

bool UWindow::show() {
    return open();
}

bool UWindow::hide() {
    if (!platformWindow) return false;
    if (isAttached()) removed(nullptr);
    windowShown = false;
    return true;
}

void UWindow::drawNow() {
    if (!platformWindow || updateRegion.isEmpty()) return;
    FRect region = updateRegion;
    // Emptied before drawing, so areas invalidated from inside `draw` stay for the next call.
    updateRegion = FRect();
    const FRect& client = clientRect.rect;
    // Shifts the region by the client origin: 10, 10, 50, 30 with the origin at 5, 20 becomes 15,
    // 30, 55, 50.
    draw(URect(FRect(region.left + client.left, region.top + client.top, region.right + client.left,
                     region.bottom + client.top)));
}

void UWindow::collectUpdates(bool state) {
    collecting = state;
}

void UWindow::windowToScreen(UPoint& p) const {
    p.offset(frameRect.rect.left, frameRect.rect.top);
}

void UWindow::screenToWindow(UPoint& p) const {
    p.offset(-frameRect.rect.left, -frameRect.rect.top);
}

void UWindow::forgetView(UView* view) {
    if (mouseOverView == view) mouseOverView = nullptr;
}

void UWindow::checkMouseOverView() {}

UWindow* UWindow::getWindow() const {
    return const_cast<UWindow*>(this);
}

bool UWindow::isWindowOpen() const {
    return platformWindow;
}

bool UWindow::isShowing() const {
    return windowShown;
}

bool UWindow::isCollectingUpdates() const {
    return collecting;
}

bool UWindow::invalidateRect(const URect& rect) {
    if (!platformWindow || rect.rect.isEmpty()) return false;
    if (updateRegion.isEmpty())
        updateRegion = rect.rect;
    else
        updateRegion.join(rect.rect);
    return true;
}

bool UWindow::getMousePosition(UPoint&) {
    return false;
}

int32 UWindow::getMouseButtons() const {
    return 0;
}

void UWindow::getWindowOffset(UPoint&) const {}

bool UWindow::createPlatformWindow() {
    return false;
}

void UWindow::destroyPlatformWindow() {}
