// Speaker arrangements described by position: classification into speaker classes, the mask and
// channel order, the flat export record (its gaps zeroed), the binary form with its bounds, the
// azimuth normalisation, equality and the default arrangement.
#include "sequencer/mixer/engine/routing/pluxspeakerarrangement.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Arrangement = PLUXSpeakerArrangement;

// An arrangement of speakers at these azimuths, named "S0", "S1", ...
Arrangement* arrangementAt(std::initializer_list<float> azimuths) {
    // The caller owns the returned object and must call release() on it. The count is set before
    // the loop because getSpeaker() returns null for an index at or past the count.
    auto* arrangement = new Arrangement;
    arrangement->setCount(int32(azimuths.size()));
    int32 i = 0;
    for (float azimuth : azimuths) {
        PLUXSpeakerProperties* speaker = arrangement->getSpeaker(i);
        String name;
        // The index moves on here, after getSpeaker(i) has used it, so speaker 0 is named "S0" and
        // speaker 1 "S1".
        name.printf("S%d", i++);
        speaker->setName(name);
        speaker->setShortName(name);
        speaker->setAzimuth(azimuth);
    }
    return arrangement;
}

// Copies the bytes rather than casting the pointer, so the offset needs no alignment. The caller
// must keep at + 4 within the vector, as nothing here checks it.
int32 int32At(const std::vector<uint8>& bytes, size_t at) {
    int32 value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

float floatAt(const std::vector<uint8>& bytes, size_t at) {
    float value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Writes one speaker record of the binary form.
void writeSpeaker(FMemoryStream& stream, const char8* name, float azimuth, float elevation, float radius) {
    // The order of these five writes is the record layout that load() reads back: name, short
    // name, azimuth, elevation, radius. Changing it shifts the fields that follow.
    String(name).writeToStream(stream);
    String(name, 1).writeToStream(stream);
    stream.writeFloat(azimuth);
    stream.writeFloat(elevation);
    stream.writeFloat(radius);
}

// Writes an arrangement record head: name, type, count.
void writeHead(FMemoryStream& stream, int32 type, int32 count) {
    String("Stored").writeToStream(stream);
    stream.writeInt32(type);
    stream.writeInt32(count);
}

// Rewinds first because the tests have just written to the same stream and its position is at the
// end. The false flag opens the archive for reading; the save test passes true. The result is that
// of load(), which can be false even though some speakers were taken over.
bool loadFrom(FMemoryStream& stream, Arrangement& arrangement) {
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    return arrangement.load(reader);
}

TEST(PLUXSpeakerArrangementTest, ClassifiesByAzimuthAndTakenClasses) {
    using A = Arrangement;
    // The taken column is a mask of classes already given out, and it can move a speaker to a
    // neighbouring class. At 20 degrees the result is side right while that is free and right once
    // it is taken; at 0 degrees there is no such fallback, so the result is none. Right surround
    // at -45 is handed out again even when taken.
    const struct {
        float azimuth;
        int32 taken;
        int32 expected;
    } cases[] = {
        {90.0f, 0, A::kClassCenter},
        {93.9f, 0, A::kClassCenter},
        // A second speaker at 90: every other rule excludes 90 itself.
        {90.0f, A::kClassCenter, A::kClassNone},
        {-90.0f, 0, A::kClassCenterSurround},
        {270.0f, 0, A::kClassCenterSurround},
        {0.0f, 0, A::kClassSideRight},
        {30.0f, 0, A::kClassSideRight},
        {0.0f, A::kClassSideRight, A::kClassNone},
        {20.0f, A::kClassSideRight, A::kClassRight},
        {165.0f, 0, A::kClassSideLeft},
        {-175.0f, 0, A::kClassSideLeft},
        {160.0f, A::kClassSideLeft, A::kClassLeft},
        {-45.0f, 0, A::kClassRightSurround},
        {-45.0f, A::kClassRightSurround, A::kClassRightSurround},
        {225.0f, 0, A::kClassLeftSurround},
        {75.0f, 0, A::kClassRightOfCenter},
        {75.0f, A::kClassRightOfCenter, A::kClassRight},
        {60.0f, 0, A::kClassRight},
        {105.0f, 0, A::kClassLeftOfCenter},
        {105.0f, A::kClassLeftOfCenter, A::kClassLeft},
        {120.0f, 0, A::kClassLeft},
        {360.0f, 0, A::kClassLfe},
        {500.0f, 0, A::kClassLfe},
        {1200.0f, 0, A::kClassLfe},
        {175.0f, A::kClassSideLeft, A::kClassNone},
        {300.0f, 0, A::kClassNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(A::classify(c.azimuth, c.taken), c.expected) << c.azimuth << " taken " << c.taken;
}

TEST(PLUXSpeakerArrangementTest, MaskAndChannelOrderFollowTheClasses) {
    // An entry order[k] holds the index of the speaker that feeds channel k. In the 5.1 row the
    // result {2, 4, 1, 3, 5, 0} picks L, R, C, Lfe, Ls, Rs out of the stored sequence, and the six
    // classes together fill the low six bits, giving 63.
    const struct {
        std::initializer_list<float> azimuths;
        int32 mask;
        std::vector<int32> order; // the first count entries
    } cases[] = {
        // Two speakers at 90: Center, then class 0, which ranks first.
        {{90.0f, 90.0f}, Arrangement::kClassCenter, {1, 0}},
        // 5.1 stored as Rs, C, L, Lfe, R, Ls.
        {{-45.0f, 90.0f, 120.0f, 1200.0f, 60.0f, 225.0f}, 63, {2, 4, 1, 3, 5, 0}},
        // The default pair: Left at 120, Right at 60.
        {{120.0f, 60.0f}, 3, {0, 1}},
    };
    for (const auto& c : cases) {
        Arrangement* arrangement = arrangementAt(c.azimuths);
        // Needs the full kMaxSpeakers entries whatever the speaker count, since getSpeakerMask()
        // also fills the entries past the used speakers.
        int32 order[Arrangement::kMaxSpeakers];
        EXPECT_EQ(arrangement->getSpeakerMask(order), c.mask);
        EXPECT_EQ(std::vector<int32>(order, order + c.order.size()), c.order);
        // Past the used speakers the order is the identity.
        EXPECT_EQ(order[Arrangement::kMaxSpeakers - 1], Arrangement::kMaxSpeakers - 1);
        // The order argument is optional; leaving it out must not change the mask.
        EXPECT_EQ(arrangement->getSpeakerMask(), c.mask);
        arrangement->release();
    }
}

class FlatExportTest : public ::testing::Test {
protected:
    // Exports into a record filled with 0xAA, as memory that held something else.
    std::vector<uint8> exportOf(const Arrangement& arrangement,
                                int32 capacity = Arrangement::kFlatRecordSize) {
        // The fill value makes a byte that the export skipped visible to the caller, which a
        // zeroed buffer would hide.
        std::vector<uint8> bytes(size_t(capacity), 0xAA);
        EXPECT_TRUE(arrangement.exportFlat(bytes.data(), capacity));
        return bytes;
    }
    // Byte offset of a speaker block: with a header of 8 bytes and blocks of 112, speaker 0 starts
    // at 8 and speaker 1 at 120.
    static size_t speakerAt(int32 i) {
        return size_t(Arrangement::kFlatHeaderSize + i * Arrangement::kFlatSpeakerSize);
    }
};

TEST_F(FlatExportTest, WritesHeaderPositionsNamesAndClasses) {
    // The two speakers at 90 are deliberate: the first takes the center class, so the second is
    // left with none. The last azimuth lies above 1000 and therefore reaches the export as a
    // low-frequency speaker.
    Arrangement* arrangement = arrangementAt({120.0f, 270.0f, 90.0f, 90.0f, 1500.0f});
    arrangement->getSpeaker(0)->setElevation(30.0f);
    arrangement->getSpeaker(0)->setRadius(2.5f);
    const std::vector<uint8> bytes = exportOf(*arrangement);
    EXPECT_EQ(int32At(bytes, 0), -1);
    EXPECT_EQ(int32At(bytes, 4), 5);
    const float pi = std::numbers::pi_v<float>;
    // Only the azimuth changes unit on export: 120 degrees becomes about 2.094 radians, while the
    // elevation of 30 stays in degrees. The low-frequency speaker is written with the fixed
    // position 10, 10, 0 in place of its stored 1500 and its default radius of 1.
    const struct {
        float azimuth, elevation, radius;
        int32 speakerClass;
    } expected[] = {
        {120.0f / 180.0f * pi, 30.0f, 2.5f, Arrangement::kClassLeft},
        // 270 degrees leaves as -pi/2: radians lie in (-pi, pi].
        {-90.0f / 180.0f * pi, 0.0f, 1.0f, Arrangement::kClassCenterSurround},
        {0.5f * pi, 0.0f, 1.0f, Arrangement::kClassCenter},
        {0.5f * pi, 0.0f, 1.0f, Arrangement::kClassNone},
        // A low-frequency speaker (stored azimuths from 1000 on are kept as they are).
        {10.0f, 10.0f, 0.0f, Arrangement::kClassLfe},
    };
    for (int32 i = 0; i < 5; ++i) {
        const size_t at = speakerAt(i);
        EXPECT_FLOAT_EQ(floatAt(bytes, at + Arrangement::kFlatAzimuthOffset), expected[i].azimuth) << i;
        EXPECT_FLOAT_EQ(floatAt(bytes, at + Arrangement::kFlatElevationOffset), expected[i].elevation) << i;
        EXPECT_FLOAT_EQ(floatAt(bytes, at + Arrangement::kFlatRadiusOffset), expected[i].radius) << i;
        EXPECT_EQ(int32At(bytes, at + Arrangement::kFlatClassOffset), expected[i].speakerClass) << i;
        // Compared as a C string, so this also needs a zero byte right after the two characters of
        // the name in the record.
        char name[8] = {};
        std::snprintf(name, sizeof name, "S%d", i);
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + at + Arrangement::kFlatNameOffset), name);
    }
    arrangement->release();
}

TEST_F(FlatExportTest, AClassAlreadyInTheBlockIsWrittenAsZero) {
    // Both right of the front: the second Right is no new class.
    Arrangement* arrangement = arrangementAt({-45.0f, -50.0f});
    const std::vector<uint8> bytes = exportOf(*arrangement);
    EXPECT_EQ(int32At(bytes, speakerAt(0) + Arrangement::kFlatClassOffset), Arrangement::kClassRightSurround);
    // classify() alone would not give this zero, as it still returns right surround at -45 when
    // that class is taken. The export compares the class with those already written and drops the
    // repeat.
    EXPECT_EQ(int32At(bytes, speakerAt(1) + Arrangement::kFlatClassOffset), 0);
    arrangement->release();
}

// The gaps of the record (4 bytes after the radius, 4 after the name, 24 after the class) and
// everything past the used speakers carry no earlier memory content.
TEST_F(FlatExportTest, LeavesNoByteUnwritten) {
    // These azimuths must not produce a 0xAA byte of their own, or the check below would fail on
    // correct output. In radians 60 degrees is 0x3F860A92, for instance, which has none; check
    // this before changing the values.
    Arrangement* arrangement = arrangementAt({120.0f, 60.0f, 90.0f});
    const std::vector<uint8> bytes = exportOf(*arrangement);
    // ASSERT stops at the first such byte, where EXPECT would report a failure for a whole
    // unwritten range.
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_NE(bytes[i], 0xAA) << "byte " << i << " left unwritten";
    // Offsets count from the start of a speaker block and the end is exclusive. Between the gaps
    // lie the position in bytes 0 to 11, the name in 16 to 79 and the class in 84 to 87.
    const struct { int32 from, to; } gaps[] = {{12, 16}, {80, 84}, {88, 112}};
    for (int32 speaker = 0; speaker < 3; ++speaker)
        for (const auto& gap : gaps)
            for (int32 b = gap.from; b < gap.to; ++b)
                EXPECT_EQ(bytes[speakerAt(speaker) + size_t(b)], 0) << b;
    arrangement->release();
}

TEST_F(FlatExportTest, CutsNamesTo64BytesAndRefusesASmallRecord) {
    Arrangement* arrangement = arrangementAt({90.0f});
    // A name of 80 characters overfills the 64-byte field, so the field has no room for a
    // terminator. The zero that ends the string is the first byte of the gap behind it, which is
    // one reason the gaps have to be cleared.
    arrangement->getSpeaker(0)->setName(String(std::string(80, 'n').c_str()));
    const std::vector<uint8> bytes = exportOf(*arrangement);
    const size_t name = speakerAt(0) + Arrangement::kFlatNameOffset;
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(bytes[name + i], 'n') << i;
    EXPECT_EQ(bytes[name + 64], 0);
    // One speaker needs 8 + 112 bytes.
    std::vector<uint8> small(119, 0xAA);
    // One byte short of 120 is refused before anything is written, as the untouched first byte
    // shows.
    EXPECT_FALSE(arrangement->exportFlat(small.data(), 119));
    EXPECT_EQ(small[0], 0xAA);
    EXPECT_FALSE(arrangement->exportFlat(small.data(), 0));
    // The size needed follows the used speakers, not the full kFlatRecordSize: 120 bytes are
    // enough for a single speaker.
    std::vector<uint8> exact(120, 0xAA);
    EXPECT_TRUE(arrangement->exportFlat(exact.data(), 120));
    arrangement->release();
}

TEST(PLUXSpeakerPropertiesTest, NormalisesStoredAzimuths) {
    // Values below 1000 are brought into the range above -90 up to and including 270 by whole
    // turns: 999 - 3 * 360 = -81, and -90 + 360 = 270. From 1000 on they stay as stored. The value
    // -3.6e9 is exactly ten million turns; floats of that size are 256 apart, so adding 360
    // repeatedly would drift instead of ending at 0.
    const struct {
        float stored;
        float expected;
    } cases[] = {
        {90.0f, 90.0f},    {270.0f, 270.0f},   {-89.0f, -89.0f},   {-90.0f, 270.0f},
        {450.0f, 90.0f},   {-180.0f, 180.0f},  {630.0f, 270.0f},   {999.0f, -81.0f},
        {-450.0f, 270.0f}, {1000.0f, 1000.0f}, {1500.0f, 1500.0f}, {-3.6e9f, 0.0f},
    };
    for (const auto& c : cases) {
        PLUXSpeakerProperties speaker;
        speaker.setAzimuth(c.stored);
        EXPECT_NEAR(speaker.getAzimuth(), c.expected, 1e-3) << c.stored;
        EXPECT_GT(speaker.getAzimuth(), -90.0f) << c.stored;
    }
}

TEST(PLUXSpeakerPropertiesTest, ConvertsRadiansWithoutNormalisingAndIgnoresNonNumbers) {
    const float pi = std::numbers::pi_v<float>;
    PLUXSpeakerProperties speaker;
    // Defaults of a speaker on its own. The index -1 means it has no place in an arrangement;
    // inside one, the index equals the position.
    EXPECT_EQ(speaker.getAzimuth(), 90.0f);
    EXPECT_EQ(speaker.getRadius(), 1.0f);
    EXPECT_EQ(speaker.getIndex(), -1);
    // The radian form stores 360 as it is, while the degree form would have reduced it to 0. Code
    // that sets radians can thus leave an azimuth outside the normal range.
    speaker.setAzimuth(2.0f * pi, true);
    EXPECT_FLOAT_EQ(speaker.getAzimuth(), 360.0f);
    EXPECT_FLOAT_EQ(speaker.getAzimuth(true), 2.0f * pi);
    speaker.setElevation(0.25f * pi, true);
    EXPECT_FLOAT_EQ(speaker.getElevation(), 45.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and infinity are ignored in both units, so the getters below still return the values set
    // before: 360, 45 and the default radius 1.
    speaker.setAzimuth(nan);
    speaker.setAzimuth(-inf, true);
    speaker.setElevation(nan);
    speaker.setRadius(inf);
    EXPECT_FLOAT_EQ(speaker.getAzimuth(), 360.0f);
    EXPECT_FLOAT_EQ(speaker.getElevation(), 45.0f);
    EXPECT_EQ(speaker.getRadius(), 1.0f);
}

// Stored records: the count is bounded by 32 and by the data itself.
TEST(PLUXSpeakerArrangementTest, LoadsWithinBounds) {
    // A false result from load() does not mean an empty arrangement: the complete records before
    // the failure stay. With a stored count of 5 and two whole records, load() fails and the count
    // is 2. With 34 records and a huge count, 32 are kept, and load() still fails because the data
    // ends before the count is reached.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        int32 storedCount;
        int32 written; // whole speaker records written
        bool cutLast;  // one more record, cut short
        float azimuth; // of every record
        bool loads;
        int32 count;
    } cases[] = {
        {"40 speakers load as 32", 40, 40, false, 60.0f, true, 32},
        {"two speakers", 2, 2, false, 60.0f, true, 2},
        {"none", 0, 0, false, 60.0f, true, 0},
        {"a cut third record", 5, 2, true, 60.0f, false, 2},
        {"a count beyond the data", 0x7FFFFFFF, 3, false, 60.0f, false, 3},
        {"a count beyond the data past 32", 0x7FFFFFFF, 34, false, 60.0f, false, 32},
        {"a negative count", -3, 3, false, 60.0f, false, 0},
        // A record with a position that is no number ends the list like a cut one.
        {"an azimuth that is no number", 2, 2, false, nan, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream stream;
        writeHead(stream, 15, c.storedCount);
        for (int32 i = 0; i < c.written; ++i) writeSpeaker(stream, "Speaker", c.azimuth, 5.0f, 2.0f);
        // A name and a single float are fewer bytes than a speaker record needs, so the data runs
        // out inside this record.
        if (c.cutLast) {
            String("Cut").writeToStream(stream);
            stream.writeFloat(1.0f);
        }
        // A new arrangement already holds two default speakers, so the rows that expect 0 also
        // prove that load() removes them.
        auto* arrangement = new Arrangement;
        EXPECT_EQ(loadFrom(stream, *arrangement), c.loads);
        EXPECT_EQ(arrangement->getCount(), c.count);
        if (c.count > 0) {
            const PLUXSpeakerProperties* last = arrangement->getSpeaker(c.count - 1);
            EXPECT_EQ(last->getName(), "Speaker");
            EXPECT_EQ(last->getIndex(), c.count - 1);
            // Exact comparison works because 60 is already in the normal range. The NaN row does
            // not get here, as its count is 0.
            EXPECT_EQ(last->getAzimuth(), c.azimuth);
        }
        // The index equal to the count is out of range, including at the maximum of 32 speakers.
        EXPECT_EQ(arrangement->getSpeaker(c.count), nullptr);
        arrangement->release();
    }
}

TEST(PLUXSpeakerArrangementTest, ExtraRecordsAreReadAndDropped) {
    FMemoryStream stream;
    writeHead(stream, 0, 40);
    for (int32 i = 0; i < 40; ++i) writeSpeaker(stream, i < 32 ? "Kept" : "Dropped", 60.0f, 0.0f, 1.0f);
    // Marks the first bytes after the arrangement. If load() stopped after the 32 speakers it
    // keeps, the next read would land in record 33 and whatever follows an arrangement in a stream
    // would be misread.
    stream.writeInt32(0x12345678);
    Arrangement arrangement;
    stream.rewind();
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(arrangement.load(reader));
    }
    // The reader stopped right after the last record.
    int32 marker = 0;
    ASSERT_TRUE(stream.readInt32(marker));
    EXPECT_EQ(marker, 0x12345678);
    EXPECT_EQ(arrangement.getSpeaker(31)->getName(), "Kept");
}

TEST(PLUXSpeakerArrangementTest, SavesAndLoadsBackEqual) {
    // Includes 1200, which must come back without being reduced by whole turns, and -45, which
    // covers a negative azimuth.
    Arrangement* arrangement = arrangementAt({120.0f, 60.0f, 90.0f, 1200.0f, 225.0f, -45.0f});
    arrangement->setName("5.1 positions");
    arrangement->setType(15);
    arrangement->getSpeaker(2)->setElevation(12.5f);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(arrangement->save(writer));
    }
    auto* back = new Arrangement;
    ASSERT_TRUE(loadFrom(stream, *back));
    EXPECT_TRUE(back->isEqual(arrangement));
    // Checked on its own because isEqual() ignores the type, so a lost type would pass the
    // comparison above.
    EXPECT_EQ(back->getType(), 15);
    EXPECT_EQ(back->getSpeakerMask(), arrangement->getSpeakerMask());
    back->release();
    arrangement->release();
}

TEST(PLUXSpeakerArrangementTest, EqualityComparesNameCountAndUsedSpeakers) {
    Arrangement* base = arrangementAt({120.0f, 60.0f});
    const struct {
        const char* what;
        void (*change)(Arrangement&);
        bool equal;
    } cases[] = {
        {"a clone", [](Arrangement&) {}, true},
        {"another type", [](Arrangement& a) { a.setType(7); }, true},
        {"an unused speaker changed",
         [](Arrangement& a) {
             // The count is raised for a moment because getSpeaker(2) is null while only two
             // speakers are in use. Lowering it again leaves the changed speaker behind as unused
             // data, which the comparison must not look at.
             a.setCount(3);
             a.getSpeaker(2)->setAzimuth(10.0f);
             a.setCount(2);
         },
         true},
        {"another name", [](Arrangement& a) { a.setName("Other"); }, false},
        {"another count", [](Arrangement& a) { a.setCount(1); }, false},
        {"another azimuth", [](Arrangement& a) { a.getSpeaker(1)->setAzimuth(61.0f); }, false},
        {"another elevation", [](Arrangement& a) { a.getSpeaker(0)->setElevation(1.0f); }, false},
        {"another radius", [](Arrangement& a) { a.getSpeaker(0)->setRadius(0.5f); }, false},
        {"another short name", [](Arrangement& a) { a.getSpeaker(0)->setShortName("X"); }, false},
    };
    for (const auto& c : cases) {
        // The clone is a separate object that the test has to release; changing it leaves base as
        // it was for the next row.
        auto* other = static_cast<Arrangement*>(base->clone());
        c.change(*other);
        EXPECT_EQ(other->isEqual(base), c.equal) << c.what;
        // Compared in both directions, since equality has to give the same answer whichever side
        // is asked.
        EXPECT_EQ(base->isEqual(other), c.equal) << c.what;
        other->release();
    }
    // An object of another class is a valid argument and compares as unequal, just like null.
    PLUXSpeakerProperties speaker;
    EXPECT_FALSE(base->isEqual(&speaker));
    EXPECT_FALSE(base->isEqual(nullptr));
    base->release();
}

TEST(PLUXSpeakerArrangementTest, AssignNormalisesAndKeepsIndices) {
    auto* source = new Arrangement;
    source->setCount(3);
    // Set in radians on purpose: that form keeps 720 degrees unreduced, which gives assign()
    // something to normalise. Two whole turns come off, leaving 0.
    source->getSpeaker(2)->setAzimuth(4.0f * std::numbers::pi_v<float>, true); // 720 degrees
    auto* target = new Arrangement;
    target->assign(*source);
    EXPECT_EQ(target->getCount(), 3);
    EXPECT_NEAR(target->getSpeaker(2)->getAzimuth(), 0.0f, 1e-3);
    EXPECT_EQ(target->getSpeaker(2)->getIndex(), 2);
    // Counts are clamped to the range 0 to 32 rather than refused, so 40 becomes 32 and -1 becomes
    // 0.
    target->setCount(40);
    EXPECT_EQ(target->getCount(), 32);
    target->setCount(-1);
    EXPECT_EQ(target->getCount(), 0);
    EXPECT_EQ(target->getSpeaker(0), nullptr);
    target->release();
    source->release();
}

TEST(PLUXSpeakerArrangementTest, DefaultIsLeftAndRightWithShortNamesByLanguage) {
    FLocale* locale = FLocale::instance();
    // The locale is one shared instance, so its language is saved here and put back at the end;
    // otherwise later tests would run under the last language of the table. The checks in between
    // use EXPECT, which does not return early and skip that step.
    const int32 before = locale->getLanguageIndex();
    const struct {
        int32 language;
        const char8* leftShort;
        const char8* rightShort;
    } cases[] = {
        {0, "L", "R"}, {1, "L", "R"}, {3, "Left", "Right"}, {9, "Left", "Right"}, {17, "Left", "Right"}};
    for (const auto& c : cases) {
        // Must come before the arrangement is constructed, because the default speakers get their
        // short names then. The full names stay "Left" and "Right" in the languages tested; only
        // the short names differ, with "L" and "R" for indices 0 and 1.
        locale->setLanguageIndex(c.language);
        Arrangement arrangement;
        EXPECT_EQ(arrangement.getCount(), 2);
        EXPECT_EQ(arrangement.getType(), 0);
        EXPECT_EQ(arrangement.getName(), "");
        EXPECT_EQ(arrangement.getSpeaker(0)->getName(), "Left");
        EXPECT_EQ(arrangement.getSpeaker(0)->getAzimuth(), 120.0f);
        EXPECT_EQ(arrangement.getSpeaker(1)->getName(), "Right");
        EXPECT_EQ(arrangement.getSpeaker(1)->getAzimuth(), 60.0f);
        EXPECT_EQ(arrangement.getSpeaker(0)->getShortName(), c.leftShort) << c.language;
        EXPECT_EQ(arrangement.getSpeaker(1)->getShortName(), c.rightShort) << c.language;
    }
    locale->setLanguageIndex(before);
}

} // namespace
