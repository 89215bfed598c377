/*
 * Holds one process-wide reader pointer in an atomic, so that asking for the preload takes no
 * lock.
 */
#include "sequencer/model/time/transport/trecorderpreload.h"

#include <atomic>

namespace {
std::atomic<TRecorderPreload::Reader> installedReader{nullptr};
} // namespace

void TRecorderPreload::setReader(Reader reader) {
    installedReader.store(reader, std::memory_order_release);
}

bool TRecorderPreload::getPreloadTime(double& seconds) {
    // Loaded once into a local, so a setReader(nullptr) between the test and the call cannot lead
    // to a null call.
    Reader reader = installedReader.load(std::memory_order_acquire);
    return reader && reader(seconds);
}
