#include "sequencer/base/containers/fblockpool.h"

#include <cstdlib>
#include <cstring>

namespace {

// A free block keeps the address of the next one in its first bytes.
void* nextOf(void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void setNext(void* block, void* next) {
    std::memcpy(block, &next, sizeof next);
}

} // namespace

FBlockPool::FBlockPool(int32 limit, int32 blockSize) : limit(limit), blockSize(blockSize) {}

FBlockPool::~FBlockPool() {
    void* block = freeList.load();
    while (block) {
        void* next = nextOf(block);
        std::free(block);
        block = next;
    }
}

void* FBlockPool::allocate() {
    if (freeList.load(std::memory_order_relaxed)) {
        FLockGuard guard(lock);
        if (void* block = freeList.load(std::memory_order_relaxed)) {
            freeList.store(nextOf(block), std::memory_order_relaxed);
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
        setNext(block, freeList.load(std::memory_order_relaxed));
        freeList.store(block, std::memory_order_relaxed);
        count.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::free(block);
}
