#include "tests/win/x11/programloop.h"

#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <X11/Xlib.h>

namespace seamtest {

bool pumpProgramLoop(const std::function<bool()>& pred, uint32 timeoutMs) {
    const uint32 end = plat::getTickCount() + timeoutMs;
    const uint64 heartbeat = plat::setTimer(0, 0, 20, nullptr);
    bool ok = true;
    while (!pred()) {
        if (static_cast<int32>(plat::getTickCount() - end) >= 0) {
            ok = false;
            break;
        }
        // The program's own step: the message it takes is the current one, which the double-click
        // test and the click's time read.
        MsEventHandler::instance()->waitAndDispatch();
    }
    plat::killTimer(0, heartbeat);
    return ok;
}

void settleProgramLoop(uint32 ms) {
    const uint32 end = plat::getTickCount() + ms;
    pumpProgramLoop([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
}

bool focusInProgramLoop(Display* tester, plat::HWnd hwnd, uint32 timeoutMs) {
    XSetInputFocus(tester, hwnd, RevertToParent, CurrentTime);
    XSync(tester, False);
    return pumpProgramLoop([hwnd] { return plat::getFocus() == hwnd; }, timeoutMs);
}

} // namespace seamtest
