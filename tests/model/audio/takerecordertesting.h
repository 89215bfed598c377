// What the take recorder tests share: the project as the recorder sees it (events kept by
// position in seconds, the clip as a frame count, the macro as a list, a transport whose cycle
// wraps its transport time) and a fixture with a recorder on it.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/audio/mtakerecorder.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/stackedtestevent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace takerecordertesting {

constexpr double kRate = 48000.0;

// A take through two wraps of a cycle from 4 s to 8 s with 0.5 s of pre-record: the transport
// times it is idled at (it passes the right locator twice) and its stop, 1 s into its third pass
// (13 s of transport time); the regions it leaves on its clip.
constexpr double kCycleLeft = 4.0;
constexpr double kCycleRight = 8.0;
constexpr double kCycleLead = 0.5;
constexpr double kCycleIdleTimes[] = {7.9, 8.2, 11.9, 12.3};
constexpr double kCycleStop = 13.0;
inline std::vector<std::string> cycleRegionNames() {
    return {"Take 1", "Take 2", "Take 3 (incomplete)"};
}

inline std::string narrow(const char16* text) {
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
        if (liveOverview) liveOverview->release();
    }
    int64 fedFrames() const { return liveOverview ? liveOverview->fed : 0; }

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
    void rangeChanged(double from, double to) override { changedRanges.push_back({from, to}); }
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
    bool buildsOverview() override {
        if (overview && !liveOverview) liveOverview = new FakeLiveOverview;
        return overview;
    }
    PClipLiveOverview* fetchOverview() override {
        if (liveOverview) liveOverview->addRef();
        return liveOverview;
    }
    // The frames fed since the last call, in seconds of the file.
    bool takeOverviewProgress(double& from, double& to) override {
        int64 first = 0, end = 0;
        if (!liveOverview || !liveOverview->getNewRange(first, end)) return false;
        from = double(first) / kRate;
        to = double(end) / kRate;
        return true;
    }
    void finishOverview() override {
        if (liveOverview) liveOverview->finish();
    }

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
    FakeLiveOverview* liveOverview = nullptr;
    int32 priority = 1;
    int32 baseLane = 0;
    int32 lane = 0;
    int64 frames = 0;
    double clipOrigin = -1.0;
    double transportTime = 0.0;
    std::pair<double, double> replaced{-1.0, -1.0};
    std::vector<std::pair<double, double>> changedRanges;
    MEvent* selected = nullptr;
    bool cycle = false;
    double left = 0.0;
    double right = 0.0;
    int32 mode = kKeepHistory;
};

// A recorder on a host of its own, for the cases of a table.
struct FreshTakeRecorder {
    FreshTakeRecorder() { recorder.setHost(&host); }
    FakeHost host;
    MTakeRecorder recorder;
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

} // namespace takerecordertesting
