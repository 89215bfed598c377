// A lock-free single-producer/single-consumer ring of floats.
//
// Capacity is fixed at construction (rounded up to a power of two) and allocated, touched,
// then never again: write() is safe on the audio thread (no allocation, no lock), read() on
// one consumer thread. Used by the dummy's playback tap and by tests that hand captured audio
// to a writer thread.
#pragma once

#include <atomic>
#include <vector>

#include "sequencer/base/objects/ftypes.h"

namespace halyx {

class SpscRing {
public:
    explicit SpscRing(int64 capacity);

    // Producer. Writes all of `count` or nothing; false when it does not fit (an overrun).
    bool write(const float* data, int64 count) noexcept;
    // Consumer. Reads up to `count`; returns how many were read.
    int64 read(float* data, int64 count) noexcept;

    int64 readable() const noexcept;
    int64 writable() const noexcept { return static_cast<int64>(buffer.size()) - readable(); }
    int64 getCapacity() const { return static_cast<int64>(buffer.size()); }

private:
    std::vector<float> buffer;
    uint64 mask;
    alignas(64) std::atomic<uint64> head{0}; // written by the producer
    alignas(64) std::atomic<uint64> tail{0}; // written by the consumer
};

} // namespace halyx
