#include "sequencer/base/threads/fspinlock.h"

#include "sequencer/base/threads/fatomic.h"

#include <thread>

namespace {

constexpr int32 kSpinsBeforeYield = 1000;

} // namespace

void FSpinLock::lock() {
    for (;;) {
        // Spin on a plain read so that waiting threads do not keep the cache line busy. After a
        // while the processor is offered to others: two realtime threads of one priority on one
        // processor would otherwise spin against each other for ever.
        for (int32 spins = 0; word.load(std::memory_order_relaxed) == 1; ++spins) {
            if (spins < kSpinsBeforeYield) {
                cpuPause();
            } else {
                std::this_thread::yield();
                spins = 0;
            }
        }
        int32 expected = 0;
        if (word.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
}

bool FSpinLock::tryLock() {
    int32 expected = 0;
    return word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void FSpinLock::unlock() {
    word.store(0, std::memory_order_release);
}
