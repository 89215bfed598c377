#include "sequencer/ui/window/windows/udocumentwindow.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UDocWindow, UWindow, 0)

namespace {

URect documentFrame(const URect& frame) {
    if (frame.rect.getWidth() <= 0 || frame.rect.getHeight() <= 0) return URect(FRect(50, 50, 500, 400));
    return URect(frame.rect);
}

} // namespace

UDocWindow::UDocWindow() : UDocWindow(URect(), 0, nullptr) {}

UDocWindow::UDocWindow(const URect& frame, uint32 style, const char16* title)
    : UWindow(documentFrame(frame), style, title) {}
