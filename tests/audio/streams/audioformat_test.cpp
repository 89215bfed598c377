/*
 * Checks how AudioFormat is created and copied, what it derives from its three fields, and how it
 * travels through a binary stream or an attribute set. Rate, sample size and channels are compared
 * field by field, with zero standing for "not set". Loading is all or nothing: a refused or
 * truncated input must leave the target as it was, so failure tests start from a known 44100/16/2
 * format. Both load paths run over one constant table of values, which keeps their acceptance
 * rules the same.
 */
#include "sequencer/audio/streams/audioformat.h"

#include "sequencer/audio/streams/audiostreamtypes.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The binary form of a format, written field by field (little-endian).
std::vector<uint8> binaryForm(float rate, int16 sampleSize, int16 channels) {
    // Fields land at offsets 0, 4 and 6 with no padding. The copies keep the host's byte order, so
    // the little-endian form depends on a little-endian host.
    std::vector<uint8> bytes(8);
    std::memcpy(bytes.data(), &rate, 4);
    std::memcpy(bytes.data() + 4, &sampleSize, 2);
    std::memcpy(bytes.data() + 6, &channels, 2);
    return bytes;
}

// Taking the vector by value gives the stream a writable buffer that lives until the load is done.
// A size below the vector's length makes the input look truncated, so size must not exceed that
// length.
bool loadFrom(AudioFormat& format, std::vector<uint8> bytes, int32 size) {
    FMemoryStream stream(bytes.data(), size);
    CmBinaryArchive reader(&stream, false);
    return format.load(reader);
}

// Rates are compared exactly, so this cannot confirm a NaN, which is unequal even to itself.
void expectFormat(const AudioFormat& format, float rate, int16 sampleSize, int16 channels) {
    EXPECT_EQ(format.rate, rate);
    EXPECT_EQ(format.sampleSize, sampleSize);
    EXPECT_EQ(format.channels, channels);
}

} // namespace

TEST(AudioFormat, isCreatedByNameWithAllFieldsZero) {
    FUnknown* made = ClassFactory::instance()->createInstance("AudioFormat");
    auto* format = static_cast<AudioFormat*>(castToCmObject(made));
    // Stops the test before a null pointer is used. The static_cast above checks nothing, so the
    // class is confirmed by isA afterwards.
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(format->isA("AudioFormat"));
    EXPECT_TRUE(format->isTypeOf("CmObject"));
    expectFormat(*format, 0.0f, 0, 0);
    format->release();
}

TEST(AudioFormat, sampleFormatFollowsTheSampleSize) {
    struct Case {
        int16 sampleSize;
        int32 expected;
    };
    // The mapping goes by exact value, not by range: 0 and 8 give unsigned, 32 gives float, and
    // the odd sizes 9 and 64 fall to signed.
    const Case cases[] = {{0, kSampleFormatUnsigned}, {8, kSampleFormatUnsigned}, {16, kSampleFormatSigned},
                          {24, kSampleFormatSigned},  {32, kSampleFormatFloat},   {9, kSampleFormatSigned},
                          {64, kSampleFormatSigned}};
    for (const Case& c : cases) {
        AudioFormat format(44100.0f, c.sampleSize, 1);
        EXPECT_EQ(format.getSampleFormat(), c.expected) << c.sampleSize;
    }
}

TEST(AudioFormat, fillDefaultsReplacesOnlyZeroFields) {
    struct Case {
        AudioFormat given;
        float rate;
        int16 sampleSize;
        int16 channels;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The negative row pins the test to "equals zero" rather than "not positive": -1, -8 and -2
    // must survive. In the second row just the channel count is zero, so it alone becomes 2.
    const Case cases[] = {
        {AudioFormat(0.0f, 0, 0), 44100.0f, 16, 2},
        {AudioFormat(48000.0f, 24, 0), 48000.0f, 24, 2},
        {AudioFormat(0.0f, 32, 6), 44100.0f, 32, 6},
        {AudioFormat(-1.0f, -8, -2), -1.0f, -8, -2},
    };
    for (const Case& c : cases) {
        AudioFormat format(c.given);
        format.fillDefaults();
        expectFormat(format, c.rate, c.sampleSize, c.channels);
    }
    // NaN does not equal zero, so the rate stays NaN. It is kept out of the table because
    // expectFormat could not match it.
    AudioFormat withNan(nan, 16, 2);
    withNan.fillDefaults();
    EXPECT_TRUE(std::isnan(withNan.rate));
}

TEST(AudioFormat, waveFormatRecordOfTheThreeFields) {
    struct Case {
        AudioFormat format;
        uint32 samplesPerSecond;
        uint32 averageBytes;
        uint16 blockAlign;
    };
    // Block align is whole bytes per sample times channels, and the byte rate is that times the
    // whole-number rate: 24 / 8 * 2 = 6, then 48000 * 6 = 288000. The rate 22050.9 loses its
    // fraction.
    const Case cases[] = {
        {AudioFormat(44100.0f, 16, 2), 44100, 176400, 4}, {AudioFormat(48000.0f, 24, 2), 48000, 288000, 6},
        {AudioFormat(22050.9f, 8, 1), 22050, 22050, 1},   {AudioFormat(96000.0f, 32, 6), 96000, 2304000, 24},
        {AudioFormat(44100.0f, 12, 2), 44100, 88200, 2}, // 12 / 8 bytes truncated to 1
    };
    for (const Case& c : cases) {
        PcmWaveFormat record;
        // The filler makes a field that getWaveFormat leaves unwritten show up, above all
        // extensionSize, which must come out as 0.
        std::memset(&record, 0xEE, sizeof(record));
        c.format.getWaveFormat(record);
        EXPECT_EQ(record.formatTag, 1);
        EXPECT_EQ(record.channels, static_cast<uint16>(c.format.channels));
        EXPECT_EQ(record.samplesPerSecond, c.samplesPerSecond);
        EXPECT_EQ(record.averageBytesPerSecond, c.averageBytes);
        EXPECT_EQ(record.blockAlign, c.blockAlign);
        EXPECT_EQ(record.bitsPerSample, static_cast<uint16>(c.format.sampleSize));
        EXPECT_EQ(record.extensionSize, 0);
    }
}

TEST(AudioFormat, waveFormatRecordLiesAsInAFile) {
    AudioFormat format(44100.0f, 16, 2);
    PcmWaveFormat record;
    format.getWaveFormat(record);
    // 44100 is 0xAC44, stored as 44 AC 00 00, and the byte rate 176400 is 0x0002B110, stored as 10
    // B1 02 00. The comparison covers these 18 bytes, whatever the size of the struct.
    const uint8 expected[18] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&record, expected, sizeof(expected)), 0);
}

TEST(AudioFormat, waveFormatRatesOutsideTheFieldSaturate) {
    struct Case {
        float rate;
        uint32 expected;
    };
    // Converting an out-of-range float to an integer is undefined in C++, so the limits must be
    // applied before the cast: NaN and negatives give 0, too large values the field's maximum.
    const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0},
                          {-44100.0f, 0},
                          {1e20f, 0xFFFFFFFFu},
                          {std::numeric_limits<float>::infinity(), 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        PcmWaveFormat record;
        AudioFormat(c.rate, 16, 2).getWaveFormat(record);
        EXPECT_EQ(record.samplesPerSecond, c.expected) << c.rate;
        // The byte rate has to saturate on its own: 0xFFFFFFFF times a block align of 4 would wrap
        // to 0xFFFFFFFC in 32 bits.
        EXPECT_EQ(record.averageBytesPerSecond, c.expected) << c.rate;
    }
}

TEST(AudioFormat, binaryFormIsRateSampleSizeChannels) {
    FMemoryStream stream;
    AudioFormat format(48000.0f, 24, 6);
    {
        // The inner scope ends the writer before the stream's size and bytes are examined.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(format.save(writer));
    }
    ASSERT_EQ(stream.getSize(), 8);
    EXPECT_EQ(std::memcmp(stream.getData(), binaryForm(48000.0f, 24, 6).data(), 8), 0);

    stream.rewind();
    AudioFormat back;
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(back.load(reader));
    expectFormat(back, 48000.0f, 24, 6);
}

TEST(AudioFormat, truncatedBinaryFormFailsAndKeepsTheFormat) {
    // The sizes cut the data inside the rate (0, 3), before the sample size (4), before the
    // channels (6) and inside them (7). At 6 two new values are already readable, so load must
    // hold them back until the third has arrived.
    for (int32 size : {0, 3, 4, 6, 7}) {
        AudioFormat format(44100.0f, 16, 2);
        EXPECT_FALSE(loadFrom(format, binaryForm(96000.0f, 24, 1), size)) << size;
        expectFormat(format, 44100.0f, 16, 2);
    }
}

namespace {

// Values a crafted project may hold; each must be refused before anything reads frames with it.
struct StoredValues {
    float rate;
    // As wide as the attribute integers. The binary test narrows both to int16, so rows in the
    // table must fit that range.
    int64 sampleSize;
    int64 channels;
    bool accepted;
};

} // namespace

// Zero is accepted in any field. Otherwise the rate must be finite and positive, the channels
// positive, and the sample size one of 8, 16, 24 or 32; 12, 64 and -16 are refused.
const StoredValues kStoredValues[] = {
    {48000.0f, 24, 2, true},
    {0.0f, 8, 1, true}, // a rate not set yet
    {0.0f, 0, 0, true}, // a new format: nothing set yet
    {44100.0f, 16, 0, true},
    {44100.0f, 0, 2, true},
    {192000.0f, 32, 32767, true},
    {44100.0f, 16, -2, false},
    {44100.0f, 12, 2, false},
    {44100.0f, 64, 2, false},
    {44100.0f, -16, 2, false},
    {std::numeric_limits<float>::quiet_NaN(), 16, 2, false},
    {std::numeric_limits<float>::infinity(), 16, 2, false},
    {-44100.0f, 16, 2, false},
};

TEST(AudioFormat, binaryLoadChecksTheValuesBeforeTakingThem) {
    for (const StoredValues& c : kStoredValues) {
        AudioFormat format(44100.0f, 16, 2);
        // All 8 bytes are supplied, so a refusal comes from the values and not from a short read.
        bool loaded = loadFrom(
            format, binaryForm(c.rate, static_cast<int16>(c.sampleSize), static_cast<int16>(c.channels)), 8);
        EXPECT_EQ(loaded, c.accepted) << c.rate << " " << c.sampleSize << " " << c.channels;
        if (c.accepted)
            expectFormat(format, c.rate, static_cast<int16>(c.sampleSize), static_cast<int16>(c.channels));
        else
            expectFormat(format, 44100.0f, 16, 2);
    }
}

TEST(AudioFormat, attributeRestoreChecksTheValuesBeforeTakingThem) {
    for (const StoredValues& c : kStoredValues) {
        FAttributes stored;
        // Rows with a NaN or infinite rate expect a refusal, so the later comparison is made
        // against the kept 44100.
        stored.setFloat("rate", c.rate);
        stored.setInt("sampleSize", c.sampleSize);
        stored.setInt("channels", c.channels);
        AudioFormat format(44100.0f, 16, 2);
        EXPECT_EQ(format.restoreAttributes(stored), c.accepted)
            << c.rate << " " << c.sampleSize << " " << c.channels;
        if (c.accepted)
            expectFormat(format, c.rate, static_cast<int16>(c.sampleSize), static_cast<int16>(c.channels));
        else
            expectFormat(format, 44100.0f, 16, 2);
    }
}

TEST(AudioFormat, attributeValuesBeyondTheFieldsAreRefused) {
    struct Case {
        const char8* key;
        int64 value;
    };
    // Narrowed to int16, these would look valid: 65538 becomes 2, 65552 becomes 16, and 1 << 40
    // becomes 0, which passes as "not set". The range check must therefore come before the cast.
    const Case cases[] = {{"channels", 65538}, {"channels", int64(1) << 40}, {"sampleSize", 65552}};
    for (const Case& c : cases) {
        FAttributes stored;
        stored.setInt(c.key, c.value);
        AudioFormat format(44100.0f, 16, 2);
        EXPECT_FALSE(format.restoreAttributes(stored)) << c.key << " " << c.value;
        expectFormat(format, 44100.0f, 16, 2);
    }
}

TEST(AudioFormat, attributesRoundTripAndMissingKeysLeaveTheirField) {
    AudioFormat format(96000.0f, 32, 6);
    FAttributes attributes;
    ASSERT_TRUE(format.storeAttributes(attributes));
    double rate = 0;
    EXPECT_TRUE(attributes.getFloat("rate", rate));
    EXPECT_EQ(rate, 96000.0);
    EXPECT_EQ(attributes.getIntValue("sampleSize"), 32);
    EXPECT_EQ(attributes.getIntValue("channels"), 6);

    AudioFormat back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    expectFormat(back, 96000.0f, 32, 6);

    FAttributes onlyChannels;
    onlyChannels.setInt("channels", 1);
    // Starts with two channels so that the single stored key visibly changes one field. The empty
    // set that follows succeeds too and keeps the 1, without resetting anything.
    AudioFormat partial(44100.0f, 16, 2);
    EXPECT_TRUE(partial.restoreAttributes(onlyChannels));
    expectFormat(partial, 44100.0f, 16, 1);

    FAttributes empty;
    EXPECT_TRUE(partial.restoreAttributes(empty));
    expectFormat(partial, 44100.0f, 16, 1);
}

TEST(AudioFormat, aNewFormatStoredBothWaysReadsBack) {
    AudioFormat fresh;
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(fresh.save(writer));
    }
    stream.rewind();
    // The non-zero start proves that stored zeros overwrite the target. For attributes this means
    // zeros must really be written, since a missing key would leave 48000/24/6 in place.
    AudioFormat binary(48000.0f, 24, 6);
    CmBinaryArchive reader(&stream, false);
    EXPECT_TRUE(binary.load(reader));
    expectFormat(binary, 0.0f, 0, 0);

    FAttributes attributes;
    ASSERT_TRUE(fresh.storeAttributes(attributes));
    AudioFormat restored(48000.0f, 24, 6);
    EXPECT_TRUE(restored.restoreAttributes(attributes));
    expectFormat(restored, 0.0f, 0, 0);
    // Loading leaves unset fields at zero; defaults appear when fillDefaults is called.
    restored.fillDefaults();
    expectFormat(restored, 44100.0f, 16, 2);
}

TEST(AudioFormat, cloneCopiesTheFields) {
    AudioFormat format(88200.0f, 24, 4);
    auto* copy = static_cast<AudioFormat*>(format.clone());
    expectFormat(*copy, 88200.0f, 24, 4);
    // The clone is a separate object that the caller must release.
    copy->release();
}

TEST(AudioFormat, storedFrameSizeHoldsEveryChannel) {
    struct Case {
        int64 frameSize;
        int64 channels;
        int64 bits;
        bool accepted;
    };
    // A frame must hold channels * bits / 8 bytes and may be larger: two 24-bit channels need 6,
    // so 8 passes and 5 fails. Unlike in a stored format, zero channels are refused here, and so
    // are 20 bits, even though 4 bytes would have room for them.
    const Case cases[] = {{4, 2, 16, true},  {8, 2, 24, true},  {6, 2, 24, true},
                          {5, 2, 24, false}, {0, 1, 8, false},  {1, 1, 8, true},
                          {4, 0, 16, false}, {4, 1, 20, false}, {-4, 1, 32, false}};
    for (const Case& c : cases)
        EXPECT_EQ(AudioFormat::isStoredFrameSize(c.frameSize, c.channels, c.bits), c.accepted)
            << c.frameSize << " " << c.channels << " " << c.bits;
}
