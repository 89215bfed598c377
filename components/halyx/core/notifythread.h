// The "Halyx Notify" thread: turns what the drivers raised on their EventBoards into
// Notifier calls, on a thread that may lock and allocate.
//
// Owned by the manager (or a test). Drivers are added and removed on the main thread;
// removal waits until a pass that may be using the driver has finished, so after
// removeDriver() returns the notifier is never called with that driver again. The thread
// also gives each driver a pass at least every 100 ms (a JACK server is polled from there).
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "components/halyx/core/eventboard.h"

namespace halyx {

class NotifyThread {
public:
    explicit NotifyThread(Notifier* notifier);
    ~NotifyThread();
    NotifyThread(const NotifyThread&) = delete;
    NotifyThread& operator=(const NotifyThread&) = delete;

    void addDriver(Driver* driver);
    void removeDriver(Driver* driver);
    // Runs a delivery pass soon (drivers raise through their boards; this is for tests and
    // main-thread changes).
    void wake() { wakeup.post(); }

private:
    struct Entry {
        Driver* driver;
        uint32 delivered[kEventCount];
    };
    void run();
    void pass();

    Notifier* notifier;
    Wakeup wakeup;
    std::mutex mutex;
    std::vector<Entry> entries;
    std::atomic<bool> quit{false};
    std::thread thread;
};

} // namespace halyx
