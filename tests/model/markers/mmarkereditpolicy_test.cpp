// The marker tracks' edit handler: IDs given to markers on their way in, new markers, and the
// markers shifted, grown, cut or removed when time is inserted or deleted, with check mode,
// blocking position locks and markers that cannot move left alone; every edit undoes as one step.
#include "sequencer/model/markers/mmarkereditpolicy.h"

#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/meventtesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A cycle marker when length > 0, else a position marker; flags are added to the marker's own.
struct PolicyMarker {
    double start;
    double length = 0.0;
    uint32 flags = 0;
};

// A project whose track list holds one marker track, in seconds or (musical) in ticks over the
// project's tempo of 120, with a context for it.
struct PolicyProject {
    // Updates are switched on before the tree is filled. The track's time domain is chosen before
    // the contexts are made and before a marker is placed, since add() converts its seconds
    // through the context into the track's own units.
    explicit PolicyProject(bool musical = false) {
        root->setUpdatesSuspended(false);
        root->setDataNode(list);
        // The root holds the list from here on, so the reference from new is given up at once; the
        // pointer stays usable until the destructor clears the root's data node.
        list->release();
        track = new MMarkerTrackEvent(root, u"Markers");
        if (musical) track->setTimeDomain(TTimeDomain(root->getTempoTrack(), root->getSignatureTrack()));
        // The list takes over the track: nothing in this struct releases it.
        EXPECT_TRUE(list->addEvent(track));
        rootContext = new MContext(root);
        context = new MContext(rootContext, track);
    }
    ~PolicyProject() {
        // The undo history goes first, while the markers and the track its steps work on still
        // exist. Then the contexts are released, child before parent, and the root last.
        root->getActionProcessor()->clear();
        context->release();
        rootContext->release();
        root->setDataNode(nullptr);
        root->release();
    }
    MDataNode* node() const { return track->getDataNode(); }
    // The marker at m's times in project seconds.
    MMarkerEvent* add(const PolicyMarker& m, int32 id = 0) {
        // The length alone picks the class, so a cycle marker of length 0 cannot be made through
        // here.
        MMarkerEvent* marker = m.length > 0.0 ? new MRangeMarkerEvent : new MMarkerEvent;
        marker->setStart(context->secondsToLocal(m.start));
        // The length is the difference of two converted points, not a converted length. For {8, 4}
        // the points 8 s and 12 s are converted and subtracted, which stays right whatever the
        // units of the track are.
        marker->setLength(context->secondsToLocal(m.start + m.length) - marker->getStart());
        marker->setFlags(marker->getFlags() | m.flags);
        marker->setIDDirect(id);
        EXPECT_TRUE(node()->addEvent(marker));
        // The node owns the marker now; the returned pointer is borrowed and callers must not
        // release it.
        return marker;
    }
    // "start-end" of every marker in node order, in project seconds.
    std::string spans() const {
        // The node keeps its markers sorted by start, not by the order of adding: {9}, {10}, {8,
        // 4} reads "8-12 9-9 10-10". Expected texts must be written in that order. A node without
        // markers gives an empty text.
        std::string text;
        for (int32 i = 0; i < node()->getEventCount(); i++) {
            MEvent* e = node()->getEventAt(i);
            char item[64];
            // %g drops trailing zeros and rounds to six digits, so small rounding errors from the
            // trip through ticks do not show up in the compared text.
            std::snprintf(item, sizeof item, "%s%g-%g", text.empty() ? "" : " ", context->getEventStart(e),
                          context->getEventEnd(e));
            text += item;
        }
        return text;
    }
    GActionProcessor* history() const { return root->getActionProcessor(); }

    MRoot* root = new MRoot(nullptr);
    MTrackList* list = new MTrackList(u"Tracks");
    MMarkerTrackEvent* track = nullptr;
    MContext* rootContext = nullptr;
    MContext* context = nullptr;
};

MarkerEditPolicy& policy() {
    return *MarkerEditPolicy::instance();
}

enum class PolicyOp { kInsert, kDelete };

// Brings both edits to one signature. Inserting takes a range and deleting a start and a length,
// so at 10 and span 2 become MRange(10, 12) for the one and 10, 2 for the other.
bool policyRun(PolicyOp op, MCommandBuilder* builder, MContext* context, double at, double span,
               bool testOnly, bool keepLocal) {
    if (op == PolicyOp::kInsert)
        return policy().insertTime(builder, context, MRange(at, at + span), testOnly, keepLocal);
    return policy().cutTime(builder, context, at, span, testOnly, keepLocal);
}

// Each time edit: the check-mode answer, the answer, the markers after it, and the markers after
// undo (as before) and redo (as after). Under a constant tempo a musical track keeping its own
// units ends where a track in seconds does.
TEST(MarkerEditPolicy, timeEditsShiftGrowCutAndRemoveMarkersAsOneUndoStep) {
    // The two locks act differently. A position lock after the start makes an insert answer false
    // but does not keep a delete from removing the marker. A full edit lock leaves the marker
    // where it is in both edits, without making the answer false.
    constexpr uint32 kLocked = MEvent::kPositionLock;
    constexpr uint32 kFixed = MEvent::kFullEditLock;
    struct Case {
        const char* name;
        PolicyOp op;
        // The range includes its start but not its end: deleting 10 to 12 removes position markers
        // at 10 and 11, while one at 12 moves to 10. Of the cycle markers, 8-14 shrinks to 8-12,
        // 11-15 loses its first second and closes up to 10-13, 10-12 goes, and 6-8 stays.
        double at, span;
        std::vector<PolicyMarker> markers;
        // The check-mode answer and the real one are separate. With nothing to move they are false
        // and true; with a block after a first move they are true and false; an empty range gives
        // false for both.
        bool wouldChange;
        bool answer;
        const char* after;
    } cases[] = {
        {"insert: a marker at the start moves, one before stays, a cycle around it grows",
         PolicyOp::kInsert,
         10,
         2,
         {{9}, {10}, {8, 4}},
         true,
         true,
         "8-14 9-9 12-12"},
        {"insert: a cycle marker starting at the range start moves whole",
         PolicyOp::kInsert,
         10,
         2,
         {{10, 3}},
         true,
         true,
         "12-15"},
        {"insert: nothing at or after the start and no cycle around it",
         PolicyOp::kInsert,
         10,
         2,
         {{4}, {5, 5}},
         false,
         true,
         "4-4 5-10"},
        {"insert: a position-locked marker after the start blocks",
         PolicyOp::kInsert,
         10,
         2,
         {{11, 0, kLocked}},
         false,
         false,
         "11-11"},
        {"insert: the block comes after a move, which stays",
         PolicyOp::kInsert,
         10,
         2,
         {{10}, {11, 0, kLocked}},
         true,
         false,
         "11-11 12-12"},
        {"insert: a marker that cannot move is left alone",
         PolicyOp::kInsert,
         10,
         2,
         {{11, 0, kFixed}, {8, 4, kFixed}},
         false,
         true,
         "8-12 11-11"},
        {"insert: an empty range changes nothing",
         PolicyOp::kInsert,
         10,
         0,
         {{10}, {8, 4}},
         false,
         false,
         "8-12 10-10"},
        {"delete: an empty range changes nothing",
         PolicyOp::kDelete,
         10,
         0,
         {{10}, {8, 4}},
         false,
         false,
         "8-12 10-10"},
        {"delete: markers inside go, one at the end moves to the start",
         PolicyOp::kDelete,
         10,
         2,
         {{10}, {11}, {12}, {13}},
         true,
         true,
         "10-10 11-11"},
        {"delete: cycle markers are cut, closed up or removed",
         PolicyOp::kDelete,
         10,
         2,
         {{8, 6}, {11, 4}, {10, 2}, {6, 2}},
         true,
         true,
         "6-8 8-12 10-13"},
        {"delete: a cycle marker ending inside the range is cut at its start",
         PolicyOp::kDelete,
         10,
         2,
         {{8, 3}},
         true,
         true,
         "8-10"},
        {"delete: nothing at or after the start",
         PolicyOp::kDelete,
         10,
         2,
         {{4}, {5, 4}},
         false,
         true,
         "4-4 5-9"},
        {"delete: position locks do not block, markers that cannot move stay",
         PolicyOp::kDelete,
         10,
         2,
         {{11, 0, kLocked}, {13, 0, kFixed}, {9, 4, kFixed}},
         true,
         true,
         "9-13 13-13"},
    };
    // The flag serves twice: it picks the track's units and is passed on as keepLocal, so a track
    // in ticks keeps its own units during the edit.
    for (bool musical : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (musical ? ", in ticks" : ", in seconds"));
            PolicyProject p(musical);
            // Without this guard a track that failed to become musical would pass both rounds in
            // seconds.
            ASSERT_EQ(p.context->getTimeDomain().isMusical(), musical);
            for (const PolicyMarker& m : c.markers) p.add(m);
            const std::string before = p.spans();
            // Check mode gets no builder, so it has nothing to record an edit with, and the
            // markers must read the same afterwards.
            EXPECT_EQ(policyRun(c.op, nullptr, p.context, c.at, c.span, true, musical), c.wouldChange);
            EXPECT_EQ(p.spans(), before);

            MCommandBuilder builder(p.root);
            EXPECT_EQ(policyRun(c.op, &builder, p.context, c.at, c.span, false, musical), c.answer);
            // Committed even when the answer was false: in the row where a block follows a move,
            // the marker at 10 has still gone to 12, and that move must be undoable too.
            builder.commit(u"Edit");
            EXPECT_EQ(p.spans(), c.after);
            // Rows that leave the markers as they were have no change to take back, so undo is not
            // asked for.
            if (before == c.after) continue;
            // One undo has to bring back all markers of the row, however many were moved, cut or
            // removed. A failed ASSERT leaves the whole test, so later rows are then not run.
            ASSERT_TRUE(p.history()->undo());
            EXPECT_EQ(p.spans(), before);
            ASSERT_TRUE(p.history()->redo());
            EXPECT_EQ(p.spans(), c.after);
        }
}

TEST(MarkerEditPolicy, markersOnTheirWayInGetAnIdOfTheirKindUnlessTheyHaveOne) {
    PolicyProject p;
    // Position and cycle markers are numbered apart. With positions 1 and 2 and cycle 1 taken, the
    // next free IDs are 3 and 2.
    p.add({1}, 1);
    p.add({2}, 2);
    p.add({3, 1}, 1);
    struct Case {
        const char* name;
        bool cycle;
        int32 id;
        int32 expected;
    } cases[] = {
        {"a position marker without ID", false, 0, 3},
        {"a cycle marker without ID", true, 0, 2},
        {"a marker with an ID keeps it, clash or not", false, 2, 2},
        {"a cycle marker with an ID keeps it", true, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MMarkerEvent* marker = c.cycle ? new MRangeMarkerEvent : new MMarkerEvent;
        marker->setIDDirect(c.id);
        // The marker is numbered but never added to the node, so the taken IDs stay the same for
        // each row.
        EXPECT_TRUE(policy().prepareInsert(p.context, marker));
        EXPECT_EQ(marker->getID(), c.expected);
        // Placing does the same, at the given time.
        marker->setIDDirect(c.id);
        // The same object comes back without an extra reference, so the single release below is
        // enough.
        EXPECT_EQ(policy().eventForObject(p.context, marker, 42.0), marker);
        EXPECT_EQ(marker->getID(), c.expected);
        EXPECT_DOUBLE_EQ(p.context->getEventStart(marker), 42.0);
        marker->release();
    }

    // Not a marker, or not a marker track: refused, and nothing is numbered.
    auto* other = new AttributeTestEvent;
    EXPECT_FALSE(policy().prepareInsert(p.context, other));
    EXPECT_EQ(policy().eventForObject(p.context, other, 1.0), nullptr);
    EXPECT_FALSE(policy().handlesObject(other, p.context));
    other->release();
    // A context on the root alone stands for no marker track, so a real marker is refused there
    // too, as it is with a null context.
    auto* listContext = new MContext(p.root);
    auto* loose = new MMarkerEvent;
    EXPECT_FALSE(policy().prepareInsert(listContext, loose));
    EXPECT_FALSE(policy().prepareInsert(nullptr, loose));
    EXPECT_EQ(loose->getID(), 0);
    EXPECT_TRUE(policy().handlesObject(loose, p.context));
    EXPECT_TRUE(policy().ownsEventClass(loose));
    EXPECT_FALSE(policy().canSplit(loose));
    EXPECT_EQ(policy().createEvent(listContext, false), nullptr);
    loose->release();
    listContext->release();
    EXPECT_FALSE(policy().deleteOverlaps());
}

TEST(MarkerEditPolicy, aNewMarkerIsAPositionMarkerWithTheNextFreeId) {
    PolicyProject p;
    p.add({1}, 1);
    p.add({2, 1}, 2);
    // Cycle marker 2 does not count for a position marker: with position 1 taken, the new one gets
    // 2.
    MEvent* made = policy().createEvent(p.context, false);
    MMarkerEvent* marker = castToMarker(made);
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(isCycleMarker(marker));
    EXPECT_EQ(marker->getID(), 2);
    // The new marker is not in the track yet. The caller owns it, has to insert it itself, and
    // here just releases it.
    EXPECT_EQ(marker->getParentNode(), nullptr);
    EXPECT_EQ(p.node()->getEventCount(), 2);
    made->release();
    // The track hands out this same shared instance, so edits made through the track follow the
    // rules checked here.
    EXPECT_EQ(p.track->getHandler(), &policy());
}

} // namespace
