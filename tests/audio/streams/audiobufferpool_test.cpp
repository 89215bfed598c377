/*
 * Checks the memory block that an AudioBuffer owns and the pool that passes such blocks from one
 * buffer to another. The buffer tests come first, because the pool tests build on their rules:
 * fresh memory is zero-filled, and a buffer that gives its block away is left empty. In the pool
 * tests, poolFill recycles blocks of known sizes, a pool call follows, and pooledSizes then reads
 * which blocks remain and in what order. The last two tests cover the process-wide pool and one
 * pool shared by several threads.
 */
#include "sequencer/audio/streams/audiobufferpool.h"

#include "sequencer/audio/streams/audiobuffer.h"
#include "tests/support/allocationcount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Looks at the whole block, not just the used part. An empty buffer also passes, since the loop
// never runs, so the size has to be checked separately.
bool isZeroFilled(const AudioBuffer& buffer) {
    const auto* bytes = static_cast<const uint8*>(buffer.getData());
    for (uint32 i = 0; i < buffer.getSize(); ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// A null pointer counts as aligned, so this does not show that memory exists.
bool isAligned(const void* data) {
    return reinterpret_cast<uintptr_t>(data) % AudioBuffer::kAlignment == 0;
}

// A pool holding blocks of the given sizes, oldest first, each block's first byte marking it.
void poolFill(AudioBufferPool& pool, const std::vector<uint32>& sizes) {
    // Sizes must be above zero, because the first byte is written. A multiple of 256 would leave a
    // mark of 0, which looks the same as fresh memory.
    for (uint32 size : sizes) {
        AudioBuffer buffer(size);
        static_cast<uint8*>(buffer.getData())[0] = static_cast<uint8>(size & 0xFF);
        pool.recycle(buffer);
    }
}

// The sizes of the pooled blocks, taken out newest first and put back in their order.
std::vector<uint32> pooledSizes(AudioBufferPool& pool) {
    // A request for one byte fits every block, so each round takes the newest one. Inserting at
    // the front turns that into oldest first, and recycling in this order rebuilds the pool as it
    // was.
    std::vector<AudioBuffer*> taken;
    while (pool.count() > 0) {
        auto* buffer = new AudioBuffer;
        pool.allocate(*buffer, 1);
        taken.insert(taken.begin(), buffer);
    }
    std::vector<uint32> sizes;
    for (AudioBuffer* buffer : taken) {
        // The size must be read before recycle, which leaves the buffer empty.
        sizes.push_back(buffer->getSize());
        pool.recycle(*buffer);
        buffer->release();
    }
    return sizes;
}

} // namespace

TEST(AudioBuffer, freshMemoryIsAlignedAndZeroFilled) {
    for (uint32 bytes : {1u, 3u, 16u, 100u, 4097u}) {
        AudioBuffer buffer(bytes);
        // Stops the test here on null, since isZeroFilled would read through the pointer.
        ASSERT_NE(buffer.getData(), nullptr);
        EXPECT_TRUE(isAligned(buffer.getData())) << bytes;
        EXPECT_EQ(buffer.getSize(), bytes);
        EXPECT_EQ(buffer.getUsed(), 0);
        EXPECT_TRUE(isZeroFilled(buffer)) << bytes;
    }
    AudioBuffer empty(0);
    EXPECT_EQ(empty.getData(), nullptr);
    EXPECT_EQ(empty.getSize(), 0u);
}

TEST(AudioBuffer, resizeGrowsWithFreshMemoryAndNeverShrinks) {
    struct Case {
        uint32 from;
        uint32 to;
        uint32 size;
        bool replaced;
    };
    // Only a request above the current size replaces the block, and only then does the used count
    // drop to 0. From 100 to 50 the size stays 100 and used stays 7; from 100 to 200 the size is
    // 200 and used is 0. From 0 to 0 nothing is replaced, so even a buffer without memory keeps
    // its 7.
    const Case cases[] = {{100, 50, 100, false},
                          {100, 100, 100, false},
                          {100, 200, 200, true},
                          {0, 64, 64, true},
                          {0, 0, 0, false}};
    for (const Case& c : cases) {
        AudioBuffer buffer(c.from);
        // The non-zero fill makes the later zero check meaningful: bytes carried over from the old
        // block would show up. A size of 0 has no memory to fill.
        if (c.from) std::memset(buffer.getData(), 0x5A, c.from);
        buffer.setUsed(7);
        buffer.resize(c.to);
        EXPECT_EQ(buffer.getSize(), c.size) << c.from << " -> " << c.to;
        EXPECT_EQ(buffer.getUsed(), c.replaced ? 0 : 7) << c.from << " -> " << c.to;
        if (c.replaced) {
            EXPECT_TRUE(isZeroFilled(buffer)) << c.from << " -> " << c.to;
        }
        if (c.size) {
            EXPECT_TRUE(isAligned(buffer.getData()));
        }
    }
}

TEST(AudioBuffer, takeMemoryMovesTheBlock) {
    AudioBuffer source(300);
    source.setUsed(12);
    void* block = source.getData();
    AudioBuffer target(20);
    target.setUsed(5);
    target.takeMemory(source);
    EXPECT_EQ(target.getData(), block);
    EXPECT_EQ(target.getSize(), 300u);
    // The used count does not travel with the block: neither the source's 12 nor the target's 5
    // survives.
    EXPECT_EQ(target.getUsed(), 0);
    EXPECT_EQ(source.getData(), nullptr);
    EXPECT_EQ(source.getSize(), 0u);
    EXPECT_EQ(source.getUsed(), 0);
    // Taking from itself must keep the block rather than free or clear it.
    target.takeMemory(target);
    EXPECT_EQ(target.getData(), block);
}

TEST(AudioBuffer, cloneCopiesContentsIntoMemoryOfItsOwn) {
    AudioBuffer buffer(40);
    std::memset(buffer.getData(), 0x33, 40);
    buffer.setUsed(17);
    auto* copy = static_cast<AudioBuffer*>(buffer.clone());
    EXPECT_NE(copy->getData(), buffer.getData());
    EXPECT_TRUE(isAligned(copy->getData()));
    EXPECT_EQ(copy->getSize(), 40u);
    EXPECT_EQ(copy->getUsed(), 17);
    // All 40 bytes are compared, although only 17 are marked as used: the clone copies the full
    // block.
    EXPECT_EQ(std::memcmp(copy->getData(), buffer.getData(), 40), 0);
    copy->release();

    AudioBuffer empty;
    auto* emptyCopy = static_cast<AudioBuffer*>(empty.clone());
    EXPECT_EQ(emptyCopy->getData(), nullptr);
    emptyCopy->release();
}

TEST(AudioBuffer, typeTestAndMetaClassAreThoseOfAnUnregisteredObject) {
    AudioBuffer buffer;
    EXPECT_TRUE(buffer.isTypeOf("AudioBuffer"));
    EXPECT_TRUE(buffer.isTypeOf("CmObject"));
    EXPECT_TRUE(buffer.isTypeOf("FObject"));
    EXPECT_STREQ(buffer.getClassName(), "AudioBuffer");
    // The class name is the buffer's own, but the meta class is the one of CmObject, so the two do
    // not identify the same class.
    EXPECT_EQ(buffer.getMetaClass(), &CmObject::metaClass);
}

TEST(AudioBufferPool, allocateOfNothingChangesNothing) {
    AudioBufferPool pool;
    // The pooled block would fit any small request, so an unchanged count shows that a request for
    // 0 never takes one.
    poolFill(pool, {100});
    AudioBuffer buffer;
    pool.allocate(buffer, 0);
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(pool.count(), 1);
}

TEST(AudioBufferPool, anEmptyBufferTakesTheNewestBlockThatFitsAsItIs) {
    AudioBufferPool pool;
    poolFill(pool, {100, 400, 300});
    AudioBuffer buffer;
    // Both 400 and 300 can hold 250 bytes; 300 was recycled last and is taken. It keeps its full
    // size, so getSize may exceed the request.
    pool.allocate(buffer, 250);
    EXPECT_EQ(buffer.getSize(), 300u);
    EXPECT_EQ(static_cast<uint8*>(buffer.getData())[0], 300 & 0xFF); // the previous user's data
    EXPECT_EQ(buffer.getUsed(), 0);
    EXPECT_EQ(pooledSizes(pool), (std::vector<uint32>{100, 400}));
}

// Block-wise readers borrow and return a block per read: once the pool holds the block, that
// allocates nothing (the emptied holder of the block is kept for its return).
TEST(AudioBufferPool, steadyBorrowingAndReturningAllocatesNothing) {
    AudioBufferPool pool(4);
    // The warm-up puts one block into the pool before counting starts, so the first real
    // allocation is not counted.
    AudioBuffer warm;
    pool.allocate(warm, 4096);
    pool.recycle(warm);
    AllocationCount count;
    for (int i = 0; i < 8; ++i) {
        AudioBuffer buffer;
        pool.allocate(buffer, 4096);
        ASSERT_NE(buffer.getData(), nullptr);
        pool.recycle(buffer);
    }
    EXPECT_EQ(count.made(), 0);
    EXPECT_EQ(pool.count(), 1);
}

TEST(AudioBufferPool, withoutAFittingBlockTheBufferGetsFreshMemory) {
    AudioBufferPool pool;
    poolFill(pool, {100, 200});
    AudioBuffer buffer;
    pool.allocate(buffer, 500);
    EXPECT_EQ(buffer.getSize(), 500u);
    EXPECT_TRUE(isZeroFilled(buffer));
    EXPECT_EQ(pool.count(), 2);
}

TEST(AudioBufferPool, aBufferHoldingMemoryGrowsWithoutThePool) {
    struct Case {
        uint32 request;
        uint32 size;
        int32 used;
    };
    // Requests of 50 and 100 fit the 100 bytes already held and change nothing, not even the used
    // count. A request of 200 gets fresh memory of exactly 200, although the pooled 1000 would
    // have fitted.
    const Case cases[] = {{50, 100, 9}, {100, 100, 9}, {200, 200, 0}};
    for (const Case& c : cases) {
        AudioBufferPool pool;
        poolFill(pool, {1000});
        AudioBuffer buffer(100);
        std::memset(buffer.getData(), 0x77, 100);
        buffer.setUsed(9);
        pool.allocate(buffer, c.request);
        EXPECT_EQ(buffer.getSize(), c.size) << c.request;
        EXPECT_EQ(buffer.getUsed(), c.used) << c.request;
        if (c.size != 100) {
            EXPECT_TRUE(isZeroFilled(buffer)) << c.request;
        }
        EXPECT_EQ(pooledSizes(pool), (std::vector<uint32>{1000})) << c.request; // not consulted
    }
}

TEST(AudioBufferPool, recycleTakesTheMemoryAndLeavesTheBufferEmpty) {
    AudioBufferPool pool;
    AudioBuffer empty;
    pool.recycle(empty);
    EXPECT_EQ(pool.count(), 0);

    AudioBuffer buffer(64);
    void* block = buffer.getData();
    buffer.setUsed(3);
    pool.recycle(buffer);
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getSize(), 0u);
    EXPECT_EQ(buffer.getUsed(), 0);
    EXPECT_EQ(pool.count(), 1);

    AudioBuffer next;
    pool.allocate(next, 64);
    EXPECT_EQ(next.getData(), block); // handed over without copying
}

TEST(AudioBufferPool, pastTheLimitTheSmallestBlockGoesTheOldestOfEqualOnes) {
    struct Case {
        std::vector<uint32> sizes; // oldest first; the last one passes the limit
        std::vector<uint32> kept;
    };
    // Fifteen sizes from 100 to 240 in steps of 10 fill the pool to its limit, so each case's
    // sixteenth block forces one out.
    std::vector<uint32> fifteen;
    for (uint32 i = 0; i < 15; ++i) fifteen.push_back(100 + i * 10);
    std::vector<uint32> withEqualSmallest = fifteen;
    withEqualSmallest[3] = 50;
    withEqualSmallest[9] = 50;
    std::vector<uint32> keptEqual = withEqualSmallest;
    // Of the two blocks of 50, at positions 3 and 9, the older one at position 3 goes. The new 60
    // is larger than both and stays.
    keptEqual.erase(keptEqual.begin() + 3);
    keptEqual.push_back(60);
    std::vector<uint32> keptNew = fifteen;
    keptNew.erase(keptNew.begin());
    keptNew.push_back(1000);
    std::vector<uint32> newSmallest = fifteen;
    std::vector<uint32> sizesNewSmallest = fifteen;
    sizesNewSmallest.push_back(10);
    std::vector<uint32> sizesEqual = withEqualSmallest;
    sizesEqual.push_back(60);
    std::vector<uint32> sizesNew = fifteen;
    sizesNew.push_back(1000);
    // In the last case the incoming block of 10 is itself the smallest, so it is the one dropped
    // and the pool keeps its earlier fifteen.
    const Case cases[] = {{sizesNew, keptNew}, {sizesEqual, keptEqual}, {sizesNewSmallest, newSmallest}};
    for (const Case& c : cases) {
        AudioBufferPool pool(AudioBufferPool::kGlobalLimit);
        poolFill(pool, c.sizes);
        EXPECT_EQ(pool.count(), 15);
        EXPECT_EQ(pooledSizes(pool), c.kept);
    }
}

TEST(AudioBufferPool, withoutALimitThePoolGrowsWithoutBound) {
    // Zero and negative limits both mean that no block is ever pushed out.
    for (int32 limit : {0, -1}) {
        AudioBufferPool pool(limit);
        poolFill(pool, std::vector<uint32>(40, 32));
        EXPECT_EQ(pool.count(), 40) << limit;
    }
}

TEST(AudioBufferPool, trimFreesTheNewestBlocks) {
    struct Case {
        int32 count;
        std::vector<uint32> kept;
    };
    // The argument is the number of blocks to keep. A negative number, or one above the current
    // count, leaves the pool alone; 2 drops only the 30, and 0 empties it.
    const Case cases[] = {{-1, {10, 20, 30}}, {5, {10, 20, 30}}, {2, {10, 20}}, {0, {}}};
    for (const Case& c : cases) {
        AudioBufferPool pool;
        poolFill(pool, {10, 20, 30});
        pool.trim(c.count);
        EXPECT_EQ(pooledSizes(pool), c.kept) << c.count;
    }
}

TEST(AudioBufferPool, reserveAndAddBlockAddZeroFilledBlocks) {
    AudioBufferPool pool;
    poolFill(pool, {10});
    // The first argument is the total to reach, not the number to add: with the block of 10
    // already there, two of 128 are added. The later call for 2 finds three blocks and adds none.
    pool.reserve(3, 128);
    EXPECT_EQ(pooledSizes(pool), (std::vector<uint32>{10, 128, 128}));
    pool.reserve(2, 256);
    EXPECT_EQ(pool.count(), 3);
    pool.reserve(5, 0);
    EXPECT_EQ(pool.count(), 3);
    pool.addBlock(512);
    pool.addBlock(0);
    pool.addBlock(-4);
    EXPECT_EQ(pooledSizes(pool), (std::vector<uint32>{10, 128, 128, 512}));
    AudioBuffer buffer;
    pool.allocate(buffer, 512);
    EXPECT_TRUE(isAligned(buffer.getData()));
    EXPECT_TRUE(isZeroFilled(buffer));
}

TEST(AudioBufferPool, reserveStaysWithinTheLimit) {
    AudioBufferPool pool(4);
    pool.reserve(10, 64);
    EXPECT_EQ(pool.count(), 4);
}

TEST(AudioBufferPool, globalPoolLivesBetweenItsProcedures) {
    // The global pool is shared by the whole process, so this test needs to start without one and
    // destroys its own at the end.
    ASSERT_EQ(AudioBufferPool::getGlobal(), nullptr);
    AudioBuffer buffer;
    AudioBufferPool::allocateFromGlobal(buffer, 48); // no pool: memory of the buffer's own
    EXPECT_EQ(buffer.getSize(), 48u);
    // Without a global pool the buffer still gives up its memory, so callers need not check
    // whether a pool exists.
    AudioBufferPool::recycleToGlobal(buffer);
    EXPECT_EQ(buffer.getData(), nullptr);

    ASSERT_TRUE(AudioBufferPool::createGlobal());
    AudioBufferPool* pool = AudioBufferPool::getGlobal();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getLimit(), 15);
    EXPECT_TRUE(AudioBufferPool::createGlobal()); // a second start-up keeps the pool
    EXPECT_EQ(AudioBufferPool::getGlobal(), pool);

    AudioBufferPool::allocateFromGlobal(buffer, 48);
    void* block = buffer.getData();
    AudioBufferPool::recycleToGlobal(buffer);
    EXPECT_EQ(pool->count(), 1);
    // The buffer was emptied by the recycle, so it turns to the pool, where the 48-byte block fits
    // a request for 16.
    AudioBufferPool::allocateFromGlobal(buffer, 16);
    EXPECT_EQ(buffer.getData(), block);
    AudioBufferPool::recycleToGlobal(buffer);

    EXPECT_TRUE(AudioBufferPool::destroyGlobal());
    EXPECT_EQ(AudioBufferPool::getGlobal(), nullptr);
    EXPECT_TRUE(AudioBufferPool::destroyGlobal());
}

TEST(AudioBufferPool, threadsShareOnePoolEachBlockWithOneOwnerAtATime) {
    // The limit is below the number of threads, so recycling can also push blocks out while other
    // threads are allocating.
    AudioBufferPool pool(3);
    constexpr int32 kThreads = 4;
    constexpr int32 kRounds = 2000;
    std::vector<std::thread> threads;
    for (int32 t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, t] {
            AudioBuffer buffer;
            for (int32 i = 0; i < kRounds; ++i) {
                // Sizes run from 64 to 320 in steps of 64, and differ between threads in the same
                // round: for i = 1 and t = 2, 9 % 5 is 4, giving 320. A block may thus be too
                // small for the next borrower.
                const uint32 bytes = 64u + static_cast<uint32>((i * 7 + t) % 5) * 64u;
                pool.allocate(buffer, bytes);
                // The memory belongs to this thread alone until it is recycled.
                std::memset(buffer.getData(), t + 1, bytes);
                const auto* data = static_cast<const uint8*>(buffer.getData());
                // Each thread writes its own value, 1 to 4, so a block handed to two threads at
                // once could show a foreign byte at either end.
                if (data[0] != t + 1 || data[bytes - 1] != t + 1) ADD_FAILURE();
                pool.recycle(buffer);
            }
        });
    }
    // All threads must be joined before the counts are read and before the vector is destroyed, as
    // destroying a joinable std::thread terminates the program.
    for (std::thread& thread : threads) thread.join();
    EXPECT_GE(pool.count(), 1);
    EXPECT_LE(pool.count(), 3);
}
