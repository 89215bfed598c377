/*
 * Turns a test's requests into changes of the dummy device. Configuration goes to device.wanted
 * and waits for the next open or reset, while faults go into atomics that the device's thread
 * takes when their block comes. The rate change is the exception that restarts the device at once.
 * The getters read counters the running thread keeps updating, so waitForCycles polls them rather
 * than waiting for a signal.
 */
#include "components/halyx/dummy/control.h"

#include <ctime>

#include "components/halyx/core/monotonicclock.h"
#include "components/halyx/dummy/dummydriver.h"

namespace halyx::dummy {

bool Control::configure(std::string_view text, std::string& error) {
    DummyConfig next = device.wanted;
    if (!next.parse(text, error)) return false;
    device.wanted = next;
    return true;
}

void Control::injectLate(int64 block, int64 us) {
    // The amount is stored before the block number, whose release store publishes it: a thread
    // that sees the block due also sees the matching amount. The drop and stall injections keep
    // the same order.
    device.lateUs.store(us, std::memory_order_relaxed);
    device.lateAt.store(block, std::memory_order_release);
}

void Control::injectDrop(int64 block, int64 frames) {
    device.dropFrames.store(frames, std::memory_order_relaxed);
    device.dropAt.store(block, std::memory_order_release);
}

void Control::stallCallback(int64 block, int64 us) {
    device.stallUs.store(us, std::memory_order_relaxed);
    device.stallAt.store(block, std::memory_order_release);
}

void Control::endThreadAt(int64 block) {
    device.endAt.store(block, std::memory_order_release);
}

void Control::unplug(int64 atBlock) {
    // Unplugging a device that is already gone does nothing, so no second removal event is raised.
    if (!device.present.load(std::memory_order_acquire)) return;
    // A block in the future is the thread's business.
    if (atBlock >= 0) {
        device.unplugAt.store(atBlock, std::memory_order_release);
        return;
    }
    device.pullCable();
}

void Control::plugBack() {
    if (device.present.load(std::memory_order_acquire)) return;
    // A thread that removed itself has ended; collect it before the device is reopened.
    device.joinThread();
    device.plugCableBack();
}

void Control::setRateBehindProgram(double rate) {
    if (!DummyConfig::isStandardRate(rate) || !device.opened) return;
    // Starts from the active configuration, so other changes waiting in wanted are not taken over
    // early. wanted gets the rate as well, or the next reset would bring back the old one.
    DummyConfig next = device.active;
    next.sampleRate = rate;
    device.wanted.sampleRate = rate;
    device.restartWith(next);
    // Raised after the restart, so that a listener asking for the rate already finds the new one.
    device.events.raise(Event::kSampleRateChanged);
}

void Control::setLatencies(int64 input, int64 output) {
    // Both configurations change without a restart, since the device's thread does not use the
    // latencies. A negative value again stands for one block.
    device.wanted.inputLatency = device.active.inputLatency = input;
    device.wanted.outputLatency = device.active.outputLatency = output;
    device.events.raise(Event::kLatencyChanged);
}

void Control::loseWordClock() {
    // Only the event is simulated; neither the clock source nor the running thread is touched.
    device.events.raise(Event::kResyncRequested);
}

void Control::setControlPanelHook(std::function<bool(DummyConfig&)> hook) {
    device.panelHook = std::move(hook);
}

void Control::setPlaybackTap(int32 channel, SpscRing* ring) {
    device.tapRing.store(nullptr, std::memory_order_release);
    device.tapChannel.store(channel, std::memory_order_release);
    device.tapRing.store(ring, std::memory_order_release);
}

uint64 Control::getXruns() const {
    return device.engine.getCounters().xruns.load(std::memory_order_acquire);
}

uint64 Control::getDeadlineMisses() const {
    return device.engine.getCounters().deadlineMisses.load(std::memory_order_acquire);
}

uint64 Control::getCycles() const {
    return device.engine.getCounters().cycles.load(std::memory_order_acquire);
}

int64 Control::getLastPosition() const {
    return device.engine.getCounters().lastPosition.load(std::memory_order_acquire);
}

uint64 Control::getFramesPlayed() const {
    return device.framesPlayed.load(std::memory_order_acquire);
}

uint64 Control::getTapOverruns() const {
    return device.tapOverruns.load(std::memory_order_acquire);
}

bool Control::waitForCycles(uint64 cycles, int64 timeoutMs) const {
    const int64 deadline = monotonicNow() + timeoutMs * 1000000;
    const timespec step{0, 1000000};
    // The count is looked at before the deadline, so a count already reached gives true even with
    // a timeout of 0. The poll interval is one millisecond.
    while (getCycles() < cycles) {
        if (monotonicNow() > deadline) return false;
        nanosleep(&step, nullptr);
    }
    return true;
}

} // namespace halyx::dummy
