/*
 * Checks a growable block of bytes that keeps two numbers: the size of its memory and the fill
 * size, the part in use. Appending, prepending and text conversion move the fill size, reading
 * advances it as a position, and shift works on the whole memory. Most tests build a small buffer
 * from listed bytes, change it, and compare the bytes in use. The others cover handing the memory
 * over, hex text and refused input.
 */
#include "sequencer/base/containers/buffer.h"

#include "sequencer/base/strings/fstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using BufferBytes = std::vector<uint8>;

BufferBytes inUse(const Buffer& buffer) {
    const auto* bytes = static_cast<const uint8*>(buffer.getMemory());
    return BufferBytes(bytes, bytes + buffer.getFillSize());
}

// A buffer built from given bytes has them all in use, so its size and fill size are equal.
Buffer bufferOf(const BufferBytes& bytes) {
    return Buffer(bytes.data(), uint32(bytes.size()));
}

} // namespace

TEST(Buffer, growsInStepsOfDelta) {
    Buffer buffer;
    EXPECT_EQ(buffer.getSize(), 0u);
    ASSERT_TRUE(buffer.put(uint8(1)));
    EXPECT_EQ(buffer.getSize(), 4096u);
    EXPECT_EQ(buffer.getFillSize(), 1u);
    std::vector<uint8> more(4096, 7);
    // 1 + 4096 bytes are one more than the first step holds, so a second step is added and the
    // size becomes 8192.
    ASSERT_TRUE(buffer.put(more.data(), uint32(more.size())));
    EXPECT_EQ(buffer.getSize(), 8192u);
    EXPECT_EQ(buffer.getFillSize(), 4097u);

    Buffer zeroDelta;
    zeroDelta.setDelta(0);
    ASSERT_TRUE(zeroDelta.put('x'));
    EXPECT_EQ(zeroDelta.getSize(), 4096u) << "a delta of 0 grows by the default step";
    // The cast selects the overload for raw memory; a null source with a length is refused.
    EXPECT_FALSE(zeroDelta.put(static_cast<const void*>(nullptr), 3));
}

TEST(Buffer, constructorsAndFillSize) {
    Buffer filled(16, 0xAA);
    EXPECT_EQ(filled.getSize(), 16u);
    EXPECT_EQ(filled.getFillSize(), 0u);
    for (uint32 i = 0; i < 16; ++i) EXPECT_EQ(filled[i], 0xAA);
    // The fill size may reach the size of the memory but not pass it, and setting it never
    // allocates.
    EXPECT_FALSE(filled.setFillSize(17));
    EXPECT_TRUE(filled.setFillSize(16));
    EXPECT_EQ(filled[99], 0) << "out of range reads the dummy byte";

    Buffer copy(filled);
    EXPECT_TRUE(copy.equals(filled));
    EXPECT_EQ(copy.getFillSize(), 16u);
}

TEST(Buffer, textAppendsAndPrepends) {
    Buffer buffer;
    ASSERT_TRUE(buffer.put("bc"));
    ASSERT_TRUE(buffer.prependChar8('a'));
    ASSERT_TRUE(buffer.prepend(">"));
    EXPECT_FALSE(buffer.prepend(""));
    EXPECT_FALSE(buffer.put(static_cast<const char8*>(nullptr)));
    // Text put or prepended goes in without a terminator, so one must be added before str8 is read
    // as a C string.
    ASSERT_TRUE(buffer.endString8());
    EXPECT_STREQ(buffer.str8(), ">abc");

    Buffer wide;
    ASSERT_TRUE(wide.put(String("hi")));
    EXPECT_EQ(wide.getFillSize(), 6u) << "a String goes with its terminator";
    EXPECT_EQ(std::u16string(wide.str16()), u"hi");
}

TEST(Buffer, shiftAtOpensAndClosesGaps) {
    struct Case {
        BufferBytes bytes;
        uint32 position;
        int32 amount;
        BufferBytes expected; // bytes in use afterwards; gap bytes compared only where known
        uint32 fill;
    };
    // A negative amount removes bytes from the position on and closes the gap: at position 1, -1
    // turns 1, 2, 3 into 1, 3. At position 2, -2 would need a byte past the end.
    const Case cases[] = {
        {{1, 2, 3}, 0, -1, {2, 3}, 2},    {{1, 2, 3}, 1, -1, {1, 3}, 2},
        {{1, 2, 3}, 0, -3, {1, 2, 3}, 3}, // removing everything does nothing
        {{1, 2, 3}, 2, -2, {1, 2, 3}, 3}, // reaching past the bytes in use is refused
        {{1, 2, 3}, 0, 0, {1, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        Buffer buffer = bufferOf(c.bytes);
        buffer.shiftAt(c.position, c.amount);
        EXPECT_EQ(buffer.getFillSize(), c.fill);
        EXPECT_EQ(inUse(buffer), c.expected) << "position " << c.position << " amount " << c.amount;
    }
    Buffer opened = bufferOf({1, 2});
    // A positive amount opens a gap and moves the rest up. The two bytes inside the gap are not
    // checked, as their content is not defined.
    opened.shiftAt(0, 2);
    EXPECT_EQ(opened.getFillSize(), 4u);
    EXPECT_EQ(opened[2], 1);
    EXPECT_EQ(opened[3], 2);
}

TEST(Buffer, shiftMovesWholeMemory) {
    Buffer up = bufferOf({1, 2, 3, 4});
    // The size stays the same: the 4 falls off the end and the freed first byte takes the fill
    // value.
    up.shift(1, 0xEE);
    EXPECT_EQ(inUse(up), (BufferBytes{0xEE, 1, 2, 3}));
    Buffer down = bufferOf({1, 2, 3, 4});
    down.shift(-2, 0);
    EXPECT_EQ(inUse(down), (BufferBytes{3, 4, 0, 0}));
    Buffer all = bufferOf({1, 2});
    all.shift(-5, 9);
    EXPECT_EQ(inUse(all), (BufferBytes{9, 9}));
}

TEST(Buffer, copyInsideMemory) {
    Buffer buffer = bufferOf({1, 2, 3, 4});
    EXPECT_FALSE(buffer.copy(0, 1, 0));
    // The arguments are source, destination and count. Bytes 2 to 4 would be read from a memory of
    // four, so the copy is refused; only the destination may lie past the end.
    EXPECT_FALSE(buffer.copy(2, 0, 3));
    ASSERT_TRUE(buffer.copy(0, 1, 3)); // overlapping
    EXPECT_EQ(inUse(buffer), (BufferBytes{1, 1, 2, 3}));
    ASSERT_TRUE(buffer.copy(0, 3, 2)); // beyond the end: grows to exactly 5
    EXPECT_EQ(buffer.getSize(), 5u);
    EXPECT_EQ(buffer[3], 1);
    EXPECT_EQ(buffer[4], 1);
}

TEST(Buffer, getReadsFromFillSizeOnward) {
    // This constructor leaves the fill size at 0 and writing by index does not move it, so reading
    // starts at the first byte. The gets then return 2, the remaining 2 and 0.
    Buffer buffer(4, 0);
    buffer[0] = 10;
    buffer[1] = 11;
    buffer[2] = 12;
    uint8 out[8] = {};
    EXPECT_EQ(buffer.get(out, 2), 2u);
    EXPECT_EQ(out[1], 11);
    EXPECT_EQ(buffer.get(out, 8), 2u);
    EXPECT_EQ(out[0], 12);
    EXPECT_EQ(buffer.get(out, 8), 0u);
}

TEST(Buffer, takeAndPassHandOverMemory) {
    Buffer source = bufferOf({5, 6});
    Buffer target;
    target.take(source);
    EXPECT_EQ(source.getSize(), 0u);
    EXPECT_EQ(inUse(target), (BufferBytes{5, 6}));
    // pass gives the memory to the caller and leaves the buffer empty. The caller must release it
    // with free, not delete.
    void* memory = target.pass();
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(target.getSize(), 0u);
    EXPECT_EQ(static_cast<uint8*>(memory)[1], 6);
    free(memory);
}

TEST(Buffer, hexTextRoundTrips) {
    String text;
    Buffer buffer = bufferOf({0x0A, 0xFF});
    ASSERT_TRUE(buffer.toHexString(text));
    EXPECT_STREQ(text.text8(), "0AFF");
    EXPECT_FALSE(Buffer().toHexString(text));

    struct Case {
        const char8* text;
        bool ok;
        BufferBytes bytes;
    };
    const Case cases[] = {
        {"0aFF", true, {0x0A, 0xFF}}, {"0aF", false, {}}, {"zz", false, {}}, {"", false, {}},
        {nullptr, false, {}},
    };
    for (const Case& c : cases) {
        Buffer parsed;
        // A null text is replaced for the message, since a null character pointer must not be
        // streamed.
        EXPECT_EQ(parsed.fromHexString(c.text), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(inUse(parsed), c.bytes);
    }
}

TEST(Buffer, convertsBetweenTextWidths) {
    Buffer narrow = bufferOf({'a', 'b'});
    ASSERT_TRUE(narrow.toWideString(0));
    EXPECT_EQ(narrow.getFillSize(), 4u);
    EXPECT_EQ(std::u16string(narrow.str16(), 2), u"ab");

    ASSERT_TRUE(narrow.toMultibyteString(0));
    EXPECT_EQ(narrow.getFillSize(), 2u);
    // The fill size counts only the two letters, yet a terminator follows them in memory, which
    // this comparison relies on.
    EXPECT_STREQ(narrow.str8(), "ab");

    // Three bytes of UTF-8 for one UTF-16 unit: the narrow block must grow beyond the wide one.
    Buffer wide;
    wide.put(u"\u20AC\u20AC");
    ASSERT_TRUE(wide.toMultibyteString(65001));
    EXPECT_EQ(wide.getFillSize(), 6u);
    EXPECT_EQ(inUse(wide), (BufferBytes{0xE2, 0x82, 0xAC, 0xE2, 0x82, 0xAC}));

    // 0xC3 opens a two-byte UTF-8 sequence but 0x28 cannot continue one, so the conversion fails
    // and must leave the original bytes in place.
    Buffer invalid = bufferOf({0xC3, 0x28});
    EXPECT_FALSE(invalid.toWideString(65001));
    EXPECT_EQ(inUse(invalid), (BufferBytes{0xC3, 0x28})) << "a failed conversion changes nothing";
}
