// The three DSP kernel sets and their entry objects.
//
// An owner embeds a `DspConverterKernel`, `DspBufferKernel` or `DspMixKernel` by value; the
// entry object builds, in its constructor, the implementation that suits the processor level
// (getCpuLevel, dspcpuinfo.h) and deletes it in its destructor. The owner then calls the
// kernels through `implementation` (or operator->), naming the leaf interface through the
// accessors of the complete interface, for example kernel->floatToInt().toInt24LE(...).
// Entry objects may be built on any thread but never on the audio thread (they allocate);
// their kernels may be called from any thread at once as long as the calls write different
// buffers.
//
// The implementations live one source file per instruction set: generic, SSE, SSE3 and AVX2
// (dspkernelsgeneric.cpp, dspkernelssse.cpp, dspkernelssse3.cpp, dspkernelsavx2.cpp).
#pragma once

#include "sequencer/audio/dsp/dspcpuinfo.h"
#include "sequencer/audio/dsp/dspkernelinterfaces.h"

// Group interfaces.
class DspFloatConverter : public DspIntToFloat, public DspFloatIeee, public DspFloatToInt {
public:
    virtual ~DspFloatConverter();
};

class DspDoubleConverter : public DspIntToDouble, public DspDoubleIeee, public DspDoubleToInt {
public:
    virtual ~DspDoubleConverter();
};

class DspFloatBufferOps : public DspFloatAccumulator, public DspFloatScaler, public DspFloatUtility {
public:
    virtual ~DspFloatBufferOps();
};

class DspDoubleBufferOps : public DspDoubleAccumulator, public DspDoubleScaler, public DspDoubleUtility {
public:
    virtual ~DspDoubleBufferOps();
};

// Complete interfaces, one per set.
class DspConverterImpl : public DspFloatConverter, public DspDoubleConverter, public DspKernelInfo {
public:
    ~DspConverterImpl() override;

    DspIntToFloat& intToFloat() { return *this; }
    DspFloatIeee& floatIeee() { return *this; }
    DspFloatToInt& floatToInt() { return *this; }
    DspIntToDouble& intToDouble() { return *this; }
    DspDoubleIeee& doubleIeee() { return *this; }
    DspDoubleToInt& doubleToInt() { return *this; }
};

class DspBufferImpl : public DspFloatBufferOps, public DspDoubleBufferOps, public DspKernelInfo {
public:
    ~DspBufferImpl() override;

    DspFloatAccumulator& floatAccumulator() { return *this; }
    DspFloatScaler& floatScaler() { return *this; }
    DspFloatUtility& floatUtility() { return *this; }
    DspDoubleAccumulator& doubleAccumulator() { return *this; }
    DspDoubleScaler& doubleScaler() { return *this; }
    DspDoubleUtility& doubleUtility() { return *this; }
};

class DspMixImpl : public DspRampDistributor, public DspRampDistributorDouble, public DspKernelInfo {
public:
    ~DspMixImpl() override;

    DspRampDistributor& floatDistributor() { return *this; }
    DspRampDistributorDouble& doubleDistributor() { return *this; }
};

// Factories: a new implementation for the current processor level, or for `level`. A level
// without an implementation of its own gets the one of the next lower level. The caller owns
// the result.
DspConverterImpl* createConverterKernel();
DspConverterImpl* createConverterKernel(DspCpuLevel level);
DspBufferImpl* createBufferKernel();
DspBufferImpl* createBufferKernel(DspCpuLevel level);
DspMixImpl* createMixKernel();
DspMixImpl* createMixKernel(DspCpuLevel level);

// Owning holder of one implementation.
template <class Impl> class DspKernelPtr {
public:
    explicit DspKernelPtr(Impl* impl) : implementation(impl) {}
    virtual ~DspKernelPtr() {
        delete implementation;
        implementation = nullptr;
    }
    DspKernelPtr(const DspKernelPtr&) = delete;
    DspKernelPtr& operator=(const DspKernelPtr&) = delete;

    virtual Impl* createImplementation() = 0;

    Impl* operator->() const { return implementation; }

    Impl* implementation;
};

class DspConverterKernel : public DspKernelPtr<DspConverterImpl> {
public:
    DspConverterKernel();
    ~DspConverterKernel() override;
    DspConverterImpl* createImplementation() override;
};

class DspBufferKernel : public DspKernelPtr<DspBufferImpl> {
public:
    DspBufferKernel();
    ~DspBufferKernel() override;
    DspBufferImpl* createImplementation() override;
};

class DspMixKernel : public DspKernelPtr<DspMixImpl> {
public:
    DspMixKernel();
    ~DspMixKernel() override;
    DspMixImpl* createImplementation() override;
};
