// A project for the marker tests: a root with its marker track, and markers added straight into
// the track's content node (outside the undo history) by kind, start, ID and length.
#pragma once

#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/support/model/historysteps.h"

#include <gtest/gtest.h>

namespace markertest {

enum class Kind { Position, Cycle, Older };

inline MMarkerEvent* makeMarker(Kind kind, double start, int32 id, double length = 0.0) {
    MMarkerEvent* marker = kind == Kind::Cycle   ? new MRangeMarkerEvent
                           : kind == Kind::Older ? static_cast<MMarkerEvent*>(new MCycleEvent)
                                                 : new MMarkerEvent;
    marker->setStart(start);
    marker->setLength(length);
    marker->setIDDirect(id);
    return marker;
}

struct MarkerProject {
    MarkerProject() : root(new MRoot(nullptr)) { track = castToMarkerTrack(root->getMarkerTrack()); }
    ~MarkerProject() { root->release(); }
    MarkerProject(const MarkerProject&) = delete;
    MarkerProject& operator=(const MarkerProject&) = delete;

    MDataNode* node() const { return track ? track->getDataNode() : nullptr; }

    // Puts the marker into the node as it stands (its ID untouched); the node takes the reference.
    MMarkerEvent* put(MMarkerEvent* marker) {
        MAccessor* accessor = node()->newAccessor(MDataNode::kWrite);
        EXPECT_TRUE(accessor && accessor->insert(marker));
        if (accessor) accessor->release();
        return marker;
    }
    MMarkerEvent* put(Kind kind, double start, int32 id, double length = 0.0) {
        return put(makeMarker(kind, start, id, length));
    }

    GActionProcessor* history() const { return root->getActionProcessor(); }
    int32 entries() const { return historySteps(history()); }
    // The markers in the node's order.
    MMarkerEvent* at(int32 index) const { return castToMarker(node()->getEventAt(index)); }

    MRoot* root;
    MMarkerTrackEvent* track = nullptr;
};

} // namespace markertest
