// The Broadcast Wave chunk: reading payload fields into attributes, writing them back, the
// bounds of short and existing payloads, and the origin time conversions.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace AFA = AudioFileAttributes;
using TolMedia::PAttributes;

namespace {

// A payload built field by field: the fixed 602 bytes, then the coding history.
struct Payload {
    // Zeros make every field that a test leaves alone look empty, and they end texts shorter than
    // their field.
    std::string bytes = std::string(ABroadcastChunk::kFixedSize, '\0');

    // Replaces as many bytes as the value has, so later fields keep their offsets. No terminator
    // is added, so a text as long as its field runs straight into the next one.
    Payload& text(int32 offset, const std::string& value) {
        bytes.replace(size_t(offset), value.size(), value);
        return *this;
    }
    // Low byte first. Negative numbers come in through a uint16 cast: -2300 is 0xF704 and is
    // stored as 04 F7.
    Payload& u16(int32 offset, uint16 value) {
        bytes[size_t(offset)] = char(value & 0xFF);
        bytes[size_t(offset) + 1] = char(value >> 8);
        return *this;
    }
    // Low byte first as well: 441000 is 0x0006BAA8 and becomes A8 BA 06 00.
    Payload& u32(int32 offset, uint32 value) {
        for (int i = 0; i < 4; i++) bytes[size_t(offset + i)] = char((value >> (8 * i)) & 0xFF);
        return *this;
    }
    // Appending lengthens the payload past its fixed part, and readInto passes that full length
    // on, so the history counts as part of the chunk.
    Payload& history(const std::string& value) {
        bytes += value;
        return *this;
    }
};

// Reads payload (its whole length unless told otherwise) into set.
void readInto(PAttributes& set, const std::string& bytes, int64 length = -1) {
    FMemoryStream stream;
    fillStream(stream, bytes);
    // The chunk works directly on the caller's attributes, so what it reads is still there after
    // the chunk and the stream are gone.
    ABroadcastChunk chunk(set);
    ASSERT_TRUE(chunk.read(&stream, length < 0 ? int64(bytes.size()) : length));
}

std::string written(PAttributes& set, int64 length = ABroadcastChunk::kNewChunk) {
    FMemoryStream stream;
    ABroadcastChunk chunk(set);
    EXPECT_TRUE(chunk.write(&stream, length));
    return streamBytes(stream);
}

std::u16string wideOf(PAttributes& set, const char8* key) {
    FTaggedValue value;
    if (set.getAttribute(key, value) != kResultOk || value.getKind() != FTaggedValue::kString16)
        return u"<none>";
    return value.value.string16;
}

int32 chunkFlagsOf(PAttributes& set, const char8* key) {
    // Starts at -1, which matches neither of the flag values 0 and 2 that the tests expect, so
    // flags that were never filled in fail the comparison.
    int32 flags = -1;
    set.getAttributeFlags(key, flags);
    return flags;
}

double chunkFloatOf(PAttributes& set, const char8* key) {
    // An unlikely start value: the result of the getter is ignored, and an attribute that cannot
    // be read must not pass for a real 0.
    double value = -12345;
    AFA::getFloatAttribute(set, key, value);
    return value;
}

int16 fieldAt(const std::string& bytes, size_t offset) {
    // Each byte goes through uint8 first, since a negative char would spread its sign over the
    // other byte. The last cast brings the sign of the field back: 9C FF gives -100.
    return int16(uint8(bytes[offset]) | (uint8(bytes[offset + 1]) << 8));
}

TEST(ABroadcastChunkTest, readStoresEveryFieldWithItsTypeAndFlags) {
    Payload payload;
    payload.text(0, "Take \xC3\xA9")
        .text(256, "Marrick")
        .text(288, "REF-1")
        .text(320, "2011:07:04")
        .text(330, "13:05:09")
        .u32(338, 441000)
        .u16(346, 2)
        .text(348, std::string("\x01\x02\x03", 3))
        .u16(412, uint16(-2300))
        .u16(414, 500)
        .u16(416, 0x7FFF)
        .u16(418, uint16(-1500))
        .u16(420, 9999)
        .history("A=PCM,F=48000,W=24\r\n");
    PAttributes set;
    // The rate has to be known before the read, because the time reference is stored in samples:
    // 441000 / 44100 gives the origin time of 10.0 seconds expected below.
    set.setAttribute(AFA::kAudioSampleRate, FTaggedValue(44100.0), 2);
    readInto(set, payload.bytes);

    EXPECT_EQ(wideOf(set, AFA::kAudioBWFDescription), u"Take \u00e9");
    EXPECT_EQ(chunkFlagsOf(set, AFA::kAudioBWFDescription), 0);
    EXPECT_EQ(wideOf(set, AFA::kMediaAuthor), u"Marrick");
    EXPECT_EQ(chunkFlagsOf(set, AFA::kMediaAuthor), 0);
    EXPECT_EQ(wideOf(set, AFA::kAudioBWFOrigRef), u"REF-1");
    EXPECT_EQ(chunkFlagsOf(set, AFA::kAudioBWFOrigRef), 2);
    EXPECT_EQ(wideOf(set, AFA::kAudioBWFCodingHistory), u"A=PCM,F=48000,W=24\r\n");
    EXPECT_EQ(chunkFlagsOf(set, AFA::kAudioBWFCodingHistory), 2);

    int64 date = 0;
    ASSERT_TRUE(AFA::getIntAttribute(set, AFA::kAudioRecordDate, date));
    // CmDate takes day, month, year, so 2011:07:04 is the fourth of July.
    EXPECT_EQ(uint32(date), CmTime(CmDate(4, 7, 2011), 13, 5, 9).getSeconds());
    EXPECT_EQ(chunkFlagsOf(set, AFA::kAudioRecordDate), 2);

    EXPECT_EQ(chunkFloatOf(set, AFA::kAudioOriginTime), 10.0);
    EXPECT_EQ(chunkFlagsOf(set, AFA::kAudioOriginTime), 2);
    ASSERT_NE(AFA::getMUID(set), nullptr);
    // Only three bytes are set, but the text covers at least sixteen, hence 32 digits with zeros
    // at the end.
    EXPECT_STREQ(AFA::getMUID(set), "01020300000000000000000000000000");
    EXPECT_EQ(chunkFlagsOf(set, AFA::kAudioMUID), 2);

    // Loudness fields hold hundredths: -2300 reads as -23.0 and 9999 as 99.99.
    EXPECT_EQ(chunkFloatOf(set, AFA::kAudioBWFLoudnessValue), -23.0);
    EXPECT_EQ(chunkFloatOf(set, AFA::kAudioBWFLoudnessRange), 5.0);
    // The field holds 0x7FFF, the mark for an unused value, and so leaves no attribute instead of
    // 327.67.
    EXPECT_FALSE(set.hasAttribute(AFA::kAudioBWFMaxTruePeakLevel));
    EXPECT_EQ(chunkFloatOf(set, AFA::kAudioBWFMaxMomentaryLoudness), -15.0);
    EXPECT_EQ(chunkFloatOf(set, AFA::kAudioBWFMaxShortTermLoudness), 99.99);
    EXPECT_EQ(chunkFlagsOf(set, AFA::kAudioBWFLoudnessValue), 2);
}

// Each loudness field is judged on its own. A range of -5 is dropped while the value beside it is
// kept, and a value of -10000, one step below the lowest allowed, is dropped while the range of
// 9999 is kept.
TEST(ABroadcastChunkTest, loudnessIsReadOnlyFromVersionTwoAndWithinItsRange) {
    struct Case {
        const char* name;
        uint16 version;
        int16 value;
        int16 range;
        bool expectValue;
        bool expectRange;
    } cases[] = {
        {"version 1 ignores loudness", 1, -2300, 500, false, false},
        {"negative range stores nothing", 2, -2300, -5, true, false},
        {"value beyond -9999 stores nothing", 2, -10000, 9999, false, true},
        {"unused marks store nothing", 2, 0x7FFF, 0x7FFF, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Payload payload;
        // The text at 422 lies right behind the last loudness field, so the read meets non-zero
        // bytes there and must not be disturbed by them.
        payload.u16(346, c.version).u16(412, uint16(c.value)).u16(414, uint16(c.range)).text(422, "reserved");
        PAttributes set;
        readInto(set, payload.bytes);
        EXPECT_EQ(set.hasAttribute(AFA::kAudioBWFLoudnessValue), c.expectValue);
        EXPECT_EQ(set.hasAttribute(AFA::kAudioBWFLoudnessRange), c.expectRange);
    }
}

TEST(ABroadcastChunkTest, recordDateComesFromDateAndTimeFields) {
    CmDate today;
    // Taken before the table is built, because the case with a time alone expects the current day
    // combined with the time from the payload.
    today.setToday();
    struct Case {
        const char* name;
        std::string date;
        std::string time;
        uint32 expected; // 0: no attribute
    } cases[] = {
        {"date and time", "2011:07:04", "13:05:09", CmTime(CmDate(4, 7, 2011), 13, 5, 9).getSeconds()},
        {"date alone is midnight", "2011:07:04", "", CmTime(CmDate(4, 7, 2011), 0, 0, 0).getSeconds()},
        {"other separators of the format", "2011-07-04", "13.05.09",
         CmTime(CmDate(4, 7, 2011), 13, 5, 9).getSeconds()},
        {"other texts go to the date parser", "7/4/2011", "",
         CmTime(CmDate(4, 7, 2011), 0, 0, 0).getSeconds()},
        {"unreadable time keeps the date", "2011:07:04", "noon",
         CmTime(CmDate(4, 7, 2011), 0, 0, 0).getSeconds()},
        {"time alone is today", "", "13:05:09", CmTime(today, 13, 5, 9).getSeconds()},
        {"neither", "", "", 0},
        {"unreadable date alone", "someday", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Payload payload;
        // The date field is ten bytes wide and the time field follows at once. "2011:07:04" fills
        // it without a terminator, so the reader has to stop at the field's width. An empty string
        // leaves the field zero.
        payload.text(320, c.date).text(330, c.time);
        PAttributes set;
        readInto(set, payload.bytes);
        int64 date = 0;
        // Checks both directions at once: the attribute must exist where a time is expected and
        // must be missing where the table says 0.
        EXPECT_EQ(AFA::getIntAttribute(set, AFA::kAudioRecordDate, date), c.expected != 0);
        if (c.expected) {
            EXPECT_EQ(uint32(date), c.expected);
        }
    }
}

TEST(ABroadcastChunkTest, timeReferenceWithoutRateWaitsInSamples) {
    Payload payload;
    // The reference is a 64-bit count split into two halves, low half first. A 1 in the high half
    // adds 2^32, giving 4294967301 samples in total, which a reader limited to 32 bits would cut
    // to 5.
    payload.u32(338, 5).u32(342, 1);
    PAttributes set;
    readInto(set, payload.bytes);
    // With no sample rate in the set the count cannot be turned into seconds, so no origin time
    // may appear. The raw count is kept under a temporary key instead.
    EXPECT_FALSE(set.hasAttribute(AFA::kAudioOriginTime));
    int64 samples = 0;
    ASSERT_TRUE(AFA::getIntAttribute(set, AFA::kTempAttrOriginTimeSamples, samples));
    EXPECT_EQ(samples, (int64(1) << 32) + 5);
    EXPECT_EQ(chunkFlagsOf(set, AFA::kTempAttrOriginTimeSamples), 0);
}

// The number of digits is twice the larger of 16 and the last non-zero position plus one: position
// 5 gives 32 digits, position 40 gives 41 bytes and 82 digits, position 63 gives all 64 bytes and
// 128 digits.
TEST(ABroadcastChunkTest, umidTextCoversItsLastNonZeroByteAndAtLeastSixteen) {
    struct Case {
        const char* name;
        int32 lastNonZero;     // -1: all zero
        size_t expectedDigits; // 0: no attribute
    } cases[] = {
        {"all zero", -1, 0}, {"only the first byte", 0, 0}, {"short", 5, 32}, {"long", 40, 82},
        {"full", 63, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Payload payload;
        // For position 0 the second text overwrites the first, so the field holds a single AB
        // byte. It is not all zero, and still no attribute is expected.
        if (c.lastNonZero >= 0) payload.text(348, "\x01").text(348 + c.lastNonZero, "\xAB");
        PAttributes set;
        readInto(set, payload.bytes);
        const char8* muid = AFA::getMUID(set);
        if (!c.expectedDigits) {
            EXPECT_EQ(muid, nullptr);
            // The checks below read through the pointer, which is null here.
            continue;
        }
        ASSERT_NE(muid, nullptr);
        EXPECT_EQ(std::strlen(muid), c.expectedDigits);
        // Two digits stand for one byte, so the byte at position n starts at digit 2n.
        EXPECT_EQ(std::string(muid + 2 * c.lastNonZero, 2), "AB");
    }
}

TEST(ABroadcastChunkTest, emptyFieldsLeaveAttributesAsTheyWere) {
    PAttributes set;
    set.setAttribute(AFA::kAudioBWFDescription, FTaggedValue(u"kept"), 0);
    set.setAttribute(AFA::kAudioOriginTime, FTaggedValue(3.0), 2);
    // Apart from the version, the payload is all zeros. An empty text or a zero time reference
    // means that nothing is known, so the values set earlier must stay instead of being replaced
    // by blanks.
    readInto(set, Payload().u16(346, 2).bytes);
    EXPECT_EQ(wideOf(set, AFA::kAudioBWFDescription), u"kept");
    EXPECT_EQ(chunkFloatOf(set, AFA::kAudioOriginTime), 3.0);
}

TEST(ABroadcastChunkTest, shortPayloadIsReadOnlyWithinItself) {
    // 300 bytes of payload: the originator reference is cut after 12 bytes; what follows in the
    // stream belongs to the next chunk.
    Payload payload;
    payload.text(0, "D").text(256, "O").text(288, std::string(32, 'R')).u16(346, 2).u16(412, uint16(-2300));
    PAttributes set;
    // The stream still holds all 602 bytes, so reading too far would find real data: the remaining
    // R's, version 2 and a valid loudness value. Of the reference starting at 288, only 300 - 288
    // = 12 bytes belong to the payload.
    readInto(set, payload.bytes, 300);
    EXPECT_EQ(wideOf(set, AFA::kAudioBWFDescription), u"D");
    EXPECT_EQ(wideOf(set, AFA::kAudioBWFOrigRef), u"RRRRRRRRRRRR");
    EXPECT_FALSE(set.hasAttribute(AFA::kAudioBWFLoudnessValue));
    EXPECT_FALSE(set.hasAttribute(AFA::kAudioBWFCodingHistory));
}

// The size is 602 plus the larger of 200 and the history's length, so 150 bytes still give 802 and
// 260 bytes give 862.
TEST(ABroadcastChunkTest, newChunkGivesTheCodingHistoryAtLeastTwoHundredBytes) {
    struct Case {
        size_t historyBytes;
        uint32 expectedSize;
    } cases[] = {{0, 802}, {150, 802}, {200, 802}, {260, 862}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.historyBytes);
        PAttributes set;
        if (c.historyBytes) {
            std::u16string history(c.historyBytes, u'h');
            set.setAttribute(AFA::kAudioBWFCodingHistory, FTaggedValue(history.c_str()), 2);
        }
        ABroadcastChunk chunk(set);
        // The announced size and the bytes then written must agree, since a caller may put the
        // size into the chunk header before writing the payload.
        EXPECT_EQ(chunk.getNewChunkSize(), c.expectedSize);
        const std::string bytes = written(set);
        ASSERT_EQ(bytes.size(), c.expectedSize);
        EXPECT_EQ(bytes.substr(602, c.historyBytes), std::string(c.historyBytes, 'h'));
        // The version has to be 2, because the reader ignores the loudness fields of version 1.
        EXPECT_EQ(fieldAt(bytes, 346), 2);
        // Loudness values that are not set are written as the unused mark; a plain 0 would read
        // back as a real loudness of 0.0.
        for (size_t offset : {412, 414, 416, 418, 420}) EXPECT_EQ(fieldAt(bytes, offset), 0x7FFF);
    }
}

TEST(ABroadcastChunkTest, existingPayloadIsRewrittenWithinItsLength) {
    // The given length is a hard limit in both directions: a longer history is cut to fit, and
    // room left over is filled. With 1000 bytes there is room for 398, which is 260 bytes of
    // history and 138 zeros.
    struct Case {
        const char* name;
        int64 length;
        size_t expectedHistory; // bytes of the history written
    } cases[] = {
        {"room for 200 of 260", 802, 200},
        {"room larger than the text", 1000, 260},
        {"no room", 602, 0},
        {"shorter than the fixed part", 300, 0},
        {"empty", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAttributes set;
        set.setAttribute(AFA::kAudioBWFCodingHistory, FTaggedValue(std::u16string(260, u'h').c_str()), 2);
        set.setAttribute(AFA::kAudioBWFDescription, FTaggedValue(u"desc"), 0);
        // The chunk sits between other bytes that must survive.
        FMemoryStream stream;
        const std::string before(16, 'B');
        // Longer than the longest case of 1000 bytes, so some of these bytes always lie behind the
        // payload and would show a write that goes too far.
        const std::string after(1200, 'A');
        fillStream(stream, before + after);
        // The write starts at the stream's current position, not at its beginning.
        stream.seek(int64(before.size()), 0);
        ABroadcastChunk chunk(set);
        ASSERT_TRUE(chunk.write(&stream, c.length));
        const std::string bytes = streamBytes(stream);
        // The total size must not change: the payload is overwritten in place, without inserting
        // or appending.
        ASSERT_EQ(bytes.size(), before.size() + after.size());
        EXPECT_EQ(bytes.substr(0, before.size()), before);
        const std::string payload = bytes.substr(before.size(), size_t(c.length));
        EXPECT_EQ(bytes.substr(before.size() + size_t(c.length)), after.substr(size_t(c.length)));
        // Even a payload shorter than the fixed part gets the fields that fit into it, so the
        // description is there at 300 bytes too.
        if (c.length >= 4) {
            EXPECT_EQ(payload.substr(0, 4), "desc");
        }
        if (c.length > 602) {
            const std::string room = payload.substr(602);
            EXPECT_EQ(room.substr(0, c.expectedHistory), std::string(c.expectedHistory, 'h'));
            // The room held 'A' bytes before, so zeros here show that the rest was cleared and no
            // old history is left behind the new one.
            EXPECT_EQ(room.substr(c.expectedHistory), std::string(room.size() - c.expectedHistory, '\0'));
        }
    }
}

TEST(ABroadcastChunkTest, writtenChunkReadsBackTheSameAttributes) {
    PAttributes set;
    set.setAttribute(AFA::kAudioSampleRate, FTaggedValue(48000.0), 2);
    set.setAttribute(AFA::kAudioBWFDescription, FTaggedValue(u"Sc\u00e8ne 1"), 0);
    set.setAttribute(AFA::kMediaAuthor, FTaggedValue(u"Marrick Live"), 0);
    set.setAttribute(AFA::kAudioBWFOrigRef, FTaggedValue(u"ORIG"), 2);
    const uint32 date = CmTime(CmDate(24, 12, 2019), 23, 59, 58).getSeconds();
    set.setAttribute(AFA::kAudioRecordDate, FTaggedValue(int64(date)), 2);
    set.setAttribute(AFA::kAudioOriginTime, FTaggedValue(3600.5), 2);
    set.setAttribute(AFA::kAudioMUID, FTaggedValue("00112233445566778899aabbccddeeff"), 2);
    set.setAttribute(AFA::kAudioBWFLoudnessValue, FTaggedValue(-23.0), 2);
    set.setAttribute(AFA::kAudioBWFLoudnessRange, FTaggedValue(7.25), 2);
    // Becomes -100.4 hundredths, is rounded to -100 and therefore comes back as -1.0, not as
    // -1.004.
    set.setAttribute(AFA::kAudioBWFMaxTruePeakLevel, FTaggedValue(-1.004), 2);
    set.setAttribute(AFA::kAudioBWFCodingHistory, FTaggedValue(u"A=PCM,F=48000\r\n"), 2);
    const std::string bytes = written(set);
    // Date and time fill their ten and eight bytes completely and stand next to each other without
    // a separator or terminator.
    EXPECT_EQ(bytes.substr(320, 18), "2019:12:2423:59:58");
    EXPECT_EQ(fieldAt(bytes, 414), 725);
    EXPECT_EQ(fieldAt(bytes, 416), -100);
    EXPECT_EQ(fieldAt(bytes, 418), 0x7FFF);

    PAttributes back;
    // The chunk carries no sample rate, so the reading side has to know it as well. 3600.5 seconds
    // are exactly 172824000 samples at 48000 Hz, which is why the time comes back unchanged.
    back.setAttribute(AFA::kAudioSampleRate, FTaggedValue(48000.0), 2);
    readInto(back, bytes);
    EXPECT_EQ(wideOf(back, AFA::kAudioBWFDescription), u"Sc\u00e8ne 1");
    EXPECT_EQ(wideOf(back, AFA::kMediaAuthor), u"Marrick Live");
    EXPECT_EQ(wideOf(back, AFA::kAudioBWFOrigRef), u"ORIG");
    int64 backDate = 0;
    AFA::getIntAttribute(back, AFA::kAudioRecordDate, backDate);
    EXPECT_EQ(uint32(backDate), date);
    EXPECT_EQ(chunkFloatOf(back, AFA::kAudioOriginTime), 3600.5);
    // Written in small letters but read back in capitals: the chunk stores bytes, and the text is
    // formed anew from them.
    EXPECT_STREQ(AFA::getMUID(back), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(chunkFloatOf(back, AFA::kAudioBWFLoudnessValue), -23.0);
    EXPECT_EQ(chunkFloatOf(back, AFA::kAudioBWFLoudnessRange), 7.25);
    EXPECT_EQ(chunkFloatOf(back, AFA::kAudioBWFMaxTruePeakLevel), -1.0);
    // This one was never set; the unused mark written in its place must not turn into an
    // attribute.
    EXPECT_FALSE(back.hasAttribute(AFA::kAudioBWFMaxMomentaryLoudness));
    EXPECT_EQ(wideOf(back, AFA::kAudioBWFCodingHistory), u"A=PCM,F=48000\r\n");
}

// Takes every write and keeps only their sizes.
class WriteSizes : public FMemoryStream {
public:
    // Reports every write as complete, so the writer goes on to the end of the room although
    // nothing is stored.
    int64 writeRaw(const void*, int64 size) override {
        total += size;
        largest = std::max(largest, size);
        return size;
    }
    int64 total = 0;
    int64 largest = 0;
};

// A crafted or old file may give its chunk far more room than any text: the rewrite fills it
// without holding the room in memory at once.
TEST(ABroadcastChunkTest, largeExistingRoomIsFilledInBlocks) {
    PAttributes set;
    set.setAttribute(AFA::kAudioBWFCodingHistory, FTaggedValue(u"A=PCM"), 2);
    const int64 length = ABroadcastChunk::kFixedSize + 256LL * 1024 * 1024;
    WriteSizes stream;
    ASSERT_TRUE(ABroadcastChunk(set).write(&stream, length));
    // Exactly the given length must be written, so the chunk that follows keeps its place.
    EXPECT_EQ(stream.total, length);
    // The room is 256 MiB, so no single write above 1 MiB means that it was filled in pieces.
    EXPECT_LE(stream.largest, 1024 * 1024);

    // The room is three times 65536 plus 5 bytes. A fill made of whole blocks alone would miss the
    // tail or run past the end, and either would change the size.
    const int64 odd = ABroadcastChunk::kFixedSize + 3 * 65536 + 5;
    const std::string bytes = written(set, odd);
    ASSERT_EQ(int64(bytes.size()), odd);
    EXPECT_EQ(bytes.substr(602, 5), "A=PCM");
    // The five bytes of text end at 602 + 5 = 607; from there on everything has to be zero.
    EXPECT_EQ(bytes.find_first_not_of('\0', 607), std::string::npos);
}

// The identity read from iXML (or restored with a project) is wide text; the UMID still carries it.
TEST(ABroadcastChunkTest, wideMUIDIsWrittenAsTheUMID) {
    PAttributes set;
    // The u prefix makes this wide text, unlike the narrow identity in the round trip above, and
    // each pair of digits must still become one byte.
    set.setAttribute(AFA::kAudioMUID, FTaggedValue(u"00112233445566778899AABBCCDDEEFF"), 2);
    const std::string bytes = written(set);
    EXPECT_EQ(bytes.substr(348, 16),
              std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16));
}

TEST(ABroadcastChunkTest, writeEncodesValuesWithinTheirFields) {
    struct Case {
        const char* name;
        const char8* key;
        FTaggedValue value;
        size_t offset;
        std::string expected;
    };
    // The description field has 256 bytes. The 255 letters fit, but the accented one takes two
    // bytes in UTF-8 and would be split, so it is left out whole and a zero ends the text.
    std::u16string longWide(255, u'a');
    longWide += u'\u00e9';
    const std::u16string fullOriginator(40, u'o');
    // 140 digits are 70 bytes, more than the 64 of the field. The case looks at the last two UMID
    // bytes and the two after them, which must still be the unused mark FF 7F of the loudness
    // value.
    const std::string longMuid(140, 'F');
    auto le16 = [](int16 v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    // The rounding cases in numbers: -23.005 is -2300.5 hundredths and becomes -2301. An origin
    // 0.6 samples past one second is 44100.6 samples and becomes 44101, or 0xAC45, even though the
    // set names no sample rate. An integer loudness is not converted and counts as 0.
    Case cases[] = {
        {"text cut before a character that does not fit", AFA::kAudioBWFDescription,
         FTaggedValue(longWide.c_str()), 0, std::string(255, 'a') + '\0'},
        {"full originator has no terminator", AFA::kMediaAuthor, FTaggedValue(fullOriginator.c_str()), 256,
         std::string(32, 'o')},
        {"odd-length MUID leaves the UMID zero", AFA::kAudioMUID, FTaggedValue("ABC"), 348,
         std::string(4, '\0')},
        {"MUID with a non-digit leaves the UMID zero", AFA::kAudioMUID, FTaggedValue("ABCG"), 348,
         std::string(4, '\0')},
        {"MUID beyond 64 bytes is cut", AFA::kAudioMUID, FTaggedValue(longMuid.c_str()), 348 + 62,
         std::string("\xFF\xFF\xFF\x7F", 4)},
        {"negative loudness rounds away from zero", AFA::kAudioBWFLoudnessValue, FTaggedValue(-23.005), 412,
         le16(-2301)},
        {"loudness that is no float counts as 0", AFA::kAudioBWFLoudnessValue, FTaggedValue(int64(-23)), 412,
         le16(0)},
        {"huge loudness stays within its field", AFA::kAudioBWFLoudnessValue, FTaggedValue(1e9), 412,
         le16(32767)},
        {"negative origin writes no time reference", AFA::kAudioOriginTime, FTaggedValue(-5.0), 338,
         std::string(8, '\0')},
        {"origin rounds to the nearest sample at 44100", AFA::kAudioOriginTime,
         FTaggedValue(1.0 + 0.6 / 44100), 338, std::string("\x45\xAC\0\0\0\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAttributes set;
        set.setAttribute(c.key, c.value, 0);
        const std::string bytes = written(set);
        // Compares only as many bytes as the case expects, so the other fields of the chunk do not
        // matter.
        EXPECT_EQ(bytes.substr(c.offset, c.expected.size()), c.expected);
    }
}

// Seeded byte flips, cuts and copies of a chunk the program wrote, read with the length it has and
// with shorter and longer claims: the read never passes its payload, leaves the format alone and
// stores only values its fields can hold.
TEST(ABroadcastChunkTest, mutatedChunksStayWithinTheirPayloadAndFields) {
    PAttributes source;
    source.setAttribute(AFA::kAudioBWFDescription, FTaggedValue(u"Take 1"), 0);
    source.setAttribute(AFA::kAudioRecordDate,
                        FTaggedValue(int64(CmTime(CmDate(4, 7, 2011), 13, 5, 9).getSeconds())), 2);
    source.setAttribute(AFA::kAudioOriginTime, FTaggedValue(10.0), 2);
    source.setAttribute(AFA::kAudioMUID, FTaggedValue("00112233445566778899AABBCCDDEEFF"), 2);
    source.setAttribute(AFA::kAudioBWFLoudnessValue, FTaggedValue(-23.0), 2);
    source.setAttribute(AFA::kAudioBWFCodingHistory, FTaggedValue(u"A=PCM,F=48000\r\n"), 2);
    const std::string original = written(source);
    // A letter that the source texts do not contain, so finding it in the coding history points to
    // bytes read from behind the chunk.
    const std::string next(64, 'N'); // the chunk after it

    // The shorter claims come from a generator of their own.
    std::mt19937 random(134);
    MutationPlan plan;
    plan.seed = 134;
    plan.mutants = 400;
    plan.maxFlips = 6;
    plan.cutsAndCopies = true;
    forEachMutant(original, {}, plan, [&](const Mutant& mutant) {
        const std::string& mutated = mutant.bytes;
        // The true size, a random one from 0 up to and including the true size, and one that
        // reaches far beyond the end of the stream.
        const int64 claims[] = {int64(mutated.size()), int64(random() % (mutated.size() + 1)),
                                int64(mutated.size()) + 100000};
        for (int64 claim : claims) {
            SCOPED_TRACE(testing::Message() << mutant.description << " claim " << claim);
            // A new set for each claim, so that values stored by one read cannot pass for results
            // of the next.
            PAttributes set;
            set.setAttribute(AFA::kAudioSampleRate, FTaggedValue(48000.0), 2);
            set.setAttribute(AFA::kAudioChannels, FTaggedValue(int64(2)), 2);
            FMemoryStream stream;
            fillStream(stream, mutated + next);
            ABroadcastChunk chunk(set);
            // Damaged content and a claim longer than the stream are no errors: the read takes
            // what is usable and still reports success.
            EXPECT_TRUE(chunk.read(&stream, claim));
            // The payload starts at position 0, so the position after the read tells directly
            // whether it went past the claim.
            EXPECT_LE(stream.tell(), std::max<int64>(claim, 0));
            EXPECT_EQ(chunkFloatOf(set, AFA::kAudioSampleRate), 48000.0);
            int64 channels = 0;
            EXPECT_TRUE(AFA::getIntAttribute(set, AFA::kAudioChannels, channels));
            EXPECT_EQ(channels, 2);
            for (const char8* key :
                 {AFA::kAudioBWFLoudnessValue, AFA::kAudioBWFLoudnessRange, AFA::kAudioBWFMaxTruePeakLevel}) {
                if (!set.hasAttribute(key)) continue;
                // The widest value allowed is 9999 hundredths in either direction; anything else
                // must have been dropped during the read, not clamped or stored.
                EXPECT_GE(chunkFloatOf(set, key), -99.99) << key;
                EXPECT_LE(chunkFloatOf(set, key), 99.99) << key;
            }
            if (const char8* muid = AFA::getMUID(set)) {
                const size_t digits = std::strlen(muid);
                // Sixteen to 64 bytes with two digits each: fewer than 32 digits, more than 128 or
                // an odd number cannot come from the field.
                EXPECT_TRUE(digits >= 32 && digits <= 128 && digits % 2 == 0) << muid;
            }
            // Left out for the longest claim, which covers the following bytes as well, so their
            // letters may rightly show up in the history.
            if (claim <= int64(mutated.size()) && set.hasAttribute(AFA::kAudioBWFCodingHistory)) {
                EXPECT_EQ(wideOf(set, AFA::kAudioBWFCodingHistory).find(u'N'), std::u16string::npos);
            }
        }
        return !HasFatalFailure();
    });
}

std::string le32(uint32 value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; i++) bytes[size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A mono 16-bit Wave file at 44100 Hz holding the chunk and four frames of silence.
std::string waveWith(const std::string& bext) {
    auto chunk = [](const std::string& id, const std::string& payload) {
        // RIFF chunks start at even offsets. An odd payload is followed by one zero byte that its
        // size field does not count, and without it the next chunk would be looked for one byte
        // too early.
        return id + le32(uint32(payload.size())) + payload + (payload.size() % 2 ? std::string(1, '\0') : "");
    };
    // The length is given because the bytes include zeros, at the first of which a plain C string
    // would end.
    const std::string format("\x01\x00\x01\x00\x44\xAC\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00", 16);
    const std::string body =
        "WAVE" + chunk("fmt ", format) + chunk("bext", bext) + chunk("data", std::string(8, '\0'));
    // The RIFF size counts from "WAVE" onwards and leaves out the eight bytes of the id and the
    // size field itself.
    return "RIFF" + le32(uint32(body.size())) + body;
}

// The chunk written here is read by a program no one here wrote, field by field.
TEST(ABroadcastChunkTest, writtenChunkReadsInMediaInfo) {
    // The test fails when the tool is not installed; it does not skip itself.
    ASSERT_TRUE(toolInstalled("mediainfo"));
    PAttributes set;
    // Has to match the rate in the format chunk of waveWith: the origin is stored as 441000
    // samples, and the tool needs 44100 Hz to show a delay of 10 seconds again.
    set.setAttribute(AFA::kAudioSampleRate, FTaggedValue(44100.0), 2);
    set.setAttribute(AFA::kAudioBWFDescription, FTaggedValue(u"Concert take"), 0);
    set.setAttribute(AFA::kMediaAuthor, FTaggedValue(u"Marrick Live"), 0);
    set.setAttribute(AFA::kAudioBWFOrigRef, FTaggedValue(u"REF-7"), 2);
    set.setAttribute(AFA::kAudioRecordDate,
                     FTaggedValue(int64(CmTime(CmDate(4, 7, 2011), 13, 5, 9).getSeconds())), 2);
    set.setAttribute(AFA::kAudioOriginTime, FTaggedValue(10.0), 2);
    set.setAttribute(AFA::kAudioBWFLoudnessValue, FTaggedValue(-23.0), 2);
    set.setAttribute(AFA::kAudioBWFLoudnessRange, FTaggedValue(5.0), 2);
    set.setAttribute(AFA::kAudioBWFMaxTruePeakLevel, FTaggedValue(-1.0), 2);
    set.setAttribute(AFA::kAudioBWFCodingHistory, FTaggedValue(u"A=PCM,F=44100,W=16,M=mono"), 2);
    TempFolder folder("bext");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("take.wav", waveWith(written(set)));
    const ToolRun run = runTool({"mediainfo", "--Output=JSON", folder.nativeOf("take.wav")});
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Looks for pieces of the JSON text instead of parsing it, so the order of the fields does not
    // matter, but their spelling, spacing and number of decimals do.
    for (const char* expected :
         {"\"bext_Version\": \"2\"", "\"Description\": \"Concert take\"", "\"Producer\": \"Marrick Live\"",
          "\"Producer_Reference\": \"REF-7\"", "\"Encoded_Date\": \"2011:07:04 13:05:09\"",
          "\"Encoded_Library_Settings\": \"A=PCM,F=44100,W=16,M=mono\"", "\"Delay\": \"10.000000000\"",
          "\"LoudnessValue\": \"-23.00\"", "\"LoudnessRange\": \"5.00\"", "\"MaxTruePeakLevel\": \"-1.00\""})
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
}

TEST(ABroadcastChunkTest, withoutStreamReadAndWriteFail) {
    PAttributes set;
    ABroadcastChunk chunk(set);
    EXPECT_FALSE(chunk.read(nullptr, 602));
    EXPECT_FALSE(chunk.write(nullptr, -1));
}

TEST(ABroadcastChunkTest, withoutTransportOriginTimesKeepTheirRateAndWrapIntoOneDay) {
    // The conversions below depend on whether a transport exists in the process, so one left over
    // from elsewhere would make the expected values wrong.
    ASSERT_EQ(TGTransport::getTransport(), nullptr);
    // Without a transport there is no project rate to convert to, so the time passes through
    // although the file rate is 48000.
    EXPECT_EQ(ABroadcastChunk::toProjectRateTime(48000.0, 10.0), 10.0);
    struct Case {
        double seconds;
        double expected;
    } cases[] = {{90000.0, 3600.0}, {-3600.0, 82800.0}, {86400.0, 0.0}, {12.5, 12.5}, {2 * 86400.0 + 1, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Times wrap into the range from 0 up to but not including 86400 seconds: 90000 becomes
        // 3600, -3600 becomes 82800, and exactly one day becomes 0.
        EXPECT_EQ(ABroadcastChunk::fromProjectRateTime(44100.0, c.seconds), c.expected);
    }
}

TEST(ABroadcastChunkTest, withTransportOriginTimesConvertThroughWholeSamples) {
    // Creating the object is enough for the static conversions to find it, and it must live until
    // the last of them has run.
    TGTransport transport; // project rate 44100
    struct Case {
        const char* name;
        double fileRate;
        double to; // toProjectRateTime(fileRate, to) ...
        double toExpected;
        double from; // fromProjectRateTime(fileRate, from) ...
        double fromExpected;
    } cases[] = {
        {"48 kHz file", 48000.0, 9.1875, 10.0, 10.0, 9.1875},
        {"equal rates", 44100.0, 5.0, 5.0, 90000.0, 3600.0},
        {"no file rate", 0.0, 0.0, 0.0, 90000.0, 3600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of samples stays and the rate changes: 9.1875 s at 48000 Hz are 441000
        // samples, which last 10 s at 44100 Hz.
        EXPECT_EQ(ABroadcastChunk::toProjectRateTime(c.fileRate, c.to), c.toExpected);
        // The way back also wraps into one day, so 90000 gives 3600. A file rate of 0 cannot be
        // divided by, and the time is then only wrapped.
        EXPECT_EQ(ABroadcastChunk::fromProjectRateTime(c.fileRate, c.from), c.fromExpected);
    }
}

} // namespace
