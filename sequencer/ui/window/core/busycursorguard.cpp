#include "sequencer/ui/window/core/busycursorguard.h"

#include "sequencer/win/plat/eventloop.h"

#include <atomic>

namespace {

std::atomic<IBusyCursorShow*> busyCursorShow{nullptr};

} // namespace

void BusyCursorGuard::setShow(IBusyCursorShow* show) {
    busyCursorShow.store(show, std::memory_order_release);
}

BusyCursorGuard::BusyCursorGuard() {
    IBusyCursorShow* show = busyCursorShow.load(std::memory_order_acquire);
    bool shown = false;
    if (!show || !show->getBusyCursor(shown) || !plat::isMainThread()) {
        // Nothing was changed, so nothing is put back.
        current = saved;
        return;
    }
    saved = shown;
    if (saved)
        show->updateCursor();
    else
        show->setBusyCursor(true);
}

void BusyCursorGuard::restoreBusyCursor() {
    IBusyCursorShow* show = busyCursorShow.load(std::memory_order_acquire);
    bool shown = false;
    if (!show || !show->getBusyCursor(shown) || !plat::isMainThread() || saved == current) return;
    show->setBusyCursor(saved);
    current = saved;
}
