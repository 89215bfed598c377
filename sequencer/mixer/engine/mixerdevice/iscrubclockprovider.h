// `IScrubClockProvider`: the receiver of the engine's per-block step, the program's scrub clock.
// The mixer device calls it once per audio block with the block's samples and the engine's rate.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IScrubClockProvider {
public:
    // The samples of the block just processed and the engine's sample rate. Audio thread: no
    // allocation, no lock, no I/O.
    virtual void tick(int32 samples, double sampleRate) = 0;

protected:
    ~IScrubClockProvider() = default;
};
