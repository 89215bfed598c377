// Seeds of the lane track harness, written with the program's own writers: a track with a lane
// node whose events lie on lanes 0, 1 and 3 (two of them overlapping on lane 0), with lanes on
// and off, as a binary archive and as an attribute tree, and with one more take on the top lane
// of the range. Included by the seed generator,
// which passes its writer of one seed file.
#pragma once

#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mtrack.h"
#include "tests/fuzz/audiotrackseeds.h"
#include "tests/support/model/laneholdingtrack.h"

namespace lanetrackseeds {

template <class Write> void write(Write seed) {
    auto* node = new MListNode(u"Takes");
    auto* track = new LaneHoldingTrack;
    track->setDataNode(node);
    node->release();
    track->setTrack(new MTrack);
    const struct {
        double start, length;
        int32 lane;
    } takes[] = {{0.0, 10.0, 0}, {5.0, 10.0, 0}, {2.0, 4.0, 1}, {20.0, 5.0, 3}};
    for (const auto& take : takes) {
        auto* event = new MAudioEvent;
        event->setStart(take.start);
        event->setLength(take.length);
        event->setLane(take.lane);
        node->addEvent(event);
    }
    seed("lanetrack", "lanes-off", audiotrackseeds::archived(track));
    seed("lanetrack", "lanes-off-tree", audiotrackseeds::storedTree(track));
    laneNodeOf(track)->setLanesEnabled(true);
    seed("lanetrack", "lanes-on", audiotrackseeds::archived(track));
    // A take on the top lane of the range, over two that overlap.
    auto* top = new MAudioEvent;
    top->setStart(6.0);
    top->setLength(1.0);
    top->setLane(0x7FFFFFFF);
    node->addEvent(top);
    seed("lanetrack", "top-lane", audiotrackseeds::archived(track));
    track->release();
}

} // namespace lanetrackseeds
