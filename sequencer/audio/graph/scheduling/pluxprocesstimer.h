// `PluxProcessTimer`: the process clock. It turns the driver's per-block callback into the
// engine's sample position: it counts blocks, can lock its position to an external position
// source or to a start instant in system time, tells up to ten listeners the position of every
// block, and converts between system time and engine time.
//
// One process-wide instance, made on first use by `getProcessTimer` (the root asks for it on
// the main thread when it is made, so the audio thread never creates it) and released by the
// shut-down procedure "PluxProcessTimer" (level 50).
//
// Threads: `advance` and the listener calls run on the audio thread. The conversions run on any
// thread: they read the last system-time/position pair through a sequence lock. The other
// operations run on the main thread; the fields they share with the audio thread are atomics.
// `removeListener` returns only after a block that may still call the listener has passed, so
// the caller may free it then. Listeners must not allocate, lock or do I/O.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"

#include <atomic>

class IReferenceClock;

// Where a locked clock takes its position from (an external sync clock).
class IPluxPositionSource {
public:
    enum PositionResult : int32 { kPositionFound = 0, kPositionNotAvailable = 2 };

    // True when the source lost its position since the last block. Audio thread.
    virtual bool hasBreak() = 0;
    // The engine position for a driver position: kPositionFound with position set,
    // kPositionNotAvailable, or anything else to keep waiting. Audio thread.
    virtual int32 getPositionFor(int64 driverPosition, int64& position) = 0;
    // True while the source runs.
    virtual bool isActive() = 0;

protected:
    ~IPluxPositionSource() = default;
};

// Told the position of every block, on the audio thread.
class IPluxProcessListener {
public:
    // position: the clock's position when locked, else its start position.
    virtual void onProcessPosition(int64 driverPosition, int64 position, bool locked) = 0;

protected:
    ~IPluxProcessListener() = default;
};

// The clock interface of the process clock, found by its interface id.
class IPluxClock : public FUnknown {
public:
    // {5E0D6B27-3A4C-4F1E-9B8D-2C7A61F04E93}
    static constexpr TUID iid = makeTUID(0x5E0D6B27, 0x3A4C4F1E, 0x9B8D2C7A, 0x61F04E93);

    // Starts the clock at a system instant (seconds) with the engine position startSeconds.
    virtual void setStartTime(double seconds, double startSeconds) = 0;
    // System seconds to engine seconds and back. Any thread.
    virtual double systemTimeToEngineTime(double seconds) = 0;
    virtual double engineTimeToSystemTime(double seconds) = 0;

protected:
    ~IPluxClock() = default;
};

class PluxProcessTimer : public CmObject, public IPluxClock {
public:
    CMOBJECT_CLASS(PluxProcessTimer, CmObject)

    static constexpr int32 kListenerSlots = 10;
    enum StartMode : uint8 { kFreeRunning = 0, kStartAtInstant = 1 };

    PluxProcessTimer();
    ~PluxProcessTimer() override;

    // The process-wide clock, made on first use; null once the shut-down procedure ran.
    static PluxProcessTimer* getProcessTimer();
    // The shut-down procedure "PluxProcessTimer": releases the instance. True.
    static bool shutDown();

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Audio thread, once per block: system time t (ns), driver position p, block size n.
    void advance(int64 systemTime, int64 driverPosition, int32 blockSize);

    int64 getPosition() const { return position.load(std::memory_order_acquire); }
    int64 getStartPosition() const { return startPosition.load(std::memory_order_acquire); }
    bool isLocked() const { return locked.load(std::memory_order_acquire); }
    uint8 getStartMode() const { return startMode.load(std::memory_order_acquire); }
    // Start mode 1 and not locked.
    bool isWaitingForStart() const;
    // Unlocks, clears the start mode, start position = position.
    void resetTo(int64 position);
    void setPosition(int64 position);
    // Clears the lock and the start mode.
    void clearLock();
    // Set when a locked clock lost its lock; the mixer device's idle pass reads and clears it.
    bool isSyncLost() const { return syncLost.load(std::memory_order_acquire); }
    // Answers syncLost and clears it.
    bool takeSyncLost() { return syncLost.exchange(false, std::memory_order_acq_rel); }
    int64 getDriverPositionAtLock() const { return driverPositionAtLock.load(std::memory_order_acquire); }

    // The slot index, or -1 when all ten are taken (or for null).
    int32 addListener(IPluxProcessListener* listener);
    // The slot index, or -1 when it was not there. Returns after the running block passed.
    int32 removeListener(IPluxProcessListener* listener);
    // Clears every slot; returns after the running block passed.
    void resetListeners();

    // The source a locked clock follows (not owned; null: none). Main thread.
    void setPositionSource(IPluxPositionSource* source);
    // Asks the source whether it is active; false without one.
    bool hasPositionSource() const;

    // The engine's sample rate the conversions and start instants use (the root sets it).
    void setSampleRate(double rate);
    double getSampleRate() const { return sampleRate.load(std::memory_order_acquire); }

    // The clock as the transport's time source (its reference clock): the reference point of a
    // transport start becomes the clock's start instant, and clock time (system seconds) maps to
    // engine seconds and back through the driver's blocks, so the transport runs on the engine's
    // samples. A new object holding a reference to this clock; the caller owns its one reference.
    IReferenceClock* newReferenceClock();

    // IPluxClock.
    void setStartTime(double seconds, double startSeconds) override;
    double systemTimeToEngineTime(double seconds) override;
    double engineTimeToSystemTime(double seconds) override;

    // The high-resolution system time in nanoseconds (CLOCK_MONOTONIC, the clock the driver
    // stamps its blocks with); 0 when it cannot be read.
    static int64 nowNanoseconds();
    // The millisecond clock x 1 000 000.
    static int64 nowMilliClockNanoseconds();

private:
    // The last block's system time and driver position, read as a pair.
    void readLastPair(int64& systemTime, int64& driverPosition) const;
    void waitForRunningBlock() const;

    std::atomic<bool> locked{false};
    std::atomic<uint8> startMode{kFreeRunning};
    std::atomic<bool> syncLost{false};
    std::atomic<int64> position{0};
    std::atomic<int64> startPosition{0};
    std::atomic<int64> startSystemTime{0};
    std::atomic<IPluxPositionSource*> positionSource{nullptr};
    std::atomic<IPluxProcessListener*> listeners[kListenerSlots];
    // Sequence lock of the pair: odd while the audio thread writes it.
    std::atomic<uint32> pairSequence{0};
    std::atomic<int64> lastSystemTime{0};
    std::atomic<int64> lastDriverPosition{0};
    std::atomic<int64> driverPositionAtLock{0};
    // Counts up at the start and the end of every listener round: odd while one runs.
    std::atomic<uint32> listenerRound{0};
    std::atomic<double> sampleRate{44100.0};
    // Guards the writers of the listener slots.
    FLock lock{"PluxProcessTimer"};
};
