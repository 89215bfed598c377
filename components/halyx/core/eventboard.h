// Where a driver raises events for the "Halyx Notify" thread.
//
// Owned by its driver. `raise` is safe on any thread, the audio thread included: it only
// increments an atomic counter and posts a semaphore (lock-free in glibc, no allocation).
// The notify thread compares the counters with what it delivered last.
#pragma once

#include <atomic>
#include <semaphore.h>

#include "components/halyx/core/notification.h"

namespace halyx {

// The semaphore the notify thread sleeps on; one per notify thread.
class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void post() noexcept;
    // Waits until posted or until the time-out passed; true when posted.
    bool wait(int64 timeoutNs) noexcept;

private:
    sem_t semaphore;
};

class EventBoard {
public:
    void raise(Event event) noexcept {
        counts[static_cast<int32>(event)].fetch_add(1, std::memory_order_release);
        if (Wakeup* w = wakeup.load(std::memory_order_acquire)) w->post();
    }
    // Asks for a delivery pass without raising anything (a driver that has work for its
    // onNotifyPass, such as a JACK shutdown to look into).
    void poke() noexcept {
        if (Wakeup* w = wakeup.load(std::memory_order_acquire)) w->post();
    }
    uint32 count(Event event) const noexcept {
        return counts[static_cast<int32>(event)].load(std::memory_order_acquire);
    }
    void setWakeup(Wakeup* w) noexcept { wakeup.store(w, std::memory_order_release); }

private:
    std::atomic<uint32> counts[kEventCount] = {};
    std::atomic<Wakeup*> wakeup{nullptr};
};

} // namespace halyx
