/*
 * Turns mouse and jog movement into a smoothed speed and moves a position by it, one audio block
 * at a time. Input enters through mouseInput and onTimer, passes feedInput and setPosition, and is
 * left as timestamped speed targets in a ring. processBlock reads the ring through targetAt, steps
 * a phase machine (idle, starting, moving, stopping) and stores the speed the next block moves by.
 * Both sides share atomics, mostly relaxed; the ring index is released after its entry is written.
 * The position is kept in samples, so converting it to or from seconds needs the sample rate.
 */
#include "sequencer/model/time/clocks/tscrubclockprovider.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/values/ualphavalue.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/core/uiclock.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER(TScrubClockProvider, CmObject, 0)

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

TScrubClockProvider* theProcessScrubClock = nullptr;

// Made before the mixer device (level 50), which hands it the audio blocks; let go after the
// mixer device withdrew from the engine (level 20), and kept alive by the mixer's reference
// while it still lives.
const OneTimeProcedure scrubClockStartUp(true, &TScrubClockProvider::startUp, "TScrubClockProvider", 25);
const OneTimeProcedure scrubClockShutDown(false, &TScrubClockProvider::shutDown, "TScrubClockProvider", 50);

// The blocks of about 5 ms (or another span) at this rate and block size, rounded up.
int32 scrubBlocksIn(double seconds, double rate, int32 samples) {
    // At 48000 Hz, 5 ms are 240 samples: 4 blocks of 64, or 1 block of 256. Rounding up keeps the
    // result at 1 or more for positive arguments, so processBlock can divide by it.
    return static_cast<int32>(std::ceil(rate * seconds / samples));
}

} // namespace

// Reading empties the count, so each movement is used once; mouseInput calls this when it accepts
// an update and otherwise lets the count grow.
int32 TScrubInput::takeMovement() {
    const int32 movement = pending;
    pending = 0;
    return movement;
}

TScrubClockProvider::TScrubClockProvider() : scrubInput(new TScrubInput) {}

// The idle listener registration and the jog timer are not copied: they belong to the original,
// and end on the copy must not remove them. The newest index is read with acquire before the body
// copies the ring, so the entry it names is complete.
TScrubClockProvider::TScrubClockProvider(const TScrubClockProvider& other)
    : CmObject(), IScrubClock(), ITransportTimer(), mode(other.mode.load(kRelaxed)),
      phase(other.phase.load(kRelaxed)), prevSpeed(other.prevSpeed.load(kRelaxed)),
      speed(other.speed.load(kRelaxed)), target(other.target.load(kRelaxed)),
      position(other.position.load(kRelaxed)), newest(other.newest.load(std::memory_order_acquire)),
      lastInputNs(other.lastInputNs.load(kRelaxed)), lastInputSeconds(other.lastInputSeconds),
      hasMouseInput(other.hasMouseInput), lastJogTime(other.lastJogTime), hasJogTime(other.hasJogTime),
      scrubInput(other.scrubInput), stopAt(other.stopAt.load(kRelaxed)),
      rampLeft(other.rampLeft.load(kRelaxed)), stopCount(other.stopCount.load(kRelaxed)),
      step(other.step.load(kRelaxed)), phaseCount(other.phaseCount.load(kRelaxed)),
      phaseLength(other.phaseLength.load(kRelaxed)), scrubbing(other.scrubbing.load(kRelaxed)),
      hold(other.hold.load(kRelaxed)), enabled(other.enabled.load(kRelaxed)),
      sampleRate(other.sampleRate.load(kRelaxed)) {
    // Shared with the original: each holds a reference, so that neither frees it under the other.
    scrubInput->addRef();
    for (int32 i = 0; i < kHistorySize; ++i) {
        history[i].target.store(other.history[i].target.load(kRelaxed), kRelaxed);
        history[i].time.store(other.history[i].time.load(kRelaxed), kRelaxed);
    }
    for (int32 i = 0; i < 2; ++i) {
        moving[i].store(other.moving[i].load(kRelaxed), kRelaxed);
        lastOutput[i].store(other.lastOutput[i].load(kRelaxed), kRelaxed);
    }
}

TScrubClockProvider::~TScrubClockProvider() {
    end();
    scrubInput->release();
}

TScrubClockProvider* TScrubClockProvider::processClock() {
    return theProcessScrubClock;
}

bool TScrubClockProvider::startUp() {
    if (!theProcessScrubClock) theProcessScrubClock = new TScrubClockProvider;
    return true;
}

bool TScrubClockProvider::shutDown() {
    if (TScrubClockProvider* clock = theProcessScrubClock) {
        theProcessScrubClock = nullptr;
        // Another holder may keep the clock alive after the release below, so the main loop and
        // the transport are disconnected here instead of leaving that to the destructor.
        clock->end();
        clock->release();
    }
    return true;
}

int64 TScrubClockProvider::nowNanoseconds() {
    return static_cast<int64>(uiclock::tickCount()) * 1000000;
}

// ---- the provider's operations ----

void TScrubClockProvider::start() {
    if (listening) return;
    if (IMainLoop* loop = IMainLoop::instance()) {
        loop->addIdleListener(this);
        listening = true;
    }
}

// Runs twice for a clock that is shut down and then destroyed; the cleared fields make the second
// call do nothing.
void TScrubClockProvider::end() {
    if (jogTimer) {
        // Only while the transport that runs the timer is still the program's: one that went took
        // its timers with it.
        if (jogTransport && jogTransport == TGTransport::getTransport()) jogTransport->removeTimer(jogTimer);
        jogTimer = nullptr;
        jogTransport = nullptr;
    }
    if (listening) {
        if (IMainLoop* loop = IMainLoop::instance()) loop->removeIdleListener(this);
        listening = false;
    }
}

// The old speed is kept because blockSize ramps from it to the new one across the next block.
void TScrubClockProvider::setSpeed(double value) {
    prevSpeed.store(speed.load(kRelaxed), kRelaxed);
    speed.store(value, kRelaxed);
}

void TScrubClockProvider::pushHistory(double value, int64 nanoseconds) {
    // The entry is complete before the audio thread can see its index.
    const int32 next = (newest.load(kRelaxed) + 1) % kHistorySize;
    history[next].target.store(value, kRelaxed);
    history[next].time.store(nanoseconds, kRelaxed);
    newest.store(next, std::memory_order_release);
}

// A nanoseconds value of -1 stands for now. While a scrub is under way just the target is recorded
// and seconds is ignored, as processBlock moves the position itself. Otherwise a target above
// 0.001 in size starts a scrub at seconds, a smaller nonzero one is ignored, and 0 silences the
// speed.
void TScrubClockProvider::setPosition(double seconds, bool restart, double speedTarget, int64 nanoseconds) {
    if (hold.load(kRelaxed)) speedTarget = 0.0;
    if (nanoseconds == -1) nanoseconds = nowNanoseconds();
    // Both are tested because processBlock returns the mode to free running after a stop while
    // scrubbing stays set; the next movement must then start afresh with a new position.
    if (scrubbing.load(kRelaxed) && mode.load(kRelaxed) == kScrubbing) {
        pushHistory(speedTarget, nanoseconds);
    } else if (speedTarget != 0.0) {
        if (std::fabs(speedTarget) > 0.001) {
            position.store(seconds * sampleRate.load(kRelaxed), kRelaxed);
            setSpeed(0.0);
            pushHistory(speedTarget, nanoseconds);
            scrubbing.store(true, kRelaxed);
            if (restart)
                mode.store(kScrubbing, kRelaxed);
            else
                setSpeed(speedTarget);
        }
    } else {
        setSpeed(0.0);
    }
}

// With freeRun the mode changes at once. Without it the 0 in the ring lets processBlock, while
// enabled, step through its phases and change the mode itself.
void TScrubClockProvider::stopScrub(bool freeRun) {
    scrubbing.store(false, kRelaxed);
    pushHistory(0.0, nowNanoseconds());
    setSpeed(0.0);
    if (freeRun) {
        mode.store(kFreeRunning, kRelaxed);
        stopCount.store(2, kRelaxed);
    }
}

// Unless forced, a time is taken in free running alone, so that it does not overwrite a position
// the scrub is moving.
void TScrubClockProvider::setPositionFrom(const TTime& time, bool force) {
    if (mode.load(kRelaxed) == kFreeRunning || force)
        position.store(time.convertTo(gSecondsDomain) * sampleRate.load(kRelaxed), kRelaxed);
}

double TScrubClockProvider::getPositionSeconds() {
    const double rate = sampleRate.load(kRelaxed);
    return rate > 0.0 ? position.load(kRelaxed) / rate : 0.0;
}

void TScrubClockProvider::setTarget(UValue* value) {
    // Published with release: the Timer thread's poll sees the value whole.
    target.store(value, std::memory_order_release);
    // One timer serves every later target. When there was no transport, or it gave no timer, the
    // next call tries again.
    if (jogTimer) return;
    if (TGTransport* transport = TGTransport::getTransport()) {
        jogTimer = transport->addTimer(this, 0, kJogPeriod, 1, true);
        if (jogTimer) jogTransport = transport;
    }
}

void TScrubClockProvider::setHold(bool on) {
    hold.store(on, kRelaxed);
    if (on) setPosition(0.0, true, 0.0, -1);
}

void TScrubClockProvider::attachPreview(FUnknown* preview) {
    scrubInput->attachPreview(preview);
}

void TScrubClockProvider::detachPreview() {
    scrubInput->detachPreview();
}

// ---- input ----

void TScrubClockProvider::stop() {
    setPosition(getPositionSeconds(), true, 0.0, -1);
    // 0 means no input is being watched, which keeps the idle message from stopping the scrub
    // again and again.
    lastInputNs.store(0, kRelaxed);
    stopAt.store(0.0, kRelaxed);
    for (int32 i = 0; i < 2; ++i) {
        moving[i].store(false, kRelaxed);
        lastOutput[i].store(0.0, kRelaxed);
    }
}

int32 TScrubClockProvider::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(IMainLoop::kIdleMessage)) return CmObject::handleMessage(message);
    const int64 last = lastInputNs.load(kRelaxed);
    if (last > 0 && nowNanoseconds() - last > kIdleStopNs) stop();
    return 1;
}

void TScrubClockProvider::resetPhase() {
    if (phase.load(kRelaxed) == kStarting) {
        phase.store(kIdle, kRelaxed);
        stopCount.store(2, kRelaxed);
    }
}

// Needs two calls to produce a speed: the first just notes the time, and its movement stays
// pending for the second. The input time is noted even for an update that is then skipped, so a
// fast stream of events does not look idle to handleMessage.
void TScrubClockProvider::mouseInput() {
    const int64 now = nowNanoseconds();
    lastInputNs.store(now, kRelaxed);
    const double seconds = now / 1e9;
    // The clock advances in whole ticks, so two events can carry the same time; the division below
    // would then be by zero.
    if (hasMouseInput && seconds == lastInputSeconds) return;
    const double rate = hasMouseInput ? 1.0 / (seconds - lastInputSeconds) : 0.0;
    // Faster updates wait for the next one, which then carries their movement too.
    if (rate > kMaxMouseRate) return;
    lastInputSeconds = seconds;
    hasMouseInput = true;
    if (rate != 0.0) {
        const double result = feedInput(scrubInput->takeMovement(), seconds, rate, kMouse, 0.8, 1.0);
        if (result == 0.0) lastInputNs.store(0, kRelaxed);
    }
}

void TScrubClockProvider::onTimer(int32, double time) {
    // A rate of 0 marks the first call or a repeated time. The turns are then left untaken.
    const double rate = hasJogTime && time != lastJogTime ? 1.0 / (time - lastJogTime) : 0.0;
    lastJogTime = time;
    hasJogTime = true;
    UValue* value = target.load(std::memory_order_acquire);
    if (!value || !value->isTypeOf("UAlphaValue") || rate == 0.0) return;
    const double movement = static_cast<UAlphaValue*>(value)->takeTurns();
    feedInput(movement, time, rate, kJog, 0.4, 3500.0);
}

// Blends the new rate of movement with the last output, scales it and limits it to -1 to 1. With
// weight 0.8, last output 0.5, movement 3, rate 50 and factor 0.001 the result is (0.1 + 120) *
// 0.001 = 0.1201. t is the source's own time and is used for the stop delay; the ring gets now,
// the clock targetAt compares with.
double TScrubClockProvider::feedInput(double movement, double t, double rate, int32 source, double weight,
                                      double scale) {
    const int64 now = nowNanoseconds();
    if (movement != 0.0) {
        moving[source].store(true, kRelaxed);
        stopAt.store(0.0, kRelaxed);
    } else if (moving[source].load(kRelaxed)) {
        moving[source].store(false, kRelaxed);
        // The first update without movement does not stop the scrub but sets a deadline. Until it
        // passes the output decays through the blend, and new movement cancels it.
        stopAt.store(t + kStopDelay, kRelaxed);
    }
    double result = 0.0;
    const double pendingStop = stopAt.load(kRelaxed);
    if (pendingStop > 0.0 && t > pendingStop) {
        setPosition(getPositionSeconds(), true, 0.0, now);
        stopAt.store(0.0, kRelaxed);
    } else if (movement != 0.0 || pendingStop > 0.0) {
        const double factor = std::min(1.0, ITransportDevice::scrubSpeedFactor() * scale);
        const double smoothed = (1.0 - weight) * lastOutput[source].load(kRelaxed) + movement * rate * weight;
        result = std::clamp(smoothed * factor, -1.0, 1.0);
        double at = getPositionSeconds();
        // A jog starts from where the transport stands, the mouse from this clock's own position.
        // Either matters just when setPosition begins a scrub.
        if (source == kJog)
            if (TGTransport* transport = TGTransport::getTransport())
                at = transport->getPosition().convertTo(gSecondsDomain);
        setPosition(at, true, result, now);
    }
    lastOutput[source].store(result, kRelaxed);
    return result;
}

// ---- the audio block ----

double TScrubClockProvider::blockSize(int32 samples, int32& chunk, double& firstSpeed) const {
    const double current = speed.load(kRelaxed);
    if (samples <= kChunkSamples) {
        chunk = samples;
        firstSpeed = current;
        return 0.0;
    }
    chunk = kChunkSamples;
    const double previous = prevSpeed.load(kRelaxed);
    const double increment = (current - previous) / std::ceil(samples / double(kChunkSamples));
    firstSpeed = previous + increment;
    return increment;
}

double TScrubClockProvider::advance(int32 samples) const {
    double at = position.load(kRelaxed);
    if (mode.load(kRelaxed) == kFreeRunning) {
        at += samples * speed.load(kRelaxed);
    } else {
        int32 chunk = 0;
        double chunkSpeed = 0.0;
        const double increment = blockSize(samples, chunk, chunkSpeed);
        for (int32 left = samples; left > 0 && chunk > 0; left -= chunk) {
            // The last chunk may be shorter than the others and counts with the samples it has.
            at += std::min(chunk, left) * chunkSpeed;
            chunkSpeed += increment;
        }
    }
    return std::max(0.0, at);
}

double TScrubClockProvider::targetAt(int64 now) const {
    const int32 head = newest.load(std::memory_order_acquire);
    for (int32 back = 0; back < kHistorySize; ++back) {
        const int32 index = (head - back + kHistorySize) % kHistorySize;
        const int64 time = history[index].time.load(kRelaxed);
        if (time > now) continue;
        const double value = history[index].target.load(kRelaxed);
        const int64 elapsed = now - time;
        if (elapsed > kInterpolationNs) return value;
        const int32 earlier = (index - 1 + kHistorySize) % kHistorySize;
        const int64 gap = std::min(time - history[earlier].time.load(kRelaxed), kInterpolationNs);
        if (gap <= 0 || gap <= elapsed) return value;
        const double from = history[earlier].target.load(kRelaxed);
        return from + (value - from) * (double(elapsed) / double(gap));
    }
    return 0.0;
}

void TScrubClockProvider::processBlock(int32 samples) {
    const double rate = sampleRate.load(kRelaxed);
    if (samples <= 0 || !(rate > 0.0)) return;
    // This block moves by the speed decided in the block before; what is worked out below applies
    // to the next one.
    if (speed.load(kRelaxed) != 0.0) position.store(advance(samples), kRelaxed);
    if (mode.load(kRelaxed) != kScrubbing || !enabled.load(kRelaxed)) return;

    const double current = speed.load(kRelaxed);
    double next = 0.0;
    const int32 ramp = rampLeft.load(kRelaxed);
    // Between two readings of the target the speed follows a fixed step, and neither the target
    // nor hold is looked at until the ramp has run out.
    if (ramp > 0) {
        rampLeft.store(ramp - 1, kRelaxed);
        next = current + step.load(kRelaxed);
    } else {
        const double wanted = targetAt(nowNanoseconds());
        const int32 blocks5ms = scrubBlocksIn(0.005, rate, samples);
        const bool held = hold.load(kRelaxed);
        int32 now = phase.load(kRelaxed);
        switch (now) {
        case kIdle:
            if (wanted != 0.0) {
                phaseCount.store(blocks5ms, kRelaxed);
                phaseLength.store(blocks5ms, kRelaxed);
                now = kStarting;
            } else {
                // Idle blocks are counted down before the clock goes back to free running, so a
                // short pause in the movement does not end the scrub mode. Hold skips the wait.
                const int32 left = stopCount.load(kRelaxed) - 1;
                stopCount.store(left, kRelaxed);
                if (left <= 0 || held) mode.store(kFreeRunning, kRelaxed);
            }
            next = wanted;
            break;
        case kStarting: {
            const int32 count = phaseCount.load(kRelaxed) - 1;
            phaseCount.store(count, kRelaxed);
            if (count < 1) {
                phaseCount.store(0, kRelaxed);
                // Spreads each new target over about 512 samples: blocks of 128 give 3 further
                // ramp blocks, blocks of 512 or more give none.
                rampLeft.store(512 / samples - 1, kRelaxed);
                now = kMoving;
            }
            next = wanted;
            break;
        }
        case kMoving:
            if (wanted == 0.0 || held) {
                // Under hold the length is 1, which makes the factor below 0 and stops the speed
                // in this one block.
                const int32 length = held ? 1 : blocks5ms;
                phaseCount.store(length, kRelaxed);
                phaseLength.store(length, kRelaxed);
                now = kStopping;
                next = double(length - 1) / length * current;
            } else {
                rampLeft.store(512 / samples - 1, kRelaxed);
                next = wanted;
            }
            break;
        default: {
            const int32 count = phaseCount.load(kRelaxed) - 1;
            phaseCount.store(count, kRelaxed);
            if (count < 1) {
                phaseCount.store(0, kRelaxed);
                // Stays idle for about 50 ms before free running, and for at least 2 blocks when
                // the blocks are large.
                stopCount.store(std::max(2, scrubBlocksIn(0.05, rate, samples)), kRelaxed);
                now = kIdle;
                next = 0.0;
            } else {
                next = double(count - 1) / phaseLength.load(kRelaxed) * current;
            }
            break;
        }
        }
        phase.store(now, kRelaxed);
        // A ramp left over from moving would delay the other phases, which must run in every
        // block.
        if (now != kMoving) rampLeft.store(0, kRelaxed);

        // Moves 40 percent of the way to the wanted speed: from 0.5 towards 1.0 gives 0.7. A
        // target of 0 is exempt, so that a stop really reaches 0.
        if (next != 0.0 && std::fabs(next - current) >= 0.001) next = 0.4 * next + 0.6 * current;
        const int32 spread = rampLeft.load(kRelaxed);
        const double previousStep = step.load(kRelaxed);
        if (spread >= 1) {
            // This block still takes the old step; the new one covers the rest. From 0.2 to 0.6
            // with 3 ramp blocks and no old step, the step is 0.1: the speed stays 0.2, then runs
            // 0.3, 0.4, 0.5, and the next reading adds the last 0.1.
            step.store((next - (current + previousStep)) / (spread + 1), kRelaxed);
            next = current + previousStep;
        } else {
            step.store(0.0, kRelaxed);
        }
    }
    setSpeed(next);
}
