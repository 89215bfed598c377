#include "sequencer/ui/controls/utrackingwindows.h"

#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

UTrackingWindows::~UTrackingWindows() {
    if (previous) previous->release();
}

void UTrackingWindows::raise(UView& control) {
    if (previous) return;
    UDesktop* desktop = UDesktop::instance();
    UWindow* window = control.getWindow();
    previous = desktop ? desktop->getActiveWindow() : nullptr;
    if (previous) previous->addRef();
    if (window && window != previous && window->isWindowOpen()) window->bringToFront();
}

void UTrackingWindows::capture(UView& control) {
    captured = nullptr;
    UWindow* window = control.getWindow();
    if (!window) return;
    window->setHoverView(&control);
    if (UDesktop* desktop = UDesktop::instance()) {
        desktop->setCaptureWindow(window);
        captured = window;
    }
}

void UTrackingWindows::releaseCapture() {
    UDesktop* desktop = UDesktop::instance();
    if (desktop && captured && desktop->getCaptureWindow() == captured) desktop->setCaptureWindow(nullptr);
    captured = nullptr;
}

void UTrackingWindows::restore(UView& control) {
    UWindow* window = previous;
    if (!window) return;
    previous = nullptr;
    if (window != control.getWindow() && window->isWindowOpen()) window->bringToFront();
    window->release();
}
