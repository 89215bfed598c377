// Counts the calls that must never happen on a realtime thread (the driver's audio thread and
// the realtime slaves): heap allocation, mutex, condition-variable and read-write lock waits,
// and file I/O. The executable that links realtimeinterpose.cpp replaces those functions with
// counting forwarders; a call counts when the calling thread carries the realtime marker.
#pragma once

#include <cstdint>

namespace RealtimeCalls {

enum Kind : int {
    kAllocation = 0, // malloc, calloc, realloc, free, aligned_alloc, posix_memalign, new, delete
    kLock,           // pthread mutex, condition variable and read-write lock waits
    kFileIO,         // open, read, write, pread, pwrite, fsync
    kKindCount,
};

// Calls of the kind counted on marked threads since the last reset.
int64_t count(Kind kind);
int64_t total();
void reset();
// The name of the function behind the first counted call since the last reset ("" when none).
const char* firstName();
// The call stack of that first call, recorded when it was counted: up to max return addresses
// into frames (innermost first); answers how many (0 when none was counted).
int firstStack(void** frames, int max);

} // namespace RealtimeCalls
