// `TTimer`, the driver that ticks a clock at a fixed period from a thread of its own, the
// "Timer" thread, and keeps the process-wide clock reading.
//
// A clock (`TClock`) creates one timer, makes itself the client and starts it; the thread then
// sleeps to t0 + n * period on CLOCK_MONOTONIC (absolute deadlines, so the period does not
// drift) and calls the client's tick. A tick that comes late is not made up: the thread goes on
// with the next deadline still ahead, so a stalled tick never turns into a burst. While it runs,
// the timer is an idle listener of the UI main loop (when there is one): the "Idle" message
// gives the current timer's client its idle tick (`TClock::idleTick`) on the main thread, so the
// client must tolerate ticks from both threads, and its idle tick must not wait for anything
// the "Timer" thread holds.
//
// Start, stop and interval changes belong to the main thread. `stop` asks the thread to end
// (it looks at the request before every tick, and every 100 ms while it sleeps through a long
// period) and waits for it up to 1000 ms; a thread still inside a tick after that is given up and left
// to finish on its own, with everything it touches (its thread object, its stop flag and the
// client link) kept alive by shared ownership until it ends. The client itself is not shared:
// a client that goes away first calls `detachClient`, which waits until no tick of the timer's
// threads is still inside it. The clock reading is an atomic written by whichever thread ticks.
// Nothing is allocated per tick.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <memory>

class IMainLoop;
class TClock;

class TTimer : public CmObject {
public:
    FOBJECT_TYPE(TTimer, CmObject)

    // Not running, no thread; the new timer becomes the current one.
    TTimer(TClock* client, double interval);
    // Stops the thread as `stop` does, then withdraws this timer if it is the current one.
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    // For "Idle": sets the clock reading and gives the current timer's client, when that timer
    // runs, its idle tick. Every message counts as handled.
    int32 handleMessage(FMessage* message) override;
    // A stopped timer with this one's time, interval, further values and client.
    CmObject* clone() const override;

    // Calls the client's tick when the timer runs and has a client.
    virtual void tick();
    // The clock to tick; not reference counted. True.
    virtual bool setClient(TClock* client);
    // Starts the "Timer" thread at priority `FThread::kHigh` unless running; time and the
    // second further value become 0, the clock reading is taken and the timer joins the idle
    // listeners of the UI main loop installed now, if any. True.
    virtual bool start();
    // Leaves the idle listeners, asks the thread to end, waits up to 1000 ms and gives it up
    // after that. True.
    virtual bool stop();
    // For a client about to go away: stops as `stop` does, takes the client away so that no
    // later tick reaches it, then waits, however long it takes, until no tick of a thread this
    // timer started (a thread given up included) or of the idle step is still inside it. Called from within
    // such a tick it waits for the others only. Main thread.
    void detachClient();
    // False: the time is the client's to keep.
    virtual bool setTime(double time);
    // Stores the interval, restarting a running timer with it. An interval that is not finite
    // and above 0 is refused (false) and changes nothing.
    virtual bool setInterval(double seconds);
    virtual double getInterval() const { return interval; }
    virtual double getTime() const { return time; }
    // The clock reading in seconds (CLOCK_MONOTONIC at full resolution, as last taken).
    virtual double getClockSeconds() const;

    bool isRunning() const;
    TClock* getClient() const;

    // The sleep period the thread uses for an interval: whole milliseconds, truncated; at least
    // 1 ms (a 0 ms period would spin) and at most a day.
    static int32 getPeriodMilliseconds(double interval);
    // The timer that "Idle" ticks, or null. Main thread.
    static TTimer* getCurrentTimer();
    // Reads CLOCK_MONOTONIC into the process-wide clock reading.
    static void takeClockReading();

    // What the timer and its thread share; defined in the source file.
    struct Link;
    class Thread;

private:
    void leaveIdleLoop();

    // The main loop whose idle listeners the running timer joined, or null.
    IMainLoop* idleLoop = nullptr;
    double time = 0.0;
    double interval = 0.0;
    double further1 = 0.0;
    double further2 = 0.0;
    std::shared_ptr<Link> link;
    std::shared_ptr<Thread> thread;
};
