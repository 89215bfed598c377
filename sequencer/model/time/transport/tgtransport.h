// `TGTransport`, the transport engine: the one object that owns the song position and the play
// state of the application. It knows whether playback is stopped, located, starting or
// running, whether it records, where the locators and punch points are, whether cycle is on,
// the display format, the sample rate and the frame-rate type.
//
// The application creates one at start-up; the constructor publishes it process-wide and
// `getTransport` answers it (null before and after, and in tests that make none: callers then
// work without a transport). A clone is never published and owns nothing of the original.
//
// Three time scales meet here: clock time (seconds of the transport clock), eternal time (the
// transport's own seconds, set to the position on every locate and only growing while it runs)
// and project time (the song position), which the process-wide time transformer derives from
// eternal time, folding it back at the cycle end.
//
// Threads. Requests (start, stop, locate, record on and off) may be posted from any thread: they
// append a command under a short lock. The tick drains the queue on the "Timer" thread every
// 10 ms and advances the position; in `Offline` mode the posting thread runs the command at
// once and the renderer advances the engine with `advanceTo`. Setters are for the UI thread.
// The state, the request, the recording flags and the seconds of position, eternal and clock
// time are atomics that any thread reads without a lock.
//
// Locks, always taken in this order: state → queue, state → event, state → listeners, and
// state → UI controller → record listeners. The UI thread must not call the operations that
// take the state lock while it holds the UI controller's lock (debug builds assert it).
#pragma once

#include "sequencer/base/threads/flock.h"
#include "sequencer/model/time/transport/ttransport.h"

#include <atomic>
#include <thread>
#include <vector>

class IReferenceClock;
class TGTransportClock;
class TSignatureTrack;
class TTempoTrack;
class TransportEvent;
class TransportTimer;

// Where the tick reads clock time when no transport clock runs, or instead of it: tests drive
// the engine on a clock of their own. Called under the state lock on the ticking thread.
class ITransportClockSource {
public:
    virtual double getClockTime() = 0;

protected:
    ~ITransportClockSource() = default;
};

// The source the engine chases (the MIDI time code reader); the engine forwards `stopChase` to it.
class ITransportChaseSource {
public:
    virtual void stopChase(bool stop) = 0;

protected:
    ~ITransportChaseSource() = default;
};

// The timing record a MIDI port keeps for its timed output: when it starts (seconds; -1.0 for
// none yet) and the interval between its timing messages (seconds).
struct TTimingRecord {
    double startTime = -1.0;
    double interval = 0.0;
};

class TGTransport : public TTransport, public ITransportTimer {
public:
    CMOBJECT_CLASS(TGTransport, TTransport)

    // Playback states.
    enum State : int32 { Stopped = 0, Located = 1, Starting = 2, Running = 3 };
    // Command types of the queue.
    enum CommandType : int32 { Stop = 0, Start = 1, StartAt = 2, Locate = 3, RecordOn = 4, RecordOff = 5 };
    // Values of `getRequested`: what was asked last.
    enum Request : int32 { kStopRequested = 0, kLocateRequested = 1, kStartRequested = 3 };
    // Ids of the transport's own scheduled events.
    static constexpr int32 kRecordOnEvent = 10000;
    static constexpr int32 kRecordOffEvent = 10001;
    // Seconds of one step of the position.
    static constexpr double kStep = 0.01;
    // Results of `startAt`.
    enum StartAtResult : int32 {
        kStartAtPosted = 0,
        kStartAtOutOfRange = 1,
        kStartAtRefused = 2,
        kStartAtOffline = 3
    };

    // Defaults, the default tempo and signature maps, a default reference clock; publishes
    // itself. Registers with the time transformer and the maps as their dependent.
    TGTransport();
    // Copies the settings and the position; the copy has no clock, no clock source, no timers,
    // events, commands or listeners, holds its own references to the maps and a reference
    // clock of its own, and is not published.
    TGTransport(const TGTransport& other);
    TGTransport& operator=(const TGTransport&) = delete;
    // Tells the dependents (message 2), releases the maps and the reference clock, empties the
    // lists and withdraws. `stopClock` must have run before; a clock still running is stopped
    // here so that no tick reaches a freed engine.
    ~TGTransport() override;

    CmObject* clone() const override { return new TGTransport(*this); }
    // "PreRecording" sets the pre-recording flag; every message then goes to the base.
    int32 handleMessage(FMessage* message) override;
    // A change of the tempo map re-derives the locators from their bar positions.
    void update(FUnknown* changed, int32 message) override;

    // The transport of the application, or null when there is none. Any thread.
    static TGTransport* getTransport() { return transport.load(std::memory_order_acquire); }

    // --- life ---

    // Installs the cycle transformer, zeroes the times, creates and starts the 10 ms transport
    // clock, reads clock time, takes the listeners' latency and aligns the system timers. True.
    bool startClock();
    // Removes the transformers and deletes the clock. True.
    bool stopClock();
    // Makes the tick read clock time from source (null: from the transport clock again).
    void setClockSource(ITransportClockSource* source);

    // --- transport control: any thread ---

    bool start() override;
    // False, and nothing posted, while the device's "recordLock" is on.
    bool stop() override;
    // False, and nothing posted, for a position that is not finite.
    bool locate(const TTime& position) override;
    // UI thread: takes the state lock.
    void setLocators(const TTime& left, const TTime& right) override;
    double getStartLatency() override;
    bool setMode(int32 mode) override;
    TTime getPosition() const override;

    // Playback of position begins exactly at clock time when. One of StartAtResult.
    int32 startAt(double when, const TTime& position);
    // Locates again: to position when given, else to the last locate target or the position.
    bool relocate(const TTime* position);
    // Locates at once on the calling thread, then restarts when a start was requested.
    void locateNow(const TTime& position);
    // Restarts playback in step with what is playing.
    void resync();
    bool requestRecordOn();
    // False while "recordLock" is on.
    bool requestRecordOff();
    // Polls the queue every 5 ms for up to 5000 ms; whether it emptied.
    bool waitUntilIdle();
    bool isIdle() const;
    // The state lock, for readers of several fields at once.
    void lock();
    void unlock();
    // True when the calling thread holds the UI controller's lock but not the state lock, so
    // that taking the state or event lock now could deadlock with the tick. Debug builds
    // assert that it is false wherever the engine takes those locks.
    bool wouldInvertUiLockOrder() const;

    // --- the engine's steps ---

    // The clock's tick (every 10 ms on the "Timer" thread); nothing in `Offline` mode.
    void tick();
    // The same step for the main thread's idle step, which must never wait: it takes the UI
    // controller's lock and then the state lock only when each is free now, and skips the step
    // (false) when either is busy, the "Timer" thread then ticking or about to. Holding the UI
    // lock first, a record start inside the step never waits for it under the state lock,
    // which would invert the order the "Timer" thread takes them in. Nothing while the calling
    // thread holds the state lock already: the step never runs inside an engine operation of
    // its own thread. True when it ticked.
    bool tickIfFree();
    // `Offline` mode: advances eternal time to eternalTarget, firing timers and events. A target
    // that is not finite moves nothing.
    void advanceTo(double eternalTarget);
    // Runs the queued commands in order on the calling thread.
    void processCommands();

    // --- recording ---

    // False outside `Realtime` mode. Calls the record listeners with the UI locked.
    bool recordOn(double eternalTime);
    // False while "recordLock" is on or when nothing records.
    bool recordOff(double eternalTime);
    bool addListener(IRecordListener* listener);
    // False when absent.
    bool removeListener(IRecordListener* listener);
    bool isRecording() const { return recording.load(std::memory_order_acquire); }
    bool isPreRecording() const { return preRecording.load(std::memory_order_acquire); }

    // --- punch and scheduled events ---

    // Null when the event cannot be made. The handler is not counted.
    TransportEvent* addEvent(ITransportTimer* handler, int32 id, double time, bool oneShot);
    bool removeEvent(TransportEvent* event);
    void setPunchIn(bool on);
    void setPunchOut(bool on);
    void setPunchInTime(const TTime& time);
    void setPunchOutTime(const TTime& time);
    // A one-shot record start at time in place of the punch-in event; answers its seconds.
    double scheduleRecordStart(const TTime& time);
    // The transport's own events: 10000 records on, 10001 records off unless cycle is active.
    void onTimer(int32 id, double time) override;
    bool isPunchInOn() const { return punchInOn; }
    bool isPunchOutOn() const { return punchOutOn; }
    const TTime& getPunchInTime() const { return punchInTime; }
    const TTime& getPunchOutTime() const { return punchOutTime; }

    // --- periodic timers ---

    // linear 0: on the musical position; otherwise on eternal time, or on clock time when
    // system. A non-linear system timer joins no list and never fires. Null for a period that
    // is not above 0 or a null handler.
    TransportTimer* addTimer(ITransportTimer* handler, int32 id, double period, int32 linear, bool system);
    // False for null or a timer of another transport.
    bool removeTimer(TransportTimer* timer);

    // --- cycle, locators and formats: UI thread ---

    // Ignored while recording or when unchanged.
    void setCycle(bool on);
    bool isCycleEnabled() const;
    bool isCycleActive() const;
    bool isCycleSkipping() const;
    // Whether cycle stays on when a recording starts during a cycle pass; true at first. When
    // false, a record start while cycle is active switches cycle off, so that the take runs on
    // past the right locator. Any thread; read by the record start on the tick's thread.
    void setKeepCycleOnRecord(bool keep) { cycleRecord.store(keep, std::memory_order_release); }
    bool keepsCycleOnRecord() const { return cycleRecord.load(std::memory_order_acquire); }
    const TTime& getLeftLocator() const { return leftLocator; }
    const TTime& getRightLocator() const { return rightLocator; }
    double getCycleLength() const;
    void reapplyMusicalLocators();
    // Null restores the transport's default maps.
    void setTempoSignatureTracks(TTempoTrack* tempo, TSignatureTrack* signature);
    void setTimeFormat(int32 type);
    const TTimeDomain& getTimeFormat() const { return timeFormat; }
    const TTimeDomain& getMusicalDomain() const { return musicalDomain; }
    // False, changing nothing, for a rate that is not finite and above 0.
    bool setSampleRate(double rate);
    double getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    // The process-wide pull factor; a change re-applies the time format.
    void setPullFactor(double factor);
    double getPullFactor() const;
    double getEffectiveSampleRate() const;
    bool setFrameRateType(int32 type);
    int32 getFrameRateType() const { return frameRateType.load(std::memory_order_relaxed); }
    double getFramesPerSecond() const;
    double getPositionInFrames() const;
    // Eternal seconds at which playback stops by itself (−1 none); cleared in `Offline` mode.
    void setStopAt(double eternalTime, bool locateAfter);
    double getStopAt() const { return stopAt.load(std::memory_order_acquire); }
    bool getLocateAfterStop() const { return locateAfterStop.load(std::memory_order_acquire); }
    // Takes over the caller's reference; null installs a new default reference clock.
    void setReferenceClock(IReferenceClock* clock);
    // The transport device's start-up: a new default reference clock in place of a default one,
    // while a reference clock an audio device installed (it may start before the transport
    // device) stays.
    void createReferenceClock();
    // Disables (locked) or enables the device's transport parameters.
    void lockControls(bool locked);
    void setExportFlags(int32 flags) { exportFlags.store(flags, std::memory_order_release); }
    int32 getExportFlags() const { return exportFlags.load(std::memory_order_acquire); }

    // --- positions and conversions: any thread ---

    int32 getState() const { return state.load(std::memory_order_acquire); }
    int32 getRequested() const { return requested.load(std::memory_order_acquire); }
    double getPositionSeconds() const { return positionSeconds.load(std::memory_order_acquire); }
    double getEternalTime() const { return eternalSeconds.load(std::memory_order_acquire); }
    // The eternal time up to which the last tick fired every scheduled event. While it runs, a
    // stop, locate or user record-off still to come lies at or after it (each ends at the eternal
    // time of the tick that runs it, a punch-out at an event time not passed yet), whereas
    // `getEternalTime` moves ahead within a tick before its events fire. The record-offs of a
    // cycle skip or of the play order pass project positions, which can lie before it: the
    // recorder cuts the files back to such a stop.
    double getSettledTime() const { return settledSeconds.load(std::memory_order_acquire); }
    double getMusicalPosition() const { return musicalTicks.load(std::memory_order_acquire); }
    double getPositionInSamples() const { return getSampleRate() * getPositionSeconds(); }
    // Eternal time in `Offline` mode, else the clock time of the last tick.
    double getClockTime() const;
    double clockToEternal(double clockTime) const;
    double eternalToClock(double eternalTime) const;
    double eternalToClock(const TTime& eternalTime) const;
    double clockToProject(double clockTime) const;
    // A position stamped by the transport's clock (as the MIDI Time Code reader stamps its
    // timecodes) as a project position in seconds: clockToProject.
    double convertPosition(double clockPosition) const { return clockToProject(clockPosition); }
    double eternalToProject(double eternalTime) const;

    // --- tempo and signature on the current maps ---

    // The current maps; no reference added. Valid on the main thread, under the state lock or
    // within the caller's read section (a replaced map is released once readers left it).
    TTempoTrack* getTempoTrack() const { return tempoTrack.load(std::memory_order_acquire); }
    TSignatureTrack* getSignatureTrack() const { return signatureTrack.load(std::memory_order_acquire); }
    double secondsToTicks(double seconds) const;
    double ticksToSeconds(double ticks) const;
    // Quarter notes per minute at that time.
    double getTempoAt(const TTime& time) const;
    double getTempoAtTicks(double ticks) const;
    // The denominator at ticks; numerator receives the numerator. 0 when the map has none.
    int32 getSignatureAt(int32 ticks, int32& numerator) const;
    // Starts record afresh: no start time (-1.0) and, when interval is above 0, that interval;
    // otherwise the interval the record had. Any thread.
    static void initTimingRecord(TTimingRecord& record, double interval);

    // --- flags the transport device keeps on the engine: main thread ---

    // Set by the device while it winds or edits the position during playback, so that playback
    // resumes after the locate; read by later callers.
    void setResume(bool on) { resume.store(on, std::memory_order_release); }
    bool isResume() const { return resume.load(std::memory_order_acquire); }
    // While set, the device leaves its second display in its musical domain; false until set.
    void setMusicalDisplayLocked(bool on) { musicalDisplayLocked.store(on, std::memory_order_release); }
    bool isMusicalDisplayLocked() const { return musicalDisplayLocked.load(std::memory_order_acquire); }
    // Stops following the chase source; nothing without one. The source is not counted.
    void stopChase(bool stop);
    void setChaseSource(ITransportChaseSource* source) { chaseSource = source; }
    ITransportChaseSource* getChaseSource() const { return chaseSource; }

private:
    struct Lists;

    static std::atomic<TGTransport*> transport;

    // The state lock with its owner, so that debug builds can check the lock order.
    void lockState();
    // Takes the state lock only when it is free now (or held by this thread); never waits, so
    // it may be tried under the UI controller's lock.
    bool tryLockState();
    void unlockState();
    bool holdsStateLock() const;
    void checkUiLockOrder() const;
    class StateGuard;

    void post(int32 type, double value);
    void postLocked(int32 type, double value); // queue lock held
    void runCommand(int32 type, double value);
    void doStop();
    void doStart();
    void doStartAt();
    void doLocate();
    // False while the record lock keeps the take going: the stop waits.
    bool stopAtEnd();
    bool advanceSegments(double target, bool offline);
    void firePassedEvents(bool strictlyBefore);
    void removeOneShotEvents();
    void seekNextEvent();
    void alignTimers(int32 list, double time);
    void fireTimers(int32 list, double time);
    void refreshStartLatency();
    double largestListenerLatency();
    void updateCycleActive();
    void resyncTransformer(bool jump);
    void setPosition(double seconds);
    void setEternal(double seconds);
    void setState(int32 newState);
    double readClock();
    void notifyLater();
    void replaceMaps(TTempoTrack* tempo, TSignatureTrack* signature);
    void rebuildMusicalDomain();
    void applyPunch(bool in, bool on);
    void takeDefaults();

    Lists* lists = nullptr;

    // Queue lock (the queue is in lists) and the request.
    mutable FLock queueLock{"TransportQueueLock"};
    std::atomic<int32> requested{kStopRequested};
    // Event lock (the event list is in lists).
    FLock eventLock{"TransportEventLock"};
    // Record listeners.
    FLock recordListenerLock{"TransportRecordListenerLock"};
    TListenerList<IRecordListener> recordListeners;
    // State lock and who holds it.
    FLock stateLock{"TransportStateLock"};
    std::atomic<std::thread::id> stateOwner{};
    int32 stateDepth = 0;
    // processCommands is running (state lock held).
    bool processing = false;

    TTime position;
    TTime locateTarget;
    TTime eternal;
    TTime musicalPosition;
    std::atomic<double> stopAt{-1.0};
    std::atomic<bool> locateAfterStop{false};
    TTimeDomain timeFormat;
    TTimeDomain musicalDomain;
    bool formatIsMusical = false;
    TTime punchInTime;
    TTime punchOutTime;
    bool punchInOn = false;
    bool punchOutOn = false;
    TransportEvent* punchInEvent = nullptr;
    TransportEvent* punchOutEvent = nullptr;
    TTime recordStartTime;
    TTime leftLocator;
    TTime rightLocator;
    TTime leftMusical;
    TTime rightMusical;
    std::atomic<bool> cycleEnabled{false};
    std::atomic<bool> cycleActive{false};
    std::atomic<bool> cycleRecord{true};
    std::atomic<bool> recording{false};
    std::atomic<bool> preRecording{false};
    TTime clockTime;
    std::atomic<int32> state{Stopped};
    std::atomic<double> startLatency{0.2};
    std::atomic<double> startClockTime{0.0};
    TGTransportClock* clock = nullptr;
    ITransportClockSource* clockSource = nullptr;
    // Replaced only under the state lock; the conversion getters read it without one.
    std::atomic<IReferenceClock*> referenceClock{nullptr};
    std::atomic<TTempoTrack*> tempoTrack{nullptr};
    std::atomic<TSignatureTrack*> signatureTrack{nullptr};
    TTempoTrack* defaultTempoTrack = nullptr;
    TSignatureTrack* defaultSignatureTrack = nullptr;
    std::atomic<double> sampleRate{44100.0};
    std::atomic<int32> frameRateType{3};
    std::atomic<int32> exportFlags{0};

    // Seconds mirrors of position, eternal and clock time, and the ticks of the musical
    // position, for readers on other threads.
    std::atomic<double> positionSeconds{0.0};
    std::atomic<double> eternalSeconds{0.0};
    std::atomic<double> clockSeconds{0.0};
    std::atomic<double> settledSeconds{0.0};
    std::atomic<double> musicalTicks{0.0};

    std::atomic<bool> resume{false};
    std::atomic<bool> musicalDisplayLocked{false};
    ITransportChaseSource* chaseSource = nullptr;
};
