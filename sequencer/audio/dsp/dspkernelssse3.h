// DSP kernels for processor levels 4, 7 and 8 (SSE3, 128-bit vectors).
//
// Each class derives from the lower-tier kernel of its interface and overrides only what it
// speeds up. Results equal the generic kernels bit for bit for any count and alignment; the
// integer writers round exactly like the generic ones. Embedded in the kernel-set
// implementations; stateless, any thread.
#pragma once

#include "sequencer/audio/dsp/dspkernelssse.h"

class DspConvertFloatToIntSse : public DspFloatToIntGeneric {
public:
    DspConvertFloatToIntSse();
    float toInt16LE(const float* src, void* dst, int32 count, float gain, bool clear) override;
    float toInt16BE(const float* src, void* dst, int32 count, float gain, bool clear) override;
    float toInt24LE(const float* src, void* dst, int32 count, float gain, bool clear) override;
    float toInt24BE(const float* src, void* dst, int32 count, float gain, bool clear) override;
};

// The generic decoders, compiled for the baseline, already vectorise as well as 128-bit code
// can; this class exists so that the levels keep one decoder class each.
class DspConvertIntToFloatSse : public DspIntToFloatGeneric {
public:
    DspConvertIntToFloatSse();
};

class DspConvertFloatSamplesSse : public DspFloatIeeeGeneric {
public:
    DspConvertFloatSamplesSse();
    void fromFloat32LE(const void* src, float* dst, int32 count, float gain) override;
    float toFloat32LE(const float* src, void* dst, int32 count, float gain, bool clear) override;
};

class DspAccumulateDoubleSse3 : public DspDoubleAccumulatorGeneric {
public:
    DspAccumulateDoubleSse3();
    bool accumulate(int32 count, const double* src, double* dst, float gain) override;
    bool accumulateUnaligned(int32 count, const double* src, double* dst, float gain) override;
};

class DspCopyFloatSse3 : public DspCopyFloatSse {
public:
    DspCopyFloatSse3();
};

class DspCopyDoubleSse3 : public DspDoubleScalerGeneric {
public:
    DspCopyDoubleSse3();
    bool scale(int32 count, const double* src, double* dst, float gain) override;
    bool scaleUnaligned(int32 count, const double* src, double* dst, float gain) override;
};

class DspBufferUtilityFloatSse3 : public DspBufferUtilityFloatSse {
public:
    DspBufferUtilityFloatSse3();
};

class DspBufferUtilityDoubleSse3 : public DspDoubleUtilityGeneric {
public:
    DspBufferUtilityDoubleSse3();
    bool scaleWithPeak(int32 count, const double* src, double* dst, double* peak, float gain) override;
};
