#include "sequencer/ui/window/uwindowdesk.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/window/udesktop.h"
#include "sequencer/ui/window/uwindow.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/window/iplatforminfo.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <algorithm>

namespace windowdesk {

namespace {

// The window bookkeeping the desktop keeps.
struct Registry {
    std::vector<UWindow*> windows;
    UWindow* active = nullptr;
    UWindow* capture = nullptr;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void registerWindow(UWindow* window) {
    auto& list = registry().windows;
    if (std::find(list.begin(), list.end(), window) == list.end()) list.insert(list.begin(), window);
}

void unregisterWindow(UWindow* window) {
    Registry& r = registry();
    std::erase(r.windows, window);
    if (r.active == window) r.active = nullptr;
    if (r.capture == window) r.capture = nullptr;
    if (UDesktop* desktop = UDesktop::instance())
        if (desktop->getMouseWindow() == window) desktop->setMouseWindow(nullptr);
}

bool hasWindow(const UWindow* window) {
    const auto& list = registry().windows;
    return std::find(list.begin(), list.end(), window) != list.end();
}

const std::vector<UWindow*>& windows() {
    return registry().windows;
}

void moveToBack(UWindow* window) {
    auto& list = registry().windows;
    auto it = std::find(list.begin(), list.end(), window);
    if (it == list.end() || it + 1 == list.end()) return;
    list.erase(it);
    list.push_back(window);
}

UWindow* findWindowOfType(int32 type) {
    for (UWindow* window : registry().windows)
        if (window->getWindowType() == type) return window;
    return nullptr;
}

UWindow* mainWindow() {
    return nullptr;
}

UWindow* activeWindow() {
    return registry().active;
}

void windowActivated(UWindow* window, bool active) {
    int32 type = window->getWindowType();
    if (type == UWindow::kPopup || type == UWindow::kFullScreen) return;
    Registry& r = registry();
    if (active)
        r.active = window;
    else if (r.active == window)
        r.active = nullptr;
}

UWindow* mouseWindow() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getMouseWindow() : nullptr;
}

void setMouseWindow(UWindow* window) {
    if (UDesktop* desktop = UDesktop::instance()) desktop->setMouseWindow(window);
}

UWindow* captureWindow() {
    return registry().capture;
}

void setCaptureWindow(UWindow* window) {
    Registry& r = registry();
    if (window == r.capture || (window && window->getWindowType() == UWindow::kRender)) return;
    if (r.capture && r.capture->getPlatformWindow()) r.capture->getPlatformWindow()->setMouseCapture(false);
    r.capture = window;
    if (window && window->getPlatformWindow()) window->getPlatformWindow()->setMouseCapture(true);
}

bool getMouseLocation(UPoint& out) {
    IPlatformEventHandler* handler = platformEventHandler();
    return handler && handler->getMousePosition(out);
}

bool isModal() {
    return false;
}

uint32 desktopFlags() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getStateFlags() : 0;
}

void resetCursor() {}

UView* cursorOwner() {
    return nullptr;
}

UView* editingView() {
    return nullptr;
}

void endEditing(UWindow*) {}

UView* focusView() {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->getFocusView() : nullptr;
}

bool activateFocusOf(UWindow* window) {
    UDesktop* desktop = UDesktop::instance();
    if (!desktop || !window || window->getWindowType() == UWindow::kRender ||
        (window->getStyle() & UWindow::kNoActivate) || (desktop->getStateFlags() & 0x4000))
        return false;
    desktop->setFocusView(window->getFocusView());
    return true;
}

bool navigateFocus(bool, bool, int32, int32) {
    return false;
}

void forgetView(UView* view) {
    if (UDesktop* desktop = UDesktop::instance()) desktop->forgetView(view);
}

void signalChange(int32 message) {
    if (UDesktop* desktop = UDesktop::instance()) desktop->notifyChanged(message);
}

int32 getMonitorCount() {
    IPlatformInfo* info = platformInfo();
    return info ? info->getMonitorCount() : 0;
}

bool getMonitorRect(int32 index, FRect& out, bool workArea) {
    IPlatformInfo* info = platformInfo();
    return index >= 0 && info && info->getMonitorRect(index, workArea, out);
}

int32 findMonitor(const UPoint& p) {
    int32 count = getMonitorCount();
    for (int32 i = 0; i < count; ++i) {
        FRect r;
        if (getMonitorRect(i, r, false) && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return i;
    }
    return -1;
}

void onWindowOpened(UWindow*, bool) {}
void onWindowMoved(UWindow*) {}
void onWindowResized(UWindow*) {}
bool onMouseDown(UWindow*, int32) {
    return false;
}
bool onMouseUp(UWindow*, int32) {
    return false;
}
void onMouseMove(UWindow*) {}
void onMouseLeave(UWindow*) {}

} // namespace windowdesk
