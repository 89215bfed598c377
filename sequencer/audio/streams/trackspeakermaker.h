// `TrackSpeakerMaker`: the speaker layouts an audio track of the model gives its device
// connection (a channel count asked for before the track has a channel, the mono or stereo word
// of an older archive). The layout class lives here, a floor above the model, so the maker is
// installed in `MAudioTrack` at start-up ("TrackSpeakerMaker", level 50).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;

struct TrackSpeakerMaker {
    // A new `ASpeakerArrangement` (one reference): of the layout code when it is 0 or above,
    // else of that many channels; null for neither.
    static CmObject* make(int32 layoutCode, int32 channelCount);
    // Installs make in `MAudioTrack`; true.
    static bool install();
};
