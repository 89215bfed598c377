// `TClock`, the base of the periodic clocks of the time base: ticked at a fixed period by a
// timer driver (`TTimer`, on the "Timer" thread), chained with other clocks in priority order,
// and the window on the timer's clock reading.
//
// The clock owns the timer it created in `start` and releases it when destroyed. A copy
// never owns what the original owns: it starts stopped, unchained and without a timer, and
// creates its own on its first start. `tick` runs on the timer's thread (and on the main thread
// through the timer's "Idle" message); everything else belongs to the main thread. The clock
// itself holds no lock; what a tick touches is guarded by the overriding class. A class that
// overrides `tick` calls `stopAndWait` in its own destructor, before its part of the object goes:
// the timer gives a thread stuck in a tick up after a second, and that tick must not return into
// freed memory.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/time/conversion/ttime.h"

class TTimer;

class TClock : public CmObject {
public:
    FOBJECT_TYPE(TClock, CmObject)

    // Interval time 0 seconds, priority 0, no links, no timer.
    TClock(double period, bool running);
    // Copies interval time, period and priority; see the file comment for what it leaves out.
    TClock(const TClock& other);
    TClock& operator=(const TClock&) = delete;
    // Waits as `stopAndWait` does, then releases the timer when this clock created it.
    ~TClock() override;

    CmObject* clone() const override;

    // Called by the timer every period; nothing here.
    virtual void tick();
    // Called by the timer on the main thread's idle step; `tick` here. A clock whose tick
    // waits for locks that the main thread may not wait for gives a tick that skips instead.
    virtual void idleTick();
    // Chains clock behind this one by priority, higher first, equal ones in insertion order.
    // False for null, this clock itself, or a clock that is already chained: chaining a chained
    // clock again would tie both chains into one.
    virtual bool insertByPriority(TClock* clock);
    // Whether something other than the clock's own timer paces it; no clock of the program is
    // paced so, and none overrides this. False.
    virtual bool isExternallyPaced() const { return false; }
    // Creates the timer when there is none, makes this clock its client, gives it the period
    // and starts it. False when the timer refuses the period.
    virtual bool start();
    // Stops the timer when there is one; the timer stays attached for the next start. True.
    virtual bool stop();
    // Stops the timer and waits, however long it takes, until no tick of its threads is still
    // inside this clock; the timer stays attached, without a client until the next start.
    void stopAndWait();
    // Stores running; false.
    virtual bool setRunning(bool state);
    virtual bool isRunning() const { return running; }
    // Converts time into the interval time's domain and sets the period from it in seconds.
    virtual bool setIntervalTime(const TTime& time);
    // Stores the period and hands it to the timer, which restarts itself when running. A
    // period that is not finite and above 0 is refused (false) and changes nothing.
    virtual bool setPeriod(double seconds);
    // out takes the interval time converted into out's own domain. True.
    virtual bool getIntervalTime(TTime& out) const;
    virtual double getPeriod() const { return period; }
    virtual bool setPriority(int32 value);
    virtual int32 getPriority() const { return priority; }
    // The timer's clock reading in seconds; 0 without a timer.
    virtual double getSystemTime() const;

    TClock* getNext() const { return next; }
    TClock* getPrevious() const { return previous; }
    TTimer* getTimer() const { return timer; }
    bool ownsItsTimer() const { return ownsTimer; }

private:
    TClock* next = nullptr;
    TClock* previous = nullptr;
    TTimer* timer = nullptr;
    TTime intervalTime;
    double period = 0.0;
    bool running = false;
    bool ownsTimer = false;
    int32 priority = 0;
};
