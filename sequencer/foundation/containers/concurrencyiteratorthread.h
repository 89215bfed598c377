// Concurrent iteration: every entry of a container offered to a filter by several threads at
// once, each walking one consecutive slice with its own iterator; the walk stops early as soon
// as the filter refuses an entry. `ConcurrencyIteratorThread` is the thread of one slice.
//
// Threads, iterators and the stop flag live only during one call of `forEachConcurrently`,
// which returns after every thread it started has ended. The container must not change during
// the call, and the filter's `accept` must be safe to call from several threads at once.
#pragma once

#include "sequencer/base/threads/fthread.h"

#include <atomic>

class CmContainer;
class CmObjectFilter;

class ConcurrencyIteratorThread : public FThread {
public:
    ConcurrencyIteratorThread(const CmContainer* container, CmObjectFilter* filter, std::atomic<bool>* stop,
                              int32 start, int32 remaining);
    ~ConcurrencyIteratorThread() override;

    uint32 run() override;

private:
    const CmContainer* container;
    CmObjectFilter* filter;
    std::atomic<bool>* stop;
    int32 firstIndex;
    int32 remaining;
};

// True when the filter accepted every entry. threadCount below 1 means the processors the
// process may run on; slices are at least minimumPerThread entries long unless everything runs
// on the calling thread, which always walks the last slice itself.
bool forEachConcurrently(const CmContainer& container, CmObjectFilter& filter, int32 threadCount,
                         int32 minimumPerThread);
