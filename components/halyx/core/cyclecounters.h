// What a driver's audio thread publishes about its cycles: atomics only, written by the audio
// thread with release order and read anywhere.
#pragma once

#include <atomic>

#include "components/halyx/core/scheduling.h"

namespace halyx {

struct CycleCounters {
    std::atomic<uint64> cycles{0};         // cycles run, with or without a client
    std::atomic<uint64> clientCalls{0};    // cycles that called the client
    std::atomic<uint64> xruns{0};          // periods or frames lost
    std::atomic<uint64> deadlineMisses{0}; // cycles that outlasted their period
    std::atomic<int64> lastPosition{-1};   // driver position of the last cycle
    std::atomic<int64> lastSystemTime{0};  // its system time (CLOCK_MONOTONIC ns)
    std::atomic<int32> lastFrames{0};      // frames copied in the last cycle
    std::atomic<bool> schedulingKnown{false};
    std::atomic<int32> policy{0};
    std::atomic<int32> priority{0};

    void recordScheduling(const ThreadScheduling& s) noexcept {
        policy.store(s.policy, std::memory_order_relaxed);
        priority.store(s.priority, std::memory_order_relaxed);
        schedulingKnown.store(true, std::memory_order_release);
    }
};

} // namespace halyx
