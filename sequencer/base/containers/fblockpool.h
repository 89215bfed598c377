// `FBlockPool`: a bounded pool of recycled fixed-size blocks from the heap.
//
// The allocator owns its memory and frees it in its destructor; what it hands out must not be
// used after that. It may be shared between threads: one lock of its own guards its lists. Not
// for the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/threads/flock.h"

#include <atomic>

// Keeps up to limit blocks for reuse; the rest go back to the heap.
class FBlockPool {
public:
    FBlockPool(int32 limit, int32 blockSize);
    ~FBlockPool();
    FBlockPool(const FBlockPool&) = delete;
    FBlockPool& operator=(const FBlockPool&) = delete;

    // The block recycled last, else a new one from the heap (null when the heap fails).
    void* allocate();
    void recycle(void* block);
    int32 getCount() const { return count.load(std::memory_order_relaxed); }

private:
    int32 limit;
    int32 blockSize;
    // Looked at without the lock as a quick test, decided again under it.
    std::atomic<int32> count{0};
    std::atomic<void*> freeList{nullptr};
    FLock lock{"FLock"};
};
