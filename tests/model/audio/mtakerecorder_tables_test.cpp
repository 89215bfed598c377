// The last pass of a cycle recording: when it is kept, dropped or marked incomplete, how the
// passes are named on a lane base, and what a take cut short inside a pass leaves.
#include "sequencer/model/audio/mtakerecorder.h"

#include "tests/model/audio/takerecordertesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace takerecordertesting;

// How the take ran: the record mode, the lane base, its start and pre-record, and the transport
// time of the last frame the channel wrote (before a stop, or before the take was cut short).
struct TakeRun {
    int32 mode;
    int32 baseLane;
    double start;
    double lead;
    double stop;
    bool cutShort;
};

struct LastPassCase {
    const char* what;
    TakeRun run;
    std::vector<std::string> events; // the names of the events left, in insertion order
    double lastEnd;
    std::vector<std::string> regions;
};

// The cycle runs from 4 s to 8 s: a pass lasts 4 s, half a pass is 2 s.
TEST_F(MTakeRecorderTest, theLastPassOfACycleIsKeptDroppedOrMarkedIncomplete) {
    const int32 history = MTakeRecordHost::kKeepHistory;
    const int32 replace = MTakeRecordHost::kReplace;
    const std::vector<std::string> twoPasses = {"Take 1", "Take 2"};
    const std::vector<std::string> threePasses = {"Take 1", "Take 2", "Take 3 (incomplete)"};
    const LastPassCase cases[] = {
        {"a last pass under half the cycle is dropped",
         {history, 0, 2.0, 0.5, 13.9, false},
         {"", "Take 1", "Take 2"},
         8.0,
         threePasses},
        {"a last pass of half the cycle is kept",
         {history, 0, 2.0, 0.5, 14.0, false},
         {"", "Take 1", "Take 2", "Take 3"},
         6.0,
         threePasses},
        {"a last pass over half the cycle is kept",
         {history, 0, 2.0, 0.5, 14.5, false},
         {"", "Take 1", "Take 2", "Take 3"},
         6.5,
         threePasses},
        {"a pass ending within 0.05 s of the right locator is complete",
         {history, 0, 2.0, 0.5, 15.97, false},
         {"", "Take 1", "Take 2", "Take 3"},
         7.97,
         twoPasses},
        {"names count from the lane base; the passes' regions do not",
         {history, 2, 2.0, 0.5, 14.5, false},
         {"", "Take 3", "Take 4", "Take 5"},
         6.5,
         {"Take 1", "Take 2", "Take 5 (incomplete)"}},
        {"a short last pass of a take no longer than the cycle is kept",
         {history, 0, 5.0, 0.0, 8.7, false},
         {"Take 1", "Take 2"},
         4.7,
         {"Take 1", "Take 2 (incomplete)"}},
        {"without history the event shows a long last pass",
         {replace, 0, 5.0, 0.5, 14.5, false},
         {"Take 3"},
         6.5,
         threePasses},
        // The stop comes after a wrap before any idle saw it: the pass after the wrap is still
        // made, and the pass before keeps its own event.
        {"a stop just after a wrap no idle saw",
         {history, 0, 5.0, 0.0, 8.2, false},
         {"Take 1", "Take 2"},
         4.2,
         {"Take 1", "Take 2 (incomplete)"}},
        {"a stop just after a wrap no idle saw, without history",
         {replace, 0, 5.0, 0.0, 8.2, false},
         {"Take 2"},
         4.2,
         {"Take 1", "Take 2 (incomplete)"}},
        {"cut short just after a wrap no idle saw",
         {history, 0, 5.0, 0.0, 8.2, true},
         {"Take 1", "Take 2"},
         4.2,
         {"Take 1", "Take 2 (incomplete)"}},
        // A take cut short (the audio domain changed, the track lost its channel) keeps every
        // pass it wrote and ends at its last frame, not where the transport went on to.
        {"cut short inside a long last pass",
         {history, 0, 2.0, 0.5, 14.5, true},
         {"", "Take 1", "Take 2", "Take 3"},
         6.5,
         threePasses},
        {"cut short inside a short last pass",
         {history, 0, 2.0, 0.5, 13.0, true},
         {"", "Take 1", "Take 2"},
         8.0,
         threePasses},
        {"cut short before the first wrap", {history, 0, 5.0, 0.0, 7.0, true}, {""}, 7.0, {}},
    };
    for (const LastPassCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost project;
        MTakeRecorder passes;
        passes.setHost(&project);
        project.cycle = true;
        project.left = 4.0;
        project.right = 8.0;
        project.mode = c.run.mode;
        project.baseLane = c.run.baseLane;
        auto* recorded = new PAudioSegment(nullptr);
        recorded->setStart(c.run.start);
        recorded->setOffset(c.run.lead);
        project.transportTime = c.run.start;
        ASSERT_TRUE(passes.startRecording(recorded));
        ASSERT_TRUE(passes.shiftRecording(c.run.lead));
        // The main thread's idle every half second while the transport runs.
        for (double t = c.run.start + 0.5; t < c.run.stop; t += 0.5) {
            project.runTo(t, c.run.start, c.run.lead);
            passes.recordRelocated();
        }
        project.runTo(c.run.stop, c.run.start, c.run.lead);
        if (c.run.cutShort) {
            project.transportTime = c.run.stop + 0.5;
            ASSERT_TRUE(passes.finishRecording(nullptr));
        } else {
            recorded->setEnd(c.run.stop);
            ASSERT_TRUE(passes.finishRecording(recorded));
        }

        const auto placed = project.placed();
        std::vector<std::string> names;
        for (const auto& event : placed) names.push_back(event.name);
        EXPECT_EQ(names, c.events);
        ASSERT_FALSE(placed.empty());
        EXPECT_NEAR(placed.back().end, c.lastEnd, 1e-6);
        std::vector<std::string> regions;
        for (const auto& region : project.regions) regions.push_back(region.name);
        EXPECT_EQ(regions, c.regions);
        EXPECT_EQ(project.undoEntries, 1) << "the take is one undo entry";
        EXPECT_FALSE(project.clipDiscarded) << "the clip keeps the audio";
        EXPECT_FALSE(project.lanesOpen);
        EXPECT_FALSE(passes.isRecording());
        recorded->release();
    }
}

} // namespace
