// Waiting in a test for what another thread does: the condition is polled every millisecond,
// with a time-out generous enough for a loaded machine.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <chrono>
#include <functional>
#include <thread>

// Waits (up to `seconds`) until condition holds; false when it never did.
inline bool waitFor(const std::function<bool()>& condition, int32 seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
