/*
 * Grows a channel's sample buffer and publishes it through atomics; setActive leaves a request
 * that clearIfDeactivated later consumes, and the last release destroys the object.
 */
#include "components/halyx/core/channel.h"

#include <cstdlib>
#include <cstring>

namespace halyx {

namespace {
constexpr size_t kAlignment = 64;
}

Channel::Channel(int32 direction, int32 index, std::string name, std::u16string displayName, int32 capacity)
    : direction(direction), index(index), name(std::move(name)), displayName(std::move(displayName)) {
    ensureCapacity(capacity);
}

Channel::~Channel() {
    // The list includes the current buffer, so nothing else needs freeing.
    for (float* p : allocations) std::free(p);
}

std::u16string Channel::getDisplayName() const {
    std::lock_guard<std::mutex> lock(displayNameLock);
    return displayName;
}

void Channel::setDisplayName(std::u16string text) {
    std::lock_guard<std::mutex> lock(displayNameLock);
    displayName = std::move(text);
}

void Channel::release() noexcept {
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool Channel::ensureCapacity(int32 frames) {
    // A request for zero frames succeeds without allocating, so the buffer can still be null.
    if (frames <= getCapacity()) return true;
    size_t bytes = static_cast<size_t>(frames) * sizeof(float);
    // aligned_alloc wants a multiple of the alignment: 100 frames take 400 bytes, rounded up to
    // 448.
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    auto* fresh = static_cast<float*>(std::aligned_alloc(kAlignment, bytes));
    if (!fresh) return false;
    // Touching every page now keeps page faults off the audio thread.
    std::memset(fresh, 0, bytes);
    allocations.push_back(fresh);
    // Stored before the capacity, so a reader that sees the new capacity also gets a buffer that
    // large.
    buffer.store(fresh, std::memory_order_release);
    capacity.store(frames, std::memory_order_release);
    return true;
}

void Channel::setActive(bool on) noexcept {
    // Only a change from active to inactive requests a clear; repeated deactivation adds none.
    if (!on && active.load(std::memory_order_acquire)) clearPending.store(true, std::memory_order_release);
    active.store(on, std::memory_order_release);
}

void Channel::clearIfDeactivated() noexcept {
    if (!clearPending.load(std::memory_order_acquire)) return;
    clearPending.store(false, std::memory_order_relaxed);
    std::memset(getBuffer(), 0, static_cast<size_t>(getCapacity()) * sizeof(float));
}

} // namespace halyx
