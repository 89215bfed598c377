/*
 * Publishes one device pointer across threads with release and acquire; callers must test the
 * answer for null.
 */
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"

#include <atomic>

namespace {

std::atomic<IMultitrackDeviceSide*> installedSide{nullptr};

} // namespace

void setMultitrackDeviceSide(IMultitrackDeviceSide* side) {
    installedSide.store(side, std::memory_order_release);
}

IMultitrackDeviceSide* multitrackDeviceSide() {
    return installedSide.load(std::memory_order_acquire);
}
