/*
 * Hands out zeroed, aligned float buffers from numbered slots and keeps them for reuse.
 * restartSlot sets a slot's buffer length and rewinds its count; take then returns the next
 * buffer, allocating only when the slot has none left.
 */
#include "sequencer/audio/graph/operators/pluxblockbuffers.h"

#include <cstdlib>
#include <cstring>

namespace {

float* allocateBlock(int32 samples) {
    size_t bytes = static_cast<size_t>(samples) * sizeof(float);
    // aligned_alloc wants a multiple of the alignment.
    bytes = (bytes + PluxBlockBuffers::kAlignment - 1) / PluxBlockBuffers::kAlignment *
            PluxBlockBuffers::kAlignment;
    return static_cast<float*>(std::aligned_alloc(PluxBlockBuffers::kAlignment, bytes));
}

} // namespace

PluxBlockBuffers::~PluxBlockBuffers() {
    clear();
}

void PluxBlockBuffers::restartSlot(int32 slot, int32 samples) {
    if (slot < 0) return;
    if (static_cast<size_t>(slot) >= slots.size()) slots.resize(static_cast<size_t>(slot) + 1);
    Slot& entry = slots[static_cast<size_t>(slot)];
    // A new length frees the slot's buffers, so pointers taken earlier become invalid; with the
    // same length, later takes return the same memory.
    if (entry.samples != samples) {
        for (float* buffer : entry.buffers) std::free(buffer);
        entry.buffers.clear();
        entry.samples = samples;
    }
    entry.taken = 0;
}

float* PluxBlockBuffers::take(int32 slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return nullptr;
    Slot& entry = slots[static_cast<size_t>(slot)];
    if (entry.samples <= 0) return nullptr;
    // With three buffers held, the first three takes after a restart reuse them and the fourth
    // allocates.
    if (entry.taken == static_cast<int32>(entry.buffers.size())) {
        float* buffer = allocateBlock(entry.samples);
        if (!buffer) return nullptr;
        entry.buffers.push_back(buffer);
    }
    float* buffer = entry.buffers[static_cast<size_t>(entry.taken++)];
    // A reused buffer still holds its previous samples.
    std::memset(buffer, 0, static_cast<size_t>(entry.samples) * sizeof(float));
    return buffer;
}

int32 PluxBlockBuffers::countTaken(int32 slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return 0;
    return slots[static_cast<size_t>(slot)].taken;
}

void PluxBlockBuffers::clear() {
    // The slots hold raw pointers, so clearing them alone would leak the buffers.
    for (Slot& entry : slots)
        for (float* buffer : entry.buffers) std::free(buffer);
    slots.clear();
}
