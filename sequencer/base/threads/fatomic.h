// Atomic operations on a plain 32-bit integer in memory, for counters shared between
// threads that are not `std::atomic` (stored layouts, reference counts kept outside FObject).
// Each is one locked instruction with sequentially consistent order.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// These return the value before the operation.
inline int32 atomicIncrement(int32* value) {
    return std::atomic_ref<int32>(*value).fetch_add(1);
}
inline int32 atomicDecrement(int32* value) {
    return std::atomic_ref<int32>(*value).fetch_sub(1);
}
inline int32 atomicAdd(int32* value, int32 n) {
    return std::atomic_ref<int32>(*value).fetch_add(n);
}

// Stores desired when the value equals expected; true when it did.
inline bool atomicCompareExchange(int32* value, int32 expected, int32 desired) {
    return std::atomic_ref<int32>(*value).compare_exchange_strong(expected, desired);
}

// The processor's spin-wait hint, for busy-wait loops.
inline void cpuPause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
