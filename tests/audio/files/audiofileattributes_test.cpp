// Typed access to an audio file's attribute set: typed reads and writes, format defaults, MUIDs,
// frame sizes and the derived time attributes.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/media/pattributes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace AFA = AudioFileAttributes;
using TolMedia::PAttributes;

namespace {

// Starts from -1, which equals none of the flag values the tests compare with (0, 1, 2 and 6), so
// a read that leaves flags unwritten can't pass for a stored one.
int32 attributeFlagsOf(PAttributes& set, const char8* name) {
    int32 flags = -1;
    set.getAttributeFlags(name, flags);
    return flags;
}

TEST(AudioFileAttributesTest, typedGettersRefuseValuesOfAnotherType) {
    PAttributes set;
    // The rate is stored as an integer on purpose. The float getter refuses it, so getSampleRate
    // answers its default of 44100 and not the 48000 held here; only the integer getter gives the
    // stored number.
    set.setAttribute(AFA::kAudioSampleRate, FTaggedValue(int64(48000)), 2);
    // A value no rate has, to show that a refused read leaves the caller's variable as it was.
    double rate = -1;
    EXPECT_FALSE(AFA::getFloatAttribute(set, AFA::kAudioSampleRate, rate));
    EXPECT_EQ(rate, -1);
    EXPECT_EQ(AFA::getSampleRate(set), 44100.0);
    int64 asInt = 0;
    EXPECT_TRUE(AFA::getIntAttribute(set, AFA::kAudioSampleRate, asInt));
    EXPECT_EQ(asInt, 48000);
    EXPECT_EQ(AFA::getObjectAttribute(set, AFA::kAudioSampleRate), nullptr);
}

TEST(AudioFileAttributesTest, textReadsConvertEveryKind) {
    PAttributes set;
    set.setAttribute("I", FTaggedValue(int64(-12)), 0);
    set.setAttribute("F", FTaggedValue(2.5), 0);
    // More digits than a short float form keeps.
    set.setAttribute("P", FTaggedValue(12345.678), 0);
    // Narrow and wide values must both come out the same way, since the check below compares the
    // result as 8-bit text.
    set.setAttribute("N", FTaggedValue("narrow"), 0);
    set.setAttribute("W", FTaggedValue(u"wide"), 0);
    struct Case {
        const char8* name;
        const char8* expected;
    } cases[] = {{"I", "-12"}, {"F", "2.5"}, {"P", "12345.678"}, {"N", "narrow"}, {"W", "wide"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        String text;
        ASSERT_TRUE(AFA::getTextAttribute(set, c.name, text));
        EXPECT_STREQ(text.text8(), c.expected);
    }
    String text;
    // A missing name is reported by the return value; it is not turned into an empty text that
    // counts as found.
    EXPECT_FALSE(AFA::getTextAttribute(set, "Missing", text));
}

// A setter returns true only when the stored value or its type changes. The last argument becomes
// flag 1 or 0, but it is written only together with a change: setting 5 again with false keeps
// flag 1, while setting 6 with false stores both and the flag drops to 0.
TEST(AudioFileAttributesTest, settersStoreOnlyChangesWithTheirFlags) {
    PAttributes set;
    EXPECT_TRUE(AFA::setIntAttribute(set, "I", 5, true));
    EXPECT_EQ(attributeFlagsOf(set, "I"), 1);
    EXPECT_FALSE(AFA::setIntAttribute(set, "I", 5, false));
    EXPECT_EQ(attributeFlagsOf(set, "I"), 1);
    EXPECT_TRUE(AFA::setIntAttribute(set, "I", 6, false));
    EXPECT_EQ(attributeFlagsOf(set, "I"), 0);

    EXPECT_TRUE(AFA::setFloatAttribute(set, "F", 1.5, false));
    // Only the flag argument differs here, and that alone does not count as a change.
    EXPECT_FALSE(AFA::setFloatAttribute(set, "F", 1.5, true));
    // Another type under the name is a change.
    EXPECT_TRUE(AFA::setFloatAttribute(set, "I", 6.0, false));

    EXPECT_TRUE(AFA::setTextAttribute(set, "T", "abc", false));
    // Texts are compared by their characters, not by how they are held: the narrow "abc" equals
    // the wide one and the String, so neither call stores anything.
    EXPECT_FALSE(AFA::setTextAttribute(set, "T", u"abc", false));
    EXPECT_FALSE(AFA::setTextAttribute(set, "T", String("abc"), false));
    EXPECT_TRUE(AFA::setTextAttribute(set, "T", u"abd", true));
    EXPECT_EQ(attributeFlagsOf(set, "T"), 1);
}

TEST(AudioFileAttributesTest, formatQueriesAnswerDefaultsForMissingAttributes) {
    PAttributes empty;
    EXPECT_EQ(AFA::getFrameFormat(empty), 0);
    EXPECT_EQ(AFA::getFrameSize(empty), 2);
    EXPECT_EQ(AFA::getByteOrder(empty), 0);
    EXPECT_EQ(AFA::getChannelCount(empty), 0);
    EXPECT_EQ(AFA::getSampleRate(empty), 44100.0);
    EXPECT_EQ(AFA::getFrameCount(empty), 0);
    EXPECT_EQ(AFA::getSampleFormat(empty), 1);
    // A missing sample size is worked out from frame size and channels. Without a channel count
    // the answer is 0, although the frame size has a default of 2.
    EXPECT_EQ(AFA::getSampleSize(empty), 0);
    // Built from the defaults above: 2 bytes a frame, 44100 frames a second, 8 bits a byte, which
    // is 705600.
    EXPECT_EQ(AFA::getBitRate(empty), 2 * 44100.0 * 8);

    PAttributes stereo;
    stereo.setAttribute(AFA::kAudioChannels, FTaggedValue(int64(2)), 2);
    stereo.setAttribute(AFA::kAudioFrameSize, FTaggedValue(int64(6)), 1);
    // 6 bytes a frame over 2 channels are 3 bytes a sample, so 24 bits.
    EXPECT_EQ(AFA::getSampleSize(stereo), 24);
    // A stored bit rate wins over the computed one, which would be 6 * 44100 * 8 = 2116800 here.
    stereo.setAttribute(AFA::kAudioBitRate, FTaggedValue(128000.0), 2);
    EXPECT_EQ(AFA::getBitRate(stereo), 128000.0);
}

// The frame size is the channel count times the whole bytes of a sample. Bits round up to bytes
// first: 20 bits take 3 bytes, so 6 channels need 18, not the 15 that 120 bits would fill.
TEST(AudioFileAttributesTest, frameSizeFollowsChannelsAndSampleSize) {
    struct Case {
        const char* name;
        int64 channels;
        int64 bits; // 0: missing
        int64 expected;
    } cases[] = {
        {"stereo 16-bit", 2, 16, 4},
        {"mono 24-bit", 1, 24, 3},
        {"6 channels 20-bit", 6, 20, 18},
        {"missing size", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAttributes set;
        set.setAttribute(AFA::kAudioChannels, FTaggedValue(c.channels), 2);
        if (c.bits) set.setAttribute(AFA::kAudioSampleSize, FTaggedValue(c.bits), 2);
        // The first call must store something even for the missing size: a 0 has to be written,
        // because getFrameSize answers 2 when the attribute is absent.
        EXPECT_TRUE(AFA::updateFrameSize(set));
        EXPECT_EQ(AFA::getFrameSize(set), c.expected);
        EXPECT_EQ(attributeFlagsOf(set, AFA::kAudioFrameSize), 1);
        // The second call finds the same size already stored and so reports no change.
        EXPECT_FALSE(AFA::updateFrameSize(set));
    }
}

// All six attributes start with flags 2. Hiding replaces that with 1 for five of them, without
// keeping the old bit (that would give 3); the channel count is the one that must keep its 2.
TEST(AudioFileAttributesTest, hideFormatAttributesMarksThemInternal) {
    PAttributes set;
    for (const char8* name : {AFA::kAudioByteOrder, AFA::kAudioFrameFormat, AFA::kAudioFrameSize,
                              AFA::kAudioSampleFormat, AFA::kAudioSampleSize, AFA::kAudioChannels})
        set.setAttribute(name, FTaggedValue(int64(1)), 2);
    AFA::hideFormatAttributes(set);
    for (const char8* name : {AFA::kAudioByteOrder, AFA::kAudioFrameFormat, AFA::kAudioFrameSize,
                              AFA::kAudioSampleFormat, AFA::kAudioSampleSize})
        EXPECT_EQ(attributeFlagsOf(set, name), 1) << name;
    EXPECT_EQ(attributeFlagsOf(set, AFA::kAudioChannels), 2);
}

TEST(AudioFileAttributesTest, ensureMUIDMakesAnIdOnlyWhenMissing) {
    PAttributes set;
    EXPECT_EQ(AFA::getMUID(set), nullptr);
    ASSERT_TRUE(AFA::ensureMUID(set));
    const char8* muid = AFA::getMUID(set);
    ASSERT_NE(muid, nullptr);
    ASSERT_EQ(std::strlen(muid), 32u);
    // Upper-case hex digits only; a lower-case one fails.
    for (const char8* c = muid; *c; c++) EXPECT_TRUE(std::isdigit(*c) || (*c >= 'A' && *c <= 'F')) << muid;
    // A generated id carries flags 6, while one given through setMUID carries 2, as the second set
    // below shows.
    EXPECT_EQ(attributeFlagsOf(set, AFA::kAudioMUID), 6);
    // Copied before the next calls on the set, so the later comparison does not depend on what the
    // lent pointer refers to by then.
    String first(muid);
    EXPECT_FALSE(AFA::ensureMUID(set));
    // An existing id is never replaced by this setter, not even by a different valid one.
    EXPECT_FALSE(AFA::setMUID(set, "00112233445566778899AABBCCDDEEFF"));
    EXPECT_STREQ(AFA::getMUID(set), first.text8());

    PAttributes other;
    EXPECT_TRUE(AFA::setMUID(other, "00112233445566778899AABBCCDDEEFF"));
    EXPECT_EQ(attributeFlagsOf(other, AFA::kAudioMUID), 2);
}

// Values outside the range are held at its ends: -5 becomes 0 and does not wrap to a huge unsigned
// number. The int64 cast keeps the sum 10 seconds above the last one.
TEST(AudioFileAttributesTest, recordDatesAreHeldWithinTheDateRange) {
    struct Case {
        int64 value;
        uint32 seconds;
    } cases[] = {{-5, 0}, {1000, 1000}, {int64(CmTime::kLastSecond) + 10, CmTime::kLastSecond}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AFA::recordTimeOf(c.value).getSeconds(), c.seconds);
    }
}

// Sets restored from a project and iXML readings hold their texts wide.
TEST(AudioFileAttributesTest, wideMUIDIsLentAsNarrowTextWithItsFlags) {
    PAttributes set;
    set.setAttribute(AFA::kAudioMUID, FTaggedValue(u"00112233445566778899AABBCCDDEEFF"), 6);
    // The value was stored wide but is returned as const char8*, so it has to be converted on the
    // way; the flags 6 must survive that.
    const char8* muid = AFA::getMUID(set);
    ASSERT_NE(muid, nullptr);
    EXPECT_STREQ(muid, "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(attributeFlagsOf(set, AFA::kAudioMUID), 6);
    EXPECT_FALSE(AFA::ensureMUID(set));
}

// Samples divided by the rate give seconds: 441000 / 44100 = 10 for the origin and 22050 / 44100 =
// 0.5 for the duration. The temporary sample count is removed once the origin time is stored.
TEST(AudioFileAttributesTest, deriveTimeAttributesTurnsSamplesIntoSeconds) {
    PAttributes set;
    set.setAttribute(AFA::kAudioSampleRate, FTaggedValue(44100.0), 2);
    set.setAttribute(AFA::kTempAttrOriginTimeSamples, FTaggedValue(int64(441000)), 0);
    set.setAttribute(AFA::kMediaFrameCount, FTaggedValue(int64(22050)), 2);
    ASSERT_TRUE(AFA::deriveTimeAttributes(set));
    EXPECT_FALSE(set.hasAttribute(AFA::kTempAttrOriginTimeSamples));
    EXPECT_EQ(AFA::getOriginTime(set), 10.0);
    EXPECT_EQ(attributeFlagsOf(set, AFA::kAudioOriginTime), 2);
    double duration = 0;
    ASSERT_TRUE(AFA::getFloatAttribute(set, AFA::kMediaDuration, duration));
    EXPECT_EQ(duration, 0.5);
}

// An integer 44100 is refused just like a zero rate, in line with the typed getters. On refusal
// the set keeps its sample count and gains no origin time, so nothing is lost.
TEST(AudioFileAttributesTest, deriveTimeAttributesNeedsAFloatRateOtherThanZero) {
    struct Case {
        const char* name;
        FTaggedValue rate;
    } cases[] = {
        {"missing", FTaggedValue()}, {"zero", FTaggedValue(0.0)}, {"integer", FTaggedValue(int64(44100))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PAttributes set;
        set.setAttribute(AFA::kAudioSampleRate, c.rate, 2);
        set.setAttribute(AFA::kTempAttrOriginTimeSamples, FTaggedValue(int64(100)), 0);
        EXPECT_FALSE(AFA::deriveTimeAttributes(set));
        EXPECT_TRUE(set.hasAttribute(AFA::kTempAttrOriginTimeSamples));
        EXPECT_FALSE(set.hasAttribute(AFA::kAudioOriginTime));
    }
}

} // namespace
