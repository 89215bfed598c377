// The folder data lane: how child events merge into blocks, which tracks take part, the muted
// state, the show-data modes with expanding and collapsing, the wait for a recording to end (the
// transport on a test clock), the selection kept by content key and by the paste range, tempo
// changes, the covered events and the link between folder and data track.
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/edit/meditcandidatelist.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/project/mfolderdatatrack.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mtrackkinds.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/support/model/faketransportclock.h"
#include "tests/support/model/folderproject.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using foldertest::blockAt;
using foldertest::blocksOf;
using foldertest::FolderBlock;
using foldertest::FolderProject;

namespace {

// Keeps the show-data mode for the life of the object; the default after.
struct FolderShowDataScope {
    explicit FolderShowDataScope(int32 mode) { MFolderDataTrack::setShowDataMode(mode); }
    // Ending the scope is a mode change like any other and not a silent reset: data tracks of open
    // projects are rebuilt by it, which one of the tests below uses. The mode that was set before
    // the scope is not remembered.
    ~FolderShowDataScope() { MFolderDataTrack::setShowDataMode(MFolderDataTrack::kAlwaysShowData); }
};

// Holds the test's reference to a data track.
struct HeldDataTrack {
    // Takes over the reference it is given and adds none. Copying is ruled out because two holders
    // would release the same reference twice. In the tests it is declared after the project, so
    // the data track goes before the project does.
    explicit HeldDataTrack(MFolderDataTrack* data) : data(data) {}
    ~HeldDataTrack() { data->release(); }
    HeldDataTrack(const HeldDataTrack&) = delete;
    HeldDataTrack& operator=(const HeldDataTrack&) = delete;
    MFolderDataTrack* operator->() const { return data; }
    MFolderDataTrack* data;
};

// Messages that were posted are delivered only by this call, which lets a test look at the state
// before and after delivery. Without a messenger it does nothing.
void dispatchFolderMessages() {
    if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
}

} // namespace

TEST(FolderDataTrack, childEventsMergeIntoBlocksByTheirOverlap) {
    using Spans = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        Spans first;
        Spans second;
        std::vector<FolderBlock> blocks;
    };
    // Spans are a start and a length, blocks a start, an end and an event count: {3.9, 4.1}
    // becomes {3.9, 8, 1}. That event overlaps 0..4 by 0.1, less than both the 3.9 between the
    // starts and the 4 between the ends, so it opens a block. For 0..2 and 1..3 the overlap and
    // both differences are 1, so they join. An event inside another joins regardless: 2..2.5
    // overlaps 0..10 by just 0.5.
    const Case cases[] = {
        {"events that merely touch give two blocks", {{0, 1}}, {{1, 1}}, {{0, 1, 1}, {1, 2, 1}}},
        {"a large overlap joins", {{0, 2}}, {{1, 2}}, {{0, 3, 2}}},
        {"an overlap below both edge differences opens a new block",
         {{0, 4}},
         {{3.9, 4.1}},
         {{0, 4, 1}, {3.9, 8, 1}}},
        {"an event inside another joins however small", {{0, 10}}, {{2, 0.5}}, {{0, 10, 2}}},
        {"an event bridging two blocks merges them", {{0, 2}, {3, 2}}, {{1, 3}}, {{0, 5, 3}}},
        {"events of one track apart stay apart", {{0, 1}, {5, 1}}, {}, {{0, 1, 1}, {5, 6, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderProject p;
        MFolderTrack* folder = p.folder(u"Folder");
        MTrackEvent* one = p.track(u"One", folder);
        // The second track sits in a nested folder: its events take part all the same.
        MTrackEvent* two = p.track(u"Two", p.folder(u"Inner", folder));
        for (auto [start, length] : c.first) p.event(one, start, length);
        for (auto [start, length] : c.second) p.event(two, start, length);
        // The data track is made after the events, so its first build already sees them and no
        // rebuild has to be asked for.
        HeldDataTrack data(p.dataTrack(folder));
        EXPECT_EQ(blocksOf(data.data), c.blocks);
        EXPECT_EQ(folder->getDataTrack(), data.data);
    }
}

TEST(FolderDataTrack, hiddenTracksTempoTracksAndMarkersContributeNothing) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    // The three events lie apart, at 0, 3 and 5, so one that was wrongly taken in would show up as
    // a block of its own.
    p.event(p.track(u"Shown", folder), 0.0, 1.0);
    MTrackEvent* hidden = p.track(u"Hidden", folder);
    hidden->setHidden(true);
    p.event(hidden, 3.0, 1.0);
    MTrackEvent* timing = p.track(u"Timing", folder);
    // The track is an ordinary one; this flag alone is what keeps its event out of the blocks.
    timing->setTrackFlags(MTrackEvent::kNoTrackNumber);
    p.event(timing, 5.0, 1.0);
    HeldDataTrack data(p.dataTrack(folder));
    EXPECT_EQ(blocksOf(data.data), (std::vector<FolderBlock>{{0, 1, 1}}));
}

TEST(FolderDataTrack, aBlockIsMutedWhenMostOfItsEventsAre) {
    struct Case {
        int32 muted;
        int32 plain;
        bool expect;
    };
    // More than half is needed: two of three mute the block, one of two does not.
    const Case cases[] = {{2, 1, true}, {1, 1, false}, {0, 2, false}, {1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.muted << " muted, " << c.plain << " not");
        FolderProject p;
        MFolderTrack* folder = p.folder(u"Folder");
        MTrackEvent* track = p.track(u"One", folder);
        std::vector<AttributeTestEvent*> events;
        // The events share the same span, so they form a single block and the muted state of block
        // 0 speaks for them together.
        for (int32 i = 0; i < c.muted + c.plain; ++i) events.push_back(p.event(track, 0.0, 2.0));
        for (int32 i = 0; i < c.muted; ++i) events[size_t(i)]->setFlag(MEvent::kMuted, true);
        HeldDataTrack data(p.dataTrack(folder));
        ASSERT_NE(blockAt(data.data, 0), nullptr);
        EXPECT_EQ(blockAt(data.data, 0)->isMuted(), c.expect);
        // The quick rebuild follows a change of the events' mute.
        for (AttributeTestEvent* event : events) event->setFlag(MEvent::kMuted, !event->isMuted());
        // The spans are unchanged, so the quick form is enough: it brings the muted state up to
        // date. With two muted and one plain, the flip leaves one muted of three and the block is
        // no longer muted; a tie stays a tie and unmuted.
        data->rebuild(false);
        EXPECT_EQ(blockAt(data.data, 0)->isMuted(), c.plain > c.muted);
    }
}

TEST(FolderDataTrack, theShowDataModesAndCollapsingTheFolder) {
    struct Case {
        const char* name;
        int32 mode;
        bool shownExpanded;
        bool shownCollapsed;
    };
    const Case cases[] = {
        {"always", MFolderDataTrack::kAlwaysShowData, true, true},
        {"never", MFolderDataTrack::kNeverShowData, false, false},
        {"hidden while expanded", MFolderDataTrack::kHideDataWhenExpanded, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderShowDataScope mode(c.mode);
        FolderProject p;
        // The folder's changes reach its data track by way of the root, so the root must not hold
        // updates back in this test.
        p.root->setUpdatesSuspended(false);
        MFolderTrack* folder = p.folder(u"Folder");
        p.event(p.track(u"One", folder), 0.0, 1.0);
        HeldDataTrack data(p.dataTrack(folder));
        EXPECT_EQ(data->isDataShown(), c.shownExpanded);
        // Data that is not shown means an empty data node, not blocks that are merely hidden.
        EXPECT_EQ(data->getDataNode()->getEventCount(), c.shownExpanded ? 1 : 0);
        // The folder tells its data track of the child list's change as the root delivers it.
        folder->setExpanded(false, false);
        // The expanded state changes at once, but the blocks follow when the change is delivered.
        // For "hidden while expanded" the count goes 0, 1, 0 through the two changes; for the
        // other modes it does not move.
        foldertest::deliverFolderChanges();
        EXPECT_EQ(data->getDataNode()->getEventCount(), c.shownCollapsed ? 1 : 0);
        folder->setExpanded(true, false);
        foldertest::deliverFolderChanges();
        EXPECT_EQ(data->getDataNode()->getEventCount(), c.shownExpanded ? 1 : 0);
    }
}

TEST(FolderDataTrack, aChangedModeRebuildsTheFoldersOfEveryOpenProject) {
    // The project list is a process-wide instance. The test installs its own, so that a mode
    // change walks a list holding just this root, and puts the earlier one back at the end.
    MProject* previous = MProject::instance();
    auto* projects = new MProject;
    MProject::setInstance(projects);
    FolderProject p;
    projects->addProject(p.root);
    MFolderTrack* folder = p.folder(u"Folder");
    p.event(p.track(u"One", folder), 0.0, 1.0);
    HeldDataTrack data(p.dataTrack(folder));
    {
        // Creating the scope is the only trigger: no rebuild is called, so the empty node shows
        // that the mode change found the folder through the project list.
        FolderShowDataScope never(MFolderDataTrack::kNeverShowData);
        EXPECT_EQ(data->getDataNode()->getEventCount(), 0);
    }
    EXPECT_EQ(data->getDataNode()->getEventCount(), 1);
    // The root is taken off the list before the list is released and before the folder project,
    // which goes at the end of the test, lets go of it.
    projects->removeProject(p.root);
    MProject::setInstance(previous);
    projects->release();
}

TEST(FolderDataTrack, aRecordingChildKeepsTheBlocksUntilTheTransportTellsItStopped) {
    // Declared before the transport, which keeps a pointer to it, so the clock is still there when
    // the transport is destroyed.
    FakeTransportClock clock;
    auto transport = std::make_unique<TGTransport>();
    transport->setClockSource(&clock);
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    MTrackEvent* track = p.track(u"One", folder);
    p.event(track, 0.0, 1.0);
    HeldDataTrack data(p.dataTrack(folder));
    ASSERT_EQ(blocksOf(data.data), (std::vector<FolderBlock>{{0, 1, 1}}));

    ASSERT_TRUE(transport->recordOn(0.0));
    AttributeTestEvent* take = p.event(track, 2.0, 1.0);
    // The wait is started by a rebuild that meets an event with this flag. Recording on the
    // transport alone does not start it.
    take->setFlag(MEvent::kRecording, true);
    data->rebuild(true);
    EXPECT_TRUE(data->isWaiting());
    EXPECT_EQ(blocksOf(data.data), (std::vector<FolderBlock>{{0, 1, 1}})) << "the old blocks stay";
    // While the data track waits, its blocks may be out of date, so they refuse to be edited until
    // the rebuild that ends the wait.
    EXPECT_FALSE(blockAt(data.data, 0)->canEdit());
    data->rebuild(true);
    EXPECT_EQ(blocksOf(data.data), (std::vector<FolderBlock>{{0, 1, 1}}))
        << "a wait is not ended by a rebuild";
    dispatchFolderMessages();
    EXPECT_TRUE(data->isWaiting()) << "nothing told it yet";

    // Cleared before the transport stops: a rebuild that still met a recording event would go back
    // to waiting instead of making the new block.
    take->setFlag(MEvent::kRecording, false);
    ASSERT_TRUE(transport->recordOff(1.0));
    EXPECT_EQ(blocksOf(data.data), (std::vector<FolderBlock>{{0, 1, 1}})) << "the rebuild is posted";
    dispatchFolderMessages();
    EXPECT_FALSE(data->isWaiting());
    EXPECT_EQ(blocksOf(data.data), (std::vector<FolderBlock>{{0, 1, 1}, {2, 3, 1}}));
    EXPECT_TRUE(blockAt(data.data, 0)->canEdit());
    // No longer listening: the next recording leaves the data track alone.
    ASSERT_TRUE(transport->recordOn(2.0));
    ASSERT_TRUE(transport->recordOff(3.0));
    dispatchFolderMessages();
    EXPECT_EQ(blocksOf(data.data).size(), 2u);
}

TEST(FolderDataTrack, aRebuildKeepsTheSelectionByContentKeyOrByThePasteRange) {
    struct Case {
        const char* name;
        bool selectFirst;
        bool changeFirst;
        bool pasteRange;
        std::vector<bool> selected;
    };
    // The key is made from the events and not from the span. In the second case an event at
    // 0.5..0.7 falls inside the block 0..1, which keeps its edges but now holds two events, so the
    // selection is not carried over.
    const Case cases[] = {
        {"the same events keep their block selected", true, false, false, {true, false}},
        {"a block over other events is not selected", true, true, false, {false, false}},
        {"the paste range selects the block it matches", false, false, true, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderProject p;
        MFolderTrack* folder = p.folder(u"Folder");
        MTrackEvent* track = p.track(u"One", folder);
        p.event(track, 0.0, 1.0);
        p.event(track, 4.0, 2.0);
        HeldDataTrack data(p.dataTrack(folder));
        if (c.selectFirst) blockAt(data.data, 0)->setSelected(true);
        if (c.changeFirst) p.event(track, 0.5, 0.2);
        // The range misses the block 4..6 by 0.00001 at each end, so edges are compared with a
        // tolerance and not for equality.
        if (c.pasteRange) data->setSelectionRange(4.00001, 5.99999);
        data->rebuild(true);
        // The rebuild may replace the blocks, so each one is fetched anew and no pointer from
        // before it is used.
        for (size_t i = 0; i < c.selected.size(); ++i)
            EXPECT_EQ(blockAt(data.data, int32(i))->isSelected(), c.selected[i]) << i;
        double start = 0, end = 0;
        EXPECT_FALSE(data->getSelectionRange(start, end)) << "the range is used once";
    }
}

TEST(FolderDataTrack, aTempoChangeRebuildsOnlyDataTracksWithMusicalContent) {
    for (bool musical : {false, true}) {
        SCOPED_TRACE(musical ? "musical" : "linear");
        FolderProject p;
        p.root->setUpdatesSuspended(false);
        MFolderTrack* folder = p.folder(u"Folder");
        MTrackEvent* track = p.track(u"One", folder);
        if (musical) {
            TTimeDomain bars;
            // The time domain is set before the data track is made, because the flag checked below
            // is worked out when the blocks are built.
            bars.setMusical(p.root->getTempoTrack(), p.root->getSignatureTrack());
            track->getDataNode()->setTimeDomain(bars);
        }
        p.event(track, 0.0, 480.0);
        HeldDataTrack data(p.dataTrack(folder));
        EXPECT_EQ((data->getTrackFlags() & MFolderDataTrack::kMusicalContent) != 0, musical);
        // Adding an event does not rebuild the blocks by itself: in the linear run the count stays
        // at 1. The second block of the musical run thus comes from the tempo notification that
        // follows.
        p.event(track, 4800.0, 480.0);
        folder->notify(p.root->getTempoTrackEvent(), 1);
        EXPECT_EQ(blocksOf(data.data).size(), musical ? 2u : 1u);
    }
}

TEST(FolderDataTrack, aBlockCoversTheEventsThatLieWithinItsEdges) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    MTrackEvent* track = p.track(u"One", folder);
    p.event(track, 0.0, 4.0);
    p.event(track, 1.0, 1.0);
    HeldDataTrack data(p.dataTrack(folder));
    MFolderDataEvent* block = blockAt(data.data, 0);
    ASSERT_NE(block, nullptr);
    // Added after the build and without a rebuild, so the block still spans 0..4 while the tracks
    // already hold four events. collectCandidates reads the tracks and not the list stored in the
    // block.
    p.event(track, 3.99995, 0.00004);
    p.event(track, 3.5, 1.0);
    struct Case {
        const char* name;
        double start;
        double length;
        int32 covered;
    };
    // An event counts when both its edges lie within the block. Over 0..4 that holds for 0..4,
    // 1..2 and 3.99995..3.99999, but not for 3.5..4.5. Over 0.5..2.5 only 1..2 is left. A block
    // starting at 1.00005 still takes the event at 1, since 0.00005 is within the tolerance.
    // Finding nothing is no failure: the call still answers true with an empty list.
    const Case cases[] = {
        {"the whole block, an end within the tolerance", 0.0, 4.0, 3},
        {"a stretch that cuts the long event", 0.5, 2.0, 1},
        {"the start within the tolerance", 1.00005, 0.99995, 1},
        {"before everything", -2.0, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block->setStart(c.start);
        block->setLength(c.length);
        MContextCandidateList list;
        EXPECT_TRUE(block->collectCandidates(list));
        EXPECT_EQ(list.totalEventCount(), c.covered);
    }
    MFolderDataEvent orphan;
    // The event lives on the stack. The extra reference keeps its count from dropping to zero, and
    // the object from being deleted, when a callee adds and releases a reference of its own.
    orphan.addRef();
    MContextCandidateList none;
    // Without a data track around it the block has no folder to search, so the call fails and its
    // name falls back to the default one.
    EXPECT_FALSE(orphan.collectCandidates(none));
    EXPECT_EQ(String(orphan.getName()), String(MFolderTrack::kDefaultName));
    EXPECT_EQ(String(block->getName()), String(u"Folder"));
    EXPECT_FALSE(block->split(nullptr, 1.0, nullptr, nullptr));
}

TEST(FolderDataTrack, theCandidatesOfABlockAreCachedAndTheWrongKindsGetNone) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    p.event(p.track(u"One", folder), 0.0, 1.0);
    HeldDataTrack data(p.dataTrack(folder));
    MFolderDataEvent* block = blockAt(data.data, 0);
    MContext* folderContext = p.contextOf(folder);
    auto* context = new MContext(folderContext, data.data);
    // Building the blocks already stored a list under this id. It is removed so that the first
    // call has to make one, and the second call must then return that same list.
    block->removeAttribute(MFolderDataEvent::kCoveredId);
    MContextCandidateList* made = MFolderDataTrack::getCandidates(context, block);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->totalEventCount(), 1);
    EXPECT_EQ(MFolderDataTrack::getCandidates(context, block), made);
    // The context has to be that of the data track and the event has to be a block. Here the
    // folder's own context is passed, and on the next line a folder track in place of a block.
    EXPECT_EQ(MFolderDataTrack::getCandidates(folderContext, block), nullptr);
    EXPECT_EQ(MFolderDataTrack::getCandidates(context, folder), nullptr);
    folderContext->release();
    context->release();
}

// A block's covered events are the edit model's grouped candidate list, one group per child
// track, so the shared list operations (flattening for an edit, edit-group mates) take them.
TEST(FolderDataTrack, aBlockKeepsItsCoveredEventsAsTheEditModelsGroupedCandidateList) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    MTrackEvent* one = p.track(u"One", folder);
    MTrackEvent* two = p.track(u"Two", folder);
    AttributeTestEvent* first = p.event(one, 0.0, 2.0);
    AttributeTestEvent* second = p.event(two, 1.0, 2.0);
    AttributeTestEvent* third = p.event(one, 1.5, 0.5);
    HeldDataTrack data(p.dataTrack(folder));
    MFolderDataEvent* block = blockAt(data.data, 0);
    ASSERT_NE(block, nullptr);
    // The list is already there after the build: nothing has asked for the block's candidates yet.
    const FIntIDAttribute* entry = block->findAttribute(MFolderDataEvent::kCoveredId);
    ASSERT_NE(entry, nullptr);
    CmObject* stored = entry->getObject();
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(stored->isTypeOf("MContextCandidateList")) << stored->getClassName();
    auto* covered = static_cast<MContextCandidateList*>(stored);
    struct Case {
        int32 group;
        MTrackEvent* track;
        std::vector<MEvent*> events;
    };
    // Groups follow the order of the child tracks, and the events within a group follow their
    // start. The third event was made after the second one but belongs to track One, so it stands
    // in group 0 behind the first.
    const Case cases[] = {{0, one, {first, third}}, {1, two, {second}}};
    ASSERT_EQ(covered->groupCount(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        ASSERT_NE(covered->contextAt(c.group), nullptr);
        EXPECT_EQ(covered->contextAt(c.group)->getObject(), c.track);
        ASSERT_EQ(covered->eventCount(c.group), int32(c.events.size()));
        for (size_t i = 0; i < c.events.size(); ++i)
            EXPECT_EQ(covered->eventAt(c.group, int32(i)), c.events[i]);
    }
    // A copy of the cached list flattens into (event, context) pairs for an edit.
    auto* copy = static_cast<MContextCandidateList*>(covered->clone());
    MEditCandidateList flat;
    // The flattening works on the clone and not on the list stored in the block, because it takes
    // the events from the groups it is given; the last check makes sure that the block's list
    // still counts three.
    flat.takeFromGroups(*copy, false);
    EXPECT_EQ(flat.count(), 3);
    EXPECT_TRUE(flat.containsEvent(second));
    copy->release();
    EXPECT_EQ(covered->totalEventCount(), 3) << "the cached list is the block's own";
}

TEST(FolderDataTrack, theLinkGoesWithTheDataTrackAndMessagesReachTheFolder) {
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    AttributeTestEvent* event = p.event(p.track(u"One", folder), 0.0, 1.0);
    // Set before the data track is made, as the data track takes over the folder's selection when
    // it starts.
    folder->setSelected(true);
    // A plain pointer and no holder, because the release itself is part of what is tested.
    auto* data = p.dataTrack(folder);
    EXPECT_TRUE(data->isSelected()) << "a data track of a selected folder starts selected";
    EXPECT_EQ(String(data->getName()), String(u"Folder"));
    EXPECT_EQ(data->duplicate(0), nullptr);
    EXPECT_TRUE(data->isFolder());
    event->setSelected(true);
    FMessage selectNone(MFolderTrack::kSelectNone);
    // The answer is 1 for a message that was handled and 0 for one that was not. The event
    // deselected here belongs to a child track, so the data track has passed the message on to the
    // folder's content.
    EXPECT_EQ(data->handleMessage(&selectNone), 1);
    EXPECT_FALSE(event->isSelected());
    FMessage other("Something Else");
    EXPECT_EQ(data->handleMessage(&other), 0);
    data->release();
    // The test had the last reference, so the folder's link does not keep the data track alive and
    // must be cleared when it goes, or the folder would be left with a dangling pointer.
    EXPECT_EQ(folder->getDataTrack(), nullptr);
}

TEST(FolderDataTrack, theFolderKindMakesFolderTracksForPastedFolderData) {
    // Has to come first: it files the folder kind that canCreateTrack and createTrack then find
    // for the event.
    ASSERT_TRUE(FolderDataPreferences::registerFolderKindAndPreference());
    FolderProject p;
    // A block without a folder serves as the key. Its type is what picks the track kind, and the
    // new folder gets the default name, as there is none to take over.
    auto* key = new MFolderDataEvent;
    ASSERT_TRUE(MTrackEvent::canCreateTrack(key, p.root));
    MTrackEvent* made = MTrackEvent::createTrack(key, p.root);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("MFolderTrack"));
    EXPECT_EQ(String(made->getName()), String(MFolderTrack::kDefaultName));
    made->release();
    key->release();
}

TEST(FolderDataTrack, theShowDataPreferenceIsFiledOnceAndSetsTheMode) {
    // The manager must be in place before the registration, which files the preference in it. The
    // test deletes it at the end.
    auto* manager = testsupport::installedManager();
    ASSERT_TRUE(FolderDataPreferences::registerFolderKindAndPreference());
    const int32 filed = testsupport::countFiled(*manager);
    // A second registration also answers true but files nothing new, so it may be called again
    // without doubling the preference.
    ASSERT_TRUE(FolderDataPreferences::registerFolderKindAndPreference());
    EXPECT_EQ(testsupport::countFiled(*manager), filed);
    GPreference* found = testsupport::filedUnderKey(*manager, FolderDataPreferences::kKey);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isTypeOf("GPreferenceValue"));
    auto* preference = static_cast<GPreferenceValue*>(found);
    EXPECT_STREQ(preference->getGroup().text8(), FolderDataPreferences::kSection);
    EXPECT_STREQ(preference->getKey().text8(), FolderDataPreferences::kKey);
    EXPECT_EQ(preference->getValue()->getTag(), FolderDataPreferences::kTag);
    EXPECT_EQ(preference->getSortKey(), String(FolderDataPreferences::kSortKey));
    ASSERT_NE(preference->getValue(), nullptr);
    ASSERT_TRUE(preference->getValue()->isTypeOf("UStringListValue"));
    auto* texts = static_cast<UStringListValue*>(preference->getValue());
    // The position of a text in the list is the mode number itself, so the order here must match
    // the order of the mode constants.
    const char16* expected[] = {u"Always Show Data", u"Never Show Data", u"Hide Data When Expanded"};
    for (int32 mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        texts->setValueWith(mode, true);
        EXPECT_EQ(String(texts->getString(mode)), String(expected[mode]));
        EXPECT_EQ(MFolderDataTrack::getShowDataMode(), mode);
    }
    MFolderDataTrack::setShowDataMode(MFolderDataTrack::kHideDataWhenExpanded);
    preference->getChangeCallback()(preference->getValue(), false);
    EXPECT_EQ(texts->getValue(), MFolderDataTrack::kHideDataWhenExpanded);
    // The mode is shared by all data tracks, so it is put back to the default for the tests that
    // run later.
    MFolderDataTrack::setShowDataMode(MFolderDataTrack::kAlwaysShowData);
    delete manager;
}

TEST(FolderDataTrack, growingAndFoldedBlocksKeepTheirReachAndMutedCountWhileMarkersStayOut) {
    using Spans = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        Spans one, two, three;
        std::vector<FolderBlock> blocks;
    };
    // The growth cases depend on the merging order. In the first, 0..1 grows to 0..10, and only
    // this new end reaches 9..10.5. In the second, 5..6 grows to 4.5..6; the event 4..5 overlaps
    // that, though it would merely touch the old start at 5. In the third, 1..4 with two events
    // and 6..7 with one both lie inside 0..8, which makes four.
    const Case cases[] = {
        {"a block grown at its end reaches an event far after its start",
         {{0, 1}},
         {{0, 10}},
         {{9, 1.5}},
         {{0, 10.5, 3}}},
        {"a block grown at its start is found from its new start",
         {{5, 1}},
         {{4.5, 1}},
         {{4, 1}},
         {{4, 6, 3}}},
        {"blocks grown at their start fold into an event around them",
         {{2, 1}},
         {{1, 3}, {6, 1}},
         {{0, 8}},
         {{0, 8, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderProject p;
        MFolderTrack* folder = p.folder(u"Folder");
        MTrackEvent* tracks[] = {p.track(u"One", folder), p.track(u"Two", folder), p.track(u"Three", folder)};
        const Spans* spans[] = {&c.one, &c.two, &c.three};
        for (int i = 0; i < 3; ++i)
            for (auto [start, length] : *spans[i]) p.event(tracks[i], start, length);
        HeldDataTrack data(p.dataTrack(folder));
        EXPECT_EQ(blocksOf(data.data), c.blocks);
    }

    // Blocks folded together by a bridging event count the muted events of both: two muted
    // events against the plain bridging one.
    {
        // The plain event 1..4 ties the muted ones at 0..2 and 3..5 together: two muted of three,
        // so the block is muted. If the fold lost the count of one block, one of three would be
        // left and the block would be plain.
        FolderProject p;
        MFolderTrack* folder = p.folder(u"Folder");
        MTrackEvent* one = p.track(u"One", folder);
        p.event(one, 0.0, 2.0)->setFlag(MEvent::kMuted, true);
        p.event(one, 3.0, 2.0)->setFlag(MEvent::kMuted, true);
        p.event(p.track(u"Two", folder), 1.0, 3.0);
        HeldDataTrack data(p.dataTrack(folder));
        ASSERT_EQ(blocksOf(data.data), (std::vector<FolderBlock>{{0, 5, 3}}));
        EXPECT_TRUE(blockAt(data.data, 0)->isMuted());
    }

    // Markers between a track's material events: each event's own class decides.
    FolderProject p;
    MFolderTrack* folder = p.folder(u"Folder");
    MTrackEvent* track = p.track(u"Track", folder);
    p.event(track, 0.0, 1.0);
    // The markers go in through a write accessor on the track's data node, which puts them into
    // the same list as the material events.
    MAccessor* writer = track->getDataNode()->newAccessor(MDataNode::kWrite);
    ASSERT_NE(writer, nullptr);
    auto* cycle = new MRangeMarkerEvent;
    cycle->setStart(0.5);
    // The marker reaches from 0.5 to 8.5. If it were counted, it would bind the three events into
    // one block.
    cycle->setLength(8.0);
    EXPECT_TRUE(writer->insert(cycle));
    auto* marker = new MMarkerEvent;
    marker->setStart(3.5);
    EXPECT_TRUE(writer->insert(marker));
    writer->release();
    // Added after the markers, so the list runs 0, 0.5, 3, 3.5, 6 with material and markers mixed.
    // Judging the whole track by its first event would let the markers in.
    p.event(track, 3.0, 1.0);
    p.event(track, 6.0, 1.0);
    HeldDataTrack data(p.dataTrack(folder));
    EXPECT_EQ(blocksOf(data.data), (std::vector<FolderBlock>{{0, 1, 1}, {3, 4, 1}, {6, 7, 1}}));
}
