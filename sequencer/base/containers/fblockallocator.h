// Ways to get memory beside the plain heap: aligned blocks (audio buffers and signal
// processing, always 16-byte aligned), a bounded pool of recycled fixed-size blocks, a chunked
// allocator of fixed-size blocks, a first-fit allocator of variable-size blocks inside growing
// chunks, and an allocator of fixed-size slots in blocks of 65,535.
//
// Each allocator owns its memory and frees it in its destructor; what it hands out must not be
// used after that. Every allocator here may be shared between threads: each guards its lists
// with one lock of its own. None of them may be used on the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/threads/flock.h"

#include <atomic>
#include <new>

template <class T> class TArray;

// Thrown by `allocateAligned` when the heap has no memory: "Not enough memory!".
class FOutOfMemory : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Not enough memory!"; }
};

// An address that is a multiple of alignment with size usable bytes; the heap address sits in
// the 8 bytes before it. Null for an alignment below 2 or odd; throws FOutOfMemory.
void* allocateAligned(uint32 size, int32 alignment);
// Null is ignored. Always true.
bool freeAligned(void* pointer);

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

// First-fit blocks of any size inside zero-filled chunks; each block has a 12-byte header
// (magic 0x40834779, payload size, in-use byte). Free neighbours merge during allocation;
// chunks return to the heap only at destruction. A damaged header ends the walk of its chunk.
class FBlockAllocator {
public:
    static constexpr int32 kMagic = 0x40834779;
    static constexpr uint32 kHeaderSize = 12;

    explicit FBlockAllocator(int32 firstChunkSize);
    ~FBlockAllocator();
    FBlockAllocator(const FBlockAllocator&) = delete;
    FBlockAllocator& operator=(const FBlockAllocator&) = delete;

    // Null for 0, for sizes whose header does not fit in 31 bits and when the heap fails.
    void* allocate(uint32 size);
    // Ignores null and pointers without the magic header.
    void free(void* pointer);

    int32 countChunks() const;
    uint32 getChunkSize() const { return chunkSize; }
    // The payload size in the header of a block handed out (for diagnostics and tests).
    static uint32 blockSize(const void* pointer);

    struct Block {
        int32 size;
        uint8* memory;
        bool operator==(const Block& other) const { return memory == other.memory; }
    };

private:
    TArray<Block>* chunks;
    uint32 chunkSize;
    FLock lock{"FLock"};
};

// Slots of one size in blocks of 65,535, the first made by the constructor; a freed slot is
// handed out again before the block's unused ones.
class FObjectBlockAllocator {
public:
    static constexpr int32 kSlotsPerBlock = 65535;

    explicit FObjectBlockAllocator(int32 elementSize);
    ~FObjectBlockAllocator();
    FObjectBlockAllocator(const FObjectBlockAllocator&) = delete;
    FObjectBlockAllocator& operator=(const FObjectBlockAllocator&) = delete;

    void* allocate();
    void free(void* pointer);
    int32 countBlocks() const;

    struct Block;

private:
    // A new empty block at the end of the list; null when memory runs out.
    Block* addBlock();

    FLock lock{"FLock"};
    int32 elementSize;
    TArray<Block*>* blocks;
};
