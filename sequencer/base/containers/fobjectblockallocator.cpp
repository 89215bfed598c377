/*
 * Each block hands out slots by number: freed ones from a stack of slot numbers first, then fresh
 * ones in ascending order. allocate uses the first block with room and adds a block when all are
 * full; free finds the block by address and pushes the slot number back.
 */
#include "sequencer/base/containers/fobjectblockallocator.h"

#include "sequencer/base/containers/tarray.h"

#include <new>

struct FObjectBlock {
    uint16* freeSlots;
    uint8* storage;
    uint16 freeCount;
    // A high-water mark that freeing does not lower; slots from this number on were never handed
    // out.
    uint16 usedCount;
    uint16 elementSize;
};

// The size is clamped to 1..65,535 so that it fits the 16-bit elementSize of FObjectBlock.
FObjectBlockAllocator::FObjectBlockAllocator(int32 elementSize)
    : elementSize(elementSize < 1 ? 1 : (elementSize > 0xFFFF ? 0xFFFF : elementSize)),
      blocks(new TArray<FObjectBlock*>(0, 10)) {
    // The first block is there from the start; without memory the first allocate tries again.
    addBlock();
}

FObjectBlockAllocator::~FObjectBlockAllocator() {
    for (int32 i = 0; i < blocks->getCount(); ++i) {
        FObjectBlock* block = blocks->at(i);
        delete[] block->freeSlots;
        delete[] block->storage;
        delete block;
    }
    delete blocks;
}

FObjectBlock* FObjectBlockAllocator::addBlock() {
    auto* block = new (std::nothrow) FObjectBlock{nullptr, nullptr, 0, 0, static_cast<uint16>(elementSize)};
    if (!block) return nullptr;
    block->freeSlots = new (std::nothrow) uint16[kSlotsPerBlock];
    block->storage = new (std::nothrow) uint8[static_cast<size_t>(elementSize) * kSlotsPerBlock];
    if (!block->freeSlots || !block->storage || !blocks->add(block)) {
        // Either array may be null here, which delete[] accepts; a failure leaves the list as it
        // was.
        delete[] block->freeSlots;
        delete[] block->storage;
        delete block;
        return nullptr;
    }
    return block;
}

int32 FObjectBlockAllocator::countBlocks() const {
    return blocks->getCount();
}

void* FObjectBlockAllocator::allocate() {
    FLockGuard guard(lock);
    FObjectBlock* chosen = nullptr;
    for (int32 i = 0; i < blocks->getCount() && !chosen; ++i) {
        FObjectBlock* block = blocks->at(i);
        if (block->freeCount > 0 || block->usedCount < kSlotsPerBlock) chosen = block;
    }
    if (!chosen && !(chosen = addBlock())) return nullptr;
    uint32 slot;
    // After slots 0, 1 and 2 are handed out and 1 is freed, the next call returns 1 and the one
    // after it 3.
    if (chosen->freeCount > 0)
        slot = chosen->freeSlots[--chosen->freeCount];
    else
        slot = chosen->usedCount++;
    return chosen->storage + static_cast<size_t>(slot) * chosen->elementSize;
}

void FObjectBlockAllocator::free(void* pointer) {
    if (!pointer) return;
    FLockGuard guard(lock);
    auto* p = static_cast<uint8*>(pointer);
    for (int32 i = 0; i < blocks->getCount(); ++i) {
        FObjectBlock* block = blocks->at(i);
        const size_t span = static_cast<size_t>(block->elementSize) * kSlotsPerBlock;
        if (p < block->storage || p >= block->storage + span) continue;
        // The division turns the address into a slot number: with 24-byte elements, offset 72 is
        // slot 3. A pointer outside every block is ignored.
        if (block->freeCount < kSlotsPerBlock)
            block->freeSlots[block->freeCount++] =
                static_cast<uint16>((p - block->storage) / block->elementSize);
    }
}
