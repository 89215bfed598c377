// `IRecorderHost`: what the recorder tells the multitrack audio device and asks it while takes
// start and stop. The device hands its own part to the recorder it creates.
//
// Threads: called on the main thread and on the thread that processes the transport's commands
// (record start and stop). The device keeps its counters and state bits in atomics for this.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IRecorderHost {
public:
    virtual ~IRecorderHost() = default;

    // An audio channel's record enable changed; channelIndex is its index among the mixer's audio
    // channels (-1 when unknown).
    virtual void onRecordEnableChanged(int32 channelIndex) = 0;
    // An audio channel started (started = true) or stopped recording at the transport time (s).
    virtual void onRecordStateChanged(int32 channelIndex, bool started, double time) = 0;
    // True when less than two minutes of record time remain. An estimate that is not known (never
    // computed, or free space unreadable) is not "nearly full": it never refuses a start.
    virtual bool isDiskNearlyFull() = 0;
};
