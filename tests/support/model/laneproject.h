// A project for the lane tests and benchmarks: a root 600 seconds long whose track list holds a
// number of seconds tracks, each with an audio content node and a lane node, the root queueing
// changes as a live project does. Events are audio events placed by start, length and lane.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mlanenode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"

#include <vector>

class LaneProject {
public:
    // Tracks at the top of the track list, or inside one folder (an edit group or not).
    enum Placement { kTopLevel, kInFolder, kInEditGroup };

    explicit LaneProject(int trackCount = 1, Placement placement = kTopLevel) {
        root = new MRoot(nullptr);
        root->setLength(600.0);
        trackList = new MTrackList(u"Tracks");
        root->setDataNode(trackList);
        MDataNode* holder = trackList;
        if (placement != kTopLevel) {
            // A folder track, its edit-group switch on for kInEditGroup.
            auto* made = new MFolderTrack(root, u"Folder");
            made->setEditGroup(placement == kInEditGroup);
            folder = made;
            trackList->addEvent(folder);
            holder = folder->getDataNode();
        }
        for (int i = 0; i < trackCount; ++i) {
            auto* content = new MListNode(u"Audio");
            auto* connection = new MTrack;
            auto* track = new MTrackEvent(content, connection);
            connection->release();
            content->release();
            auto* lanes = new MLaneNode;
            track->setLaneNode(lanes);
            lanes->release();
            holder->addEvent(track);
            tracks.push_back(track);
        }
        root->setQueueingChanges(true);
    }
    LaneProject(const LaneProject&) = delete;
    LaneProject& operator=(const LaneProject&) = delete;
    ~LaneProject() {
        deliver();
        root->setDataNode(nullptr);
        trackList->release();
        root->release();
    }

    MTrackEvent* track(int index = 0) const { return tracks[size_t(index)]; }
    MListNode* content(int index = 0) const { return static_cast<MListNode*>(track(index)->getDataNode()); }
    MLaneNode* lanes(int index = 0) const { return laneNodeOf(track(index)); }

    // An audio event on the track's content node (the node holds its reference).
    MAudioEvent* add(int index, double start, double length, int32 lane) {
        auto* event = new MAudioEvent;
        event->setStart(start);
        event->setLength(length);
        event->setLane(lane);
        content(index)->addEvent(event);
        return event;
    }
    // The lanes of the track's events in their order.
    std::vector<int32> lanesOf(int index = 0) const {
        std::vector<int32> out;
        MAccessor* accessor = content(index)->newAccessor(MAccessor::kUnlocked);
        for (accessor->first(); MEvent* event = accessor->next();) out.push_back(event->getVertical());
        accessor->release();
        return out;
    }
    // The root's whole update pass and the posted messages.
    static void deliver() {
        for (int i = 0; i < 3; ++i) {
            if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
            UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        }
    }

    MRoot* root = nullptr;
    MTrackList* trackList = nullptr;
    std::vector<MTrackEvent*> tracks;
    MTrackEvent* folder = nullptr;
};
