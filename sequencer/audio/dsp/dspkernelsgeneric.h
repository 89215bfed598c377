// The generic DSP kernels: plain scalar code for the x86-64 baseline, the reference every
// accelerated kernel reproduces bit for bit.
//
// Objects are embedded in the kernel-set implementations (dspkernel.h) and, as base classes,
// in the accelerated kernels, which override only the operations they speed up. Stateless:
// any thread may call them, the realtime audio thread included (no allocation, no locks).
// Constructors and destructors are defined out of line so that no copy of them is compiled
// with the flags of an accelerated source file.
#pragma once

#include "sequencer/audio/dsp/dspkernelinterfaces.h"

#define DSP_DECLARE_KERNEL_CLASS(Name, Interface, OPS, S)                                                    \
    class Name : public Interface {                                                                          \
    public:                                                                                                  \
        Name();                                                                                              \
        OPS(DSP_DECLARE_OVERRIDE, S)                                                                         \
    };

DSP_DECLARE_KERNEL_CLASS(DspIntToFloatGeneric, DspIntToFloat, DSP_INT_TO_SAMPLE_OPS, float)
DSP_DECLARE_KERNEL_CLASS(DspIntToDoubleGeneric, DspIntToDouble, DSP_INT_TO_SAMPLE_OPS, double)
DSP_DECLARE_KERNEL_CLASS(DspFloatIeeeGeneric, DspFloatIeee, DSP_SAMPLE_IEEE_OPS, float)
DSP_DECLARE_KERNEL_CLASS(DspDoubleIeeeGeneric, DspDoubleIeee, DSP_SAMPLE_IEEE_OPS, double)
DSP_DECLARE_KERNEL_CLASS(DspFloatToIntGeneric, DspFloatToInt, DSP_SAMPLE_TO_INT_OPS, float)
DSP_DECLARE_KERNEL_CLASS(DspDoubleToIntGeneric, DspDoubleToInt, DSP_SAMPLE_TO_INT_OPS, double)
DSP_DECLARE_KERNEL_CLASS(DspFloatAccumulatorGeneric, DspFloatAccumulator, DSP_ACCUMULATOR_OPS, float)
DSP_DECLARE_KERNEL_CLASS(DspDoubleAccumulatorGeneric, DspDoubleAccumulator, DSP_ACCUMULATOR_OPS, double)
DSP_DECLARE_KERNEL_CLASS(DspFloatScalerGeneric, DspFloatScaler, DSP_SCALER_OPS, float)
DSP_DECLARE_KERNEL_CLASS(DspDoubleScalerGeneric, DspDoubleScaler, DSP_SCALER_OPS, double)
DSP_DECLARE_KERNEL_CLASS(DspFloatUtilityGeneric, DspFloatUtility, DSP_UTILITY_OPS, float)
DSP_DECLARE_KERNEL_CLASS(DspDoubleUtilityGeneric, DspDoubleUtility, DSP_UTILITY_OPS, double)

class DspRampDistributorGeneric : public DspRampDistributor {
public:
    DspRampDistributorGeneric();
    ~DspRampDistributorGeneric() override;
    DSP_DISTRIBUTOR_OPS(DSP_DECLARE_OVERRIDE, float)
};

class DspRampDistributorDoubleGeneric : public DspRampDistributorDouble {
public:
    DspRampDistributorDoubleGeneric();
    ~DspRampDistributorDoubleGeneric() override;
    DSP_DISTRIBUTOR_OPS(DSP_DECLARE_OVERRIDE, double)
};
