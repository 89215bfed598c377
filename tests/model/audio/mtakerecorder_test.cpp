// Recording takes into a track: the events, regions and undo entry a take leaves, through plain
// takes, cycle passes with and without history, and takes cut short.
#include "sequencer/model/audio/mtakerecorder.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "tests/support/stackedtestevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;

std::string narrow(const char16* text) {
    std::string out;
    for (; text && *text; ++text) out.push_back(char(*text));
    return out;
}

// The project as the recorder sees it: events kept by position in seconds, the clip as a frame
// count, the macro as a list, and a transport whose cycle wraps its transport time.
class FakeHost : public MTakeRecordHost {
public:
    struct Event {
        double start = 0.0;
        double end = 0.0;
        double offset = 0.0;
        std::string name;
        int32 lane = -1;
        bool locked = false;
        bool inserted = false;
    };
    struct Region {
        std::string name;
        double start;
        double length;
        double origin;
    };

    ~FakeHost() override {
        for (auto& entry : events) entry.first->release();
    }

    // What stays in the container, in insertion order.
    std::vector<Event> placed() const {
        std::vector<Event> out;
        for (MEvent* event : order)
            if (events.at(event).inserted) out.push_back(events.at(event));
        return out;
    }

    bool canRecord() override { return recordable; }
    bool openContext() override { return contextOpen = true; }
    void closeContext() override { contextOpen = false; }
    void rangeChanged(double, double) override {}
    void containerChanged() override {}
    bool isChannelStopping() override { return stopping; }

    bool createClip(PAudioSegment*) override { return clipMade = true; }
    int64 getClipFrames() override { return frames; }
    double getClipSampleRate() override { return kRate; }
    void refreshClip() override {}
    void attachTake(PAudioSegment*) override { takeAttached = true; }
    void setClipOrigin(double seconds) override { clipOrigin = seconds; }
    void addRegion(const char16* name, double start, double length, double origin) override {
        regions.push_back({narrow(name), start, length, origin});
    }
    void discardClip(bool deleteFiles) override {
        clipDiscarded = true;
        filesDeleted = deleteFiles;
    }
    bool buildsOverview() override { return overview; }
    void feedOverview(const float*, int32 count) override { overviewFrames += count; }
    bool takeOverviewProgress(double&, double&) override { return false; }

    void beginMacro() override { macroOpen = true; }
    void commitMacro() override {
        macroOpen = false;
        undoEntries++;
    }
    void dropMacro() override { macroOpen = false; }
    double getEventStart(MEvent* event) override { return events.at(event).start; }
    void setEventStart(MEvent* event, double start) override {
        Event& e = events.at(event);
        const double length = e.end - e.start;
        e.start = start;
        e.end = start + length;
    }
    double getEventEnd(MEvent* event) override { return events.at(event).end; }
    void setEventEnd(MEvent* event, double end) override {
        Event& e = events.at(event);
        e.end = std::max(e.start, end);
    }
    double getEventOffset(MEvent* event) override { return events.at(event).offset; }
    void setEventOffset(MEvent* event, double offset) override { events.at(event).offset = offset; }
    void setEventName(MEvent* event, const char16* name) override { events.at(event).name = narrow(name); }
    MEvent* createEvent() override {
        auto* event = new StackedTestEvent;
        event->addRef();
        events[event] = Event{};
        order.push_back(event);
        return event;
    }
    void insertEvent(MEvent* event) override { events.at(event).inserted = true; }
    void removeEvent(MEvent* event) override { events.at(event).inserted = false; }
    void setEditLock(MEvent* event, bool locked) override { events.at(event).locked = locked; }
    int32 nextPriority() override { return priority++; }
    void setLane(MEvent* event, int32 lane) override { events.at(event).lane = lane; }
    bool beginLanes(double, double, int32& base) override {
        base = baseLane;
        lane = baseLane;
        return lanesOpen = true;
    }
    int32 nextLane() override { return ++lane; }
    void endLanes() override { lanesOpen = false; }
    void replaceUnder(double from, double to, const std::vector<MEvent*>&) override { replaced = {from, to}; }
    void selectEvent(MEvent* event) override { selected = event; }

    bool isCycleOn() override { return cycle; }
    double getLeftLocator() override { return left; }
    double getRightLocator() override { return right; }
    int32 getRecordMode() override { return mode; }
    double getPosition() override { return toProjectTime(transportTime); }
    double getTransportTime() override { return transportTime; }
    double toProjectTime(double seconds) override {
        if (!cycle || seconds <= right) return seconds;
        return left + std::fmod(seconds - left, right - left);
    }
    double getProjectTimeOffset() override { return 0.0; }

    // The transport ran to seconds and the channel wrote what it captured up to there.
    void runTo(double seconds, double takeStart, double lead) {
        transportTime = seconds;
        frames = int64(std::llround((seconds - takeStart + lead) * kRate));
    }

    std::map<MEvent*, Event> events;
    std::vector<MEvent*> order;
    std::vector<Region> regions;
    bool recordable = true;
    bool contextOpen = false;
    bool stopping = false;
    bool clipMade = false;
    bool takeAttached = false;
    bool clipDiscarded = false;
    bool filesDeleted = false;
    bool overview = false;
    bool macroOpen = false;
    bool lanesOpen = false;
    int32 undoEntries = 0;
    int32 overviewFrames = 0;
    int32 priority = 1;
    int32 baseLane = 0;
    int32 lane = 0;
    int64 frames = 0;
    double clipOrigin = -1.0;
    double transportTime = 0.0;
    std::pair<double, double> replaced{-1.0, -1.0};
    MEvent* selected = nullptr;
    bool cycle = false;
    double left = 0.0;
    double right = 0.0;
    int32 mode = kKeepHistory;
};

class MTakeRecorderTest : public testing::Test {
protected:
    void SetUp() override {
        recorder.setHost(&host);
        take = new PAudioSegment(nullptr);
    }
    void TearDown() override { take->release(); }

    // A take that starts at start (transport seconds) with lead seconds of pre-record.
    void begin(double start, double lead) {
        take->setStart(start);
        take->setOffset(lead);
        host.transportTime = start;
        ASSERT_TRUE(recorder.startRecording(take));
        ASSERT_TRUE(recorder.shiftRecording(lead));
    }
    void idleAt(double seconds) {
        host.runTo(seconds, take->getStart(), take->getOffset());
        recorder.recordRelocated();
    }
    void stopAt(double seconds) {
        host.runTo(seconds, take->getStart(), take->getOffset());
        take->setEnd(seconds);
        ASSERT_TRUE(recorder.finishRecording(take));
    }

    FakeHost host;
    MTakeRecorder recorder;
    PAudioSegment* take = nullptr;
};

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
        FakeHost fresh;
        MTakeRecorder empty;
        empty.setHost(&fresh);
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
    EXPECT_EQ(host.overviewFrames, 8);
    take->setEnd(1.0);
    recorder.finishRecording(take);
    EXPECT_TRUE(recorder.recordedAudio(samples, 8));
    EXPECT_EQ(host.overviewFrames, 8);
}

// Cycle from 4 s to 8 s; the take starts at 2 s with 0.5 s of pre-record, passes the right
// locator twice and stops 1 s into its third pass (13 s of transport time).
class MTakeRecorderCycleTest : public MTakeRecorderTest {
protected:
    void runCycle(int32 mode) {
        host.cycle = true;
        host.left = 4.0;
        host.right = 8.0;
        host.mode = mode;
        begin(2.0, 0.5);
        idleAt(7.9);
        idleAt(8.2); // first wrap
        idleAt(11.9);
        idleAt(12.3); // second wrap
        stopAt(13.0);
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
    EXPECT_EQ(regionNames(), (std::vector<std::string>{"Take 1", "Take 2", "Take 3 (incomplete)"}));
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
        FakeHost fresh;
        MTakeRecorder passes;
        passes.setHost(&fresh);
        fresh.cycle = true;
        fresh.left = 4.0;
        fresh.right = 8.0;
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
    host.cycle = true;
    host.left = 4.0;
    host.right = 8.0;
    host.mode = MTakeRecordHost::kReplace;
    begin(5.0, 0.5);
    idleAt(7.9);
    idleAt(8.2);
    idleAt(11.9);
    idleAt(12.3);
    stopAt(13.0);

    const auto placed = host.placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].name, "Take 2");
    EXPECT_DOUBLE_EQ(placed[0].start, 4.0);
    EXPECT_DOUBLE_EQ(placed[0].end, 8.0);
    // The file begins at 4.5 s: the first pass fills 0.5 s to 3.5 s of it, the second 3.5 s
    // to 7.5 s. The pre-record does not pull the event back onto the first pass.
    EXPECT_DOUBLE_EQ(placed[0].offset, 3.5);
    EXPECT_EQ(regionNames(), (std::vector<std::string>{"Take 1", "Take 2", "Take 3 (incomplete)"}));
    EXPECT_FALSE(host.lanesOpen);
    // The other events under the recorded range are cut away.
    EXPECT_DOUBLE_EQ(host.replaced.first, 5.0);
}

} // namespace
