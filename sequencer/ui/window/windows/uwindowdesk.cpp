#include "sequencer/ui/window/windows/uwindowdesk.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/window/controller/ueventhandler.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatforminfo.h"

namespace windowdesk {

namespace {

UDesktop* desk() {
    return UDesktop::instance();
}

} // namespace

void registerWindow(UWindow* window) {
    if (UDesktop* d = desk(); d && d != window) d->registerWindow(window);
}

void unregisterWindow(UWindow* window) {
    if (UDesktop* d = desk(); d && d != window) d->unregisterWindow(window);
}

bool hasWindow(const UWindow* window) {
    UDesktop* d = desk();
    return d && d->hasWindow(const_cast<UWindow*>(window));
}

std::vector<UWindow*> windows() {
    std::vector<UWindow*> list;
    if (UDesktop* d = desk())
        for (int32 i = 0; i < d->getWindowCount(); ++i) list.push_back(d->getWindowAt(i));
    return list;
}

void moveToBack(UWindow* window) {
    if (UDesktop* d = desk()) d->moveToBack(window);
}

UWindow* findWindowOfType(int32 type) {
    UDesktop* d = desk();
    return d ? d->findWindowOfType(type) : nullptr;
}

UWindow* mainWindow() {
    UDesktop* d = desk();
    return d ? d->getMainWindow() : nullptr;
}

UWindow* activeWindow() {
    UDesktop* d = desk();
    return d ? d->getActiveWindow() : nullptr;
}

void windowActivated(UWindow* window, bool active) {
    if (UDesktop* d = desk()) d->windowActivated(window, active);
}

void windowDestroyed(UWindow* window) {
    if (UDesktop* d = desk(); d && d != window) d->windowDestroyed(window);
}

UWindow* mouseWindow() {
    UDesktop* d = desk();
    return d ? d->getMouseWindow() : nullptr;
}

void setMouseWindow(UWindow* window) {
    if (UDesktop* d = desk()) d->setMouseWindow(window);
}

UWindow* captureWindow() {
    UDesktop* d = desk();
    return d ? d->getCaptureWindow() : nullptr;
}

void setCaptureWindow(UWindow* window) {
    if (UDesktop* d = desk()) d->setCaptureWindow(window);
}

bool getMouseLocation(UPoint& out) {
    UDesktop* d = desk();
    return d && d->getMouseLocation(out);
}

bool isModal() {
    UDesktop* d = desk();
    return d && d->isModal();
}

uint32 desktopFlags() {
    UDesktop* d = desk();
    if (!d) return 0;
    uint32 bits = 0;
    if (d->hasDesktopFlag(UDesktop::kRestoringLayout)) bits |= UDesktop::kRestoringLayout;
    if (d->hasDesktopFlag(UDesktop::kFrameWindowExists)) bits |= UDesktop::kFrameWindowExists;
    return bits;
}

void resetCursor() {
    if (UDesktop* d = desk()) d->setCursor(nullptr, nullptr);
}

UView* cursorOwner() {
    UDesktop* d = desk();
    return d ? d->getCursorOwner() : nullptr;
}

UView* editingView() {
    UDesktop* d = desk();
    return d ? d->getEditingView() : nullptr;
}

void endEditing(UWindow* window) {
    if (UDesktop* d = desk()) d->endEditing(window);
}

UView* focusView() {
    UDesktop* d = desk();
    return d ? d->getFocusView() : nullptr;
}

bool activateFocusOf(UWindow* window) {
    UDesktop* d = desk();
    return d && d->activateFocusOf(window);
}

bool navigateFocus(bool forward, bool arrowKeys, int32 direction, int32 flags) {
    UDesktop* d = desk();
    return d && d->navigateFocus(forward, arrowKeys, direction, flags);
}

void forgetView(UView* view) {
    if (UDesktop* d = desk()) d->forgetView(view);
}

void signalChange(int32 message) {
    if (UDesktop* d = desk()) d->notifyChanged(message);
}

// The monitors are read from the platform information itself, as the desktop's monitor
// operations do, so that geometry works the same before the desktop exists.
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
        if (getMonitorRect(i, r, false) && r.pointInside(p.toPoint())) return i;
    }
    return -1;
}

void onWindowOpened(UWindow* window, bool opened) {
    if (UEventHandler* handlers = UEventHandlerRegistry::getCurrent())
        handlers->onWindowOpened(window, opened);
}

void onWindowMoved(UWindow* window) {
    if (UEventHandler* handlers = UEventHandlerRegistry::getCurrent()) handlers->onWindowMoved(window);
}

void onWindowResized(UWindow* window) {
    if (UEventHandler* handlers = UEventHandlerRegistry::getCurrent()) handlers->onWindowResized(window);
}

bool onMouseDown(UWindow* window, int32 buttons) {
    UEventHandler* handlers = UEventHandlerRegistry::getCurrent();
    return handlers && handlers->onMouseDown(window, uint16(buttons));
}

bool onMouseUp(UWindow* window, int32 buttons) {
    UEventHandler* handlers = UEventHandlerRegistry::getCurrent();
    return handlers && handlers->onMouseUp(window, uint16(buttons));
}

void onMouseMove(UWindow* window) {
    if (UEventHandler* handlers = UEventHandlerRegistry::getCurrent()) handlers->onMouseMove(window);
}

void onMouseLeave(UWindow* window) {
    if (UEventHandler* handlers = UEventHandlerRegistry::getCurrent()) handlers->onMouseLeave(window);
}

} // namespace windowdesk
