#include "sequencer/model/project/mtrackloophandler.h"

#include "sequencer/model/project/mtrackevent.h"

TrackLoopHandler::TrackLoopHandler(MTrackEvent* track) : track(track) {}

CmObject* TrackLoopHandler::clone() const {
    auto* copy = new TrackLoopHandler(track);
    copy->loopStart = loopStart;
    copy->loopEnd = loopEnd;
    copy->openCount = openCount;
    return copy;
}

bool TrackLoopHandler::isActive() const {
    return track && track->isTrackLoopActive();
}
