// Thread timers without a window: the run-loop side of `Timer`.
//
// Every thread that starts a timer gets a queue of its own, because a thread timer calls back
// on the thread that created it, from that thread's loop. The loop bounds its wait with
// `nextDeadline` and calls `dispatchDue` (or `dispatchNext`, one tick at a time, where it
// interleaves other messages) when it wakes: the platform event loop does so for the UI
// thread; tests pump the queue themselves with a time of their choosing. Like a Windows timer,
// a timer that was held up ticks once, not once per missed interval.
//
// Every operation works on the calling thread's queue; no lock is needed or taken. Times are
// milliseconds of `ThreadTimerQueue::now`.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ThreadTimerQueue {
public:
    using TimerProc = void (*)(uint64 id);
    // Shorter intervals are raised to this, as Windows does.
    static constexpr uint32 kMinimumInterval = 10;

    // Starts a timer first due one interval from now; answers its id, never 0.
    static uint64 setTimer(uint32 milliseconds, TimerProc proc);
    // False when the id does not run on this thread.
    static bool killTimer(uint64 id);
    static int32 countTimers();

    // The earliest deadline of this thread's timers, -1 when none runs.
    static int64 nextDeadline();
    // Calls the procedure of the earliest due timer once and rearms it; false when none is due.
    static bool dispatchNext(int64 nowMs);
    // Calls every timer due at nowMs once; answers how many were called. Timers started by a
    // callback are due one interval later, so the call always ends.
    static int32 dispatchDue(int64 nowMs);

    // Milliseconds of the monotonic clock.
    static int64 now();
};
