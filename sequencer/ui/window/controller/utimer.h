// `UTimer`: a UI timer that sends the message "Timer" (object attribute "Timer" = the timer) to
// a target on the main thread at a fixed interval, from the platform's thread timers. It runs
// from construction (or `start`) until `UTimer::stop`, another `start` or its destruction. The
// target is not referenced: it must outlive the timer or stop it first. A timer without target
// ticks silently. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/timer.h"

class UTimer : public CmObject, public ITimerCallback {
public:
    CMOBJECT_CLASS(UTimer, CmObject)

    // The message a tick sends, and the name of its object attribute (the timer).
    static constexpr const char8* kTimerMessage = "Timer";

    // Starts at once; stays stopped when the platform refuses a timer.
    UTimer(CmObject* target, int32 timerId, int32 intervalMs);
    ~UTimer() override;
    UTimer(const UTimer&) = delete;
    UTimer& operator=(const UTimer&) = delete;
    CmObject* clone() const override { return nullptr; }

    // Restarts with a fresh period; a non-zero interval replaces the old one. True when a
    // platform timer runs afterwards.
    bool start(int32 intervalMs);
    // Stops t and releases it: the usual way to end a timer.
    static void stop(UTimer* t);

    // The platform timer's tick.
    void onTimer(Timer* timer) override;

    bool isRunning() const { return platformTimer != nullptr; }
    int32 getTimerId() const { return timerId; }
    int32 getInterval() const { return interval; }
    CmObject* getTarget() const { return target; }

private:
    void stopPlatformTimer();

    CmObject* target;
    int32 timerId;
    int32 interval;
    Timer* platformTimer = nullptr;
};
