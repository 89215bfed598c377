#include "sequencer/model/markers/mmarkeridcommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkeridindex.h"
#include "sequencer/model/markers/mmarkertrackevent.h"

CMOBJECT_REGISTER(MMarkerIdCommand, MCommand, 0)

MMarkerIdCommand::MMarkerIdCommand(MMarkerEvent* marker, MMarkerTrackEvent* track, int32 newId,
                                   MMarkerTrackEvent* secondTrack)
    : marker(marker), track(track), secondTrack(secondTrack), targetId(newId), range(isCycleMarker(marker)) {}

bool MMarkerIdCommand::doIt() {
    if (!marker || !track) return false;
    const int32 wanted = targetId;
    const int32 old = marker->getID();
    // The ID is free for the kind exactly when no marker of the kind holds it. A redo swaps with
    // the partner of the first run again: a fresh search would run in the second track, where
    // another marker may hold the ID.
    MMarkerIdIndex* index = !redoing && idIndex && idIndex->serves(track, range) ? idIndex.get() : nullptr;
    MMarkerEvent* holder = redoing ? (partner ? partner : marker)
                           : index ? index->findHolder(wanted)
                           : range ? track->findCycleMarker(wanted)
                                   : track->findPositionMarker(wanted);
    // The marker itself is not checked; only the partner it would swap with. A marker that holds
    // its new ID already (a first run) or swapped with none (a redo) has no partner to check.
    if (holder && holder != marker && !holder->canMove()) return false;
    const uint64 writesBefore = MMarkerEvent::getIdWriteCount();
    exchangeIds(holder, old, wanted);
    if (index) index->exchanged(writesBefore, holder ? 2 : 1, holder, marker);
    targetId = old;
    partner = holder != marker ? holder : nullptr;
    hasRun = true;
    redoing = false;
    if (secondTrack) track = secondTrack;
    return true;
}

bool MMarkerIdCommand::undoIt() {
    if (!hasRun) return doIt();
    if (!marker || !track) return false;
    if (partner && !partner->canMove()) return false;
    const int32 given = marker->getID();
    exchangeIds(partner, given, targetId);
    // Redo runs do again with the same partner, which gives both back the IDs of the run.
    targetId = given;
    hasRun = false;
    redoing = true;
    return true;
}

void MMarkerIdCommand::exchangeIds(MMarkerEvent* other, int32 otherId, int32 markerId) {
    MDataNode* node = track->getDataNode();
    MAccessor* accessor = node ? node->newAccessor(MDataNode::kWrite) : nullptr;
    if (other) {
        other->setIDDirect(otherId);
        if (node) node->eventChanged(other, false);
    }
    marker->setIDDirect(markerId);
    if (node) node->eventChanged(marker, false);
    if (accessor) accessor->release();
}

void MMarkerIdCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && track && track->getDataNode()) nodes->add(track->getDataNode());
    if (objects && marker) objects->add(marker);
}
