// Seeds of the marker harnesses, written with the program's own writers: a position marker with
// a name and a user attribute, a cycle marker, and a marker track holding both kinds and an
// older zero-length marker, each in its binary archive form and as an attribute tree. Included
// by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "tests/fuzz/audiotrackseeds.h"

namespace markerseeds {

template <class Write> void write(Write seed) {
    auto* position = new MMarkerEvent;
    position->setStart(2.5);
    position->setIDDirect(1);
    position->setName(u"Intro");
    position->ensureUserAttributes()->setString("User:1", u"1,5");
    seed("markerevent", "position", audiotrackseeds::archived(position));
    seed("markerevent", "position-tree", audiotrackseeds::storedTree(position));

    auto* cycle = new MRangeMarkerEvent;
    cycle->setStart(4.0);
    cycle->setLength(8.0);
    cycle->setIDDirect(2);
    cycle->setName(u"Verse");
    seed("markerevent", "cycle", audiotrackseeds::archived(cycle));
    seed("markerevent", "cycle-tree", audiotrackseeds::storedTree(cycle));

    auto* track = new MMarkerTrackEvent(nullptr, u"Marker");
    auto* older = new MCycleEvent;
    older->setStart(9.0);
    older->setIDDirect(3);
    MAccessor* accessor = track->getDataNode()->newAccessor(MDataNode::kWrite);
    for (MMarkerEvent* marker : {static_cast<MMarkerEvent*>(position), static_cast<MMarkerEvent*>(cycle),
                                 static_cast<MMarkerEvent*>(older)})
        accessor->insert(marker);
    accessor->release();
    seed("markertrack", "markers", audiotrackseeds::archived(track));
    seed("markertrack", "markers-tree", audiotrackseeds::storedTree(track));
    track->release();
}

} // namespace markerseeds
