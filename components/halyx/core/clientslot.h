// Hands the process client from the main thread to the audio thread without a lock.
//
// The audio thread brackets every use of the client with enter()/leave(), which bump a
// sequentially consistent counter (odd = inside a call). exchange() swaps the pointer and,
// when the counter was odd, sleeps in 100 µs steps until it moves: after that no call can
// still be using the old client, and the caller may release it. Only one audio thread may
// enter at a time (each driver has exactly one).
#pragma once

#include <atomic>

#include "components/halyx/core/processclient.h"

namespace halyx {

class ClientSlot {
public:
    // Audio thread.
    ProcessClient* enter() noexcept {
        inside.fetch_add(1, std::memory_order_seq_cst);
        return client.load(std::memory_order_seq_cst);
    }
    void leave() noexcept { inside.fetch_add(1, std::memory_order_seq_cst); }

    // Main thread. Returns the previous client once the audio thread no longer uses it.
    ProcessClient* exchange(ProcessClient* next);

    ProcessClient* current() const noexcept { return client.load(std::memory_order_seq_cst); }
    // How often exchange() had to wait for a running call (tests read it).
    uint64 getWaitCount() const noexcept { return waits.load(std::memory_order_relaxed); }

private:
    std::atomic<ProcessClient*> client{nullptr};
    std::atomic<uint64> inside{0};
    std::atomic<uint64> waits{0};
};

} // namespace halyx
