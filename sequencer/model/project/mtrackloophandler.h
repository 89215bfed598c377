// `TrackLoopHandler`, the loop of one track's own material: the loop's start and end (seconds)
// and how often the loop is held open. Each track event owns exactly one, made by its
// constructors; the switch itself is the track's flag `MTrackEvent::kTrackLoopOn`.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MTrackEvent;

class TrackLoopHandler : public CmObject {
public:
    FOBJECT_TYPE(TrackLoopHandler, CmObject)

    // The track owns the handler; the handler keeps no reference on it.
    explicit TrackLoopHandler(MTrackEvent* track);

    // A handler for the same track with the same loop and open count.
    CmObject* clone() const override;

    // Null once the track has gone.
    MTrackEvent* getTrack() const { return track; }
    // Called by the track as it goes.
    void forgetTrack() { track = nullptr; }
    double getLoopStart() const { return loopStart; }
    double getLoopEnd() const { return loopEnd; }
    int32 getOpenCount() const { return openCount; }
    // Whether the track's loop plays (`MTrackEvent::isTrackLoopActive`).
    bool isActive() const;

private:
    MTrackEvent* track;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    int32 openCount = 0;
};
