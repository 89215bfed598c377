/*
 * Simulates an audio device with a thread that wakes on a fixed time grid, makes up the input
 * signals and runs one engine cycle per block. wanted holds what was asked for, active what the
 * thread works with; open and restartWith exchange the configuration and the channel lists only
 * while no thread runs, so the thread reads them without a lock. Faults, routes, priority and
 * processor reach it through atomics. The main thread, the file watcher and a configured block can
 * each remove the device, and the present flag decides which of them raises the event.
 */
#include "components/halyx/dummy/dummydriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

#include "components/halyx/core/monotonicclock.h"
#include "components/halyx/core/spscring.h"
#include "components/halyx/testsig/identity.h"
#include "sequencer/base/threads/frealtimethread.h"

namespace halyx::dummy {

namespace {

constexpr int32 kPriority = 70;
constexpr int32 kBoostPriority = 80;

std::u16string displayName(const char16* prefix, int32 number) {
    std::u16string text(prefix);
    for (char c : std::to_string(number)) text.push_back(static_cast<char16>(c));
    return text;
}

void sleepMicroseconds(int64 us) {
    const timespec ts = toTimespec(us * 1000);
    clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, nullptr);
}

// Takes an injection due at or before `block` (periods may be skipped by drops).
bool consume(std::atomic<int64>& at, int64 block) {
    int64 due = at.load(std::memory_order_acquire);
    // -1 means nothing is armed. An injection for block 10 still fires at block 12 if 10 and 11
    // were lost. The exchange succeeds only if the value is still the one read, so an injection
    // armed anew in between stays in place for its own block.
    return due >= 0 && due <= block && at.compare_exchange_strong(due, -1);
}

} // namespace

DummyDriver::DummyDriver() : controlPart(*this) {
    // Sized once at full length, so that commitDirectRoutes copies into existing elements and the
    // vectors are not reallocated while the thread reads the other set.
    for (auto& set : routeSets) set.resize(kMaxRoutes);
}

DummyDriver::~DummyDriver() {
    // The watcher goes first, since it calls pullCable and plugCableBack on this object.
    stopWatching();
    close();
}

bool DummyDriver::open(std::string& errorText) {
    if (!present.load(std::memory_order_acquire)) {
        errorText = "The Halyx Dummy device is unplugged.";
        return false;
    }
    if (!wanted.validate(errorText)) return false;
    if (opened) close();
    // From here on changes to wanted wait for the next open or reset.
    active = wanted;
    buildChannels(nullptr);
    pendingRoutes.clear();
    // With both counts at zero the published set is empty, whichever of the two it is.
    routeCounts[0] = routeCounts[1] = 0;
    // Only an open starts the position at 0; a restart carries it on.
    position = 0;
    opened = true;
    watchUnplugFile();
    return true;
}

void DummyDriver::pullCable() {
    if (!present.load(std::memory_order_acquire)) return;
    // A running thread (or one a start on the main thread is just making) removes the device
    // itself before its next block, so that no cycle runs after "deviceWasRemoved".
    unplugAt.store(0, std::memory_order_release);
    if (alive.load(std::memory_order_acquire)) return;
    // No thread runs: the device goes now. Whichever of this and a thread started meanwhile
    // takes the presence raises the event, once.
    if (present.exchange(false, std::memory_order_acq_rel)) events.raise(Event::kDeviceWasRemoved);
}

// Called by the watcher as well as through Control::plugBack, and does nothing but withdraw a
// pending unplug when the device is present.
void DummyDriver::plugCableBack() {
    // An unplug the thread has not taken yet is withdrawn.
    unplugAt.store(-1, std::memory_order_release);
    if (present.load(std::memory_order_acquire)) return;
    present.store(true, std::memory_order_release);
    events.raise(Event::kRegisteredDeviceArrived);
}

void DummyDriver::watchUnplugFile() {
    // Open and every restart come through here. An unchanged path keeps its watcher, which
    // remembers in pulled that it has a cable to plug back.
    if (active.unplugFile == watchedFile) return;
    stopWatching();
    watchedFile = active.unplugFile;
    if (watchedFile.empty()) return;
    {
        std::lock_guard<std::mutex> hold(watchMutex);
        watchStop = false;
    }
    // The path is captured as a copy, because watchedFile belongs to the calling thread and is
    // cleared by stopWatching. A file missing from the beginning causes nothing: only after a pull
    // by this watcher does its absence plug the cable back.
    watcher = std::thread([this, path = watchedFile] {
        pthread_setname_np(pthread_self(), "Dummy Cable");
        bool pulled = false;
        std::unique_lock<std::mutex> hold(watchMutex);
        while (!watchStop) {
            struct stat info;
            if (::stat(path.c_str(), &info) == 0) {
                // Asked at every poll while the file exists: a thread that ended by a stop
                // before it took the unplug leaves the device present, to be pulled here next.
                pulled = true;
                pullCable();
            } else if (pulled) {
                pulled = false;
                plugCableBack();
            }
            // Waiting releases the mutex, which is otherwise held through the poll, so
            // stopWatching can set its flag here and wake the thread before the 20 ms are over.
            watchWake.wait_for(hold, std::chrono::milliseconds(20), [this] { return watchStop; });
        }
    });
}

void DummyDriver::stopWatching() {
    if (watcher.joinable()) {
        {
            // Setting the flag under the mutex keeps it from falling between the watcher's test of
            // the flag and its going to sleep, where the wake-up would be missed.
            std::lock_guard<std::mutex> hold(watchMutex);
            watchStop = true;
        }
        watchWake.notify_all();
        watcher.join();
    }
    // Forgetting the name lets the same path start a new watcher later; otherwise watchUnplugFile
    // would take it as still watched.
    watchedFile.clear();
}

void DummyDriver::close() {
    // The thread indexes the channel lists in its cycles, so it must have ended before they are
    // cleared. The file watcher is left running: a closed device can still be unplugged and
    // plugged back.
    stop();
    joinThread();
    for (auto& list : channels) list.clear();
    opened = false;
}

// Fills both channel lists from the active counts; no device thread may be running. With keep,
// which points to one old list per direction, a channel of the same name is used again, so
// references held elsewhere remain valid across a restart. Going from 4 to 6 inputs keeps
// capture_1 to capture_4 and adds two. Without keep all channels are new objects.
void DummyDriver::buildChannels(const std::vector<ChannelRef>* keep) {
    const int32 counts[2] = {active.inputs, active.outputs};
    const char* prefixes[2] = {"capture_", "playback_"};
    const char16* titles[2] = {u"Dummy In ", u"Dummy Out "};
    for (int32 dir = 0; dir < 2; ++dir) {
        std::vector<ChannelRef> next;
        next.reserve(counts[dir]);
        for (int32 i = 0; i < counts[dir]; ++i) {
            const std::string name = prefixes[dir] + std::to_string(i + 1);
            ChannelRef channel;
            if (keep) {
                for (const ChannelRef& old : keep[dir]) {
                    if (old->getName() == name) channel = old;
                }
            }
            if (channel) {
                channel->ensureCapacity(active.blockSize);
            } else {
                channel =
                    ChannelRef(new Channel(dir, i, name, displayName(titles[dir], i + 1), active.blockSize));
            }
            next.push_back(std::move(channel));
        }
        channels[dir] = std::move(next);
    }
}

bool DummyDriver::reset(std::string& errorText) {
    if (!opened) {
        errorText = "The device is not open.";
        return false;
    }
    if (!wanted.validate(errorText)) return false;
    return restartWith(wanted);
}

bool DummyDriver::restartWith(const DummyConfig& next) {
    // Asked before beginReset, because isRunning answers false during a reset.
    const bool wasRunning = isRunning();
    beginReset();
    stop();
    joinThread();
    // Copies of the references keep the old channels alive until buildChannels has picked those it
    // can use again.
    std::vector<ChannelRef> keep[2] = {channels[0], channels[1]};
    active = next;
    watchUnplugFile();
    buildChannels(keep);
    // Routes to channels that no longer exist would be read out of range by the thread.
    std::erase_if(pendingRoutes,
                  [&](const Route& r) { return r.input >= active.inputs || r.output >= active.outputs; });
    // With the thread joined there is no reader to wait for, so set 0 is filled and published
    // directly, without the hand-over of commitDirectRoutes.
    std::copy(pendingRoutes.begin(), pendingRoutes.end(), routeSets[0].begin());
    routeCounts[0].store(static_cast<int32>(pendingRoutes.size()), std::memory_order_release);
    routeCounts[1].store(0, std::memory_order_release);
    publishedRoutes.store(0, std::memory_order_seq_cst);
    // The restart ends once the device runs again: ended before the start, it would leave a
    // moment in which the device looks neither running nor resetting, that is, lost.
    const bool restarted = !wasRunning || start();
    endReset();
    return restarted;
}

// Allocates what the cycles need before the thread starts, so that readCapture and feedSinks work
// in buffers that already have their size. It also fixes each input's signal for the whole run.
void DummyDriver::allocateCycleState() {
    const int32 block = active.blockSize;
    loopLines.assign(active.inputs, {});
    inputSignals.resize(active.inputs);
    for (int32 i = 0; i < active.inputs; ++i) {
        const InputSignal s = inputSignals[i] = active.signalOf(i);
        // One slot per block of delay: a delay of 3 at 256 frames takes 768 floats. The zeros make
        // the input silent until the first looped block arrives. Inputs with another signal keep
        // an empty line, which feedSinks skips.
        if (s.kind == InputKind::kLoop) loopLines[i].assign(static_cast<size_t>(s.loopDelay) * block, 0.0f);
    }
    mixScratch.assign(block, 0.0f);
    silence.assign(block, 0.0f);
    loopCycle = 0;
}

bool DummyDriver::start() {
    if (!opened || !present.load(std::memory_order_acquire)) return false;
    if (alive.load(std::memory_order_acquire)) return true;
    // A thread that ended by itself is still joinable, and assigning a new std::thread over a
    // joinable one would terminate the program.
    joinThread();
    allocateCycleState();
    // Taken by the first run only; otherwise each restart would pull the cable again at the same
    // block.
    if (active.unplugBlock >= 0 && !configuredUnplugTaken) {
        configuredUnplugTaken = true;
        plugBackAt.store(active.plugBackBlock, std::memory_order_release);
        unplugAt.store(active.unplugBlock, std::memory_order_release);
    }
    stopRequested.store(false, std::memory_order_release);
    engine.resetThreadSetup();
    engine.setStarted(true);
    // Set before the thread exists, so that isRunning is true on return and a pullCable coming now
    // leaves the removal to the new thread.
    alive.store(true, std::memory_order_release);
    thread = std::thread([this] { run(); });
    return true;
}

// Ends the thread and waits for it, so it must not be called on the device's own thread. Calling
// it again, or with no thread there, does no harm.
void DummyDriver::stop() {
    engine.setStarted(false);
    stopRequested.store(true, std::memory_order_release);
    joinThread();
}

void DummyDriver::joinThread() {
    if (thread.joinable()) thread.join();
}

bool DummyDriver::isRunning() const {
    return opened && engine.isStarted() && alive.load(std::memory_order_acquire) && !isResetting();
}

double DummyDriver::periodNs() const {
    const double speed = active.speed > 0 ? active.speed : 1.0;
    // 256 frames at 48000 Hz last 5333333 ns, and half of that at speed 2. Speed 0 has no pace, so
    // the real-time length is given instead of dividing by zero.
    return active.blockSize * 1e9 / (active.sampleRate * active.pullFactor * speed);
}

// Sets up scheduling, then repeats for each period: look for a stop, an unplug or an ending, sleep
// until the block is due, account for lost frames, run the cycle. Removal and ending are looked at
// before the sleep, so no further cycle follows their events.
void DummyDriver::run() {
    // The cycles are the thread's realtime work (the engine marks the thread in its first one);
    // the thread's own ending after them frees its state, which is no realtime work.
    struct CyclesEnd {
        ~CyclesEnd() { FRealtimeThread::unmark(); }
    } cyclesEnd;
    pthread_setname_np(pthread_self(), "Halyx Dummy");
    const bool paced = active.speed > 0;
    // A free-running device is not realtime: at SCHED_FIFO it would hog its processor.
    realtimeRefusal.store(0, std::memory_order_release);
    // What the thread asks for is told beside the refusal: a normal-scheduled thread that asked
    // for nothing is not reported as refused.
    int32 asked = 0;
    if (paced) {
        // A boost change made while the thread was setting itself up is taken here.
        int32 applied = realtimePriority.load(std::memory_order_acquire);
        asked = applied;
        if (applyRealtimeScheduling(pthread_self(), applied)) {
            for (int32 next; (next = realtimePriority.load(std::memory_order_acquire)) != applied;) {
                applyRealtimeScheduling(pthread_self(), next);
                applied = next;
            }
            asked = applied;
        } else {
            // The process's limits (RLIMIT_RTPRIO, no CAP_SYS_NICE) refuse it: the thread runs
            // at normal scheduling, the engine records that policy on the first cycle, and the
            // refusal stays readable for the program's audio status.
            realtimeRefusal.store(applied, std::memory_order_release);
        }
    }
    realtimeAsked.store(asked, std::memory_order_release);
    const int32 cpu = processor.load(std::memory_order_acquire);
    if (cpu >= 0) setThreadProcessor(pthread_self(), cpu);

    CycleCounters& counters = engine.getCounters();
    const double p = periodNs();
    const int32 block = active.blockSize;
    // One of the buffer's periods is the one being processed; the others are how many periods the
    // thread may be late without losing data.
    const int32 spare = active.bufferPeriods - 1;
    const int64 t0 = monotonicNow();
    // The position goes on from an earlier run while t0 is new, so times are worked out from the
    // frames since this start.
    const int64 position0 = position;
    const double nsPerFrame = 1e9 / (active.sampleRate * active.pullFactor * (paced ? active.speed : 1.0));
    period = 0;

    for (;;) {
        if (stopRequested.load(std::memory_order_acquire)) break;
        if (consume(unplugAt, period)) {
            const bool wasPresent = present.exchange(false, std::memory_order_acq_rel);
            // Cleared before the event, so that a listener already finds the device not running.
            alive.store(false, std::memory_order_release);
            if (wasPresent) events.raise(Event::kDeviceWasRemoved);
            // A configured plug-back: the device is back when that block's time has come (the
            // thread no longer runs cycles; a stop ends the wait).
            const int64 back = plugBackAt.exchange(-1, std::memory_order_acq_rel);
            if (back >= 0) {
                // Counted from t0 as for a block that is played, so the device is away for the
                // time between the two configured blocks.
                const int64 due = t0 + static_cast<int64>(back * p);
                while (!stopRequested.load(std::memory_order_acquire) && monotonicNow() < due) {
                    // Slept in slices of at most 10 ms, so that a stop does not have to wait for
                    // the whole absence.
                    const timespec slice = toTimespec(std::min<int64>(due - monotonicNow(), 10000000));
                    clock_nanosleep(CLOCK_MONOTONIC, 0, &slice, nullptr);
                }
                if (!stopRequested.load(std::memory_order_acquire)) {
                    present.store(true, std::memory_order_release);
                    events.raise(Event::kRegisteredDeviceArrived);
                }
            }
            return;
        }
        if (consume(endAt, period)) {
            alive.store(false, std::memory_order_release);
            events.raise(Event::kHalyxStopped);
            return;
        }
        if (paced) {
            // Worked out from t0 rather than from the last wake-up, so that rounding and late
            // wake-ups do not add up over the run.
            int64 due = t0 + static_cast<int64>(period * p);
            int64 wakeAt = due;
            // Only the wake-up moves, not due, so the injected delay is measured below like real
            // lateness.
            if (consume(lateAt, period)) wakeAt += lateUs.load(std::memory_order_relaxed) * 1000;
            const timespec ts = toTimespec(wakeAt);
            // A signal can end the sleep early. The wake-up time is absolute, so sleeping again
            // needs no remaining time, and a time already past returns at once, which lets a late
            // thread catch up.
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
                if (stopRequested.load(std::memory_order_acquire)) break;
            }
            if (stopRequested.load(std::memory_order_acquire)) break;
            const double late = static_cast<double>(monotonicNow() - due);
            if (late > spare * p) {
                // The FIFO overflowed: the periods that arrived while it was full are lost.
                const int64 lost = static_cast<int64>(std::floor(late / p)) - (spare - 1);
                position += lost * block;
                period += lost;
                counters.xruns.fetch_add(1, std::memory_order_relaxed);
                events.raise(Event::kOverloadDetected);
            }
        }
        if (consume(dropAt, period)) {
            // Only the position jumps. period stays, so the wake-up times of the following blocks
            // do not move.
            position += dropFrames.load(std::memory_order_relaxed);
            counters.xruns.fetch_add(1, std::memory_order_relaxed);
            events.raise(Event::kOverloadDetected);
        }
        // Derived from the position, so the reported time follows the frames and not the jitter of
        // the wake-up: 768 frames after the start at 48000 Hz it is t0 plus 16 ms.
        const int64 systemTime = t0 + static_cast<int64>((position - position0) * nsPerFrame);
        const int64 begin = monotonicNow();
        engine.runCycle(*this, block, systemTime, position);
        // Measured from the start of the cycle, so a late wake-up is not also counted as a missed
        // deadline. A free-running device has no deadline to miss.
        if (paced && static_cast<double>(monotonicNow() - begin) > p) {
            counters.deadlineMisses.fetch_add(1, std::memory_order_relaxed);
            events.raise(Event::kOverloadDetected);
        }
        position += block;
        ++period;
    }
    alive.store(false, std::memory_order_release);
}

// Writes one block of each active input's signal into its channel buffer. Identity and sine are
// computed from the running position, so lost frames show up in the captured audio as a jump.
void DummyDriver::readCapture(int32 frames) noexcept {
    const int32 bits = active.identityBits;
    for (int32 i = 0; i < static_cast<int32>(channels[kCapture].size()); ++i) {
        Channel* channel = channels[kCapture][i].get();
        if (!channel->isActive()) {
            channel->clearIfDeactivated();
            continue;
        }
        float* out = channel->getBuffer();
        const InputSignal& s = inputSignals[i];
        switch (s.kind) {
        case InputKind::kIdentity:
            testsig::fill(out, i, position, frames, bits);
            break;
        case InputKind::kSilence:
            std::memset(out, 0, sizeof(float) * frames);
            break;
        case InputKind::kSine: {
            // The phase comes from the absolute position, not from a stored one, so blocks join
            // without a break: 1000 Hz at 48000 Hz repeats every 48 frames.
            const double step = 2.0 * std::numbers::pi * s.sineHz / active.sampleRate;
            for (int32 f = 0; f < frames; ++f)
                out[f] = static_cast<float>(0.5 * std::sin(step * (position + f)));
            break;
        }
        case InputKind::kLoop: {
            // Reads the slot that feedSinks overwrites later in the same cycle, which makes the
            // delay exactly loopDelay cycles. With a delay of 3, cycle 7 reads slot 1, written in
            // cycle 4. The order of capture before playback must be kept for this.
            const size_t offset = (loopCycle % s.loopDelay) * static_cast<size_t>(active.blockSize);
            std::memcpy(out, loopLines[i].data() + offset, sizeof(float) * frames);
            break;
        }
        }
    }
    // Sleeping here makes the cycle itself longer and can miss its deadline, whereas injectLate
    // delays the wake-up before it.
    if (consume(stallAt, period)) sleepMicroseconds(stallUs.load(std::memory_order_relaxed));
}

// Gives what one output plays: the channel's buffer, or silence for an inactive channel or a
// silent cycle, plus its monitor routes. Routed inputs are mixed in even when silent is set. A
// mixed result lies in mixScratch and holds only until the next call.
const float* DummyDriver::outputOf(int32 output, int32 frames, bool silent) noexcept {
    Channel* channel = channels[kPlayback][output].get();
    const float* source = (silent || !channel->isActive()) ? silence.data() : channel->getBuffer();
    if (!active.directMonitoring) return source;
    // Set by feedSinks on this same thread, so relaxed is enough; negative means that no route set
    // is claimed.
    const int32 set = routesInUse.load(std::memory_order_relaxed);
    if (set < 0) return source;
    const int32 count = routeCounts[set].load(std::memory_order_acquire);
    bool mixed = false;
    for (int32 r = 0; r < count; ++r) {
        const Route& route = routeSets[set][r];
        if (route.output != output) continue;
        if (!mixed) {
            // Mixed in the scratch buffer, because adding into source would alter the channel's
            // own buffer or the shared silence.
            std::memcpy(mixScratch.data(), source, sizeof(float) * frames);
            mixed = true;
        }
        const float* in = channels[kCapture][route.input]->getBuffer();
        for (int32 f = 0; f < frames; ++f) mixScratch[f] += route.gain * in[f];
    }
    return mixed ? mixScratch.data() : source;
}

void DummyDriver::feedSinks(int32 frames, bool silent) noexcept {
    // Pick up the routes published last; see commitDirectRoutes for the hand-over.
    int32 set;
    // Claims a set, then looks again whether it is still the published one. A commit that found no
    // claim may already have moved on and be writing this set; the second look notices that and
    // claims the other. Sequential consistency ensures that one side sees the other's store.
    do {
        set = publishedRoutes.load(std::memory_order_seq_cst);
        routesInUse.store(set, std::memory_order_seq_cst);
    } while (publishedRoutes.load(std::memory_order_seq_cst) != set);

    const int32 tap = tapChannel.load(std::memory_order_acquire);
    SpscRing* ring = tapRing.load(std::memory_order_acquire);
    if (ring && tap >= 0 && tap < static_cast<int32>(channels[kPlayback].size())) {
        // The ring takes a block whole or not at all, so tapOverruns counts blocks, not frames.
        if (!ring->write(outputOf(tap, frames, silent), frames))
            tapOverruns.fetch_add(1, std::memory_order_relaxed);
    }
    for (int32 i = 0; i < static_cast<int32>(loopLines.size()); ++i) {
        if (loopLines[i].empty()) continue;
        const InputSignal& s = inputSignals[i];
        const size_t offset = (loopCycle % s.loopDelay) * static_cast<size_t>(active.blockSize);
        std::memcpy(loopLines[i].data() + offset, outputOf(s.loopOutput, frames, silent),
                    sizeof(float) * frames);
    }
    // Gives the set back; a commit waiting to write it goes on from here.
    routesInUse.store(-1, std::memory_order_seq_cst);
    // Silent cycles pass here too, so the delay lines keep step with the cycles.
    ++loopCycle;
    framesPlayed.fetch_add(frames, std::memory_order_relaxed);
}

void DummyDriver::writePlayback(int32 frames) noexcept {
    feedSinks(frames, false);
}

void DummyDriver::writeSilence(int32 frames) noexcept {
    feedSinks(frames, true);
}

bool DummyDriver::setSampleRate(double rate) {
    if (!DummyConfig::isStandardRate(rate)) return false;
    wanted.sampleRate = rate;
    if (!opened || rate == active.sampleRate) return true;
    // Only the rate is changed in the running configuration; other changes waiting in wanted stay
    // there until a reset. On a closed device wanted alone is updated. setPullFactor follows the
    // same pattern.
    DummyConfig next = active;
    next.sampleRate = rate;
    return restartWith(next);
}

bool DummyDriver::setPullFactor(double factor) {
    if (!DummyConfig::isStandardPullFactor(factor)) return false;
    wanted.pullFactor = factor;
    if (!opened || factor == active.pullFactor) return true;
    DummyConfig next = active;
    next.pullFactor = factor;
    return restartWith(next);
}

bool DummyDriver::getLatencies(int64& input, int64& output) const {
    if (!opened) return false;
    input = active.effectiveInputLatency();
    output = active.effectiveOutputLatency();
    return true;
}

bool DummyDriver::getClockSourceName(int32 index, char8* buffer, int32 size) const {
    static const char8* const names[] = {"Internal", "Word Clock (simulated)"};
    if (index < 0 || index > 1 || !buffer || size <= 0) return false;
    // A name longer than the buffer is cut and still terminated.
    std::snprintf(buffer, static_cast<size_t>(size), "%s", names[index]);
    return true;
}

bool DummyDriver::setClockSource(int32 index) {
    if (index < 0 || index > 1) return false;
    wanted.clockSource = index;
    // Needs no restart, as the cycles do not depend on the clock source; getExternalClock merely
    // reports it.
    active.clockSource = index;
    return true;
}

int32 DummyDriver::getExternalClock(bool& flag) const {
    flag = active.clockSource == 1;
    return kResultOk;
}

bool DummyDriver::setDirectMonitoring(bool on) {
    if (!opened) return false;
    wanted.directMonitoring = on;
    // The thread reads the flag every cycle; a plain bool would race.
    if (on != active.directMonitoring) {
        DummyConfig next = active;
        next.directMonitoring = on;
        return restartWith(next);
    }
    return true;
}

bool DummyDriver::ownsChannel(const Channel* channel, int32 direction) const {
    if (!channel || channel->getDirection() != direction) return false;
    const int32 i = channel->getIndex();
    // Compares the object, not just its index: a channel left over from an earlier open has a
    // valid index but is no longer in the list.
    return i >= 0 && i < getChannelCount(direction) && channels[direction][i].get() == channel;
}

bool DummyDriver::canRouteDirectly(const Channel* from, const Channel* to) const {
    return opened && ownsChannel(from, kCapture) && ownsChannel(to, kPlayback);
}

// Changes the pending list only; nothing is heard before commitDirectRoutes. A gain of 0 removes
// the route, and an existing pair gets its new gain in place, so a pair appears once. New routes
// are ignored beyond kMaxRoutes, the size of the sets they are copied into.
void DummyDriver::setDirectRoute(const Channel* from, const Channel* to, double gain) {
    if (!canRouteDirectly(from, to)) return;
    auto it = std::find_if(pendingRoutes.begin(), pendingRoutes.end(), [&](const Route& r) {
        return r.input == from->getIndex() && r.output == to->getIndex();
    });
    if (gain == 0.0) {
        if (it != pendingRoutes.end()) pendingRoutes.erase(it);
        return;
    }
    if (it != pendingRoutes.end()) {
        it->gain = static_cast<float>(gain);
    } else if (static_cast<int32>(pendingRoutes.size()) < kMaxRoutes) {
        pendingRoutes.push_back({from->getIndex(), to->getIndex(), static_cast<float>(gain)});
    }
}

int64 DummyDriver::commitDirectRoutes() {
    // Write the set the thread does not read, then publish it. A set is in use only while the
    // thread mixes one cycle, so the wait is short.
    const int32 target = 1 - publishedRoutes.load(std::memory_order_seq_cst);
    const timespec step{0, 100000};
    while (routesInUse.load(std::memory_order_seq_cst) == target) nanosleep(&step, nullptr);
    const int32 count = static_cast<int32>(pendingRoutes.size());
    std::copy(pendingRoutes.begin(), pendingRoutes.end(), routeSets[target].begin());
    // The routes and their count are in place before the set is published, so the thread cannot
    // pick up a half-written set.
    routeCounts[target].store(count, std::memory_order_release);
    publishedRoutes.store(target, std::memory_order_seq_cst);
    // The routes sound from the next block on.
    if (!isRunning()) return monotonicNow();
    const CycleCounters& c = engine.getCounters();
    // Estimated as the time of the last cycle plus one period, that is, the next block.
    return c.lastSystemTime.load(std::memory_order_relaxed) + static_cast<int64>(periodNs());
}

void DummyDriver::showControlPanel() {
    if (!panelHook || !opened) return;
    DummyConfig next = active;
    // The hook edits a copy, so a panel that was cancelled or changed nothing leaves the device
    // running undisturbed.
    if (!panelHook(next) || next == active) return;
    std::string error;
    if (!next.validate(error)) return;
    wanted = next;
    restartWith(next);
    events.raise(Event::kDeviceWasReset);
}

void DummyDriver::setAudioBoost(bool on) {
    Driver::setAudioBoost(on);
    const int32 priority = on ? kBoostPriority : kPriority;
    // Stored before looking for a thread: one that is still setting itself up reads the value
    // again in run(), and a later start begins with it.
    realtimePriority.store(priority, std::memory_order_release);
    if (!alive.load(std::memory_order_acquire) || !thread.joinable()) return;
    int policy = SCHED_OTHER;
    sched_param param{};
    // A free-running thread, or one refused realtime scheduling, stays at normal scheduling; a
    // boost change does not ask again for it.
    if (pthread_getschedparam(thread.native_handle(), &policy, &param) != 0 || policy != SCHED_FIFO) return;
    // What the slaves mirror follows the thread's real priority.
    if (applyRealtimeScheduling(thread.native_handle(), priority))
        engine.getCounters().recordScheduling({SCHED_FIFO, priority});
}

bool DummyDriver::setDriverThreadProcessor(int32 next) {
    // Kept for later starts as well, since run() pins its new thread from this value. Without a
    // running thread, storing it is all there is to do and counts as success.
    processor.store(next, std::memory_order_release);
    if (alive.load(std::memory_order_acquire) && thread.joinable()) {
        return setThreadProcessor(thread.native_handle(), next);
    }
    return true;
}

} // namespace halyx::dummy
