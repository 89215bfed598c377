/*
 * Keeps a timer queue and a table of procedures in thread-local storage, made when a thread first
 * uses them. The queue knows which id is due and when, and the table maps that id to the function
 * to call, so starting and killing a timer change both. A dispatch asks the queue for a due id,
 * rearms it and then looks up its function.
 */
#include "sequencer/base/threads/threadtimerqueue.h"

#include "sequencer/base/threads/timerqueue.h"

#include <algorithm>
#include <unordered_map>

#include <time.h>

namespace {

struct ThreadTimers {
    TimerQueue queue;
    std::unordered_map<uint64, ThreadTimerQueue::TimerProc> procs;
    uint64 nextId = 1;
};

ThreadTimers& timers() {
    thread_local ThreadTimers instance;
    return instance;
}

} // namespace

uint64 ThreadTimerQueue::setTimer(uint32 milliseconds, TimerProc proc) {
    ThreadTimers& t = timers();
    uint64 id = t.nextId++;
    while (id == 0 || t.procs.count(id)) id = t.nextId++;
    t.procs[id] = proc;
    t.queue.start(id, std::max(milliseconds, kMinimumInterval), now());
    return id;
}

bool ThreadTimerQueue::killTimer(uint64 id) {
    ThreadTimers& t = timers();
    if (t.procs.erase(id) == 0) return false;
    t.queue.stop(id);
    return true;
}

int32 ThreadTimerQueue::countTimers() {
    return static_cast<int32>(timers().procs.size());
}

int64 ThreadTimerQueue::nextDeadline() {
    return timers().queue.nextDeadline();
}

bool ThreadTimerQueue::dispatchNext(int64 nowMs) {
    ThreadTimers& t = timers();
    TimerQueue::Key id;
    if (!t.queue.firstDue(nowMs, id)) return false;
    // Rearmed before the call: the procedure may kill its own timer or start others.
    t.queue.rearm(id, nowMs);
    // A null procedure is skipped, yet its tick still counts and the result is true.
    auto it = t.procs.find(id);
    if (it != t.procs.end() && it->second) it->second(id);
    return true;
}

int32 ThreadTimerQueue::dispatchDue(int64 nowMs) {
    int32 called = 0;
    while (dispatchNext(nowMs)) ++called;
    return called;
}

int64 ThreadTimerQueue::now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 2 s and 345678901 ns give 2000 + 345 = 2345; the division drops the rest.
    return static_cast<int64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
