// The interfaces shared by the transport engine and whoever follows it.
//
// `ITransport` is implemented by every transport and by every transport listener: the engine
// calls the same operations on its listeners that it answers itself (start, stop, locate, the
// locators, jumps and the mode). `ITransportTimer` is the callback of the engine's periodic
// timers and scheduled events, `IRecordListener` hears the start and end of every take.
//
// Listeners are called on the thread that runs the engine's command path: the "Timer" thread
// in realtime operation, the renderer's thread during an offline export. None of these
// interfaces is reference counted; an object removes itself from the engine before it goes.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <atomic>

class TTime;

class ITransport {
public:
    // Transport modes.
    enum Mode : int32 {
        // The clock tick drives the transport; commands wait for the next tick.
        Realtime = 0,
        // An export renders at its own speed: ticks are ignored, posted commands run at once on
        // the posting thread, clock time equals eternal time, the renderer calls `advanceTo`.
        Offline = 1,
        // The song position follows an external source; the cycle plays no part.
        External = 2
    };

    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool locate(const TTime& position) = 0;
    virtual bool willLocate(const TTime& position);
    virtual bool didLocate();
    virtual void setLocators(const TTime& left, const TTime& right) = 0;
    // Project time jumped while running (a cycle wrap).
    virtual bool didJump();
    // Seconds the listener needs between a start request and the start of playback.
    virtual double getStartLatency();
    // Stores the mode.
    virtual bool setMode(int32 mode);

    int32 getMode() const { return mode.load(std::memory_order_acquire); }

    // Written by `setMode`, read by any thread.
    std::atomic<int32> mode{Realtime};

protected:
    ITransport() = default;
    ITransport(const ITransport& other) : mode(other.mode.load()) {}
    ITransport& operator=(const ITransport&) = delete;
    ~ITransport() = default;
};

// The callback of a periodic timer or a scheduled event: id as given when it was added, time
// the value it fired on (eternal seconds, musical ticks or clock seconds by its kind).
class ITransportTimer {
public:
    virtual void onTimer(int32 id, double time) = 0;

protected:
    ~ITransportTimer() = default;
};

// Hears every take: `recordStarted` when recording begins, `recordStopped` when it ends, each
// with the eternal time of the event. Called while the engine holds the UI controller's lock.
class IRecordListener {
public:
    virtual void recordStarted(double eternalTime) = 0;
    virtual void recordStopped(double eternalTime) = 0;

protected:
    ~IRecordListener() = default;
};
