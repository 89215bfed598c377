#include "sequencer/win/window/uchildwindow.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER_ABSTRACT(UChildWindow, UWindow, 0)

UChildWindow::UChildWindow(void* parentHandle, const URect& rect, uint32 style, const char16* title)
    : UWindow(rect, style | kChildStyle, title), size(rect.rect.getWidth(), rect.rect.getHeight()),
      parentHandle(parentHandle) {}
UChildWindow::~UChildWindow() = default;
bool UChildWindow::open() {
    return UWindow::open();
}
void UChildWindow::attached(UView* parent) {
    UWindow::attached(parent);
}
void UChildWindow::removed(UView* parent) {
    UWindow::removed(parent);
}
bool UChildWindow::makeNativeWindow() {
    return false;
}
