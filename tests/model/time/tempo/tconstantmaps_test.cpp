// The maps that stand without a project: one tempo, one signature, and a tempo map of its own
// points with jumps and ramps; and the table of live maps that in-memory copies name them by.
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/tempo/tlivemaps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Traces the cases with 1920 ticks to a whole note: 7/8 has beats of 240 and bars of 1680, so 3400
// lies 40 ticks after bar 2 at 3360. For 3/4096 the beat would come out as 0 ticks, so 2500 is
// read in 4/4: bar 1 at 1920, then 580 ticks, which is beat 1 and tick 100.
TEST(TSimpleSignatureTrackTest, barsBeatsAndTicksOfOneSignature) {
    struct Case {
        const char* name;
        int32 numerator, denominator;
        double position;
        int64 bar, barStart, barEnd;
        int32 beat;
        double tick;
    } cases[] = {
        {"6/8: beats of 240, bars of 1440", 6, 8, 1500.0, 1, 1440, 2880, 0, 60.0},
        {"4/4 on a bar line", 4, 4, 1920.0, 1, 1920, 3840, 0, 0.0},
        {"4/4 keeps the fraction", 4, 4, 1000.25, 0, 0, 1920, 2, 40.25},
        {"a negative position in the first bar", 4, 4, -100.0, 0, 0, 1920, 0, -100.0},
        {"7/8", 7, 8, 3400.0, 2, 3360, 5040, 0, 40.0},
        {"a denominator above 1920 counts as 4/4", 3, 4096, 2500.0, 1, 1920, 3840, 1, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimpleSignatureTrack map(c.numerator, c.denominator);
        TBarInfo info;
        // A value that no case expects, so that the check for 0 below proves getBarInfo writes the
        // field.
        info.signatureEnd = 77;
        ASSERT_TRUE(map.getBarInfo(c.position, info));
        EXPECT_EQ(info.bar, c.bar);
        EXPECT_EQ(info.barStart, c.barStart);
        EXPECT_EQ(info.barEnd, c.barEnd);
        EXPECT_EQ(info.beat, c.beat);
        EXPECT_DOUBLE_EQ(info.tick, c.tick);
        EXPECT_EQ(info.signatureStart, 0);
        EXPECT_EQ(info.signatureEnd, 0);
        // The signature is reported as it was given, even where the lengths were counted as 4/4.
        EXPECT_EQ(info.numerator, c.numerator);
        EXPECT_EQ(info.denominator, c.denominator);
    }
    TSimpleSignatureTrack sixEight(6, 8);
    // Two bars of 1440 and one beat of 240 make 3120. A negative bar counts back from 0 in the
    // same way: -1440 + 10.5 is -1429.5.
    EXPECT_EQ(sixEight.getBarPosition(2, 1, 0.0), 3120.0);
    EXPECT_EQ(sixEight.getBarPosition(-1, 0, 10.5), -1429.5);
}

TEST(TSimpleSignatureTrackTest, signaturesShorterThanATickCountAsFourFourAndKeepTheirNumbers) {
    struct Case {
        const char* name;
        int32 numerator, denominator;
        bool answersBars; // getBarInfo and getBarPosition refuse numerators and denominators below 1
    } cases[] = {
        {"numerator 0", 0, 4, false},        {"negative numerator", -3, 4, false},
        {"denominator 0", 4, 0, false},      {"negative denominator", 4, -4, false},
        {"denominator 4096", 4, 4096, true}, {"denominator 1921", 2, 1921, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimpleSignatureTrack map(c.numerator, c.denominator);
        // The whole signature falls back, not just the beat: 2/1921 gets a bar of four beats of
        // 480, not two.
        EXPECT_EQ(map.getBeatLength(), 480);
        EXPECT_EQ(map.getBarLength(), 1920);
        // Snapping works even for signatures that getBarInfo refuses, because it needs only the
        // bar length. From 2000 the line at 1920 is both the one before (mode 1) and the nearest
        // (mode 0).
        EXPECT_EQ(map.snapToBar(2000, 1, 1000), 1920);
        EXPECT_EQ(map.snapToBar(2000, 0, 1000), 1920);
        TBarInfo info;
        EXPECT_EQ(map.getBarInfo(2000.0, info), c.answersBars);
        // One bar and one beat in the fallback lengths, 1920 + 480; a refused signature answers 0.
        EXPECT_EQ(map.getBarPosition(1, 1, 0.0), c.answersBars ? 2400.0 : 0.0);
        EXPECT_EQ(map.getNumerator(), c.numerator);
        EXPECT_EQ(map.getDenominator(), c.denominator);
    }
    TBarInfo info;
    TSimpleSignatureTrack map(4, 4);
    // None of these positions fits a 64-bit tick count, whose limit is about 9.2e18, so they must
    // be refused before they are converted to an integer.
    for (double position : {double(NAN), double(INFINITY), -double(INFINITY), 1e19, -1e19})
        EXPECT_FALSE(map.getBarInfo(position, info));
}

// Mode 0 takes the nearest line, with a tie going up (959 gives 0, 960 gives 1920), mode 1 the
// line at or before, and mode 2 the next line even from a bar line. The distance must be below the
// tolerance: 1900 is 20 from 1920, so a tolerance of 20 leaves it alone and 21 moves it. An
// unknown mode or a negative tolerance returns the position unchanged.
TEST(TSimpleSignatureTrackTest, snapToBarTakesABarLineOnlyWithinTheTolerance) {
    struct Case {
        int64 position;
        int32 mode, tolerance;
        int64 expected;
    } cases[] = {
        {1900, 0, 100, 1920}, {1900, 0, 20, 1900},  {1920, 2, 5000, 3840}, {1000, 1, 5000, 0},
        {959, 0, 5000, 0},    {960, 0, 5000, 1920}, {1900, 0, -5, 1900},   {1900, 7, 5000, 1900},
        {-10, 0, 5000, 0},    {1920, 1, 0, 1920},   {1900, 0, 21, 1920},
    };
    TSimpleSignatureTrack map(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " mode " << c.mode << " tolerance " << c.tolerance);
        EXPECT_EQ(map.snapToBar(c.position, c.mode, c.tolerance), c.expected);
    }
}

TEST(TSimpleSignatureTrackTest, setSignatureStoresPositiveChangesAndTheShortFormsAnswerNothing) {
    TSimpleSignatureTrack map(4, 4);
    // The numerator is already 4 and the denominator 0 is not stored, so nothing changes and no
    // change is pending.
    map.setSignatureAt(99999, 4, 0);
    EXPECT_FALSE(map.hasPendingChanges());
    // Each number is judged by itself: -3 is dropped and the numerator stays 4, while 8 is stored.
    map.setSignatureAt(0, -3, 8);
    EXPECT_TRUE(map.hasPendingChanges());
    EXPECT_EQ(map.getNumerator(), 4);
    EXPECT_EQ(map.getDenominator(), 8);

    TBarInfo32 info;
    // The short forms ignore the map's state: they answer false or 0, store nothing, and report no
    // pending change although the long form has just reported one. snapToBar32 gives 0, not the
    // position it was passed.
    EXPECT_FALSE(map.getBarInfo32(100.0, info));
    EXPECT_EQ(map.getBarPosition32(2, 0, 0.0), 0.0);
    map.setSignatureAt32(0, 7, 8);
    EXPECT_EQ(map.getNumerator(), 4);
    EXPECT_EQ(map.snapToBar32(1900, 0, 100), 0);
    EXPECT_FALSE(map.hasPendingChanges32());

    TSignatureTrack* asInterface = nullptr;
    // A successful query adds a reference for the caller, taking the count from 1 to 2, so it has
    // to be paired with the release below.
    ASSERT_EQ(map.queryInterface(TSignatureTrack::iid, reinterpret_cast<void**>(&asInterface)), kResultOk);
    EXPECT_EQ(asInterface, static_cast<TSignatureTrack*>(&map));
    EXPECT_EQ(map.getRefCount(), 2);
    asInterface->release();
    TTempoTrack* notTempo = nullptr;
    EXPECT_EQ(map.queryInterface(TTempoTrack::iid, reinterpret_cast<void**>(&notTempo)), kNoInterface);
    EXPECT_EQ(notTempo, nullptr);
}

TEST(TSingleTempoTrackTest, convertsAtItsOneTempo) {
    TSingleTempoTrack map(90.0f);
    // One beat is 480 ticks, so at 90 BPM it lasts 60/90 seconds, and 2 seconds hold 3 beats or
    // 1440 ticks.
    EXPECT_DOUBLE_EQ(map.positionToTime(480.0), 60.0 / 90.0);
    EXPECT_DOUBLE_EQ(map.timeToPosition(2.0), 1440.0);
    EXPECT_EQ(map.getTempoAtPosition(1e6), 90.0f);
    EXPECT_EQ(map.getTempoAtTime(-5.0), 90.0f);
    // The request is ignored: this map stays in rehearsal mode.
    map.setRehearsalMode(false);
    EXPECT_TRUE(map.isRehearsalMode());
    // The rehearsal tempo is the map's one tempo, so setting it changes the conversions: at 60
    // BPM, -480 ticks are -1 second. It still leaves no pending change.
    map.setRehearsalTempo(60.0f);
    EXPECT_EQ(map.getRehearsalTempo(), 60.0f);
    EXPECT_DOUBLE_EQ(map.positionToTime(-480.0), -1.0);
    EXPECT_FALSE(map.hasPendingChanges());
    EXPECT_FALSE(map.hasTempoChanges());
}

// Points at tick 0 (120 BPM) and tick 960 (240 BPM, ramped), reached at ln 2 seconds.
TLocalTempoTrack* makeRamp() {
    // A point is given as seconds per beat, time in seconds, tick and type, where 1 marks a ramp
    // that ends at the point. The tempo grows evenly over the ticks, from 120 to 240 BPM in two
    // beats, which takes ln(240/120) seconds. The later point goes in first, so the tests also
    // depend on the map ordering them. The caller releases the map.
    auto* map = new TLocalTempoTrack;
    EXPECT_TRUE(map->addTempoPoint({0.25f, std::log(2.0), 960.0, 1}));
    EXPECT_TRUE(map->addTempoPoint({0.5f, 0.0, 0.0, 0}));
    return map;
}

TEST(TLocalTempoTrackTest, rampsAndJumpsBetweenItsPoints) {
    TLocalTempoTrack* map = makeRamp();
    // A jump to 60 BPM at tick 1920, reached after 960 ticks at the ramp's 240 BPM.
    const double jumpAt = std::log(2.0) + 0.5;
    EXPECT_TRUE(map->addTempoPoint({1.0f, jumpAt, 1920.0, 0}));
    EXPECT_FALSE(map->addTempoPoint({1.0f, jumpAt, 1920.0, 0}));
    struct Case {
        const char* name;
        double ticks;
        double seconds;
    } cases[] = {
        {"in the ramp", 480.0, 0.405465},
        {"at the ramp's end", 960.0, std::log(2.0)},
        {"after the ramp at 240 BPM", 1440.0, std::log(2.0) + 0.25},
        {"after the last point at 60 BPM", 2400.0, jumpAt + 1.0},
        {"below 0 at the constant tempo", -480.0, -0.5},
    };
    // At tick 480 the ramp has reached 180 BPM, so the time is ln(180/120) = 0.405465. Tick 2400
    // is one beat after the jump, which at 60 BPM adds 1 second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(map->positionToTime(c.ticks), c.seconds, 1e-6);
        EXPECT_NEAR(map->timeToPosition(map->positionToTime(c.ticks)), c.ticks, 0.001);
    }
    // Positions come back rounded to a thousandth of a tick, which is why the round trip above
    // allows 0.001.
    EXPECT_EQ(map->timeToPosition(0.405465),
              std::floor(map->timeToPosition(0.405465) * 1000.0 + 0.5) / 1000.0);
    EXPECT_TRUE(map->hasTempoChanges());
    // The answer is 120, not the 207.5 BPM that the ramp has reached at tick 700.
    EXPECT_EQ(map->getTempoAtPosition(700.0), 120.0f);

    // The fixed flag and the constant tempo; 0 is never stored.
    map->setRehearsalMode(true);
    map->setLocalTempo(0.0f);
    map->setRehearsalTempo(0.0f);
    EXPECT_EQ(map->getRehearsalTempo(), 120.0f);
    map->setLocalTempo(60.0f);
    // With the fixed flag set the points are passed over: one beat at 60 BPM takes 1 second, where
    // the ramp would give 0.405465.
    EXPECT_DOUBLE_EQ(map->positionToTime(480.0), 1.0);
    EXPECT_DOUBLE_EQ(map->timeToPosition(1.0), 480.0);
    map->release();
}

TEST(TLocalTempoTrackTest, withoutPointsBeforeThemAndAtZeroLengthRampsItStaysFinite) {
    TLocalTempoTrack empty;
    EXPECT_FALSE(empty.hasTempoChanges());
    // Without points the map converts at its constant tempo, 120 BPM until it is set, which is 960
    // ticks a second.
    EXPECT_DOUBLE_EQ(empty.positionToTime(960.0), 1.0);
    EXPECT_DOUBLE_EQ(empty.timeToPosition(1.0), 960.0);

    TLocalTempoTrack late;
    late.addTempoPoint({0.25f, 10.0, 4800.0, 0});
    // Before the first point the constant tempo counts from 0, whatever time the point carries:
    // 480 ticks are 0.5 seconds and 5 seconds are 4800 ticks.
    EXPECT_DOUBLE_EQ(late.positionToTime(480.0), 0.5);
    EXPECT_DOUBLE_EQ(late.timeToPosition(5.0), 4800.0);

    // Two points at the same tick, the second ramped: no slope, read as a jump.
    TLocalTempoTrack steep;
    steep.addTempoPoint({0.5f, 0.0, 0.0, 0});
    steep.addTempoPoint({0.25f, 0.0, 0.0, 1});
    for (double value : {0.0, 100.0, 960.0}) {
        EXPECT_TRUE(std::isfinite(steep.positionToTime(value)));
        EXPECT_TRUE(std::isfinite(steep.timeToPosition(value)));
    }
    double slope = 1.0, intercept = 0.0;
    // The slope is in BPM per beat and comes from the ticks, not the times: 120 BPM more over 960
    // ticks, or two beats, gives 60. The intercept is the tempo at the ramp's start.
    EXPECT_EQ(
        TLocalTempoTrack::rampCoefficients({0.5f, 0.0, 0.0, 0}, {0.25f, 1.0, 960.0, 1}, slope, intercept),
        960.0);
    EXPECT_DOUBLE_EQ(slope, 60.0);
    EXPECT_DOUBLE_EQ(intercept, 120.0);
}

TEST(TLocalTempoTrackTest, aCloneSharesThePointsAndIsAMapOfItsOwn) {
    TLocalTempoTrack* map = makeRamp();
    auto* clone = static_cast<TLocalTempoTrack*>(map->clone());
    // Added to the original after cloning, yet the clone counts it too, since both read one list
    // of points.
    map->addTempoPoint({1.0f, 2.0, 3000.0, 0});
    EXPECT_EQ(clone->countPoints(), 3);
    EXPECT_NE(clone->getLiveKey(), map->getLiveKey());
    // The shared points must outlive the map that made them; the clone still counts and converts
    // with them afterwards.
    map->release();
    EXPECT_EQ(clone->countPoints(), 3);
    EXPECT_NEAR(clone->positionToTime(480.0), 0.405465, 1e-6);
    clone->release();
}

TEST(TLiveMapsTest, keysFindLiveMapsOnlyOfTheirKind) {
    auto* tempo = new TSingleTempoTrack(100.0f);
    auto* signature = new TSimpleSignatureTrack(3, 4);
    const uint64 tempoKey = TLiveMaps::keyOf(static_cast<TTempoTrack*>(tempo));
    const uint64 signatureKey = TLiveMaps::keyOf(static_cast<TSignatureTrack*>(signature));
    EXPECT_NE(tempoKey, 0u);
    EXPECT_NE(signatureKey, tempoKey);
    EXPECT_EQ(tempoKey, tempo->getLiveKey());
    EXPECT_EQ(TLiveMaps::keyOf(static_cast<TTempoTrack*>(nullptr)), 0u);

    // A find hands out a reference of its own, so the count rises to 2 and the finder has to
    // release it.
    TTempoTrack* found = TLiveMaps::findTempoTrack(tempoKey);
    EXPECT_EQ(found, static_cast<TTempoTrack*>(tempo));
    EXPECT_EQ(tempo->getRefCount(), 2);
    found->release();
    // Tempo and signature maps draw distinct keys, and a lookup also checks the kind, so a live
    // key of the other kind gives null. Key 0, which a null map gets, finds nothing.
    EXPECT_EQ(TLiveMaps::findSignatureTrack(tempoKey), nullptr);
    EXPECT_EQ(TLiveMaps::findTempoTrack(signatureKey), nullptr);
    EXPECT_EQ(TLiveMaps::findTempoTrack(0), nullptr);

    tempo->release();
    signature->release();
    // A dead map's key finds nothing, and a new map never gets it.
    EXPECT_EQ(TLiveMaps::findTempoTrack(tempoKey), nullptr);
    EXPECT_EQ(TLiveMaps::findSignatureTrack(signatureKey), nullptr);
    // The allocator may reuse the memory just freed, so a key must not depend on the address
    // alone.
    auto* next = new TSingleTempoTrack(100.0f);
    EXPECT_NE(next->getLiveKey(), tempoKey);
    EXPECT_EQ(TLiveMaps::findTempoTrack(tempoKey), nullptr);
    next->release();
}

} // namespace
