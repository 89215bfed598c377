// Deadline heap behind the run loop's timers.
//
// The platform event loop keeps every running timer here (window timers and the thread
// timers of `Timer`), asks for the next deadline to bound its wait, and takes due timers
// one at a time. A due timer stays due until it is rearmed: like a Windows timer it is a
// flag, not a count, so a loop that was held up sees one tick and no catch-up burst.
//
// Owned by the event loop; used from the thread that runs it only (no lock). Times are
// milliseconds on any monotonic clock the caller chooses.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <unordered_map>
#include <vector>

class TimerQueue {
public:
    using Key = uint64;
    // Filter for `firstDue`: true when the timer may be taken.
    using Filter = bool (*)(Key key, void* context);

    // Starts `key`, or restarts it with the new interval: first due at now + interval.
    void start(Key key, uint32 intervalMs, int64 nowMs);
    // Stops `key`; false when it was not running.
    bool stop(Key key);
    bool contains(Key key) const { return entries.count(key) != 0; }
    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }

    // Earliest deadline of all running timers, -1 when none runs.
    int64 nextDeadline();
    // The due timer (deadline <= now) with the earliest deadline that passes the filter
    // (no filter: any); timers started earlier win ties. Changes nothing.
    bool firstDue(int64 nowMs, Key& key, Filter filter = nullptr, void* context = nullptr);
    // After delivery: next due one interval after now, however many intervals were missed.
    void rearm(Key key, int64 nowMs);

private:
    struct Entry {
        uint32 interval;
        int64 deadline;
        uint64 generation;
    };
    struct Slot {
        int64 deadline;
        uint64 order;
        Key key;
        uint64 generation;
    };
    static bool later(const Slot& a, const Slot& b);
    bool isCurrent(const Slot& slot) const;
    void schedule(Key key, Entry& entry, int64 deadline);
    void dropStaleTop();

    std::unordered_map<Key, Entry> entries;
    // Min-heap on (deadline, order); slots of stopped or rescheduled timers stay until they
    // reach the top or the heap is compacted.
    std::vector<Slot> heap;
    uint64 nextOrder = 0;
    uint64 nextGeneration = 0;
};
