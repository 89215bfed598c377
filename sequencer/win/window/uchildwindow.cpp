/*
 * Hosts a framework window natively inside a parent handle. Opening and attaching share one
 * creation step that runs once while `platformCreated` is set, so either may come first; removal
 * gives up the native window and the parent handle.
 */
#include "sequencer/win/window/uchildwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/window/windows/uwindowdesk.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/uscreen.h"

CMOBJECT_REGISTER_ABSTRACT(UChildWindow, UWindow, 0)

UChildWindow::UChildWindow(void* parentHandle, const URect& rect, uint32 style, const char16* title)
    : UWindow(rect, style | kChildStyle, title), size(rect.rect.getWidth(), rect.rect.getHeight()),
      parentHandle(parentHandle) {}

UChildWindow::~UChildWindow() = default;

bool UChildWindow::createPlatformWindow() {
    platformWindow = platformWindowFactory().create(this, parentHandle);
    return platformWindow != nullptr;
}

bool UChildWindow::makeNativeWindow() {
    if (platformCreated) return true;
    if (!createPlatformWindow()) return false;
    platformCreated = true;
    return true;
}

bool UChildWindow::open() {
    makeNativeWindow();
    return UWindow::open();
}

void UChildWindow::attached(UView* parentView) {
    // This has to precede `makeNativeWindow`, because `createPlatformWindow` hands `parentHandle`
    // to the factory. A handle given earlier wins over the parent view's.
    if (parentView && !parentHandle) parentHandle = UScreen::nativeHandleOf(parentView->getWindow());
    makeNativeWindow();
    if (parentView && !windowdesk::hasWindow(this)) windowdesk::registerWindow(this);
    UWindow::attached(parentView);
}

void UChildWindow::removed(UView* parentView) {
    if (parentView && windowdesk::hasWindow(this)) windowdesk::unregisterWindow(this);
    destroyPlatformWindow();
    // Cleared so that a later `attached` takes the handle of its new parent view's window.
    parentHandle = nullptr;
    UWindow::removed(parentView);
}
