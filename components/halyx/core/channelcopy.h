// The per-channel copies of a cycle between a driver's own per-cycle buffers and the stable
// channel buffers the program binds to. Audio thread: no allocation, no lock.
#pragma once

#include "components/halyx/core/channel.h"

namespace halyx {

// Capture: copies `frames` frames in when the channel is active; an inactive one is zeroed
// once instead.
void copyCaptureIn(Channel& channel, const float* source, int32 frames) noexcept;
// Playback: copies `frames` frames out and zeroes the rest of the driver's `cycleFrames`;
// an inactive channel gives zeros.
void copyPlaybackOut(const Channel& channel, float* target, int32 frames, int32 cycleFrames) noexcept;

} // namespace halyx
