// Recording takes into a track: the events, regions and undo entry a take leaves, through plain
// takes, cycle passes with and without history, and takes cut short.
#include "sequencer/model/audio/mtakerecorder.h"

#include "tests/model/audio/takerecordertesting.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace takerecordertesting;

TEST_F(MTakeRecorderTest, aPlainTakeLeavesOneEventOverItsRangeAndOneUndoEntry) {
    begin(10.0, 0.5);
    idleAt(12.0);
    ASSERT_EQ(host.placed().size(), 1u);
    EXPECT_DOUBLE_EQ(host.placed()[0].end, 12.0);
    EXPECT_TRUE(host.placed()[0].locked);
    stopAt(14.0);

    const auto placed = host.placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_DOUBLE_EQ(placed[0].start, 10.0);
    EXPECT_DOUBLE_EQ(placed[0].end, 14.0);
    EXPECT_DOUBLE_EQ(placed[0].offset, 0.5);
    EXPECT_FALSE(placed[0].locked);
    EXPECT_DOUBLE_EQ(host.clipOrigin, 9.5);
    EXPECT_EQ(host.undoEntries, 1);
    EXPECT_FALSE(host.clipDiscarded);
    EXPECT_FALSE(host.contextOpen);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_NE(recorder.getLastRecordedEvent(), nullptr);
    EXPECT_EQ(host.selected, recorder.getLastRecordedEvent());
}

// The take's event plays its file where the file's audio was captured: a pre-record starts the
// file before the take (the event keeps the take's start and skips the lead in the file); a file
// whose first frames were never captured (a negative lead, as after a split at an engine change)
// moves the event to where its audio begins, with no offset into the file.
struct EventStartCase {
    const char* what;
    double lead;
    double start;
    double offset;
};

class TakeEventStartTest : public MTakeRecorderTest, public testing::WithParamInterface<EventStartCase> {};

TEST_P(TakeEventStartTest, theEventStartsWhereItsAudioPlays) {
    const EventStartCase& c = GetParam();
    begin(10.0, c.lead);
    idleAt(12.0);
    stopAt(14.0);

    const auto placed = host.placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_DOUBLE_EQ(placed[0].start, c.start);
    EXPECT_DOUBLE_EQ(placed[0].end, 14.0);
    EXPECT_DOUBLE_EQ(placed[0].offset, c.offset);
    EXPECT_DOUBLE_EQ(host.clipOrigin, 10.0 - c.lead) << "the file's first frame on the time line";
}

INSTANTIATE_TEST_SUITE_P(Leads, TakeEventStartTest,
                         testing::Values(EventStartCase{"preRecord", 0.5, 10.0, 0.5},
                                         EventStartCase{"noPreRecord", 0.0, 10.0, 0.0},
                                         EventStartCase{"fileBeginsAfterTheTakesStart", -0.5, 10.5, 0.0}),
                         [](const testing::TestParamInfo<EventStartCase>& info) { return info.param.what; });

// The channel tells the collector how much the file offset changed since it last told it: the
// pre-record is fixed once, and the tellings after it change nothing.
TEST_F(MTakeRecorderTest, theFileOffsetIsTheSumOfTheChangesTold) {
    take->setStart(10.0);
    take->setOffset(0.75);
    ASSERT_TRUE(recorder.startRecording(take));
    for (double change : {0.75, 0.0, 0.0, 0.0}) ASSERT_TRUE(recorder.shiftRecording(change));
    ASSERT_EQ(host.placed().size(), 1u);
    EXPECT_DOUBLE_EQ(host.placed()[0].offset, 0.75);
    stopAt(11.0);
    EXPECT_DOUBLE_EQ(host.placed()[0].offset, 0.75);
}

// A take cut short (the audio domain changed, the track lost its channel) keeps what it wrote.
TEST_F(MTakeRecorderTest, aTakeCutShortEndsAtItsLastFrameAndEntersTheUndoHistory) {
    begin(10.0, 0.5);
    idleAt(12.0);
    // The channel wrote up to 12.5 s; the transport has moved on to 13 s.
    host.runTo(12.5, 10.0, 0.5);
    host.transportTime = 13.0;
    ASSERT_TRUE(recorder.finishRecording(nullptr));

    const auto placed = host.placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_DOUBLE_EQ(placed[0].start, 10.0);
    EXPECT_DOUBLE_EQ(placed[0].end, 12.5);
    EXPECT_DOUBLE_EQ(placed[0].offset, 0.5);
    EXPECT_EQ(host.undoEntries, 1);
    EXPECT_FALSE(host.clipDiscarded);
    EXPECT_FALSE(recorder.isRecording());
}

TEST_F(MTakeRecorderTest, aTakeWithoutFramesLeavesNothing) {
    struct Case {
        const char* name;
        bool cutShort;
    } cases[] = {{"stopped", false}, {"cut short", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshTakeRecorder run;
        FakeHost& fresh = run.host;
        MTakeRecorder& empty = run.recorder;
        take->setStart(3.0);
        take->setOffset(0.0);
        ASSERT_TRUE(empty.startRecording(take));
        take->setEnd(4.0);
        ASSERT_TRUE(empty.finishRecording(c.cutShort ? nullptr : take));
        EXPECT_TRUE(fresh.placed().empty());
        EXPECT_EQ(fresh.undoEntries, 0);
        EXPECT_TRUE(fresh.clipDiscarded);
        EXPECT_TRUE(fresh.filesDeleted);
        EXPECT_FALSE(fresh.macroOpen);
        EXPECT_EQ(empty.getLastRecordedEvent(), nullptr);
    }
}

TEST_F(MTakeRecorderTest, refusesWhatItCannotDo) {
    EXPECT_FALSE(recorder.shiftRecording(1.0));
    EXPECT_FALSE(recorder.recordRelocated());
    EXPECT_FALSE(recorder.finishRecording(nullptr));
    EXPECT_FALSE(recorder.startRecording(nullptr));

    host.recordable = false;
    EXPECT_FALSE(recorder.startRecording(take));
    EXPECT_FALSE(host.clipMade);
    host.recordable = true;

    ASSERT_TRUE(recorder.startRecording(take));
    EXPECT_FALSE(recorder.startRecording(take));
    host.stopping = true;
    EXPECT_FALSE(recorder.recordRelocated());
}

TEST_F(MTakeRecorderTest, theOverviewIsFedOnlyWhenItIsBuiltWhileRecording) {
    const float samples[8] = {};
    host.overview = true;
    ASSERT_TRUE(recorder.startRecording(take));
    EXPECT_TRUE(recorder.recordedAudio(samples, 8));
    EXPECT_EQ(host.fedFrames(), 8);
    take->setEnd(1.0);
    recorder.finishRecording(take);
    EXPECT_TRUE(recorder.recordedAudio(samples, 8));
    EXPECT_EQ(host.fedFrames(), 8);
}

// The live overview counts from the file's first frame: its growth reaches the track as project
// time, from the take's start on (the pre-record before it is not shown by the take's event).
TEST_F(MTakeRecorderTest, theOverviewsGrowthIsToldAsProjectTimeFromTheTakesStart) {
    host.overview = true;
    begin(10.0, 0.5);
    std::vector<float> samples(size_t(kRate), 0.0f);
    ASSERT_TRUE(recorder.recordedAudio(samples.data(), int32(kRate)));
    host.changedRanges.clear();
    // The transport has not moved: only the overview's growth is told.
    host.runTo(10.0, 10.0, 0.5);
    ASSERT_TRUE(recorder.recordRelocated());
    ASSERT_EQ(host.changedRanges.size(), 1u);
    EXPECT_DOUBLE_EQ(host.changedRanges[0].first, 10.0);
    EXPECT_DOUBLE_EQ(host.changedRanges[0].second, 10.5);
    stopAt(11.0);
    ASSERT_NE(host.liveOverview, nullptr);
    EXPECT_TRUE(host.liveOverview->finished);
}

// The recorded length ends with the file's audio: a file that holds less than the take's range
// (its writer stopped early) ends the event at the file's last frame, the pre-record before the
// event counted out.
TEST_F(MTakeRecorderTest, theEventEndsWhereTheFilesAudioEnds) {
    begin(10.0, 0.5);
    idleAt(12.0);
    // 3.5 s in the file: 0.5 s of pre-record and 3 s of the take.
    host.runTo(13.0, 10.0, 0.5);
    take->setEnd(14.0);
    host.transportTime = 14.0;
    ASSERT_TRUE(recorder.finishRecording(take));
    const auto placed = host.placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_DOUBLE_EQ(placed[0].start, 10.0);
    EXPECT_DOUBLE_EQ(placed[0].end, 13.0);
}

// A take stopped before any audio of its own reached its file (stopped where it began, or before
// the input latency brought its first frames in) holds only its pre-record: its event plays that,
// from the file's start, instead of lying on the track with no length; it replaces nothing.
TEST_F(MTakeRecorderTest, aTakeWithOnlyItsPreRecordPlaysThatInsteadOfNothing) {
    struct Case {
        const char* what;
        double stop;
        int32 mode;
    } cases[] = {
        {"stopped where it began", 10.0, MTakeRecordHost::kKeepHistory},
        {"stopped before its first frames came in", 10.2, MTakeRecordHost::kKeepHistory},
        {"in replace mode", 10.2, MTakeRecordHost::kReplace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshTakeRecorder run;
        FakeHost& fresh = run.host;
        MTakeRecorder& early = run.recorder;
        fresh.mode = c.mode;
        take->setStart(10.0);
        take->setOffset(0.5);
        fresh.transportTime = 10.0;
        ASSERT_TRUE(early.startRecording(take));
        ASSERT_TRUE(early.shiftRecording(0.5));
        // The file holds the 0.5 s of pre-record and nothing after the take's start.
        fresh.runTo(10.0, 10.0, 0.5);
        fresh.transportTime = c.stop;
        take->setEnd(c.stop);
        ASSERT_TRUE(early.finishRecording(take));

        const auto placed = fresh.placed();
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_DOUBLE_EQ(placed[0].start, 9.5);
        EXPECT_DOUBLE_EQ(placed[0].end, 10.0);
        EXPECT_DOUBLE_EQ(placed[0].offset, 0.0);
        EXPECT_FALSE(placed[0].locked);
        EXPECT_DOUBLE_EQ(fresh.clipOrigin, 9.5);
        EXPECT_FALSE(fresh.clipDiscarded);
        EXPECT_EQ(fresh.undoEntries, 1);
        EXPECT_EQ(fresh.replaced, std::make_pair(-1.0, -1.0));
    }
}

// Cycle from 4 s to 8 s; the take starts at 2 s (or where the case says) with 0.5 s of
// pre-record, passes the right locator twice and stops 1 s into its third pass (13 s of
// transport time).
class MTakeRecorderCycleTest : public MTakeRecorderTest {
protected:
    void runCycle(int32 mode, double start = 2.0) {
        host.cycle = true;
        host.left = kCycleLeft;
        host.right = kCycleRight;
        host.mode = mode;
        begin(start, kCycleLead);
        // The second and the fourth idle come after a wrap.
        for (double seconds : kCycleIdleTimes) idleAt(seconds);
        stopAt(kCycleStop);
    }
    std::vector<std::string> regionNames() const {
        std::vector<std::string> names;
        for (const auto& region : host.regions) names.push_back(region.name);
        return names;
    }
};

TEST_F(MTakeRecorderCycleTest, withHistoryEachPassGetsAnEventAndARegion) {
    runCycle(MTakeRecordHost::kKeepHistory);
    const auto placed = host.placed();
    ASSERT_EQ(placed.size(), 3u);
    // Before the left locator.
    EXPECT_DOUBLE_EQ(placed[0].start, 2.0);
    EXPECT_DOUBLE_EQ(placed[0].end, 4.0);
    EXPECT_DOUBLE_EQ(placed[0].offset, 0.5);
    // The first and second passes, each on a lane of its own.
    EXPECT_EQ(placed[1].name, "Take 1");
    EXPECT_DOUBLE_EQ(placed[1].start, 4.0);
    EXPECT_DOUBLE_EQ(placed[1].end, 8.0);
    EXPECT_DOUBLE_EQ(placed[1].offset, 2.5);
    EXPECT_EQ(placed[2].name, "Take 2");
    EXPECT_DOUBLE_EQ(placed[2].start, 4.0);
    EXPECT_DOUBLE_EQ(placed[2].end, 8.0);
    EXPECT_DOUBLE_EQ(placed[2].offset, 6.5);
    EXPECT_NE(placed[1].lane, placed[2].lane);
    // The third pass of 1 s is dropped: the pass before reaches the left locator.
    EXPECT_EQ(regionNames(), cycleRegionNames());
    EXPECT_DOUBLE_EQ(host.regions[0].start, 2.5 * kRate);
    EXPECT_DOUBLE_EQ(host.regions[0].length, 4.0 * kRate);
    EXPECT_DOUBLE_EQ(host.regions[0].origin, 4.0);
    EXPECT_DOUBLE_EQ(host.regions[2].length, 1.0 * kRate);
    EXPECT_EQ(host.undoEntries, 1);
    EXPECT_FALSE(host.lanesOpen);
}

// At the wrap the event of the new pass already reaches the transport's position, in either
// mode.
TEST_F(MTakeRecorderCycleTest, theEventOfANewPassFollowsTheTransportAtOnce) {
    for (int32 mode : {MTakeRecordHost::kKeepHistory, MTakeRecordHost::kReplace}) {
        SCOPED_TRACE(mode);
        FreshTakeRecorder run;
        FakeHost& fresh = run.host;
        MTakeRecorder& passes = run.recorder;
        fresh.cycle = true;
        fresh.left = kCycleLeft;
        fresh.right = kCycleRight;
        fresh.mode = mode;
        take->setStart(5.0);
        take->setOffset(0.0);
        fresh.transportTime = 5.0;
        ASSERT_TRUE(passes.startRecording(take));
        fresh.runTo(7.9, 5.0, 0.0);
        ASSERT_TRUE(passes.recordRelocated());
        fresh.runTo(8.2, 5.0, 0.0);
        ASSERT_TRUE(passes.recordRelocated());
        const auto placed = fresh.placed();
        ASSERT_FALSE(placed.empty());
        EXPECT_DOUBLE_EQ(placed.back().start, 4.0);
        EXPECT_NEAR(placed.back().end, 4.2, 1e-9);
        take->setEnd(8.2);
        ASSERT_TRUE(passes.finishRecording(take));
    }
}

TEST_F(MTakeRecorderCycleTest, inReplaceModeOneEventShowsTheLastCompletePass) {
    // Started inside the cycle.
    runCycle(MTakeRecordHost::kReplace, 5.0);

    const auto placed = host.placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].name, "Take 2");
    EXPECT_DOUBLE_EQ(placed[0].start, 4.0);
    EXPECT_DOUBLE_EQ(placed[0].end, 8.0);
    // The file begins at 4.5 s: the first pass fills 0.5 s to 3.5 s of it, the second 3.5 s
    // to 7.5 s. The pre-record does not pull the event back onto the first pass.
    EXPECT_DOUBLE_EQ(placed[0].offset, 3.5);
    EXPECT_EQ(regionNames(), cycleRegionNames());
    EXPECT_FALSE(host.lanesOpen);
    // The other events under the recorded range are cut away.
    EXPECT_DOUBLE_EQ(host.replaced.first, 5.0);
}

} // namespace
