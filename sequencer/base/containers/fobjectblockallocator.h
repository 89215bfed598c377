// `FObjectBlockAllocator`: fixed-size slots in blocks (`FObjectBlock`) of 65,535 slots each.
//
// The allocator owns its memory and frees it in its destructor; what it hands out must not be
// used after that. It may be shared between threads: one lock of its own guards its lists. Not
// for the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/threads/flock.h"

template <class T> class TArray;

// One block of 65,535 slots of an `FObjectBlockAllocator`.
struct FObjectBlock;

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

private:
    // A new empty block at the end of the list; null when memory runs out.
    FObjectBlock* addBlock();

    FLock lock{"FLock"};
    int32 elementSize;
    TArray<FObjectBlock*>* blocks;
};
