#include "sequencer/model/markers/mmarkercommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

CMOBJECT_REGISTER(MActivateFromHiddenCommand, MCommand, 0)

// ---- MActivateFromHiddenCommand

MActivateFromHiddenCommand::MActivateFromHiddenCommand(MRoot* root, MTrackEvent* previousTrack,
                                                       MTrackEvent* newTrack)
    : root(root), previousTrack(previousTrack), newTrack(newTrack) {
    if (previousTrack) previousTrack->addRef();
}

MActivateFromHiddenCommand::MActivateFromHiddenCommand(const MActivateFromHiddenCommand& other)
    : MCommand(other), root(other.root), previousTrack(other.previousTrack), newTrack(other.newTrack) {
    if (previousTrack) previousTrack->addRef();
    if (other.insertStep) insertStep = static_cast<MInsertTrackCommand*>(other.insertStep->clone());
}

MActivateFromHiddenCommand::~MActivateFromHiddenCommand() {
    // The step first: while the track is outside the list it releases its own reference.
    if (insertStep) insertStep->release();
    if (previousTrack) previousTrack->release();
}

void MActivateFromHiddenCommand::dropInsertStep() {
    if (!insertStep) return;
    if (insertStep->getState() == kActionDone) MCommand::unexecute(insertStep);
    insertStep->release();
    insertStep = nullptr;
}

bool MActivateFromHiddenCommand::doIt() {
    if (!root || !previousTrack || !newTrack) return false;
    // A step left from an earlier run stays as it is: its track is where that run put it.
    if (insertStep) {
        insertStep->release();
        insertStep = nullptr;
    }
    MDataNode* markers = previousTrack->getDataNode();
    MDataNode* trackList = root->getDataNode();
    if (markers && markers->getEventCount() > 0 && trackList && trackList->isTypeOf("MTrackList")) {
        // The step's own reference, which it hands to the list when the track goes in.
        previousTrack->addRef();
        auto* step = new MInsertTrackCommand(previousTrack, trackList, -1);
        if (MCommand::execute(step))
            insertStep = step;
        else
            step->release();
    }
    root->setMarkerTrack(newTrack);
    return true;
}

bool MActivateFromHiddenCommand::undoIt() {
    if (!root || !previousTrack || !newTrack) return false;
    dropInsertStep();
    root->setMarkerTrack(previousTrack);
    return true;
}

void MActivateFromHiddenCommand::getObjects(CmContainer*, CmContainer* objects) {
    if (objects && previousTrack) objects->add(previousTrack);
}
