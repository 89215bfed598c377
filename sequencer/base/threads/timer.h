// Periodic timers that call back on the thread that created them, from that thread's run loop
// (the thread timers of `ThreadTimerQueue`); the UI timers of the window system stand on them.
//
// `Timer::create` returns one reference to a running timer; the creator stops it (or releases
// the last reference, which stops it) before its callback goes away: the callback is not
// reference counted. Timers, their callbacks and the process-wide list of running timers
// belong to the creating thread (in the program always the main thread); nothing is locked.
#pragma once

#include "sequencer/base/objects/fobject.h"

class Timer;

class ITimerCallback {
public:
    virtual void onTimer(Timer* timer) = 0;

protected:
    ~ITimerCallback() = default;
};

class Timer : public FObject {
public:
    FOBJECT_TYPE(Timer, FObject)

    // A running timer with one reference; null when no timer could be started.
    static Timer* create(ITimerCallback* callback, uint32 milliseconds);

    // Stops for good: no callback afterwards, also when a tick is already due. Harmless twice.
    virtual void stop() = 0;
};

class WinPlatformTimer : public Timer {
public:
    FOBJECT_TYPE(WinPlatformTimer, Timer)

    explicit WinPlatformTimer(ITimerCallback* callback) : callback(callback) {}
    ~WinPlatformTimer() override;

    void stop() override;

    uint64 getTimerId() const { return timerId; }
    // Number of running timers of the process; 0 also means the list does not exist.
    static int32 countRunning();

private:
    friend class Timer;
    static void timerProc(uint64 id);

    uint64 timerId = 0;
    ITimerCallback* callback;
};
