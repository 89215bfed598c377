// `FChunkAllocator`: fixed-size blocks carved from chunks of the heap.
//
// The allocator owns its memory and frees it in its destructor; what it hands out must not be
// used after that. It may be shared between threads: one lock of its own guards its lists. Not
// for the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/threads/flock.h"

template <class T> class TArray;

// Fixed-size blocks carved from chunks; memory returns to the heap only at destruction.
class FChunkAllocator {
public:
    FChunkAllocator(int32 blocksPerChunk, int32 blockSize);
    ~FChunkAllocator();
    FChunkAllocator(const FChunkAllocator&) = delete;
    FChunkAllocator& operator=(const FChunkAllocator&) = delete;

    void* allocate();
    void free(void* block);

private:
    int32 blocksPerChunk;
    int32 blockSize;
    void* freeList = nullptr;
    TArray<void*>* chunks;
    FLock lock{"FLock"};
};
