// The track-kind registry: every kind of track that can be made for pasted, imported or
// transferred material registers one `MTrackKind`; `MTrackEvent::createTrack` asks the kinds in
// registration order for the first that accepts the key object (usually an event of the
// material) and lets it make the track.
//
// The registry is process-wide. It is filled by the kinds' start-up procedures and emptied at
// exit, deleting its kinds (by the shut-down procedure, else when the process ends). Main thread
// only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FObject;
class MRoot;
class MTrackEvent;

class MTrackKind {
public:
    virtual ~MTrackKind() = default;
    // A new track of this kind for root, standing for key; the caller gets the reference.
    virtual MTrackEvent* create(FObject* key, MRoot* root) = 0;
    // Whether this kind makes tracks for key (the kind's own rule).
    virtual bool accepts(FObject* key, MRoot* root) = 0;
};

namespace TrackKinds {

// The registered kinds, in registration order (registration: `MTrackEvent::registerTrackKind`).
int32 count();
MTrackKind* at(int32 index);
// Takes kind out of the registry and deletes it; false when it is not registered.
bool remove(MTrackKind* kind);
// Deletes every kind (run at exit).
void clear();

} // namespace TrackKinds
