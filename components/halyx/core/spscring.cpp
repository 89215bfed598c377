/*
 * Moves floats from one producer thread to one consumer thread without a lock. head and tail count
 * all floats ever written and read and are not wrapped themselves; masking turns them into buffer
 * positions, and head - tail is the fill. Each side stores its own index with release after
 * copying, and the other side loads it with acquire before touching the data.
 */
#include "components/halyx/core/spscring.h"

#include <algorithm>
#include <cstring>

namespace halyx {

namespace {
uint64 roundUpToPowerOfTwo(int64 n) {
    // Powers of two let a mask replace the modulo: 1000 becomes 1024, and zero or a negative
    // capacity becomes 1.
    uint64 size = 1;
    while (size < static_cast<uint64>(std::max<int64>(n, 1))) size <<= 1;
    return size;
}
} // namespace

SpscRing::SpscRing(int64 capacity) : buffer(roundUpToPowerOfTwo(capacity), 0.0f), mask(buffer.size() - 1) {}

int64 SpscRing::readable() const noexcept {
    return static_cast<int64>(head.load(std::memory_order_acquire) - tail.load(std::memory_order_acquire));
}

bool SpscRing::write(const float* data, int64 count) noexcept {
    // The producer alone changes head, so a relaxed load is enough for it; tail needs acquire, so
    // that the consumer has finished copying out of the space about to be overwritten.
    const uint64 h = head.load(std::memory_order_relaxed);
    const uint64 t = tail.load(std::memory_order_acquire);
    if (count < 0 || static_cast<uint64>(count) > buffer.size() - (h - t)) return false;
    const uint64 start = h & mask;
    // The copy is split where the buffer ends. With 8 slots, head 14 and tail 9, three floats are
    // free; writing 3 starts at slot 6, puts 2 there and 1 at slot 0.
    const uint64 first = std::min<uint64>(count, buffer.size() - start);
    std::memcpy(buffer.data() + start, data, first * sizeof(float));
    std::memcpy(buffer.data(), data + first, (count - first) * sizeof(float));
    head.store(h + count, std::memory_order_release);
    return true;
}

int64 SpscRing::read(float* data, int64 count) noexcept {
    const uint64 t = tail.load(std::memory_order_relaxed);
    const uint64 h = head.load(std::memory_order_acquire);
    // A negative count reads nothing, and a count above the fill is cut to what is there.
    const uint64 n = std::min<uint64>(std::max<int64>(count, 0), h - t);
    const uint64 start = t & mask;
    const uint64 first = std::min<uint64>(n, buffer.size() - start);
    std::memcpy(data, buffer.data() + start, first * sizeof(float));
    std::memcpy(data + first, buffer.data(), (n - first) * sizeof(float));
    tail.store(t + n, std::memory_order_release);
    return static_cast<int64>(n);
}

} // namespace halyx
