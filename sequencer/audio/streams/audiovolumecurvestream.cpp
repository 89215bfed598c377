#include "sequencer/audio/streams/audiovolumecurvestream.h"

#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/fadegainramp.h"
#include "sequencer/audio/streams/fadestreammix.h"
#include "sequencer/model/audio/minterpolator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

AudioVolumeCurveStream::AudioVolumeCurveStream(AudioStream* source, int64 offset, const MInterpolator* curve,
                                               int64 length)
    : AudioProcessingStream(source, offset, length), curve(cloneCurve(curve)) {}

// A copy of the curve rather than a shared one: evaluation writes the curve's search hint and the
// first open fits it, so two copies read on two disk threads must not share one.
AudioVolumeCurveStream::AudioVolumeCurveStream(const AudioVolumeCurveStream& other)
    : AudioProcessingStream(other), curve(cloneCurve(other.curve)) {}

AudioVolumeCurveStream::~AudioVolumeCurveStream() {
    if (curve) curve->release();
}

AudioStreamHandle* AudioVolumeCurveStream::openDataStream(int32 mode) {
    const bool wasOpen = getAccessor() != nullptr;
    AudioStreamHandle* handle = AudioProcessingStream::openDataStream(mode);
    if (handle && !wasOpen && curve) {
        // Derived always, not only when the range changes: a curve read back from the attribute
        // form arrives with its points and ranges but without a spline's coefficients.
        curve->setRange(0.0, double(getFrameCount()), 0.0, 1.0);
        curve->pointsChanged();
    }
    return handle;
}

// The curve up to the frame count, silence from there on.
FadeGainShape AudioVolumeCurveStream::gainShape() {
    FadeGainShape shape;
    shape.end = getFrameCount();
    shape.after = 0.0f;
    shape.curve = curve;
    return shape;
}

float AudioVolumeCurveStream::gainAt(int64 q) {
    if (!curve) return 1.0f;
    return gainShape().exact(q);
}

bool AudioVolumeCurveStream::process(float* buffer, int32 frames, int32 channels, int64 position) {
    if (!curve || frames <= 0) return true;
    const FadeGainShape shape = gainShape();
    // Near the end the last frames of the block are evaluated exactly.
    int32 exactFrom = frames;
    if (position + frames + FadeGainShape::kStep > shape.end)
        exactFrom = frames - std::min(frames, FadeGainShape::kStep);
    FadeGainRamp ramp(shape, position);
    // The lines of a batch first (the curve evaluations), then one loop over their frames.
    const FadeStreamMix& mix = fadeStreamMix();
    FadeLine lines[kFadeLinesPerBatch];
    int32 frame = 0;
    while (frame < exactFrom) {
        const int32 first = frame;
        int32 count = 0;
        for (; frame < exactFrom && count < kFadeLinesPerBatch; ++count) {
            FadeLine& line = lines[count];
            int32 step = 0;
            line.frames = std::min(ramp.line(line.startA, line.slopeA, step), exactFrom - frame);
            line.startA += line.slopeA * float(step);
            ramp.advance(line.frames);
            frame += line.frames;
        }
        mix.scale(buffer + size_t(first) * size_t(channels), channels, lines, count);
    }
    for (; frame < frames; ++frame) {
        const float gain = shape.exact(position + frame);
        float* to = buffer + size_t(frame) * size_t(channels);
        for (int32 c = 0; c < channels; ++c) to[c] *= gain;
    }
    return true;
}
