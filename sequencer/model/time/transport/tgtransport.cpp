/*
 * Runs the transport as a queue of commands worked off by a periodic tick. Calls such as start,
 * stop and locate post commands and note what was requested; processCommands runs them under the
 * state lock and moves the state through Located, Starting, Running and Stopped. While running, a
 * tick turns clock time into eternal time, splits the stretch into project pieces and advances in
 * small steps, firing timers and events. Offline, commands run on the posting thread and advanceTo
 * replaces the tick. Locks that may wait nest in the order state, event, UI, record listener.
 */
#include "sequencer/model/time/transport/tgtransport.h"

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/time/clocks/tgtransportclock.h"
#include "sequencer/model/time/clocks/treferenceclock.h"
#include "sequencer/model/time/conversion/itimetransformer.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <new>

// One queued request.
class TransportCommand : public CmIDLink {
public:
    FOBJECT_TYPE(TransportCommand, CmIDLink)
    TransportCommand(int32 type, double value) : type(type), value(value) {}
    CmObject* clone() const override { return new TransportCommand(type, value); }

    int32 type;
    // Target in seconds for a Locate; the other commands are posted with 0.
    double value;
};

// A periodic timer: fires on the musical position, on eternal time or on clock time.
class TransportTimer : public CmIDLink {
public:
    FOBJECT_TYPE(TransportTimer, CmIDLink)
    TransportTimer(ITransportTimer* handler, int32 id, int32 linear, double period, bool system)
        : handler(handler), id(id), linear(linear), period(period), system(system) {}
    CmObject* clone() const override { return new TransportTimer(*this); }

    ITransportTimer* handler;
    int32 id;
    int32 linear;
    // Next time to fire, in ticks for musical timers and in seconds for the others.
    double due = 0.0;
    double period;
    bool system;
};

// A scheduled event on eternal time.
class TransportEvent : public CmIDLink {
public:
    FOBJECT_TYPE(TransportEvent, CmIDLink)
    TransportEvent(ITransportTimer* handler, int32 id, double time, bool oneShot)
        : handler(handler), id(id), time(time), oneShot(oneShot) {}
    CmObject* clone() const override { return new TransportEvent(*this); }

    ITransportTimer* handler;
    int32 id;
    double time;
    // A one-shot event leaves the list once it has fired, or unfired when the transport stops; the
    // others stay and fire again after a locate back.
    bool oneShot;
};

namespace {
// The values index Lists::timers; each list is measured against a time scale of its own.
enum TimerList : int32 { kMusicalTimers = 0, kLinearTimers = 1, kSystemTimers = 2 };

// Pieces one tick or block may produce; a split within this reserve never allocates.
constexpr int32 kPieceReserve = 64;
constexpr double kMinimumStartLatency = 0.2;
constexpr double kStartLatencyMargin = 0.1;
constexpr int32 kIdlePollMilliseconds = 5;
constexpr int32 kIdleTimeoutMilliseconds = 5000;

TEternalToProjectTransformer* transformer() {
    return TEternalToProjectTransformer::getGlobal();
}

double secondsOf(const TTime& time) {
    return time.convertTo(gSecondsDomain);
}

// The object behind an interface, for comparing notification senders; no reference kept.
FUnknown* identityOf(FUnknown* object) {
    if (!object) return nullptr;
    FUnknown* identity = nullptr;
    // One object can have a different address for each interface, but a query for FUnknown answers
    // the same pointer every time. An object that refuses the query stands for itself.
    if (object->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&identity)) != kResultOk)
        return object;
    identity->release();
    return identity;
}

void addDependentTo(FUnknown* object, IDependent* dependent) {
    if (object)
        if (UpdateHandler* handler = UpdateHandler::instance()) handler->addDependent(object, dependent);
}

void removeDependentFrom(FUnknown* object, IDependent* dependent) {
    if (object)
        if (UpdateHandler* handler = UpdateHandler::instance(false))
            handler->removeDependent(object, dependent);
}

// Releases a map or clock reference once no reader on another thread can still hold it.
template <class T> void retireReference(T* object) {
    if (!object) return;
    // The pointer travels as void*, so it is turned into FUnknown* first: the callback casts back
    // to exactly that type, and the address of another base would be wrong there.
    FReclaimer::retire(static_cast<FUnknown*>(object),
                       [](void* unknown) { static_cast<FUnknown*>(unknown)->release(); });
}

// The UI controller's lock when a controller exists; the engine takes no UI lock without one.
class UiLockGuard {
public:
    // The lock is remembered, so that the destructor releases the very one that was taken here.
    UiLockGuard() : lock(IMainLoop::instance() ? &IMainLoop::instance()->getLock() : nullptr) {
        if (lock) lock->lock();
    }
    ~UiLockGuard() {
        if (lock) lock->unlock();
    }
    UiLockGuard(const UiLockGuard&) = delete;
    UiLockGuard& operator=(const UiLockGuard&) = delete;

private:
    ILock* lock;
};
} // namespace

// The lists own their links: a removal drops the list's reference, so a raw pointer to a removed
// link must not be used unless a reference of one's own was added before.
struct TGTransport::Lists {
    Lists() {
        for (CmIDLinkedList& list : timers) list.setOwnership(CmContainer::kOwning);
        events.setOwnership(CmContainer::kOwning);
        queue.setOwnership(CmContainer::kOwning);
        pieces.resize(kPieceReserve);
        resyncPieces.resize(kPieceReserve);
    }

    // Guarded by the state lock.
    CmIDLinkedList timers[3];
    // Guarded by the event lock.
    CmIDLinkedList events;
    // First event still to fire in this run, or null when none is left. It points into the list
    // without a reference, so every removal moves it on first.
    TransportEvent* nextEvent = nullptr;
    // Guarded by the queue lock.
    CmIDLinkedList queue;
    // The tick's and resync's pieces, guarded by the state lock.
    TTimePieceList pieces;
    // Separate from the tick's list because the state lock nests on one thread: a resync called by
    // a listener during advanceSegments would otherwise clear the list still being walked.
    TTimePieceList resyncPieces;
};

// Scope guard over lockState, which nests on one thread, so a method that holds it may call others
// that take it again.
class TGTransport::StateGuard {
public:
    explicit StateGuard(TGTransport* owner) : owner(owner) { owner->lockState(); }
    ~StateGuard() { owner->unlockState(); }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    TGTransport* owner;
};

CMOBJECT_REGISTER(TGTransport, TTransport, 1)

std::atomic<TGTransport*> TGTransport::transport{nullptr};

// --- life ---

TGTransport::TGTransport() : lists(new Lists) {
    addDependentTo(transformer(), this);
    transport.store(this, std::memory_order_release);
    referenceClock.store(new TReferenceClock, std::memory_order_release);
    // The two defaults keep their creation reference for the transport's whole life; replaceMaps
    // adds a second one while a default is in use.
    defaultTempoTrack = new TSingleTempoTrack(120.0f);
    defaultSignatureTrack = new TSimpleSignatureTrack(4, 4);
    // The maps must be in place before the musical domain is built from them.
    takeDefaults();
    rebuildMusicalDomain();
}

// Copies times, state and settings, shares the maps and the reference clock by adding references,
// and starts with empty lists of commands, timers and events. The process-wide pointer is left
// alone.
TGTransport::TGTransport(const TGTransport& other)
    : TTransport(other), ITransportTimer(), lists(new Lists), requested(other.getRequested()),
      position(other.position), locateTarget(other.locateTarget), eternal(other.eternal),
      stopAt(other.getStopAt()), locateAfterStop(other.getLocateAfterStop()), timeFormat(other.timeFormat),
      formatIsMusical(other.formatIsMusical), punchInTime(other.punchInTime),
      punchOutTime(other.punchOutTime), recordStartTime(other.recordStartTime),
      leftLocator(other.leftLocator), rightLocator(other.rightLocator),
      cycleEnabled(other.cycleEnabled.load()), cycleActive(other.cycleActive.load()),
      cycleRecord(other.keepsCycleOnRecord()), clockTime(other.clockTime), state(other.getState()),
      startLatency(other.startLatency.load()), startClockTime(other.startClockTime.load()),
      sampleRate(other.getSampleRate()), frameRateType(other.getFrameRateType()),
      exportFlags(other.getExportFlags()), positionSeconds(other.getPositionSeconds()),
      eternalSeconds(other.getEternalTime()), clockSeconds(other.clockSeconds.load()),
      musicalTicks(other.getMusicalPosition()), resume(other.isResume()),
      musicalDisplayLocked(other.isMusicalDisplayLocked()) {
    addDependentTo(transformer(), this);
    IReferenceClock* reference = other.referenceClock.load(std::memory_order_acquire);
    if (reference)
        reference->addRef();
    else
        reference = new TReferenceClock;
    referenceClock.store(reference, std::memory_order_release);
    defaultTempoTrack = other.defaultTempoTrack;
    defaultTempoTrack->addRef();
    defaultSignatureTrack = other.defaultSignatureTrack;
    defaultSignatureTrack->addRef();
    replaceMaps(other.getTempoTrack(), other.getSignatureTrack());
    rebuildMusicalDomain();
    // The rebuild has just derived the ticks from seconds; the original's own tick value replaces
    // that result.
    musicalPosition.value = other.musicalPosition.value;
    // The punch events belong to the original; the copy makes its own.
    if (other.punchInOn) applyPunch(true, true);
    if (other.punchOutOn) applyPunch(false, true);
}

// The order matters: the clock stops first, dependents are told while the members still exist, the
// maps are unhooked before their references are retired, and the process-wide pointer goes last.
TGTransport::~TGTransport() {
    // A clock that still runs would tick into a freed engine.
    if (clock) stopClock();
    notifyChanged(UpdateHandler::kDestroyed);
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->cancelDeferedChanges(this);
    // The exchange leaves null behind, which the conversions answer with 0, and hands the old map
    // to this thread alone, so it is retired once.
    TTempoTrack* tempo = tempoTrack.exchange(nullptr);
    TSignatureTrack* signature = signatureTrack.exchange(nullptr);
    removeDependentFrom(tempo, this);
    removeDependentFrom(signature, this);
    // Readers on other threads may still be inside a conversion through the maps.
    retireReference(tempo);
    retireReference(signature);
    // A default map that was also in use carries two references, the one from replaceMaps and this
    // one from its creation; each is retired on its own.
    retireReference(defaultTempoTrack);
    retireReference(defaultSignatureTrack);
    retireReference(referenceClock.exchange(nullptr));
    // A musical domain holds a reference on its map, so the domains and the times built on them
    // are turned back to plain seconds.
    musicalDomain.setType(TTimeDomain::kSeconds, 1.0);
    timeFormat.setType(TTimeDomain::kSeconds, 1.0);
    musicalPosition = TTime();
    leftMusical = TTime();
    rightMusical = TTime();
    removeDependentFrom(transformer(), this);
    delete lists;
    // The exchange writes the current pointer into self when it fails, hence the local. A copy
    // that was never published thus leaves another transport's pointer in place.
    TGTransport* self = this;
    transport.compare_exchange_strong(self, nullptr);
}

void TGTransport::takeDefaults() {
    replaceMaps(defaultTempoTrack, defaultSignatureTrack);
}

int32 TGTransport::handleMessage(FMessage* message) {
    // The flag lets recordOff accept a take that is only pre-recording; recordOff clears it again.
    if (message && message->isMessage("PreRecording")) preRecording.store(true, std::memory_order_release);
    return TTransport::handleMessage(message);
}

// A change of the tempo map moves tick positions in time, so the musical locators are applied
// again. Senders are compared by identity, since the map may announce itself through another
// interface than the one held here.
void TGTransport::update(FUnknown* changed, int32 message) {
    if (message == 1 && changed && identityOf(changed) == identityOf(getTempoTrack()))
        reapplyMusicalLocators();
    TTransport::update(changed, message);
}

// Sets eternal time, position and ticks to 0. It can be called again: an existing clock is kept
// and only the times and the system timers start over.
bool TGTransport::startClock() {
    TCycleTransformer* cycle = new TCycleTransformer;
    transformer()->setDefaultTransformer(cycle);
    transformer()->setTransformer(cycle);
    cycle->release();
    StateGuard guard(this);
    setEternal(0.0);
    setPosition(0.0);
    musicalPosition.value = 0.0;
    musicalTicks.store(0.0);
    if (!clock) {
        clock = new TGTransportClock(this, kStep);
        clock->start();
    }
    // Read once the clock exists, because readClock falls back to the last stored time when there
    // is neither a source nor a clock.
    clockTime.value = readClock();
    clockSeconds.store(clockTime.value);
    startLatency.store(largestListenerLatency());
    alignTimers(kSystemTimers, clockTime.value);
    return true;
}

bool TGTransport::stopClock() {
    transformer()->setDefaultTransformer(nullptr);
    transformer()->setTransformer(nullptr);
    TGTransportClock* stopping = nullptr;
    {
        StateGuard guard(this);
        stopping = clock;
        // Cleared under the state lock, so that no tick reads the clock through this pointer once
        // it is being released.
        clock = nullptr;
    }
    // Outside the state lock: the clock waits for a tick that may be waiting for that lock.
    if (stopping) stopping->release();
    return true;
}

void TGTransport::setClockSource(ITransportClockSource* source) {
    StateGuard guard(this);
    // Kept as a plain pointer without a reference: the source must stay alive until it is replaced
    // or withdrawn with null.
    clockSource = source;
}

// --- the state lock ---

void TGTransport::lockState() {
    checkUiLockOrder();
    stateLock.lock();
    // The depth is guarded by the lock itself, and only the outermost entry records the owner.
    if (stateDepth++ == 0) stateOwner.store(std::this_thread::get_id(), std::memory_order_release);
}

// Does without the order check, because a try never waits and so cannot take part in a deadlock.
bool TGTransport::tryLockState() {
    if (!stateLock.tryLock()) return false;
    if (stateDepth++ == 0) stateOwner.store(std::this_thread::get_id(), std::memory_order_release);
    return true;
}

void TGTransport::unlockState() {
    // The owner is cleared before the unlock; afterwards the next thread could already have
    // entered its own id.
    if (--stateDepth == 0) stateOwner.store(std::thread::id(), std::memory_order_release);
    stateLock.unlock();
}

// Reliable without taking the lock, but only for the asking thread, since no other thread stores
// this thread's id.
bool TGTransport::holdsStateLock() const {
    return stateOwner.load(std::memory_order_acquire) == std::this_thread::get_id();
}

bool TGTransport::wouldInvertUiLockOrder() const {
    // The tick holds the state lock and may wait for the UI lock: a thread that holds the UI
    // lock must not then wait for the state or event lock.
    if (holdsStateLock()) return false;
    IMainLoop* controller = IMainLoop::instance();
    return controller && controller->isLockHeldByCaller();
}

void TGTransport::checkUiLockOrder() const {
    // Takes effect only in builds with assertions. A thread that already holds the state lock
    // passes, as entering it again does not wait.
    assert(!wouldInvertUiLockOrder() && "the engine's locks are taken before the UI controller's lock");
}

void TGTransport::lock() {
    lockState();
}

void TGTransport::unlock() {
    unlockState();
}

// --- transport control ---

double TGTransport::largestListenerLatency() {
    // The qualified call is needed: the override in this class only answers the stored
    // startLatency.
    return TTransport::getStartLatency();
}

// Adds a margin of 0.1 s to what the listeners need and never goes below 0.2 s: a need of 0.05 s
// gives 0.2 s, one of 0.35 s gives 0.45 s.
void TGTransport::refreshStartLatency() {
    startLatency.store(std::max(kMinimumStartLatency, largestListenerLatency() + kStartLatencyMargin));
}

// The caller holds queueLock, so that several commands can go in as one group. A failed allocation
// adds nothing.
void TGTransport::postLocked(int32 type, double value) {
    if (TransportCommand* command = new (std::nothrow) TransportCommand(type, value))
        lists->queue.append(command);
}

void TGTransport::post(int32 type, double value) {
    FLockGuard guard(queueLock);
    postLocked(type, value);
}

// True means posted, not playing: the next tick runs the command. Offline the tick does nothing,
// so the queue is worked off here before the call returns.
bool TGTransport::start() {
    refreshStartLatency();
    {
        FLockGuard guard(queueLock);
        postLocked(Start, 0.0);
        // Set in the same locked section as the command, so that the noted request and the order
        // of the queue agree.
        requested.store(kStartRequested);
    }
    if (getMode() == Offline) processCommands();
    return true;
}

bool TGTransport::stop() {
    // A refusal posts nothing and leaves the earlier request in force.
    if (ITransportDevice::recordLocked()) return false;
    refreshStartLatency();
    {
        FLockGuard guard(queueLock);
        postLocked(Stop, 0.0);
        requested.store(kStopRequested);
    }
    if (getMode() == Offline) processCommands();
    return true;
}

bool TGTransport::locate(const TTime& target) {
    const double value = secondsOf(target);
    // A position that is no number, or infinite, would leave the engine unable to move again.
    if (!std::isfinite(value)) return false;
    {
        FLockGuard guard(queueLock);
        // The stop goes first because doLocate normally drops a locate that meets a starting or
        // running engine.
        postLocked(Stop, 0.0);
        postLocked(Locate, value);
        // Kept beside the queue, since doStartAt and relocate need the target after the command
        // itself is gone.
        locateTarget = TTime(gSecondsDomain, value);
        requested.store(kLocateRequested);
    }
    if (getMode() == Offline) processCommands();
    return true;
}

void TGTransport::setLocators(const TTime& left, const TTime& right) {
    // The arguments may be this transport's own musical locators, which are rebuilt below.
    const double leftSeconds = secondsOf(left);
    const double rightSeconds = secondsOf(right);
    StateGuard guard(this);
    rightLocator = TTime(gSecondsDomain, rightSeconds);
    leftLocator = TTime(gSecondsDomain, leftSeconds);
    // The locators are stored before the transformer is updated, and only then can it be asked
    // whether it folds, which decides whether the cycle is active.
    resyncTransformer(false);
    updateCycleActive();
    // The tick forms are derived from the new seconds, so both describe the same points under the
    // current tempo map.
    leftMusical = TTime(musicalDomain, leftLocator);
    rightMusical = TTime(musicalDomain, rightLocator);
    TTransport::setLocators(leftLocator, rightLocator);
}

double TGTransport::getStartLatency() {
    return startLatency.load();
}

bool TGTransport::setMode(int32 newMode) {
    TTransport::setMode(newMode);
    StateGuard guard(this);
    // System timers run on clock time, but on eternal time offline. Without the realignment a due
    // time of 5000 s on the clock would silence a timer for the whole of a short render.
    alignTimers(kSystemTimers, newMode == Offline ? eternal.value : clockTime.value);
    return true;
}

TTime TGTransport::getPosition() const {
    return TTime(gSecondsDomain, getPositionSeconds());
}

// Posts Stop, Locate and StartAt as one group. The time when is clock time and waits in
// startClockTime until doStartAt pairs it with the target. The target may lie from 0 up to, but
// not at, the upper bound, which is 1800 s without a device.
int32 TGTransport::startAt(double when, const TTime& target) {
    if (getMode() == Offline) return kStartAtOffline;
    const double value = secondsOf(target);
    // Negated comparisons, so that a value that is no number fails as well.
    if (!(value >= 0.0) || !(value < ITransportDevice::timeUpperBound())) return kStartAtOutOfRange;
    // With kTimecodeKeepsTake set, a take that is under way is not interrupted by a new start.
    if (getRequested() == kStartRequested && isRecording() &&
        (ITransportDevice::timecodeFlags() & ITransportDevice::kTimecodeKeepsTake))
        return kStartAtRefused;
    startClockTime.store(when);
    FLockGuard guard(queueLock);
    postLocked(Stop, 0.0);
    postLocked(Locate, value);
    postLocked(StartAt, 0.0);
    locateTarget = TTime(gSecondsDomain, value);
    requested.store(kStartRequested);
    return kStartAtPosted;
}

// Without a target it goes to the last locate's target if a locate was the latest request,
// otherwise to the current position. The request is read first because the block below may
// overwrite it.
bool TGTransport::relocate(const TTime* target) {
    const int32 earlier = getRequested();
    {
        StateGuard guard(this);
        // doLocate ignores a locate to the position a Located engine already has; turning the
        // state to Stopped lets it run through and tell the listeners again.
        if (getState() == Located) {
            setState(Stopped);
            requested.store(kStopRequested);
        }
    }
    if (target) return locate(*target);
    if (earlier == kLocateRequested) {
        TTime last;
        {
            FLockGuard guard(queueLock);
            last = locateTarget;
        }
        return locate(last);
    }
    return locate(getPosition());
}

// Runs the locate on the calling thread instead of leaving it to the tick. The state lock is held
// over both steps, so no tick works the queue in between. A wanted start is posted again, because
// the locate replaces the request.
void TGTransport::locateNow(const TTime& target) {
    const bool startWanted = getRequested() == kStartRequested;
    {
        StateGuard guard(this);
        locate(target);
        processCommands();
    }
    if (startWanted) start();
}

// An engine that is not running is located to the device's displayed time, or 0 without a device,
// and started again if a start was wanted. A running one is restarted one start latency ahead:
// with a single piece, eternal and project time both 10 s and a latency of 0.2 s, startAt gets
// project position 10.2 s and the clock time of eternal 10 s plus 0.2 s.
void TGTransport::resync() {
    if (getState() != Running) {
        const bool startWanted = getRequested() == kStartRequested;
        ITransportDevice* device = ITransportDevice::getDevice();
        locate(device ? device->getDisplayTime() : TTime());
        if (startWanted) start();
        return;
    }
    double latency = 0.0;
    double projectStart = 0.0;
    double eternalStart = 0.0;
    double reduced = 0.0;
    bool musical = false;
    {
        StateGuard guard(this);
        FReadSection reading;
        musical = formatIsMusical;
        latency = startLatency.load();
        eternalStart = eternal.value;
        reduced = eternalStart;
        TTimePieceList& pieces = lists->resyncPieces;
        pieces.removeAll();
        transformer()->split(eternalStart, eternalStart + latency, gSecondsDomain, pieces);
        const int32 count = pieces.total();
        if (count > 0) projectStart = pieces.at(count - 1).start;
        if (count >= 2) reduced -= pieces.at(count - 1).end - pieces.at(count - 1).start;
    }
    // Both locates are superseded by the one that startAt posts.
    if (musical) {
        const double ticks = secondsToTicks(projectStart);
        locate(TTime(musicalDomain, ticks));
        projectStart = ticksToSeconds(ticks);
    } else {
        locate(TTime(gSecondsDomain, eternalStart));
    }
    startAt(eternalToClock(reduced) + latency, TTime(gSecondsDomain, projectStart + latency));
}

bool TGTransport::requestRecordOn() {
    if (ITransportDevice* device = ITransportDevice::getDevice()) device->resetAuxiliaryRecord();
    // Recording begins when the queue is worked off; in any mode but Realtime recordOn turns the
    // request down then.
    post(RecordOn, 0.0);
    return true;
}

bool TGTransport::requestRecordOff() {
    if (ITransportDevice::recordLocked()) return false;
    post(RecordOff, 0.0);
    return true;
}

// Polls every 5 ms for about 5 s at most and answers whether the queue ran empty. The caller must
// not hold the state lock, because the tick needs it to work the queue off.
bool TGTransport::waitUntilIdle() {
    const auto begin = std::chrono::steady_clock::now();
    while (!isIdle()) {
        if (std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(kIdleTimeoutMilliseconds))
            return isIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePollMilliseconds));
    }
    return true;
}

bool TGTransport::isIdle() const {
    FLockGuard guard(queueLock);
    // A command stays at the head while it runs, so an empty queue also means that the last
    // command has finished.
    return lists->queue.getHead() == nullptr;
}

// --- commands ---

void TGTransport::processCommands() {
    // The state lock serialises the tick with the posting threads of Offline mode; a listener
    // that posts from within a command leaves its command to this loop.
    StateGuard guard(this);
    if (processing) return;
    FReentrancyGuard running(&processing);
    FReadSection reading;
    for (;;) {
        int32 type = 0;
        double value = 0.0;
        {
            FLockGuard queue(queueLock);
            // Only looked at, not taken: isIdle must stay false while the command runs, and
            // doLocate searches the queue for itself. The queue lock is given back before the
            // command runs, so that listeners can post.
            TransportCommand* head = static_cast<TransportCommand*>(lists->queue.getHead());
            if (!head) break;
            type = head->type;
            value = head->value;
        }
        runCommand(type, value);
        FLockGuard queue(queueLock);
        // The head is the command just run or, after doLocate has cut the queue, the newest
        // Locate, whose work is then done.
        if (CmIDLink* head = lists->queue.getHead()) lists->queue.remove(head);
    }
}

// The value goes unused here: doLocate takes its target from the queue, doStartAt from
// locateTarget and startClockTime.
void TGTransport::runCommand(int32 type, double) {
    switch (type) {
    case Stop:
        doStop();
        break;
    case Start:
        doStart();
        break;
    case StartAt:
        doStartAt();
        break;
    case Locate:
        doLocate();
        break;
    case RecordOn:
        recordOn(eternal.value);
        break;
    case RecordOff:
        recordOff(eternal.value);
        break;
    default:
        break;
    }
}

void TGTransport::doStop() {
    const int32 current = getState();
    // A stopped or located engine has nothing to stop, so the Stop queued ahead of a locate passes
    // without telling the listeners.
    if (current != Starting && current != Running) return;
    if (ITransportDevice::recordLocked()) return;
    // The lock may have come on since: a stop whose record-off it refuses is dropped as well,
    // rather than leaving a stopped engine that still records.
    if (isRecording() && !recordOff(eternal.value)) return;
    TTransport::stop();
    // A one-shot event left over, such as a scheduled record start, must not fire in the next run.
    removeOneShotEvents();
    setState(Stopped);
    notifyLater();
}

void TGTransport::doStart() {
    if (getState() == Located) {
        // Playback is set one start latency ahead, which gives the listeners time to prepare:
        // clock time 50 s and a latency of 0.2 s pair 50.2 s with the current position. The tick
        // turns Starting into Running once that time has passed.
        const double begin = clockTime.value + startLatency.load();
        startClockTime.store(begin);
        referenceClock.load()->setReference(begin, position.value);
        TTransport::start();
        setState(Starting);
        return;
    }
    // A start needs a located engine, so from another state it is queued anew as Stop, Locate to
    // the current position and Start, behind whatever already waits.
    FLockGuard guard(queueLock);
    postLocked(Stop, 0.0);
    postLocked(Locate, position.value);
    postLocked(Start, 0.0);
    requested.store(kStartRequested);
}

void TGTransport::doStartAt() {
    // When the locate ahead of it was dropped, the state is not Located and this start is dropped
    // with it.
    if (getState() != Located) return;
    double target = 0.0;
    {
        FLockGuard guard(queueLock);
        target = locateTarget.value;
    }
    referenceClock.load()->setReference(startClockTime.load(), target);
    TTransport::start();
    setState(Starting);
}

void TGTransport::doLocate() {
    double target = 0.0;
    {
        // Only the newest locate and what follows it survive.
        FLockGuard guard(queueLock);
        CmIDLinkedList& queue = lists->queue;
        TransportCommand* last = nullptr;
        // Searched from the tail, so the last of several locates wins and everything ahead of it
        // goes, even the locate being run: Locate A, Stop, Locate B, Start is cut to Locate B,
        // Start.
        for (CmIDLink* link = queue.getTail(); link && !last; link = link->getPrevious())
            if (static_cast<TransportCommand*>(link)->type == Locate)
                last = static_cast<TransportCommand*>(link);
        if (!last) return;
        while (queue.getHead() != last) queue.remove(queue.getHead());
        target = last->value;
    }
    const bool cycleWouldBeActive = cycleEnabled.load() && position.value < rightLocator.value;
    const bool cycleUnchanged = cycleActive.load() == cycleWouldBeActive;
    const int32 current = getState();
    // A stop comes before a locate, so a starting or running engine here means that the stop was
    // turned down. Such a locate, like one to the position already held, is dropped unless the
    // cycle is due to switch.
    if (cycleUnchanged &&
        (current == Starting || current == Running || (current == Located && target == position.value)))
        return;
    // A take that the record lock keeps going is not cut off by a locate: like a stop, the
    // locate is dropped, so that no located engine is left recording.
    if (isRecording() && !recordOff(eternal.value)) return;
    setPosition(target);
    musicalPosition.value = secondsToTicks(target);
    musicalTicks.store(musicalPosition.value);
    // Eternal time restarts at the target, equal to the position. The two part when a jump, such
    // as a cycle wrap, moves the position while eternal time runs on.
    setEternal(target);
    resyncTransformer(getMode() != External);
    updateCycleActive();
    alignTimers(kLinearTimers, position.value);
    alignTimers(kMusicalTimers, musicalPosition.value);
    // Offline the system timers follow eternal time, which has just been set to this same value.
    if (getMode() == Offline) alignTimers(kSystemTimers, position.value);
    const TTime located(gSecondsDomain, target);
    TTransport::willLocate(located);
    TTransport::locate(located);
    TTransport::didLocate();
    // Needs the new eternal time: events before the target are passed over, those from it on
    // become due again.
    seekNextEvent();
    setState(Located);
    notifyLater();
}

// --- the tick ---

double TGTransport::readClock() {
    // An attached source goes before the engine's own clock. With neither, the last reading stands
    // and time does not move.
    if (clockSource) return clockSource->getClockTime();
    if (clock) return clock->getSystemTime();
    return clockTime.value;
}

// One realtime step in a fixed order: commands, clock reading, a start that is due, the advance,
// events, system timers. The clock is read once, so that all of them work with the same time.
void TGTransport::tick() {
    if (getMode() == Offline) return;
    StateGuard guard(this);
    FReadSection reading;
    if (!isIdle()) processCommands();
    // Once stopped, a stop time that was to be followed by a locate is dropped, so that it cannot
    // end a later run.
    if (getState() == Stopped && getLocateAfterStop()) stopAt.store(-1.0);
    clockTime.value = readClock();
    clockSeconds.store(clockTime.value);
    bool recordNow = false;
    if (getState() == Starting && clockTime.value > startClockTime.load()) {
        ITransportDevice* device = ITransportDevice::getDevice();
        // With both record and sync switched on in the device, recording starts together with
        // playback.
        recordNow = device && device->isRecordOn() && device->isSyncActive();
        setState(Running);
        notifyLater();
    }
    if (getState() == Running) {
        const double target = clockToEternal(clockTime.value);
        // Comes before the advance, so that the take is announced with the eternal time playback
        // starts from, not with the end of this tick.
        if (recordNow) recordOn(eternal.value);
        // True means that the stop time ended the run; events and system timers are then left to
        // the next tick.
        if (advanceSegments(target, false)) {
            settledSeconds.store(eternal.value, std::memory_order_release);
            return;
        }
    }
    firePassedEvents(false);
    // Every event up to eternal time has fired: a record stop still to come lies at or after it.
    settledSeconds.store(eternal.value, std::memory_order_release);
    fireTimers(kSystemTimers, clockTime.value);
}

bool TGTransport::tickIfFree() {
    // Inside an engine operation of this thread (an idle step pumped from a listener the engine
    // calls, a step within the tick itself) the tick would run in the middle of it.
    if (getMode() == Offline || holdsStateLock()) return false;
    IMainLoop* loop = IMainLoop::instance();
    ILock* ui = loop ? &loop->getLock() : nullptr;
    // Only tried, like the state lock below: the UI lock comes first here, against the engine's
    // usual order, and waiting for either could deadlock with a tick on another thread.
    if (ui && !ui->tryLock()) return false;
    const bool free = tryLockState();
    if (free) {
        tick();
        unlockState();
    }
    if (ui) ui->unlock();
    return free;
}

void TGTransport::advanceTo(double eternalTarget) {
    StateGuard guard(this);
    FReadSection reading;
    // An infinite target would step for ever; one that is no number moves nothing.
    if (eternalTarget > eternal.value && std::isfinite(eternalTarget)) advanceSegments(eternalTarget, true);
    // Eternal time stands in for the clock, so these timers keep pace with the render. They are
    // checked even when the target moved nothing.
    fireTimers(kSystemTimers, eternal.value);
}

// Moves position and eternal time to the target piece by piece, a piece being a stretch of project
// time without a jump. True only when the stop time ended the run on the way. Offline, a jump
// moves the position without telling listeners or ending a take.
bool TGTransport::advanceSegments(double target, bool offline) {
    TTimePieceList& pieces = lists->pieces;
    pieces.removeAll();
    TEternalToProjectTransformer* global = transformer();
    // A target that is not ahead, or is no number, moves nothing.
    if (!(target > eternal.value) || !global->split(eternal.value, target, gSecondsDomain, pieces))
        return false;
    const int32 count = pieces.total();
    for (int32 index = 0; index < count; index++) {
        const TTimePiece piece = pieces.at(index);
        if (piece.isJumpFrom(position.value)) {
            if (!offline) {
                // A plain cycle wrap keeps the take going. It ends at the jump when the cycle
                // skips the range between its locators or when a play order drives the
                // transformer.
                if (isRecording()) {
                    ITimeTransformer* inner = global->getTransformer();
                    CmObject* innerObject = inner ? castToCmObject(inner) : nullptr;
                    const bool playOrder = innerObject && (innerObject->isA("TPlayOrderTrackEngine") ||
                                                           innerObject->isA("TPlayOrderEngine"));
                    if (isCycleSkipping())
                        recordOff(rightLocator.value);
                    else if (playOrder)
                        recordOff(position.value);
                }
                // Comes after the take is ended, since that may still use the position before the
                // jump.
                setPosition(piece.start);
                musicalPosition.value = secondsToTicks(position.value);
                musicalTicks.store(musicalPosition.value);
                alignTimers(kMusicalTimers, musicalPosition.value);
                TTransport::didJump();
                // A jump inside the stretch is announced at the end of the piece before it; one at
                // the first piece has no such piece in this call.
                if (index == 0) global->notifyJump();
            } else {
                setPosition(piece.start);
            }
        }
        // The last piece ends exactly on the target, so that eternal time lands on it.
        const double pieceEnd = index == count - 1 ? target : piece.end + piece.offset;
        // Steps of at most kStep keep timers and the stop time close to their due points: a piece
        // two and a half kStep long makes two full steps and a half one.
        while (pieceEnd > eternal.value) {
            const double remaining = pieceEnd - eternal.value;
            if (remaining > kStep) {
                setPosition(position.value + kStep);
                setEternal(eternal.value + kStep);
            } else {
                setPosition(position.value + remaining);
                // Set to the end itself instead of adding the rest, so that rounding cannot leave
                // eternal time just short of it and keep the loop going.
                setEternal(pieceEnd);
            }
            if (!offline) {
                // A stop time of 0 or below means none. It is noticed at the first step past it;
                // if the record lock refuses the stop, the next step tries again.
                const double end = getStopAt();
                if (end > 0.0 && eternal.value > end && stopAtEnd()) return true;
            }
            if (!offline || getState() == Running) {
                musicalPosition.value = secondsToTicks(position.value);
                musicalTicks.store(musicalPosition.value);
            }
            fireTimers(kLinearTimers, eternal.value);
            fireTimers(kMusicalTimers, musicalPosition.value);
            // Offline, events fire step by step inside the block; in realtime the tick fires them
            // after the whole advance.
            if (offline) firePassedEvents(true);
        }
        if (!offline && (piece.flags & TTimePiece::kEndsAtJump)) global->notifyJump();
    }
    return false;
}

bool TGTransport::stopAtEnd() {
    if (isRecording()) {
        // The take ends at the punch-out time if punch-out is on, otherwise at the stop time, not
        // at the step that noticed it.
        const double end = punchOutOn ? secondsOf(punchOutTime) : getStopAt();
        // While the record lock keeps the take going the stop waits for it: stopping here would
        // leave a stopped engine that still records and never tells its record listeners.
        if (!recordOff(end)) return false;
    }
    requested.store(kStopRequested);
    TTransport::stop();
    removeOneShotEvents();
    setState(Stopped);
    if (getLocateAfterStop()) {
        FLockGuard guard(queueLock);
        // Read before stopAt is cleared. The locate needs no Stop ahead of it, because the engine
        // is already stopped; the next round of commands runs it.
        const double end = getStopAt();
        postLocked(Locate, end);
        locateTarget = TTime(gSecondsDomain, end);
        stopAt.store(-1.0);
        requested.store(kLocateRequested);
    } else {
        // A stop reached is spent: kept, it would stop every later start past it at once.
        stopAt.store(-1.0);
    }
    notifyLater();
    return true;
}

// --- timers and events ---

void TGTransport::alignTimers(int32 list, double time) {
    for (CmIDLink* link = lists->timers[list].getHead(); link; link = link->getNext()) {
        TransportTimer* timer = static_cast<TransportTimer*>(link);
        // The last multiple of the period not after a positive time: 10.3 with a period of 0.25
        // gives 10.25. The timer is due at once, and after a locate backwards an old due time far
        // ahead cannot silence it.
        timer->due = time - std::fmod(time, timer->period);
    }
}

void TGTransport::fireTimers(int32 list, double time) {
    CmIDLinkedList& timers = lists->timers[list];
    TransportTimer* timer = static_cast<TransportTimer*>(timers.getHead());
    while (timer) {
        if (time < timer->due) {
            timer = static_cast<TransportTimer*>(timer->getNext());
            continue;
        }
        // A handler may remove its own timer or the next one: both stay alive for the walk.
        TransportTimer* following = static_cast<TransportTimer*>(timer->getNext());
        timer->addRef();
        if (following) following->addRef();
        // Counted from now and not from the old due time, so a late call fires once and does not
        // catch up: period 0.1, due at 1.0, called at 1.35 gives one call and 1.45 as the next due
        // time.
        timer->due = time + timer->period;
        timer->handler->onTimer(timer->id, time);
        // The walk goes on from the timer if it is still listed, otherwise from the one that
        // followed it. If the handler removed both, the walk ends for this call.
        TransportTimer* next = timers.isMember(timer)       ? static_cast<TransportTimer*>(timer->getNext())
                               : timers.isMember(following) ? following
                                                            : nullptr;
        timer->release();
        if (following) following->release();
        timer = next;
    }
}

// Fires events in time order up to eternal time. With strictlyBefore, one lying exactly on it
// waits: at eternal time 2.0 an event at 2.0 fires in a realtime tick, but offline not before the
// next step. Handlers run with the event lock held.
void TGTransport::firePassedEvents(bool strictlyBefore) {
    checkUiLockOrder();
    FLockGuard guard(eventLock);
    const double now = eternal.value;
    for (;;) {
        TransportEvent* event = lists->nextEvent;
        if (!event || (strictlyBefore ? !(event->time < now) : event->time > now)) break;
        // Moved on before the handler runs, so that an addEvent or removeEvent made by the handler
        // works on the events still to come.
        lists->nextEvent = static_cast<TransportEvent*>(event->getNext());
        // A handler may remove the event itself: it stays alive until it has returned.
        event->addRef();
        event->handler->onTimer(event->id, event->time);
        // The handler may have removed the event already. If it ran a locate instead,
        // seekNextEvent may have made this event the next one again, which the line below undoes.
        if (event->oneShot && lists->events.isMember(event)) {
            if (lists->nextEvent == event) lists->nextEvent = static_cast<TransportEvent*>(event->getNext());
            // The list owns the event, so the punch pointers must not outlive its removal.
            if (punchInEvent == event) punchInEvent = nullptr;
            if (punchOutEvent == event) punchOutEvent = nullptr;
            lists->events.remove(event);
        }
        event->release();
    }
}

void TGTransport::removeOneShotEvents() {
    checkUiLockOrder();
    FLockGuard guard(eventLock);
    CmIDLink* link = lists->events.getHead();
    while (link) {
        TransportEvent* event = static_cast<TransportEvent*>(link);
        // Taken before the removal, after which the event may no longer exist.
        link = link->getNext();
        if (!event->oneShot) continue;
        if (lists->nextEvent == event) lists->nextEvent = static_cast<TransportEvent*>(event->getNext());
        if (punchInEvent == event) punchInEvent = nullptr;
        if (punchOutEvent == event) punchOutEvent = nullptr;
        lists->events.remove(event);
    }
}

// Finds the first event at or after eternal time: with events at 1, 5 and 9 and eternal time 5,
// the one at 5 is next. Null when all of them lie before it.
void TGTransport::seekNextEvent() {
    checkUiLockOrder();
    FLockGuard guard(eventLock);
    const double now = getEternalTime();
    CmIDLink* link = lists->events.getHead();
    while (link && static_cast<TransportEvent*>(link)->time < now) link = link->getNext();
    lists->nextEvent = static_cast<TransportEvent*>(link);
}

// Keeps the list sorted by time, which firePassedEvents and seekNextEvent rely on; an event goes
// behind others of the same time. The list owns it, and the pointer returned serves for
// removeEvent. Null for a missing handler, a time that is not finite or a failed allocation.
TransportEvent* TGTransport::addEvent(ITransportTimer* handler, int32 id, double time, bool oneShot) {
    if (!handler || !std::isfinite(time)) return nullptr;
    TransportEvent* event = new (std::nothrow) TransportEvent(handler, id, time, oneShot);
    if (!event) return nullptr;
    checkUiLockOrder();
    FLockGuard guard(eventLock);
    CmIDLink* later = lists->events.getHead();
    while (later && !(static_cast<TransportEvent*>(later)->time > time)) later = later->getNext();
    if (later)
        lists->events.insertBefore(later, event);
    else
        lists->events.append(event);
    // Event times are eternal seconds. The new event becomes the next one due when it is not
    // before eternal time and comes before the current next one; otherwise the next one stays.
    // So neither the events passed in this run (a cycle's earlier passes) nor one that fired at
    // this very time (whose handler may be adding this event) fire again.
    TransportEvent* next = lists->nextEvent;
    if (!(time < getEternalTime()) && (!next || next->time > time)) lists->nextEvent = event;
    return event;
}

bool TGTransport::removeEvent(TransportEvent* event) {
    if (!event) return false;
    checkUiLockOrder();
    FLockGuard guard(eventLock);
    if (!lists->events.isMember(event)) return false;
    // nextEvent and the punch pointers hold no references, so they let go of the event before the
    // list drops it.
    if (lists->nextEvent == event) lists->nextEvent = static_cast<TransportEvent*>(event->getNext());
    if (punchInEvent == event) punchInEvent = nullptr;
    if (punchOutEvent == event) punchOutEvent = nullptr;
    lists->events.remove(event);
    return true;
}

void TGTransport::applyPunch(bool in, bool on) {
    // The tick reads the punch settings under the state lock and clears a fired event under
    // the event lock.
    StateGuard guard(this);
    FLockGuard events(eventLock);
    // A reference to the member itself, so that clearing and storing below act on the chosen one
    // of the two events.
    TransportEvent*& event = in ? punchInEvent : punchOutEvent;
    // The old event goes even when punching stays on; that is how a changed punch time takes
    // effect.
    if (event) removeEvent(event);
    event = nullptr;
    (in ? punchInOn : punchOutOn) = on;
    // Not a one-shot event: it outlasts a stop and fires again in a later run that passes it.
    if (on)
        event = addEvent(this, in ? kRecordOnEvent : kRecordOffEvent,
                         secondsOf(in ? punchInTime : punchOutTime), false);
}

void TGTransport::setPunchIn(bool on) {
    applyPunch(true, on);
}

void TGTransport::setPunchOut(bool on) {
    applyPunch(false, on);
}

void TGTransport::setPunchInTime(const TTime& time) {
    StateGuard guard(this);
    punchInTime = time;
    applyPunch(true, punchInOn);
}

void TGTransport::setPunchOutTime(const TTime& time) {
    StateGuard guard(this);
    punchOutTime = time;
    applyPunch(false, punchOutOn);
}

// Uses the same event pointer as punch-in, so a waiting punch-in event gives way to it. As a
// one-shot event it is gone after firing or with the next stop. Answers the time in seconds.
double TGTransport::scheduleRecordStart(const TTime& time) {
    const double value = secondsOf(time);
    StateGuard guard(this);
    FLockGuard events(eventLock);
    if (punchInEvent) removeEvent(punchInEvent);
    punchInEvent = addEvent(this, kRecordOnEvent, value, true);
    recordStartTime = time;
    return value;
}

// The transport handles its own punch events. While a cycle is active a punch-out is ignored, so
// the take runs on across the wraps.
void TGTransport::onTimer(int32 id, double time) {
    if (id == kRecordOnEvent)
        recordOn(time);
    else if (id == kRecordOffEvent && !isCycleActive())
        recordOff(time);
}

// Due from the present moment, so a new timer fires at the next check. The list owns it until
// removeTimer. The period must be above 0, because alignTimers divides by it and a remainder by 0
// is no number.
TransportTimer* TGTransport::addTimer(ITransportTimer* handler, int32 id, double period, int32 linear,
                                      bool system) {
    // A system timer runs on clock time, which only linear timers follow.
    if (!handler || !(period > 0.0) || !std::isfinite(period) || (system && !linear)) return nullptr;
    TransportTimer* timer = new (std::nothrow) TransportTimer(handler, id, linear, period, system);
    if (!timer) return nullptr;
    StateGuard guard(this);
    int32 list = kSystemTimers;
    if (!system) {
        list = linear ? kLinearTimers : kMusicalTimers;
        timer->due = linear ? position.value : musicalPosition.value;
    } else {
        timer->due = clockTime.value;
    }
    lists->timers[list].append(timer);
    return timer;
}

bool TGTransport::removeTimer(TransportTimer* timer) {
    if (!timer) return false;
    StateGuard guard(this);
    for (CmIDLinkedList& list : lists->timers)
        if (list.isMember(timer)) return list.remove(timer);
    return false;
}

// --- recording ---

bool TGTransport::recordOn(double eternalTime) {
    if (getMode() != Realtime) return false;
    StateGuard guard(this);
    if (cycleActive.load() && !keepsCycleOnRecord()) {
        // The tick's thread: dependents hear of it through the deferred notification below.
        // Before the UI and record-listener locks, so that the broadcast of the locators takes
        // the transport-listener lock under the state lock alone.
        if (cycleEnabled.load()) {
            cycleEnabled.store(false);
            // Passing the stored locators again updates the transformer and works out cycleActive
            // anew.
            if (position.value < rightLocator.value) setLocators(leftLocator, rightLocator);
        }
    }
    UiLockGuard ui;
    FLockGuard listenersGuard(recordListenerLock);
    if (ITransportDevice* device = ITransportDevice::getDevice()) device->resetAuxiliaryRecord();
    // Set before the listeners are called, so that they already find the flag on.
    recording.store(true, std::memory_order_release);
    recordListeners.forEach([&](IRecordListener* listener) { listener->recordStarted(eternalTime); });
    notifyLater();
    return true;
}

bool TGTransport::recordOff(double eternalTime) {
    if (ITransportDevice::recordLocked()) return false;
    StateGuard guard(this);
    // Without a take or a pre-recording there is nothing to end, so the listeners do not hear of a
    // second stop. The flags go off before they are called.
    if (!isRecording() && !isPreRecording()) return false;
    recording.store(false, std::memory_order_release);
    preRecording.store(false, std::memory_order_release);
    UiLockGuard ui;
    FLockGuard listenersGuard(recordListenerLock);
    recordListeners.forEach([&](IRecordListener* listener) { listener->recordStopped(eternalTime); });
    notifyLater();
    return true;
}

bool TGTransport::addListener(IRecordListener* listener) {
    if (!listener) return false;
    FLockGuard guard(recordListenerLock);
    recordListeners.add(listener);
    return true;
}

// Takes the lock the record callbacks run under, so once it returns no other thread is still
// calling the listener.
bool TGTransport::removeListener(IRecordListener* listener) {
    FLockGuard guard(recordListenerLock);
    return recordListeners.remove(listener);
}

// --- cycle, locators and formats ---

void TGTransport::setCycle(bool on) {
    if (isRecording() || on == cycleEnabled.load()) return;
    {
        StateGuard guard(this);
        if (on) transformer()->setTransformer(nullptr);
        cycleEnabled.store(on);
        // Setting the same locators again brings the transformer and cycleActive in line with the
        // switch. From the right locator on this is left out, and cycleActive waits for a later
        // locate or change of locators.
        if (position.value < rightLocator.value) setLocators(leftLocator, rightLocator);
    }
    notifyChanged(1);
}

// Offline the cycle counts as off, though the stored switch keeps its value for the return to
// realtime.
bool TGTransport::isCycleEnabled() const {
    return cycleEnabled.load() && getMode() != Offline;
}

bool TGTransport::isCycleActive() const {
    return cycleActive.load() && getMode() != Offline;
}

// With the left locator behind the right one, the range between them is left out: right 10 s and
// left 20 s jump from 10 s to 20 s.
bool TGTransport::isCycleSkipping() const {
    return isCycleActive() && leftLocator.value > rightLocator.value;
}

// Negative for a skipping cycle: right 10 s and left 20 s give -10 s.
double TGTransport::getCycleLength() const {
    return rightLocator.value - leftLocator.value;
}

void TGTransport::updateCycleActive() {
    TCycleTransformer* cycle = transformer()->getCycleTransformer();
    cycleActive.store(cycle && cycle->isFolding());
}

void TGTransport::resyncTransformer(bool jump) {
    transformer()->update(jump);
}

// Keeps the ticks and moves the seconds after a tempo change: a locator at tick 3840, eight
// quarter notes in, lies at 4 s at tempo 120 and at 8 s at tempo 60. In a linear format the
// locators keep their seconds.
void TGTransport::reapplyMusicalLocators() {
    if (formatIsMusical) {
        // The tick reads the punch times, and may rewrite the musical locators, under the state
        // lock.
        StateGuard guard(this);
        // Copies, because setLocators rewrites both members. Their ticks are converted through the
        // changed map.
        const TTime left = leftMusical;
        const TTime right = rightMusical;
        setLocators(left, right);
        // The punch times are set to the locators here, and applyPunch moves their events to
        // match.
        punchInTime = TTime(gSecondsDomain, left);
        applyPunch(true, punchInOn);
        punchOutTime = TTime(gSecondsDomain, right);
        applyPunch(false, punchOutOn);
    }
    notifyChanged(1);
}

void TGTransport::replaceMaps(TTempoTrack* tempo, TSignatureTrack* signature) {
    if (!tempo) tempo = defaultTempoTrack;
    if (!signature) signature = defaultSignatureTrack;
    // Counted before the old maps are let go, so that passing the map already in use does not drop
    // its last reference.
    tempo->addRef();
    signature->addRef();
    TTempoTrack* oldTempo = tempoTrack.exchange(tempo);
    TSignatureTrack* oldSignature = signatureTrack.exchange(signature);
    // Removed before the new dependencies are added: for an unchanged map the other order would
    // leave none.
    removeDependentFrom(oldTempo, this);
    removeDependentFrom(oldSignature, this);
    addDependentTo(tempo, this);
    addDependentTo(signature, this);
    retireReference(oldTempo);
    retireReference(oldSignature);
}

// Here the seconds are the fixed side: the domain takes the new maps, and the locators and the
// position get new ticks from their seconds.
void TGTransport::rebuildMusicalDomain() {
    musicalDomain.setMusical(getTempoTrack(), getSignatureTrack());
    if (timeFormat.isMusical()) timeFormat = musicalDomain;
    leftMusical = TTime(musicalDomain, leftLocator);
    rightMusical = TTime(musicalDomain, rightLocator);
    musicalPosition = TTime(musicalDomain, position);
    musicalTicks.store(musicalPosition.value);
}

void TGTransport::setTempoSignatureTracks(TTempoTrack* tempo, TSignatureTrack* signature) {
    {
        StateGuard guard(this);
        replaceMaps(tempo, signature);
        rebuildMusicalDomain();
    }
    notifyChanged(1);
}

void TGTransport::setTimeFormat(int32 type) {
    {
        StateGuard guard(this);
        if (TTimeDomain::isMusicalType(type)) {
            timeFormat = musicalDomain;
            // Decides what a later tempo change keeps: the ticks of the locators in a musical
            // format, otherwise their seconds.
            formatIsMusical = true;
        } else {
            timeFormat.setType(type, getSampleRate());
            formatIsMusical = false;
        }
    }
    notifyChanged(1);
}

bool TGTransport::setSampleRate(double rate) {
    if (!std::isfinite(rate) || !(rate > 0.0)) return false;
    if (rate == getSampleRate()) return true;
    sampleRate.store(rate);
    // Only a format counted in samples is built on the rate, so only then must it be set up again
    // and the device's format parameters be refreshed.
    if (timeFormat.type == TTimeDomain::kSamples) {
        {
            StateGuard guard(this);
            timeFormat.setType(TTimeDomain::kSamples, rate);
        }
        if (ITransportDevice* device = ITransportDevice::getDevice()) {
            device->refreshParameter(ITransportDevice::kTimeFormatTag);
            device->refreshParameter(ITransportDevice::kTimeFormat2Tag);
        }
    }
    notifyChanged(1);
    return true;
}

void TGTransport::setPullFactor(double factor) {
    if (!std::isfinite(factor) || !(factor > 0.0) || factor == TTimeDomain::getPullFactor()) return;
    TTimeDomain::setPullFactor(factor);
    // The current type is set again, so that the format is rebuilt under the new factor.
    setTimeFormat(timeFormat.type);
    if (ITransportDevice* device = ITransportDevice::getDevice()) {
        device->refreshParameter(ITransportDevice::kTimeFormatTag);
        device->refreshParameter(ITransportDevice::kTimeFormat2Tag);
    }
    notifyChanged(1);
}

double TGTransport::getPullFactor() const {
    return TTimeDomain::getPullFactor();
}

// For example, 48000 Hz with a factor of 1.001 gives about 47952 Hz.
double TGTransport::getEffectiveSampleRate() const {
    return getSampleRate() / getPullFactor();
}

bool TGTransport::setFrameRateType(int32 type) {
    frameRateType.store(type);
    notifyChanged(1);
    return true;
}

double TGTransport::getFramesPerSecond() const {
    return TTimeDomain::getFramesPerSecond(getFrameRateType());
}

// Not rounded: 10.5 s at 25 frames per second are 262.5 frames.
double TGTransport::getPositionInFrames() const {
    return getPositionSeconds() * getFramesPerSecond();
}

void TGTransport::setStopAt(double eternalTime, bool locateAfter) {
    // Offline the target passed to advanceTo decides how far to go, so a stop time is not accepted
    // there and an earlier one is cleared.
    if (getMode() == Offline) {
        stopAt.store(-1.0);
        locateAfterStop.store(false);
        return;
    }
    stopAt.store(eternalTime);
    locateAfterStop.store(locateAfter);
}

// Takes over the caller's reference without adding one; null installs a new default clock. The
// clock it replaces is retired, because conversions on other threads may still be using it.
void TGTransport::setReferenceClock(IReferenceClock* replacement) {
    if (!replacement) replacement = new TReferenceClock;
    StateGuard guard(this);
    retireReference(referenceClock.exchange(replacement));
}

void TGTransport::createReferenceClock() {
    StateGuard guard(this);
    // Stays true for a clock that does not answer as an FObject. A clock known to be of another
    // type is left in place.
    bool isDefault = true;
    if (IReferenceClock* current = referenceClock.load(std::memory_order_acquire)) {
        void* found = nullptr;
        if (current->queryInterface(FObject::iid, &found) == kResultOk && found) {
            auto* object = static_cast<FObject*>(found);
            isDefault = object->isTypeOf("TReferenceClock");
            object->release();
        }
    }
    if (isDefault) setReferenceClock(nullptr);
}

void TGTransport::lockControls(bool locked) {
    if (ITransportDevice* device = ITransportDevice::getDevice()) device->lockControls(locked);
}

// --- positions and conversions ---

void TGTransport::setPosition(double value) {
    position.value = value;
    positionSeconds.store(value, std::memory_order_release);
}

void TGTransport::setEternal(double value) {
    eternal.value = value;
    eternalSeconds.store(value, std::memory_order_release);
}

void TGTransport::setState(int32 newState) {
    state.store(newState, std::memory_order_release);
}

// Deferred, because callers run in the middle of engine operations with locks held, and dependents
// should not be called from there.
void TGTransport::notifyLater() {
    notifyChangedLater(1);
}

// In realtime this is the reading of the last tick, not a fresh one.
double TGTransport::getClockTime() const {
    return getMode() == Offline ? getEternalTime() : clockSeconds.load(std::memory_order_acquire);
}

double TGTransport::clockToEternal(double value) const {
    if (getMode() == Offline) return value;
    // Keeps a clock that setReferenceClock retires at this moment alive until the conversion is
    // done.
    FReadSection reading;
    IReferenceClock* reference = referenceClock.load(std::memory_order_acquire);
    return reference ? reference->clockToEternal(value) : value;
}

double TGTransport::eternalToClock(double value) const {
    if (getMode() == Offline) return value;
    FReadSection reading;
    IReferenceClock* reference = referenceClock.load(std::memory_order_acquire);
    return reference ? reference->eternalToClock(value) : value;
}

double TGTransport::eternalToClock(const TTime& value) const {
    return eternalToClock(secondsOf(value));
}

double TGTransport::clockToProject(double value) const {
    return eternalToProject(clockToEternal(value));
}

double TGTransport::eternalToProject(double value) const {
    return transformer()->toProject(value, gSecondsDomain);
}

// At a constant tempo of 120, 4 s are eight quarter notes or 3840 ticks. Without a map the answer
// is 0.
double TGTransport::secondsToTicks(double value) const {
    FReadSection reading;
    TTempoTrack* tempo = getTempoTrack();
    return tempo ? tempo->timeToPosition(value) : 0.0;
}

double TGTransport::ticksToSeconds(double value) const {
    FReadSection reading;
    TTempoTrack* tempo = getTempoTrack();
    return tempo ? tempo->positionToTime(value) : 0.0;
}

double TGTransport::getTempoAt(const TTime& time) const {
    FReadSection reading;
    TTempoTrack* tempo = getTempoTrack();
    // 0 means that there is no map.
    return tempo ? tempo->getTempoAtTime(secondsOf(time)) : 0.0;
}

double TGTransport::getTempoAtTicks(double ticks) const {
    FReadSection reading;
    TTempoTrack* tempo = getTempoTrack();
    return tempo ? tempo->getTempoAtPosition(ticks) : 0.0;
}

void TGTransport::initTimingRecord(TTimingRecord& record, double interval) {
    record.startTime = -1.0;
    // An interval of 0 or below, or one that is no number, leaves the record's earlier one in
    // place.
    if (interval > 0.0) record.interval = interval;
}

// Returns the denominator and hands out the numerator: 3/4 gives 4 with numerator 3. Both are 0
// without a map or bar information.
int32 TGTransport::getSignatureAt(int32 ticks, int32& numerator) const {
    FReadSection reading;
    TSignatureTrack* signature = getSignatureTrack();
    TBarInfo info;
    numerator = 0;
    if (!signature || !signature->getBarInfo(ticks, info)) return 0;
    numerator = info.numerator;
    return info.denominator;
}

void TGTransport::stopChase(bool stop) {
    if (chaseSource) chaseSource->stopChase(stop);
}
