/*
 * Forwards requests from the native windows to a `UWindow`, the desktop or the UI controller, and
 * answers with a neutral default when that object is absent. Window functions take their target as
 * an argument; desktop and controller functions fetch the singleton on every call, so they can run
 * before it exists or after it has gone. No state is kept here between calls. The two painting
 * functions create a drawing object for one call and release it before returning, while the
 * permanent draw device stays with its window.
 */
#include "sequencer/win/window/windowlinks.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/uscreen.h"

namespace windowlinks {

int32 typeOf(UWindow* window) {
    return window ? window->getWindowType() : 0;
}

uint32 styleOf(UWindow* window) {
    return window ? window->getStyle() : 0;
}

FRect frameOf(UWindow* window) {
    return window ? window->getFrameRect().rect : FRect();
}

// The pointer from `text16()` is tested as well as the window, because constructing a
// `std::u16string` from a null pointer is undefined behaviour. An unnamed window and no window
// both give an empty title.
std::u16string titleOf(UWindow* window) {
    if (!window || !window->getName().text16()) return {};
    return std::u16string(window->getName().text16());
}

UWindow* parentWindowOf(UWindow* window) {
    return window ? window->getOwner() : nullptr;
}

IPlatformWindow* platformWindowOf(UWindow* window) {
    return window ? window->getPlatformWindow() : nullptr;
}

plat::HWnd handleOf(UWindow* window) {
    IPlatformWindow* platform = platformWindowOf(window);
    return platform ? static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle())) : 0;
}

FRect sizeLimitsOf(UWindow* window) {
    URect limits;
    if (window) window->getSizeLimits(limits);
    return limits.rect;
}

int32 showStateOf(UWindow* window) {
    return window ? window->getShowState() : 0;
}

void setShowState(UWindow* window, int32 state) {
    // The native window is in that state already: only the window's record changes.
    if (window) window->recordShowState(state);
}

bool isClosing(UWindow* window) {
    return window && (window->getStateFlags() & UWindow::kClosing);
}

bool isShown(UWindow* window) {
    return window && window->isShowing();
}

// No window reads as fully opaque, so the default is 1 rather than the 0 used by the numeric
// getters above.
float opacityOf(UWindow* window) {
    return window ? window->getOpacity() : 1.0f;
}

bool hasAttribute(UWindow* window, const char8* name) {
    // The cast selects the const `getAttributeList`. Only the presence of the attribute counts:
    // one whose value is zero still gives true.
    return window &&
           findAttributeValue(static_cast<const UWindow*>(window)->getAttributeList(), name) != nullptr;
}

bool hasParentView(UWindow* window) {
    return window && window->getParent();
}

void handleMouseEvent(UWindow* window, int32 kind, const UPoint& where, int32 buttons, int32 modifiers) {
    if (window) window->handleMouseEvent(kind, where, buttons, modifiers);
}

void setFrameAndClient(UWindow* window, const FRect& outer, const FRect& client) {
    if (window) window->setFrameAndClient(URect(outer), URect(client), 0);
}

// `client` is both input and output, and is written back whatever the result. If `constrainSize`
// widens a proposed 0, 0, 100, 50 to 0, 0, 200, 50 and returns false, the caller gets false and
// must use the wider rectangle. Without a window the proposal stands untouched.
bool constrainFrame(UWindow* window, FRect& client) {
    if (!window) return true;
    URect proposal(client);
    const bool unchanged = window->constrainSize(proposal);
    client = proposal.rect;
    return unchanged;
}

void sizeStarted(UWindow* window) {
    if (window) window->sizeStarted();
}

void sizeEnded(UWindow* window) {
    if (window) window->sizeEnded();
}

void requestClose(UWindow* window) {
    if (window) window->requestClose();
}

void activate(UWindow* window, bool on) {
    if (window) window->activate(on);
}

void draw(UWindow* window, const FRect& rect) {
    if (!window) return;
    // Every paint goes through a screen device of its own, clipped to the rectangle.
    const URect area(rect);
    // `area` is declared before the device, so the address passed in stays valid until after
    // `release()`.
    auto* screen = new UScreen(window, nullptr, &area);
    screen->setClipRect(area);
    // The window draws in frame-local coordinates: the client area starts at its client offset.
    const FRect& client = window->getClientRect().rect;
    // Only the rectangle given to the window is shifted; the clip above stays in client
    // coordinates. With a client offset of 4, 30, the rectangle 10, 10, 60, 40 is drawn as 14, 40,
    // 64, 70.
    window->draw(URect(FRect(rect.left + client.left, rect.top + client.top, rect.right + client.left,
                             rect.bottom + client.top)));
    screen->release();
}

void resizePermanentDevice(UWindow* window, int32 width, int32 height) {
    Graphics::IWindowDrawDevice* device = window ? window->getPermanentDrawDevice(false) : nullptr;
    if (!device) return;
    const Graphics::Point size{static_cast<double>(width), static_cast<double>(height)};
    // `device` must not be used after this line, since the window may just have let go of it. Any
    // other result leaves the device in place.
    if (device->resize(&size) == Graphics::kDeviceLost) window->releasePermanentDrawDevice();
}

// The result has three values and must not be tested as a bool: -1, for no device, would count as
// true.
int32 scrollPermanentDevice(UWindow* window, const FRect& area, int32 dx, int32 dy) {
    Graphics::IWindowDrawDevice* device = window ? window->getPermanentDrawDevice(false) : nullptr;
    if (!device) return -1;
    // `Graphics::Rect` takes a position and a size, not two corners: an area of 10, 20, 110, 70
    // becomes 10, 20, 100, 50.
    const Graphics::Rect r{static_cast<double>(area.left), static_cast<double>(area.top),
                           static_cast<double>(area.getWidth()), static_cast<double>(area.getHeight())};
    return device->scroll(&r, dx, dy) == Graphics::kDone ? 1 : 0;
}

void fillBackground(UWindow* window, const FRect& rect, bool buttonFace) {
    if (!window) return;
    const URect area(rect);
    auto* port = new UDrawPort(window, &area);
    if (buttonFace) {
        // The system button face: the colour of the size grip's corner.
        port->setBrush(UBrush(UColor(0xF0F0, 0xF0F0, 0xF0F0, 0xFFFF)));
    } else if (const UBrush* brush = window->getBackgroundBrush(window)) {
        // `buttonFace` takes precedence over the window's brush. With neither, the port keeps the
        // brush it was created with and the fill still happens.
        port->setBrush(*brush);
    }
    port->fillRect(area);
    port->release();
}

namespace {
// 0x00BBGGRR from the scheme's ARGB colour.
uint32 nativeColour(const UColor& colour) {
    const uint32 argb = colour.getARGB();
    // Red and blue change places, green stays and alpha is dropped: 0xFF112233 becomes 0x00332211.
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}
} // namespace

int32 schemeMetric6(UWindow* window) {
    UScheme* scheme = window ? window->getScheme() : nullptr;
    return scheme ? scheme->getMetric(6) : 0;
}

uint32 tooltipBackground(UWindow* window) {
    UScheme* scheme = window ? window->getScheme() : nullptr;
    // The fallback is already in native order (blue 0xE1, green and red 0xFF, a pale yellow), so
    // it bypasses `nativeColour`.
    return scheme ? nativeColour(scheme->getColor(32)) : 0xE1FFFF;
}

uint32 tooltipText(UWindow* window) {
    UScheme* scheme = window ? window->getScheme() : nullptr;
    return scheme ? nativeColour(scheme->getColor(33)) : 0x000000;
}

UWindow* mainWindow() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getMainWindow() : nullptr;
}

UWindow* activeWindow() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->activeWindow() : nullptr;
}

UWindow* firstWindowOfType(int32 type) {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->findWindowOfType(type) : nullptr;
}

UWindow* trackingWindow() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getCaptureWindow() : nullptr;
}

// The pointer is only compared with null and handed to the desktop; it is not dereferenced here.
bool knowsWindow(UWindow* window) {
    UDesktop* desktop = UDesktop::instance();
    return desktop && window && desktop->hasWindow(window);
}

void moveToFront(UWindow* window) {
    if (UDesktop* desktop = UDesktop::instance()) desktop->moveToFront(window);
}

void updateCursor() {
    if (UDesktop* desktop = UDesktop::instance()) desktop->updateCursor();
}

UView* focusView() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getFocusView() : nullptr;
}

void setFocusView(UView* view) {
    if (UDesktop* desktop = UDesktop::instance()) desktop->setFocusView(view);
}

void restoreFocusOf(UWindow* window) {
    if (UDesktop* desktop = UDesktop::instance()) desktop->activateFocusOf(window);
}

void clearFocusView() {
    if (UDesktop* desktop = UDesktop::instance()) desktop->clearFocusView();
}

bool hasMenuBar(UWindow* window) {
    return window && window->getMenuBar();
}

bool runMenuCommand(UWindow* window, int32 commandId) {
    UMenuBar* bar = window ? window->getMenuBar() : nullptr;
    return bar && bar->handleCommand(0, commandId);
}

bool desktopFocusFlag() {
    UDesktop* desktop = UDesktop::instance();
    return desktop && desktop->hasDesktopFlag(UDesktop::kRestoringLayout);
}

bool hasModalWithoutLoop() {
    UDesktop* desktop = UDesktop::instance();
    if (!desktop) return false;
    for (int32 i = 0; i < desktop->getWindowCount(); ++i) {
        UWindow* w = desktop->getWindowAt(i);
        IPlatformWindow* platform = w ? w->getPlatformWindow() : nullptr;
        // Only the exact state `kModal` matches, for a window of any type. `isModalDialogOpen` is
        // wider in state, accepting anything but `kNotModal`, but narrower in type.
        if (platform && platform->getModalState() == IPlatformWindow::kModal) return true;
    }
    return false;
}

// Passing null for `except` excludes nothing, as null entries are skipped anyway.
bool isModalDialogOpen(UWindow* except) {
    UDesktop* desktop = UDesktop::instance();
    if (!desktop) return false;
    for (int32 i = 0; i < desktop->getWindowCount(); ++i) {
        UWindow* w = desktop->getWindowAt(i);
        // A dialog counts while it runs modally, with or without a loop of its own.
        IPlatformWindow* platform = w ? w->getPlatformWindow() : nullptr;
        if (w && w != except && w->getWindowType() == 2 && platform &&
            platform->getModalState() != IPlatformWindow::kNotModal)
            return true;
    }
    return false;
}

bool isQuitting() {
    UController* controller = UController::instance();
    return controller && controller->isQuitting();
}

// Without a controller the application counts as active, whereas `isQuitting` answers false in
// that case.
bool isApplicationActive() {
    UController* controller = UController::instance();
    return !controller || controller->isApplicationActive();
}

// Exactly one source is used per call, in order of preference: the controller, the platform event
// handler, then the bare message queue. Nothing is returned, so a caller that loops has to test
// its own end condition.
void processOneEvent() {
    if (UController* controller = UController::instance())
        controller->dispatchNextEvent();
    else if (IPlatformEventHandler* handler = platformEventHandler())
        handler->waitAndDispatch();
    else if (plat::Msg msg; plat::getMessage(msg)) {
        // Translation precedes dispatch, as in the usual Win32 loop, where it produces character
        // messages from key presses.
        plat::translateMessage(msg);
        plat::dispatchMessage(msg);
    }
}

// This is a plain assignment, not a count: after on, on, off the controller's flag is off, even if
// an outer menu loop is still running.
void setInMenuLoop(bool on) {
    if (UController* controller = UController::instance()) controller->menuTracking = on;
}

// Without a controller the request is dropped, not kept for one created later.
void addIdleListener(CmObject* listener) {
    if (UController* controller = UController::instance()) controller->addIdleListener(listener);
}

void removeIdleListener(CmObject* listener) {
    if (UController* controller = UController::instance()) controller->removeIdleListener(listener);
}

} // namespace windowlinks
