/*
 * Exercises CmRingBuffer as a byte queue of fixed capacity: what a write accepts when space runs
 * short, how data survives the wrap at the end of storage, and what peeking, overwriting, resizing
 * and cloning do to the contents. The tests feed the ring numbered bytes and compare what comes
 * out, so a lost, repeated or reordered byte shows up as a wrong value. Reading consumes, so fill
 * levels are checked before the ring is drained.
 */
#include "sequencer/base/containers/cmringbuffer.h"
#include "sequencer/base/objects/metaclass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sizes the result by the fill level and expects a single read to deliver all of it, even when the
// data wraps. The ring is empty afterwards.
std::vector<uint8> drain(CmRingBuffer& ring) {
    std::vector<uint8> out(static_cast<size_t>(ring.getFillLevel()));
    EXPECT_EQ(ring.read(out.data(), static_cast<int32>(out.size())), static_cast<int32>(out.size()));
    return out;
}

// Values count up from first and wrap modulo 256 through the cast, so 250 with n = 8 would end in
// 0, 1.
std::vector<uint8> sequence(uint8 first, int32 n) {
    std::vector<uint8> bytes;
    for (int32 i = 0; i < n; ++i) bytes.push_back(static_cast<uint8>(first + i));
    return bytes;
}

} // namespace

TEST(CmRingBuffer, acceptsExactlyItsCapacity) {
    CmRingBuffer ring(10);
    EXPECT_EQ(ring.getSize(), 10);
    const auto bytes = sequence(0, 10);
    EXPECT_EQ(ring.write(bytes.data(), 10), 10);
    EXPECT_EQ(ring.write(bytes.data(), 1), 0);
    EXPECT_EQ(ring.getFreeSpace(), 0);
    uint8 out[3];
    EXPECT_EQ(ring.read(out, 3), 3);
    // Reading freed three bytes, so of the five offered only three are taken. A short count is the
    // normal answer of a full ring, not an error.
    EXPECT_EQ(ring.write(bytes.data(), 5), 3);
    EXPECT_EQ(ring.getFillLevel(), 10);
}

TEST(CmRingBuffer, wrapsAroundKeepingByteOrder) {
    CmRingBuffer ring(10);
    uint8 scratch[7];
    for (int32 round = 0; round < 5; ++round) {
        // If positions carry over between rounds, seven bytes in a ring of ten start at 0, 7, 4, 1
        // and 8, so several rounds cross the end at different places. The first value changes by
        // 16 per round, which exposes stale bytes.
        const auto bytes = sequence(static_cast<uint8>(round * 16), 7);
        ASSERT_EQ(ring.write(bytes.data(), 7), 7);
        ASSERT_EQ(ring.read(scratch, 7), 7);
        EXPECT_EQ(std::vector<uint8>(scratch, scratch + 7), bytes) << round;
    }
    EXPECT_EQ(ring.fill(0xAB, 20), 10);
    EXPECT_EQ(drain(ring), std::vector<uint8>(10, 0xAB));
}

TEST(CmRingBuffer, peekReadsAheadWithoutConsuming) {
    CmRingBuffer ring(8);
    uint8 skip[5];
    ring.write(skip, 5); // move the positions so that the data wraps
    ring.read(skip, 5);
    const uint8 letters[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    ring.write(letters, 6);
    uint8 out[4] = {};
    // The second argument skips bytes from the read position: 2 skips 'a' and 'b'. An offset of 5
    // leaves just 'f', and 6, the fill level itself, leaves nothing.
    EXPECT_EQ(ring.peek(out, 2, 4), 4);
    EXPECT_EQ(std::vector<uint8>(out, out + 4), (std::vector<uint8>{'c', 'd', 'e', 'f'}));
    EXPECT_EQ(ring.getFillLevel(), 6);
    EXPECT_EQ(ring.peek(out, 5, 4), 1);
    EXPECT_EQ(ring.peek(out, 6, 4), 0);
}

TEST(CmRingBuffer, overwritingWriteDropsTheOldestBytes) {
    struct Case {
        int32 newBytes;
        std::vector<uint8> expected;
    };
    // Four new bytes push out 0 to 3. Of 25 new bytes, 100 to 124, only the last ten fit, so 115
    // to 124 remain, yet the write still reports all 25.
    const Case cases[] = {
        {4, {4, 5, 6, 7, 8, 9, 100, 101, 102, 103}},
        {25, sequence(115, 10)},
    };
    for (const Case& c : cases) {
        CmRingBuffer ring(10);
        const auto old = sequence(0, 10);
        ring.write(old.data(), 10);
        const auto fresh = sequence(100, c.newBytes);
        EXPECT_EQ(ring.write(fresh.data(), c.newBytes, true), c.newBytes);
        EXPECT_EQ(ring.getFillLevel(), 10);
        EXPECT_EQ(drain(ring), c.expected) << c.newBytes;
    }
}

TEST(CmRingBuffer, setSizeDiscardsAndNoStorageMovesNothing) {
    CmRingBuffer ring(4);
    const uint8 bytes[] = {1, 2, 3};
    ring.write(bytes, 3);
    EXPECT_EQ(ring.setSize(6), 0);
    EXPECT_EQ(ring.getFillLevel(), 0);
    EXPECT_EQ(ring.getSize(), 6);

    CmRingBuffer none(0);
    // Without storage, size and free space are -1 rather than 0, while the fill level stays 0.
    // Code that computes with these values must test for -1 first.
    EXPECT_EQ(none.getSize(), -1);
    EXPECT_EQ(none.getFreeSpace(), -1);
    EXPECT_EQ(none.getFillLevel(), 0);
    EXPECT_EQ(none.write(bytes, 3), 0);
    EXPECT_EQ(none.write(bytes, 3, true), 0);
    uint8 out[3];
    EXPECT_EQ(none.read(out, 3), 0);
}

TEST(CmRingBuffer, factoryCreatesItByClassId) {
    auto* ring = static_cast<IRingBuffer*>(ClassFactory::instance()->createInstance(IRingBuffer::iid));
    ASSERT_NE(ring, nullptr);
    // An instance from the factory has no storage yet, so setSize has to come before the first
    // write.
    EXPECT_EQ(ring->getSize(), -1);
    ring->setSize(16);
    const uint8 bytes[] = {9, 8, 7};
    EXPECT_EQ(ring->write(bytes, 3), 3);
    void* object = nullptr;
    ASSERT_EQ(ring->queryInterface(FObject::iid, &object), kResultOk);
    // The void pointer came from a query for FObject, so it must be cast to FObject first. Casting
    // it straight to CmRingBuffer would skip the adjustment between base and derived addresses.
    auto* self = static_cast<CmRingBuffer*>(static_cast<FObject*>(object));
    EXPECT_TRUE(self->isTypeOf("CmRingBuffer"));
    EXPECT_TRUE(self->isTypeOf("CmObject"));
    auto* copy = static_cast<CmRingBuffer*>(self->clone());
    // Draining the clone leaves three bytes in the original: contents and positions are not
    // shared.
    EXPECT_EQ(drain(*copy), (std::vector<uint8>{9, 8, 7}));
    EXPECT_EQ(ring->getFillLevel(), 3);
    copy->release();
    self->release();
    ring->release();
}
