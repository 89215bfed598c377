// The fade streams' loops for processors with AVX2 and FMA: eight floats a vector, each gain one
// fused multiply-add. Compiled with -mavx2 -mfma; called only where the processor has them.
#include "sequencer/audio/streams/fadestreammix.h"

#include <immintrin.h>

#include <cstddef>

namespace {

// The frame numbers of one vector's samples: the channels of a frame share its gain.
template <int32 kChannels> __m256 fadeMixStepsAvx2() {
    if constexpr (kChannels == 1) return _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_setr_ps(0, 0, 1, 1, 2, 2, 3, 3);
}

// Mono or stereo frames of one line, four vectors a round and then one at a time; the frame it
// stopped at. The frame numbers count on in the vectors (exact: whole numbers far below 2^24).
template <int32 kChannels> int32 crossfadeLineAvx2(float* out, const float* a, const FadeLine& line) {
    constexpr int32 kFramesPerVector = 8 / kChannels;
    const int32 frames = line.frames;
    const __m256 vectorFrames = _mm256_set1_ps(float(kFramesPerVector));
    const __m256 startA = _mm256_set1_ps(line.startA), slopeA = _mm256_set1_ps(line.slopeA);
    const __m256 startB = _mm256_set1_ps(line.startB), slopeB = _mm256_set1_ps(line.slopeB);
    const auto mixAt = [&](int32 i, __m256 at) {
        float* to = out + size_t(i) * kChannels;
        const __m256 fromA =
            _mm256_mul_ps(_mm256_fmadd_ps(slopeA, at, startA), _mm256_loadu_ps(a + size_t(i) * kChannels));
        _mm256_storeu_ps(to,
                         _mm256_fmadd_ps(_mm256_fmadd_ps(slopeB, at, startB), _mm256_loadu_ps(to), fromA));
    };
    __m256 at = fadeMixStepsAvx2<kChannels>();
    int32 i = 0;
    for (; i + 4 * kFramesPerVector <= frames; i += 4 * kFramesPerVector) {
        // Four independent vectors, so that no round waits for the count of the last.
        const __m256 at1 = _mm256_add_ps(at, vectorFrames);
        const __m256 at2 = _mm256_add_ps(at1, vectorFrames);
        const __m256 at3 = _mm256_add_ps(at2, vectorFrames);
        mixAt(i, at);
        mixAt(i + kFramesPerVector, at1);
        mixAt(i + 2 * kFramesPerVector, at2);
        mixAt(i + 3 * kFramesPerVector, at3);
        at = _mm256_add_ps(at3, vectorFrames);
    }
    for (; i + kFramesPerVector <= frames; i += kFramesPerVector) {
        mixAt(i, at);
        at = _mm256_add_ps(at, vectorFrames);
    }
    return i;
}

void crossfadeAvx2(float* out, const float* a, int32 channels, const FadeLine* lines, int32 count) {
    for (int32 l = 0; l < count; ++l) {
        const FadeLine& line = lines[l];
        int32 i = 0;
        if (channels == 1) i = crossfadeLineAvx2<1>(out, a, line);
        if (channels == 2) i = crossfadeLineAvx2<2>(out, a, line);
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

template <int32 kChannels> int32 scaleLineAvx2(float* samples, const FadeLine& line) {
    constexpr int32 kFramesPerVector = 8 / kChannels;
    const int32 frames = line.frames;
    const __m256 vectorFrames = _mm256_set1_ps(float(kFramesPerVector));
    const __m256 start = _mm256_set1_ps(line.startA), slope = _mm256_set1_ps(line.slopeA);
    const auto scaleAt = [&](int32 i, __m256 at) {
        float* to = samples + size_t(i) * kChannels;
        _mm256_storeu_ps(to, _mm256_mul_ps(_mm256_loadu_ps(to), _mm256_fmadd_ps(slope, at, start)));
    };
    __m256 at = fadeMixStepsAvx2<kChannels>();
    int32 i = 0;
    for (; i + 4 * kFramesPerVector <= frames; i += 4 * kFramesPerVector) {
        const __m256 at1 = _mm256_add_ps(at, vectorFrames);
        const __m256 at2 = _mm256_add_ps(at1, vectorFrames);
        const __m256 at3 = _mm256_add_ps(at2, vectorFrames);
        scaleAt(i, at);
        scaleAt(i + kFramesPerVector, at1);
        scaleAt(i + 2 * kFramesPerVector, at2);
        scaleAt(i + 3 * kFramesPerVector, at3);
        at = _mm256_add_ps(at3, vectorFrames);
    }
    for (; i + kFramesPerVector <= frames; i += kFramesPerVector) {
        scaleAt(i, at);
        at = _mm256_add_ps(at, vectorFrames);
    }
    return i;
}

void scaleAvx2(float* samples, int32 channels, const FadeLine* lines, int32 count) {
    for (int32 l = 0; l < count; ++l) {
        const FadeLine& line = lines[l];
        int32 i = 0;
        if (channels == 1) i = scaleLineAvx2<1>(samples, line);
        if (channels == 2) i = scaleLineAvx2<2>(samples, line);
        for (; i < line.frames; ++i) {
            const float gain = line.slopeA * float(i) + line.startA;
            for (int32 c = 0; c < channels; ++c) samples[size_t(i) * size_t(channels) + size_t(c)] *= gain;
        }
        samples += size_t(line.frames) * size_t(channels);
    }
}

} // namespace

const FadeStreamMix& fadeStreamMixAvx2() {
    static const FadeStreamMix mix{&crossfadeAvx2, &scaleAvx2};
    return mix;
}
