// The part of one audio cycle that both drivers share, and the state it runs on.
//
// A driver owns one Engine. Its audio thread (the JACK process callback or the dummy's
// thread) calls runCycle once per block with its CycleIo; runCycle keeps the order every
// cycle must have:
//   1. without a client, or when not started: silence out, return;
//   2. copy the active capture channels in, before any output is touched (an input connected
//      to our own output returns that output's buffer);
//   3./4. the system time and the 64-bit position come from the driver;
//   5. the client's onAudioBlock;
//   6. copy playback out, then zero every active playback buffer, so that a block in which
//      the program writes nothing to a channel sounds silent instead of repeating the last
//      block it wrote.
// Called on the audio thread: no allocation, no lock, no I/O; only atomics are published.
#pragma once

#include <atomic>
#include <vector>

#include "components/halyx/core/channel.h"
#include "components/halyx/core/clientslot.h"
#include "components/halyx/core/cyclecounters.h"

namespace halyx {

class CycleIo {
public:
    virtual void readCapture(int32 frames) noexcept = 0;
    virtual void writePlayback(int32 frames) noexcept = 0;
    virtual void writeSilence(int32 frames) noexcept = 0;

protected:
    ~CycleIo() = default;
};

class Engine {
public:
    // Audio thread. Returns true when the client was called.
    bool runCycle(CycleIo& io, int32 frames, int64 systemTime, int64 position) noexcept;

    ClientSlot& getClientSlot() { return clientSlot; }
    CycleCounters& getCounters() { return counters; }
    const CycleCounters& getCounters() const { return counters; }

    // Cleared by stop(): the audio thread then writes silence and calls no client.
    void setStarted(bool on) noexcept { started.store(on, std::memory_order_release); }
    bool isStarted() const noexcept { return started.load(std::memory_order_acquire); }
    // Forgets the audio thread's first cycle, so that a new thread sets itself up again.
    void resetThreadSetup() noexcept { threadReady.store(false, std::memory_order_relaxed); }
    // The driver's playback list, which runCycle clears after each copy. Set once by the
    // driver; the list itself only changes while no cycle runs.
    void setPlaybackChannels(const std::vector<ChannelRef>* list) noexcept { playback = list; }

private:
    void clearPlayback(int32 frames) noexcept;

    ClientSlot clientSlot;
    CycleCounters counters;
    std::atomic<bool> started{false};
    std::atomic<bool> threadReady{false};
    const std::vector<ChannelRef>* playback = nullptr;
};

} // namespace halyx
