// System-exclusive chunks and events: data given with and without a length, completeness, the
// chunk shared by copies, both stored forms round-tripped, and cut, forged and oversized records
// that restore what they can and report false.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/midi/events/psysexevent.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Goes through getByte(), which answers 0 outside the data, so the loop relies on getLength() for
// the true size.
std::vector<uint8> sysexBytesOf(const PSysexChunk& chunk) {
    std::vector<uint8> bytes;
    for (int32 i = 0; i < chunk.getLength(); ++i) bytes.push_back(chunk.getByte(i));
    return bytes;
}

// The 0x00 before the end is deliberate test data: code that treated the message as a C string
// would stop after four bytes.
const std::vector<uint8> kMessage = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};

TEST(PSysexEventTest, dataWithoutLengthEndsAtTheFirstEndOfExclusive) {
    const uint8 data[] = {0xF0, 0x7E, 0x01, 0xF7, 0x55, 0xF7};
    // Length 0 asks for a search for 0xF7. It is found at index 3 and counts as part of the
    // message, giving 4 bytes; the second 0xF7 at index 5 is not reached.
    PSysexEvent event(reinterpret_cast<const char8*>(data), 0);
    EXPECT_EQ(event.getDataLength(), 4);
    EXPECT_TRUE(event.isComplete());
    EXPECT_EQ(event.getByte(3), 0xF7);
    EXPECT_EQ(event.getByte(4), 0) << "beyond the end";
    EXPECT_EQ(event.getByte(-1), 0);

    // A given length is taken as it is, without a search: F0 7E 01 is kept and stays incomplete
    // until the closing byte is appended.
    PSysexEvent open(reinterpret_cast<const char8*>(data), 3);
    EXPECT_FALSE(open.isComplete());
    EXPECT_TRUE(open.appendByte(0xF7));
    EXPECT_TRUE(open.isComplete());

    PSysexChunk chunk;
    const uint8 noEnd[] = {0xF0, 0x01};
    // Null data is refused whatever length comes with it, and the chunk stays empty.
    EXPECT_FALSE(chunk.setData(nullptr, 4));
    EXPECT_EQ(chunk.getLength(), 0);
    // Storing succeeds without an end byte. Whether the message is finished is a separate question
    // for isComplete().
    EXPECT_TRUE(chunk.setData(noEnd, 2));
    EXPECT_FALSE(chunk.isComplete());
}

TEST(PSysexEventTest, withoutChunkAnswersNothingAndCopiesShareTheChunk) {
    PSysexEvent empty;
    // The status belongs to the event itself and does not depend on a chunk being there.
    EXPECT_EQ(empty.getStatus(), 0xF0);
    EXPECT_EQ(empty.getDataLength(), 0);
    EXPECT_EQ(empty.getData().getFillSize(), 0u);
    EXPECT_EQ(empty.getByte(0), 0);
    EXPECT_FALSE(empty.isComplete());

    auto* chunk = new PSysexChunk;
    chunk->setData(kMessage.data(), int32(kMessage.size()));
    {
        PSysexEvent event(chunk);
        // The event adds a reference of its own, so the test still has to release the one from
        // new.
        EXPECT_EQ(chunk->getRefCount(), 2);
        auto* copy = static_cast<PSysexEvent*>(event.clone());
        EXPECT_EQ(copy->getChunk(), chunk);
        EXPECT_EQ(chunk->getRefCount(), 3);
        copy->release();
    }
    EXPECT_EQ(chunk->getRefCount(), 1);
    // Cloning an event shares the chunk, but cloning the chunk copies its bytes, so the append
    // below must not lengthen the original.
    auto* own = static_cast<PSysexChunk*>(chunk->clone());
    EXPECT_EQ(sysexBytesOf(*own), kMessage) << "a chunk's clone copies the bytes";
    own->append(uint8(0));
    EXPECT_EQ(chunk->getLength(), int32(kMessage.size()));
    own->release();
    chunk->release();
}

TEST(PSysexChunkTest, bothStoredFormsRoundTrip) {
    PSysexChunk chunk;
    chunk.setData(kMessage.data(), int32(kMessage.size()));

    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(chunk.save(writer));
    }
    // Two 32-bit counts come before the data: 8 + 6 = 14 bytes.
    EXPECT_EQ(stream.getSize(), int64(8 + kMessage.size()));
    stream.rewind();
    PSysexChunk loaded;
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(loaded.load(reader));
    }
    EXPECT_EQ(sysexBytesOf(loaded), kMessage);
    EXPECT_TRUE(loaded.isComplete());

    FAttributes attributes;
    ASSERT_TRUE(chunk.storeAttributes(attributes));
    EXPECT_EQ(attributes.getIntValue("ChunkSize0"), int64(kMessage.size()));
    // A single chunk is stored without a counter, so the reader has to take a missing counter as
    // one chunk, not as none.
    EXPECT_FALSE(attributes.contains("ChunkCounter"));
    PSysexChunk restored;
    EXPECT_TRUE(restored.restoreAttributes(attributes)) << "without a counter: exactly chunk 0";
    EXPECT_EQ(sysexBytesOf(restored), kMessage);

    // An empty chunk stores and restores as empty.
    PSysexChunk none;
    FAttributes empty;
    none.storeAttributes(empty);
    PSysexChunk back;
    // Zero bytes are a valid content, so the answer is true, unlike that for the broken records
    // further down.
    EXPECT_TRUE(back.restoreAttributes(empty));
    EXPECT_EQ(back.getLength(), 0);
}

TEST(PSysexChunkTest, restoresNumberedChunksInOrder) {
    FAttributes attributes;
    // The counter tells how many numbered pairs to read; their bytes are joined by rising number,
    // here 2 + 3 + 1 = 6.
    attributes.setInt("ChunkCounter", 3);
    const std::vector<std::vector<uint8>> parts = {{0xF0, 0x01}, {0x02, 0x03, 0x04}, {0xF7}};
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string size = "ChunkSize" + std::to_string(i);
        const std::string data = "Chunk" + std::to_string(i);
        attributes.setInt(size.c_str(), int64(parts[i].size()));
        attributes.setBinary(data.c_str(), parts[i].data(), uint32(parts[i].size()), true);
    }
    PSysexChunk chunk;
    EXPECT_TRUE(chunk.restoreAttributes(attributes));
    EXPECT_EQ(sysexBytesOf(chunk), (std::vector<uint8>{0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7}));

    FAttributes none;
    // A counter of 0 differs from a missing one: Chunk0 is present with its size, yet it has to be
    // ignored.
    none.setInt("ChunkCounter", 0);
    none.setInt("ChunkSize0", 1);
    none.setBinary("Chunk0", "x", 1, true);
    PSysexChunk untouched;
    EXPECT_TRUE(untouched.restoreAttributes(none)) << "a counter below 1 reads nothing";
    EXPECT_EQ(untouched.getLength(), 0);
}

TEST(PSysexChunkTest, brokenAttributeRecordsKeepTheChunksBeforeTheFault) {
    using Bytes = std::vector<uint8>;
    // An empty optional leaves its key out of the record. Both lists need the same length, because
    // the loop below walks sizes and uses the same index for data.
    struct Case {
        const char* name;
        std::optional<int64> counter;
        std::vector<std::optional<int64>> sizes;
        std::vector<std::optional<Bytes>> data;
        Bytes kept;
    } cases[] = {
        {"counter beyond the chunks", 3, {2, 1}, {Bytes{0xF0, 0x01}, Bytes{0xF7}}, {0xF0, 0x01, 0xF7}},
        {"a size beyond its bytes", 2, {2, 400}, {Bytes{0xF0, 0x01}, Bytes{0x02}}, {0xF0, 0x01}},
        {"a size without bytes", 2, {2, 1}, {Bytes{0xF0, 0x01}, std::nullopt}, {0xF0, 0x01}},
        {"bytes without a size", 2, {2, std::nullopt}, {Bytes{0xF0, 0x01}, Bytes{0x02}}, {0xF0, 0x01}},
        {"a negative size", std::nullopt, {-5}, {Bytes{0x01}}, {}},
        {"a forged huge counter", 1000000, {1}, {Bytes{0xF0}}, {0xF0}},
        {"a huge size", std::nullopt, {int64(1) << 40}, {Bytes{0xF0}}, {}},
    };
    for (const Case& c : cases) {
        FAttributes attributes;
        if (c.counter) attributes.setInt("ChunkCounter", *c.counter);
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            const std::string size = "ChunkSize" + std::to_string(i);
            const std::string data = "Chunk" + std::to_string(i);
            if (c.sizes[i]) attributes.setInt(size.c_str(), *c.sizes[i]);
            if (c.data[i])
                attributes.setBinary(data.c_str(), c.data[i]->data(), uint32(c.data[i]->size()), true);
        }
        PSysexChunk chunk;
        // Reading stops at the first chunk that fails, and what was joined before it stays. With
        // the counter at 1000000 the missing second chunk ends the loop at index 1. The size 1 <<
        // 40 must be checked in 64 bits: its low 32 bits are 0 and would pass as an empty chunk.
        EXPECT_FALSE(chunk.restoreAttributes(attributes)) << c.name;
        EXPECT_EQ(sysexBytesOf(chunk), c.kept) << c.name;
    }
}

TEST(PSysexChunkTest, brokenBinaryRecordsLeaveTheChunkAsItWas) {
    struct Case {
        const char* name;
        uint32 count;
        uint32 second;
        uint32 bytesPresent;
    } cases[] = {
        {"cut in the bytes", 6, 6, 3},
        {"a forged count", 0x7FFFFFF0u, 0x7FFFFFF0u, 6},
        {"a count beyond the stored limit", 0xFFFFFFFFu, 0xFFFFFFFFu, 6},
        {"a second value above the count", 6, 7, 6},
        {"cut in the counts", 6, 6, 0},
    };
    for (const Case& c : cases) {
        FMemoryStream stream;
        stream.writeUInt32(c.count);
        // This row is picked by its name, so renaming it in the table means changing the text here
        // too. Its stream ends after the first four bytes.
        if (std::string(c.name) != "cut in the counts") stream.writeUInt32(c.second);
        stream.writeRaw(kMessage.data(), c.bytesPresent);
        stream.rewind();
        PSysexChunk chunk;
        // The chunk starts with two bytes of its own, so a load that clears or fills it before all
        // checks have passed shows up below.
        chunk.setData(kMessage.data(), 2);
        CmBinaryArchive reader(&stream, false);
        // 0x7FFFFFF0 still fits a positive int32, so a test for negative counts would not catch
        // it; the count has to be held against the bytes really left.
        EXPECT_FALSE(chunk.load(reader)) << c.name;
        EXPECT_EQ(sysexBytesOf(chunk), (std::vector<uint8>{0xF0, 0x43})) << c.name;
    }

    // A second value below the count is the count again as far as the reader cares.
    FMemoryStream stream;
    stream.writeUInt32(6);
    // The first value rules: with 6 and 2, all six bytes are loaded, not two.
    stream.writeUInt32(2);
    stream.writeRaw(kMessage.data(), 6);
    stream.rewind();
    PSysexChunk chunk;
    CmBinaryArchive reader(&stream, false);
    EXPECT_TRUE(chunk.load(reader));
    EXPECT_EQ(sysexBytesOf(chunk), kMessage);
}

} // namespace
