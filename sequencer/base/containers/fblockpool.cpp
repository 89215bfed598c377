/*
 * Recycled blocks form a last-in, first-out list threaded through their own first bytes; allocate
 * takes from it before asking the heap, and recycle pushes onto it or frees the block.
 */
#include "sequencer/base/containers/fblockpool.h"

#include "sequencer/base/containers/freelistlink.h"

#include <cstdlib>

FBlockPool::FBlockPool(int32 limit, int32 blockSize) : limit(limit), blockSize(blockSize) {}

FBlockPool::~FBlockPool() {
    void* block = freeList.load();
    while (block) {
        // The link lives inside the block, so it must be read before the block is freed.
        void* next = nextFreeBlock(block);
        std::free(block);
        block = next;
    }
}

void* FBlockPool::allocate() {
    if (freeList.load(std::memory_order_relaxed)) {
        FLockGuard guard(lock);
        // Another thread may have taken the last block between the quick test and the lock.
        if (void* block = freeList.load(std::memory_order_relaxed)) {
            freeList.store(nextFreeBlock(block), std::memory_order_relaxed);
            count.fetch_sub(1, std::memory_order_relaxed);
            return block;
        }
    }
    // Room for the link when the block comes back.
    return std::malloc(static_cast<size_t>(blockSize < 8 ? 8 : blockSize));
}

void FBlockPool::recycle(void* block) {
    if (!block) return;
    if (count.load(std::memory_order_relaxed) < limit) {
        FLockGuard guard(lock);
        setNextFreeBlock(block, freeList.load(std::memory_order_relaxed));
        freeList.store(block, std::memory_order_relaxed);
        count.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::free(block);
}
