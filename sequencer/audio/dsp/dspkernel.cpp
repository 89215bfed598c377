/*
 * Assembles kernel classes into complete converter, buffer and mix sets and picks the set that
 * suits a processor level. The three implementation templates embed one kernel object per
 * interface and forward each operation to it, so one set may combine kernels of different
 * instruction sets. The factories map a level to such a set; without an argument they ask
 * getCpuLevel. The entry objects run that factory once in their constructor, and their base class
 * deletes the set.
 */
#include "sequencer/audio/dsp/dspkernel.h"

#include "sequencer/audio/dsp/dspkernelsavx2.h"

// These destructors are virtual, so a set may be deleted through its group or complete interface.
// The leaf interfaces below them have protected, non-virtual destructors and do not allow it.
DspFloatConverter::~DspFloatConverter() = default;
DspDoubleConverter::~DspDoubleConverter() = default;
DspFloatBufferOps::~DspFloatBufferOps() = default;
DspDoubleBufferOps::~DspDoubleBufferOps() = default;
DspConverterImpl::~DspConverterImpl() = default;
DspBufferImpl::~DspBufferImpl() = default;
DspMixImpl::~DspMixImpl() = default;

namespace {

// Every operation of an implementation hands its arguments unchanged to the kernel object
// embedded for that interface and returns its result.
#define DSP_FORWARD(ret, name, params, args, member)                                                         \
    ret name params override {                                                                               \
        return member.name args;                                                                             \
    }
// The operation tables call their X macro with exactly four arguments and have no place for a
// member name. Each of these wrappers therefore fixes one member, so that a whole table can be
// expanded for it.
#define DSP_FORWARD_INT_TO_FLOAT(r, n, p, a) DSP_FORWARD(r, n, p, a, intToFloat_)
#define DSP_FORWARD_FLOAT_IEEE(r, n, p, a) DSP_FORWARD(r, n, p, a, floatIeee_)
#define DSP_FORWARD_FLOAT_TO_INT(r, n, p, a) DSP_FORWARD(r, n, p, a, floatToInt_)
#define DSP_FORWARD_INT_TO_DOUBLE(r, n, p, a) DSP_FORWARD(r, n, p, a, intToDouble_)
#define DSP_FORWARD_DOUBLE_IEEE(r, n, p, a) DSP_FORWARD(r, n, p, a, doubleIeee_)
#define DSP_FORWARD_DOUBLE_TO_INT(r, n, p, a) DSP_FORWARD(r, n, p, a, doubleToInt_)
#define DSP_FORWARD_FLOAT_ACCUMULATOR(r, n, p, a) DSP_FORWARD(r, n, p, a, floatAccumulator_)
#define DSP_FORWARD_DOUBLE_ACCUMULATOR(r, n, p, a) DSP_FORWARD(r, n, p, a, doubleAccumulator_)
#define DSP_FORWARD_FLOAT_SCALER(r, n, p, a) DSP_FORWARD(r, n, p, a, floatScaler_)
#define DSP_FORWARD_DOUBLE_SCALER(r, n, p, a) DSP_FORWARD(r, n, p, a, doubleScaler_)
#define DSP_FORWARD_FLOAT_UTILITY(r, n, p, a) DSP_FORWARD(r, n, p, a, floatUtility_)
#define DSP_FORWARD_DOUBLE_UTILITY(r, n, p, a) DSP_FORWARD(r, n, p, a, doubleUtility_)
#define DSP_FORWARD_FLOAT_DISTRIBUTOR(r, n, p, a) DSP_FORWARD(r, n, p, a, floatDistributor_)
#define DSP_FORWARD_DOUBLE_DISTRIBUTOR(r, n, p, a) DSP_FORWARD(r, n, p, a, doubleDistributor_)

// The parameters are not in the order of the base classes, but a mix-up does not compile:
// floatIeee_ must offer toFloat32LE for float pointers, floatToInt_ must offer toInt8, and so on.
// Level is only the number that kernelLevel reports; it plays no part in the selection.
template <class FloatIeee, class FloatToInt, class IntToFloat, class DoubleIeee, class DoubleToInt,
          class IntToDouble, int32 Level>
class ConverterImplementation final : public DspConverterImpl {
public:
    DSP_INT_TO_SAMPLE_OPS(DSP_FORWARD_INT_TO_FLOAT, float)
    DSP_SAMPLE_IEEE_OPS(DSP_FORWARD_FLOAT_IEEE, float)
    DSP_SAMPLE_TO_INT_OPS(DSP_FORWARD_FLOAT_TO_INT, float)
    DSP_INT_TO_SAMPLE_OPS(DSP_FORWARD_INT_TO_DOUBLE, double)
    DSP_SAMPLE_IEEE_OPS(DSP_FORWARD_DOUBLE_IEEE, double)
    DSP_SAMPLE_TO_INT_OPS(DSP_FORWARD_DOUBLE_TO_INT, double)
    int32 kernelLevel() override { return Level; }

private:
    FloatIeee floatIeee_;
    FloatToInt floatToInt_;
    IntToFloat intToFloat_;
    DoubleIeee doubleIeee_;
    DoubleToInt doubleToInt_;
    IntToDouble intToDouble_;
};

// Parameters come in float and double pairs per interface, which lets a set pair an SSE float
// kernel with a generic double one.
template <class FloatAccumulator, class DoubleAccumulator, class FloatScaler, class DoubleScaler,
          class FloatUtility, class DoubleUtility, int32 Level>
class BufferImplementation final : public DspBufferImpl {
public:
    DSP_ACCUMULATOR_OPS(DSP_FORWARD_FLOAT_ACCUMULATOR, float)
    DSP_SCALER_OPS(DSP_FORWARD_FLOAT_SCALER, float)
    DSP_UTILITY_OPS(DSP_FORWARD_FLOAT_UTILITY, float)
    DSP_ACCUMULATOR_OPS(DSP_FORWARD_DOUBLE_ACCUMULATOR, double)
    DSP_SCALER_OPS(DSP_FORWARD_DOUBLE_SCALER, double)
    DSP_UTILITY_OPS(DSP_FORWARD_DOUBLE_UTILITY, double)
    int32 kernelLevel() override { return Level; }

private:
    FloatAccumulator floatAccumulator_;
    DoubleAccumulator doubleAccumulator_;
    FloatScaler floatScaler_;
    DoubleScaler doubleScaler_;
    FloatUtility floatUtility_;
    DoubleUtility doubleUtility_;
};

template <class FloatDistributor, class DoubleDistributor, int32 Level>
class MixImplementation final : public DspMixImpl {
public:
    DSP_DISTRIBUTOR_OPS(DSP_FORWARD_FLOAT_DISTRIBUTOR, float)
    DSP_DISTRIBUTOR_OPS(DSP_FORWARD_DOUBLE_DISTRIBUTOR, double)
    int32 kernelLevel() override { return Level; }

private:
    FloatDistributor floatDistributor_;
    DoubleDistributor doubleDistributor_;
};

using DspConverterImplGeneric =
    ConverterImplementation<DspFloatIeeeGeneric, DspFloatToIntGeneric, DspIntToFloatGeneric,
                            DspDoubleIeeeGeneric, DspDoubleToIntGeneric, DspIntToDoubleGeneric, 4>;
using DspConverterKernelSse =
    ConverterImplementation<DspConvertFloatSamplesSse, DspConvertFloatToIntSse, DspConvertIntToFloatSse,
                            DspDoubleIeeeGeneric, DspDoubleToIntGeneric, DspIntToDoubleGeneric, 4>;
using DspConverterImplAvx2 =
    ConverterImplementation<DspFloatIeeeAvx2, DspFloatToIntAvx2, DspIntToFloatAvx2, DspDoubleIeeeGeneric,
                            DspDoubleToIntAvx2, DspIntToDoubleAvx2, 9>;

using DspBufferImplGeneric =
    BufferImplementation<DspFloatAccumulatorGeneric, DspDoubleAccumulatorGeneric, DspFloatScalerGeneric,
                         DspDoubleScalerGeneric, DspFloatUtilityGeneric, DspDoubleUtilityGeneric, 4>;
using DspBufferKernelSse =
    BufferImplementation<DspAccumulateFloatSse, DspDoubleAccumulatorGeneric, DspCopyFloatSse,
                         DspDoubleScalerGeneric, DspBufferUtilityFloatSse, DspDoubleUtilityGeneric, 4>;
using DspBufferKernelSse3 =
    BufferImplementation<DspAccumulateFloatSse, DspAccumulateDoubleSse3, DspCopyFloatSse3, DspCopyDoubleSse3,
                         DspBufferUtilityFloatSse3, DspBufferUtilityDoubleSse3, 4>;
using DspBufferImplAvx2 =
    BufferImplementation<DspFloatAccumulatorAvx2, DspDoubleAccumulatorAvx2, DspFloatScalerAvx2,
                         DspDoubleScalerAvx2, DspFloatUtilityAvx2, DspDoubleUtilityAvx2, 9>;

using DspMixImplGeneric = MixImplementation<DspRampDistributorGeneric, DspRampDistributorDoubleGeneric, 4>;
using DspMixKernelSse = MixImplementation<DspDistributeFloatSse, DspRampDistributorDoubleGeneric, 4>;
using DspMixImplAvx2 = MixImplementation<DspRampDistributorAvx2, DspDistributeDoubleAvx2, 9>;

} // namespace

// Levels without an implementation of their own (3, 5, 6, above 9) take the next lower one.
DspConverterImpl* createConverterKernel(DspCpuLevel level) {
    // Levels 9 and up get AVX2, 4 to 8 get SSE and 0 to 3 the generic set. The level is not
    // compared with the processor, so a caller that names one must ask isCpuLevelSupported first;
    // AVX2 code on a processor without it ends in an illegal-instruction fault.
    if (level >= kDspLevelAvx2) return new DspConverterImplAvx2;
    if (level >= kDspLevelSse3) return new DspConverterKernelSse;
    return new DspConverterImplGeneric;
}

DspBufferImpl* createBufferKernel(DspCpuLevel level) {
    if (level >= kDspLevelAvx2) return new DspBufferImplAvx2;
    if (level >= kDspLevelSse3) return new DspBufferKernelSse3;
    // Only levels 2 and 3 arrive here, so this set must not contain an SSE3 kernel; its double
    // kernels are the generic ones.
    if (level >= kDspLevelSse) return new DspBufferKernelSse;
    return new DspBufferImplGeneric;
}

DspMixImpl* createMixKernel(DspCpuLevel level) {
    if (level >= kDspLevelAvx2) return new DspMixImplAvx2;
    // One SSE set covers levels 2 to 8, as there is no separate SSE3 set for mixing. Level 1 falls
    // through to the generic one.
    if (level >= kDspLevelSse) return new DspMixKernelSse;
    return new DspMixImplGeneric;
}

DspConverterImpl* createConverterKernel() {
    // The level is read at each call, so setForcedCpuLevel affects sets built later and leaves
    // existing ones as they are.
    return createConverterKernel(getCpuLevel());
}
DspBufferImpl* createBufferKernel() {
    return createBufferKernel(getCpuLevel());
}
DspMixImpl* createMixKernel() {
    return createMixKernel(getCpuLevel());
}

// Calls the free factory, not createImplementation: while the base class is being constructed,
// that virtual function is still pure there.
DspConverterKernel::DspConverterKernel() : DspKernelPtr(createConverterKernel()) {}
DspConverterKernel::~DspConverterKernel() = default;
// Returns a further set and leaves the member implementation alone; the caller must delete the
// result.
DspConverterImpl* DspConverterKernel::createImplementation() {
    return createConverterKernel();
}

DspBufferKernel::DspBufferKernel() : DspKernelPtr(createBufferKernel()) {}
DspBufferKernel::~DspBufferKernel() = default;
DspBufferImpl* DspBufferKernel::createImplementation() {
    return createBufferKernel();
}

DspMixKernel::DspMixKernel() : DspKernelPtr(createMixKernel()) {}
DspMixKernel::~DspMixKernel() = default;
DspMixImpl* DspMixKernel::createImplementation() {
    return createMixKernel();
}
