// Lanes for a recording and the replace edit that clears a track under it.
#include "sequencer/model/project/mlanerecordhandler.h"

#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mlanenode.h"
#include "tests/support/stackedtestevent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Gives the tests one list node with a context on it, fills the node with events on chosen lanes,
// and then either searches a lane for a recording or clears a range under it. The search gives a
// base lane one above the highest lane overlapping the range, and nextLane() counts on from there.
// The replace edit puts its changes into a macro, and comparing the event spans before and after
// shows both its effect and its undo.
class LaneFixture : public testing::Test {
protected:
    void SetUp() override {
        node = new MListNode(u"Audio");
        context = new MContext(nullptr, node);
    }
    void TearDown() override {
        context->release();
        node->release();
    }

    // The node keeps the event, so callers use the returned pointer without releasing it.
    StackedTestEvent* add(double start, double length, int32 lane = 0) {
        auto* event = new StackedTestEvent(start, MEvent::kStackByPriority, 0, lane);
        event->setLength(length);
        MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked);
        accessor->insert(event);
        accessor->release();
        return event;
    }

    // The start and end of every event, in start order.
    std::vector<std::pair<double, double>> spans() {
        std::vector<std::pair<double, double>> out;
        MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked);
        for (accessor->first(); MEvent* e = accessor->next();)
            out.push_back({e->getStart(), e->getStart() + e->getLength()});
        accessor->release();
        std::sort(out.begin(), out.end());
        return out;
    }

    MListNode* node = nullptr;
    MContext* context = nullptr;
};

TEST_F(LaneFixture, theBaseLaneLiesAboveTheEventsOverTheRange) {
    // From 2 to 12 the events on lanes 0 and 2 both count, so the base is 3. A start at 5.9999999
    // overlaps the event ending at 6 by only 1e-7, within the tolerance, and gives 0. The last
    // case has a known end before its start and finds nothing, while the same numbers with an open
    // end reach the event on lane 6 and give 7.
    struct Case {
        double from, to;
        bool endKnown;
        int32 base;
    } cases[] = {{0.0, 1.0, true, 0},
                 {2.0, 3.0, true, 1},
                 {2.0, 12.0, true, 3},
                 {20.0, 30.0, true, 0},
                 {5.9999999, 9.0, true, 0},
                 {15.0, 16.0, true, 0},
                 // Without a known end everything up to thirty days counts, whatever the end says.
                 {3.0, 0.0, false, 7},
                 {30.0, 31.0, false, 7},
                 {3.0, 0.0, true, 0}};
    add(2.0, 4.0, 0);
    add(10.0, 1.0, 2);
    // Being recorded: takes no lane.
    add(14.0, 4.0, 5)->setFlag(MEvent::kRecording, true);
    // Starts just before the open end.
    add(MLaneRecordHandler::kOpenRecordEnd - 10.0, 5.0, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << (c.endKnown ? "" : " open"));
        auto* lanes = new MLaneRecordHandler;
        lanes->findRecordLane(context, c.from, c.endKnown, c.to);
        EXPECT_EQ(lanes->getBaseLane(), c.base);
        EXPECT_EQ(lanes->getCurrentLane(), c.base);
        // Each call moves on by one, so the first take after the base lane goes to base + 1.
        EXPECT_EQ(lanes->nextLane(), c.base + 1);
        EXPECT_EQ(lanes->nextLane(), c.base + 2);
        lanes->release();
    }
}

TEST_F(LaneFixture, aRecordingOverTwoLanesGoesToTheThirdAndTouchingIsNoOverlap) {
    add(0.0, 4.0, 0);
    add(1.0, 4.0, 1);
    // Touches the range within the tolerance only.
    add(8.0 - 0.5e-6, 2.0, 4);
    auto* lanes = new MLaneRecordHandler;
    lanes->findRecordLane(context, 2.0, true, 8.0);
    EXPECT_EQ(lanes->getBaseLane(), 2);
    EXPECT_EQ(lanes->nextLane(), 3);
    EXPECT_EQ(lanes->nextLane(), 4);
    // A new search starts afresh; without a context or node both lanes are 0.
    lanes->findRecordLane(nullptr, 2.0, true, 8.0);
    EXPECT_EQ(lanes->getBaseLane(), 0);
    EXPECT_EQ(lanes->getCurrentLane(), 0);
    EXPECT_TRUE(lanes->isTypeOf("MLaneRecordHandler"));
    lanes->release();
}

TEST_F(LaneFixture, aStoredLaneAtTheTopOfTheRangeGivesABoundedLane) {
    // One above this lane does not fit into an int32. The result has to be limited to kMaxLanes
    // without the sum wrapping to a negative lane.
    add(0.0, 10.0, std::numeric_limits<int32>::max());
    auto* lanes = new MLaneRecordHandler;
    lanes->findRecordLane(context, 2.0, true, 8.0);
    EXPECT_EQ(lanes->getBaseLane(), MLaneNode::kMaxLanes);
    EXPECT_EQ(lanes->nextLane(), MLaneNode::kMaxLanes + 1);
    lanes->release();
}

TEST_F(LaneFixture, theReplaceEditCutsAwayWhatLiesUnderTheRangeAndIsUndoneWithItsMacro) {
    add(0.0, 3.0);  // reaches into the range
    add(4.0, 1.0);  // inside it
    add(5.5, 4.0);  // reaches out of it
    add(1.0, 10.0); // spans the whole range
    // Covers exactly the range to be cleared, as a new recording would. It is spared only because
    // it is passed in the list of events to keep.
    MEvent* keep = add(2.0, 6.0);
    add(12.0, 1.0); // outside
    const auto before = spans();

    auto* macro = new MMacroCommand;
    EXPECT_GT(replaceTrackRange(context, node, 2.0, 8.0, {keep}, macro), 0);
    const auto after = spans();
    // 0 to 3 is cut at 2, 4 to 5 goes away, and 5.5 to 9.5 begins at 8. The event from 1 to 11 is
    // split into 1 to 2 and 8 to 11. One event lost and one gained by the split leave six.
    const std::vector<std::pair<double, double>> expected = {{0.0, 2.0}, {1.0, 2.0},  {2.0, 8.0},
                                                             {8.0, 9.5}, {8.0, 11.0}, {12.0, 13.0}};
    ASSERT_EQ(after.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(after[i].first, expected[i].first);
        EXPECT_DOUBLE_EQ(after[i].second, expected[i].second);
    }

    // The edits took effect as they were added to the macro, so it can be undone without having
    // been executed here.
    ASSERT_TRUE(MCommand::unexecute(macro));
    EXPECT_EQ(spans(), before);
    macro->release();
}

} // namespace
