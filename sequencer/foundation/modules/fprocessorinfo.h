// The processors the process may run on: how many the system has and which of them are in the
// process's affinity mask (sched_getaffinity). The engine's multiprocessing sizes its slave
// threads by it and pins each slave to one processor of the mask.
//
// A test seam replaces the answer with a given count and mask, so that slave counts can be
// tested for any machine. Any thread may ask; the seam is set by tests on their main thread
// while no engine thread asks.
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct FProcessorInfo {
    // Processors the system has.
    int32 processors = 0;
    // Processors in the process's affinity mask.
    int32 usable = 0;
    // Bit i: processor i is in the affinity mask (processors 0 .. 63).
    uint64 mask = 0;
};

// The processors of this process (or the test seam's).
FProcessorInfo processorInfo();
// True when processor index is below the system's count and in the affinity mask.
bool isProcessorUsable(int32 index);

// Test seam: from now on processorInfo answers count processors with the given mask (the usable
// count is the mask's population below count).
void setProcessorInfoForTests(int32 count, uint64 mask);
// Back to the system's answer.
void clearProcessorInfoForTests();
