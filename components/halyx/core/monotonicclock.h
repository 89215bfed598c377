// The program's clock: CLOCK_MONOTONIC in nanoseconds. Every time the library hands out
// (system times of blocks, route commits) is on this clock; JACK's own clock is converted.
// Safe on any thread, including the audio thread (a vDSO read, no system call).
#pragma once

#include <ctime>

#include "sequencer/base/objects/ftypes.h"

namespace halyx {

inline int64 monotonicNow() noexcept {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline timespec toTimespec(int64 ns) noexcept {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return ts;
}

} // namespace halyx
