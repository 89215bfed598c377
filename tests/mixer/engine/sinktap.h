// `SinkTap`: what the dummy device played on one of its playback channels, taken from the
// device's playback tap in whole blocks. Main thread (the tap's ring is filled by the device's
// audio thread).
#pragma once

#include "components/halyx/core/spscring.h"
#include "components/halyx/dummy/control.h"

#include <cstddef>
#include <vector>

class SinkTap {
public:
    explicit SinkTap(int32 blockSize = 256) : block(static_cast<size_t>(blockSize)) {}

    void attach(halyx::dummy::Control& control, int32 channel) { control.setPlaybackTap(channel, &ring); }
    // Appends everything readable.
    void drain() {
        const auto size = static_cast<int64>(block.size());
        while (ring.readable() >= size) {
            ring.read(block.data(), size);
            samples.insert(samples.end(), block.begin(), block.end());
        }
    }
    // Drops what was played so far.
    void skip() {
        drain();
        samples.clear();
    }
    // The first index from which every sample is 0, at or after from.
    size_t silentFrom(size_t from) const {
        size_t at = samples.size();
        while (at > from && samples[at - 1] == 0.0f) --at;
        return at;
    }

    // 43 s at 96 kHz: more than any test plays while it looks elsewhere.
    halyx::SpscRing ring{1 << 22};
    std::vector<float> samples;

private:
    std::vector<float> block;
};
