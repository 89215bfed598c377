#include "sequencer/audio/largeaudiofiles.h"

#include <atomic>

namespace {

std::atomic<bool> largeFiles{false};

} // namespace

bool largeAudioFilesEnabled() {
    return largeFiles.load(std::memory_order_acquire);
}

void setLargeAudioFilesEnabled(bool enabled) {
    largeFiles.store(enabled, std::memory_order_release);
}
