// `PluxOpHalyxOutputBus`: the output device bus. Each block it writes the mixed signal of the
// graph into the playback buffers of the device channels its pins are connected to, mixes in the
// metronome click when it is on, and fades in or out when the engine starts or stops.
//
// The signal comes from the first output patcher registered with the bus (unlike a plain bus,
// which sums all of its sources), and only when that patcher holds a block stamped with the
// current block. A block the bus does not write is not cleared here: the audio component leaves
// every active playback buffer zeroed after it copied it out, so whatever the bus leaves alone
// (no block from the patcher, a channel the patcher does not produce, a stopped engine) sounds
// silent and the click is added onto silence, never onto an old block.
//
// While the root runs offline the bus writes private blocks of its own instead (taken by the
// connect pass when offline mode is set): the driver still runs on its own clock and plays and
// clears its playback buffers, so it hears nothing of an offline render and nothing races.
//
// A fade writes the block into private buffers first (zeroed, so a channel without signal fades
// silence), ramps them over one sub-block and copies them to the device. With both requests
// pending the block fades out, and the fade-in follows with the next block.
//
// Child busses: with delegation (the registered creator's choice) the bus keeps none of its own;
// they belong to the input bus of the process channel feeding it, and without one there are
// none. Without delegation the plain bus's child busses are used.
//
// Threads: set-up and the click settings on the main thread (the settings are atomics, so they
// may change while the engine runs); `connectBuffers` in the connect pass; `process`,
// `restartNotify` and `stopNotify` on the block road (no allocation, no lock, no I/O).
#pragma once

#include "sequencer/audio/graph/busses/pluxophalyxbus.h"

#include <atomic>
#include <vector>

class DspMixKernel;

class PluxOpHalyxOutputBus : public PluxOpHalyxBus {
public:
    CMOBJECT_CLASS(PluxOpHalyxOutputBus, PluxOpHalyxBus)

    // Bus type 11; the click off with both gains 1.0; no fade pending.
    explicit PluxOpHalyxOutputBus(const String& name = String(), bool delegateChildBusses = true);
    // The bus part, the click settings, the delegation and fade flags; kernels of its own.
    PluxOpHalyxOutputBus(const PluxOpHalyxOutputBus& other);
    ~PluxOpHalyxOutputBus() override;

    CmObject* clone() const override { return new PluxOpHalyxOutputBus(*this); }

    // Copies the first patcher's current block, mixes in the click, applies a pending fade,
    // then copies each channel to its pin's further playback ports; true when the patcher had a
    // block.
    bool process() override;
    // connectPins, then one private block buffer per output channel for the fades.
    bool connectBuffers() override;
    // The engine starts (a fade-in) or stops (a fade-out) with the next block.
    void restartNotify() override;
    void stopNotify() override;

    // The process unit above the first feeding output patcher when it is a process channel.
    PluxProcessUnit* getProcessChannel() const override;

    int32 countChildBusses() const override;
    PluxOpBus* getChildBus(int32 index) const override;
    PluxOpBus* createChildBus(const String& name, const ASpeakerArrangement& arrangement) override;
    void removeChildBus(PluxOpBus* child) override;

    // --- click and fades ---

    void setClickEnabled(bool on) { clickEnabled.store(on, std::memory_order_relaxed); }
    bool isClickEnabled() const { return clickEnabled.load(std::memory_order_relaxed); }
    void setClickGains(float left, float right);
    float getClickGainLeft() const { return clickGainLeft.load(std::memory_order_relaxed); }
    float getClickGainRight() const { return clickGainRight.load(std::memory_order_relaxed); }
    bool isDelegatingChildBusses() const { return delegateChildBusses; }
    bool isFadeInPending() const { return fadeInPending.load(std::memory_order_acquire); }
    bool isFadeOutPending() const { return fadeOutPending.load(std::memory_order_acquire); }

protected:
    PluxOpBus* makeStoredChild() override;
    // The connect step after the slot's private buffers were restarted: the pins, then (with
    // withFadeBuffers) one private buffer per output channel, then the own child busses.
    void bindDeviceChannels(bool withFadeBuffers);
    // The first registered source that is an output patcher, or null.
    PluxOpOutputPatcher* getFeedingPatcher() const;

    // One private block buffer per output channel while fades can be applied, else empty.
    std::vector<float*> fadeBuffers;
    // A pin connected to more than one playback port: the block goes to the first connection's
    // buffer (the channel's output) and is copied from there into each further connection's
    // buffer once the block is complete. Bound in the connect pass, never offline.
    struct SharedCopy {
        int32 channel = 0;
        float* target = nullptr;
    };
    static constexpr int32 kMaxSharedCopies = 64;
    SharedCopy sharedCopies[kMaxSharedCopies];
    int32 sharedCopyCount = 0;
    std::atomic<float> clickGainLeft{1.0f};
    std::atomic<float> clickGainRight{1.0f};
    std::atomic<bool> clickEnabled{false};
    bool delegateChildBusses;
    std::atomic<bool> fadeInPending{false};
    std::atomic<bool> fadeOutPending{false};
    DspMixKernel* mixKernel;

private:
    // Copies the patcher's block of the current stamp into targets; true when it had one.
    bool copyFeedingBlock(float* const* targets, const uint8* outputFlags);
    void renderClick(float* const* targets);
    void applyFade(bool fadeOut, float* const* outputs, const uint8* outputFlags);
    // The further connections of each channel's pin (see sharedCopies).
    void bindSharedCopies();
    void copyToSharedPorts(float* const* outputs, const uint8* outputFlags);
};
