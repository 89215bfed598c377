// `PluxBlockBuffers`: the private block buffers of one operator, a pool per ring slot.
//
// An operator's connect pass hands an output channel that has no buffer to write into (neither
// an input of the same number nor one its destination offers) a private block buffer: one block
// of float samples, 64-byte aligned. Each ring slot has its own pool. `restartSlot` makes every
// buffer of a slot free again (the slot's tables are being connected anew), and `take` hands out
// the next one, reusing the memory of earlier passes while the block size stays and allocating
// only beyond that. A buffer stays valid until its slot is connected again or the pool goes.
//
// Main thread only, while nothing processes the operator (the root is suspended or the unit is
// halted); the audio thread only reads and writes the samples.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class PluxBlockBuffers {
public:
    static constexpr int32 kAlignment = 64;

    PluxBlockBuffers() = default;
    PluxBlockBuffers(const PluxBlockBuffers&) = delete;
    PluxBlockBuffers& operator=(const PluxBlockBuffers&) = delete;
    ~PluxBlockBuffers();

    // Frees the buffers of slot and makes it hand out blocks of samples from now on (a changed
    // size frees the slot's memory, an unchanged one keeps it for reuse).
    void restartSlot(int32 slot, int32 samples);
    // The next free buffer of slot, zeroed; null when samples is not positive or memory fails.
    float* take(int32 slot);
    // Buffers handed out from slot since its restart.
    int32 countTaken(int32 slot) const;
    // Frees everything.
    void clear();

private:
    struct Slot {
        std::vector<float*> buffers;
        int32 taken = 0;
        int32 samples = 0;
    };
    std::vector<Slot> slots;
};
