// `TScrubClockProvider` turns the irregular position movements of a mouse scrub or a jog wheel
// (a few dozen a second at most) into a smooth playback speed for the audio preview, which pulls
// audio block by block. It keeps the scrub position in samples, a current and a previous speed
// and a ring of the last five speed targets with their times; for every audio block
// (`processBlock`) it advances the position, ramping the speed inside the block in chunks of 32
// samples, and moves the speed towards the target through the phases idle, starting, moving and
// stopping.
//
// Threads: `processBlock` runs on the audio thread, the mouse input and the "Idle" handling on
// the UI thread, the jog polling (`onTimer`) on the transport's "Timer" thread. No lock is taken:
// every word the threads share is an atomic, and a new history entry is written before the ring's
// newest index, which is published with release (the audio thread reads it with acquire). The
// audio-thread path allocates nothing and does a fixed amount of work besides the chunks.
//
// Time is the UI clock's millisecond tick (uiclock.h) in nanoseconds; tests replace that clock.
// The sample rate is the audio engine's, handed in by whoever advances the provider (the mixer
// device or an audio preview); 0, the start, means no engine: blocks then advance nothing.
//
// The program keeps one process-wide provider (`processClock`), made by the start-up procedure
// "TScrubClockProvider" (level 25, before the mixer device that advances it is made) and let go
// by its shut-down procedure; whoever advances it keeps a reference of its own meanwhile.
//
// `TScrubInput` is the pending mouse scrub movement: the preview that owns the scrub attaches to
// it, the control adds each movement, the provider takes what is pending. Reference counted, so
// that a provider and its copies share one. UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/time/transport/itransport.h"

#include <atomic>

class FMessage;
class TGTransport;
class TTime;
class TransportTimer;
class UValue;

class TScrubInput : public FObject {
public:
    FOBJECT_TYPE(TScrubInput, FObject)

    // No reference is held on the preview; it detaches before it goes.
    void attachPreview(FUnknown* preview) { attached = preview; }
    void detachPreview() { attached = nullptr; }
    FUnknown* getPreview() const { return attached; }
    // Adds a movement of the scrub control; takeMovement answers the sum and starts again at 0.
    void addMovement(int32 delta) { pending += delta; }
    int32 takeMovement();

private:
    FUnknown* attached = nullptr;
    int32 pending = 0;
};

// The operations a preview and the transport use of a scrub clock.
class IScrubClock {
public:
    // Registers the clock as an idle listener of the UI's main loop.
    virtual void start() = 0;
    // Removes the jog timer from the transport and the idle listener.
    virtual void end() = 0;
    // The previous speed becomes the current one, the current one speed.
    virtual void setSpeed(double speed) = 0;
    // A scrub movement to a position with a speed target (ns -1: now); see the source.
    virtual void setPosition(double seconds, bool restart, double speedTarget, int64 nanoseconds) = 0;
    virtual void setEnabled(bool on) = 0;
    // Ends the scrub with target 0; freeRun goes back to free running.
    virtual void stopScrub(bool freeRun) = 0;
    // While free running, or with force: the position becomes the time in samples.
    virtual void setPositionFrom(const TTime& time, bool force) = 0;
    // The position in seconds; 0 while no sample rate is known.
    virtual double getPositionSeconds() = 0;
    // The jog value polled every 0.04 s by a transport timer (not counted).
    virtual void setTarget(UValue* value) = 0;
    virtual int32 getMode() = 0;
    // Hold forces speed 0; setting it also stops at position 0.
    virtual void setHold(bool on) = 0;
    virtual bool isHold() = 0;

protected:
    ~IScrubClock() = default;
};

class TScrubClockProvider : public CmObject, public IScrubClock, public ITransportTimer {
public:
    CMOBJECT_CLASS(TScrubClockProvider, CmObject)

    enum Mode : int32 { kScrubbing = 0, kFreeRunning = 1 };
    enum Phase : int32 { kIdle = 0, kStarting = 1, kMoving = 2, kStopping = 3 };
    enum Source : int32 { kJog = 0, kMouse = 1 };
    static constexpr int32 kHistorySize = 5;
    // The most samples one chunk of a ramped block advances at one speed.
    static constexpr int32 kChunkSamples = 32;
    // The jog value's polling period, seconds.
    static constexpr double kJogPeriod = 0.04;
    // Mouse updates closer together than this rate are left for the next one.
    static constexpr double kMaxMouseRate = 25.0;
    // An input that stopped moving ends the scrub this much later, seconds.
    static constexpr double kStopDelay = 0.05;
    // The idle handler stops a scrub without input for longer than this, nanoseconds.
    static constexpr int64 kIdleStopNs = 99999999;
    // A history entry is interpolated from the one before it for this long, nanoseconds.
    static constexpr int64 kInterpolationNs = 50000000;

    // Free running, idle, speeds 0, no target, position 0, an empty history, stop count 2,
    // phase length 1, not scrubbing, no hold, not enabled; a scrub input of its own.
    TScrubClockProvider();
    // Every field; the scrub input is shared. The copy polls no jog timer of its own.
    TScrubClockProvider(const TScrubClockProvider& other);
    TScrubClockProvider& operator=(const TScrubClockProvider&) = delete;
    // Ends polling and idle listening when still on, then lets go of the scrub input.
    ~TScrubClockProvider() override;

    CmObject* clone() const override { return new TScrubClockProvider(*this); }

    // The process-wide provider, or null before start-up and after shut-down. No reference.
    static TScrubClockProvider* processClock();
    // The procedures "TScrubClockProvider": start-up makes the process-wide provider unless it
    // exists; shut-down ends its polling and idle listening and lets go of it. Both answer true.
    // Main thread.
    static bool startUp();
    static bool shutDown();

    // --- IScrubClock ---
    void start() override;
    void end() override;
    void setSpeed(double value) override;
    void setPosition(double seconds, bool restart, double speedTarget, int64 nanoseconds) override;
    void setEnabled(bool on) override { enabled.store(on, std::memory_order_relaxed); }
    void stopScrub(bool freeRun) override;
    void setPositionFrom(const TTime& time, bool force) override;
    double getPositionSeconds() override;
    void setTarget(UValue* value) override;
    int32 getMode() override { return mode.load(std::memory_order_relaxed); }
    void setHold(bool on) override;
    bool isHold() override { return hold.load(std::memory_order_relaxed); }

    // Jog polling, on the "Timer" thread: the movement of a "UAlphaValue" target is fed as input.
    void onTimer(int32 id, double time) override;

    // Forwarded to the scrub input (the preview calls them).
    void attachPreview(FUnknown* preview);
    void detachPreview();
    TScrubInput* getScrubInput() const { return scrubInput; }

    // Stops at the current position and forgets the inputs' state.
    void stop();
    // "Idle": stops a scrub without input for more than 0.1 s; handled. Others are not.
    int32 handleMessage(FMessage* message) override;
    // Starting goes back to idle with stop count 2.
    void resetPhase();
    // A mouse movement: the scrub input's pending movement is fed as input at most 25 times a
    // second. UI thread.
    void mouseInput();

    // The chunking of a block: up to 32 samples one chunk at the current speed (increment 0);
    // above, chunks of 32 whose speed steps from the previous speed to the current one. Answers
    // the step.
    double blockSize(int32 samples, int32& chunk, double& firstSpeed) const;
    // The position after a block of samples; never below 0.
    double advance(int32 samples) const;
    // The history target at the moment now (nanoseconds).
    double targetAt(int64 now) const;
    // One audio block of samples: advances the position and moves the speed. Audio thread; no
    // allocation, no lock.
    void processBlock(int32 samples);

    // The audio engine's sample rate (0: no engine). Any thread.
    void setSampleRate(double rate) { sampleRate.store(rate, std::memory_order_relaxed); }
    double getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }

    // --- state, for the owner's display and for tests; any thread ---
    double getSpeed() const { return speed.load(std::memory_order_relaxed); }
    double getPreviousSpeed() const { return prevSpeed.load(std::memory_order_relaxed); }
    double getPosition() const { return position.load(std::memory_order_relaxed); }
    void setPositionSamples(double samples) { position.store(samples, std::memory_order_relaxed); }
    int32 getPhase() const { return phase.load(std::memory_order_relaxed); }
    int32 getRampLeft() const { return rampLeft.load(std::memory_order_relaxed); }
    int32 getStopCount() const { return stopCount.load(std::memory_order_relaxed); }
    double getStep() const { return step.load(std::memory_order_relaxed); }
    bool isScrubbing() const { return scrubbing.load(std::memory_order_relaxed); }
    bool isEnabled() const { return enabled.load(std::memory_order_relaxed); }
    int64 getLastInputNs() const { return lastInputNs.load(std::memory_order_relaxed); }
    double getLastOutput(int32 source) const { return lastOutput[source].load(std::memory_order_relaxed); }
    bool isPolling() const { return jogTimer != nullptr; }
    // Now on the UI clock, nanoseconds.
    static int64 nowNanoseconds();

private:
    struct HistoryEntry {
        std::atomic<double> target{0.0};
        std::atomic<int64> time{0};
    };

    void pushHistory(double target, int64 nanoseconds);
    // Feeds movement a at time t (seconds) with update rate d from a source; answers the speed
    // value given, 0 when none.
    double feedInput(double movement, double t, double rate, int32 source, double weight, double scale);

    std::atomic<int32> mode{kFreeRunning};
    std::atomic<int32> phase{kIdle};
    std::atomic<double> prevSpeed{0.0};
    std::atomic<double> speed{0.0};
    std::atomic<UValue*> target{nullptr};
    std::atomic<double> position{0.0};
    // The transport timer polling the jog value, and the transport that runs it; UI thread.
    TransportTimer* jogTimer = nullptr;
    TGTransport* jogTransport = nullptr;
    HistoryEntry history[kHistorySize];
    std::atomic<int32> newest{0};
    std::atomic<int64> lastInputNs{0};
    // UI thread.
    double lastInputSeconds = 0.0;
    bool hasMouseInput = false;
    // "Timer" thread.
    double lastJogTime = 0.0;
    bool hasJogTime = false;
    TScrubInput* scrubInput;
    std::atomic<bool> moving[2] = {false, false};
    std::atomic<double> stopAt{0.0};
    std::atomic<double> lastOutput[2] = {0.0, 0.0};
    std::atomic<int32> rampLeft{0};
    std::atomic<int32> stopCount{2};
    std::atomic<double> step{0.0};
    std::atomic<int32> phaseCount{0};
    std::atomic<int32> phaseLength{1};
    std::atomic<bool> scrubbing{false};
    std::atomic<bool> hold{false};
    std::atomic<bool> enabled{false};
    std::atomic<double> sampleRate{0.0};
    // Registered with the main loop; UI thread.
    bool listening = false;
};
