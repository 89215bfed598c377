// DSP kernels for processor level 2 (SSE, 128-bit vectors; x86-64 always has SSE2).
//
// Each class derives from the generic kernel of its interface and overrides only what it
// speeds up; the rest runs the generic code. Results equal the generic kernels bit for bit for
// any count and alignment. Embedded in the kernel-set implementations; stateless, any thread.
#pragma once

#include "sequencer/audio/dsp/dspkernelsgeneric.h"

class DspAccumulateFloatSse : public DspFloatAccumulatorGeneric {
public:
    DspAccumulateFloatSse();
    bool accumulate(int32 count, const float* src, float* dst, float gain) override;
    bool accumulateUnaligned(int32 count, const float* src, float* dst, float gain) override;
};

class DspCopyFloatSse : public DspFloatScalerGeneric {
public:
    DspCopyFloatSse();
    bool scale(int32 count, const float* src, float* dst, float gain) override;
    bool scaleUnaligned(int32 count, const float* src, float* dst, float gain) override;
};

class DspBufferUtilityFloatSse : public DspFloatUtilityGeneric {
public:
    DspBufferUtilityFloatSse();
    bool scaleWithPeak(int32 count, const float* src, float* dst, float* peak, float gain) override;
    bool exceedsThreshold(int32 count, const float* buf, float threshold) override;
};

class DspDistributeFloatSse : public DspRampDistributorGeneric {
public:
    DspDistributeFloatSse();
    ~DspDistributeFloatSse() override;
    DSP_DISTRIBUTOR_OPS(DSP_DECLARE_OVERRIDE, float)
};
