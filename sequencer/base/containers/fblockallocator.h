// Aligned blocks from the heap (audio buffers and signal processing, always 16-byte aligned) and
// `FBlockAllocator`, a first-fit allocator of variable-size blocks inside growing chunks. The
// other ways to get memory beside the plain heap have headers of their own: `FBlockPool`
// (fblockpool.h), `FChunkAllocator` (fchunkallocator.h) and `FObjectBlockAllocator`
// (fobjectblockallocator.h).
//
// An allocator owns its memory and frees it in its destructor; what it hands out must not be
// used after that. It may be shared between threads: it guards its lists with one lock of its
// own. None of them may be used on the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/threads/flock.h"

#include <new>

template <class T> class TArray;

// Thrown by `allocateAligned` when the heap has no memory: "Not enough memory!".
class FOutOfMemory : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Not enough memory!"; }
};

// An address that is a multiple of alignment with size usable bytes; the heap address sits in
// the 8 bytes before it. Null for an alignment that is not a power of two of at least 2 (a mask
// cannot align to 6 or 12); throws FOutOfMemory.
void* allocateAligned(uint32 size, int32 alignment);
// Null is ignored. Always true.
bool freeAligned(void* pointer);

// The names the audio streams and buffers use for the same two calls.
inline void* alignedAlloc(uint32 bytes, int32 alignment) {
    return allocateAligned(bytes, alignment);
}
inline void alignedFree(void* pointer) {
    freeAligned(pointer);
}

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
