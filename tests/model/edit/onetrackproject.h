// A project for edit tests: a root 600 seconds long whose event list holds one seconds track, with
// a context for the root and one for the track, and the root's history. The tests place their
// events on the track's node.
#pragma once

#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/support/model/historysteps.h"

class OneTrackProject {
public:
    // Makes the track of a kind of the test's own on the track's node.
    using TrackMaker = MTrackEvent* (*)(MDataNode* node);

    // makeTrack null: a plain track.
    explicit OneTrackProject(TrackMaker makeTrack = nullptr) {
        root = new MRoot;
        root->setLength(600.0);
        trackList = new MListNode(u"Tracks");
        root->setDataNode(trackList);
        trackNode = new MListNode(u"Track");
        track = makeTrack ? makeTrack(trackNode) : new MTrackEvent(trackNode);
        trackList->addEvent(track);
        rootContext = new MContext(root);
        trackContext = new MContext(rootContext, track);
    }
    OneTrackProject(const OneTrackProject&) = delete;
    OneTrackProject& operator=(const OneTrackProject&) = delete;
    ~OneTrackProject() {
        trackContext->release();
        rootContext->release();
        trackNode->release();
        root->setDataNode(nullptr);
        trackList->release();
        root->release();
    }

    GActionProcessor* history() const { return root->getActionProcessor(); }
    // The undo steps the history holds.
    int32 entries() const { return historySteps(history()); }

    MRoot* root = nullptr;
    MListNode* trackList = nullptr;
    MListNode* trackNode = nullptr;
    MTrackEvent* track = nullptr;
    MContext* rootContext = nullptr;
    MContext* trackContext = nullptr;
};
