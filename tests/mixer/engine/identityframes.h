// Finding where a stretch of played samples stands in the identity signal scaled by a gain: the
// codes next to the one the first sample over the gain stands for are tried in turn.
// Header-only; any thread.
#pragma once

#include "tests/audio/graph/identityblocks.h"

#include <cmath>

// Visits, from reach codes below to reach codes above, the frames of channel whose codes lie
// next to the one that sample over gain stands for (the signal scaled by gain); visit(frame)
// answers true to stop there.
template <typename Visit>
void visitScaledCodeFrames(float sample, double gain, int32 reach, int32 channel, Visit visit) {
    const double half = double(1 << (kIdentityBits - 1));
    const auto code = int64(std::llround(double(sample) / gain * half + half));
    for (int64 d = -reach; d <= reach; ++d) {
        const auto candidate = uint32((code + d) & ((int64(1) << kIdentityBits) - 1));
        if (visit(halyx::testsig::frameOf(candidate, channel, kIdentityBits))) return;
    }
}
