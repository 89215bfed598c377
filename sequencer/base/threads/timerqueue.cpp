/*
 * Finds the earliest timer with a heap whose slots are not edited in place: a start or rearm gives
 * the entry a new generation and pushes a fresh slot, and slots that no longer match the map are
 * skipped or dropped later.
 */
#include "sequencer/base/threads/timerqueue.h"

#include <algorithm>

// The standard heap keeps its greatest element in front, so later counts as greater and the
// earliest slot surfaces.
bool TimerQueue::later(const Slot& a, const Slot& b) {
    if (a.deadline != b.deadline) return a.deadline > b.deadline;
    return a.order > b.order;
}

bool TimerQueue::isCurrent(const Slot& slot) const {
    auto it = entries.find(slot.key);
    return it != entries.end() && it->second.generation == slot.generation;
}

void TimerQueue::schedule(Key key, Entry& entry, int64 deadline) {
    entry.deadline = deadline;
    // Numbers are unique across the queue, so slots from before a stop cannot match a key that is
    // started again.
    entry.generation = ++nextGeneration;
    heap.push_back({deadline, nextOrder++, key, entry.generation});
    std::push_heap(heap.begin(), heap.end(), later);
    // A timer restarted again and again would grow the heap with dead slots; rebuild it
    // from the live entries once they are the minority.
    if (heap.size() > 16 && heap.size() > 4 * entries.size()) {
        std::erase_if(heap, [this](const Slot& s) { return !isCurrent(s); });
        std::make_heap(heap.begin(), heap.end(), later);
    }
}

void TimerQueue::dropStaleTop() {
    while (!heap.empty() && !isCurrent(heap.front())) {
        std::pop_heap(heap.begin(), heap.end(), later);
        heap.pop_back();
    }
}

void TimerQueue::start(Key key, uint32 intervalMs, int64 nowMs) {
    Entry& entry = entries[key];
    entry.interval = intervalMs;
    schedule(key, entry, nowMs + intervalMs);
}

bool TimerQueue::stop(Key key) {
    if (entries.erase(key) == 0) return false;
    if (entries.empty()) heap.clear();
    return true;
}

int64 TimerQueue::nextDeadline() {
    dropStaleTop();
    return heap.empty() ? -1 : heap.front().deadline;
}

bool TimerQueue::firstDue(int64 nowMs, Key& key, Filter filter, void* context) {
    dropStaleTop();
    if (heap.empty() || heap.front().deadline > nowMs) return false;
    if (!filter) {
        key = heap.front().key;
        return true;
    }
    // Few timers run at once; a scan of the due slots is cheaper than a second index.
    const Slot* best = nullptr;
    for (const Slot& slot : heap) {
        if (slot.deadline > nowMs || !isCurrent(slot) || !filter(slot.key, context)) continue;
        if (!best || later(*best, slot)) best = &slot;
    }
    if (!best) return false;
    key = best->key;
    return true;
}

// A timer of 50 ms due at 100 and handled at 230 is next due at 280. A key that its callback has
// stopped is no longer found and stays stopped.
void TimerQueue::rearm(Key key, int64 nowMs) {
    auto it = entries.find(key);
    if (it == entries.end()) return;
    schedule(key, it->second, nowMs + it->second.interval);
}
