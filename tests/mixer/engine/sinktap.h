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
    // True once the channel carries signal throughout a stretch: after settleBlocks blocks
    // (runBlocks(n) runs n blocks, false when the engine stopped), eight blocks are read, at least
    // four blocks' worth and never silent. A loaded host can stall the engine for a while (the
    // mixer restarts it at its idle passes), so a silent stretch is tried again, ten times in all.
    template <typename RunBlocks> bool playsThroughout(RunBlocks runBlocks, int64 settleBlocks) {
        for (int32 attempt = 0; attempt < 10; ++attempt) {
            if (!runBlocks(settleBlocks)) return false;
            skip();
            if (!runBlocks(8)) return false;
            drain();
            if (samples.size() >= 4 * block.size() && silentFrom(0) == samples.size()) return true;
        }
        return false;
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
