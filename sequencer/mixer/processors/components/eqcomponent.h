// The channel EQ component: four bands, each a second-order filter designed by `FilterDesigner`
// from the band's kind, frequency, gain and Q position, exactly as the EQ's curve is computed
// (the helpers below are that one design), so that what is heard is what is drawn. Band 1 and
// band 4 have eight types each, bands 2 and 3 two; "Inverse" negates a band's gain and
// "Eq:InverseAll" every band's (both together cancel). "Eq:EnableSpectrum" is a stored switch
// that drives nothing; "Eq:ResetAll" is momentary and sets every control but the bypass back to
// its default. Parameter ids 0..26 in the order of the names, 27 the bypass (processorcomponents.h).
//
// Coefficient changes ramp over min(10 ms, the block) from the block's start, and the bypass fades
// between the processed and the plain signal over the same ramp; all bands off, or the bypass
// from the block after the switch, is bit-identical; settled silence gives silence with the silence flags.
// `process` on an engine thread: no allocation, lock or I/O.
#pragma once

#include "sequencer/audio/math/filterdesigner.h"
#include "sequencer/mixer/processors/components/builtincomponent.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/components/rampedbiquad.h"

namespace ProcessorComponents {

// The descriptions of the EQ's parameters, in id order.
const ParameterDescription* eqDescriptions();

// The designer's filter kind of band (0..3) with the type value; 0 outside the band's types.
int32 eqFilterKind(int32 band, int32 typeValue);
// The number of types of a band.
int32 eqTypeCount(int32 band);
// The band gain in dB of a normalized gain value: (n - 0.5) x 48.
double eqGainDb(double normalized);
// The designer's Q position of a normalized Q value: (n x 11.7 + 0.3) / 12.
float eqQPosition(double normalized);
// The frequency a band is designed at: its value as its text shows it (whole hertz from 100 Hz,
// tenths below), at most half the rate.
double eqDesignFrequency(double hz, double sampleRate);

class EqProcessor : public BuiltInProcessor {
public:
    PLUX_OBJECT_TYPE("EqProcessor", BuiltInProcessor)

    EqProcessor();

protected:
    void applyValues(bool immediate) override;
    void processBlock(const Plux::AudioBusBuffers* in, Plux::AudioBusBuffers& out, int32 channels,
                      int32 samples, Plux::ProcessData& data) override;
    void resetProcessing() override;
    void valueArrived(Plux::ParamID id, double last, double largest) override;

private:
    FilterDesigner designs[kEqBands] = {{2, 2}, {2, 2}, {2, 2}, {2, 2}};
    RampedBiquad bands[kEqBands];
    bool bypassed = false;
    // How much of the processing is heard: 1 processing, 0 bypassed; it moves over the ramp.
    double wetShare = 1.;
    bool resetArrived = false;
};

class EqController : public BuiltInController {
public:
    PLUX_OBJECT_TYPE("EqController", BuiltInController)

    EqController();

    // "Eq:ResetAll" is momentary: set, every other control but the bypass goes back to its
    // default (each change told to the component handler as an edit) and the switch back to 0.
    tresult setParamNormalized(Plux::ParamID id, Plux::ParamValue value) override;
};

} // namespace ProcessorComponents
