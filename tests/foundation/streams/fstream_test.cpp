#include "tests/foundation/fixtures/testarchive.h"

#include "sequencer/foundation/streams/fbufferstream.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8> streamBytesOf(const FMemoryStream& stream) {
    auto* data = static_cast<const uint8*>(stream.getData());
    return std::vector<uint8>(data, data + stream.getSize());
}

void writeBytes(FMemoryStream& stream, int32 n, uint8 value = 0x5A) {
    std::vector<uint8> bytes(size_t(n), value);
    ASSERT_EQ(stream.writeRaw(bytes.data(), n), n);
}

} // namespace

TEST(FMemoryStream, growsInWholePages) {
    struct Case {
        int32 written;
        int64 capacity;
    };
    for (Case c : {Case{1, 4096}, Case{4096, 4096}, Case{4097, 8192}}) {
        FMemoryStream stream;
        writeBytes(stream, c.written);
        EXPECT_EQ(stream.getSize(), c.written);
        EXPECT_EQ(stream.getCapacity(), c.capacity) << c.written;
    }
}

TEST(FMemoryStream, setSizeNeverShrinksCapacity) {
    FMemoryStream stream;
    writeBytes(stream, 5000);
    stream.setSize(100);
    EXPECT_EQ(stream.getSize(), 100);
    EXPECT_EQ(stream.getCapacity(), 8192);
    stream.setSize(0);
    EXPECT_EQ(stream.getData(), nullptr);
    EXPECT_EQ(stream.getCapacity(), 0);
}

TEST(FMemoryStream, callerMemoryIsNeverGrownNorOverrun) {
    uint8 memory[110];
    std::memset(memory, 0xEE, sizeof memory);
    FMemoryStream stream(memory, 100);
    writeBytes(stream, 100, 0x11);
    EXPECT_TRUE(stream.isOk());
    stream.seek(0, 0);
    writeBytes(stream, 50, 0x22);
    EXPECT_EQ(stream.seek(100, 0), 100);
    uint8 one = 0x33;
    EXPECT_EQ(stream.writeRaw(&one, 1), 0);
    EXPECT_FALSE(stream.isOk());
    EXPECT_EQ(memory[0], 0x22);
    EXPECT_EQ(memory[99], 0x11);
    for (int i = 100; i < 110; i++) EXPECT_EQ(memory[i], 0xEE);
}

TEST(FMemoryStream, seekFromEndStopsAtSize) {
    FMemoryStream stream;
    writeBytes(stream, 100);
    EXPECT_EQ(stream.seek(-10, 2), 90);
    EXPECT_EQ(stream.seek(10, 2), 100);
    EXPECT_EQ(stream.seek(5, 1), 105);
    uint8 byte = 0;
    EXPECT_EQ(stream.readRaw(&byte, 1), 0);
    EXPECT_EQ(stream.tell(), 100);
}

TEST(FMemoryStream, readFromSetsExactSize) {
    FMemoryStream source;
    writeBytes(source, 50, 7);
    source.rewind();
    FMemoryStream target;
    writeBytes(target, 1000);
    target.rewind();
    EXPECT_TRUE(target.readFrom(source, 10));
    EXPECT_EQ(target.getSize(), 10);
    EXPECT_EQ(source.tell(), 10);
    EXPECT_EQ(streamBytesOf(target), std::vector<uint8>(10, 7));
}

TEST(FMemoryStream, copyToStopsAtEndOfData) {
    FMemoryStream source;
    writeBytes(source, 2500);
    source.rewind();
    FMemoryStream dest;
    EXPECT_TRUE(source.copyTo(dest, 3000));
    EXPECT_EQ(dest.getSize(), 2500);
}

TEST(FMemoryStream, copyAndContentComparison) {
    FMemoryStream a;
    writeBytes(a, 3000, 1);
    FMemoryStream b(a);
    EXPECT_EQ(b.getSize(), 3000);
    EXPECT_TRUE(a.isEqualContent(b));
    b.seek(2999, 0);
    uint8 other = 2;
    b.writeRaw(&other, 1);
    EXPECT_FALSE(a.isEqualContent(b));

    FMemoryStream taken;
    taken.takeOver(b);
    EXPECT_EQ(taken.getSize(), 3000);
    EXPECT_EQ(b.getSize(), 0);
    EXPECT_EQ(b.getData(), nullptr);
}

TEST(FMemoryStream, detachHandsOutBlockAndKeepsSize) {
    FMemoryStream stream;
    writeBytes(stream, 20);
    void* block = stream.detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(stream.getSize(), 20);
    EXPECT_EQ(stream.getData(), nullptr);
    std::free(block);
}

TEST(FMemoryStream, pluginInterfaceReportsResults) {
    FMemoryStream stream;
    IPluxStream* plugin = nullptr;
    ASSERT_EQ(stream.queryInterface(kIPluxStreamIid, reinterpret_cast<void**>(&plugin)), kResultOk);
    int32 count = 77;
    char8 data[4] = {1, 2, 3, 4};
    EXPECT_EQ(plugin->write(data, 4, &count), kResultOk);
    EXPECT_EQ(count, 4);
    count = 77;
    EXPECT_EQ(plugin->read(data, 4, &count), kResultFalse);
    EXPECT_EQ(count, 77);
    int64 position = -1;
    EXPECT_EQ(plugin->seek(1, 9, &position), kResultOk);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(plugin->tell(nullptr), kInvalidArgument);
    plugin->release();

    ISizeableStream* sizeable = nullptr;
    ASSERT_EQ(stream.queryInterface(ISizeableStream::iid, reinterpret_cast<void**>(&sizeable)), kResultOk);
    int64 size = 0;
    sizeable->getStreamSize(&size);
    EXPECT_EQ(size, 4);
    sizeable->release();
    EXPECT_EQ(stream.getRefCount(), 1);
}

TEST(FMemoryStream, isCreatedByNameAndById) {
    FUnknown* byName = ClassFactory::instance()->createInstance("FMemoryStream");
    ASSERT_NE(byName, nullptr);
    CmObject* object = castToCmObject(byName);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("FStream"));
    byName->release();

    FUnknown* byId = ClassFactory::instance()->createInstance(IMemoryStream::iid);
    ASSERT_NE(byId, nullptr);
    void* marker = nullptr;
    EXPECT_EQ(byId->queryInterface(IMemoryStream::iid, &marker), kResultOk);
    static_cast<FUnknown*>(marker)->release();
    byId->release();
}

TEST(FStreamStringRecord, writesNarrowAndWideForms) {
    FMemoryStream narrow;
    narrow.writeStringRecord("abc");
    EXPECT_EQ(streamBytesOf(narrow), (std::vector<uint8>{4, 0, 0, 0, 'a', 'b', 'c', 0}));

    FMemoryStream empty;
    empty.writeStringRecord("");
    EXPECT_EQ(streamBytesOf(empty), (std::vector<uint8>{0, 0, 0, 0}));

    FMemoryStream wide;
    wide.writeStringRecord(u"\u00e9");
    EXPECT_EQ(streamBytesOf(wide), (std::vector<uint8>{6, 0, 0, 0, 0xC3, 0xA9, 0, 0xEF, 0xBB, 0xBF}));

    wide.rewind();
    String text;
    ASSERT_TRUE(wide.readStringRecord(text));
    EXPECT_TRUE(text.isWide());
    EXPECT_EQ(text, u"\u00e9");
}

TEST(FStreamStringRecord, acceptsLeadingMarker) {
    FMemoryStream stream;
    const uint8 record[] = {7, 0, 0, 0, 0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 'x', 0};
    stream.writeRaw(record, sizeof record);
    stream.rewind();
    String text;
    ASSERT_TRUE(stream.readStringRecord(text));
    EXPECT_EQ(text, u"\u00e9x");
}

TEST(FStreamStringRecord, readsBackStringsOverFiftyThousandBytes) {
    String big;
    big.assign('q', 60000);
    FMemoryStream stream;
    ASSERT_TRUE(stream.writeStringRecord(big));
    stream.writeStringRecord("next");
    stream.rewind();
    String text;
    ASSERT_TRUE(stream.readStringRecord(text));
    EXPECT_EQ(text.length(), 60000);
    ASSERT_TRUE(stream.readStringRecord(text));
    EXPECT_EQ(text, "next");
}

TEST(FStreamStringRecord, refusesCraftedLengthsWithoutAllocatingThem) {
    struct Case {
        int32 length;
        const char* what;
    };
    for (Case c : {Case{-1, "negative"}, Case{FStream::kMaxStringRecord + 1, "above the bound"},
                   Case{0x7FFFFFFF, "huge"}, Case{1000, "longer than the data"}}) {
        FMemoryStream stream;
        stream.writeInt32(c.length);
        stream.writeStringRecord("abc");
        stream.rewind();
        String text("old");
        EXPECT_FALSE(stream.readStringRecord(text)) << c.what;
        EXPECT_TRUE(text.isEmpty()) << c.what;
    }
}

TEST(FStreamStringRecord, stringMembersKeepTheWidthThroughStreamAndArchive) {
    FMemoryStream stream;
    String narrow("abc");
    String wide(u"\u00e9t\u00e9");
    String empty;
    ASSERT_TRUE(narrow.writeToStream(stream));
    {
        TestArchive writer(&stream, true);
        ASSERT_TRUE(wide.writeToArchive(writer));
        ASSERT_TRUE(empty.writeToArchive(writer));
    }
    EXPECT_EQ(streamBytesOf(stream).size(), 8u + 4u + 9u + 4u);

    stream.rewind();
    String text("old");
    ASSERT_TRUE(text.readFromStream(stream));
    EXPECT_FALSE(text.isWide());
    EXPECT_EQ(text, "abc");
    TestArchive reader(&stream, false);
    ASSERT_TRUE(text.readFromArchive(reader));
    EXPECT_TRUE(text.isWide());
    EXPECT_EQ(text, u"\u00e9t\u00e9");
    ASSERT_TRUE(text.readFromArchive(reader));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(text.readFromArchive(reader));

    TestArchive streamless(nullptr, false);
    text = "old";
    EXPECT_FALSE(text.readFromArchive(streamless));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(narrow.writeToArchive(streamless));
}

TEST(FStream, readLineTrimsAndSkipsBlankLines) {
    FMemoryStream stream;
    const char8 text[] = "  one \t\r\n\r\ntwo";
    stream.writeRaw(text, sizeof text - 1);
    stream.rewind();
    Buffer line;
    ASSERT_TRUE(stream.readLine(line, 1));
    EXPECT_EQ(line.getFillSize(), 3u);
    EXPECT_STREQ(line.str8(), "one");
    EXPECT_EQ(stream.tell(), 11);
    ASSERT_TRUE(stream.readLine(line, 0));
    EXPECT_STREQ(line.str8(), "two");
    EXPECT_FALSE(stream.readLine(line, 0));
}

TEST(FStream, readLineEndsAfterTrailingBlanks) {
    FMemoryStream stream;
    const char8 text[] = "abc  ";
    stream.writeRaw(text, sizeof text - 1);
    stream.rewind();
    Buffer line;
    int lines = 0;
    while (stream.readLine(line, 1) && lines < 10) lines++;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(stream.tell(), 5);
}

TEST(FBufferStream, readsToAllocatedEndThenStartsOver) {
    Buffer buffer;
    buffer.setDelta(8);
    FBufferStream stream(&buffer);
    const char8 bytes[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(stream.writeRaw(bytes, 5), 5);
    EXPECT_EQ(stream.tell(), 5);
    EXPECT_EQ(buffer.getSize(), 8u);
    stream.rewind();
    char8 out[16] = {};
    // Reading runs to the allocated size: the unwritten rest of the grow step comes too.
    EXPECT_EQ(stream.readRaw(out, 16), 8);
    EXPECT_EQ(out[4], 5);
    EXPECT_EQ(stream.readRaw(out, 1), 0);
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_EQ(stream.readRaw(out, 1), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(stream.seek(2, 2), 6);
}
