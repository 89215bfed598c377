#include "sequencer/audio/streams/audiovolumecurvestream.h"

#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/fadegainramp.h"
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
        if (curve->setRange(0.0, double(getFrameCount()), 0.0, 1.0)) curve->pointsChanged();
    }
    return handle;
}

namespace {

// Four floats for the vector unit; loads and stores go through memcpy, so no alignment is assumed.
typedef float VolumeCurveFloat4 __attribute__((vector_size(16)));

VolumeCurveFloat4 loadVolume4(const float* from) {
    VolumeCurveFloat4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// Mono or stereo frames from frame i on, eight samples a round; the frame index i it stopped at.
template <int32 kChannels> int32 scaleVolumeRounds(float* samples, int32 frames, float start, float slope) {
    constexpr int32 kFramesPerVector = 4 / kChannels;
    const VolumeCurveFloat4 steps =
        kChannels == 1 ? VolumeCurveFloat4{0, 1, 2, 3} : VolumeCurveFloat4{0, 0, 1, 1};
    int32 i = 0;
    for (; i + 2 * kFramesPerVector <= frames; i += 2 * kFramesPerVector) {
        // From the frame number afresh each round, so that no round waits for the last.
        const VolumeCurveFloat4 at = steps + float(i);
        float* to = samples + size_t(i) * kChannels;
        const VolumeCurveFloat4 first = loadVolume4(to) * (slope * at + start);
        const VolumeCurveFloat4 second =
            loadVolume4(to + 4) * (slope * (at + float(kFramesPerVector)) + start);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + 4, &second, sizeof second);
    }
    return i;
}

// Multiplies frames frames by the gain line from start; mono and stereo eight samples at a time.
void scaleVolumeRun(float* samples, int32 frames, int32 channels, float start, float slope) {
    int32 i = 0;
    if (channels == 1) i = scaleVolumeRounds<1>(samples, frames, start, slope);
    if (channels == 2) i = scaleVolumeRounds<2>(samples, frames, start, slope);
    for (; i < frames; ++i) {
        const float gain = slope * float(i) + start;
        for (int32 c = 0; c < channels; ++c) samples[size_t(i) * size_t(channels) + size_t(c)] *= gain;
    }
}

} // namespace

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
    int32 frame = 0;
    while (frame < exactFrom) {
        float start = 0.0f, slope = 0.0f;
        int32 step = 0;
        const int32 run = std::min(ramp.line(start, slope, step), exactFrom - frame);
        scaleVolumeRun(buffer + size_t(frame) * size_t(channels), run, channels, start + slope * float(step),
                       slope);
        ramp.advance(run);
        frame += run;
    }
    for (; frame < frames; ++frame)
        scaleVolumeRun(buffer + size_t(frame) * size_t(channels), 1, channels, shape.exact(position + frame),
                       0.0f);
    return true;
}
