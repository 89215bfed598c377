// `FSpinLock`: a busy-wait lock for very short sections shared by realtime threads (the work
// lists of the multiprocessing schedulers).
//
// The lock is one atomic word: `lock` spins with the processor's pause instruction while the word
// reads 1 and then takes it by compare-and-swap 0 -> 1; `unlock` stores 0. It never sleeps on a
// lock and never allocates, so audio and slave threads may take it; hold it only for a few
// instructions. A wait longer than a thousand pauses yields the processor once in a while, so
// that realtime threads sharing a processor cannot spin against each other for ever. Not
// re-entrant. A plain value: the owner embeds it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <atomic>

class FSpinLock {
public:
    FSpinLock() = default;
    FSpinLock(const FSpinLock&) = delete;
    FSpinLock& operator=(const FSpinLock&) = delete;

    void lock();
    // False at once when another thread holds the lock.
    bool tryLock();
    void unlock();
    // For tests and diagnostics only: the word may change at any moment.
    bool isLocked() const { return word.load(std::memory_order_relaxed) != 0; }

private:
    std::atomic<int32> word{0};
};

// Takes the lock for the guard's scope.
class FSpinLockGuard {
public:
    explicit FSpinLockGuard(FSpinLock& lock) : lock(lock) { lock.lock(); }
    ~FSpinLockGuard() { lock.unlock(); }
    FSpinLockGuard(const FSpinLockGuard&) = delete;
    FSpinLockGuard& operator=(const FSpinLockGuard&) = delete;

private:
    FSpinLock& lock;
};
