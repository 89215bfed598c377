#include "sequencer/ui/layout/uoverlayview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <algorithm>

CMOBJECT_REGISTER(UOverlayView, UWindow, 0)

namespace {

UView* createOverlayFromSkin(UIViewElement& element, IController*) {
    return new UOverlayView(URect(element.getSizeRect()));
}

const OneTimeProcedure overlayViewStartup(true, &UOverlayView::registerSkinClass, "UOverlayView", 25);

} // namespace

bool UOverlayView::registerSkinClass() {
    // The registry keeps the first of two registrations.
    static const bool registered = UViewClass::registerClass(kSkinClass, &createOverlayFromSkin);
    return registered;
}

UOverlayView::UOverlayView() : UOverlayView(URect()) {}

UOverlayView::UOverlayView(const URect& rect) : UWindow(rect, kNoActivate, nullptr) {
    // A view frame: the client area is the whole frame.
    UView::updateClientRect();
    flags |= kVisible;
    setWantsAncestorSize(true);
    setWantsAncestorMove(true);
}

UOverlayView::UOverlayView(const UOverlayView& other) : UWindow(other) {}

// --- placement ---

UWindow* UOverlayView::getParentWindow() const {
    return parent ? parent->getWindow() : nullptr;
}

URect UOverlayView::placementRect() const {
    if (!parent) return URect();
    URect visible;
    getVisibleClientRect(visible);
    // The view's client origin in its parent's client coordinates, then the parent's client
    // origin in its window's coordinates.
    UPoint origin(frameRect.rect.left + clientRect.rect.left, frameRect.rect.top + clientRect.rect.top);
    UPoint parentOrigin;
    parent->getWindowOffset(parentOrigin);
    const int32 dx = origin.x + parentOrigin.x;
    const int32 dy = origin.y + parentOrigin.y;
    const FRect& r = visible.rect;
    return URect(FRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy));
}

void UOverlayView::movePlatformWindow() {
    if (!platformWindow) return;
    const URect placed = placementRect();
    // A move and a resize of one change report twice; the platform window moves once.
    if (placed.rect == lastPlacement) return;
    lastPlacement = placed.rect;
    UPoint position(placed.rect.left, placed.rect.top);
    if (UWindow* below = getParentWindow()) below->windowToScreen(position);
    platformWindow->setSize(position, UPoint(placed.rect.getWidth(), placed.rect.getHeight()));
}

void UOverlayView::dropPlatformWindow() {
    if (platformWindow || platformCreated) destroyPlatformWindow();
    lastPlacement = FRect();
}

void UOverlayView::attached(UView* newParent) {
    UWindow* below = newParent ? newParent->getWindow() : nullptr;
    IPlatformWindow* host = below ? below->getPlatformWindow() : nullptr;
    if (host && !platformWindow) {
        const URect placed = placementRect();
        UPoint position(placed.rect.left, placed.rect.top);
        below->windowToScreen(position);
        const FRect onScreen(position.x, position.y, position.x + placed.rect.getWidth(),
                             position.y + placed.rect.getHeight());
        if (IPlatformWindow* made = platformWindowFactory().createOverlay(this, onScreen, host)) {
            platformWindow = made;
            lastPlacement = placed.rect;
            platformCreated = true;
            made->show(true);
        }
    }
    UView::attached(newParent);
}

void UOverlayView::removed(UView* oldParent) {
    dropPlatformWindow();
    UView::removed(oldParent);
}

bool UOverlayView::setSize(const URect& frame, bool) {
    if (frame.rect == frameRect.rect) return false;
    const bool done = UView::setSize(frame, false);
    if (done) movePlatformWindow();
    return done;
}

bool UOverlayView::moved() {
    movePlatformWindow();
    return UView::moved();
}

void UOverlayView::ancestorSized() {
    movePlatformWindow();
    UView::ancestorSized();
}

bool UOverlayView::resized(const URect& oldFrame) {
    updateClientRect();
    return UView::resized(oldFrame);
}

void UOverlayView::updateClientRect() {
    UView::updateClientRect();
}

// --- drawing ---

bool UOverlayView::draw(const URect& update) {
    // The platform window's paint registers its screen device on the view itself; the parent's
    // drawing pass reaches the view through the parent's device and draws nothing here.
    if (!drawDevice) return true;
    UPoint visibleOrigin;
    URect visible;
    if (getVisibleClientRect(visible)) visibleOrigin = UPoint(visible.rect.left, visible.rect.top);
    const FRect& r = update.rect;
    return UView::draw(URect(FRect(r.left + visibleOrigin.x, r.top + visibleOrigin.y,
                                   r.right + visibleOrigin.x, r.bottom + visibleOrigin.y)));
}

bool UOverlayView::invalidateRect(const URect& rect) {
    if (!platformWindow) return false;
    URect visible;
    getVisibleClientRect(visible);
    FRect r = rect.rect;
    const FRect& v = visible.rect;
    r.left = std::max(r.left, v.left);
    r.top = std::max(r.top, v.top);
    r.right = std::min(r.right, v.right);
    r.bottom = std::min(r.bottom, v.bottom);
    // A rectangle that does not cross the visible part becomes empty.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    platformWindow->invalidate(FRect(r.left - v.left, r.top - v.top, r.right - v.left, r.bottom - v.top));
    return true;
}

UPoint UOverlayView::visibleOrigin() const {
    URect visible;
    if (!getVisibleClientRect(visible)) return UPoint();
    return UPoint(visible.rect.left, visible.rect.top);
}

FObject* UOverlayView::getDrawDevice(UPoint& origin) {
    // The platform window covers only the visible part: its pixels start at the visible origin.
    if (drawDevice) {
        const UPoint shift = visibleOrigin();
        origin.offset(-shift.x, -shift.y);
    }
    return UView::getDrawDevice(origin);
}

void UOverlayView::getWindowOffset(UPoint&) const {
    // The views inside take the overlay's client coordinates as their window coordinates, so
    // that what they invalidate and draw arrives here in one system; the shift to the platform
    // window's visible part is made where the platform window is reached.
}

void UOverlayView::windowToScreen(UPoint& p) const {
    const UPoint shift = visibleOrigin();
    p.offset(-shift.x, -shift.y);
    UWindow::windowToScreen(p);
}

void UOverlayView::screenToWindow(UPoint& p) const {
    UWindow::screenToWindow(p);
    const UPoint shift = visibleOrigin();
    p.offset(shift.x, shift.y);
}

bool UOverlayView::isShowing() const {
    return UView::isShowing();
}

bool UOverlayView::isCollectingUpdates() const {
    return UView::isCollectingUpdates();
}

// --- input: the view behaviour ---

bool UOverlayView::activate(bool active) {
    return UView::activate(active);
}

bool UOverlayView::onMouseDown(const UPoint& where) {
    return UView::onMouseDown(where);
}

bool UOverlayView::onMouseUp(const UPoint& where) {
    return UView::onMouseUp(where);
}

bool UOverlayView::onMouseMove(const UPoint& where) {
    return UView::onMouseMove(where);
}

bool UOverlayView::onMouseEnter(const UPoint& where) {
    return UView::onMouseEnter(where);
}

bool UOverlayView::onMouseExit(const UPoint& where) {
    return UView::onMouseExit(where);
}

bool UOverlayView::onKeyDown(const UKeyCode& key) {
    return UView::onKeyDown(key);
}

bool UOverlayView::onKeyUp(const UKeyCode& key) {
    return UView::onKeyUp(key);
}

bool UOverlayView::getMousePosition(UPoint& out) {
    // The window's answer comes through screenToWindow, which already takes the platform
    // window's place over the visible part: it is in the overlay's client coordinates, the
    // window coordinates of the views inside.
    return UWindow::getMousePosition(out);
}
