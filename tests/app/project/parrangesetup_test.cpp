// The project setup record: built-in values and the defaults group of new projects, the pan-law
// names and gain factors, the binary form by stored class version with its range checks and the
// offsets kept, and the attribute form with its optional entries.
#include "sequencer/app/project/parrangesetup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/support/versionedreader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Times may be held in different domains, so the tests compare them after conversion to seconds.
// Two equal times in different domains therefore count as equal here, and a test that cares about
// the domain has to check it separately.
double seconds(const TTime& time) {
    return time.convertTo(gSecondsDomain);
}

// A setup whose every field differs from the built-in values.
PArrangeSetup* unusualSetup() {
    // The caller gets the one reference from new and has to release it. The rate of 96000 and the
    // size of 32 bits are both legal for a load, so they come back unchanged instead of being
    // replaced by a fallback.
    auto* setup = new PArrangeSetup;
    setup->start = TTime(gSecondsDomain, 3600.0);
    setup->length = TTime(gSecondsDomain, 600.0);
    setup->frameType = 3;
    setup->timeType = 1;
    setup->displayOffset = TTime(gSecondsDomain, 12.5);
    // A negative value, so that a form which lost the sign would be noticed.
    setup->barOffset = -2;
    setup->sampleRate = 96000.0f;
    setup->pullFactor = 1.001;
    setup->filmPullFactor = PArrangeSetup::kFilmPullDown;
    setup->sampleSize = 32;
    setup->panLaw = 3;
    setup->recordFileType = 2;
    setup->volumeMax = 1;
    return setup;
}

// Compares exactly, without a tolerance, because storing and copying are expected to keep each
// value bit for bit. The film pull factor is left to the callers.
void expectSameFields(const PArrangeSetup& a, const PArrangeSetup& b) {
    EXPECT_EQ(seconds(a.start), seconds(b.start));
    EXPECT_EQ(seconds(a.length), seconds(b.length));
    EXPECT_EQ(a.frameType, b.frameType);
    EXPECT_EQ(a.timeType, b.timeType);
    EXPECT_EQ(seconds(a.displayOffset), seconds(b.displayOffset));
    EXPECT_EQ(a.barOffset, b.barOffset);
    EXPECT_EQ(a.sampleRate, b.sampleRate);
    EXPECT_EQ(a.pullFactor, b.pullFactor);
    EXPECT_EQ(a.sampleSize, b.sampleSize);
    EXPECT_EQ(a.panLaw, b.panLaw);
    EXPECT_EQ(a.recordFileType, b.recordFileType);
    EXPECT_EQ(a.volumeMax, b.volumeMax);
}

// The bytes of a binary save.
std::string savedBytes(PArrangeSetup& setup) {
    // Calls save directly instead of writeObject, so the bytes are the fields alone, with no class
    // name or version in front. The size sums of the version test depend on this.
    FMemoryStream stream;
    CmBinaryArchive writer(&stream, true);
    EXPECT_TRUE(setup.save(writer));
    // The explicit size keeps zero bytes inside the data, which a plain C string would end at. The
    // string owns a copy, so it outlives the stream.
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// Measures a stored time by saving one, so that the record sizes can be worked out without fixing
// the layout of TTime in the tests.
int64 timeSize() {
    TTime time(gSecondsDomain, 1.0);
    FMemoryStream stream;
    CmBinaryArchive writer(&stream, true);
    time.save(writer);
    return stream.getSize();
}

// Loads the first `bytes` of a save with the archive reporting classVersion.
bool loadPrefix(PArrangeSetup& into, const std::string& saved, int64 bytes, int32 classVersion) {
    // The raw bytes carry no version, so the reader is told which one to report, and load decides
    // from it which fields to expect. The result is that of load itself: false when the bytes run
    // out before the last expected field.
    FMemoryStream stream;
    stream.writeRaw(saved.data(), bytes);
    // Writing leaves the stream at its end; without the rewind the load would find nothing to
    // read.
    stream.rewind();
    VersionedReader reader(&stream, classVersion);
    return into.load(reader);
}

// For tests of the constructor that reads the defaults group. The pool is shared by the whole
// process, so the group is removed before each test, against leftovers, and after it, so that
// later tests see the built-in values.
class SetupDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { FDefaultPool::instance()->removeDefaults(PArrangeSetup::kDefaultsGroup); }
    void TearDown() override { FDefaultPool::instance()->removeDefaults(PArrangeSetup::kDefaultsGroup); }
    // SetUp has already removed the group when a test calls this, and the result is used
    // unchecked, so the pool has to hand out a fresh group here.
    FDefaults* group() {
        return FDefaultPool::instance()->getDefaults(PArrangeSetup::kDefaultsGroup, 0, true);
    }

    // Has to be declared before scope, which refers to it: members are built in this order and
    // destroyed in reverse, so the fake system outlives its scope.
    FakeArrangementSystem system;
    FakeArrangementSystem::Scope scope{system};
};

TEST(PArrangeSetupTest, aSetupWithoutDefaultsHasTheBuiltInValues) {
    PArrangeSetup setup;
    EXPECT_EQ(seconds(setup.start), 0.0);
    // Zero seconds would also come out of a zero in another domain, so the domain is checked by
    // itself.
    EXPECT_EQ(setup.start.domain.type, TTimeDomain::kSeconds);
    EXPECT_EQ(seconds(setup.length), 7200.0);
    EXPECT_EQ(setup.frameType, 5);
    EXPECT_EQ(setup.timeType, 5);
    EXPECT_EQ(seconds(setup.displayOffset), 0.0);
    EXPECT_EQ(setup.barOffset, 0);
    EXPECT_EQ(setup.sampleRate, 44100.0f);
    EXPECT_EQ(setup.pullFactor, 1.0);
    EXPECT_EQ(setup.filmPullFactor, 1.0);
    EXPECT_EQ(setup.sampleSize, 24);
    EXPECT_EQ(setup.panLaw, 6);
    EXPECT_EQ(setup.recordFileType, 1);
    EXPECT_EQ(setup.volumeMax, 0);
}

TEST(PArrangeSetupTest, panLawNamesAndGainFactors) {
    // Codes 2 and 3 share a name, as do 0 and 4, so a name cannot be turned back into a code.
    // Codes outside 0 to 6, here 7 and -1, read as "0dB".
    struct Case {
        int32 code;
        const char* name;
    } names[] = {{0, "0dB"},    {1, "-6dB"},        {2, "-3dB"}, {3, "-3dB"}, {4, "0dB"},
                 {5, "-4.5dB"}, {6, "Equal Power"}, {7, "0dB"},  {-1, "0dB"}};
    for (const Case& c : names) {
        SCOPED_TRACE(c.code);
        PArrangeSetup setup;
        setup.panLaw = c.code;
        String name;
        setup.getPanLawName(name);
        EXPECT_STREQ(name.text8(), c.name);
    }
    // A volumeMax of 1 gives a factor of 4, about +12 dB. The other values tried, unknown ones
    // such as 2 and -1 included, give 2, about +6 dB.
    struct Gain {
        int32 volumeMax;
        double factor;
    } gains[] = {{0, 2.0}, {1, 4.0}, {2, 2.0}, {-1, 2.0}};
    for (const Gain& g : gains) {
        SCOPED_TRACE(g.volumeMax);
        PArrangeSetup setup;
        setup.volumeMax = g.volumeMax;
        EXPECT_EQ(setup.getMaxGainFactor(), g.factor);
    }
}

TEST(PArrangeSetupTest, aCopyAndACloneCarryEveryField) {
    PArrangeSetup* original = unusualSetup();
    PArrangeSetup copy(*original);
    expectSameFields(copy, *original);
    CmObject* clone = original->clone();
    // The type is asserted before the static_cast below, which would be undefined for an object of
    // another class. The clone has a reference of its own, released apart from the original's.
    ASSERT_TRUE(clone->isTypeOf("PArrangeSetup"));
    expectSameFields(*static_cast<PArrangeSetup*>(clone), *original);
    clone->release();
    original->release();
}

TEST(PArrangeSetupTest, theBinaryFormRoundTripsEveryFieldOfTheCurrentVersionOffsetsIncluded) {
    // Fails first when the class version goes up, a reminder that the record sizes and the table
    // of the next test need a new row.
    ASSERT_EQ(PArrangeSetup::metaClass.getVersion(), 4);
    PArrangeSetup* original = unusualSetup();
    FMemoryStream stream;
    // Set before anything is written. The reader uses the same stream, so both directions work
    // with one byte order.
    stream.setByteOrder(1);
    {
        // The block ends the writer's life before the stream is rewound and read.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(original));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // Here the class version comes from the stream, as writeObject stored it, and not from a
    // reader told what to report. The object is new and belongs to the test.
    CmObject* back = reader.readObject("PArrangeSetup");
    ASSERT_NE(back, nullptr);
    // The display and bar offsets come back: a reopened project keeps them.
    expectSameFields(*static_cast<PArrangeSetup*>(back), *original);
    // Checked on its own because expectSameFields does not compare the film factor.
    EXPECT_EQ(static_cast<PArrangeSetup*>(back)->filmPullFactor, PArrangeSetup::kFilmPullDown);
    back->release();
    original->release();
}

// Each version only appended fields, so an older record is a prefix of the current one. One save
// cut at the right length therefore stands for the record of each version.
TEST(PArrangeSetupTest, olderClassVersionsEndEarlierAndTheirMissingFieldsTakeFixedValues) {
    PArrangeSetup* original = unusualSetup();
    const std::string saved = savedBytes(*original);
    const int64 time = timeSize();
    // The sizes of the records each class version wrote.
    const int64 version0 = 2 * time + 16;
    const int64 version1 = version0 + time + 16;
    const int64 version2 = version1 + 8;
    const int64 version3 = version2 + 8;
    ASSERT_EQ(int64(saved.size()), version3 + 4);

    // The values expected after the load. A field beyond the end of an older record either keeps
    // what the setup held or takes a fixed value, and the table tells which.
    struct Case {
        int32 classVersion;
        int64 bytes;
        int32 panLaw;
        int32 recordFileType;
        double displayOffset;
        int32 barOffset;
        double pull;
        double film;
        int32 volumeMax;
    } cases[] = {
        // Version 0 leaves pan law, file type and offsets as they were.
        {0, version0, 4, 0, 7.0, 9, 1.0, 1.0, 0},
        {1, version1, 3, 2, 12.5, -2, 1.0, 1.0, 0},
        {2, version2, 3, 2, 12.5, -2, 1.001, 1.0, 0},
        {3, version3, 3, 2, 12.5, -2, 1.001, PArrangeSetup::kFilmPullDown, 0},
        {4, version3 + 4, 3, 2, 12.5, -2, 1.001, PArrangeSetup::kFilmPullDown, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classVersion);
        PArrangeSetup setup;
        // These presets differ from both the built-in and the saved values, so each result shows
        // where it came from. For the display offset, 7.0 means kept and 12.5 means read. For the
        // pull factor, 1.0 means the fixed value, since keeping would give 2.0.
        setup.panLaw = 4;
        setup.recordFileType = 0;
        setup.displayOffset = TTime(gSecondsDomain, 7.0);
        setup.barOffset = 9;
        setup.pullFactor = 2.0;
        setup.filmPullFactor = 2.0;
        setup.volumeMax = 5;
        ASSERT_TRUE(loadPrefix(setup, saved, c.bytes, c.classVersion));
        // These six fields are part of the record since version 0, so they are read in each row.
        EXPECT_EQ(seconds(setup.start), 3600.0);
        EXPECT_EQ(seconds(setup.length), 600.0);
        EXPECT_EQ(setup.frameType, 3);
        EXPECT_EQ(setup.timeType, 1);
        EXPECT_EQ(setup.sampleRate, 96000.0f);
        EXPECT_EQ(setup.sampleSize, 32);
        EXPECT_EQ(setup.panLaw, c.panLaw);
        EXPECT_EQ(setup.recordFileType, c.recordFileType);
        EXPECT_EQ(seconds(setup.displayOffset), c.displayOffset);
        EXPECT_EQ(setup.barOffset, c.barOffset);
        EXPECT_EQ(setup.pullFactor, c.pull);
        EXPECT_EQ(setup.filmPullFactor, c.film);
        EXPECT_EQ(setup.volumeMax, c.volumeMax);
        // A record one byte shorter than its version needs fails.
        PArrangeSetup shorter;
        // For version 4 this leaves three of the four bytes of the last field. The load has to
        // report failure instead of accepting a partly filled setup.
        EXPECT_FALSE(loadPrefix(shorter, saved, c.bytes - 1, c.classVersion));
    }
    original->release();
}

TEST(PArrangeSetupTest, aLoadKeepsTheSampleRateInRangeAndTheSampleSizeLegal) {
    // Legal rates run from 10000 to 1024000, both ends included, and legal sizes are 16, 24 and
    // 32; anything else loads as 44100 or 24. NaN has a row because it compares false with every
    // number, so a test for "below the minimum or above the maximum" would let it through.
    struct Case {
        float rate;
        int32 bits;
        float loadedRate;
        int32 loadedBits;
    } cases[] = {
        {48000.0f, 16, 48000.0f, 16},
        {10000.0f, 24, 10000.0f, 24},
        {1024000.0f, 32, 1024000.0f, 32},
        {9999.0f, 40, 44100.0f, 24},
        {1024001.0f, 8, 44100.0f, 24},
        {0.0f, 20, 44100.0f, 24},
        {-48000.0f, 0, 44100.0f, 24},
        {std::numeric_limits<float>::quiet_NaN(), 24, 44100.0f, 24},
        {std::numeric_limits<float>::infinity(), 24, 44100.0f, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        PArrangeSetup written;
        written.sampleRate = c.rate;
        written.sampleSize = c.bits;
        const std::string saved = savedBytes(written);
        PArrangeSetup setup;
        // An illegal rate or size does not make the load fail; the value is replaced and the
        // project still opens.
        ASSERT_TRUE(loadPrefix(setup, saved, int64(saved.size()), PArrangeSetup::kClassVersion));
        EXPECT_EQ(setup.sampleRate, c.loadedRate);
        EXPECT_EQ(setup.sampleSize, c.loadedBits);
    }
}

// A usable factor is finite and above zero. Anything else loads as 1.0, which means no pull, and
// the load still succeeds.
TEST(PArrangeSetupTest, storedPullFactorsThatNoArithmeticCanUseLoadAsNone) {
    for (double pull :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(pull);
        PArrangeSetup written;
        written.pullFactor = pull;
        written.filmPullFactor = pull;
        const std::string saved = savedBytes(written);
        PArrangeSetup setup;
        ASSERT_TRUE(loadPrefix(setup, saved, int64(saved.size()), PArrangeSetup::kClassVersion));
        EXPECT_EQ(setup.pullFactor, 1.0);
        EXPECT_EQ(setup.filmPullFactor, 1.0);
    }
}

TEST(PArrangeSetupTest, theAttributeFormLeavesOutValuesAtTheirNeutralValue) {
    // Neutral is the value a restore assumes for a missing entry, which is not always the built-in
    // one. A fresh setup has record file type 1, whose neutral value is 0, so the first row sets 0
    // explicitly to have the entry left out.
    struct Case {
        const char* name;
        double start;
        double pull;
        int32 recordFileType;
        double displayOffset;
        int32 barOffset;
        bool hasStart, hasPull, hasRecordFile, hasDisplayOffset, hasBarOffset;
    } cases[] = {
        {"neutral", 0.0, 1.0, 0, 0.0, 0, false, false, false, false, false},
        {"all set", 10.0, 1.001, 2, 4.0, 3, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PArrangeSetup setup;
        setup.start = TTime(gSecondsDomain, c.start);
        setup.pullFactor = c.pull;
        setup.recordFileType = c.recordFileType;
        setup.displayOffset = TTime(gSecondsDomain, c.displayOffset);
        setup.barOffset = c.barOffset;
        FAttributes attributes;
        ASSERT_TRUE(setup.storeAttributes(attributes));
        EXPECT_EQ(attributes.contains("Start"), c.hasStart);
        EXPECT_EQ(attributes.contains("PullFactor"), c.hasPull);
        EXPECT_EQ(attributes.contains("RecordFile"), c.hasRecordFile);
        EXPECT_EQ(attributes.contains("DisplayOffset"), c.hasDisplayOffset);
        EXPECT_EQ(attributes.contains("BarOffset"), c.hasBarOffset);
        // These entries are written even at their built-in values, as here. A restore keeps the
        // old length, rate, size and pan law when their entries are missing, so leaving them out
        // would not bring the built-in values back.
        for (const char* key :
             {"Length", "FrameType", "TimeType", "SampleRate", "SampleSize", "PanLaw", "VolumeMax"})
            EXPECT_TRUE(attributes.contains(key)) << key;
        EXPECT_FALSE(attributes.contains("FilmPullFactor"));

        // Restored into a setup whose fields all differ, the missing entries give the neutral values.
        PArrangeSetup* back = unusualSetup();
        ASSERT_TRUE(back->restoreAttributes(attributes));
        // In the neutral row the start goes from 3600 back to 0 although no entry says so;
        // otherwise a restored setup would keep the previous project's start.
        EXPECT_EQ(seconds(back->start), c.start);
        EXPECT_EQ(back->pullFactor, c.pull);
        EXPECT_EQ(back->recordFileType, c.recordFileType);
        EXPECT_EQ(seconds(back->displayOffset), c.displayOffset);
        EXPECT_EQ(back->barOffset, c.barOffset);
        // These come from stored entries, which replace the 600, 96000, 3 and 1 the setup held
        // before.
        EXPECT_EQ(seconds(back->length), 7200.0);
        EXPECT_EQ(back->sampleRate, 44100.0f);
        EXPECT_EQ(back->panLaw, 6);
        EXPECT_EQ(back->volumeMax, 0);
        back->release();
    }
}

// The two entries fall back differently: an illegal rate leaves the setup's rate alone, here
// 96000, while an illegal size gives 24 and not the 32 held before. The binary load differs again,
// since it turns an illegal rate into 44100.
TEST(PArrangeSetupTest, theAttributeFormTakesOnlyALegalSampleRateAndSampleSize) {
    // The attribute holds the rate as a double and the setup as a float, so a value can be finite
    // in one and unusable in the other.
    struct Case {
        double rate;
        int32 bits;
        float restoredRate;
        int32 restoredBits;
    } cases[] = {
        {48000.0, 16, 48000.0f, 16},
        {10000.0, 24, 10000.0f, 24},
        {1024000.0, 32, 1024000.0f, 32},
        // Beyond the float range: would become +inf when narrowed.
        {1e39, 20, 96000.0f, 24},
        // Would become 0 when narrowed: every seconds-to-samples conversion divides by the rate.
        {1e-300, 7, 96000.0f, 24},
        {5.0, -1, 96000.0f, 24},
        {1024001.0, 8, 96000.0f, 24},
        {std::numeric_limits<double>::quiet_NaN(), 0, 96000.0f, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        FAttributes attributes;
        attributes.setFloat("SampleRate", c.rate);
        attributes.setInt("SampleSize", c.bits);
        PArrangeSetup* setup = unusualSetup();
        ASSERT_TRUE(setup->restoreAttributes(attributes));
        EXPECT_EQ(setup->sampleRate, c.restoredRate);
        EXPECT_EQ(setup->sampleSize, c.restoredBits);
        setup->release();
    }
}

TEST(PArrangeSetupTest, restoringAttributesWithoutEntriesGivesZeroFormatsAndKeepsTheRest) {
    PArrangeSetup* setup = unusualSetup();
    FAttributes empty;
    ASSERT_TRUE(setup->restoreAttributes(empty));
    // Not the built-in 5: a missing format counts as 0.
    EXPECT_EQ(setup->frameType, 0);
    EXPECT_EQ(setup->timeType, 0);
    // Start, pull factor and record file type are left out when neutral, so their absence has to
    // mean that value and not "unchanged".
    EXPECT_EQ(seconds(setup->start), 0.0);
    EXPECT_EQ(setup->pullFactor, 1.0);
    EXPECT_EQ(setup->recordFileType, 0);
    EXPECT_EQ(setup->volumeMax, 0);
    // Kept as they were.
    EXPECT_EQ(seconds(setup->length), 600.0);
    EXPECT_EQ(setup->sampleRate, 96000.0f);
    // A missing size keeps the 32, unlike an illegal one, which would give 24.
    EXPECT_EQ(setup->sampleSize, 32);
    EXPECT_EQ(setup->panLaw, 3);
    setup->release();
}

TEST_F(SetupDefaultsTest, aNewProjectsSetupTakesTheStoredDefaultsAndTheDevicesRate) {
    // Set before the setup is built, because the constructor asks the device for its rate and pull
    // factor.
    system.deviceRate = 48000.0;
    system.devicePull = 1.001;
    PArrangeSetup* confirmed = unusualSetup();
    // Writes the values into the defaults group. The setup is released right after, so what the
    // next one takes can only come from the pool.
    confirmed->storeDefaults();
    confirmed->release();

    PArrangeSetup setup(true);
    EXPECT_EQ(setup.frameType, 3);
    EXPECT_EQ(seconds(setup.start), 3600.0);
    EXPECT_EQ(seconds(setup.length), 600.0);
    EXPECT_EQ(setup.sampleSize, 32);
    EXPECT_EQ(setup.recordFileType, 2);
    EXPECT_EQ(setup.panLaw, 3);
    EXPECT_EQ(setup.volumeMax, 1);
    // The device's 48000 and not the 96000 of the setup that stored the defaults.
    EXPECT_EQ(setup.sampleRate, 48000.0f);
    EXPECT_EQ(setup.pullFactor, 1.001);
    // Not part of the defaults.
    EXPECT_EQ(setup.timeType, 5);
    EXPECT_EQ(seconds(setup.displayOffset), 0.0);
    EXPECT_EQ(setup.barOffset, 0);
    EXPECT_EQ(setup.filmPullFactor, 1.0);

    // Without a device the built-in rate stays.
    system.hasDevice = false;
    // The defaults group is still filled from a setup with a rate of 96000 and a pull factor of
    // 1.001. Getting 44100 and 1.0 shows that neither is taken from the group.
    PArrangeSetup withoutDevice(true);
    EXPECT_EQ(withoutDevice.sampleRate, 44100.0f);
    EXPECT_EQ(withoutDevice.pullFactor, 1.0);
}

TEST_F(SetupDefaultsTest, anIllegalStoredSampleSizeGivesTwentyFourAndMissingEntriesKeepTheBuiltIns) {
    // The group now has this single entry, and 20 is not a legal size. The other fields find no
    // entry and keep their built-in values.
    group()->setInt(PArrangeSetup::kSampleSizeKey, 20);
    PArrangeSetup setup(true);
    EXPECT_EQ(setup.sampleSize, 24);
    EXPECT_EQ(setup.frameType, 5);
    EXPECT_EQ(seconds(setup.length), 7200.0);
    EXPECT_EQ(setup.panLaw, 6);
    EXPECT_EQ(setup.recordFileType, 1);
}

} // namespace
