// `PluxOpGainVu`: a gain stage on bus 0 with an optional peak meter.
//
// Every channel's output is its input times the gain. A gain change is ramped linearly over one
// sub-block (the node's sub-block size) and then held. With the meter on, each channel keeps the
// largest output magnitude since the peaks were made or last reset by `setMeter`; the peak is
// never lowered by processing.
//
// Threads: construction, arrangements and destruction on the main thread while the engine is
// suspended. `setGain`, `setMeter` and `getPeak` may be called from any thread while the block
// thread runs `process` (atomics; no allocation, lock or I/O on the block thread).
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <atomic>
#include <memory>

class DspBufferKernel;
class DspMixKernel;

class PluxOpGainVu : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpGainVu, PluxOperator)

    // Gain 1.0, meter off, without busses (the registered creator's stage).
    explicit PluxOpGainVu(const String& name = String());
    // Every setting; peaks of its own (copied).
    PluxOpGainVu(const PluxOpGainVu& other);
    PluxOpGainVu& operator=(const PluxOpGainVu&) = delete;
    ~PluxOpGainVu() override;

    CmObject* clone() const override { return new PluxOpGainVu(*this); }

    // The gain the stage moves to, over one sub-block from the next block on. A gain that is not
    // finite changes nothing.
    void setGain(float gain);
    // The gain asked for last.
    float getGain() const { return targetGain.load(std::memory_order_relaxed); }
    // Sets every peak to 0.0, then switches the meter.
    void setMeter(bool on);
    bool isMeterOn() const { return meterOn.load(std::memory_order_relaxed); }
    // The peak magnitude of channel (0.0 outside the channels).
    float getPeak(int32 channel) const;
    int32 countPeaks() const { return peakCount; }

    // --- operator overrides ---

    // Always true.
    bool process() override;
    // Both busses take the common speakers of input and output; when those differ from the
    // current input arrangement, new peaks (0.0). Always true.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // Bus 0 only, as the delay: the consumer of the same output speaker, the source of the same
    // input speaker.
    bool isInputUsed(int32 bus, const ASpeakerProperty& speaker) override;
    bool isOutputProduced(int32 bus, const ASpeakerProperty& speaker) override;

private:
    void allocatePeaks();
    // Raises the stored peak of channel to at least value.
    void raisePeak(int32 channel, float value);

    std::atomic<float> targetGain{1.0f};
    // The block thread's gain and ramp: the gain reached, the step per sample and the samples
    // of the ramp still to go.
    float currentGain = 1.0f;
    float rampStep = 0.0f;
    int32 rampLeft = 0;
    float rampTarget = 1.0f;
    std::unique_ptr<std::atomic<float>[]> peaks;
    int32 peakCount = 0;
    std::atomic<bool> meterOn{false};
    std::unique_ptr<DspBufferKernel> kernel;
    std::unique_ptr<DspMixKernel> mixKernel;
};
