#include "sequencer/audio/streams/fadestreammix.h"

#include "sequencer/audio/dsp/dspcpuinfo.h"

#include <cstddef>
#include <cstring>

namespace {

// Four floats for the vector unit (SSE on every x86-64, NEON on ARM); loads and stores go
// through memcpy, so no alignment is assumed.
typedef float FadeMixFloat4 __attribute__((vector_size(16)));

FadeMixFloat4 loadFadeMix4(const float* from) {
    FadeMixFloat4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

void storeFadeMix4(float* to, FadeMixFloat4 v) {
    std::memcpy(to, &v, sizeof v);
}

// The frame numbers of one vector's samples: the channels of a frame share its gain.
template <int32 kChannels> FadeMixFloat4 fadeMixSteps() {
    if constexpr (kChannels == 1) return FadeMixFloat4{0, 1, 2, 3};
    return FadeMixFloat4{0, 0, 1, 1};
}

// Mono or stereo frames of one line, a vector at a time; the frame it stopped at. The frame
// numbers count on in the vector (exact: whole numbers far below 2^24).
template <int32 kChannels> int32 crossfadeLine(float* out, const float* a, const FadeLine& line) {
    constexpr int32 kFramesPerVector = 4 / kChannels;
    FadeMixFloat4 at = fadeMixSteps<kChannels>();
    int32 i = 0;
    for (; i + kFramesPerVector <= line.frames; i += kFramesPerVector) {
        float* to = out + size_t(i) * kChannels;
        const FadeMixFloat4 mixed =
            (line.slopeB * at + line.startB) * loadFadeMix4(to) +
            (line.slopeA * at + line.startA) * loadFadeMix4(a + size_t(i) * kChannels);
        storeFadeMix4(to, mixed);
        at += float(kFramesPerVector);
    }
    return i;
}

void crossfadeGeneric(float* out, const float* a, int32 channels, const FadeLine* lines, int32 count) {
    for (int32 l = 0; l < count; ++l) {
        const FadeLine& line = lines[l];
        int32 i = 0;
        if (channels == 1) i = crossfadeLine<1>(out, a, line);
        if (channels == 2) i = crossfadeLine<2>(out, a, line);
        for (; i < line.frames; ++i) {
            const float gainA = line.slopeA * float(i) + line.startA;
            const float gainB = line.slopeB * float(i) + line.startB;
            float* to = out + size_t(i) * size_t(channels);
            const float* from = a + size_t(i) * size_t(channels);
            for (int32 c = 0; c < channels; ++c) to[c] = gainB * to[c] + gainA * from[c];
        }
        out += size_t(line.frames) * size_t(channels);
        a += size_t(line.frames) * size_t(channels);
    }
}

template <int32 kChannels> int32 scaleLine(float* samples, const FadeLine& line) {
    constexpr int32 kFramesPerVector = 4 / kChannels;
    FadeMixFloat4 at = fadeMixSteps<kChannels>();
    int32 i = 0;
    for (; i + kFramesPerVector <= line.frames; i += kFramesPerVector) {
        float* to = samples + size_t(i) * kChannels;
        storeFadeMix4(to, loadFadeMix4(to) * (line.slopeA * at + line.startA));
        at += float(kFramesPerVector);
    }
    return i;
}

void scaleGeneric(float* samples, int32 channels, const FadeLine* lines, int32 count) {
    for (int32 l = 0; l < count; ++l) {
        const FadeLine& line = lines[l];
        int32 i = 0;
        if (channels == 1) i = scaleLine<1>(samples, line);
        if (channels == 2) i = scaleLine<2>(samples, line);
        for (; i < line.frames; ++i) {
            const float gain = line.slopeA * float(i) + line.startA;
            for (int32 c = 0; c < channels; ++c) samples[size_t(i) * size_t(channels) + size_t(c)] *= gain;
        }
        samples += size_t(line.frames) * size_t(channels);
    }
}

} // namespace

const FadeStreamMix& fadeStreamMixGeneric() {
    static const FadeStreamMix mix{&crossfadeGeneric, &scaleGeneric};
    return mix;
}

const FadeStreamMix& fadeStreamMix() {
    static const FadeStreamMix& chosen =
        getCpuLevel() >= kDspLevelAvx2 ? fadeStreamMixAvx2() : fadeStreamMixGeneric();
    return chosen;
}
