// `PluxOpChannelMerger`: passes its main input through and adds the output of its own bus, the
// "merger bus" to which other channels route, with a gain ramp; it can also mix the metronome
// click into its first two channels (the monitoring channel's "listen/talkback merger").
//
// Busses: input bus 0 is the main input, input bus 1 is fed by the merger bus, output bus 0 is
// the result; all three (and the merger bus) have the same arrangement.
//
// Ownership: the merger holds the merger bus (one reference, and as a child node).
//
// Threads: set-up and wiring on the main thread while nothing processes the unit. The owner
// sets the target gain and the click fields from the main thread at any time (atomics); process
// reads them once per block on the unit's block thread: no allocation, no lock, no I/O there.
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <atomic>

class DspBufferKernel;
class DspMixKernel;
class PluxOpBus;

class PluxOpChannelMerger : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpChannelMerger, PluxOperator)

    // Gains 1.0, click off; two input busses; the merger bus ("merger bus", bus type 1) made and
    // added as a child node.
    explicit PluxOpChannelMerger(const String& name = String());
    // The operator part and the gains and click fields; the copy makes a merger bus of its own
    // on the same arrangement and wires its input bus 1 to it (the original keeps its own).
    PluxOpChannelMerger(const PluxOpChannelMerger& other);
    PluxOpChannelMerger& operator=(const PluxOpChannelMerger&) = delete;
    // Unwires and releases the merger bus.
    ~PluxOpChannelMerger() override;

    CmObject* clone() const override { return new PluxOpChannelMerger(*this); }

    // u = input united with output; when u differs from input bus 0's arrangement, both inputs,
    // the output and the merger bus take u, the merger bus is wired to input bus 1 and the routes
    // into it are refreshed (PluxOpBus::refreshRoutes). True.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // The merger bus's buffers first, then the operator's wiring (input bus 1 reads them).
    bool connectBuffers() override;
    // Main input to output, plus the merger bus's sum with a ramp from the current to the
    // target gain, plus the click. True.
    bool process() override;
    // Asks downstream: isOutputUsed (0, speaker).
    bool isInputUsed(int32 bus, const ASpeakerProperty& speaker) override;
    // Endless (-1): whatever routes into the merger bus may sound at any time.
    int32 getTailSamples() override { return -1; }
    int32 countSideChainBusses() override { return 1; }
    // The merger bus for index 0, else null.
    PluxOperator* getSideChainBus(int32 index) override;

    // Wires each speaker of the merger bus's output to the same speaker of input bus 1.
    void connectMergerBus();
    PluxOpBus* getMergerBus() const { return mergerBus; }

    // --- owner (main thread, any time) ---

    void setTargetGain(float gain) { targetGain.store(gain, std::memory_order_relaxed); }
    float getTargetGain() const { return targetGain.load(std::memory_order_relaxed); }
    // The gain reached at the end of the last block (block thread's value).
    float getCurrentGain() const { return currentGain; }
    void setClickGains(float left, float right);
    float getClickLeftGain() const { return clickLeftGain.load(std::memory_order_relaxed); }
    float getClickRightGain() const { return clickRightGain.load(std::memory_order_relaxed); }
    void setClickEnabled(bool on) { clickEnabled.store(on, std::memory_order_relaxed); }
    bool isClickEnabled() const { return clickEnabled.load(std::memory_order_relaxed); }

private:
    void renderClick(float* const* outputs);

    PluxOpBus* mergerBus = nullptr;
    std::atomic<float> targetGain{1.0f};
    float currentGain = 1.0f;
    std::atomic<float> clickLeftGain{1.0f};
    std::atomic<float> clickRightGain{1.0f};
    std::atomic<bool> clickEnabled{false};
    DspBufferKernel* bufferKernel = nullptr;
    DspMixKernel* mixKernel = nullptr;
};
