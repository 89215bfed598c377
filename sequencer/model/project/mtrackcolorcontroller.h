// `MTrackEventColorController`, the object that publishes a track's colour to its views and
// mixer strip. A track makes it on first activation or on demand
// (`MTrackEvent::ensureColorController`) and owns it; the controller keeps the track and the
// track's root at construction without references.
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

    MTrackEvent* getTrack() const { return track; }
    // The track's root when the controller was made, or null.
    MRoot* getRoot() const { return root; }

private:
    MTrackEvent* track;
    MRoot* root;
};
