/*
 * Keeps the window finder in an atomic pointer; the release store pairs with the acquire load, so
 * an asking thread sees a fully built finder.
 */
#include "sequencer/foundation/modules/iprocesswindows.h"

#include <atomic>

namespace {
std::atomic<IProcessWindows*> processWindows{nullptr};
} // namespace

void setProcessWindows(IProcessWindows* finder) {
    processWindows.store(finder, std::memory_order_release);
}

IProcessWindows* getProcessWindows() {
    return processWindows.load(std::memory_order_acquire);
}

bool showProcessWindows(int32 processId) {
    if (processId <= 0) return false;
    IProcessWindows* finder = getProcessWindows();
    return finder && finder->showWindows(processId);
}
