/*
 * Builds the volume-curve and crossfade streams from sources handed over as FObject pointers, and
 * registers one shared maker with MAudioStreamMaker. Both make methods first narrow their sources
 * to AudioStream and answer null when one is missing or of another type.
 */
#include "sequencer/audio/streams/afadestreammaker.h"

#include "sequencer/audio/streams/acrossfadestream.h"
#include "sequencer/audio/streams/audiovolumecurvestream.h"
#include "sequencer/base/objects/onetimeprocedure.h"

namespace {

const OneTimeProcedure installFadeStreamMaker(true, &AFadeStreamMaker::install, "AFadeStreamMaker", 50);

AudioStream* asLayerStream(FObject* source) {
    return source && source->isTypeOf("AudioStream") ? static_cast<AudioStream*>(source) : nullptr;
}

} // namespace

FObject* AFadeStreamMaker::makeVolumeCurveStream(FObject* source, int64 offset, const MInterpolator* curve,
                                                 int64 length) {
    AudioStream* stream = asLayerStream(source);
    if (!stream) return nullptr;
    return new AudioVolumeCurveStream(stream, offset, curve, length);
}

FObject* AFadeStreamMaker::makeCrossfadeStream(FObject* sourceA, int64 offsetA, const MInterpolator* curveA,
                                               int32 lengthA, FObject* sourceB, int64 offsetB,
                                               const MInterpolator* curveB, int32 lengthB, int32 shift,
                                               float gainB) {
    AudioStream* streamA = asLayerStream(sourceA);
    AudioStream* streamB = asLayerStream(sourceB);
    // ACrossfadeStream accepts a null source but cannot be opened without both, so an unusable one
    // is refused here.
    if (!streamA || !streamB) return nullptr;
    return new ACrossfadeStream(streamA, offsetA, curveA, lengthA, streamB, offsetB, curveB, lengthB, shift,
                                gainB);
}

bool AFadeStreamMaker::install() {
    // Static because its address is passed on and must outlive this call; repeated calls hand over
    // the same object.
    static AFadeStreamMaker maker;
    MAudioStreamMaker::install(&maker);
    return true;
}
