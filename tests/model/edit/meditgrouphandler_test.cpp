// Edit-group mates: which events on the other tracks of an edit group are edited with an event,
// with the edition's switch off and on, and which tracks (or lanes) form the group of a track.
#include "sequencer/model/edit/meditgrouphandler.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/meditcandidatelist.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mlanetrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/support/model/editgroupedition.h"
#include "tests/support/model/laneproject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Adds an event with a layer priority, so the stacking order is known.
MAudioEvent* groupMateAdd(LaneProject& project, int track, double start, double length, int32 priority) {
    MAudioEvent* event = project.add(track, start, length, 0);
    event->setPriority(priority);
    return event;
}

std::vector<MEvent*> groupMateEvents(const MEditCandidateList& list) {
    std::vector<MEvent*> out;
    for (int32 i = 0; i < list.count(); ++i) out.push_back(list.at(i).event);
    return out;
}

TEST(MEditGroupHandlerTest, matesAreFoundOnlyInAnEditGroupWithTheEditionSwitchOn) {
    struct Case {
        const char* what;
        float edition;
        LaneProject::Placement placement;
        bool wholeProject;
        bool mates;
    } cases[] = {
        {"edit group", 1.f, LaneProject::kInEditGroup, false, true},
        {"switch off", 0.f, LaneProject::kInEditGroup, false, false},
        {"switch off, whole project", 0.f, LaneProject::kTopLevel, true, false},
        {"plain folder", 1.f, LaneProject::kInFolder, false, false},
        {"no folder", 1.f, LaneProject::kTopLevel, false, false},
        {"no folder, whole project", 1.f, LaneProject::kTopLevel, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditGroupEdition edition(c.edition);
        LaneProject project(3, c.placement);
        MEvent* event = groupMateAdd(project, 0, 10.0, 5.0, 0);
        MEvent* mate = groupMateAdd(project, 1, 10.00005, 5.0, 0);
        // The end differs by more than the tolerance: no mate.
        groupMateAdd(project, 2, 10.0, 5.00015, 0);
        MEditGroupHandler handler(c.wholeProject);
        MEditCandidateList out;
        EXPECT_EQ(handler.findMates(event, nullptr, out, false), c.mates);
        EXPECT_EQ(groupMateEvents(out), c.mates ? std::vector<MEvent*>{mate} : std::vector<MEvent*>{});
        if (c.mates) {
            ASSERT_NE(out.at(0).context, nullptr);
            EXPECT_EQ(out.at(0).context->getDataNode(), project.content(1));
        }
        // The list operations follow the same switch.
        MEditCandidateList list;
        list.add(event, nullptr);
        EXPECT_EQ(handler.addMates(list), c.mates);
        EXPECT_EQ(list.count(), c.mates ? 2 : 1);
        MContextCandidateList groups, mates;
        groups.add(event, nullptr, false);
        EXPECT_EQ(handler.addGroupMates(groups, mates), c.mates);
        EXPECT_EQ(mates.totalEventCount(), c.mates ? 1 : 0);
    }
}

// A track that answers as a folder and carries the folder flag of an edit group, but is no folder
// track: it has no edit-group switch, so it groups nothing.
class GroupMateLookAlikeFolder : public MTrackEvent {
public:
    GroupMateLookAlikeFolder() {
        auto* children = new MTrackList(u"Folder");
        setDataNode(children);
        children->release();
        setTrackFlag(MFolderTrack::kEditGroup, true);
    }
    bool isFolder() const override { return true; }
};

// The folder track's own edit-group switch is what makes a group.
TEST(MEditGroupHandlerTest, theFolderTracksEditGroupSwitchIsTheOneMarkOfAGroup) {
    EditGroupEdition edition(1.f);
    enum Holder { kSwitchOn, kSwitchOff, kLookAlike };
    struct Case {
        const char* what;
        Holder holder;
        bool mates;
    } cases[] = {
        {"switch on", kSwitchOn, true},
        {"switch set, then cleared", kSwitchOff, false},
        {"another track calling itself a folder", kLookAlike, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaneProject project(2, LaneProject::kInEditGroup);
        auto* folder = static_cast<MFolderTrack*>(project.folder);
        if (c.holder == kSwitchOff) folder->setEditGroup(false);
        GroupMateLookAlikeFolder* lookAlike = nullptr;
        if (c.holder == kLookAlike) {
            // The same two tracks, moved into the look-alike: the removal hands the folder's
            // reference over, and the look-alike's node takes it.
            lookAlike = new GroupMateLookAlikeFolder;
            project.trackList->addEvent(lookAlike);
            for (int i = 0; i < 2; ++i) {
                MTrackEvent* track = project.track(i);
                folder->getDataNode()->removeEvent(track);
                lookAlike->getDataNode()->addEvent(track);
            }
        }
        MEvent* event = groupMateAdd(project, 0, 10.0, 5.0, 0);
        MEvent* mate = groupMateAdd(project, 1, 10.0, 5.0, 0);
        MEditCandidateList out;
        EXPECT_EQ(MEditGroupHandler::instance()->findMates(event, nullptr, out, false), c.mates);
        EXPECT_EQ(groupMateEvents(out), c.mates ? std::vector<MEvent*>{mate} : std::vector<MEvent*>{});
        EXPECT_EQ(MEditGroupHandler::editGroupFolderOf(project.track(1)),
                  c.mates ? static_cast<MTrackEvent*>(folder) : nullptr);
        CmArray tracks;
        EXPECT_EQ(MEditGroupHandler::instance()->collectGroupTracks(project.track(0), tracks, nullptr, false),
                  c.mates);
        tracks.removeAll();
    }
}

TEST(MEditGroupHandlerTest, severalMatchingEventsPairUpRankByRankFromTheLast) {
    EditGroupEdition edition(1.f);
    struct Case {
        const char* what;
        int ownEvents;
        int pick;
        int expected; // index among the other track's two events, -1 none
    } cases[] = {{"one own event: the last of the two", 1, 0, 1},
                 {"two own: the first to the first", 2, 0, 0},
                 {"two own: the second to the second", 2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaneProject project(2, LaneProject::kInEditGroup);
        std::vector<MEvent*> own;
        for (int i = 0; i < c.ownEvents; ++i) own.push_back(groupMateAdd(project, 0, 20.0, 4.0, i));
        // Put in the node against their stacking order.
        MEvent* upper = groupMateAdd(project, 1, 20.0, 4.0, 5);
        MEvent* lower = groupMateAdd(project, 1, 20.0, 4.0, 2);
        const MEvent* others[] = {lower, upper};
        MEditCandidateList out;
        ASSERT_TRUE(MEditGroupHandler::instance()->findMates(own[size_t(c.pick)], nullptr, out, false));
        EXPECT_EQ(groupMateEvents(out), (std::vector<MEvent*>{const_cast<MEvent*>(others[c.expected])}));
    }
}

// With the own track included, an event's mate on its own track is the event itself, whatever its
// rank among the matching events there; the other track's mate is found as without it.
TEST(MEditGroupHandlerTest, withTheOwnTrackIncludedTheEventIsItsOwnMateThere) {
    EditGroupEdition edition(1.f);
    struct Case {
        const char* what;
        int ownEvents;
        int pick;
    } cases[] = {{"one own event", 1, 0}, {"two own, the first", 2, 0}, {"two own, the second", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaneProject project(2, LaneProject::kInEditGroup);
        std::vector<MEvent*> own;
        for (int i = 0; i < c.ownEvents; ++i) own.push_back(groupMateAdd(project, 0, 20.0, 4.0, i));
        std::vector<MEvent*> others;
        for (int i = 0; i < c.ownEvents; ++i) others.push_back(groupMateAdd(project, 1, 20.0, 4.0, i));
        MEvent* event = own[size_t(c.pick)];
        MEditCandidateList out;
        ASSERT_TRUE(MEditGroupHandler::instance()->findMates(event, nullptr, out, true));
        EXPECT_EQ(groupMateEvents(out), (std::vector<MEvent*>{event, others[size_t(c.pick)]}));
        MEditCandidateList without;
        ASSERT_TRUE(MEditGroupHandler::instance()->findMates(event, nullptr, without, false));
        EXPECT_EQ(groupMateEvents(without), (std::vector<MEvent*>{others[size_t(c.pick)]}));
    }
}

TEST(MEditGroupHandlerTest, aLaneOfAGroupedTrackFindsTheSameLaneOfTheOtherTracks) {
    for (float switchValue : {0.f, 1.f}) {
        SCOPED_TRACE(switchValue);
        EditGroupEdition edition(switchValue);
        LaneProject project(3, LaneProject::kInEditGroup);
        // Tracks 0 and 1 use lanes 0 to 2; track 2 has only lane 0, so no lane 2.
        for (int track : {0, 1}) groupMateAdd(project, track, 0.0, 1.0, 0)->setLane(2);
        for (int track : {0, 1, 2}) project.lanes(track)->setLanesEnabled(true);
        project.lanes(2)->setLanesEnabled(false);
        MLaneTrackEvent* lane = project.lanes(0)->getLane(2);
        ASSERT_NE(lane, nullptr);
        CmArray tracks, laneNodes;
        const bool on = switchValue != 0.f;
        EXPECT_EQ(MEditGroupHandler::instance()->collectGroupTracks(lane, tracks, &laneNodes, false), on);
        std::vector<CmObject*> found;
        for (int32 i = 0; i < tracks.count(); ++i) found.push_back(tracks.at(i));
        EXPECT_EQ(found,
                  on ? std::vector<CmObject*>{project.lanes(1)->getLane(2)} : std::vector<CmObject*>{});
        // Lane nodes whose lanes are on are not reported; track 2's is.
        EXPECT_EQ(laneNodes.count(), on ? 1 : 0);
        if (on) {
            EXPECT_EQ(laneNodes.at(0), project.lanes(2));
        }
        // The tracks themselves: every other track of the folder, or with self all of them.
        CmArray all;
        EXPECT_EQ(MEditGroupHandler::instance()->collectGroupTracks(project.track(0), all, nullptr, true),
                  on);
        EXPECT_EQ(all.count(), on ? 3 : 0);
        tracks.removeAll();
        laneNodes.removeAll();
        all.removeAll();
    }
}

} // namespace
