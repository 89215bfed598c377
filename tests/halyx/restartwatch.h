// Watches a driver from a second thread while it restarts itself: the moments it looked neither
// running nor resetting, which the program would take for a lost driver.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "components/halyx/core/driver.h"

namespace halyxtest {

// Runs restarts on the calling thread while another thread asks the driver over and over
// whether it runs or resets; the number of answers "neither". restarts answers whether every
// restart succeeded, in ok.
inline int64 momentsLookingStopped(const halyx::Driver& driver, const std::function<bool()>& restarts,
                                   bool& ok) {
    std::atomic<bool> watching{false};
    std::atomic<bool> done{false};
    std::atomic<int64> stopped{0};
    std::thread watcher([&] {
        watching.store(true, std::memory_order_release);
        while (!done.load(std::memory_order_acquire))
            if (!driver.isRunningOrResetting()) stopped.fetch_add(1, std::memory_order_relaxed);
    });
    while (!watching.load(std::memory_order_acquire)) std::this_thread::yield();
    ok = restarts();
    done.store(true, std::memory_order_release);
    watcher.join();
    return stopped.load();
}

} // namespace halyxtest
