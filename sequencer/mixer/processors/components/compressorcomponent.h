// The channel compressor component: a feed-forward compressor with a stereo-linked peak detector
// (the largest magnitude of all channels, held for a few milliseconds so that a steady tone
// reads its peak) and a hard knee, so that its steady output level follows the drawn transfer
// line: L below the threshold T, T + (L - T) / R above it, plus the make-up gain. The gain
// reduction is smoothed in dB and reaches 63 % of a step in the attack (rising) or release
// (falling) time; automatic release has two stages, 30 ms for transients and the set release
// for sustained reduction. Automatic make-up gives -T (1 - 1/R) / 2 dB, else the make-up gain
// control counts. The gain reduction and its maximum since the last reset are output
// parameters, written at the end of each block in which they moved.
//
// Parameter ids and names as processorcomponents.h names them. The bypass fades the gain to 1 over
// min(10 ms, the block). Ratio 1 without make-up, or the bypass from the block after the switch,
// is bit-identical to the input; settled silence gives silence with the silence flags.
// `process` on an engine thread: no allocation, lock or I/O.
#pragma once

#include "sequencer/mixer/processors/components/builtincomponent.h"

namespace ProcessorComponents {

// The descriptions of the compressor's parameters, in id order.
const ParameterDescription* compressorDescriptions();

class CompressorProcessor : public BuiltInProcessor {
public:
    PLUX_OBJECT_TYPE("CompressorProcessor", BuiltInProcessor)

    CompressorProcessor();

    // The smoothed gain reduction now, in dB (0 or more).
    double getGainReductionDb() const { return fast > slow ? fast : slow; }

protected:
    void applyValues(bool immediate) override;
    void processBlock(const Plux::AudioBusBuffers* in, Plux::AudioBusBuffers& out, int32 channels,
                      int32 samples, Plux::ProcessData& data) override;
    void resetProcessing() override;
    void valueArrived(Plux::ParamID id, double last, double largest) override;

private:
    void reportOutputs(Plux::ProcessData& data, int32 samples, double blockPeak);
    // One coefficient of the smoothing that reaches 63 % in the given time.
    double coefficient(double milliseconds) const;

    double thresholdDb = 0.;
    double ratioFactor = 0.; // 1 - 1/R
    double attackCoefficient = 1.;
    double releaseCoefficient = 1.;
    double fastReleaseCoefficient = 1.;
    double slowChargeCoefficient = 1.;
    double currentMakeUpDb = 0.;
    double targetMakeUpDb = 0.;
    bool autoRelease = false;
    bool peakHold = false;
    bool bypassed = false;
    // How much of the compression is heard: 1 processing, 0 bypassed; it moves over the ramp.
    double wetShare = 1.;
    // Detector and smoothing.
    double envelope = 0.;
    double envelopeDb = -300.;
    int32 holdLeft = 0;
    int32 holdSamples = 1;
    double fast = 0.;
    double slow = 0.;
    // What the outputs show.
    double shownReduction = 0.;
    double shownHoldLeft = 0.;
    double maxReduction = 0.;
    double sentReduction = -1.;
    double sentMax = -1.;
};

class CompressorController : public BuiltInController {
public:
    PLUX_OBJECT_TYPE("CompressorController", BuiltInController)

    CompressorController();

    // "Comp:ResetGainReductionMax" is momentary: set, it clears the shown maximum and itself.
    tresult setParamNormalized(Plux::ParamID id, Plux::ParamValue value) override;
};

} // namespace ProcessorComponents
