/*
 * Holds the monitor pointer in an atomic whose release store and acquire load show readers a fully
 * built monitor.
 */
#include "sequencer/audio/files/irestoremonitor.h"

#include <atomic>

namespace {

std::atomic<IRestoreMonitor*> installedMonitor{nullptr};

} // namespace

void setRestoreMonitor(IRestoreMonitor* monitor) {
    installedMonitor.store(monitor, std::memory_order_release);
}

IRestoreMonitor* getRestoreMonitor() {
    return installedMonitor.load(std::memory_order_acquire);
}
