/*
 * Works out the expected bytes with plain loops over block, channel and frame, so each channel's
 * pair is complete before the next begins.
 */
#include "tests/support/peakentries.h"

#include <algorithm>
#include <cstring>

namespace {

void appendLittleFloat(std::string& bytes, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Shifting fixes the byte order whatever the host's: 1.0f is 0x3F800000 and gives 00 00 80 3F.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(bits >> (8 * i)));
}

} // namespace

std::string expectedPeakEntries(int32_t channels, const std::vector<float>& samples, int32_t framesPerPeak) {
    std::string bytes;
    if (channels <= 0 || framesPerPeak <= 0) return bytes;
    // Rounds down, so an incomplete last frame is ignored: 5 samples in 2 channels make 2 frames.
    const size_t frames = samples.size() / size_t(channels);
    for (size_t first = 0; first < frames; first += size_t(framesPerPeak)) {
        const size_t end = std::min(frames, first + size_t(framesPerPeak));
        for (int32_t channel = 0; channel < channels; ++channel) {
            float highest = 0.0f, deepest = 0.0f;
            for (size_t frame = first; frame < end; ++frame) {
                const float s = samples[frame * size_t(channels) + size_t(channel)];
                if (s > 0.0f)
                    highest = std::max(highest, s);
                else
                    deepest = std::max(deepest, -s);
            }
            appendLittleFloat(bytes, highest);
            appendLittleFloat(bytes, deepest);
        }
    }
    return bytes;
}
