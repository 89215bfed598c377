// The one walk over the markers of a marker track's content node, shared by the track and the ID
// index of its renumbering. Included by the markers' own sources only.
#pragma once

#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/mmarkerevent.h"

// Calls visit for every marker of the node in its order (events that are no markers are left
// out) until it answers true; the marker it stopped at, or null. One walk through an accessor
// that takes no lock (the main thread is the only writer).
template <class Visit> MMarkerEvent* visitMarkerTrackMarkers(MDataNode* node, Visit visit) {
    if (!node) return nullptr;
    // The content node is a list node: its links are walked directly.
    if (node->isTypeOf("MListNode")) {
        for (CmIDLink* link = static_cast<MListNode*>(node)->getEvents().getHead(); link;
             link = link->getNext()) {
            MMarkerEvent* marker = castToMarker(static_cast<MEvent*>(link));
            if (marker && visit(marker)) return marker;
        }
        return nullptr;
    }
    MAccessor* accessor = node->newAccessor(MDataNode::kUnlocked);
    if (!accessor) return nullptr;
    MMarkerEvent* stopped = nullptr;
    while (MEvent* event = accessor->next()) {
        MMarkerEvent* marker = castToMarker(event);
        if (marker && visit(marker)) {
            stopped = marker;
            break;
        }
    }
    accessor->release();
    return stopped;
}
