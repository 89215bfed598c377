/*
 * Compares each FadeStreamMix implementation listed for this processor with gains worked out frame
 * by frame in double precision. Two test signals are mixed, and one of them scaled, over a list of
 * gain lines laid end to end, and the results are checked sample by sample. The same lines run
 * with 1, 2, 3 and 8 channels, so vector loops meet different remainders.
 */
#include "sequencer/audio/streams/fadestreammix.h"

#include "sequencer/audio/dsp/dspcpuinfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Every level this processor runs, by name.
std::vector<std::pair<std::string, const FadeStreamMix*>> fadeMixLevels() {
    std::vector<std::pair<std::string, const FadeStreamMix*>> levels = {{"plain", &fadeStreamMixGeneric()}};
    // AVX2 instructions fault on a processor without them, so that level joins the list after the
    // check; elsewhere the plain one is tested alone.
    if (isCpuLevelSupported(kDspLevelAvx2)) levels.push_back({"AVX2", &fadeStreamMixAvx2()});
    return levels;
}

float fadeMixSample(size_t index, int32 salt) {
    return 0.9f * float(std::sin(0.37 * double(index) + salt));
}

// Lines of every length the vector loops split differently: single frames, lengths that are no
// multiple of a vector or a round, and lines that fall and rise past 1.
const std::vector<FadeLine> kFadeMixLines = {
    {1, 0.5f, 0.0f, 0.25f, 0.0f},       {7, 1.0f, -0.1f, 0.0f, 0.1f},     {100, 1.0f, -0.01f, 0.0f, 0.008f},
    {37, 0.3f, 0.02f, 0.9f, -0.02f},    {3, 0.0f, 0.0f, 2.0f, 0.0f},      {64, 0.75f, 0.004f, 0.1f, 0.013f},
    {100, 0.05f, -0.0005f, 1.2f, 0.0f}, {33, 1.5f, -0.04f, -0.2f, 0.03f},
};

TEST(FadeStreamMix, EveryLevelMixesAndScalesEveryFrameOnItsLines) {
    int32 total = 0;
    for (const FadeLine& line : kFadeMixLines) total += line.frames;
    for (const auto& [name, mix] : fadeMixLevels())
        for (int32 channels : {1, 2, 3, 8}) {
            SCOPED_TRACE(name + ", " + std::to_string(channels) + " channels");
            const size_t samples = size_t(total) * size_t(channels);
            std::vector<float> a(samples), b(samples), scaled(samples);
            for (size_t s = 0; s < samples; ++s) {
                a[s] = fadeMixSample(s, 1);
                b[s] = fadeMixSample(s, 2);
            }
            // crossfade works in place: its first buffer goes in holding b and comes out holding
            // the mix, so b itself stays intact for the expected values.
            std::vector<float> mixed = b;
            scaled = a;
            mix->crossfade(mixed.data(), a.data(), channels, kFadeMixLines.data(),
                           int32(kFadeMixLines.size()));
            mix->scale(scaled.data(), channels, kFadeMixLines.data(), int32(kFadeMixLines.size()));
            size_t frame = 0;
            int32 wrong = 0;
            for (const FadeLine& line : kFadeMixLines)
                for (int32 k = 0; k < line.frames; ++k, ++frame)
                    for (int32 c = 0; c < channels && wrong < 5; ++c) {
                        const size_t s = frame * size_t(channels) + size_t(c);
                        // k restarts at 0 for each line while frame runs on through the buffer. On
                        // the second line, 1 falling by 0.1 against 0 rising by 0.1, k = 3 is
                        // frame 4 with gains of 0.7 and 0.3.
                        const double gainA = double(line.slopeA) * k + line.startA;
                        const double gainB = double(line.slopeB) * k + line.startB;
                        const double wantMix = gainB * b[s] + gainA * a[s];
                        const double wantScale = gainA * a[s];
                        if (std::abs(mixed[s] - wantMix) <= 1e-6 && std::abs(scaled[s] - wantScale) <= 1e-6)
                            continue;
                        ADD_FAILURE()
                            << "frame " << frame << " channel " << c << ": mix " << mixed[s] << " (expected "
                            << wantMix << "), scale " << scaled[s] << " (expected " << wantScale << ")";
                        ++wrong;
                    }
        }
}

} // namespace
