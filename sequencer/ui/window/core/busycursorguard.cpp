#include "sequencer/ui/window/core/busycursorguard.h"

#include "sequencer/ui/window/core/idesktopwindows.h"
#include "sequencer/win/plat/eventloop.h"

namespace {

// The UI thread; in a run that never opened the platform seam (a test that makes a desktop of its
// own) there is none, and the calling thread stands for it.
bool onBusyCursorThread() {
    return plat::isMainThread() || !plat::isOpen();
}

// The newest live desktop when a guard may act on it now, else null (also headless).
CmObject* busyCursorDesktop(IDesktopWindows*& windows) {
    windows = onBusyCursorThread() ? IDesktopWindows::instance() : nullptr;
    return windows ? windows->getDesktop() : nullptr;
}

} // namespace

BusyCursorGuard::BusyCursorGuard() {
    IDesktopWindows* windows = nullptr;
    CmObject* desktop = busyCursorDesktop(windows);
    if (!desktop) {
        // Nothing was changed, so nothing is put back.
        current = saved;
        return;
    }
    saved = windows->isBusyCursorShown(desktop);
    if (saved)
        windows->updateCursor(desktop);
    else
        windows->setBusyCursor(desktop, true);
}

void BusyCursorGuard::restoreBusyCursor() {
    IDesktopWindows* windows = nullptr;
    CmObject* desktop = busyCursorDesktop(windows);
    if (!desktop || saved == current) return;
    windows->setBusyCursor(desktop, saved);
    current = saved;
}
