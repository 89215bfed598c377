// `GainInsert`: the engine operator of a plug-in controller device that also notes each block's
// input and output peaks after the test plug-in's gain ramp, so that a run can tell the level the
// plug-in applied on the realtime thread; `GainDevice`: the controller device that makes it as its
// engine operator. Stereo main busses. Header-only; the peaks are written on the block thread and
// read on any.
#pragma once

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "tests/plugins/testplugin/testplugin.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace gainchannels {

class GainInsert : public PluxOpEffect {
public:
    GainInsert() : PluxOpEffect(String("Test Gain")) {
        setInputArrangement(0, ASpeakerArrangement::ofChannels(2));
        setOutputArrangement(0, ASpeakerArrangement::ofChannels(2));
    }

    int64 countBlocks() const { return blocks.load(std::memory_order_acquire); }
    // The peaks of the last block after the ramp, input and output (left channel).
    float lastInputPeak() const { return inputPeak.load(std::memory_order_acquire); }
    float lastOutputPeak() const { return outputPeak.load(std::memory_order_acquire); }

    // The input's peak first (the output may be the input's memory), then the block.
    bool process() override {
        const int32 samples = getBlockSize();
        float* const* source = getInputBuffers(0);
        const int32 from = std::min(testplugin::kRampSamples, samples);
        float peakIn = 0.f;
        for (int32 s = from; source && s < samples; ++s) peakIn = std::max(peakIn, std::fabs(source[0][s]));
        const bool processed = PluxOpEffect::process();
        float* const* destination = getOutputBuffers(0);
        float peakOut = 0.f;
        for (int32 s = from; destination && s < samples; ++s)
            peakOut = std::max(peakOut, std::fabs(destination[0][s]));
        inputPeak.store(peakIn, std::memory_order_release);
        outputPeak.store(peakOut, std::memory_order_release);
        blocks.fetch_add(1, std::memory_order_acq_rel);
        return processed;
    }

private:
    std::atomic<int64> blocks{0};
    std::atomic<float> inputPeak{0.f};
    std::atomic<float> outputPeak{0.f};
};

// The controller device whose engine operator is a `GainInsert`.
class GainDevice : public PluxCtrlInternalEffect {
public:
    GainInsert* getInsert() const { return static_cast<GainInsert*>(getEngineOperator()); }

protected:
    PluxOpEffect* makeEngineOperator() override { return new GainInsert; }
};

} // namespace gainchannels
