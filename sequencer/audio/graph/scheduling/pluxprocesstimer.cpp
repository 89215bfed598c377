/*
 * Turns driver callbacks into a sample position through a small state machine. Each call of
 * advance checks whether a held lock broke, publishes the block's time stamp and driver position,
 * then counts on or tries to lock, and finally tells the listeners. setStartTime arms the lock,
 * resetTo and clearLock disarm it, and only advance sets it. The two conversions extrapolate from
 * the last published block and pick their formula by the same lock and start-mode flags. The
 * transport reaches them through the reference-clock object below, which keeps the timer alive.
 */
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"

#include <cmath>

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/time/systemclock.h"
#include "sequencer/model/time/clocks/ireferenceclock.h"

#include <chrono>
#include <thread>
#include <time.h>

CMOBJECT_REGISTER(PluxProcessTimer, CmObject, 0)

namespace {

PluxProcessTimer* processTimer = nullptr;
// Stays true once set, so a late getProcessTimer call answers null instead of making a second
// timer that nothing would release.
bool timerShutDown = false;

const OneTimeProcedure timerShutDownProcedure(false, &PluxProcessTimer::shutDown, "PluxProcessTimer", 50);

// Samples in a span of nanoseconds at rate, truncated toward zero.
int64 samplesIn(double nanoseconds, double rate) {
    return static_cast<int64>(nanoseconds * rate * 1e-9);
}

// The transport's reference clock over the process clock: eternal seconds are engine seconds,
// clock seconds are the system seconds the driver stamps its blocks with.
class EngineReferenceClock final : public FObject, public IReferenceClock {
public:
    explicit EngineReferenceClock(PluxProcessTimer* timer) : timer(timer) { timer->addRef(); }
    ~EngineReferenceClock() override { timer->release(); }
    EngineReferenceClock(const EngineReferenceClock&) = delete;
    EngineReferenceClock& operator=(const EngineReferenceClock&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (obj && iid == IReferenceClock::iid) {
            addRef();
            *obj = static_cast<IReferenceClock*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // Both bases declare the reference calls; forwarding them to FObject keeps a single count
    // whichever interface the caller holds.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 setReference(double clockTime, double eternalTime) override {
        timer->setStartTime(clockTime, eternalTime);
        return 0;
    }
    double clockToEternal(double clockTime) override { return timer->systemTimeToEngineTime(clockTime); }
    double eternalToClock(double eternalTime) override { return timer->engineTimeToSystemTime(eternalTime); }

private:
    PluxProcessTimer* const timer;
};

} // namespace

PluxProcessTimer::PluxProcessTimer() {
    // The array has no initializer in the class, and advance treats any non-null slot as a
    // listener to call. Relaxed stores are enough while no other thread knows the object.
    for (auto& slot : listeners) slot.store(nullptr, std::memory_order_relaxed);
}

PluxProcessTimer::~PluxProcessTimer() = default;

PluxProcessTimer* PluxProcessTimer::getProcessTimer() {
    if (!processTimer && !timerShutDown) processTimer = new PluxProcessTimer;
    return processTimer;
}

bool PluxProcessTimer::shutDown() {
    timerShutDown = true;
    if (processTimer) {
        PluxProcessTimer* timer = processTimer;
        // The global is cleared before the release, so code reached from the destructor cannot
        // fetch the dying timer. The release drops only this reference; a reference clock still in
        // use keeps the object alive.
        processTimer = nullptr;
        timer->release();
    }
    return true;
}

tresult PluxProcessTimer::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IPluxClock::iid) {
        addRef();
        *obj = static_cast<IPluxClock*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void PluxProcessTimer::advance(int64 systemTime, int64 driverPosition, int32 blockSize) {
    IPluxPositionSource* source = positionSource.load(std::memory_order_acquire);
    if (locked.load(std::memory_order_relaxed)) {
        // Consecutive blocks must lie exactly blockSize apart: after driver position 5000, a block
        // of 512 has to arrive at 5512. Anything else means lost or repeated samples. This must
        // run before the pair below is overwritten, as it needs the previous driver position.
        const bool jumped = driverPosition != lastDriverPosition.load(std::memory_order_relaxed) + blockSize;
        if (jumped || (source && source->hasBreak())) {
            // The start mode is left as it is, so an armed clock tries to lock again further down
            // in this same call. syncLost stays set even if that succeeds, which lets the main
            // thread learn of the break.
            locked.store(false, std::memory_order_release);
            syncLost.store(true, std::memory_order_release);
            position.fetch_add(blockSize, std::memory_order_acq_rel);
        }
    }

    // The pair under its sequence lock: odd while it changes.
    pairSequence.fetch_add(1, std::memory_order_acq_rel);
    lastSystemTime.store(systemTime, std::memory_order_relaxed);
    lastDriverPosition.store(driverPosition, std::memory_order_relaxed);
    pairSequence.fetch_add(1, std::memory_order_release);

    if (startMode.load(std::memory_order_acquire) != kStartAtInstant ||
        locked.load(std::memory_order_relaxed)) {
        // An atomic add, so a setPosition from the main thread at the same moment is not
        // overwritten by a stale sum.
        position.fetch_add(blockSize, std::memory_order_acq_rel);
    } else {
        int64 found = 0;
        const int32 answer = source ? source->getPositionFor(driverPosition, found)
                                    : IPluxPositionSource::kPositionNotAvailable;
        // Both locking branches set up the same rule: position equals startPosition plus the
        // driver samples since driverPositionAtLock. The conversions depend on it. Any other
        // answer leaves the clock unlocked and its position still, and the next block asks again.
        if (answer == IPluxPositionSource::kPositionFound) {
            startPosition.store(found, std::memory_order_relaxed);
            position.store(found, std::memory_order_relaxed);
            driverPositionAtLock.store(driverPosition, std::memory_order_relaxed);
            locked.store(true, std::memory_order_release);
        } else if (answer == IPluxPositionSource::kPositionNotAvailable) {
            // Without a source position, the lock is computed from system time. With start
            // position 88200 at 44100 Hz and a block at driver position 5000 stamped 1 ms after
            // the start instant, elapsed is 44, position becomes 88244 and the lock point 4956.
            // The next block, at 5512, gives 88200 + 556 = 88756, the same as 88244 + 512.
            const int64 elapsed =
                samplesIn(static_cast<double>(systemTime - startSystemTime.load(std::memory_order_relaxed)),
                          sampleRate.load(std::memory_order_relaxed));
            position.store(startPosition.load(std::memory_order_relaxed) + elapsed,
                           std::memory_order_relaxed);
            driverPositionAtLock.store(driverPosition - elapsed, std::memory_order_relaxed);
            locked.store(true, std::memory_order_release);
        }
    }

    const bool isLockedNow = locked.load(std::memory_order_relaxed);
    const int64 told = isLockedNow ? position.load(std::memory_order_relaxed)
                                   : startPosition.load(std::memory_order_relaxed);
    // Sequentially consistent, like the slot loads below and the slot clearing in removeListener:
    // either this round sees the cleared slot, or the remover sees an odd round and waits.
    listenerRound.fetch_add(1);
    for (auto& slot : listeners) {
        if (IPluxProcessListener* listener = slot.load())
            listener->onProcessPosition(driverPosition, told, isLockedNow);
    }
    listenerRound.fetch_add(1, std::memory_order_release);
}

bool PluxProcessTimer::isWaitingForStart() const {
    return startMode.load(std::memory_order_acquire) == kStartAtInstant &&
           !locked.load(std::memory_order_acquire);
}

// The running position is not touched; setPosition moves that.
void PluxProcessTimer::resetTo(int64 value) {
    locked.store(false, std::memory_order_release);
    startMode.store(kFreeRunning, std::memory_order_release);
    startPosition.store(value, std::memory_order_release);
}

void PluxProcessTimer::setPosition(int64 value) {
    position.store(value, std::memory_order_release);
}

void PluxProcessTimer::clearLock() {
    locked.store(false, std::memory_order_release);
    startMode.store(kFreeRunning, std::memory_order_release);
}

// Takes the lowest free slot without looking for duplicates: a listener added twice is called
// twice per block, and each removeListener frees one slot. Calls can begin before this returns.
int32 PluxProcessTimer::addListener(IPluxProcessListener* listener) {
    if (!listener) return -1;
    FLockGuard guard(lock);
    for (int32 i = 0; i < kListenerSlots; ++i) {
        if (!listeners[i].load(std::memory_order_relaxed)) {
            listeners[i].store(listener, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

int32 PluxProcessTimer::removeListener(IPluxProcessListener* listener) {
    if (!listener) return -1;
    int32 index = -1;
    {
        FLockGuard guard(lock);
        for (int32 i = 0; i < kListenerSlots; ++i) {
            if (listeners[i].load(std::memory_order_relaxed) == listener) {
                listeners[i].store(nullptr);
                index = i;
                break;
            }
        }
    }
    // Waits outside the lock, so other callers are not held up for the rest of a block. A listener
    // must not remove itself from inside its callback, as the round it waits for could not end.
    if (index >= 0) waitForRunningBlock();
    return index;
}

void PluxProcessTimer::resetListeners() {
    {
        FLockGuard guard(lock);
        for (auto& slot : listeners) slot.store(nullptr);
    }
    waitForRunningBlock();
}

void PluxProcessTimer::waitForRunningBlock() const {
    // A round that began before the slot was cleared may still call the listener; later rounds
    // read the cleared slot.
    const uint32 round = listenerRound.load();
    if ((round & 1) == 0) return;
    // Any change ends the wait, not just an even value: if round 5 ends and 7 has begun between
    // two polls, the new round already sees the cleared slot.
    while (listenerRound.load(std::memory_order_acquire) == round)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Does not wait for the audio thread: a block already in advance goes on using the source it
// loaded at its start, so the old source must outlive that block.
void PluxProcessTimer::setPositionSource(IPluxPositionSource* source) {
    positionSource.store(source, std::memory_order_release);
}

bool PluxProcessTimer::hasPositionSource() const {
    IPluxPositionSource* source = positionSource.load(std::memory_order_acquire);
    return source && source->isActive();
}

void PluxProcessTimer::setSampleRate(double rate) {
    // Zero, negative and NaN rates are ignored, keeping the previous one, because the conversions
    // divide by the rate.
    if (rate > 0.0) sampleRate.store(rate, std::memory_order_release);
}

IReferenceClock* PluxProcessTimer::newReferenceClock() {
    return new EngineReferenceClock(this);
}

void PluxProcessTimer::setStartTime(double seconds, double startSeconds) {
    const double rate = sampleRate.load(std::memory_order_acquire);
    // The frame the start lies in; a time that is a whole frame give or take the rounding of its
    // division (2.3 s at 44.1 kHz is 101429.99999...) is that frame, not the one below it.
    startPosition.store(static_cast<int64>(std::floor(startSeconds * rate + 1e-6)),
                        std::memory_order_relaxed);
    startSystemTime.store(static_cast<int64>(seconds * 1e9), std::memory_order_relaxed);
    // Stored last with release order, so when advance sees the new mode it also sees the start
    // position and instant written above.
    startMode.store(kStartAtInstant, std::memory_order_release);
}

void PluxProcessTimer::readLastPair(int64& systemTime, int64& driverPosition) const {
    for (;;) {
        const uint32 before = pairSequence.load(std::memory_order_acquire);
        if (before & 1) continue;
        systemTime = lastSystemTime.load(std::memory_order_relaxed);
        driverPosition = lastDriverPosition.load(std::memory_order_relaxed);
        // Keeps both reads ahead of the second sequence check. If a block lands in between, the
        // count goes from 6 to 8, say, and the mixed pair is thrown away and read again.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (pairSequence.load(std::memory_order_relaxed) == before) return;
    }
}

double PluxProcessTimer::systemTimeToEngineTime(double seconds) {
    int64 systemTime = 0;
    int64 driverPosition = 0;
    readLastPair(systemTime, driverPosition);
    const double rate = sampleRate.load(std::memory_order_acquire);
    const double f = seconds * 1e9;
    int64 samples = 0;
    if (isLocked()) {
        samples = getStartPosition() + (driverPosition - getDriverPositionAtLock()) +
                  samplesIn(f - static_cast<double>(systemTime), rate);
    } else if (isWaitingForStart()) {
        samples = getStartPosition() + samplesIn(f - static_cast<double>(startSystemTime.load()), rate);
    } else {
        samples = getPosition() + samplesIn(f - static_cast<double>(systemTime), rate);
    }
    return static_cast<double>(samples) / rate;
}

// Inverts systemTimeToEngineTime case by case but keeps fractions of a sample, so a round trip can
// differ by up to about one sample. While waiting with start position 88200 at 44100 Hz, engine
// time 3 s is 44100 samples further on, one second after the start instant.
double PluxProcessTimer::engineTimeToSystemTime(double seconds) {
    int64 systemTime = 0;
    int64 driverPosition = 0;
    readLastPair(systemTime, driverPosition);
    const double rate = sampleRate.load(std::memory_order_acquire);
    const double samples = seconds * rate;
    double nanoseconds = 0.0;
    if (isLocked()) {
        const double base =
            static_cast<double>(getStartPosition() + (driverPosition - getDriverPositionAtLock()));
        nanoseconds = static_cast<double>(systemTime) + (samples - base) / rate * 1e9;
    } else if (isWaitingForStart()) {
        nanoseconds = static_cast<double>(startSystemTime.load()) +
                      (samples - static_cast<double>(getStartPosition())) / rate * 1e9;
    } else {
        nanoseconds =
            static_cast<double>(systemTime) + (samples - static_cast<double>(getPosition())) / rate * 1e9;
    }
    return nanoseconds * 1e-9;
}

int64 PluxProcessTimer::nowNanoseconds() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    // Widened before multiplying, since the seconds in nanoseconds exceed 32 bits after about two
    // seconds.
    return static_cast<int64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64 PluxProcessTimer::nowMilliClockNanoseconds() {
    return static_cast<int64>(getTickCount()) * 1000000;
}
