// `AFadeStreamMaker`, the stream layer's maker of the play-slice collector's curve and crossfade
// streams (`MAudioStreamMaker`): `AudioVolumeCurveStream` and `ACrossfadeStream` over the
// collector's sources when they are streams of this layer. Installed at start-up beside the clip
// audio maker, and by `AudioClusterClipAudio::install`, so that whoever sets up the stream layer
// for the model gets both.
#pragma once

#include "sequencer/model/audio/maudiostreammaker.h"

class AFadeStreamMaker : public MAudioStreamMaker {
public:
    FObject* makeVolumeCurveStream(FObject* source, int64 offset, const MInterpolator* curve,
                                   int64 length) override;
    FObject* makeCrossfadeStream(FObject* sourceA, int64 offsetA, const MInterpolator* curveA, int32 lengthA,
                                 FObject* sourceB, int64 offsetB, const MInterpolator* curveB, int32 lengthB,
                                 int32 shift, float gainB) override;

    // Installs the one maker of the layer; always true.
    static bool install();
};
