// `MAudioStreamMaker`, how the play-slice collector wraps an event's audio in the streams that
// apply its gains while it is read: a volume-curve stream (fades, automatic fades, volume curves)
// and a crossfade stream (two sources, one falling and one rising curve). The model lies below
// the audio streams, so it knows them only as counted objects; the stream layer installs the
// maker at start-up (`install`), as it installs the clip audio maker of `PClipAudio`.
//
// Without a maker (a model test without streams) both calls answer null, and the collector then
// plays the plain streams, as when it is asked not to apply fades.
//
// Sources are the streams the collector holds (`PClipAudio::getSource`); positions and lengths
// are frames of the sources. The curves are copied, never changed. Install and make on the main
// thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MInterpolator;

class MAudioStreamMaker {
public:
    virtual ~MAudioStreamMaker() = default;

    // A stream of length frames of source from frame offset on, multiplied by curve (null: no
    // curve, the frames pass unchanged). One reference for the caller; null when source is not
    // a stream of the layer.
    virtual FObject* makeVolumeCurveStream(FObject* source, int64 offset, const MInterpolator* curve,
                                           int64 length) = 0;
    // A stream mixing sourceA from frame offsetA under curveA over lengthA frames (falling) with
    // sourceB from offsetB under curveB over lengthB frames (rising) times gainB; a positive shift
    // delays B, a negative one A, by that many frames. Either curve may be null. One reference for
    // the caller; null when a source is not a stream of the layer.
    virtual FObject* makeCrossfadeStream(FObject* sourceA, int64 offsetA, const MInterpolator* curveA,
                                         int32 lengthA, FObject* sourceB, int64 offsetB,
                                         const MInterpolator* curveB, int32 lengthB, int32 shift,
                                         float gainB) = 0;

    // Installs the maker (not owned; it must outlive its use). Null removes it.
    static void install(MAudioStreamMaker* maker);
    // The installed maker, or null.
    static MAudioStreamMaker* getInstalled();

    // The installed maker's streams, or null without a maker.
    static FObject* volumeCurveStream(FObject* source, int64 offset, const MInterpolator* curve,
                                      int64 length);
    static FObject* crossfadeStream(FObject* sourceA, int64 offsetA, const MInterpolator* curveA,
                                    int32 lengthA, FObject* sourceB, int64 offsetB,
                                    const MInterpolator* curveB, int32 lengthB, int32 shift, float gainB);
};
