/*
 * Holds two independent process-wide atomics, the large-file switch and the RIFF size limit.
 */
#include "sequencer/audio/files/wave/largeaudiofiles.h"

#include <atomic>

namespace {

std::atomic<bool> largeFiles{false};
constexpr int64 kRiffLimit = 0xFFFFFFFFLL;
std::atomic<int64> switchPoint{kRiffLimit};

} // namespace

bool largeAudioFilesEnabled() {
    return largeFiles.load(std::memory_order_acquire);
}

void setLargeAudioFilesEnabled(bool enabled) {
    largeFiles.store(enabled, std::memory_order_release);
}

int64 waveSwitchPoint() {
    return switchPoint.load(std::memory_order_acquire);
}

void setWaveSwitchPointForTesting(int64 bytes) {
    // Values from 1 to 0xFFFFFFFE are taken as given; zero, negative or larger ones restore
    // 0xFFFFFFFF.
    switchPoint.store(bytes > 0 && bytes < kRiffLimit ? bytes : kRiffLimit, std::memory_order_release);
}
