// The clocks of the base library: the system millisecond tick and a nanosecond clock that reads
// the processor's cycle counter, calibrated once against the performance counter (the monotonic
// clock), with the performance counter itself as fallback. The realtime barriers and the UI's
// redraw timing use the nanosecond clock; only differences of its values mean anything.
//
// Any thread may call these. The calibration result is a process global written without a
// lock: concurrent first calls may both calibrate, each storing a valid value.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// Milliseconds of the monotonic clock; wraps after about 49.7 days.
uint32 getTickCount();
// True when the cycle counter is (or already was) calibrated; false when the performance
// counter cannot be read. The first call busy-waits for at least 5 ms.
bool calibrateCycleCounter();
// 0 when no clock is available.
int64 getSystemNanoseconds();

// The counters a calibration reads; a fake set lets tests measure a known clock.
struct ClockCounters {
    bool (*readPerformanceCounter)(int64& ticks);
    bool (*readPerformanceFrequency)(int64& ticksPerSecond);
    uint64 (*readCycleCounter)();
};
// The counters of this machine.
const ClockCounters& systemClockCounters();
// Nanoseconds per cycle-counter tick measured over at least 5 ms of the performance counter,
// taking the time that really elapsed; repeated while a measurement took 500 ms or more (the
// thread was held up). 0 when the performance counter cannot be read or the cycle counter did
// not move.
double measureNanosecondsPerCycle(const ClockCounters& counters);
