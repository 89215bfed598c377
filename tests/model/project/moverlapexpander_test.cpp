// Overlap-to-lane expansion: the lanes events end on, what counts as an overlap, crossfades,
// edit-group partners on another track, and the whole expansion as one undo step.
#include "sequencer/model/project/moverlapexpander.h"

#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/support/model/editgroupedition.h"
#include "tests/support/model/laneproject.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Describes events by start, end and lane, places them in a project and runs the overlap expansion
// on a track through its context. Events that overlap on one lane are moved to higher ones, and
// lanes left empty are closed, so the expected lanes are numbered from 0 without gaps. The result
// is the number of lanes in use. Runs with a macro are undone and compared with the state before;
// runs without one change the content directly. Later tests add crossfades, edit-group partners
// and the command for selected tracks with its history.
struct ExpanderSpan {
    double start, end;
    int32 lane;
};

// Runs the expansion over the first track (through its context) with or without a macro.
int32 expanderRun(LaneProject& project, MMacroCommand* macro, int index = 0) {
    MEditContext* context = project.root->getNodeContext(project.content(index), true);
    EXPECT_NE(context, nullptr);
    // -1 equals no expected count, so a missing context fails the caller's check as well.
    if (!context) return -1;
    const int32 lanes = OverlapToVerticalExpander(context, macro).expand();
    context->release();
    return lanes;
}

TEST(OverlapToVerticalExpanderTest, overlappingEventsMoveUpAndEmptyLanesClose) {
    // An overlap of 2e-6 s still counts as touching, one of 3e-6 s does not. With lanes 0 and 2 in
    // use, lane 1 is empty and both events on lane 2 drop to 1. In the gap case the event on lane
    // 3 overlaps nothing, so it falls to lane 0 and one lane is left.
    struct Case {
        const char* what;
        std::vector<ExpanderSpan> events;
        std::vector<int32> lanes;
        int32 count;
    } cases[] = {
        {"A and B overlap, C stands apart", {{0, 10, 0}, {5, 15, 0}, {20, 30, 0}}, {0, 1, 0}, 2},
        {"touching", {{0, 10, 0}, {10, 20, 0}, {20, 25, 0}}, {0, 0, 0}, 1},
        {"an overlap of 2e-6 s", {{0, 10, 0}, {10 - 2e-6, 20, 0}}, {0, 0}, 1},
        {"an overlap of 3e-6 s", {{0, 10, 0}, {10 - 3e-6, 20, 0}}, {0, 1}, 2},
        {"lanes 0 and 2 only", {{0, 20, 0}, {5, 10, 2}, {12, 18, 2}}, {0, 1, 1}, 2},
        {"three over each other", {{0, 10, 0}, {1, 11, 0}, {2, 12, 0}}, {0, 1, 2}, 3},
        {"already apart", {{0, 10, 0}, {5, 15, 1}}, {0, 1}, 2},
        {"a gap above lane 0 in one cluster only", {{0, 10, 0}, {20, 30, 3}}, {0, 0}, 1},
        {"none", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways have to give the same lanes. Only the macro can take them back.
        for (bool withMacro : {false, true}) {
            SCOPED_TRACE(withMacro ? "macro" : "direct");
            LaneProject project;
            for (const ExpanderSpan& span : c.events)
                project.add(0, span.start, span.end - span.start, span.lane);
            auto* macro = withMacro ? new MMacroCommand(1) : nullptr;
            const std::vector<int32> before = project.lanesOf();
            EXPECT_EQ(expanderRun(project, macro), c.count);
            EXPECT_EQ(project.lanesOf(), c.lanes);
            if (macro) {
                ASSERT_TRUE(MCommand::unexecute(macro));
                EXPECT_EQ(project.lanesOf(), before);
                macro->release();
            }
        }
    }
}

// Stored lanes may lie anywhere: a far lane closes up in one change per event, and a lane at the
// top of the range moves without wrapping around.
TEST(OverlapToVerticalExpanderTest, farLanesCloseUpInOneChangeAndTheTopLaneDoesNotWrap) {
    const int32 top = std::numeric_limits<int32>::max();
    // The far lane goes from 100000 to 1 in a single command, not one per lane closed. In the
    // second case one above the top lane would wrap to a negative index. Two events end on new
    // lanes there, yet three commands are counted, so an intermediate move is part of the expected
    // result.
    struct Case {
        const char* what;
        std::vector<ExpanderSpan> events;
        std::vector<int32> lanes;
        int32 count;
        int32 commands;
    } cases[] = {
        {"a far lane", {{0, 10, 0}, {5, 15, 100000}}, {0, 1}, 2, 1},
        {"the top lane above an overlap", {{0, 10, 0}, {5, 15, 0}, {6, 7, top}}, {0, 1, 2}, 3, 3},
        {"the top lane alone", {{0, 10, top}}, {0}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaneProject project;
        for (const ExpanderSpan& span : c.events)
            project.add(0, span.start, span.end - span.start, span.lane);
        auto* macro = new MMacroCommand(1);
        EXPECT_EQ(expanderRun(project, macro), c.count);
        EXPECT_EQ(project.lanesOf(), c.lanes);
        EXPECT_EQ(macro->countCommands(), c.commands);
        // The macro is released without being undone, as only its number of commands matters here.
        macro->release();
    }
}

TEST(OverlapToVerticalExpanderTest, crossfadePartnersOverlapOnOneLane) {
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        LaneProject project;
        MAudioEvent* left = project.add(0, 0.0, 10.0, 0);
        // Overlaps the first event from 8 to 10, far beyond the tolerance. Only the crossfade link
        // made below can keep both on lane 0.
        MAudioEvent* right = project.add(0, 8.0, 10.0, 0);
        if (linked) MAudioEvent::linkCrossfade(left, right);
        EXPECT_EQ(expanderRun(project, nullptr), linked ? 1 : 2);
        EXPECT_EQ(project.lanesOf(), (std::vector<int32>{0, linked ? 0 : 1}));
    }
}

TEST(OverlapToVerticalExpanderTest, anEditGroupPartnerOnAnotherTrackTakesTheSameLane) {
    // Partner lanes are those of the second track, on which the expansion is not called. They
    // change only when the tracks share an edit group and edit groups are switched on; either
    // condition alone leaves them at 0.
    struct Case {
        const char* what;
        LaneProject::Placement placement;
        float edition;
        std::vector<int32> partnerLanes;
    } cases[] = {{"edit group", LaneProject::kInEditGroup, 1.f, {0, 1}},
                 {"edit groups switched off", LaneProject::kInEditGroup, 0.f, {0, 0}},
                 {"plain folder", LaneProject::kInFolder, 1.f, {0, 0}},
                 {"no folder", LaneProject::kTopLevel, 1.f, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one case, so that each case runs under its own setting.
        EditGroupEdition edition(c.edition);
        for (bool withMacro : {false, true}) {
            SCOPED_TRACE(withMacro ? "macro" : "direct");
            LaneProject project(2, c.placement);
            // Both tracks get events at the same times, which gives each event of the first track
            // a counterpart on the second.
            for (int track : {0, 1}) {
                project.add(track, 0.0, 10.0, 0);
                project.add(track, 5.0, 10.0, 0);
            }
            const std::string before[] = {modelForm(project.content(0)), modelForm(project.content(1))};
            auto* macro = withMacro ? new MMacroCommand(1) : nullptr;
            // The result counts the lanes of the first track, so it is 2 even where the partner
            // stays on one lane.
            EXPECT_EQ(expanderRun(project, macro), 2);
            EXPECT_EQ(project.lanesOf(0), (std::vector<int32>{0, 1}));
            EXPECT_EQ(project.lanesOf(1), c.partnerLanes);
            if (macro) {
                ASSERT_TRUE(MCommand::unexecute(macro));
                // Undoing the one macro has to restore both tracks, since the partner's moves are
                // recorded in it too.
                EXPECT_EQ(modelForm(project.content(0)), before[0]);
                EXPECT_EQ(modelForm(project.content(1)), before[1]);
                macro->release();
            }
        }
    }
}

TEST(OverlapToVerticalExpanderTest, expandingTheSelectedTracksIsOneUndoStep) {
    EditGroupEdition edition(1.f);
    LaneProject project(3, LaneProject::kInEditGroup);
    // The three events lie over each other between 6 and 10, so each needs a lane of its own and
    // the result is 0, 1, 2.
    for (int track : {0, 1, 2}) {
        project.add(track, 0.0, 10.0, 0);
        project.add(track, 5.0, 10.0, 0);
        project.add(track, 6.0, 10.0, 0);
    }
    // The third track is not selected, but it is an edit-group partner of the first.
    project.track(0)->setFlag(MEvent::kSelected, true);
    auto forms = [&project] {
        std::string form;
        // The separator keeps the end of one track's form apart from the start of the next, so
        // that different splits of the same text do not compare equal.
        for (int track : {0, 1, 2}) form += modelForm(project.content(track)) + "#";
        return form;
    };
    const std::string before = forms();
    ASSERT_TRUE(OverlapToVerticalExpander::expandSelectedTracks(project.root));
    const std::string after = forms();
    // If nothing had changed, the undo rounds below would pass without showing anything.
    EXPECT_NE(after, before);
    EXPECT_EQ(project.lanesOf(0), (std::vector<int32>{0, 1, 2}));
    EXPECT_EQ(project.lanesOf(2), (std::vector<int32>{0, 1, 2}));
    GActionProcessor* history = project.root->getActionProcessor();
    // One undo() has to bring back the content of all three tracks, which it can do only if the
    // expansion is a single step in the history. The second round checks that a redo leaves a step
    // that can be undone again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(history->undo());
        EXPECT_EQ(forms(), before);
        ASSERT_TRUE(history->redo());
        EXPECT_EQ(forms(), after);
    }
}

} // namespace
