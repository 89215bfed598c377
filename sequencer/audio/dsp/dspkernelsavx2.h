// DSP kernels for processor level 9 (AVX2 with FMA, 256-bit vectors).
//
// Each class derives from the lower-tier kernel of its interface and overrides only what it
// speeds up. Products and sums are rounded separately (no fused multiply-add), so results equal
// the generic kernels bit for bit for any count and alignment. Only built when the processor
// and the operating system support AVX2; embedded in the kernel-set implementations;
// stateless, any thread.
#pragma once

#include "sequencer/audio/dsp/dspkernelssse3.h"

class DspFloatToIntAvx2 : public DspFloatToIntGeneric {
public:
    DspFloatToIntAvx2();
    float toInt16LE(const float* src, void* dst, int32 count, float gain, bool clear) override;
    float toInt16BE(const float* src, void* dst, int32 count, float gain, bool clear) override;
    float toInt24LE(const float* src, void* dst, int32 count, float gain, bool clear) override;
    float toInt24BE(const float* src, void* dst, int32 count, float gain, bool clear) override;
    float toInt32LE(const float* src, void* dst, int32 count, float gain, bool clear, int32 shift) override;
    float toInt32BE(const float* src, void* dst, int32 count, float gain, bool clear, int32 shift) override;
};

class DspIntToFloatAvx2 : public DspIntToFloatGeneric {
public:
    DspIntToFloatAvx2();
    void fromInt16LE(const void* src, float* dst, int32 count, float gain) override;
    void fromInt16BE(const void* src, float* dst, int32 count, float gain) override;
    void fromInt24LE(const void* src, float* dst, int32 count, float gain) override;
    void fromInt24BE(const void* src, float* dst, int32 count, float gain) override;
    void fromInt32LE(const void* src, float* dst, int32 count, float gain, int32 shift) override;
    void fromInt32BE(const void* src, float* dst, int32 count, float gain, int32 shift) override;
};

class DspFloatIeeeAvx2 : public DspFloatIeeeGeneric {
public:
    DspFloatIeeeAvx2();
    void fromFloat32LE(const void* src, float* dst, int32 count, float gain) override;
    float toFloat32LE(const float* src, void* dst, int32 count, float gain, bool clear) override;
};

class DspDoubleToIntAvx2 : public DspDoubleToIntGeneric {
public:
    DspDoubleToIntAvx2();
};

class DspIntToDoubleAvx2 : public DspIntToDoubleGeneric {
public:
    DspIntToDoubleAvx2();
};

class DspFloatAccumulatorAvx2 : public DspFloatAccumulatorGeneric {
public:
    DspFloatAccumulatorAvx2();
    bool accumulate(int32 count, const float* src, float* dst, float gain) override;
    bool accumulateUnaligned(int32 count, const float* src, float* dst, float gain) override;
    // The sources summed a block of samples at a time; the generic kernel's bits.
    bool accumulateSum(int32 count, const float* const* srcs, float* dst, int32 srcCount,
                       float gain) override;
    bool accumulateSumUnaligned(int32 count, const float* const* srcs, float* dst, int32 srcCount,
                                float gain) override;
};

class DspDoubleAccumulatorAvx2 : public DspDoubleAccumulatorGeneric {
public:
    DspDoubleAccumulatorAvx2();
    bool accumulate(int32 count, const double* src, double* dst, float gain) override;
    bool accumulateUnaligned(int32 count, const double* src, double* dst, float gain) override;
};

class DspFloatScalerAvx2 : public DspFloatScalerGeneric {
public:
    DspFloatScalerAvx2();
    bool scale(int32 count, const float* src, float* dst, float gain) override;
    bool scaleUnaligned(int32 count, const float* src, float* dst, float gain) override;
    // The sources summed a block of samples at a time; the generic kernel's bits.
    bool scaleSum(int32 count, const float* const* srcs, float* dst, int32 srcCount, float gain) override;
    bool scaleSumUnaligned(int32 count, const float* const* srcs, float* dst, int32 srcCount,
                           float gain) override;
};

class DspDoubleScalerAvx2 : public DspDoubleScalerGeneric {
public:
    DspDoubleScalerAvx2();
    bool scale(int32 count, const double* src, double* dst, float gain) override;
    bool scaleUnaligned(int32 count, const double* src, double* dst, float gain) override;
};

class DspFloatUtilityAvx2 : public DspBufferUtilityFloatSse3 {
public:
    DspFloatUtilityAvx2();
    bool scaleWithPeak(int32 count, const float* src, float* dst, float* peak, float gain) override;
    bool exceedsThreshold(int32 count, const float* buf, float threshold) override;
};

class DspDoubleUtilityAvx2 : public DspBufferUtilityDoubleSse3 {
public:
    DspDoubleUtilityAvx2();
};

class DspRampDistributorAvx2 : public DspRampDistributorGeneric {
public:
    DspRampDistributorAvx2();
    ~DspRampDistributorAvx2() override;
    DSP_DISTRIBUTOR_OPS(DSP_DECLARE_OVERRIDE, float)
};

class DspDistributeDoubleAvx2 : public DspRampDistributorDoubleGeneric {
public:
    DspDistributeDoubleAvx2();
    ~DspDistributeDoubleAvx2() override;
    DSP_DISTRIBUTOR_OPS(DSP_DECLARE_OVERRIDE, double)
};
