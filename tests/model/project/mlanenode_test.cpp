// Lanes: the lane node's lane count and names following the track's events, the active lane and
// its playback filter, the lane tracks' own answers, removing selected lanes as one undo step,
// and the lanes' state in the stored track.
#include "sequencer/model/project/mlanenode.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mlanetrackevent.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/ui/commands/gaction.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/support/model/laneholdingtrack.h"
#include "tests/support/model/laneproject.h"
#include "tests/support/stackedtestevent.h"
#include "tests/support/storedtree.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Builds small projects with events on numbered lanes, switches the lane node on and compares its
// lane events with the track's content. The count asked for throughout is the highest lane index
// in use plus two: one because indexes start at zero, one for a spare empty lane on top. After a
// change to the content the tests call LaneProject::deliver() before they look at the lanes again,
// because the node follows in an update pass. Later tests cover copying, removal with undo,
// message answers and a round trip through a binary archive.
std::vector<std::u16string> laneNamesOf(MLaneNode* node) {
    std::vector<std::u16string> names;
    for (int32 i = 0; i < node->getEventCount(); ++i) {
        MLaneTrackEvent* lane = node->getLane(i);
        // A null lane is listed as "?" so that it fails the name comparison instead of being
        // dereferenced.
        names.push_back(lane ? std::u16string(lane->getName()) : u"?");
    }
    return names;
}

TEST(MLaneNodeTest, switchedOnTheLanesAreOneMoreThanTheHighestLaneInUseAndNamedByNumber) {
    // The order of the events does not matter, and unused lanes below the highest are made too.
    // With {4, 1} the highest index is 4, so lanes 0 to 4 and the spare one give six names,
    // although only two lanes hold events.
    struct Case {
        std::vector<int32> used;
        std::vector<std::u16string> names;
    } cases[] = {
        {{0, 2}, {u"Lane 1", u"Lane 2", u"Lane 3", u"Lane 4"}},
        {{}, {u"Lane 1"}},
        {{0}, {u"Lane 1", u"Lane 2"}},
        {{4, 1}, {u"Lane 1", u"Lane 2", u"Lane 3", u"Lane 4", u"Lane 5", u"Lane 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        LaneProject project;
        double start = 0.0;
        // The start is raised before it is passed, so events lie at 10, 20 and so on, each 5 long.
        // None of them overlap: the lane count has to come from the stored lane indexes alone.
        for (int32 lane : c.used) project.add(0, start += 10.0, 5.0, lane);
        MLaneNode* lanes = project.lanes();
        ASSERT_NE(lanes, nullptr);
        EXPECT_EQ(lanes->getEventCount(), 0) << "lanes off: none made";
        lanes->setLanesEnabled(true);
        EXPECT_TRUE(lanes->areLanesEnabled());
        EXPECT_EQ(laneNamesOf(lanes), c.names);
        for (int32 i = 0; i < lanes->getEventCount(); ++i) {
            MLaneTrackEvent* lane = lanes->getLane(i);
            EXPECT_EQ(lane->getLaneIndex(), i);
            EXPECT_EQ(lane->getVertical(), i);
            // A lane has no content of its own. It shares the parent track's data node, which is
            // why getDataNodeTrack() has to lead from a lane to the parent and not to the lane
            // itself.
            EXPECT_EQ(lane->getDataNode(), project.content());
            EXPECT_EQ(lane->getTrack(), project.track()->getTrack());
            EXPECT_EQ(lane->getLaneParent(), project.track());
            EXPECT_EQ(getDataNodeTrack(lane), project.track());
        }
        EXPECT_EQ(getDataNodeTrack(project.track()), project.track());
    }
}

TEST(MLaneNodeTest, aStoredLaneIndexBeyondTheMostLanesMakesNoMoreLanesThanThat) {
    // The limit applies to the lanes in use, and the spare lane comes on top of it. Index
    // kMaxLanes - 1 is the last one that fits: kMaxLanes lanes in use plus one. At the highest
    // int32, adding one before limiting would overflow. A negative index counts as no lane in use,
    // which leaves the spare lane only.
    struct Case {
        int32 lane;
        int32 lanes;
    } cases[] = {{5000, MLaneNode::kMaxLanes + 1},
                 {std::numeric_limits<int32>::max(), MLaneNode::kMaxLanes + 1},
                 {MLaneNode::kMaxLanes - 1, MLaneNode::kMaxLanes + 1},
                 {-4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lane);
        LaneProject project;
        project.add(0, 0.0, 5.0, c.lane);
        // This count is bounded by kMaxLanes itself, one less than the node's event count checked
        // below, which includes the spare lane.
        EXPECT_LE(laneCountOf(project.track()), MLaneNode::kMaxLanes);
        project.lanes()->setLanesEnabled(true);
        EXPECT_EQ(project.lanes()->getEventCount(), c.lanes);
    }
}

TEST(MLaneNodeTest, theLanesFollowTheEventsAndARemovedActiveLaneLeavesNoneActive) {
    LaneProject project;
    project.add(0, 0.0, 5.0, 0);
    project.add(0, 10.0, 5.0, 1);
    // Lane 3 is the highest in use, so five lanes are made. Without this event the highest is lane
    // 1 and three remain, which takes away the lane at index 3 that is made active below.
    MEvent* top = project.add(0, 20.0, 5.0, 3);
    MLaneNode* lanes = project.lanes();
    lanes->setLanesEnabled(true);
    ASSERT_EQ(lanes->getEventCount(), 5);
    lanes->setActiveLane(lanes->getLane(3));
    EXPECT_EQ(lanes->getActiveLane(), lanes->getLane(3));
    // Delivers what is still pending, so that the next delivery answers for the removal alone.
    LaneProject::deliver();

    // The update pass brings the count down to two lanes above lane 1.
    project.content()->removeEvent(top);
    // The content no longer holds the event after its removal, so the reference left over is
    // dropped here.
    top->release();
    LaneProject::deliver();
    EXPECT_EQ(laneNamesOf(lanes), (std::vector<std::u16string>{u"Lane 1", u"Lane 2", u"Lane 3"}));
    EXPECT_EQ(lanes->getActiveLane(), nullptr);

    // A new event high up adds lanes at once with the next pass.
    project.add(0, 30.0, 5.0, 5);
    LaneProject::deliver();
    // Lane 5 is now the highest: six lanes up to it and the spare one make seven.
    EXPECT_EQ(lanes->getEventCount(), 7);

    // Switched off, the lanes stay as they are and none is active.
    lanes->setActiveLane(lanes->getLane(2));
    lanes->setLanesEnabled(false);
    EXPECT_EQ(lanes->getActiveLane(), nullptr);
    EXPECT_EQ(lanes->getEventCount(), 7);
    project.add(0, 40.0, 5.0, 9);
    LaneProject::deliver();
    // With lanes on, the event on lane 9 would have raised the count to eleven.
    EXPECT_EQ(lanes->getEventCount(), 7);
}

TEST(MLaneNodeTest, onlyTheActiveLanePlaysOfItsTracksEvents) {
    LaneProject project;
    for (int32 lane = 0; lane < 4; ++lane) project.add(0, 10.0 * lane, 5.0, lane);
    MLaneNode* lanes = project.lanes();
    lanes->setLanesEnabled(true);
    // Lanes being on is not enough for a filter: without an active lane there is none, and callers
    // have to expect null.
    EXPECT_EQ(lanes->getActiveLaneFilter(), nullptr);
    lanes->setActiveLane(lanes->getLane(2));
    MEventFilter* filter = lanes->getActiveLaneFilter();
    ASSERT_NE(filter, nullptr);
    // Events elsewhere pass whatever their lane.
    auto* other = new StackedTestEvent(0.0, MEvent::kStackByPriority, 0, 0);
    EXPECT_TRUE(filter->accepts(other));
    other->release();
    std::vector<bool> passes;
    MAccessor* accessor = project.content()->newAccessor(MAccessor::kUnlocked);
    // The loop ends when next() returns null. The events come in start order, so position i in the
    // result stands for lane i.
    for (accessor->first(); MEvent* event = accessor->next();) passes.push_back(filter->accepts(event));
    accessor->release();
    EXPECT_EQ(passes, (std::vector<bool>{false, false, true, false}));
    // At most one lane is active.
    lanes->setActiveLane(lanes->getLane(1));
    int32 active = 0;
    for (int32 i = 0; i < lanes->getEventCount(); ++i) active += lanes->getLane(i)->isActive() ? 1 : 0;
    EXPECT_EQ(active, 1);
}

TEST(MLaneNodeTest, aLaneShowsItsOwnEventsAndIsNoTrackOfItsOwn) {
    LaneProject project;
    project.add(0, 0.0, 5.0, 0);
    project.add(0, 10.0, 5.0, 1);
    project.add(0, 20.0, 5.0, 1);
    MLaneNode* lanes = project.lanes();
    lanes->setLanesEnabled(true);
    MLaneTrackEvent* lane = lanes->getLane(1);
    ASSERT_NE(lane, nullptr);
    std::vector<double> starts;
    // The lane's accessor walks the shared content but gives only the events on its own index, so
    // the event at 0.0 on lane 0 is left out.
    MAccessor* accessor = lane->newAccessor(MAccessor::kUnlocked);
    for (accessor->first(); MEvent* event = accessor->next();) starts.push_back(event->getStart());
    accessor->release();
    EXPECT_EQ(starts, (std::vector<double>{10.0, 20.0}));
    // The lane reports no content events although its accessor has just given two, since they
    // belong to the parent track.
    EXPECT_EQ(lane->countContentEvents(), 0);
    EXPECT_TRUE(lane->isReadOnly());
    EXPECT_TRUE(lane->isLaneTrack());
    EXPECT_FALSE(project.track()->isLaneTrack());
    EXPECT_TRUE(lane->getTrackFlags() & MTrackEvent::kNoTrackNumber);
    EXPECT_FALSE(lane->canMove());
    EXPECT_FALSE(lane->canSize());
    EXPECT_TRUE(lane->isTypeOf("MLaneTrackEvent"));
    EXPECT_TRUE(lane->isTypeOf("MTrackEvent"));
    EXPECT_TRUE(lanes->isTypeOf("MLaneNode"));
    EXPECT_TRUE(lanes->isTypeOf("MTrackList"));
    // With false as second argument only the exact class counts, not a base class.
    EXPECT_FALSE(lanes->isTypeOf("MTrackList", false));
    // The node answers to its own type name but returns the track list's class object. Code that
    // compares class objects therefore takes it for a plain track list.
    EXPECT_EQ(lanes->getMetaClass(), &MTrackList::metaClass);
    // The parent's lock is the lane's.
    EXPECT_FALSE(lane->isLocked());
    project.track()->setPermanentLock(true);
    EXPECT_TRUE(lane->isLocked());
    project.track()->setPermanentLock(false);
    // Only a whole-track copy gives anything: the parent's (for a plain track, none).
    for (int32 mode : {0, 2, 3}) EXPECT_EQ(lane->duplicate(mode), nullptr) << mode;
    EXPECT_EQ(lane->duplicate(MLaneTrackEvent::kCopyTrack), nullptr);
    // A copy keeps index, name and filter.
    auto* twin = static_cast<MLaneTrackEvent*>(lane->clone());
    EXPECT_EQ(twin->getLaneIndex(), 1);
    EXPECT_EQ(std::u16string(twin->getName()), u"Lane 2");
    EXPECT_TRUE(twin->getLaneFilter()->accepts(lanes->getLane(1)));
    twin->release();
}

// A lane copies as its parent track copies in the whole-track mode, and in no other mode: a lane of
// a folder track gives the folder's empty copy, and so does the transfer made from the lane.
TEST(MLaneNodeTest, aLaneCopiesAsItsParentTrackAndNeverAsItself) {
    LaneProject project;
    auto* folder = new MFolderTrack(project.root, u"Takes");
    project.trackList->addEvent(folder);
    auto* folderLanes = new MLaneNode;
    folder->setLaneNode(folderLanes);
    // The folder holds the node from here on. The pointer stays usable for as long as the folder
    // keeps it.
    folderLanes->release();
    // The count given is that of the lanes in use. One lane in use plus the spare makes getLane(1)
    // valid in the table below.
    folderLanes->setLaneCount(folder, 1);
    project.lanes()->setLanesEnabled(true);
    struct Case {
        const char* what;
        MLaneTrackEvent* lane;
        MTrackEvent* parent;
    } cases[] = {
        {"lane of a plain track", project.lanes()->getLane(0), project.track()},
        {"lane of a folder track", folderLanes->getLane(1), folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.lane, nullptr);
        for (int32 mode : {0, 2, 3}) EXPECT_EQ(c.lane->duplicate(mode), nullptr) << mode;
        // The parent's own copy is the measure for the lane's. It is null for the plain track, so
        // both cases are checked by comparing whether a copy exists before its class is compared.
        MEvent* own = c.parent->duplicate(MLaneTrackEvent::kCopyTrack);
        MEvent* copy = c.lane->duplicate(MLaneTrackEvent::kCopyTrack);
        EXPECT_EQ(copy != nullptr, own != nullptr);
        if (copy) {
            EXPECT_STREQ(copy->getClassName(), own->getClassName());
            EXPECT_FALSE(copy->isTypeOf("MLaneTrackEvent"));
        }
        // The transfer of the lane keeps that copy as the track to make on paste.
        auto* context = new MEditContext(c.lane, c.parent->getDataNode());
        auto* transfer = new MTransferTrack(context, 0, true);
        context->release();
        EXPECT_EQ(transfer->getPrototype() != nullptr, own != nullptr);
        if (transfer->getPrototype()) {
            EXPECT_STREQ(transfer->getPrototype()->getClassName(), own->getClassName());
        }
        transfer->release();
        if (copy) copy->release();
        if (own) own->release();
    }
    folder->setLaneNode(nullptr);
}

TEST(MLaneNodeTest, removingLanesOneAndThreeOfFiveIsOneUndoStepThatClosesTheGaps) {
    LaneProject project;
    // Two events on each lane, in two runs through the lanes, so that a removal has to find more
    // than one event per lane.
    for (int32 lane = 0; lane < 5; ++lane) {
        project.add(0, 10.0 * lane, 5.0, lane);
        project.add(0, 100.0 + 10.0 * lane, 5.0, lane);
    }
    MLaneNode* lanes = project.lanes();
    lanes->setLanesEnabled(true);
    ASSERT_EQ(lanes->getEventCount(), 6);
    const std::string before = modelForm(project.content());

    CmArray selection;
    selection.add(lanes->getLane(1));
    selection.add(lanes->getLane(3));
    // The same lane a second time must not remove anything further. Otherwise the lane that moves
    // into index 3 could be lost as well.
    selection.add(lanes->getLane(3));
    // Not a lane: ignored.
    selection.add(project.track());
    auto* macro = new MMacroCommand;
    MLaneNode::removeSelectedLanes(selection, macro);
    // The undo rounds below run with an empty selection: the macro has to replay the removal from
    // what it recorded.
    selection.removeAll();
    // The macro is left in its executed state afterwards, as the checks that follow expect the
    // lanes to be gone.
    expectExactUndoRounds(macro, project.root, project.content(), before, "remove lanes");
    // Lanes 0, 2 and 4 survive and close up to 0, 1 and 2, in both runs of events. The highest
    // index is then 2, which gives four lanes after the delivery.
    EXPECT_EQ(project.lanesOf(), (std::vector<int32>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(startsOf(project.content()), (std::vector<double>{0.0, 20.0, 40.0, 100.0, 120.0, 140.0}));
    LaneProject::deliver();
    EXPECT_EQ(lanes->getEventCount(), 4);
}

TEST(MLaneNodeTest, messagesAndPlacementSetTheLanesUp) {
    // The event on lane 1 makes three lanes wherever the setup runs. A pending domain change or
    // lanes being off answers 1 and makes none. A missing action, or an object of another class in
    // its place, answers 0 and makes none either.
    struct Case {
        const char* what;
        bool lanesOn;
        int withAction; // 0 none, 1 an action, 2 an object that is no action
        bool domainPending;
        int32 answer;
        int32 lanes;
    } cases[] = {
        {"constraints with lanes on", true, 1, false, 0, 3},
        {"constraints while the domain changes", true, 1, true, 1, 0},
        {"constraints with lanes off", false, 1, false, 1, 0},
        {"constraints without an action", true, 0, false, 0, 0},
        {"constraints with another object as action", true, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaneProject project;
        project.add(0, 0.0, 5.0, 1);
        MLaneNode* lanes = project.lanes();
        // Switched on without a root the node only keeps the state.
        lanes->setRoot(nullptr);
        lanes->setLanesEnabled(c.lanesOn);
        EXPECT_EQ(lanes->getEventCount(), 0);
        // Setting the root back makes no lanes at once. They come with the delivery further down,
        // so the counts checked in between show the effect of the constraints message alone.
        lanes->setRoot(project.root);
        if (c.domainPending) project.content()->setDirty(MDataNode::UpdateDomain);
        auto* action = new GAction(nullptr, nullptr);
        auto* other = new MListNode(u"Not an action");
        FMessage constraints(MTrackEvent::kTestConstraints);
        if (c.withAction == 1) constraints.setObject(GAction::kActionAttribute, action, 0);
        if (c.withAction == 2) constraints.setObject(GAction::kActionAttribute, other, 0);
        EXPECT_EQ(lanes->handleMessage(&constraints), c.answer);
        EXPECT_EQ(lanes->getEventCount(), c.lanes);
        action->release();
        other->release();
        // A pending domain change kept the message from making lanes, so it is cleared before the
        // delivery that is expected to make them.
        project.content()->clearDirty(MDataNode::UpdateDomain);
        // Placed in the project with lanes on, the posted setup follows.
        LaneProject::deliver();
        EXPECT_EQ(lanes->getEventCount(), c.lanesOn ? 3 : 0);
        FMessage setup(MLaneNode::kSetupTrackEvents);
        // The setup message is answered with 1 whether lanes are on or off.
        EXPECT_EQ(lanes->handleMessage(&setup), 1);
    }
}

TEST(MLaneNodeTest, aTrackReadWithLanesOnSetsItsLanesUpOncePlaced) {
    auto* track = new LaneHoldingTrack;
    auto* content = new MListNode(u"Takes");
    track->setDataNode(content);
    content->release();
    for (int32 lane : {0, 2}) {
        auto* event = new MAudioEvent;
        event->setStart(10.0 * lane);
        event->setLength(5.0);
        event->setLane(lane);
        content->addEvent(event);
    }
    // The track is in no project yet, so this sets only the state that goes into the archive.
    laneNodeOf(track)->setLanesEnabled(true);
    CmObject* read = throughBinaryArchive(track, "MTrackEvent");
    track->release();
    ASSERT_NE(read, nullptr);
    auto* back = static_cast<MTrackEvent*>(read);
    ASSERT_NE(laneNodeOf(back), nullptr);
    // Reading restores the state but not the lane events. They need the track to be placed in a
    // project first.
    EXPECT_EQ(laneNodeOf(back)->getEventCount(), 0);
    LaneProject project(0);
    // The list takes over the reference to the track that was read, which is why it is not
    // released here. The highest lane in the content is 2, so four lanes follow.
    project.trackList->addEvent(back);
    LaneProject::deliver();
    EXPECT_EQ(laneNamesOf(laneNodeOf(back)),
              (std::vector<std::u16string>{u"Lane 1", u"Lane 2", u"Lane 3", u"Lane 4"}));
}

// The lanes' state: 'LExp' is written while lanes are on and read back only as a whole number
// above zero; any other kind or value leaves the lanes off.
TEST(MLaneNodeTest, theStoredLaneStateIsReadOnlyAsAWholeNumberAboveZero) {
    struct Case {
        const char* what;
        int kind; // -1 lanes switched on, 0 none, 1 integer, 2 float, 3 text
        int64 value;
        bool on;
    } cases[] = {{"written by a track with lanes on", -1, 0, true},
                 {"missing", 0, 0, false},
                 {"one", 1, 1, true},
                 {"huge", 1, int64(1) << 62, true},
                 {"negative", 1, -7, false},
                 {"a float", 2, 1, false},
                 {"a text", 3, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* track = new LaneHoldingTrack;
        // Here the test sets no attribute itself: writing the track has to produce it from the
        // node's state.
        if (c.kind < 0) laneNodeOf(track)->setLanesEnabled(true);
        const int32 key = MLaneNode::kLanesEnabledAttribute;
        // The value is kept at 64 bits. The huge case, 1 shifted left by 62, has only zeros in its
        // lower 32 bits and would read as off if it were cut to an int32.
        if (c.kind == 1) track->setAttributeInt(key, c.value);
        // The float and the text both stand for one, so only their kind can keep the lanes off.
        if (c.kind == 2) track->setAttributeFloat(key, 1.0);
        if (c.kind == 3) track->setAttributeString16(key, u"1");
        CmObject* read = throughBinaryArchive(track, "MTrackEvent");
        track->release();
        ASSERT_NE(read, nullptr);
        // Checked before the cast below, which does no check of its own.
        ASSERT_TRUE(read->isTypeOf("LaneHoldingTrack"));
        auto* back = static_cast<MTrackEvent*>(read);
        ASSERT_NE(laneNodeOf(back), nullptr);
        EXPECT_EQ(laneNodeOf(back)->areLanesEnabled(), c.on);
        // Reading takes the attribute off the track again, also where its value was refused. A
        // stale one would otherwise stay beside the node's state.
        EXPECT_EQ(back->findAttribute(key), nullptr);
        back->release();
    }
}

} // namespace
