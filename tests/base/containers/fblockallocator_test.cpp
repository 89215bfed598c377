/*
 * Checks the memory helpers from the lowest level up: aligned heap blocks, a pool of recycled
 * blocks, a chunk carver for equal blocks, a variable-size allocator that splits and merges, and a
 * slot allocator for small objects. The tests mostly compare returned addresses, because reuse
 * order, splitting and merging show only there. Several allocations exist just to shape the free
 * space for the next step, so their order matters.
 */
#include "sequencer/base/containers/fblockallocator.h"
#include "sequencer/base/containers/fblockpool.h"
#include "sequencer/base/containers/fchunkallocator.h"
#include "sequencer/base/containers/fobjectblockallocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

TEST(AlignedMemory, alignsAndRefusesOddAlignments) {
    for (int32 alignment : {2, 16, 64, 4096}) {
        void* p = allocateAligned(100, alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(alignment), 0u) << alignment;
        std::memset(p, 0x5A, 100);
        EXPECT_TRUE(freeAligned(p));
    }
    // Alignments below 2 or not a power of two give null instead of being rounded up. Freeing null
    // counts as success.
    EXPECT_EQ(allocateAligned(100, 1), nullptr);
    EXPECT_EQ(allocateAligned(100, 3), nullptr);
    EXPECT_EQ(allocateAligned(100, 0), nullptr);
    EXPECT_TRUE(freeAligned(nullptr));
}

TEST(AlignedMemory, alignedAllocGivesAlignedBlocksOrNullForAlignmentsThatAreNoPowerOfTwo) {
    struct Case {
        uint32 bytes;
        int32 alignment;
        bool expectBlock;
    };
    // Zero bytes still yield a block, and 2 is the smallest alignment accepted. 6, 12 and 24 are
    // even but not powers of two, so testing for evenness alone would let them through.
    const Case cases[] = {
        {0, 2, true},        {1, 2, true},    {100, 8, true},   {1000, 32, true},
        {65536, 4096, true}, {100, 0, false}, {100, 1, false},  {100, -16, false},
        {100, 7, false},     {100, 6, false}, {100, 12, false}, {100, 24, false},
    };
    for (const Case& c : cases) {
        void* p = alignedAlloc(c.bytes, c.alignment);
        EXPECT_EQ(p != nullptr, c.expectBlock) << c.bytes << " @" << c.alignment;
        // Refused cases must stop here: the alignment may be 0, and the modulo below would divide
        // by it.
        if (!p) continue;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(c.alignment), 0u) << c.alignment;
        // The heap block, bytes + alignment + 8 long, sits in the 8 bytes before the address and
        // holds both them and the usable bytes.
        uintptr_t heap = 0;
        // Copied with memcpy because with an alignment of 2 the stored pointer need not lie on an
        // address fit for a direct pointer read.
        std::memcpy(&heap, static_cast<const uint8*>(p) - 8, sizeof heap);
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        // For 100 bytes aligned to 8 the heap block is 116 long, so the address must lie between
        // heap + 8 and heap + 16. Below that the stored pointer would fall outside the block,
        // above it the last usable bytes would.
        EXPECT_GE(address - 8, heap) << c.bytes << " @" << c.alignment;
        EXPECT_LE(address + c.bytes, heap + c.bytes + static_cast<uintptr_t>(c.alignment) + 8)
            << c.bytes << " @" << c.alignment;
        if (c.bytes) std::memset(p, 0xA5, c.bytes);
        alignedFree(p);
    }
    alignedFree(nullptr);
}

TEST(AlignedMemory, runningOutOfMemoryIsReportedWithItsText) {
    // A heap that has no block is not provoked here (the system may over-commit); the exception
    // thrown then is checked directly.
    const FOutOfMemory failure;
    // Looking through the standard base class shows that a handler for std::bad_alloc receives
    // this text too.
    const std::bad_alloc& asBadAlloc = failure;
    EXPECT_STREQ(asBadAlloc.what(), "Not enough memory!");
}

TEST(FBlockPool, keepsUpToItsLimitAndHandsBackTheLastRecycledFirst) {
    FBlockPool pool(2, 184);
    void* a = pool.allocate();
    void* b = pool.allocate();
    void* c = pool.allocate();
    pool.recycle(a);
    pool.recycle(b);
    pool.recycle(c); // beyond the limit: back to the heap
    // With a limit of two, a and b are kept and c is not, so c must not be touched from here on.
    EXPECT_EQ(pool.getCount(), 2);
    // Last in, first out: b was recycled after a.
    EXPECT_EQ(pool.allocate(), b);
    EXPECT_EQ(pool.allocate(), a);
    // The pool is empty now, so this block has to come from the heap, and the count stays at 0.
    void* fresh = pool.allocate();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(pool.getCount(), 0);
    pool.recycle(a);
    pool.recycle(b);
    pool.recycle(fresh);
}

TEST(FChunkAllocator, carvesBlocksInAddressOrderAndReusesFreedOnes) {
    FChunkAllocator chunks(4, 32);
    std::vector<uint8*> blocks;
    for (int32 i = 0; i < 4; ++i) blocks.push_back(static_cast<uint8*>(chunks.allocate()));
    // Four blocks of 32 bytes lie side by side at offsets 0, 32, 64 and 96. The fifth request
    // exceeds the chunk, so its address is only checked for null.
    for (int32 i = 1; i < 4; ++i) EXPECT_EQ(blocks[i], blocks[0] + 32 * i);
    void* fromNewChunk = chunks.allocate();
    EXPECT_NE(fromNewChunk, nullptr);
    chunks.free(blocks[2]);
    EXPECT_EQ(chunks.allocate(), blocks[2]);
}

TEST(FBlockAllocator, growsChunksSplitsAndTakesWhole) {
    FBlockAllocator allocator(1024);
    void* big = allocator.allocate(600);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(allocator.getChunkSize(), 2048u); // 512 < 600: doubled once
    EXPECT_EQ(allocator.countChunks(), 1);

    auto* hundred = static_cast<uint8*>(allocator.allocate(100));
    void* guard = allocator.allocate(10); // keeps the 100 bytes from the unused space behind
    ASSERT_TRUE(hundred && guard);
    allocator.free(hundred);
    // 100 > 2 * 30 + 24: split into 30 and a free block of 100 - 30 - 12 = 58.
    EXPECT_EQ(allocator.allocate(30), hundred);
    EXPECT_EQ(FBlockAllocator::blockSize(hundred), 30u);
    // Each block has its header directly in front of its usable bytes. Skipping the 30 bytes and
    // one header therefore lands on the usable bytes of the remainder, which blockSize can then
    // read.
    EXPECT_EQ(FBlockAllocator::blockSize(hundred + 30 + FBlockAllocator::kHeaderSize), 58u);

    FBlockAllocator whole(4096);
    auto* sixtyFour = static_cast<uint8*>(whole.allocate(64));
    whole.allocate(8);
    whole.free(sixtyFour);
    // 64 is not above 2 * 20 + 24: taken whole.
    EXPECT_EQ(whole.allocate(20), sixtyFour);
    // 2 * 20 + 24 is exactly 64, so this is the boundary case: an equal size does not split. The
    // block keeps its full 64 bytes although 20 were asked for.
    EXPECT_EQ(FBlockAllocator::blockSize(sixtyFour), 64u);
}

TEST(FBlockAllocator, mergesFreeNeighboursAndRefusesBadSizes) {
    FBlockAllocator allocator(4096);
    auto* a = static_cast<uint8*>(allocator.allocate(40));
    auto* b = static_cast<uint8*>(allocator.allocate(40));
    // Separates b from the unused space behind it. Otherwise freeing b could merge with that space
    // as well and the size would not be 40 + 12 + 40 = 92.
    allocator.allocate(8);
    allocator.free(a);
    allocator.free(b);
    // Neither alone holds 80 bytes; together with b's header they hold 92.
    EXPECT_EQ(allocator.allocate(80), a);
    EXPECT_EQ(FBlockAllocator::blockSize(a), 92u);

    EXPECT_EQ(allocator.allocate(0), nullptr);
    EXPECT_EQ(allocator.allocate(0x7FFFFFF4u), nullptr);
    // The pointer passed is 16 bytes into the array, so the 12 header bytes that are inspected in
    // front of it still belong to the array.
    int32 notOurs[8] = {};
    allocator.free(&notOurs[4]); // no magic before it: ignored
    allocator.free(nullptr);
}

TEST(FObjectBlockAllocator, reusesFreedSlotsFirstAndOpensASecondBlock) {
    FObjectBlockAllocator allocator(8);
    EXPECT_EQ(allocator.countBlocks(), 1); // made with its first block
    void* first = allocator.allocate();
    void* second = allocator.allocate();
    allocator.free(first);
    EXPECT_EQ(allocator.allocate(), first);
    EXPECT_EQ(static_cast<uint8*>(second) - static_cast<uint8*>(first), 8);
    // Starts at 2 because first and second already hold slots. The loop uses up the remaining
    // slots, leaving the first block exactly full.
    for (int32 i = 2; i < FObjectBlockAllocator::kSlotsPerBlock; ++i) allocator.allocate();
    EXPECT_EQ(allocator.countBlocks(), 1);
    void* next = allocator.allocate(); // the 65,536th
    EXPECT_EQ(allocator.countBlocks(), 2);
    // The heap may place the second block on either side of the first, so the slot is accepted
    // anywhere outside the first block's range.
    EXPECT_TRUE(next < first ||
                next >= static_cast<uint8*>(first) + 8 * FObjectBlockAllocator::kSlotsPerBlock);
}
