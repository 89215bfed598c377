#include "sequencer/foundation/streams/fstreamer.h"
#include "sequencer/foundation/streams/ipluxstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<uint8>;

// A streamer over a byte vector; writes beyond `capacity` come up short.
class MemoryStreamer : public FStreamer {
public:
    explicit MemoryStreamer(int16 order = 0, Bytes initial = {})
        : FStreamer(order), data(std::move(initial)) {}

    int64 readRaw(void* buffer, int64 size) override {
        const int64 n = std::clamp<int64>(int64(data.size()) - position, 0, size);
        if (n > 0) memcpy(buffer, data.data() + position, size_t(n));
        position += n;
        return n;
    }
    int64 writeRaw(const void* buffer, int64 size) override {
        const int64 n = std::clamp<int64>(capacity - position, 0, size);
        if (int64(data.size()) < position + n) data.resize(size_t(position + n));
        if (n > 0) memcpy(data.data() + position, buffer, size_t(n));
        position += n;
        return n;
    }
    int64 seek(int64 to, int32 mode) override {
        const int64 base = mode == kSeekSet ? 0 : mode == kSeekCurrent ? position : int64(data.size());
        if (base + to < 0) return -1;
        position = base + to;
        return position;
    }
    int64 tell() override { return position; }

    Bytes data;
    int64 position = 0;
    int64 capacity = 1 << 20;
};

} // namespace

TEST(FStreamer, writesEachTypeInBothByteOrders) {
    struct Case {
        const char* name;
        std::function<bool(FStreamer&)> write;
        Bytes order0;
        Bytes order1;
    };
    const Case cases[] = {
        {"int32 258",
         [](FStreamer& s) { return s.writeInt32(258); },
         {0x02, 0x01, 0x00, 0x00},
         {0x00, 0x00, 0x01, 0x02}},
        {"int16 -2", [](FStreamer& s) { return s.writeInt16(-2); }, {0xFE, 0xFF}, {0xFF, 0xFE}},
        {"uint16 0x1234", [](FStreamer& s) { return s.writeUInt16(0x1234); }, {0x34, 0x12}, {0x12, 0x34}},
        {"char16 A", [](FStreamer& s) { return s.writeChar16(u'A'); }, {0x41, 0x00}, {0x00, 0x41}},
        {"char8", [](FStreamer& s) { return s.writeChar8('x'); }, {0x78}, {0x78}},
        {"uint32",
         [](FStreamer& s) { return s.writeUInt32(0xA1B2C3D4); },
         {0xD4, 0xC3, 0xB2, 0xA1},
         {0xA1, 0xB2, 0xC3, 0xD4}},
        {"int64",
         [](FStreamer& s) { return s.writeInt64(0x0102030405060708); },
         {8, 7, 6, 5, 4, 3, 2, 1},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"float 1",
         [](FStreamer& s) { return s.writeFloat(1.0f); },
         {0x00, 0x00, 0x80, 0x3F},
         {0x3F, 0x80, 0x00, 0x00}},
        {"double 1",
         [](FStreamer& s) { return s.writeDouble(1.0); },
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"bool true", [](FStreamer& s) { return s.writeBool(true); }, {0x01, 0x00}, {0x00, 0x01}},
        {"int16 array",
         [](FStreamer& s) {
             const int16 v[] = {1, 2};
             return s.writeInt16Array(v, 2);
         },
         {1, 0, 2, 0},
         {0, 1, 0, 2}},
        {"str8 abc",
         [](FStreamer& s) { return s.writeStr8("abc"); },
         {4, 0, 0, 0, 'a', 'b', 'c', 0},
         {0, 0, 0, 4, 'a', 'b', 'c', 0}},
        {"str8 null", [](FStreamer& s) { return s.writeStr8(nullptr); }, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int16 order : {0, 1}) {
            MemoryStreamer streamer(order);
            EXPECT_TRUE(c.write(streamer)) << c.name;
            EXPECT_EQ(streamer.data, order == 0 ? c.order0 : c.order1) << c.name << " order " << order;
        }
    }
}

TEST(FStreamer, readsBackWhatItWroteInEitherOrder) {
    for (int16 order : {0, 1}) {
        MemoryStreamer streamer(order);
        const uint64 values[] = {1, 0xFFFFFFFF00000000ull, 42};
        ASSERT_TRUE(streamer.writeUInt64Array(values, 3));
        ASSERT_TRUE(streamer.writeDouble(-2.5));
        ASSERT_TRUE(streamer.writeInt32(-7));
        streamer.seek(0, FStreamer::kSeekSet);
        uint64 back[3] = {};
        double d = 0;
        int32 i = 0;
        EXPECT_TRUE(streamer.readUInt64Array(back, 3));
        EXPECT_TRUE(streamer.readDouble(d));
        EXPECT_TRUE(streamer.readInt32(i));
        EXPECT_TRUE(std::equal(back, back + 3, values));
        EXPECT_EQ(d, -2.5);
        EXPECT_EQ(i, -7);
    }
}

TEST(FStreamer, shortReadsZeroTheValueAndFail) {
    MemoryStreamer empty;
    int16 value = 5;
    EXPECT_FALSE(empty.readInt16(value));
    EXPECT_EQ(value, 0);

    MemoryStreamer eight(0, {1, 0, 0, 0, 2, 0, 0, 0});
    int32 values[3] = {9, 9, 9};
    EXPECT_FALSE(eight.readInt32Array(values, 3));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 0);

    MemoryStreamer any(0, {0x00, 0x02});
    bool flag = false;
    EXPECT_TRUE(any.readBool(flag));
    EXPECT_TRUE(flag) << "any non-zero 16-bit value is true";
}

TEST(FStreamer, shortWritesFail) {
    MemoryStreamer streamer;
    streamer.capacity = 3;
    EXPECT_FALSE(streamer.writeInt32(1));
    streamer.capacity = 4;
    streamer.position = 0;
    const int16 values[] = {1, 2, 3};
    EXPECT_FALSE(streamer.writeInt16Array(values, 3));
    EXPECT_TRUE(streamer.writeInt16Array(values, 0));
    EXPECT_FALSE(streamer.pad(1));
}

TEST(FStreamer, readString8ReadsOneLine) {
    struct Case {
        std::string bytes;
        int64 size;
        std::string text;
        int64 positionAfter;
    };
    const Case cases[] = {
        {"ab\r\ncd", 10, "ab", 4}, {"ab\ncd", 10, "ab\n", 3}, {std::string("ab\0cd", 5), 10, "ab", 3},
        {"abcdef", 4, "abc", 4}, // cut: the last byte of the buffer becomes 0
        {"abc", 10, "abc", 3},
    };
    for (const Case& c : cases) {
        MemoryStreamer streamer(0, Bytes(c.bytes.begin(), c.bytes.end()));
        char8 buffer[16];
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(streamer.readString8(buffer, c.size), int32(c.text.size())) << c.bytes;
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(streamer.position, c.positionAfter) << c.bytes;
    }
}

TEST(FStreamer, str8RoundTripsAndRefusesTruncatedRecords) {
    MemoryStreamer streamer;
    EXPECT_EQ(FStreamer::getStr8Size("abc"), 8);
    ASSERT_TRUE(streamer.writeStr8("abc"));
    streamer.seek(0, FStreamer::kSeekSet);
    char8* text = streamer.readStr8();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    delete[] text;

    MemoryStreamer truncated(0, {10, 0, 0, 0, 'a', 'b'});
    EXPECT_EQ(truncated.readStr8(), nullptr);
    MemoryStreamer forged(0, {0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    EXPECT_EQ(forged.readStr8(), nullptr) << "a forged length allocates nothing it cannot fill";
    MemoryStreamer unterminated(0, {2, 0, 0, 0, 'a', 'b'});
    text = unterminated.readStr8();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ab");
    delete[] text;
}

TEST(FStreamer, utf8StringsCarryMarkerOnlyWhenNeeded) {
    MemoryStreamer ascii;
    ASSERT_TRUE(ascii.writeStringUtf8(u"abc"));
    EXPECT_EQ(ascii.data, (Bytes{'a', 'b', 'c', 0}));

    MemoryStreamer wide;
    ASSERT_TRUE(wide.writeStringUtf8(u"a\u00E9\u20AC"));
    EXPECT_EQ(wide.data, (Bytes{0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0}));

    wide.seek(0, FStreamer::kSeekSet);
    char16 buffer[8];
    EXPECT_EQ(wide.readStringUtf8(buffer, 8), 3);
    EXPECT_EQ(std::u16string(buffer), u"a\u00E9\u20AC");

    char16 small[3];
    wide.seek(0, FStreamer::kSeekSet);
    EXPECT_EQ(wide.readStringUtf8(small, 3), 2);
    EXPECT_EQ(std::u16string(small), u"a\u00E9");
    EXPECT_EQ(wide.position, int64(wide.data.size())) << "the whole record was consumed";
}

// A text longer than the buffer is cut to the buffer, whatever its characters: the bytes kept
// while reading must not end inside a UTF-8 sequence (which made the whole text invalid and
// gave nothing), and the cut must not split a surrogate pair.
TEST(FStreamer, utf8TextLongerThanTheBufferIsCutNotLost) {
    struct Case {
        const char* what;
        std::u16string character;
        int32 repeat;
        int32 expectedUnits;
    };
    const Case cases[] = {
        {"two-byte characters", u"\u00E9", 300, 99},
        {"three-byte characters", u"\u20AC", 200, 99},
        {"four-byte characters (surrogate pairs)", u"\U0001F600", 150, 98},
        {"ASCII", u"a", 500, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string text;
        for (int32 i = 0; i < c.repeat; ++i) text += c.character;
        MemoryStreamer streamer;
        ASSERT_TRUE(streamer.writeStringUtf8(text.c_str()));
        streamer.seek(0, FStreamer::kSeekSet);
        char16 buffer[100];
        EXPECT_EQ(streamer.readStringUtf8(buffer, 100), c.expectedUnits);
        EXPECT_EQ(std::u16string(buffer), text.substr(0, size_t(c.expectedUnits)));
        EXPECT_EQ(streamer.position, int64(streamer.data.size())) << "the whole record was consumed";
    }
}

TEST(FStreamer, utf8ReadingHandlesAnsiInvalidAndUnterminatedText) {
    char16 buffer[8];
    MemoryStreamer ansi(0, {'a', 0xE9, 0});
    EXPECT_EQ(ansi.readStringUtf8(buffer, 8), 2);
    EXPECT_EQ(std::u16string(buffer), u"a\u00E9") << "without the marker the bytes are Windows-1252";

    MemoryStreamer invalid(0, {0xEF, 0xBB, 0xBF, 0xC3, 0x28, 0});
    EXPECT_EQ(invalid.readStringUtf8(buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);

    MemoryStreamer unterminated(0, {'h', 'i'});
    EXPECT_EQ(unterminated.readStringUtf8(buffer, 8), 2);
    EXPECT_EQ(std::u16string(buffer), u"hi");
}

TEST(FStreamer, skipAndPadWorkBytewise) {
    MemoryStreamer streamer(0, {1, 2, 3});
    EXPECT_TRUE(streamer.skip(2));
    EXPECT_FALSE(streamer.skip(2));
    MemoryStreamer out;
    EXPECT_TRUE(out.pad(3));
    EXPECT_EQ(out.data, (Bytes{0, 0, 0}));
}

TEST(FStreamerSection, sizePrefixesTheContent) {
    for (int16 order : {0, 1}) {
        MemoryStreamer streamer(order);
        streamer.writeChar8('>');
        FStreamerSection section(streamer);
        EXPECT_EQ(section.endWrite(), 0) << "not begun";
        section.beginWrite();
        streamer.pad(10);
        EXPECT_EQ(section.endWrite(), 10);
        streamer.writeChar8('<');
        const Bytes size = order == 0 ? Bytes{10, 0, 0, 0} : Bytes{0, 0, 0, 10};
        EXPECT_TRUE(std::equal(size.begin(), size.end(), streamer.data.begin() + 1));
        EXPECT_EQ(streamer.data.size(), 16u);

        streamer.seek(1, FStreamer::kSeekSet);
        FStreamerSection reader(streamer);
        EXPECT_EQ(reader.beginRead(), 10);
        streamer.skip(3);
        reader.endRead();
        char8 after = 0;
        EXPECT_TRUE(streamer.readChar8(after));
        EXPECT_EQ(after, '<');
    }
}

// A forged negative size must not move the reader back before the section.
TEST(FStreamerSection, refusesANegativeSize) {
    struct Case {
        Bytes stored;
        int32 size;
        int64 positionAfterEnd;
    };
    const Case cases[] = {
        {{0xF0, 0xFF, 0xFF, 0xFF, 'x'}, 0, 4}, // -16: no end known
        {{0x00, 0x00, 0x00, 0x80, 'x'}, 0, 4}, // INT32_MIN
        {{0x01, 0x00, 0x00, 0x00, 'x'}, 1, 5}, // a real one-byte section
        {{0x01, 0x00}, 0, 2},                  // cut size
    };
    for (const Case& c : cases) {
        MemoryStreamer streamer(0, c.stored);
        FStreamerSection reader(streamer);
        EXPECT_EQ(reader.beginRead(), c.size);
        reader.endRead();
        EXPECT_EQ(streamer.tell(), c.positionAfterEnd);
    }
}

namespace {

class VectorStream : public IPluxStream {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult read(void* buffer, int32 n, int32* done) override {
        const int32 count = std::min<int32>(n, int32(bytes.size()) - int32(position));
        memcpy(buffer, bytes.data() + position, size_t(count));
        position += count;
        if (done) *done = count;
        return kResultOk;
    }
    tresult write(const void* buffer, int32 n, int32* done) override {
        bytes.insert(bytes.end(), static_cast<const uint8*>(buffer), static_cast<const uint8*>(buffer) + n);
        position = int64(bytes.size());
        if (done) *done = n;
        return kResultOk;
    }
    tresult seek(int64 to, int32, int64* result) override {
        position = to;
        if (result) *result = to;
        return kResultOk;
    }
    tresult tell(int64* at) override {
        if (at) *at = position;
        return kResultOk;
    }
    Bytes bytes;
    int64 position = 0;
};

} // namespace

TEST(IBStreamer, passesThroughThePluginStream) {
    VectorStream stream;
    IBStreamer streamer(&stream, 1);
    ASSERT_TRUE(streamer.writeInt32(258));
    EXPECT_EQ(stream.bytes, (Bytes{0, 0, 1, 2}));
    EXPECT_EQ(streamer.tell(), 4);
    EXPECT_EQ(streamer.seek(0, FStreamer::kSeekSet), 0);
    int32 value = 0;
    EXPECT_TRUE(streamer.readInt32(value));
    EXPECT_EQ(value, 258);
    EXPECT_FALSE(streamer.readInt32(value));

    IBStreamer none(nullptr);
    EXPECT_EQ(none.seek(0, 0), -1);
    EXPECT_FALSE(none.writeInt16(1));
}
