// The folder edit handler: range operations passed to the child tracks of a collapsed folder
// (nested folders too, locked tracks skipped, the walk stopping at the first failure), moving and
// sizing a data block's covered events (inward mode too), removing and muting a block, copying a
// folder's range and pasting it (tracks found by kind and name, made when missing, index mode),
// the folder map with its cache, and undo and redo of every edit restoring the stored tree.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/project/mfolderdatatrack.h"
#include "sequencer/model/project/mfolderhandler.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mtrackkinds.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/support/model/folderproject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using foldertest::blockAt;
using foldertest::blocksOf;
using foldertest::FolderBlock;
using foldertest::FolderProject;

namespace {

// A handler whose range operations all fail.
class FolderFailingHandler : public MEventHandler {
public:
    // Counts the call and records nothing in the builder, so a test can tell from the counter
    // alone whether the walk got here.
    bool splitRange(MCommandBuilder*, MContext*, double, double, bool, bool, MAccessor*) override {
        ++calls;
        return false;
    }
    // Grows for as long as the program runs, so a test has to set it to 0 before it counts.
    int32 calls = 0;
};
// One static instance serves every FolderFailingTrack, which makes the counter common to all of
// them.
FolderFailingHandler folderFailingHandler;

// A track whose edits fail.
class FolderFailingTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(FolderFailingTrack, MTrackEvent)
    using MTrackEvent::MTrackEvent;
    // The folder's walk asks each child for its handler, so this override is enough to make the
    // walk meet a failing operation in the middle of the folder.
    MEventHandler* getHandler() const override { return &folderFailingHandler; }
};

// The events of a track as (start, end) in seconds, in node order.
std::vector<std::pair<double, double>> spansOf(MTrackEvent* track) {
    // The end is computed as start plus length and the tests compare it exactly. That works
    // because their times are whole or half seconds, which a double holds without rounding; a time
    // such as 0.1 could break the equality.
    std::vector<std::pair<double, double>> spans;
    MDataNode* node = track->getDataNode();
    for (int32 index = 0; index < node->getEventCount(); ++index) {
        MEvent* event = node->getEventAt(index);
        spans.emplace_back(event->getStart(), event->getStart() + event->getLength());
    }
    return spans;
}

using Spans = std::vector<std::pair<double, double>>;

// A kind that makes plain tracks for the test events, for pastes that need new tracks.
class FolderTestEventKind : public MTrackKind {
public:
    // The made track is called "Made", yet the paste test expects "One" and "Two". The name
    // therefore has to come from the pasted transfer and not from this factory.
    MTrackEvent* create(FObject*, MRoot* root) override { return foldertest::makePlainTrack(root, u"Made"); }
    // A null key or an object that is no CmObject is refused before its type is asked for.
    bool accepts(FObject* key, MRoot*) override {
        CmObject* object = key ? castToCmObject(key) : nullptr;
        return object && object->isTypeOf("AttributeTestEvent");
    }
};

// Keeps the kind registered only while a test runs, so it can't affect track lookups in other
// tests. The tests declare it before the project; locals are destroyed in reverse order, so the
// project goes first and the kind is still registered until then.
struct FolderTestKindScope {
    FolderTestKindScope() : kind(new FolderTestEventKind) { MTrackEvent::registerTrackKind(kind); }
    ~FolderTestKindScope() { TrackKinds::remove(kind); }
    FolderTestEventKind* kind;
};

// A folder project with a collapsed folder "Band" [One, Inner [Two]] and a track outside it.
struct FolderEditProject : FolderProject {
    FolderEditProject() {
        band = folder(u"Band");
        one = track(u"One", band);
        inner = folder(u"Inner", band);
        two = track(u"Two", inner);
        outside = track(u"Outside");
        // The folder is collapsed after its children are in place, since range operations pass to
        // the children of a collapsed folder only.
        band->setExpanded(false, true);
        // Tracks store the project's length: a fixed one keeps the trees comparable.
        root->setLength(60.0);
    }
    GActionProcessor* history() const { return root->getActionProcessor(); }
    // The whole track list as one string, so a comparison also notices changes in tracks that the
    // edit should not have touched.
    std::string model() const { return storedForm(list); }
    // Undoes and redoes the last edit twice, comparing the stored tree each time.
    void expectUndoRounds(const std::string& before, const std::string& after) {
        // The second round undoes a state that redo produced, not the commit, which shows up
        // commands that restore correctly just once.
        for (int32 round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // A fatal assertion returns from this helper only; the calling test carries on.
            ASSERT_TRUE(history()->undo());
            // Comparing inside EXPECT_TRUE keeps a failure message short, where EXPECT_EQ would
            // print both stored trees.
            EXPECT_TRUE(model() == before) << "undo gives the stored tree back";
            ASSERT_TRUE(history()->redo());
            EXPECT_TRUE(model() == after) << "redo gives the edited tree";
        }
    }

    // Plain pointers, set by the constructor and not released by this struct. The contexts and
    // data tracks that the tests fetch are different: each test releases those itself.
    MFolderTrack* band = nullptr;
    MTrackEvent* one = nullptr;
    MFolderTrack* inner = nullptr;
    MTrackEvent* two = nullptr;
    MTrackEvent* outside = nullptr;
};

} // namespace

TEST(FolderHandler, aFolderAndItsDataTrackAnswerTheFolderHandlers) {
    FolderEditProject p;
    EXPECT_EQ(p.band->getHandler(), MFolderEventHandler::forFolders());
    auto* data = p.dataTrack(p.band);
    EXPECT_EQ(data->getHandler(), MFolderEventHandler::forDataTracks());
    MFolderEventHandler* handler = MFolderEventHandler::forFolders();
    auto* block = new MFolderDataEvent;
    EXPECT_TRUE(handler->ownsEventClass(block));
    EXPECT_TRUE(handler->canOpenContent(block));
    EXPECT_FALSE(handler->ownsEventClass(p.one));
    EXPECT_FALSE(handler->canSplit(block));
    // With no track and no events to copy from, the call has to return false and must not use the
    // null arguments.
    EXPECT_FALSE(handler->copyEvents(p.root, nullptr, nullptr, 0, false));
    block->release();
    data->release();
}

TEST(FolderHandler, rangeOperationsReachEveryChildTrackOfACollapsedFolderOnly) {
    // "result" is what splitRange returns. It is true in the locked case as well: skipping a
    // locked child doesn't count as a failure, so the walk goes on to Two.
    struct Case {
        const char* name;
        bool expanded;
        bool lockOne;
        bool result;
        Spans one;
        Spans two;
    };
    const Case cases[] = {
        {"an expanded folder does nothing", true, false, false, {{0, 4}}, {{1, 5}}},
        {"a collapsed folder splits every child, nested ones too",
         false,
         false,
         true,
         {{0, 2}, {2, 4}},
         {{1, 2}, {2, 5}}},
        {"a locked child is left alone", false, true, true, {{0, 4}}, {{1, 2}, {2, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderEditProject p;
        p.event(p.one, 0.0, 4.0);
        p.event(p.two, 1.0, 4.0);
        // This event also lies across the split position 2.0, so it would be cut in two if the
        // operation ever left the folder.
        p.event(p.outside, 0.0, 4.0);
        p.band->setExpanded(c.expanded, true);
        if (c.lockOne) p.one->setPermanentLock(true);
        // Taken after the folding and locking, so the split is the only difference between the two
        // stored forms.
        const std::string before = p.model();
        MContext* context = p.contextOf(p.band);
        MCommandBuilder builder(p.root);
        // Splitting at 2.0 turns One's [0, 4] into [0, 2] and [2, 4], and Two's [1, 5] into [1, 2]
        // and [2, 5]. Two sits in the nested folder, so the walk has to go through Inner to reach
        // it.
        EXPECT_EQ(p.band->getHandler()->splitRange(&builder, context, 2.0, 0.0, false, false), c.result);
        context->release();
        if (!builder.isEmpty()) {
            ASSERT_TRUE(builder.commit(u"Split"));
        }
        EXPECT_EQ(spansOf(p.one), c.one);
        EXPECT_EQ(spansOf(p.two), c.two);
        EXPECT_EQ(spansOf(p.outside), (Spans{{0, 4}}));
        // The expanded case makes no edit, so there is nothing of this test for an undo to take
        // back.
        if (c.result) p.expectUndoRounds(before, p.model());
    }
}

TEST(FolderHandler, theWalkStopsAtTheFirstChildWhoseOperationFails) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    MTrackEvent* first = p.track(u"First", folder);
    auto* failing = new FolderFailingTrack(nullptr, nullptr);
    // The node order is the order of the walk, so the failing track has to be added between First
    // and Last: one child is then done before the failure and one is still to come.
    ASSERT_TRUE(folder->getDataNode()->addEvent(failing));
    MTrackEvent* last = p.track(u"Last", folder);
    p.event(first, 0.0, 4.0);
    p.event(last, 0.0, 4.0);
    folder->setExpanded(false, true);
    MContext* context = p.contextOf(folder);
    MCommandBuilder builder(p.root);
    // The handler is shared and static, so calls from an earlier test or a repeated run would
    // otherwise be counted too.
    folderFailingHandler.calls = 0;
    EXPECT_FALSE(folder->getHandler()->splitRange(&builder, context, 2.0, 0.0, false, false));
    EXPECT_EQ(folderFailingHandler.calls, 1);
    // A failed walk doesn't clear the builder. The split of First is still recorded and takes
    // effect on commit, so a caller that wants all or nothing must check the result before it
    // commits.
    ASSERT_TRUE(builder.commit(u"Split"));
    EXPECT_EQ(spansOf(first), (Spans{{0, 2}, {2, 4}}));
    EXPECT_EQ(spansOf(last), (Spans{{0, 4}})) << "the walk stopped before it";
    context->release();
}

TEST(FolderHandler, cutAndInsertTimeCrossTheFolderAndUndoToTheStoredTree) {
    struct Case {
        const char* name;
        bool insert;
        Spans one;
        Spans two;
    };
    const Case cases[] = {
        {"cut time", false, {{0, 1}, {2, 3}}, {{4, 5}}},
        {"insert time", true, {{0, 1}, {5, 6}}, {{7, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderEditProject p;
        p.event(p.one, 0.0, 1.0);
        p.event(p.one, 4.0, 1.0);
        p.event(p.two, 6.0, 1.0);
        const std::string before = p.model();
        MContext* context = p.contextOf(p.band);
        MCommandBuilder builder(p.root);
        MEventHandler* handler = p.band->getHandler();
        // The two calls state their span differently. MRange(2.0, 3.0) is start and end, so
        // inserting moves later events by 1: 4 becomes 5 and 6 becomes 7. In cutTime the second
        // 2.0 is a length, so 4 becomes 2 and 6 becomes 4. The event at [0, 1] ends before the
        // position and stays in both.
        if (c.insert)
            EXPECT_TRUE(handler->insertTime(&builder, context, MRange(2.0, 3.0), false, false));
        else
            EXPECT_TRUE(handler->cutTime(&builder, context, 2.0, 2.0, false, false));
        context->release();
        ASSERT_TRUE(builder.commit(c.insert ? u"Insert Time" : u"Cut Time"));
        EXPECT_EQ(spansOf(p.one), c.one);
        EXPECT_EQ(spansOf(p.two), c.two);
        p.expectUndoRounds(before, p.model());
    }
}

TEST(FolderHandler, movingABlockEdgeEditsItsCoveredEventsInwardOrByTheShift) {
    struct Case {
        const char* name;
        // The flags choose the edge and the mode. kMoveSize alone sizes the start, adding kMoveEnd
        // sizes the end, and adding kMoveAlternative turns the inward mode off.
        int32 flags;
        // The new position of the edge that the flags choose, not a distance. With kMoveEnd, 2.5
        // is where the block should end: One's end goes from 3 to 2.5 and Two's from 4 to 2.5,
        // while both starts stay.
        double to;
        Spans one;
        Spans two;
    };
    // One [0, 3] and Two [2, 4] make one block [0, 4].
    const Case cases[] = {
        {"sizing the start inward takes only events starting before it",
         MEventHandler::kMoveSize,
         1.0,
         {{1, 3}},
         {{2, 4}}},
        {"sizing the end inward takes only events ending after it",
         MEventHandler::kMoveSize | MEventHandler::kMoveEnd,
         2.5,
         {{0, 2.5}},
         {{2, 2.5}}},
        {"sizing the start outward stops at the limit of the events at the edge",
         MEventHandler::kMoveSize,
         -1.0,
         {{0, 3}},
         {{2, 4}}},
        {"without inward mode the events at the edge shift",
         MEventHandler::kMoveSize | MEventHandler::kMoveAlternative,
         1.0,
         {{1, 3}},
         {{2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderEditProject p;
        p.event(p.one, 0.0, 3.0);
        p.event(p.two, 2.0, 2.0);
        auto* data = p.dataTrack(p.band);
        // The cases rest on the two overlapping events forming a single block over [0, 4], so that
        // is checked before the edge is moved.
        ASSERT_EQ(blocksOf(data), (std::vector<FolderBlock>{{0, 4, 2}}));
        const std::string before = p.model();
        MContext* folderContext = p.contextOf(p.band);
        // The data track's context is built on top of the folder's context. The test holds a
        // reference to both and releases the inner one first.
        auto* context = new MContext(folderContext, data);
        MCommandBuilder builder(p.root);
        // The result is true even when the move is held at the limit. Moving the start to -1.0
        // leaves One at [0, 3], because its start is already 0, so a true result doesn't prove
        // that something changed.
        EXPECT_TRUE(data->getHandler()->moveEventTo(c.flags, blockAt(data, 0), context, &builder, c.to));
        if (!builder.isEmpty()) {
            ASSERT_TRUE(builder.commit(u"Size"));
        }
        EXPECT_EQ(spansOf(p.one), c.one);
        EXPECT_EQ(spansOf(p.two), c.two);
        // In the limited case the tree stays the same, and an undo round would then have no edit
        // from this case to work on.
        if (p.model() != before) p.expectUndoRounds(before, p.model());
        // A plain event is no block: nothing.
        MCommandBuilder other(p.root);
        EXPECT_FALSE(data->getHandler()->moveEventTo(c.flags, p.one, context, &other, c.to));
        EXPECT_TRUE(other.isEmpty());
        context->release();
        folderContext->release();
        data->release();
    }
}

TEST(FolderHandler, removingAndMutingABlockActOnItsCoveredEventsButNotOnLockedTracks) {
    for (bool lockTwo : {false, true}) {
        SCOPED_TRACE(lockTwo ? "Two locked" : "none locked");
        FolderEditProject p;
        AttributeTestEvent* first = p.event(p.one, 0.0, 3.0);
        p.event(p.two, 2.0, 2.0);
        if (lockTwo) p.two->setPermanentLock(true);
        auto* data = p.dataTrack(p.band);
        MContext* folderContext = p.contextOf(p.band);
        auto* context = new MContext(folderContext, data);
        MFolderDataEvent* block = blockAt(data, 0);
        ASSERT_NE(block, nullptr);
        // "first" is an ordinary event on One, and the test never selects it itself. The answer
        // turns to true only because the block that covers it is selected.
        EXPECT_FALSE(data->getHandler()->selectsEvent(p.band, first, nullptr));
        block->setSelected(true);
        EXPECT_TRUE(data->getHandler()->selectsEvent(p.band, first, nullptr)) << "selected through the block";

        const std::string before = p.model();
        {
            MCommandBuilder builder(p.root);
            EXPECT_TRUE(data->getHandler()->muteEvent(&builder, context, block, true));
            ASSERT_TRUE(builder.commit(u"Mute"));
        }
        EXPECT_TRUE(first->isMuted());
        // Two's event keeps its state when its track is locked, although the same block covers it
        // and muteEvent still returns true.
        EXPECT_EQ(p.two->getDataNode()->getEventAt(0)->isMuted(), !lockTwo);
        const std::string muted = p.model();
        // The rounds end on the redone, muted state, which is why "muted" can serve as the
        // starting point for the removal below.
        p.expectUndoRounds(before, muted);
        {
            MCommandBuilder builder(p.root);
            // The block is the pointer fetched before the mute. It has to outlive that commit and
            // its undo and redo rounds, because it is used again here without a new lookup.
            data->getHandler()->removeEvent(&builder, context, block);
            ASSERT_TRUE(builder.commit(u"Delete"));
        }
        EXPECT_EQ(p.one->getDataNode()->getEventCount(), 0);
        EXPECT_EQ(p.two->getDataNode()->getEventCount(), lockTwo ? 1 : 0);
        p.expectUndoRounds(muted, p.model());
        context->release();
        folderContext->release();
        data->release();
    }
}

TEST(FolderHandler, copyingAFolderRangeGivesOneTransferPerChildTrack) {
    FolderEditProject p;
    p.event(p.one, 0.0, 1.0);
    p.event(p.one, 5.0, 1.0);
    MContext* context = p.contextOf(p.band);
    // The range [0, 2] takes in One's event at [0, 1] but not the one at [5, 6], hence the single
    // event expected in the first transfer.
    MTransferTrack* copy = p.band->getHandler()->copyRange(context, 0.0, 2.0, 0, 0, nullptr);
    // The cast gives another pointer to the same object and no new reference, so one release
    // through "copy" covers both.
    MTransferFolder* folder = castToMTransferFolder(copy);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->countChildren(), 2);
    MTransferTrack* first = castToMTransferTrack(folder->getChildren().at(0));
    MTransferFolder* nested = castToMTransferFolder(folder->getChildren().at(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(first->countEvents(), 1);
    EXPECT_EQ(first->getSourceIndex(), 0);
    // The source index is the child's place within its own folder: One is 0 and Inner is 1.
    // Pasting in index mode relies on it.
    EXPECT_EQ(nested->getSourceIndex(), 1);
    EXPECT_EQ(nested->countChildren(), 1) << "an empty child still gets its transfer";
    copy->release();
    // A folder without children copies nothing.
    MFolderTrack* empty = p.folder(u"Empty");
    MContext* emptyContext = p.contextOf(empty);
    EXPECT_EQ(empty->getHandler()->copyRange(emptyContext, 0.0, 2.0, 0, 0, nullptr), nullptr);
    emptyContext->release();
    context->release();
}

TEST(FolderHandler, pastingAFolderFindsTracksByKindAndNameAndMakesTheMissingOnes) {
    // Without a registered kind that accepts the test events, the paste would have nothing to make
    // the new tracks with.
    FolderTestKindScope kind;
    struct Case {
        const char* name;
        int32 flags;
        bool destinationHasFolderFirst;
        int32 children;
        Spans onOne;
    };
    const Case cases[] = {
        {"into an empty folder: tracks and a folder are made", 0, false, 2, {}},
        {"a folder in the way: the plain track is found by class and name, the folder takes the nested one",
         0,
         true,
         2,
         {{10, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderEditProject p;
        p.event(p.one, 0.0, 1.0);
        p.event(p.two, 0.5, 1.0);
        MContext* context = p.contextOf(p.band);
        MTransferTrack* copy = p.band->getHandler()->copyRange(context, 0.0, 2.0, 0, 0, nullptr);
        context->release();
        ASSERT_NE(copy, nullptr);

        MFolderTrack* target = p.folder(u"Target");
        MTrackEvent* one = nullptr;
        MFolderTrack* sub = nullptr;
        if (c.destinationHasFolderFirst) {
            // Sub takes index 0, where One was in the source, so a lookup by position would send
            // One's events to a folder. Its name also differs from "Inner", so the nested transfer
            // finds it as a folder and not by name.
            sub = p.folder(u"Sub", target);
            one = p.track(u"One", target);
        }
        const std::string before = p.model();
        MContext* targetContext = p.contextOf(target);
        MCommandBuilder builder(p.root);
        // The copied range starts at 0 and the target range at 10, so each event moves by 10:
        // One's [0, 1] lands on [10, 11] and Two's [0.5, 1.5] on [10.5, 11.5].
        EXPECT_TRUE(target->getHandler()->pasteEvents(&builder, targetContext, copy, MRange(10.0, 12.0),
                                                      MEventHandler::kPasteContainer | c.flags, 0, nullptr));
        ASSERT_TRUE(builder.commit(u"Paste"));
        targetContext->release();
        MDataNode* children = target->getDataNode();
        // Both cases end with two children. In the first both were made by the paste; in the
        // second both were there before, so a third would mean that a lookup had missed.
        ASSERT_EQ(children->getEventCount(), c.children);
        if (one) {
            EXPECT_EQ(spansOf(one), c.onOne);
            // The nested transfer lands in the folder, which makes the track it lacks.
            ASSERT_EQ(sub->getDataNode()->getEventCount(), 1);
            auto* made = static_cast<MTrackEvent*>(sub->getDataNode()->getEventAt(0));
            EXPECT_EQ(String(made->getName()), String(u"Two"));
            EXPECT_EQ(spansOf(made), (Spans{{10.5, 11.5}}));
        } else {
            auto* made = static_cast<MTrackEvent*>(children->getEventAt(0));
            EXPECT_EQ(String(made->getName()), String(u"One"));
            EXPECT_EQ(spansOf(made), (Spans{{10, 11}}));
            MFolderTrack* folder = nullptr;
            MEvent* second = children->getEventAt(1);
            // The type is checked before the static cast, so a wrong child fails the assertion
            // below and isn't used as a folder.
            if (second && second->isTypeOf("MFolderTrack")) folder = static_cast<MFolderTrack*>(second);
            ASSERT_NE(folder, nullptr);
            EXPECT_EQ(String(folder->getName()), String(u"Inner"));
            ASSERT_EQ(folder->getDataNode()->getEventCount(), 1);
            EXPECT_EQ(String(folder->getDataNode()->getEventAt(0)->getName()), String(u"Two"));
        }
        p.expectUndoRounds(before, p.model());
        copy->release();
    }
}

TEST(FolderHandler, inIndexModeTransfersGoToTheChildAtTheirSourceIndex) {
    FolderProject p;
    MFolderTrack* source = p.folder(u"Source");
    p.event(p.track(u"A", source), 0.0, 1.0);
    p.event(p.track(u"B", source), 0.0, 1.0);
    MContext* context = p.contextOf(source);
    // The one copy is pasted in both cases, so a paste must leave the transfer's events and source
    // indexes as they were.
    MTransferTrack* copy = source->getHandler()->copyRange(context, 0.0, 2.0, 0, 0, nullptr);
    context->release();
    ASSERT_NE(copy, nullptr);
    struct Case {
        const char* name;
        int32 targets;
        std::vector<int32> counts;
    };
    const Case cases[] = {
        {"one transfer per child by index", 2, {1, 1}},
        {"a missing index lands on the first track of the kind, which takes both", 1, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MFolderTrack* target = p.folder(u"Target");
        std::vector<MTrackEvent*> tracks;
        // The targets are all called "T", so no name matches A or B and only the index can decide
        // where a transfer goes. With one target, A goes to index 0; B's index 1 doesn't exist, so
        // it falls back to that same track, which ends up with 2 events.
        for (int32 i = 0; i < c.targets; ++i) tracks.push_back(p.track(u"T", target));
        MContext* targetContext = p.contextOf(target);
        MCommandBuilder builder(p.root);
        EXPECT_TRUE(target->getHandler()->pasteEvents(
            &builder, targetContext, copy, MRange(0.0, 2.0),
            MEventHandler::kPasteContainer | MFolderEventHandler::kPasteByIndex, 0, nullptr));
        ASSERT_TRUE(builder.commit(u"Paste"));
        targetContext->release();
        for (size_t i = 0; i < tracks.size(); ++i)
            EXPECT_EQ(tracks[i]->getDataNode()->getEventCount(), c.counts[i]) << i;
    }
    copy->release();
    // Anything but a transfer folder is refused.
    MFolderTrack* target = p.folder(u"Plain");
    MContext* targetContext = p.contextOf(target);
    MCommandBuilder builder(p.root);
    MTransferTrack plain;
    // The object lives on the stack. The extra reference keeps a matched addRef and release during
    // the call from bringing its count to zero and deleting it.
    plain.addRef();
    EXPECT_FALSE(
        target->getHandler()->pasteEvents(&builder, targetContext, &plain, MRange(0.0, 1.0), 0, 0, nullptr));
    EXPECT_TRUE(builder.isEmpty());
    targetContext->release();
}

TEST(FolderHandler, pastingOntoADataTrackSelectsThePastedBlockAfterTheRebuild) {
    FolderTestKindScope kind;
    FolderEditProject p;
    p.event(p.one, 0.0, 1.0);
    MContext* context = p.contextOf(p.band);
    MTransferTrack* copy = p.band->getHandler()->copyRange(context, 0.0, 1.0, 0, 0, nullptr);
    context->release();
    ASSERT_NE(copy, nullptr);
    auto* data = p.dataTrack(p.band);
    MContext* folderContext = p.contextOf(p.band);
    auto* dataContext = new MContext(folderContext, data);
    MCommandBuilder builder(p.root);
    // The paste goes to the data track's handler, but the events land on the folder's child track.
    // The data track shows them only as a block.
    EXPECT_TRUE(data->getHandler()->pasteEvents(&builder, dataContext, copy, MRange(4.0, 5.0),
                                                MEventHandler::kPasteContainer, 0, nullptr));
    ASSERT_TRUE(builder.commit(u"Paste"));
    // The blocks are made again from the children's events here, so the pasted block's selection
    // has to come through this step. The blocks are looked up afterwards, as pointers from before
    // a rebuild may no longer be valid.
    data->rebuild(true);
    ASSERT_EQ(blocksOf(data), (std::vector<FolderBlock>{{0, 1, 1}, {4, 5, 1}}));
    EXPECT_FALSE(blockAt(data, 0)->isSelected());
    EXPECT_TRUE(blockAt(data, 1)->isSelected());
    dataContext->release();
    folderContext->release();
    data->release();
    copy->release();
}

TEST(FolderHandler, copyingSelectedBlocksShiftsEachByItsDistanceFromThePosition) {
    FolderEditProject p;
    p.event(p.one, 1.0, 1.0);
    p.event(p.one, 4.0, 1.0);
    auto* data = p.dataTrack(p.band);
    // The gap between [1, 2] and [4, 5] keeps the events in separate blocks, which the copy needs
    // in order to have two to merge.
    ASSERT_EQ(blocksOf(data).size(), 2u);
    CmArray selection;
    for (int32 i = 0; i < 2; ++i) {
        blockAt(data, i)->setSelected(true);
        selection.add(blockAt(data, i));
    }
    MContext* folderContext = p.contextOf(p.band);
    auto* context = new MContext(folderContext, data);
    // The times in the transfer count from the position 1.0: the block at 1 starts at 0 and the
    // block at 4 starts at 3. Both come from One, so their events share one transfer and keep
    // their distance of 3.
    MTransferTrack* copy = MFolderEventHandler::copyDataBlocks(1.0, context, &selection, 0, 0, nullptr);
    MTransferFolder* folder = castToMTransferFolder(copy);
    ASSERT_NE(folder, nullptr);
    MTransferTrack* first = castToMTransferTrack(folder->getChildren().at(0));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->countEvents(), 2) << "the second block merged into the first";
    std::vector<double> starts;
    for (int32 i = 0; i < first->countEvents(); ++i)
        starts.push_back(static_cast<MEvent*>(first->getEvents().at(i))->getStart());
    EXPECT_EQ(starts, (std::vector<double>{0.0, 3.0}));
    copy->release();
    context->release();
    folderContext->release();
    data->release();
}

TEST(FolderHandler, theFolderMapMakesEachMissingFolderOnceThroughItsCache) {
    FolderProject p;
    MFolderTrack* source = p.folder(u"Source");
    MFolderTrack* group = p.folder(u"Group", source);
    MTrackEvent* first = p.track(u"First", group);
    MTrackEvent* second = p.track(u"Second", group);
    MFolderTrack* destination = p.folder(u"Destination");
    auto* data = p.dataTrack(destination);
    CmArray cache;
    // The array owns its entries and frees them when it goes. It is declared before the builder
    // and so is destroyed after it.
    cache.setOwnership(CmContainer::kOwning);
    bool modified = false;
    MCommandBuilder builder(p.root);
    // First lies in Group below the source, so that path is rebuilt under the destination: a
    // folder for Group and a track for First. Both are only recorded in the builder and remembered
    // in the cache until the commit.
    MContext* one = MFolderEventHandler::mapDestination(data, source, first, &builder, cache, modified);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(modified);
    EXPECT_EQ(cache.count(), 2) << "the folder and the track";
    // Cleared so that the second call has to set it itself. That call finds Group in the cache but
    // still makes a track for Second, which takes the count from 2 to 3.
    modified = false;
    MContext* two = MFolderEventHandler::mapDestination(data, source, second, &builder, cache, modified);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(modified);
    EXPECT_EQ(cache.count(), 3) << "the folder came from the cache";
    // The new track lies outside Group, so there is no path from the source to rebuild and the
    // result is null.
    EXPECT_EQ(
        MFolderEventHandler::mapDestination(data, group, p.track(u"Elsewhere"), &builder, cache, modified),
        nullptr);
    // Taken after the track "Elsewhere" was added, since that one isn't part of the commit and is
    // still there after the undo.
    const std::string before = storedForm(p.list);
    ASSERT_TRUE(builder.commit(u"Drop"));
    // A single child shows that both calls used the same folder. Without the cache the second call
    // would not see the first one's folder, which isn't in the tree before the commit.
    ASSERT_EQ(destination->getDataNode()->getEventCount(), 1);
    auto* made = static_cast<MFolderTrack*>(destination->getDataNode()->getEventAt(0));
    EXPECT_EQ(String(made->getName()), String(u"Group"));
    ASSERT_EQ(made->getDataNode()->getEventCount(), 2);
    EXPECT_EQ(String(made->getDataNode()->getEventAt(0)->getName()), String(u"First"));
    EXPECT_EQ(String(made->getDataNode()->getEventAt(1)->getName()), String(u"Second"));
    // The returned context points at the very track that the commit inserts, not at a copy, so a
    // caller can record further edits on it before committing.
    EXPECT_EQ(one->getObject(), made->getDataNode()->getEventAt(0));
    one->release();
    two->release();
    // One undo takes back the folder and both tracks, because they were committed together through
    // one builder.
    ASSERT_TRUE(p.root->getActionProcessor()->undo());
    EXPECT_TRUE(storedForm(p.list) == before);
    data->release();
}
