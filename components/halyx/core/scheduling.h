// Scheduling of the library's threads: SCHED_FIFO where the system permits it, otherwise
// SCHED_OTHER with identical behaviour; processor pinning; denormal flushing.
//
// Plain functions, safe on any thread. readCurrentScheduling and enableDenormalFlushing are
// meant for the audio thread's first cycle (one system call, no allocation).
#pragma once

#include <pthread.h>

#include "sequencer/base/objects/ftypes.h"

namespace halyx {

struct ThreadScheduling {
    int32 policy = 0; // SCHED_OTHER
    int32 priority = 0;
};

// Tries SCHED_FIFO at `priority` for `thread`; false (thread unchanged) where RLIMIT_RTPRIO
// and CAP_SYS_NICE do not allow it.
bool applyRealtimeScheduling(pthread_t thread, int32 priority);
// Test seam: the request applyRealtimeScheduling makes instead of pthread_setschedparam
// (answers its error number, 0 for granted); null restores the system's.
using RealtimeRequest = int (*)(pthread_t thread, int32 priority);
void setRealtimeRequestForTests(RealtimeRequest request);
// The real policy of the calling thread: JACK reports realtime even where the kernel refused.
ThreadScheduling readCurrentScheduling();
// processor >= 0 pins the thread to that processor, -1 lifts the restriction.
bool setThreadProcessor(pthread_t thread, int32 processor);
// Flush-to-zero and denormals-are-zero for the calling thread.
void enableDenormalFlushing();
// Whether locking all present and future memory is safe: RLIMIT_MEMLOCK is unlimited or the
// process holds CAP_IPC_LOCK. Under a finite limit, later allocations past it would fail.
bool mayLockAllMemory();
// mlockall (present and future pages) where mayLockAllMemory() allows it; false when skipped
// or refused (the library runs on regardless, only with page faults possible on the audio
// thread). Main thread; not on an audio thread (it faults every page in).
bool lockProcessMemory();

} // namespace halyx
