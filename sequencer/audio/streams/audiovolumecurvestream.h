// `AudioVolumeCurveStream`, a range of another stream multiplied by a gain curve: the play-slice
// collector plays an event's fades, its automatic fades and its volume curve through it.
//
// Frame 0 is frame offset of the source; the stream is length frames long and silent past them.
// The curve, a private copy fitted on the first open onto [0, length] and the values [0, 1], is
// evaluated exactly every 100 frames and linearly between (exactly, frame by frame, in the last
// 100 frames of a read near the end); a gain that is not a finite number plays as 0. Without a
// curve the frames pass unchanged. Reading, seeking and closing are those of
// `AudioProcessingStream`; it works in place on the frames the source read delivered, so it
// allocates nothing while it is read. Reference counted; no lock: one reader at a time.
#pragma once

#include "sequencer/audio/streams/audioprocessingstream.h"

class MInterpolator;
struct FadeGainShape;

class AudioVolumeCurveStream : public AudioProcessingStream {
public:
    FOBJECT_TYPE(AudioVolumeCurveStream, AudioProcessingStream)

    // Takes a reference to source and a copy of curve (which may be null).
    AudioVolumeCurveStream(AudioStream* source, int64 offset, const MInterpolator* curve, int64 length);
    // The same range of the same source with a copy of the curve, not open.
    AudioVolumeCurveStream(const AudioVolumeCurveStream& other);
    ~AudioVolumeCurveStream() override;

    CmObject* clone() const override { return new AudioVolumeCurveStream(*this); }

    // The open of `AudioProcessingStream`; the first one fits the curve onto the stream.
    AudioStreamHandle* openDataStream(int32 mode) override;

    // The gain at position q: 0 from the frame count on (and where the curve's value is not a
    // finite number), else the curve's value; 1 everywhere without a curve. For tests.
    float gainAt(int64 q);
    // The stream's own curve, or null; for tests.
    const MInterpolator* getCurve() const { return curve; }

protected:
    bool process(float* buffer, int32 frames, int32 channels, int64 position) override;

private:
    FadeGainShape gainShape();

    MInterpolator* curve;
};
