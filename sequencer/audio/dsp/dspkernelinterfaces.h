// The DSP kernel interfaces: sample-format conversion, buffer operations and gain-ramped
// distribution, each in a float and a double twin with the same operations in the same order.
//
// The interfaces carry no data. Kernel objects live inside the implementation of a kernel set
// (see dspkernel.h) and are owned by it; nobody creates or deletes them on their own. Every
// operation may run on any thread, the realtime audio thread included: kernels keep no
// state, never allocate, lock, block or throw, and check no arguments. Counts are signed
// 32-bit and a count of 0 or below touches nothing. Gains are single precision in both twins;
// a gain counts as unity only when it equals 1.0 exactly.
//
// The operation lists below are written once as X-macro tables (return type, name, parameter
// list, argument list) so that the interfaces, the kernel classes and the forwarding in the
// kernel-set implementations cannot drift apart. Within each list the order is the slot order.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// Integer file data to engine samples (no results).
#define DSP_INT_TO_SAMPLE_OPS(X, S)                                                                          \
    X(void, fromInt8, (const void* src, S* dst, int32 count, float gain), (src, dst, count, gain))           \
    X(void, deinterleaveFromInt8,                                                                            \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))                                                               \
    X(void, fromUInt8, (const void* src, S* dst, int32 count, float gain), (src, dst, count, gain))          \
    X(void, deinterleaveFromUInt8,                                                                           \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))                                                               \
    X(void, fromInt16LE, (const void* src, S* dst, int32 count, float gain), (src, dst, count, gain))        \
    X(void, deinterleaveFromInt16LE,                                                                         \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))                                                               \
    X(void, fromInt16BE, (const void* src, S* dst, int32 count, float gain), (src, dst, count, gain))        \
    X(void, deinterleaveFromInt16BE,                                                                         \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))                                                               \
    X(void, fromInt24LE, (const void* src, S* dst, int32 count, float gain), (src, dst, count, gain))        \
    X(void, deinterleaveFromInt24LE,                                                                         \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))                                                               \
    X(void, fromInt24BE, (const void* src, S* dst, int32 count, float gain), (src, dst, count, gain))        \
    X(void, deinterleaveFromInt24BE,                                                                         \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))                                                               \
    X(void, fromInt32LE, (const void* src, S* dst, int32 count, float gain, int32 shift),                    \
      (src, dst, count, gain, shift))                                                                        \
    X(void, deinterleaveFromInt32LE,                                                                         \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))                                                               \
    X(void, fromInt32BE, (const void* src, S* dst, int32 count, float gain, int32 shift),                    \
      (src, dst, count, gain, shift))                                                                        \
    X(void, deinterleaveFromInt32BE,                                                                         \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))

// 32-bit IEEE float file data to and from engine samples; the float results are peaks.
#define DSP_SAMPLE_IEEE_OPS(X, S)                                                                            \
    X(void, fromFloat32LE, (const void* src, S* dst, int32 count, float gain), (src, dst, count, gain))      \
    X(void, deinterleaveFromFloat32LE,                                                                       \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))                                                               \
    X(void, fromFloat32BE, (const void* src, S* dst, int32 count, float gain), (src, dst, count, gain))      \
    X(void, deinterleaveFromFloat32BE,                                                                       \
      (const void* src, S* dstL, S* dstR, int32 frames, float gainL, float gainR),                           \
      (src, dstL, dstR, frames, gainL, gainR))                                                               \
    X(float, toFloat32LE, (const S* src, void* dst, int32 count, float gain, bool clear),                    \
      (src, dst, count, gain, clear))                                                                        \
    X(float, toFloat32BE, (const S* src, void* dst, int32 count, float gain, bool clear),                    \
      (src, dst, count, gain, clear))                                                                        \
    X(float, mixToFloat32LE,                                                                                 \
      (const S* srcA, const S* srcB, void* dstA, void* dstB, int32 count, float gainA, float gainB),         \
      (srcA, srcB, dstA, dstB, count, gainA, gainB))                                                         \
    X(float, mixToFloat32BE,                                                                                 \
      (const S* srcA, const S* srcB, void* dstA, void* dstB, int32 count, float gainA, float gainB),         \
      (srcA, srcB, dstA, dstB, count, gainA, gainB))                                                         \
    X(void, interleaveToFloat32LE,                                                                           \
      (const S* srcL, const S* srcR, void* dst, int32 frames, float gainL, float gainR),                     \
      (srcL, srcR, dst, frames, gainL, gainR))                                                               \
    X(void, interleaveToFloat32BE,                                                                           \
      (const S* srcL, const S* srcR, void* dst, int32 frames, float gainL, float gainR),                     \
      (srcL, srcR, dst, frames, gainL, gainR))                                                               \
    X(float, sumToFloat32LE,                                                                                 \
      (const S* srcA, const S* srcB, void* dst, int32 count, float gainA, float gainB),                      \
      (srcA, srcB, dst, count, gainA, gainB))                                                                \
    X(float, sumToFloat32BE,                                                                                 \
      (const S* srcA, const S* srcB, void* dst, int32 count, float gainA, float gainB),                      \
      (srcA, srcB, dst, count, gainA, gainB))                                                                \
    X(float, scaleToFloat32LE, (const S* src, void* dst, int32 count, float gain), (src, dst, count, gain))  \
    X(float, scaleToFloat32BE, (const S* src, void* dst, int32 count, float gain), (src, dst, count, gain))

// Parameter list shared by the eight mixTo... entries of DSP_SAMPLE_TO_INT_OPS: two sources, two
// destinations, one count for all of them and one gain per source. It takes the sample type S, so
// the same table serves both twins; with S = float the first parameter becomes const float* srcA,
// with S = double const double* srcA. The outer parentheses belong to the list: they keep its
// commas from splitting it into several arguments of X. The mixToFloat32 entries of
// DSP_SAMPLE_IEEE_OPS spell out the same list themselves, so a change here does not reach them.
#define DSP_MIX_TO_INT_PARAMS(S)                                                                             \
    (const S* srcA, const S* srcB, void* dstA, void* dstB, int32 count, float gainA, float gainB)
// The names of DSP_MIX_TO_INT_PARAMS as a call list, which the forwarding places directly behind
// the kernel's function name. It needs no S because it holds names only. Keep the order equal to
// the parameter list: srcA and srcB have the same type, as have dstA and dstB and the two gains,
// so a swapped pair would still compile and would silently exchange the signals or their gains.
#define DSP_MIX_TO_INT_ARGS (srcA, srcB, dstA, dstB, count, gainA, gainB)
// Parameter list of the six interleaveTo... entries of DSP_SAMPLE_TO_INT_OPS. Two channel sources
// go into one destination, and the length counts frames, not samples, so dst needs room for two
// samples per frame: 512 frames of 24-bit data take 512 x 2 x 3 = 3072 bytes. These entries return
// void, so a caller that needs a peak has to get it in another way. The table has no 32-bit
// integer entry of this shape, and the interleaveToFloat32 entries of DSP_SAMPLE_IEEE_OPS write
// the same list out on their own.
#define DSP_INTERLEAVE_PARAMS(S)                                                                             \
    (const S* srcL, const S* srcR, void* dst, int32 frames, float gainL, float gainR)
// Call list that matches DSP_INTERLEAVE_PARAMS name by name. A parameter added or renamed there
// must be changed here as well, or the forwarding in the kernel sets stops compiling. An exchange
// of srcL with srcR, or of gainL with gainR, is not caught by the compiler, because each pair has
// one type.
#define DSP_INTERLEAVE_ARGS (srcL, srcR, dst, frames, gainL, gainR)

// Engine samples to integer file data; the float results are peaks in full-scale units.
#define DSP_SAMPLE_TO_INT_OPS(X, S)                                                                          \
    X(float, toInt8, (const S* src, void* dst, int32 count, float gain), (src, dst, count, gain))            \
    X(float, mixToInt8, DSP_MIX_TO_INT_PARAMS(S), DSP_MIX_TO_INT_ARGS)                                       \
    X(float, toUInt8, (const S* src, void* dst, int32 count, float gain), (src, dst, count, gain))           \
    X(float, mixToUInt8, DSP_MIX_TO_INT_PARAMS(S), DSP_MIX_TO_INT_ARGS)                                      \
    X(float, toInt16LE, (const S* src, void* dst, int32 count, float gain, bool clear),                      \
      (src, dst, count, gain, clear))                                                                        \
    X(float, toInt16BE, (const S* src, void* dst, int32 count, float gain, bool clear),                      \
      (src, dst, count, gain, clear))                                                                        \
    X(float, mixToInt16LE, DSP_MIX_TO_INT_PARAMS(S), DSP_MIX_TO_INT_ARGS)                                    \
    X(float, mixToInt16BE, DSP_MIX_TO_INT_PARAMS(S), DSP_MIX_TO_INT_ARGS)                                    \
    X(float, toInt24LE, (const S* src, void* dst, int32 count, float gain, bool clear),                      \
      (src, dst, count, gain, clear))                                                                        \
    X(float, toInt24BE, (const S* src, void* dst, int32 count, float gain, bool clear),                      \
      (src, dst, count, gain, clear))                                                                        \
    X(float, mixToInt24LE, DSP_MIX_TO_INT_PARAMS(S), DSP_MIX_TO_INT_ARGS)                                    \
    X(float, mixToInt24BE, DSP_MIX_TO_INT_PARAMS(S), DSP_MIX_TO_INT_ARGS)                                    \
    X(float, toInt32LE, (const S* src, void* dst, int32 count, float gain, bool clear, int32 shift),         \
      (src, dst, count, gain, clear, shift))                                                                 \
    X(float, toInt32BE, (const S* src, void* dst, int32 count, float gain, bool clear, int32 shift),         \
      (src, dst, count, gain, clear, shift))                                                                 \
    X(float, mixToInt32LE, DSP_MIX_TO_INT_PARAMS(S), DSP_MIX_TO_INT_ARGS)                                    \
    X(float, mixToInt32BE, DSP_MIX_TO_INT_PARAMS(S), DSP_MIX_TO_INT_ARGS)                                    \
    X(void, interleaveToInt8, DSP_INTERLEAVE_PARAMS(S), DSP_INTERLEAVE_ARGS)                                 \
    X(void, interleaveToUInt8, DSP_INTERLEAVE_PARAMS(S), DSP_INTERLEAVE_ARGS)                                \
    X(void, interleaveToInt16LE, DSP_INTERLEAVE_PARAMS(S), DSP_INTERLEAVE_ARGS)                              \
    X(void, interleaveToInt16BE, DSP_INTERLEAVE_PARAMS(S), DSP_INTERLEAVE_ARGS)                              \
    X(void, interleaveToInt24LE, DSP_INTERLEAVE_PARAMS(S), DSP_INTERLEAVE_ARGS)                              \
    X(void, interleaveToInt24BE, DSP_INTERLEAVE_PARAMS(S), DSP_INTERLEAVE_ARGS)

// dst += src x gain, singly, into many destinations or from a sum of sources. Always true.
#define DSP_ACCUMULATOR_OPS(X, S)                                                                            \
    X(bool, accumulate, (int32 count, const S* src, S* dst, float gain), (count, src, dst, gain))            \
    X(bool, accumulateToMany, (int32 count, const S* src, S* const* dsts, int32 dstCount, float gain),       \
      (count, src, dsts, dstCount, gain))                                                                    \
    X(bool, accumulateSum, (int32 count, const S* const* srcs, S* dst, int32 srcCount, float gain),          \
      (count, srcs, dst, srcCount, gain))                                                                    \
    X(bool, accumulateUnaligned, (int32 count, const S* src, S* dst, float gain), (count, src, dst, gain))   \
    X(bool, accumulateSumUnaligned, (int32 count, const S* const* srcs, S* dst, int32 srcCount, float gain), \
      (count, srcs, dst, srcCount, gain))

// dst = src x gain, singly, into many destinations or from a sum of sources. Always true.
#define DSP_SCALER_OPS(X, S)                                                                                 \
    X(bool, scale, (int32 count, const S* src, S* dst, float gain), (count, src, dst, gain))                 \
    X(bool, scaleToMany, (int32 count, const S* src, S* const* dsts, int32 dstCount, float gain),            \
      (count, src, dsts, dstCount, gain))                                                                    \
    X(bool, scaleSum, (int32 count, const S* const* srcs, S* dst, int32 srcCount, float gain),               \
      (count, srcs, dst, srcCount, gain))                                                                    \
    X(bool, scaleUnaligned, (int32 count, const S* src, S* dst, float gain), (count, src, dst, gain))        \
    X(bool, scaleSumUnaligned, (int32 count, const S* const* srcs, S* dst, int32 srcCount, float gain),      \
      (count, srcs, dst, srcCount, gain))

// Peak-measuring copy, ring delay, alternating fill and add, threshold test.
#define DSP_UTILITY_OPS(X, S)                                                                                \
    X(bool, scaleWithPeak, (int32 count, const S* src, S* dst, S* peak, float gain),                         \
      (count, src, dst, peak, gain))                                                                         \
    X(bool, delayThroughRing,                                                                                \
      (int32 count, const S* src, S* dst, S* ring, int32 ringSize, int32 writePos, int32 readPos),           \
      (count, src, dst, ring, ringSize, writePos, readPos))                                                  \
    X(bool, fillAlternating, (int32 count, S * buf, S value), (count, buf, value))                           \
    X(bool, addAlternating, (int32 count, S * buf, S value), (count, buf, value))                            \
    X(bool, exceedsThreshold, (int32 count, const S* buf, float threshold), (count, buf, threshold))

// One source to many outputs with per-output gain ramps. Always 1.
#define DSP_DISTRIBUTOR_OPS(X, S)                                                                            \
    X(int32, distribute,                                                                                     \
      (int32 frames, int32 rampFrames, const S* source, S* const* outputs, const float* gains,               \
       const float* increments, int32 outputCount),                                                          \
      (frames, rampFrames, source, outputs, gains, increments, outputCount))                                 \
    X(int32, distributeAndScale,                                                                             \
      (int32 frames, int32 rampFrames, const S* source, S* destination, S* const* outputs,                   \
       const float* gains, const float* increments, int32 outputCount, float destinationGain,                \
       float destinationIncrement),                                                                          \
      (frames, rampFrames, source, destination, outputs, gains, increments, outputCount, destinationGain,    \
       destinationIncrement))                                                                                \
    X(int32, distributeAndCopy,                                                                              \
      (int32 frames, int32 rampFrames, const S* source, S* destination, S* const* outputs,                   \
       const float* gains, const float* increments, int32 outputCount, S* peak),                             \
      (frames, rampFrames, source, destination, outputs, gains, increments, outputCount, peak))

// Turns one table entry into a pure virtual function. For S = float, the entry fromInt8 becomes
// virtual void fromInt8(const void* src, float* dst, int32 count, float gain) = 0. The argument
// list is unused here but must stay in the signature, since the tables pass four arguments to
// every X. A new entry leaves each kernel class abstract until it implements the operation, and an
// entry inserted in the middle moves the slots behind it, so all code using these interfaces must
// be rebuilt together.
#define DSP_DECLARE_PURE(ret, name, params, args) virtual ret name params = 0;
// The counterpart of DSP_DECLARE_PURE for a concrete class: expanding the same table with the same
// S declares the full set of overrides. The keyword override makes the compiler reject any entry
// that no longer matches the interface, for example when a class derived from a float interface
// expands its table with double. It only declares, so each function still needs a definition of
// its own; a missing one shows up when linking.
#define DSP_DECLARE_OVERRIDE(ret, name, params, args) ret name params override;

// Leaf interfaces. The conversion and buffer interfaces have no destructor of their own: their
// objects are destroyed only with the kernel-set implementation that embeds them.
#define DSP_DECLARE_LEAF_INTERFACE(Name, OPS, S)                                                             \
    class Name {                                                                                             \
    public:                                                                                                  \
        OPS(DSP_DECLARE_PURE, S)                                                                             \
    protected:                                                                                               \
        ~Name() = default;                                                                                   \
    };

// Twelve interfaces come from six tables, each expanded once for float and once for double. The
// table is passed by name and receives DSP_DECLARE_PURE as its X, so the macro can stamp out an
// interface without knowing its operations. Both twins use the same function names and differ only
// in the sample pointer types. A class that inherits both, such as DspConverterImpl, therefore
// cannot be asked for fromInt8 by its plain name, because the lookup finds it in two bases;
// accessors such as intToFloat() select one base first.
DSP_DECLARE_LEAF_INTERFACE(DspIntToFloat, DSP_INT_TO_SAMPLE_OPS, float)
DSP_DECLARE_LEAF_INTERFACE(DspIntToDouble, DSP_INT_TO_SAMPLE_OPS, double)
DSP_DECLARE_LEAF_INTERFACE(DspFloatIeee, DSP_SAMPLE_IEEE_OPS, float)
DSP_DECLARE_LEAF_INTERFACE(DspDoubleIeee, DSP_SAMPLE_IEEE_OPS, double)
DSP_DECLARE_LEAF_INTERFACE(DspFloatToInt, DSP_SAMPLE_TO_INT_OPS, float)
DSP_DECLARE_LEAF_INTERFACE(DspDoubleToInt, DSP_SAMPLE_TO_INT_OPS, double)
DSP_DECLARE_LEAF_INTERFACE(DspFloatAccumulator, DSP_ACCUMULATOR_OPS, float)
DSP_DECLARE_LEAF_INTERFACE(DspDoubleAccumulator, DSP_ACCUMULATOR_OPS, double)
DSP_DECLARE_LEAF_INTERFACE(DspFloatScaler, DSP_SCALER_OPS, float)
DSP_DECLARE_LEAF_INTERFACE(DspDoubleScaler, DSP_SCALER_OPS, double)
DSP_DECLARE_LEAF_INTERFACE(DspFloatUtility, DSP_UTILITY_OPS, float)
DSP_DECLARE_LEAF_INTERFACE(DspDoubleUtility, DSP_UTILITY_OPS, double)

// The two distributor interfaces double as the group interfaces of the mix set and therefore
// carry the virtual destructor as their first slot.
class DspRampDistributor {
public:
    // Public and virtual, unlike the destructors that DSP_DECLARE_LEAF_INTERFACE generates, so a
    // mix set may be deleted through this interface and the most derived destructor still runs.
    // That is why this class is written out instead of being produced by the macro. Keep the
    // declaration ahead of the operations: moving it behind them would shift the slot of every
    // distribute function.
    virtual ~DspRampDistributor();
    // Adds distribute, distributeAndScale and distributeAndCopy, in this order. The arrays gains
    // and increments are parallel to outputs, with outputCount entries each. Both are const and
    // the destination's gain is passed by value, so no call hands a new gain back; a caller that
    // continues a ramp into the next block has to keep track of the gains itself. The second
    // operation takes a gain and an increment for its destination, whereas the third takes neither
    // and has a peak pointer instead.
    DSP_DISTRIBUTOR_OPS(DSP_DECLARE_PURE, float)
};

// Double twin of DspRampDistributor, written out by hand for the same reason. The two classes
// share only the operation table: a new operation belongs in DSP_DISTRIBUTOR_OPS, where it reaches
// both, while anything added directly to one class body has to be repeated in the other.
class DspRampDistributorDouble {
public:
    // DspMixImpl inherits from both distributor classes, and its destructor overrides this one as
    // well as the float one. Deleting a mix set through either base therefore destroys the whole
    // object, including the two kernel objects embedded in it.
    virtual ~DspRampDistributorDouble();
    // Only the sample pointers change to double here, among them the peak of distributeAndCopy;
    // gains and increments stay float, so a caller can use the same gain arrays for both twins.
    // The three names also exist in the float class, so a call through DspMixImpl must first
    // choose floatDistributor() or doubleDistributor().
    DSP_DISTRIBUTOR_OPS(DSP_DECLARE_PURE, double)
};

// Shared by the three kernel sets: 9 for the AVX2 implementations, 4 for every other one.
class DspKernelInfo {
public:
    // Tells which family of kernels was built, not which level was asked for. With getCpuLevel at
    // 8 the converter factory builds the SSE set and this returns 4; at level 0 it builds the
    // generic set and this returns 4 as well. Do not compare the result with the processor level
    // for equality; it can only tell the AVX2 sets from the others. It is not part of any
    // operation table, so each implementation template defines it separately from its own Level
    // argument.
    virtual int32 kernelLevel() = 0;

protected:
    // Protected and non-virtual, so code that holds only a DspKernelInfo pointer can ask for the
    // level but cannot delete the set; such a delete does not compile. Ownership goes through the
    // complete interfaces, whose destructors are virtual. If this one were made public without
    // being virtual, a delete through it would be undefined behaviour.
    ~DspKernelInfo() = default;
};
