// `MTrackEventColorController`, the object that publishes a track's colour to its views and
// mixer strip. A track makes it on first activation or on demand
// (`MTrackEvent::ensureColorController`) and owns it (a copy shares it until it needs one, then
// makes its own); the controller keeps the track and the track's root at construction without
// references, and forgets both when the track goes.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MRoot;
class MTrackEvent;

class MTrackEventColorController : public CmObject {
public:
    FOBJECT_TYPE(MTrackEventColorController, CmObject)

    explicit MTrackEventColorController(MTrackEvent* track);

    // Null once the track has gone.
    MTrackEvent* getTrack() const { return track; }
    // The track's root when the controller was made, or null (also once the track has gone).
    MRoot* getRoot() const { return root; }
    // Called by the track as it goes.
    void forgetTrack() {
        track = nullptr;
        root = nullptr;
    }

private:
    MTrackEvent* track;
    MRoot* root;
};
