// `PluxCtrlInputFilter`: the built-in input filter at the head of a channel. It publishes the
// input gain "inputGain" (tag 4201, in dB from -24 to +24, default 0) and the phase inversion
// "inputPhase" (tag 4202, a switch). The filter DSP and its direct-monitoring gain node do not
// exist yet: the direct-monitoring operations do nothing, and without an effect operator the
// chain passes audio unchanged.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/processors/pluxctrlprocessor.h"

class UFloatValue;

class PluxCtrlInputFilter : public PluxCtrlProcessor {
public:
    CMOBJECT_CLASS(PluxCtrlInputFilter, PluxCtrlProcessor)

    enum Tag : int32 { kTagInputGain = 4201, kTagInputPhase = 4202 };
    // The names of the gain and the phase switch among the filter's values.
    static constexpr const char8* kInputGainName = "inputGain";
    static constexpr const char8* kInputPhaseName = "inputPhase";
    // The names of the cut switches and frequencies, which the filter's display binds.
    static constexpr const char8* kLowCutOnName = "lowCutOn";
    static constexpr const char8* kLowCutFreqName = "lowCutFreq";
    static constexpr const char8* kHighCutOnName = "highCutOn";
    static constexpr const char8* kHighCutFreqName = "highCutFreq";
    static constexpr float kMinGainDb = -24.f;
    static constexpr float kMaxGainDb = 24.f;

    PluxCtrlInputFilter();
    // Parameters; no operator.
    PluxCtrlInputFilter(const PluxCtrlInputFilter& other);
    ~PluxCtrlInputFilter() override;

    CmObject* clone() const override { return new PluxCtrlInputFilter(*this); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // Gain 0 dB, phase not inverted.
    void reset() override;

    // Direct monitoring: the gain node comes with the monitoring graph.
    void createMonitoringNode() {}
    void removeMonitoringNode() {}

private:
    UFloatValue* inputGain;
    UValue* inputPhase;
};
