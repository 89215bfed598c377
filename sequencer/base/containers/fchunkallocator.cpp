/*
 * Hands out blocks from one free list and carves a new chunk into it when it is empty; freed
 * blocks go to the front and are reused first. Chunks are listed so that the destructor can free
 * them.
 */
#include "sequencer/base/containers/fchunkallocator.h"

#include "sequencer/base/containers/freelistlink.h"

#include "sequencer/base/containers/tarray.h"

#include <cstdlib>

FChunkAllocator::FChunkAllocator(int32 blocksPerChunk, int32 blockSize)
    : blocksPerChunk(blocksPerChunk > 0 ? blocksPerChunk : 1), blockSize(blockSize < 8 ? 8 : blockSize),
      chunks(new TArray<void*>(0, 10)) {}

FChunkAllocator::~FChunkAllocator() {
    for (int32 i = 0; i < chunks->getCount(); ++i) std::free(chunks->at(i));
    delete chunks;
}

void* FChunkAllocator::allocate() {
    FLockGuard guard(lock);
    if (!freeList) {
        auto* chunk = static_cast<uint8*>(std::malloc(static_cast<size_t>(blocksPerChunk) * blockSize));
        if (!chunk) return nullptr;
        // Listed before it is carved, so no block comes from a chunk the destructor would miss.
        if (!chunks->add(chunk)) {
            std::free(chunk);
            return nullptr;
        }
        for (int32 i = 0; i < blocksPerChunk; ++i) {
            uint8* block = chunk + static_cast<size_t>(i) * blockSize;
            // Three blocks of 16 bytes link offset 0 to 16 to 32 to null, so they come out in
            // address order.
            setNextFreeBlock(block, i + 1 < blocksPerChunk ? block + blockSize : nullptr);
        }
        freeList = chunk;
    }
    void* block = freeList;
    freeList = nextFreeBlock(block);
    return block;
}

void FChunkAllocator::free(void* block) {
    if (!block) return;
    FLockGuard guard(lock);
    setNextFreeBlock(block, freeList);
    freeList = block;
}
