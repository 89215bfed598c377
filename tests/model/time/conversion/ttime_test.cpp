// Time domains and times: every domain type, conversion between linear and musical domains,
// the map references a musical domain holds, the operators of times and the process-wide
// transport pointer.
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "tests/model/time/conversion/timemaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// A value converted from one domain to another and what it should become.
struct ConversionCase {
    const char* name;
    // Both domains are references, so a temporary written inside a case lives only until the full
    // call expression ends. The cases have to be used during the call and not kept.
    const TTimeDomain& from;
    const TTimeDomain& to;
    double value;
    double expected;
};

// Runs each case through the static convert and names it in the trace on failure. The comparison
// allows a few units in the last place, since the expected values are decimal results of divided
// periods.
void expectConversions(std::initializer_list<ConversionCase> cases) {
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(TTimeDomain::convert(c.from, c.to, c.value), c.expected);
    }
}

// A type's period is the length of one unit in seconds: 1/48000 for samples at 48 kHz, 1.0 for
// seconds. Ticks and bars need maps, which setType does not take, so these codes fall back to
// seconds and the type changes along with the period.
TEST(TTimeDomainTest, setTypeGivesThePeriodOfEachType) {
    struct Case {
        const char* name;
        int32 type;
        double rate;
        int32 expectedType;
        double expectedPeriod;
    } cases[] = {
        {"seconds", TTimeDomain::kSeconds, 48000.0, TTimeDomain::kSeconds, 1.0},
        {"samples at 48 kHz", TTimeDomain::kSamples, 48000.0, TTimeDomain::kSamples, 1.0 / 48000.0},
        {"samples at 44.1 kHz", TTimeDomain::kSamples, 44100.0, TTimeDomain::kSamples, 1.0 / 44100.0},
        {"musical ticks without maps", 0, 48000.0, TTimeDomain::kSeconds, 1.0},
        {"musical bars without maps", 16, 48000.0, TTimeDomain::kSeconds, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeDomain domain;
        // Starting from 96 kHz samples makes a leftover visible: a setType that changed the type
        // but kept the old period would give 1/96000 here instead of 1.0 for seconds.
        domain.setType(TTimeDomain::kSamples, 96000.0);
        domain.setType(c.type, c.rate);
        EXPECT_EQ(domain.type, c.expectedType);
        EXPECT_EQ(domain.period, c.expectedPeriod);
        // The constructor has to agree with setType, including the fall back to seconds for
        // musical codes.
        const TTimeDomain made(c.type, c.rate);
        EXPECT_EQ(made.type, c.expectedType);
        EXPECT_EQ(made.period, c.expectedPeriod);
    }
}

TEST(TTimeDomainTest, defaultAndGlobalDomainsAreSeconds) {
    for (const TTimeDomain& domain : {TTimeDomain(), gSecondsDomain}) {
        EXPECT_EQ(domain.type, TTimeDomain::kSeconds);
        EXPECT_EQ(domain.period, 1.0);
    }
}

TEST(TTimeDomainTest, convertsBetweenSecondsAndSampleDomains) {
    const TTimeDomain seconds;
    const TTimeDomain at48k(TTimeDomain::kSamples, 48000.0);
    const TTimeDomain at44k(TTimeDomain::kSamples, 44100.0);
    // The value is scaled by the source period over the target period. 48000 samples at 48 kHz
    // last 1 s, which is 44100 samples at 44.1 kHz; -1.5 s becomes -72000, so the sign passes
    // straight through.
    expectConversions({
        {"samples to samples by the ratio of the periods", at48k, at44k, 48000.0, 44100.0},
        {"samples to seconds", at48k, seconds, 24000.0, 0.5},
        {"seconds to samples", seconds, at44k, 2.0, 88200.0},
        {"negative seconds to samples", seconds, at48k, -1.5, -72000.0},
        {"seconds to seconds unchanged", seconds, gSecondsDomain, 1.25, 1.25},
        {"samples to the same rate unchanged", at48k, TTimeDomain(TTimeDomain::kSamples, 48000.0), 12345.678,
         12345.678},
        {"zero stays zero", at48k, at44k, 0.0, 0.0},
    });
}

TEST(TTimeDomainTest, zeroAndEqualDomainsSkipTheArithmetic) {
    // A sample domain of rate 0 has an infinite period: only the short-cuts keep results finite.
    const TTimeDomain noRate(TTimeDomain::kSamples, 0.0);
    const TTimeDomain at48k(TTimeDomain::kSamples, 48000.0);
    // Without the short-cut for zero this would be 0 times infinity, which is NaN and compares
    // unequal to everything.
    EXPECT_EQ(TTimeDomain::convert(noRate, at48k, 0.0), 0.0);
    EXPECT_EQ(TTimeDomain::convert(at48k, noRate, 0.0), 0.0);
    // Equal domains hand the value back before any division; infinity over infinity would be NaN.
    EXPECT_EQ(TTimeDomain::convert(noRate, noRate, 7.0), 7.0);
    // The counter-check: a value that takes neither short-cut does meet the infinite period, so
    // the finite results above come from the short-cuts and not from a corrected period.
    EXPECT_FALSE(std::isfinite(TTimeDomain::convert(noRate, at48k, 7.0)));
}

TEST(TTimeTest, convertToGivesTheValueInAnotherDomain) {
    const TTimeDomain at48k(TTimeDomain::kSamples, 48000.0);
    struct Case {
        const char* name;
        TTime time;
        // A temporary domain bound to this reference in the braced array initializer lives as long
        // as the array, so the loop below may still read it.
        const TTimeDomain& target;
        double expected;
    } cases[] = {
        {"default time is zero seconds", TTime(), gSecondsDomain, 0.0},
        {"samples into seconds", TTime(TTimeDomain::kSamples, 44100.0, 22050.0), gSecondsDomain, 0.5},
        {"seconds into samples", TTime(gSecondsDomain, 0.25), at48k, 12000.0},
        {"samples into samples", TTime(at48k, 96000.0), TTimeDomain(TTimeDomain::kSamples, 44100.0), 88200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case goes 96000 samples at 48 kHz, 2 s, 88200 samples at 44.1 kHz.
        EXPECT_DOUBLE_EQ(c.time.convertTo(c.target), c.expected);
    }
}

// Given a domain and another time, the constructor converts the value instead of copying the
// number: 72000 samples at 48 kHz are 1.5 s, and 1.5 s are 66150 samples at 44.1 kHz.
TEST(TTimeTest, convertingConstructorsTakeTheNewDomain) {
    const TTime source(TTimeDomain::kSamples, 48000.0, 72000.0);
    const TTime inSeconds(gSecondsDomain, source);
    EXPECT_EQ(inSeconds.domain.type, TTimeDomain::kSeconds);
    EXPECT_DOUBLE_EQ(inSeconds.value, 1.5);
    const TTime at44k(TTimeDomain::kSamples, 44100.0, source);
    EXPECT_EQ(at44k.domain.type, TTimeDomain::kSamples);
    EXPECT_EQ(at44k.domain.period, 1.0 / 44100.0);
    EXPECT_DOUBLE_EQ(at44k.value, 66150.0);
    // The source keeps its own value and domain.
    EXPECT_EQ(source.value, 72000.0);
    EXPECT_EQ(source.domain.period, 1.0 / 48000.0);
}

// A 4/4 map at 120 BPM (960 ticks per second) that counts the calls made to it.
class MusicalTimeTest : public ::testing::Test {
protected:
    // Drops just the reference each map got from new. The two domains are members and are
    // destroyed after this body, so tempo and signature live on until the domains let go of them.
    ~MusicalTimeTest() override {
        tempo->release();
        slow->release();
        signature->release();
        waltz->release();
    }
    StoredTempoMap* tempo = new StoredTempoMap(120.0f);
    // Half the speed of tempo: 480 ticks per second instead of 960, so a conversion that used the
    // wrong map is off by a factor of two.
    StoredTempoMap* slow = new StoredTempoMap(60.0f);
    StoredSignatureMap* signature = new StoredSignatureMap(4, 4);
    StoredSignatureMap* waltz = new StoredSignatureMap(3, 4);
    // Declared after the maps because members are initialized in declaration order; placed above
    // them, the domains would be built from uninitialized pointers.
    TTimeDomain ticks{tempo, signature, TTimeDomain::kMusicalTicks};
    TTimeDomain bars{tempo, signature, TTimeDomain::kMusicalBars};
};

TEST(TTimeDomainTest, everyTypeHasItsRateAndLabels) {
    struct Case {
        int32 type;
        double framesPerSecond;
        bool dropFrame;
        bool pulled;
        // Counts labels, not real time. The pulled 29.97 type still has 30 labels per second,
        // 2592000 a day. Drop-frame types skip 2 labels a minute except in every tenth minute: 18
        // in ten minutes, 2592 a day, which leaves 2589408.
        double unitsPerDay;
    } cases[] = {
        {TTimeDomain::kSeconds, 1.0, false, false, 86400.0},
        {TTimeDomain::kFrames24, 24.0, false, false, 2073600.0},
        {TTimeDomain::kFrames25, 25.0, false, false, 2160000.0},
        {TTimeDomain::kFrames2997, 30000.0 / 1001.0, false, true, 2592000.0},
        {TTimeDomain::kFrames30, 30.0, false, false, 2592000.0},
        {TTimeDomain::kFrames2997Drop, 30000.0 / 1001.0, true, true, 2589408.0},
        {TTimeDomain::kFrames30Drop, 30.0, true, false, 2589408.0},
        {TTimeDomain::kFeetFrames16mm, 24.0, false, false, 86400.0 * 24.0},
        {TTimeDomain::kFeetFrames35mm, 96.0, false, false, 86400.0 * 96.0},
        {TTimeDomain::kSamples, 1.0, false, false, 86400.0 * 48000.0},
        {TTimeDomain::kFramesUser, 60.0, false, false, 86400.0 * 60.0},
        {TTimeDomain::kFrames23976, 24000.0 / 1001.0, false, true, 2073600.0},
        {TTimeDomain::kFrames24975, 25000.0 / 1001.0, false, true, 2160000.0},
        {TTimeDomain::kFrames5994, 60000.0 / 1001.0, false, true, 5184000.0},
        {TTimeDomain::kFrames60, 60.0, false, false, 5184000.0},
        {TTimeDomain::kMusicalTicks, 1.0, false, false, 86400.0},
        {TTimeDomain::kMusicalBars, 1.0, false, false, 86400.0},
        {17, 1.0, false, false, 86400.0},
        {-1, 1.0, false, false, 86400.0},
    };
    // The codes 17 and -1 stand for no type and are expected to behave like seconds: one unit per
    // second, no drop-frame and no pulled rate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_DOUBLE_EQ(TTimeDomain::getFramesPerSecond(c.type), c.framesPerSecond);
        EXPECT_EQ(TTimeDomain::isDropFrame(c.type), c.dropFrame);
        EXPECT_EQ(TTimeDomain::isPulledRate(c.type), c.pulled);
        const TTimeDomain domain(c.type, 48000.0);
        // Ticks and bars without maps are seconds; every other type keeps its code.
        EXPECT_EQ(domain.type, TTimeDomain::isMusicalType(c.type) ? TTimeDomain::kSeconds : c.type);
        // Samples take their period from the sample rate, while getFramesPerSecond gives a plain
        // 1.0 for them, so the reciprocal does not hold for that type.
        if (c.type != TTimeDomain::kSamples) {
            EXPECT_DOUBLE_EQ(domain.period, 1.0 / c.framesPerSecond);
        }
        EXPECT_DOUBLE_EQ(domain.getUnitsPerDay(), c.unitsPerDay);
    }
}

TEST(TTimeDomainTest, processWideRatesShapeTheFilmAndUserTypes) {
    // These three rates are static and shared by the whole process. The test sets them, reads them
    // through newly asked rates and has to put them back before it ends.
    TTimeDomain::setUserFrameRate(48);
    TTimeDomain::setPullFactor(1000.0 / 1001.0);
    TTimeDomain::setFilmPullFactor(0.5);
    EXPECT_DOUBLE_EQ(TTimeDomain(TTimeDomain::kFramesUser, 0.0).period, 1.0 / 48.0);
    // The two factors multiply: 24 frames times 0.5 times 1000/1001. The 35 mm type scales the
    // same way from 96, its count of quarter frames per second.
    EXPECT_DOUBLE_EQ(TTimeDomain::getFramesPerSecond(TTimeDomain::kFeetFrames16mm),
                     24.0 * 0.5 * 1000.0 / 1001.0);
    EXPECT_DOUBLE_EQ(TTimeDomain::getFramesPerSecond(TTimeDomain::kFeetFrames35mm),
                     96.0 * 0.5 * 1000.0 / 1001.0);
    // Back to the values the table of types expects, 60 user frames and unscaled film rates. Left
    // changed, they would make that test fail when it runs later in the same process.
    TTimeDomain::setUserFrameRate(60);
    TTimeDomain::setPullFactor(1.0);
    TTimeDomain::setFilmPullFactor(1.0);
    EXPECT_EQ(TTimeDomain::getTicksPerQuarter(), 480.0);
}

TEST_F(MusicalTimeTest, convertsInEveryDirectionThroughTheMaps) {
    const TTimeDomain slowTicks(slow, waltz);
    const TTimeDomain waltzTicks(tempo, waltz);
    const TTimeDomain at48k(TTimeDomain::kSamples, 48000.0);
    const TTimeDomain frames25(TTimeDomain::kFrames25, 0.0);
    // Conversions between tempo maps go by way of seconds: 960 ticks at 120 BPM are 1 s, which is
    // 480 ticks at 60 BPM. Fractional bars differ by target: to ticks 1.7 is cut to bar 1, 1920
    // ticks, while to seconds it is rounded to bar 2, 3840 ticks or 4 s. Bars to bars keeps the
    // fraction even across different maps.
    expectConversions({
        {"ticks to seconds", ticks, gSecondsDomain, 480.0, 0.5},
        {"ticks to samples", ticks, at48k, 1920.0, 96000.0},
        {"seconds to ticks", gSecondsDomain, ticks, 2.0, 1920.0},
        {"frames to ticks", frames25, ticks, 50.0, 1920.0},
        {"ticks to ticks of another tempo map", ticks, slowTicks, 960.0, 480.0},
        {"same tempo map, other signature: unchanged", ticks, waltzTicks, 1234.5, 1234.5},
        {"ticks to bars", ticks, bars, 4000.0, 2.0},
        {"seconds to bars", gSecondsDomain, bars, 2.5, 1.0},
        {"1.7 bars to ticks take bar 1", bars, ticks, 1.7, 1920.0},
        {"1.7 bars to seconds take bar 2", bars, gSecondsDomain, 1.7, 4.0},
        {"-1.7 bars to seconds take bar -2", bars, gSecondsDomain, -1.7, -4.0},
        {"bars to bars unchanged", bars, TTimeDomain(slow, waltz, TTimeDomain::kMusicalBars), 1.7, 1.7},
    });
}

TEST_F(MusicalTimeTest, zeroAndTheSameMapNeverAskTheMaps) {
    const TTimeDomain at48k(TTimeDomain::kSamples, 48000.0);
    const TTimeDomain* const domains[] = {&ticks, &bars, &at48k};
    for (const TTimeDomain* from : domains)
        for (const TTimeDomain* to : domains) EXPECT_EQ(TTimeDomain::convert(*from, *to, 0.0), 0.0);
    // The same tempo map is enough for the value to pass unchanged; a different signature map does
    // not matter, as ticks do not depend on bars.
    EXPECT_EQ(TTimeDomain::convert(ticks, TTimeDomain(tempo, waltz), 77.0), 77.0);
    // The counters are read before getUnitsPerDay is called, because that call does go to the
    // tempo map.
    EXPECT_EQ(tempo->calls, 0);
    EXPECT_EQ(signature->calls, 0);
    EXPECT_EQ(waltz->calls, 0);
    // Units per day of a musical domain go through its tempo map.
    EXPECT_DOUBLE_EQ(ticks.getUnitsPerDay(), 86400.0 * 960.0);
}

TEST(TTimeDomainTest, aMusicalDomainWithoutMapsConvertsToZeroInsteadOfThroughNull) {
    // Unlike setType, this constructor keeps the musical type when the maps are null. Had it
    // fallen back to seconds, 480 would come back as 480 and not as 0.
    const TTimeDomain noMaps(nullptr, nullptr, TTimeDomain::kMusicalTicks);
    const TTimeDomain noBars(nullptr, nullptr, TTimeDomain::kMusicalBars);
    EXPECT_EQ(TTimeDomain::convert(noMaps, gSecondsDomain, 480.0), 0.0);
    EXPECT_EQ(TTimeDomain::convert(gSecondsDomain, noBars, 3.0), 0.0);
    EXPECT_EQ(TTimeDomain::convert(noBars, gSecondsDomain, 3.0), 0.0);
    // Both tempo pointers are null and therefore equal, yet this must not be taken for the same
    // map, which would let the 3 through unchanged.
    EXPECT_EQ(TTimeDomain::convert(noBars, noMaps, 3.0), 0.0);
}

TEST_F(MusicalTimeTest, musicalDomainsHoldOneReferenceOnEachMap) {
    // Reads the counts afresh at each call, in the order tempo, signature, slow, waltz.
    auto counts = [this] {
        return std::vector<int32>{tempo->getRefCount(), signature->getRefCount(), slow->getRefCount(),
                                  waltz->getRefCount()};
    };
    // The fixture's two domains hold ticks and bars over tempo and signature.
    EXPECT_EQ(counts(), (std::vector<int32>{3, 3, 1, 1}));
    {
        TTimeDomain copy(ticks);
        TTime time(tempo, signature, 10.0);
        EXPECT_EQ(counts(), (std::vector<int32>{5, 5, 1, 1}));
        // Self-assignment must neither lose nor add a reference; a slip here shows in the next
        // counts. The assignment after it swaps tempo for slow and keeps signature, so tempo falls
        // to 4, slow rises to 2 and signature stays at 5.
        copy = copy;
        copy = TTimeDomain(slow, signature);
        EXPECT_EQ(counts(), (std::vector<int32>{4, 5, 2, 1}));
        // 99 is no musical type, so the domain takes ticks. Signature is let go and waltz taken,
        // while slow, set over itself, keeps its count.
        copy.setMusical(slow, waltz, 99);
        EXPECT_EQ(copy.type, TTimeDomain::kMusicalTicks);
        EXPECT_EQ(counts(), (std::vector<int32>{4, 4, 2, 2}));
        copy = gSecondsDomain;
        EXPECT_EQ(copy.tempoTrack, nullptr);
        EXPECT_EQ(counts(), (std::vector<int32>{4, 4, 1, 1}));
        copy = bars;
        // Changing to a linear type gives up the maps. The bars assigned to copy add one reference
        // and this call removes one, so the counts stay at 4.
        time.domain.setType(TTimeDomain::kSamples, 44100.0);
        EXPECT_EQ(counts(), (std::vector<int32>{4, 4, 1, 1}));
        TTime cloned(time);
        cloned.domain = ticks;
        // The clone holds references of its own: the assigned ticks bring the counts to 5 and the
        // clone to 6. It starts with one reference owned by the caller, hence the release below.
        CmObject* clone = cloned.clone();
        EXPECT_EQ(counts(), (std::vector<int32>{6, 6, 1, 1}));
        clone->release();
    }
    EXPECT_EQ(counts(), (std::vector<int32>{3, 3, 1, 1}));
}

TEST_F(MusicalTimeTest, operatorsConvertTheRightOperandIntoTheLeftDomain) {
    const TTime second(gSecondsDomain, 1.0);
    const TTime samples(TTimeDomain::kSamples, 44100.0, 44100.0);
    const TTime oneSampleMore(TTimeDomain::kSamples, 44100.0, 44101.0);
    const TTime quarter(tempo, signature, 480.0);
    EXPECT_TRUE(second == samples);
    EXPECT_FALSE(second == oneSampleMore);
    EXPECT_TRUE(second < oneSampleMore);
    EXPECT_TRUE(oneSampleMore > second);
    EXPECT_TRUE(second <= samples && second >= samples);
    // Arithmetic gives a plain double in the left domain's unit, so swapping the operands changes
    // the number: 1 s plus a quarter of 0.5 s is 1.5, while a quarter of 480 ticks plus 1 s is
    // 1440.
    EXPECT_DOUBLE_EQ(second + quarter, 1.5);
    EXPECT_DOUBLE_EQ(quarter + second, 1440.0);
    EXPECT_DOUBLE_EQ(samples - quarter, 22050.0);
    EXPECT_DOUBLE_EQ(quarter * second, 480.0 * 960.0);
    EXPECT_DOUBLE_EQ(TTime(gSecondsDomain, 2.5) % quarter, 0.0);
    // The remainder keeps the sign of the left operand, as fmod does: -1.375 is -2 times 0.5 with
    // -0.375 left over, not +0.125.
    EXPECT_DOUBLE_EQ(TTime(gSecondsDomain, -1.375) % quarter, -0.375);

    TTime running(gSecondsDomain, 1.0);
    // Compound operators return the new value and leave the left domain in place: 1 + 0.5 = 1.5,
    // then 1.5 - 1 = 0.5, then 0.5 * 4 = 2.
    EXPECT_DOUBLE_EQ(running += quarter, 1.5);
    EXPECT_DOUBLE_EQ(running -= samples, 0.5);
    EXPECT_DOUBLE_EQ(running *= TTime(gSecondsDomain, 4.0), 2.0);
    EXPECT_EQ(running.domain.type, TTimeDomain::kSeconds);

    TTime target(TTimeDomain::kSamples, 48000.0, 0.0);
    // setTime keeps the target's domain and converts the incoming time, 0.5 s to 24000 samples.
    // setDomain below does the reverse: it keeps the moment and re-expresses the value, 24000
    // samples to 480 ticks.
    EXPECT_DOUBLE_EQ(target.setTime(quarter), 24000.0);
    EXPECT_EQ(target.domain.type, TTimeDomain::kSamples);
    target.setDomain(ticks);
    EXPECT_DOUBLE_EQ(target.value, 480.0);
    EXPECT_EQ(target.domain.tempoTrack, static_cast<TTempoTrack*>(tempo));
    const TTime fromSeconds(tempo, signature, TTime(gSecondsDomain, 0.25));
    EXPECT_DOUBLE_EQ(fromSeconds.value, 240.0);
    EXPECT_DOUBLE_EQ(ticksToQuarters(960.0), 2.0);
    EXPECT_DOUBLE_EQ(quartersToTicks(1.5), 720.0);
}

TEST_F(MusicalTimeTest, fieldsBreakATimeDownInItsOwnFormatAndReadBackIntoIt) {
    struct Case {
        const char* name;
        TTime time;
        std::vector<int64> fields;
    } cases[] = {
        {"seconds", TTime(gSecondsDomain, 90.5), {0, 0, 1, 30, 500, 0, 0}},
        {"samples", TTime(TTimeDomain::kSamples, 48000.0, 96000.0), {96000, 0, 0, 0, 0, 0, 0}},
        {"25 frames", TTime(TTimeDomain::kFrames25, 0.0, 2262.0), {0, 0, 1, 30, 12, 0, 0}},
        {"ticks: bar 2 beat 2 from 0", TTime(tempo, signature, 2400.0), {1, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with 7 so that the fields a type does not use are seen to be written as 0, not
        // merely left alone.
        int64 fields[7] = {7, 7, 7, 7, 7, 7, 7};
        ASSERT_TRUE(c.time.getFields(fields));
        EXPECT_EQ(std::vector<int64>(fields, fields + 7), c.fields);
        // The fields read back into a time of the same domain; that time keeps its own value.
        const TTime zero(c.time.domain, 0.0);
        // fromFields is const and returns the value, so a time can interpret a record without
        // being changed. For 25 frames, 1:30 and 12 frames are 90 * 25 + 12 = 2262.
        EXPECT_DOUBLE_EQ(zero.fromFields(TTimeFields(c.time)), c.time.value);
        EXPECT_EQ(zero.value, 0.0);
    }

    // Seconds fields read into a 25 frames time: 1:30 and 12 frames.
    TTimeFields secondsRecord(TTimeDomain::kSeconds);
    const int64 timecode[] = {0, 0, 1, 30, 12};
    // The record is in seconds format, where field 4 holds milliseconds, but the reading time goes
    // by its own format and takes the 12 as frames. As milliseconds it would have given about
    // 2250.3.
    for (int32 index = 0; index < 5; index++) secondsRecord.setField(index, timecode[index]);
    EXPECT_DOUBLE_EQ(TTime(TTimeDomain::kFrames25, 0.0, 0.0).fromFields(secondsRecord), 2262.0);
    // The record's sign comes along.
    TTimeFields negative(TTimeDomain::kSamples);
    negative.setField(0, 10);
    negative.setNegative(true);
    EXPECT_EQ(TTime(TTimeDomain::kSamples, 48000.0, 0.0).fromFields(negative), -10.0);

    // What the fields cannot place: no fields, and a musical record that stays this time.
    const TTime noSignature(tempo, nullptr, 480.0);
    const TTime notANumber(gSecondsDomain, NAN);
    for (const TTime* time : {&noSignature, &notANumber}) {
        int64 fields[7] = {7, 7, 7, 7, 7, 7, 7};
        EXPECT_FALSE(time->getFields(fields));
        // A refused breakdown clears all seven fields, so a caller that ignores the result sees
        // zeros and not old numbers.
        EXPECT_EQ(std::vector<int64>(fields, fields + 7), std::vector<int64>(7, 0));
    }
    EXPECT_EQ(noSignature.fromFields(TTimeFields(TTime(tempo, signature, 2400.0))), 480.0);
}

TEST(TGTransportTest, noTransportUntilOneIsMadeAndNoneAfterItGoes) {
    // Holds only while no other transport is alive in the process, so a test that leaves one
    // behind makes this one fail.
    EXPECT_EQ(TGTransport::getTransport(), nullptr);
    {
        TGTransport transport;
        // Construction alone registers the object and destruction takes it back, so the pointer
        // follows the scope of the transport.
        EXPECT_EQ(TGTransport::getTransport(), &transport);
        EXPECT_EQ(transport.getSampleRate(), 44100.0);
    }
    EXPECT_EQ(TGTransport::getTransport(), nullptr);
}

} // namespace
