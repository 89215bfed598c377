// A project for edit tests: a root 600 seconds long whose event list holds one seconds track, with
// a context for the root and one for the track. The tests place their events on the track's node.
#pragma once

#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

class OneTrackProject {
public:
    OneTrackProject() {
        root = new MRoot;
        root->setLength(600.0);
        trackList = new MListNode(u"Tracks");
        root->setDataNode(trackList);
        trackNode = new MListNode(u"Track");
        track = new MTrackEvent(trackNode);
        trackList->addEvent(track);
        rootContext = new MContext(root);
        trackContext = new MContext(rootContext, track);
    }
    OneTrackProject(const OneTrackProject&) = delete;
    OneTrackProject& operator=(const OneTrackProject&) = delete;
    ~OneTrackProject() {
        delete trackContext;
        delete rootContext;
        trackNode->release();
        root->setDataNode(nullptr);
        trackList->release();
        root->release();
    }

    MRoot* root = nullptr;
    MListNode* trackList = nullptr;
    MListNode* trackNode = nullptr;
    MTrackEvent* track = nullptr;
    MContext* rootContext = nullptr;
    MContext* trackContext = nullptr;
};
