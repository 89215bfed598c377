#include "sequencer/ui/window/windows/ufullscreenwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>

CMOBJECT_REGISTER(UFullScreenWindow, UWindow, 0)

namespace {

constexpr uint32 kDecorations = UWindow::kSizable | UWindow::kTitle | UWindow::kFrame;
constexpr int32 kFullScreenRightButton = 4;

URect screenRect() {
    URect screen;
    if (UDesktop* desktop = UDesktop::instance()) desktop->getScreenRect(screen);
    return screen;
}

} // namespace

UFullScreenWindow::UFullScreenWindow() : UFullScreenWindow(0, 0) {}

UFullScreenWindow::UFullScreenWindow(uint32 windowStyle, int32 index)
    : UWindow(screenRect(), windowStyle & ~kDecorations, u"FullScreen") {
    setMonitor(std::max(index, 0));
}

bool UFullScreenWindow::setMonitor(int32 index) {
    UDesktop* desktop = UDesktop::instance();
    URect whole;
    if (index < 0 || !desktop || !desktop->getMonitorRect(index, whole, false)) return false;
    monitor = index;
    const int32 width = whole.rect.getWidth();
    const int32 height = whole.rect.getHeight();
    setSizeLimits(URect(FRect(width, height, width, height)));
    // An open window moves its platform window there; a closed one takes it as its frame.
    return setSize(whole, true);
}

int32 UFullScreenWindow::getMonitor() const {
    return monitor;
}

bool UFullScreenWindow::moveToMonitorAt(const UPoint& point) {
    UDesktop* desktop = UDesktop::instance();
    return desktop && setMonitor(desktop->findMonitor(point));
}

bool UFullScreenWindow::closesOnRequest() const {
    return (getStyle() & (kCloseOnEnter | kCloseOnEscape)) != 0;
}

bool UFullScreenWindow::onMouseDown(const UPoint& where) {
    UController* controller = UController::instance();
    if (closesOnRequest() && controller && (controller->getMouseEventButtons() & kFullScreenRightButton)) {
        postClose(this);
        return true;
    }
    return UWindow::onMouseDown(where);
}

bool UFullScreenWindow::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey == UKeyCode::kEscape && closesOnRequest()) {
        postClose(this);
        return true;
    }
    return UWindow::onKeyDown(key);
}

UFullScreenWindow* UFullScreenWindow::cast(FObject* object) {
    return object && object->isA("UFullScreenWindow") ? static_cast<UFullScreenWindow*>(object) : nullptr;
}
