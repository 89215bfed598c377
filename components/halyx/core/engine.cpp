/*
 * Runs one audio block around the process client and publishes the cycle's figures. The client is
 * used only between enter() and leave() of the slot, which lets another thread swap it. Playback
 * buffers are cleared after their copy, ready for the next block.
 */
#include "components/halyx/core/engine.h"

#include <cstring>

#include "sequencer/base/threads/frealtimethread.h"

namespace halyx {

void Engine::clearPlayback(int32 frames) noexcept {
    if (!playback) return;
    for (const ChannelRef& channel : *playback) {
        if (channel->isActive()) {
            std::memset(channel->getBuffer(), 0, sizeof(float) * static_cast<size_t>(frames));
        } else {
            // Zeroed once, so that a channel made active again starts from silence.
            channel->clearIfDeactivated();
        }
    }
}

bool Engine::runCycle(CycleIo& io, int32 frames, int64 systemTime, int64 position) noexcept {
    // Floating-point mode and scheduling belong to a thread, so this runs on its first cycle and
    // again after resetThreadSetup().
    if (!threadReady.load(std::memory_order_relaxed)) {
        enableDenormalFlushing();
        FRealtimeThread::mark();
        counters.recordScheduling(readCurrentScheduling());
        threadReady.store(true, std::memory_order_relaxed);
    }
    bool called = false;
    ProcessClient* client = clientSlot.enter();
    if (client && isStarted()) {
        io.readCapture(frames);
        client->onAudioBlockFrames(systemTime, position, frames);
        // Both branches must leave, or the slot's counter would stay odd and its parity would
        // mislead exchange().
        clientSlot.leave();
        io.writePlayback(frames);
        clearPlayback(frames);
        called = true;
    } else {
        clientSlot.leave();
        io.writeSilence(frames);
    }
    counters.lastPosition.store(position, std::memory_order_relaxed);
    counters.lastSystemTime.store(systemTime, std::memory_order_relaxed);
    counters.lastFrames.store(frames, std::memory_order_relaxed);
    if (called) counters.clientCalls.fetch_add(1, std::memory_order_relaxed);
    // Incremented last with release order, so a reader that acquires the new count also sees this
    // cycle's position, time and frames.
    counters.cycles.fetch_add(1, std::memory_order_release);
    return called;
}

} // namespace halyx
