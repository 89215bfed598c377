#include "components/halyx/core/engine.h"

namespace halyx {

bool Engine::runCycle(CycleIo& io, int32 frames, int64 systemTime, int64 position) noexcept {
    if (!threadReady.load(std::memory_order_relaxed)) {
        enableDenormalFlushing();
        counters.recordScheduling(readCurrentScheduling());
        threadReady.store(true, std::memory_order_relaxed);
    }
    bool called = false;
    ProcessClient* client = clientSlot.enter();
    if (client && isStarted()) {
        io.readCapture(frames);
        client->onAudioBlock(systemTime, position);
        clientSlot.leave();
        io.writePlayback(frames);
        called = true;
    } else {
        clientSlot.leave();
        io.writeSilence(frames);
    }
    counters.lastPosition.store(position, std::memory_order_relaxed);
    counters.lastSystemTime.store(systemTime, std::memory_order_relaxed);
    counters.lastFrames.store(frames, std::memory_order_relaxed);
    if (called) counters.clientCalls.fetch_add(1, std::memory_order_relaxed);
    counters.cycles.fetch_add(1, std::memory_order_release);
    return called;
}

} // namespace halyx
