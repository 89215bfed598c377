// The track loop: switching it and moving its bounds tell the track's connection, the open count
// brackets an editor's use, and positions fold into the loop in quarter notes through the
// transport's tempo map. An empty, reversed or tiny loop and positions that are not finite answer
// at once.
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A connection that counts the loop-range calls a track hands it.
class LoopHandlerConnection : public MTrack {
public:
    // Only records the call; nothing is passed on to MTrack.
    void setLoopRange(double from, double to) override { ranges.push_back({from, to}); }
    std::vector<std::pair<double, double>> ranges;
};

class TrackLoopHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = new LoopHandlerConnection;
        track = new MTrackEvent(nullptr, connection);
        // The handler is obtained from the track and not released by the tests, so this pointer is
        // of use only until TearDown releases the track.
        handler = track->getLoopHandler();
    }
    void TearDown() override {
        track->release();
        // The fixture holds its own reference to the connection and gives it up after the track,
        // which was built on it.
        connection->release();
    }
    int32 calls() const { return static_cast<int32>(connection->ranges.size()); }
    bool switchedOn() const { return (track->getTrackFlags() & MTrackEvent::kTrackLoopOn) != 0; }

    LoopHandlerConnection* connection = nullptr;
    MTrackEvent* track = nullptr;
    TrackLoopHandler* handler = nullptr;
};

constexpr double kLoopInf = std::numeric_limits<double>::infinity();
constexpr double kLoopNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(TrackLoopHandlerTest, setLoopTellsTheConnectionOfEveryChange) {
    struct Case {
        const char* what;
        bool startsOn;
        double startsAt, endsAt;
        bool active;
        double start, end;
        int32 calls;
        bool on;
        double loopStart, loopEnd;
    };
    // A bound of -1 leaves the stored one as it is. The expected calls are one for each bound that
    // moves plus one if anything changed: a switch alone gives 1, one moved bound 2, both bounds
    // 3, and the same values again 0.
    const Case cases[] = {
        {"off stays off, nothing moves", false, 1, 2, false, -1, -1, 0, false, 1, 2},
        {"the same bounds again", true, 1, 2, true, 1, 2, 0, true, 1, 2},
        {"only the end moves", false, 1, 2, false, -1, 3, 2, false, 1, 3},
        {"only the start moves", false, 1, 2, false, 0.5, -1, 2, false, 0.5, 2},
        {"both move", true, 1, 2, true, 3, 4, 3, true, 3, 4},
        {"switched on", false, 1, 2, true, -1, -1, 1, true, 1, 2},
        {"switched off", true, 1, 2, false, -1, -1, 1, false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        track->setTrackFlag(MTrackEvent::kTrackLoopOn, c.startsOn);
        handler->setLoopStart(c.startsAt);
        handler->setLoopEnd(c.endsAt);
        // Setting up the case can itself reach the connection, so the record is emptied just
        // before the call under test.
        connection->ranges.clear();
        handler->setLoop(c.active, c.start, c.end);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(switchedOn(), c.on);
        EXPECT_EQ(handler->getLoopStart(), c.loopStart);
        EXPECT_EQ(handler->getLoopEnd(), c.loopEnd);
        // The connection is not given the loop's bounds: each recorded call carries 0 and 0,
        // whichever change caused it.
        for (auto [from, to] : connection->ranges) {
            EXPECT_EQ(from, 0.0);
            EXPECT_EQ(to, 0.0);
        }
    }
}

TEST_F(TrackLoopHandlerTest, boundsReadInTheirOwnDomainOrConvertedIntoAnother) {
    handler->setLoopStart(1.5);
    handler->setLoopEnd(3.0);
    EXPECT_EQ(handler->getLoopStart(), 1.5);
    // At 1000 samples a second the start of 1.5 s becomes 1500. The converted figure is both
    // returned and written into the time passed in, so the same object can be used again for the
    // end, which overwrites it with 3000.
    TTime samples(TTimeDomain::kSamples, 1000.0, 0.0);
    EXPECT_DOUBLE_EQ(handler->getLoopStart(&samples), 1500.0);
    EXPECT_DOUBLE_EQ(samples.value, 1500.0);
    EXPECT_DOUBLE_EQ(handler->getLoopEnd(&samples), 3000.0);
}

TEST_F(TrackLoopHandlerTest, openAndCloseBracketTheLoop) {
    struct Step {
        bool open;
        int32 count;
        bool on;
        bool kept;
    };
    struct Case {
        const char* what;
        bool startsOn;
        std::vector<Step> steps;
    };
    // Each step lists the count, the loop switch and the kept flag after the call. The close that
    // reaches or finds 0 switches the loop off and sets the kept flag if it was on until then; a
    // second close at 0 finds it off and clears the flag. Inner closes, such as from 2 to 1,
    // change only the count. An open with the kept flag set switches the loop on again and clears
    // the flag.
    const Case cases[] = {
        {"a close without open keeps the count at 0",
         true,
         {{false, 0, false, true}, {false, 0, false, false}}},
        {"the last close remembers, the next open switches on again",
         true,
         {{true, 1, true, false},
          {true, 2, true, false},
          {false, 1, true, false},
          {false, 0, false, true},
          {true, 1, true, false}}},
        {"an inactive loop stays off",
         false,
         {{true, 1, false, false}, {false, 0, false, false}, {true, 1, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        track->setTrackFlags(c.startsOn ? MTrackEvent::kTrackLoopOn : 0);
        while (handler->getOpenCount() > 0) handler->close();
        // The flags are set a second time because the closes that bring the count down to 0 can
        // change them. The count does carry over: the second case ends with one open.
        track->setTrackFlags(c.startsOn ? MTrackEvent::kTrackLoopOn : 0);
        for (const Step& step : c.steps) {
            step.open ? handler->open() : handler->close();
            EXPECT_EQ(handler->getOpenCount(), step.count);
            EXPECT_EQ(switchedOn(), step.on);
            EXPECT_EQ((track->getTrackFlags() & MTrackEvent::kTrackLoopKept) != 0, step.kept);
        }
    }
}

TEST_F(TrackLoopHandlerTest, wrapsSecondsIntoTheLoopAndLeavesDegenerateLoopsAlone) {
    struct Case {
        const char* what;
        double start, end, seconds, expected;
    };
    // The seconds count from the loop start. With a loop from 2 to 4, 1 gives 2 + 1 = 3, while 5
    // gives 7, which two lengths of 2 bring back to 3. Without a positive length the value comes
    // back unchanged.
    const Case cases[] = {
        {"inside", 2, 4, 1, 3},
        {"folded", 2, 4, 5, 3},
        {"empty loop", 2, 2, 5, 5},
        {"reversed loop", 4, 2, 5, 5},
        {"infinite position", 2, 4, kLoopInf, kLoopInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handler->setLoopStart(c.start);
        handler->setLoopEnd(c.end);
        EXPECT_EQ(handler->wrapIntoLoop(c.seconds), c.expected);
    }
    handler->setLoopStart(2);
    handler->setLoopEnd(4);
    // NaN is not equal to itself, so it cannot stand in the table, which compares with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(handler->wrapIntoLoop(kLoopNaN)));
}

// Positions fold in quarter notes through the transport's tempo map, anchored at project time 0.
class TrackLoopMappingTest : public TrackLoopHandlerTest {
protected:
    void SetUp() override {
        TrackLoopHandlerTest::SetUp();
        // The engine is not handed to the handler, yet mapPosition() follows its tempo map, so it
        // has to exist before a position is mapped.
        engine = std::make_unique<TGTransport>();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, so the engine goes before the track and its
        // handler.
        engine.reset();
        TrackLoopHandlerTest::TearDown();
    }
    std::unique_ptr<TGTransport> engine;
};

TEST_F(TrackLoopMappingTest, positionsFoldIntoTheLoopInTheirOwnDomain) {
    const TTimeDomain& ticks = engine->getMusicalDomain();
    // The default map runs at 120 quarter notes a minute: a quarter note lasts 0.5 s.
    const double quarter = engine->getTempoTrack()->positionToTime(480.0);
    // An ASSERT, because the cases below turn quarter notes into seconds with this figure and
    // would mean nothing if it were wrong.
    ASSERT_DOUBLE_EQ(quarter, 0.5);
    struct Case {
        const char* what;
        // Quarter notes.
        double start, end, position;
        bool inTicks;
        double expected;
    };
    // The position is added to the loop start and folded by the length of 2. Position 2 gives
    // exactly 4 and stays on the end instead of jumping to 2. Position 4 gives 6, folded to 4;
    // 1001 gives 1003, less 500 lengths, 3; and -1 gives 1, which is moved up one length to 3.
    const Case cases[] = {
        {"project start lands on the loop start", 2, 4, 0, false, 2},
        {"3 quarters: 2 + 3 folded once", 2, 4, 3, false, 3},
        {"3 quarters answered in ticks", 2, 4, 3, true, 3},
        {"landing on the loop end stays there", 2, 4, 2, false, 4},
        {"a whole number of lengths past the end", 2, 4, 4, false, 4},
        {"far away", 2, 4, 1001, false, 3},
        {"before the project start", 2, 4, -1, false, 3},
        {"empty loop leaves the position", 3, 3, 7, false, 7},
        {"reversed loop leaves the position", 4, 2, 7, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handler->setLoopStart(c.start * quarter);
        handler->setLoopEnd(c.end * quarter);
        const TTime position =
            c.inTicks ? TTime(ticks, c.position * 480.0) : TTime(gSecondsDomain, c.position * quarter);
        // The answer comes in the domain of the position: 3 quarter notes are 1440 ticks or 1.5 s.
        const double expected = c.inTicks ? c.expected * 480.0 : c.expected * quarter;
        EXPECT_NEAR(handler->mapPosition(position), expected, 1e-9);
    }
}

// 120 quarter notes a minute up to 2 s (4 quarter notes), 60 after: a loop over quarter notes 1
// to 3 keeps its length of two quarter notes wherever the position lies, which folding in seconds
// would not.
TEST_F(TrackLoopMappingTest, theFoldCountsQuarterNotesAcrossATempoChange) {
    auto* tempo = new TLocalTempoTrack;
    // Each point gives the seconds a quarter note lasts, then its place in seconds and in ticks.
    // The second starts at 2 s, which is 4 quarter notes of 480 ticks, 1920.
    ASSERT_TRUE(tempo->addTempoPoint({0.5f, 0.0, 0.0, 0}));
    ASSERT_TRUE(tempo->addTempoPoint({1.0f, 2.0, 1920.0, 0}));
    engine->setTempoSignatureTracks(tempo, engine->getSignatureTrack());
    handler->setLoopStart(0.5);
    handler->setLoopEnd(1.5);
    struct Case {
        double seconds, expected;
    };
    // Position 0 plays the loop start: 1 s (quarter note 2) and 2 s (4) land on the end (3), 2.5 s
    // (4.5) on 1.5 and 3 s (5) on 2.
    const Case cases[] = {{1.0, 1.5}, {2.0, 1.5}, {2.5, 0.75}, {3.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // For 3 s, 1 + 5 = 6 quarter notes fold twice by 2 to quarter note 2, which lies at 1 s.
        // Folding in seconds would give 0.5 + 3 = 3.5 and end at 1.5 s.
        EXPECT_NEAR(handler->mapPosition(TTime(gSecondsDomain, c.seconds)), c.expected, 1e-9);
    }
    // The engine has to let go of the tempo track before the test releases it.
    engine->setTempoSignatureTracks(nullptr, nullptr);
    tempo->release();
}

TEST_F(TrackLoopMappingTest, tinyLoopsAndPositionsThatAreNotFiniteAnswerAtOnce) {
    struct Case {
        const char* what;
        double start, end, seconds;
    };
    // The first case needs about 1e18 folds, so stepping one length at a time would not finish. In
    // the second the loop is only a few times longer than the gap between neighbouring doubles
    // near 1e9, so rounding weighs heavily on its length.
    const Case cases[] = {
        {"a tiny loop far from the position", 1.0, 1.0 + 1e-9, 1e9},
        {"a tiny loop before it", 1e9, 1e9 + 1e-6, 0.0},
        {"an infinite position", 1.0, 2.0, kLoopInf},
        {"a position far below", 1.0, 2.0, -kLoopInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handler->setLoopStart(c.start);
        handler->setLoopEnd(c.end);
        const double mapped = handler->mapPosition(TTime(gSecondsDomain, c.seconds));
        // A finite position must end inside the loop, give or take rounding; an infinite one comes
        // back as it is, with its sign.
        if (std::isfinite(c.seconds)) {
            EXPECT_GE(mapped, c.start - 1e-6);
            EXPECT_LE(mapped, c.end + 1e-6);
        } else {
            EXPECT_EQ(mapped, c.seconds);
        }
    }
    handler->setLoopStart(1.0);
    handler->setLoopEnd(2.0);
    EXPECT_TRUE(std::isnan(handler->mapPosition(TTime(gSecondsDomain, kLoopNaN))));
}

TEST_F(TrackLoopHandlerTest, publishesTheLoopForRealtimeReaders) {
    handler->setLoop(true, 1.0, 3.0);
    TrackLoopSnapshot seen = handler->readSnapshot();
    EXPECT_TRUE(seen.switchedOn);
    EXPECT_EQ(seen.start, 1.0);
    EXPECT_EQ(seen.end, 3.0);
    // Moving a single bound must publish a new snapshot too, not just setLoop().
    handler->setLoopEnd(5.0);
    EXPECT_EQ(handler->readSnapshot().end, 5.0);
    // This change goes through the track and not the handler, and the handler's snapshot must
    // still follow it.
    track->setTrackLoopActive(false);
    EXPECT_FALSE(handler->readSnapshot().switchedOn);

    auto* copy = static_cast<TrackLoopHandler*>(handler->clone());
    EXPECT_EQ(copy->getTrack(), track);
    // No setter was called on the copy, so cloning itself must publish the bounds. They are the
    // current ones, with the end at 5 and not the first 3.
    EXPECT_EQ(copy->readSnapshot().start, 1.0);
    EXPECT_EQ(copy->readSnapshot().end, 5.0);
    // The copy refers to the same track as the original handler, and the track lives on until
    // TearDown, so the copy drops that link before it is released.
    copy->forgetTrack();
    copy->release();
}

} // namespace
