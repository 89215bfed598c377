/*
 * Lets two timers act on a popup from within its own loop: the actor keeps checking until the
 * popup is visible and then uses up the pending actions, while the guard closes whichever popup is
 * running when it fires.
 */
#include "tests/win/x11/popupdriver.h"

#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "tests/win/x11/typedwindow.h"

#include <utility>

namespace seamtest {

std::function<void()> popupActions;
int32 popupActorTicks = 0;

bool runningPopupShows() {
    const plat::HWnd handle = handleOf(UPopupWindow::getRunningPopup());
    return handle && plat::isVisible(handle);
}

void closeRunningPopup(plat::HWnd, uint32, uint64, uint32) {
    if (UPopupWindow* popup = UPopupWindow::getRunningPopup()) popup->close();
}

void actOncePopupShows(plat::HWnd, uint32, uint64, uint32) {
    ++popupActorTicks;
    if (!popupActions || !runningPopupShows()) return;
    // Taken out and cleared before the call, because the actions may run a nested loop in which
    // this timer fires again, or may set new actions.
    const std::function<void()> actions = std::move(popupActions);
    popupActions = nullptr;
    actions();
}

void PopupTimers::start(uint32 guardMs, plat::TimerProc actor) {
    guardId = plat::setTimer(0, 0, guardMs, &closeRunningPopup);
    actorId = plat::setTimer(0, 0, 20, actor);
}

void PopupTimers::stop() {
    if (guardId) plat::killTimer(0, guardId);
    if (actorId) plat::killTimer(0, actorId);
    guardId = actorId = 0;
    popupActions = nullptr;
}

} // namespace seamtest
