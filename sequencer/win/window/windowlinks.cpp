#include "sequencer/win/window/windowlinks.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/ui/window/ucontroller.h"
#include "sequencer/ui/window/udesktop.h"
#include "sequencer/ui/window/uwindow.h"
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

float opacityOf(UWindow* window) {
    return window ? window->getOpacity() : 1.0f;
}

bool hasAttribute(UWindow* window, const char8* name) {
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
    auto* screen = new UScreen(window, nullptr, &area);
    screen->setClipRect(area);
    // The window draws in frame-local coordinates: the client area starts at its client offset.
    const FRect& client = window->getClientRect().rect;
    window->draw(URect(FRect(rect.left + client.left, rect.top + client.top, rect.right + client.left,
                             rect.bottom + client.top)));
    screen->release();
}

void fillBackground(UWindow*, const FRect&) {}

int32 schemeMetric6(UWindow*) {
    return 16;
}

uint32 tooltipBackground(UWindow*) {
    return 0xE1FFFF;
}

uint32 tooltipText(UWindow*) {
    return 0x000000;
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
    return nullptr;
}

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

bool desktopFocusFlag() {
    UDesktop* desktop = UDesktop::instance();
    return desktop && desktop->hasDesktopFlag(UDesktop::kRestoringLayout);
}

bool hasModalWithoutLoop() {
    return false;
}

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

bool isApplicationActive() {
    UController* controller = UController::instance();
    return !controller || controller->isApplicationActive();
}

void processOneEvent() {
    if (UController* controller = UController::instance())
        controller->dispatchNextEvent();
    else if (IPlatformEventHandler* handler = platformEventHandler())
        handler->waitAndDispatch();
    else if (plat::Msg msg; plat::getMessage(msg)) {
        plat::translateMessage(msg);
        plat::dispatchMessage(msg);
    }
}

void setInMenuLoop(bool on) {
    if (UController* controller = UController::instance()) controller->menuTracking = on;
}

void addIdleListener(CmObject* listener) {
    if (UController* controller = UController::instance()) controller->addIdleListener(listener);
}

void removeIdleListener(CmObject* listener) {
    if (UController* controller = UController::instance()) controller->removeIdleListener(listener);
}

} // namespace windowlinks
