// The input filter component: input gain (-48..+48 dB, linear in dB), phase (the sign), a
// switchable low cut (20 Hz..2 kHz) and high cut (1 kHz..20 kHz), each a second-order
// Butterworth high-pass or low-pass (-3 dB at the set frequency, 12 dB per octave) designed by
// `FilterDesigner`, and a bypass switch. Parameter ids 0..6 as processorcomponents.h names them.
//
// Gain and coefficient changes ramp over min(10 ms, the block), and the bypass fades between the
// processed and the plain signal over the same ramp. At 0 dB with both cuts off (or bypassed,
// from the block after the switch) the output is the input bit for bit; settled silence gives
// silence with the silence flags. `process` on an engine thread: no allocation, lock or I/O.
#pragma once

#include "sequencer/audio/math/filterdesigner.h"
#include "sequencer/mixer/processors/components/builtincomponent.h"
#include "sequencer/mixer/processors/components/rampedbiquad.h"

namespace ProcessorComponents {

// The descriptions of the input filter's parameters, in id order.
const ParameterDescription* inputFilterDescriptions();
// The designer's Q position of a Butterworth pole pair (Q = 1/sqrt 2) for its cut types.
float butterworthQPosition();

class InputFilterProcessor : public BuiltInProcessor {
public:
    PLUX_OBJECT_TYPE("InputFilterProcessor", BuiltInProcessor)

    InputFilterProcessor();

protected:
    void applyValues(bool immediate) override;
    void processBlock(const Plux::AudioBusBuffers* in, Plux::AudioBusBuffers& out, int32 channels,
                      int32 samples, Plux::ProcessData& data) override;
    void resetProcessing() override;

private:
    FilterDesigner lowCutDesign{2, 2};
    FilterDesigner highCutDesign{2, 2};
    RampedBiquad lowCut;
    RampedBiquad highCut;
    double currentGain = 1.;
    double targetGain = 1.;
    bool bypassed = false;
    // How much of the processing is heard: 1 processing, 0 bypassed; it moves over the ramp.
    double wetShare = 1.;
};

class InputFilterController : public BuiltInController {
public:
    PLUX_OBJECT_TYPE("InputFilterController", BuiltInController)

    InputFilterController();
};

} // namespace ProcessorComponents
