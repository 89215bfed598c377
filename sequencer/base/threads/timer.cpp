/*
 * Keeps a process-wide list of running timers, because the thread timer queue calls timerProc with
 * nothing but an id and the list leads from that id to the timer object and its callback.
 * Timer::create enters the timer in the list before it starts the thread timer, and stop takes it
 * out again. The first timer creates the list; the last one to stop deletes it.
 */
#include "sequencer/base/threads/timer.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/threads/threadtimerqueue.h"

namespace {

// Exists exactly while at least one timer runs.
TArray<WinPlatformTimer*>* runningTimers = nullptr;

} // namespace

Timer* Timer::create(ITimerCallback* callback, uint32 milliseconds) {
    auto* timer = new (std::nothrow) WinPlatformTimer(callback);
    if (!timer) return nullptr;
    if (!runningTimers) runningTimers = new (std::nothrow) TArray<WinPlatformTimer*>(0, 10);
    if (!runningTimers || !runningTimers->add(timer)) {
        if (runningTimers && runningTimers->getCount() == 0) {
            delete runningTimers;
            runningTimers = nullptr;
        }
        // timerId is still 0 here, so the stop in the destructor returns at once.
        timer->release();
        return nullptr;
    }
    timer->timerId = ThreadTimerQueue::setTimer(milliseconds, &WinPlatformTimer::timerProc);
    return timer;
}

WinPlatformTimer::~WinPlatformTimer() {
    stop();
}

void WinPlatformTimer::stop() {
    if (timerId == 0) return;
    ThreadTimerQueue::killTimer(timerId);
    if (runningTimers) {
        runningTimers->remove(this);
        if (runningTimers->getCount() == 0) {
            delete runningTimers;
            runningTimers = nullptr;
        }
    }
    timerId = 0;
}

int32 WinPlatformTimer::countRunning() {
    return runningTimers ? runningTimers->getCount() : 0;
}

void WinPlatformTimer::timerProc(uint64 id) {
    if (!runningTimers) return;
    for (int32 i = 0; i < runningTimers->getCount(); ++i) {
        WinPlatformTimer* timer = runningTimers->at(i);
        if (timer->timerId != id) continue;
        // The callback may stop and release the timer, and with it the list: touch neither after.
        if (timer->callback) timer->callback->onTimer(timer);
        return;
    }
}
