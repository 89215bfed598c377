// One speaker: the speaker table's names, keys and mask bits, numbered speakers, speaker order,
// positions and the binary form.
#include "sequencer/audio/streams/aspeakerproperty.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using S = ASpeakerProperty;

// The speaker is a temporary: getName fills the String passed to it, and utf8 turns that into text
// that can be compared with the narrow literals and printed when a check fails.
std::string nameOf(int32 type) {
    String text;
    S(type).getName(text);
    return utf8(text);
}

// Variant 0 asks for the usual short name and 1 for the alternative one. In the table below the
// two differ for the side speakers: Side Left is Lss or Sl.
std::string shortNameOf(int32 type, int32 variant = 0) {
    String text;
    S(type).getShortName(text, variant);
    return utf8(text);
}

// A type without a key answers null, and building a std::string from null is undefined, so null
// becomes a marker text first.
std::string keyOf(int32 type) {
    const char8* key = S(type).getKey();
    return key ? key : "(none)";
}

} // namespace

TEST(ASpeakerProperty, describesEverySpeakerFromTheTable) {
    struct Case {
        int32 type;
        const char* name;
        const char* shortName;
        const char* alternativeShortName;
        const char* key;
        // Both masks hold the same bit for speakers such as Left, Lfe2 and Mono. Others, such as
        // Top Side Right at 0x2000000, have a plug bit but 0 as their channel bit.
        uint64 plugBit;
        uint32 channelBit;
    };
    const Case cases[] = {
        {S::kLeft, "Left", "L", "L", "left", 0x1, 0x1},
        {S::kRight, "Right", "R", "R", "right", 0x2, 0x2},
        {S::kMono, "Mono", "M", "M", "mono", 0x80000, 0x80000},
        {S::kCenter, "Center", "C", "C", "center", 0x4, 0x4},
        {S::kLfe, "Lfe", "Lfe", "Lfe", "lfe", 0x8, 0x8},
        {S::kLeftSurround, "Left Surround", "Ls", "Ls", "left surround", 0x10, 0x10},
        {S::kCenterSurround, "Center Surround", "Cs", "Cs", "center surround", 0x100, 0x100},
        {S::kSideLeft, "Side Left", "Lss", "Sl", "side left", 0x200, 0x200},
        {S::kSideRight, "Side Right", "Rss", "Sr", "side right", 0x400, 0x400},
        {S::kTopRearRight, "Top Rear Right", "Trr", "Trr", "top rear right", 0x20000, 0x20000},
        {S::kLfe2, "Lfe2", "Lfe2", "Lfe2", "lfe2", 0x40000, 0x40000},
        {S::kAmbisonicW, "W", "W", "W", "b-w", 0x100000, 0},
        {S::kTopSideRight, "Top Side Right", "Tsr", "Tsr", "top side right", 0x2000000, 0},
        {S::kRightOfCenterSurround, "Right of Center Surround", "Rcs", "Rcs", "right of cs", 0x8000000, 0},
        {S::kUndefined, "Undefined", "U", "U", "undefined", 0, 0},
        // Types without a row.
        {28, "???", "???", "???", "(none)", 0, 0},
        {1000, "???", "???", "???", "(none)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(nameOf(c.type), c.name);
        EXPECT_EQ(shortNameOf(c.type), c.shortName);
        EXPECT_EQ(shortNameOf(c.type, 1), c.alternativeShortName);
        EXPECT_EQ(keyOf(c.type), c.key);
        EXPECT_EQ(S(c.type).getPlugSpeakerMask(), c.plugBit);
        EXPECT_EQ(S(c.type).getChannelMaskBit(), c.channelBit);
        const char16* full = S::getSpeakerName(c.type);
        EXPECT_EQ(full ? utf8(full) : "???", c.name);
    }
}

TEST(ASpeakerProperty, tableStandsInMaskOrderWithEveryTypeOnce) {
    // A row's index is not its type: Mono, type 0, stands third, behind types 1 and 2. From index
    // 3 to 27 the two agree, and Undefined closes the table.
    const int32 expectedOrder[] = {1,  2,  0,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,           14,
                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, S::kUndefined};
    // This must stop the test on a mismatch, because the loop indexes expectedOrder up to the
    // table's own count and would otherwise read past the array.
    ASSERT_EQ(int32(std::size(expectedOrder)), S::kSpeakerInfoCount);
    for (int32 i = 0; i < S::kSpeakerInfoCount; ++i)
        EXPECT_EQ(S::getSpeakerInfoAt(i)->type, expectedOrder[i]);
    // One step outside either end answers null, so a caller can probe an index without knowing the
    // count.
    EXPECT_EQ(S::getSpeakerInfoAt(-1), nullptr);
    EXPECT_EQ(S::getSpeakerInfoAt(S::kSpeakerInfoCount), nullptr);
}

TEST(ASpeakerProperty, numberedSpeakersAreNamedByNumberAndTakeBitKMinusOne) {
    struct Case {
        int32 type;
        const char* name;
        const char* shortName;
        uint64 plugMask;
    };
    // Type -k is speaker k and takes bit (k - 1) modulo 64: -3 gives bit 2, which is 0x4, and -65
    // gives 64 modulo 64, bit 0 again. INT32_MIN is the edge case, since its magnitude 2147483648
    // does not fit an int32; 2147483647 modulo 64 is 63, hence the top bit.
    const Case cases[] = {
        {-1, "Speaker 1", "S1", 0x1},
        {-3, "Speaker 3", "S3", 0x4},
        {-64, "Speaker 64", "S64", uint64(1) << 63},
        {-65, "Speaker 65", "S65", 0x1}, // the bit number wraps at 64
        {INT32_MIN, "Speaker 2147483648", "S2147483648", uint64(1) << 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(nameOf(c.type), c.name);
        EXPECT_EQ(shortNameOf(c.type), c.shortName);
        EXPECT_EQ(shortNameOf(c.type, 1), c.shortName);
        EXPECT_EQ(S(c.type).getPlugSpeakerMask(), c.plugMask);
        EXPECT_EQ(S(c.type).getChannelMaskBit(), 0u) << "a numbered speaker has no position";
        EXPECT_EQ(S(c.type).getKey(), nullptr);
    }
}

TEST(ASpeakerProperty, keysAreFoundIgnoringCase) {
    struct Case {
        const char8* key;
        int32 type; // -100: not found
    };
    // The whole key has to match apart from case: one trailing space is enough to miss. Empty and
    // null keys count as not found, not as errors.
    const Case cases[] = {
        {"left", S::kLeft},
        {"LEFT SURROUND", S::kLeftSurround},
        {"Left Of CS", S::kLeftOfCenterSurround},
        {"b-z", S::kAmbisonicZ},
        {"undefined", S::kUndefined},
        {"mono", S::kMono},
        {"left surround ", -100},
        {"", -100},
        {nullptr, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(null)");
        const SpeakerInfo* info = S::findSpeakerInfo(c.key);
        EXPECT_EQ(info ? info->type : -100, c.type);
        // The start value -7 is no row's expected type, so an unwanted change on a failed lookup
        // shows up.
        S speaker(-7);
        EXPECT_EQ(speaker.setTypeFromKey(c.key), c.type != -100);
        EXPECT_EQ(speaker.getType(), c.type != -100 ? c.type : -7) << "a key not found leaves the type";
    }
}

TEST(ASpeakerProperty, normalisingMakesMonoLeftAndSpeakerOneTheSame) {
    struct Case {
        int32 type;
        int32 normalized;
    };
    // Type 0 becomes 1 and a negative type becomes its magnitude, so -5 and 5 meet at 5. INT32_MIN
    // has no positive counterpart in an int32 and ends as Undefined.
    const Case cases[] = {{0, 1},    {1, 1},
                          {-1, 1},   {5, 5},
                          {-5, 5},   {S::kUndefined, S::kUndefined},
                          {-27, 27}, {INT32_MIN, S::kUndefined}};
    for (const Case& c : cases) EXPECT_EQ(S::normalizeType(c.type), c.normalized) << c.type;
}

TEST(ASpeakerProperty, ordersUndefinedFirstThenByNormalisedType) {
    struct Case {
        int32 a;
        int32 b;
        int32 order;
        bool equal;
    };
    // The order works on normalised types, which is why Mono, Left and -1 tie and -7 sorts as 7,
    // after Center. Undefined is set before the others whatever its number is.
    const Case cases[] = {
        {S::kUndefined, S::kUndefined, 0, true},
        {S::kUndefined, S::kMono, -1, false},
        {S::kMono, S::kUndefined, 1, false},
        {S::kMono, S::kLeft, 0, true},
        {S::kMono, -1, 0, true},
        {-2, S::kRight, 0, true},
        {S::kLeft, S::kRight, -1, false},
        {-7, S::kCenter, 1, false},
        {S::kCenter, -7, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
        S a(c.a), b(c.b);
        EXPECT_EQ(a.compare(&b), c.order);
        EXPECT_EQ(a.isEqual(&b), c.equal);
    }
}

TEST(ASpeakerProperty, comparesWithOtherObjectsAsNeitherEqualNorOrdered) {
    S speaker(S::kLeft);
    CmObject other;
    // A result of 0 does not prove equality here: a foreign object or null also compares as 0.
    // Code that needs to know whether two objects match has to ask isEqual.
    EXPECT_EQ(speaker.compare(&other), 0);
    EXPECT_FALSE(speaker.isEqual(&other));
    EXPECT_EQ(speaker.compare(nullptr), 0);
    EXPECT_FALSE(speaker.isEqual(nullptr));
}

TEST(ASpeakerProperty, nextTypeFollowsTheSpeakerKind) {
    struct Case {
        int32 type;
        int32 next;
    };
    // Mono goes to 2, as Left does, because both count as speaker one. Numbered speakers move away
    // from zero, so -9 is followed by -10, and Undefined leads back to 0.
    const Case cases[] = {{S::kMono, 2}, {S::kUndefined, 0}, {-1, -2},
                          {-9, -10},     {S::kLeft, 2},      {S::kLfe2, 20}};
    for (const Case& c : cases) EXPECT_EQ(S(c.type).getNextType(), c.next) << c.type;
}

TEST(ASpeakerProperty, azimuthPrefersTheRowOfTheLayout) {
    struct Case {
        int32 type;
        int32 layout;
        float azimuth;
    };
    // The same speaker has different angles in different layouts: Left is at 135 in layout 11 and
    // at 120 in layout 15. Layout -1 still gives Right Surround an angle, -20, and not a failure.
    // Mono, Undefined and the numbered speaker are expected at 90.
    const Case cases[] = {
        {S::kLeft, 11, 135},
        {S::kLeft, 15, 120},
        {S::kLeft, 26, 135},
        {S::kRight, 22, 45},
        {S::kRight, 15, 60},
        {S::kLeftSurround, 11, 225},
        {S::kLeftSurround, 15, -160},
        {S::kRightSurround, 11, -45},
        {S::kRightSurround, -1, -20},
        {S::kLfe, 15, 3600},
        {S::kLfe2, 28, 3600},
        {S::kTopRearCenter, 28, -90},
        {S::kSideLeft, 17, 180},
        {S::kMono, 0, 90},
        {S::kAmbisonicW, 32, 90},
        {S::kUndefined, 0, 90},
        {-3, 15, 90},
    };
    // Exact comparison of floats works because the expected angles are whole numbers that a float
    // holds exactly.
    for (const Case& c : cases)
        EXPECT_EQ(S(c.type).getAzimuth(c.layout), c.azimuth) << c.type << " in " << c.layout;
}

TEST(ASpeakerProperty, elevationAndDirectionFollowTheExactType) {
    struct Case {
        int32 type;
        float elevation;
        bool front;
        bool rear;
        bool side;
    };
    // These answers use the type as it stands, without normalising. Mono is a front speaker while
    // -1, which compares equal to it, has no direction at all. Two equal speakers can therefore
    // answer differently here.
    const Case cases[] = {
        {S::kTopMiddle, 90, false, false, false},
        {S::kTopFrontLeft, 45, true, false, false},
        {S::kLfe2, 45, false, false, false},
        {S::kUndefined, 45, false, false, false},
        {S::kSideLeft, 0, false, false, true},
        {-5, 0, false, false, false},
        {S::kMono, 0, true, false, false},
        {S::kLeftOfCenter, 0, true, false, false},
        {S::kCenterSurround, 0, false, true, false},
        {S::kTopRearRight, 45, false, true, false},
        {-1, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        S speaker(c.type);
        EXPECT_EQ(speaker.getElevation(), c.elevation);
        EXPECT_EQ(speaker.isFrontSpeaker(), c.front);
        EXPECT_EQ(speaker.isRearSpeaker(), c.rear);
        EXPECT_EQ(speaker.isSideSpeaker(), c.side);
    }
}

// One speaker of type Undefined is there from static initialisation on, for the program's life.
TEST(ASpeakerProperty, theStaticUndefinedSpeakerIsMadeWithTheTable) {
    const S& undefined = S::getUndefinedSpeaker();
    EXPECT_EQ(&undefined, &S::getUndefinedSpeaker());
    EXPECT_EQ(undefined.getType(), S::kUndefined);
    EXPECT_STREQ(undefined.getKey(), "undefined");
    EXPECT_TRUE(undefined.isTypeOf("ASpeakerProperty"));
    // The count is still 1 after the calls above, so getUndefinedSpeaker adds no reference and its
    // callers have none to release.
    EXPECT_EQ(undefined.getRefCount(), 1);
}

TEST(ASpeakerProperty, binaryFormIsTheTypeAndAShortReadKeepsTheOldOne) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(S(-12).save(writer));
    }
    ASSERT_EQ(stream.getSize(), 4);
    // Writing left the position behind the four bytes of the type, so the stream has to go back to
    // its start before it can be loaded from.
    stream.rewind();
    // Starting from Center means that the -12 checked below can only come from the load.
    S back(S::kCenter);
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(back.load(reader));
    }
    EXPECT_EQ(back.getType(), -12);

    // Three bytes are one short of the int32 that makes up the binary form, so the load has to
    // report failure.
    FMemoryStream cut(stream.getData(), 3);
    CmBinaryArchive reader(&cut, false);
    EXPECT_FALSE(back.load(reader));
    EXPECT_EQ(back.getType(), -12);
}

TEST(ASpeakerProperty, isRegisteredAndClonesItsType) {
    FUnknown* made = ClassFactory::instance()->createInstance("ASpeakerProperty");
    ASSERT_NE(made, nullptr);
    // A failed cast gives null, which static_cast passes on unchanged, so the check on the next
    // line still catches it.
    auto* speaker = static_cast<S*>(castToCmObject(made));
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->getType(), S::kMono);
    EXPECT_TRUE(speaker->isTypeOf("CmObject"));
    // Moving away from the default Mono makes sure that a clone which merely built a new speaker
    // would be noticed.
    speaker->setType(S::kLfe2);
    CmObject* copy = speaker->clone();
    EXPECT_STREQ(copy->getClassName(), "ASpeakerProperty");
    EXPECT_EQ(static_cast<S*>(copy)->getType(), S::kLfe2);
    // The copy carries a reference of its own, so it and the speaker from the factory are released
    // separately.
    copy->release();
    speaker->release();
}
