// What a driver's audio thread calls once per block.
//
// The library's core knows the engine only through this: the manager wraps the program's
// IProcessCallback in one of these. Owned by whoever hands it to ClientSlot::exchange; called
// on the audio thread only, so an implementation must not allocate, lock, wait or do I/O.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace halyx {

class ProcessClient {
public:
    // systemTime: CLOCK_MONOTONIC nanoseconds of the block's start; driverPosition: the
    // driver's 64-bit sample position of the block.
    virtual int32 onAudioBlock(int64 systemTime, int64 driverPosition) = 0;
    // The same with the frames the block delivers (what the engine calls); without an override
    // the frames go unheard.
    virtual int32 onAudioBlockFrames(int64 systemTime, int64 driverPosition, int32 frames) {
        (void)frames;
        return onAudioBlock(systemTime, driverPosition);
    }

protected:
    ~ProcessClient() = default;
};

} // namespace halyx
