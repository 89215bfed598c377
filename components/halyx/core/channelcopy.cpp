/*
 * Moves one block of float samples between a driver's buffer and a channel's own, with zeros
 * standing in for an inactive channel.
 */
#include "components/halyx/core/channelcopy.h"

#include <cstring>

namespace halyx {

void copyCaptureIn(Channel& channel, const float* source, int32 frames) noexcept {
    if (!channel.isActive()) {
        channel.clearIfDeactivated();
        return;
    }
    std::memcpy(channel.getBuffer(), source, sizeof(float) * frames);
}

void copyPlaybackOut(const Channel& channel, float* target, int32 frames, int32 cycleFrames) noexcept {
    if (!channel.isActive()) {
        std::memset(target, 0, sizeof(float) * cycleFrames);
        return;
    }
    std::memcpy(target, channel.getBuffer(), sizeof(float) * frames);
    // With frames 200 and cycleFrames 256, the last 56 samples are zeroed; otherwise they would
    // keep whatever target held before.
    if (frames < cycleFrames) std::memset(target + frames, 0, sizeof(float) * (cycleFrames - frames));
}

} // namespace halyx
