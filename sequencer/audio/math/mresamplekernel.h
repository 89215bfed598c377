// Resampling kernels: read audio at a fractional position between samples. A kernel takes a run of
// consecutive input samples (its taps) and a fraction in [0, 1) and gives the interpolated value,
// or walks a whole block through the input at a rate. Seven kinds by type number (0 hold, 1 linear,
// 2 quadratic, 3 and 4 cubic, 5 windowed sinc, 6 quintic), each in float and in double; fraction
// and rate are floats in both.
//
// The kernels are stateless shared objects kept in one table of seven per precision, filled by
// `MResampleKernelTable` (the mixer's audio channels make the float table at start-up). They run
// on the audio thread: evaluations and block calls allocate nothing, lock nothing and wait for
// nothing, and any number of threads may use one kernel at once.
#pragma once

#include "sequencer/base/objects/ftypes.h"

template <class T> class MResampleKernel {
public:
    // The type numbers of the kinds.
    enum Type : int32 {
        kHold = 0,
        kLinear = 1,
        kQuadratic = 2,
        kCubic = 3,
        kCubicB = 4,
        kSinc = 5,
        kQuintic = 6,
    };
    static constexpr int32 kTypeCount = 7;

    virtual ~MResampleKernel() = default;
    // False for every kind.
    virtual bool queryReserved() = 0;
    // Stores the order parameter only (the windowed sinc is rebuilt through its configure).
    virtual void setLength(int32 value) { length = value; }
    virtual bool isWindowedSinc() = 0;
    // One mono sample from taps (tap 0 first).
    virtual void interpolate(const T* taps, T* out, float x) = 0;
    // One interleaved stereo frame: tap i of a channel lies 2 i samples further.
    virtual void interpolateStereo(const T* taps, T* out, float x) = 0;
    // One interleaved frame: tap i of channel c is taps[i * channels + c].
    virtual void interpolateFrame(const T* taps, T* out, int32 channels, float x) = 0;
    // Blocks of count outputs starting at fraction x and advancing rate input samples per output
    // (a rate of 0 or below counts as 0: the input never advances). With x 0 and rate 1 the block
    // is a copy from the centre tap. The input must hold floor(x + (count - 1) rate) + taps
    // samples (frames).
    virtual void process(const T* in, T* out, float x, float rate, int32 count);
    virtual void processStereo(const T* in, T* out, float x, float rate, int32 count);
    virtual void processFrames(const T* in, T* out, int32 channels, float x, float rate, int32 count) = 0;

    int32 getLength() const { return length; }
    // The consecutive input samples one evaluation reads.
    int32 getTaps() const { return taps; }
    int32 getKernelType() const { return kernelType; }
    // The tap that a fraction of 0 reproduces; the output lies between it and the next.
    int32 getCentreTap() const;

protected:
    MResampleKernel(int32 taps, int32 kernelType) : taps(taps), kernelType(kernelType) {}
    // The base's generic frame loop over interpolateFrame, for the kinds without a loop of their
    // own.
    void processFramesGeneric(const T* in, T* out, int32 channels, float x, float rate, int32 count);

    int32 length = 1;
    int32 taps = 1;
    int32 kernelType = 0;
};

extern template class MResampleKernel<float>;
extern template class MResampleKernel<double>;

// A new kernel of the type (0..6), or null.
template <class T> MResampleKernel<T>* newResampleKernel(int32 type);

// Owns one precision's table: making it fills the seven entries (type order), destroying it empties
// them and destroys the kernels. Made and destroyed on the thread that runs start-up and
// shut-down, while no audio is processed.
template <class T> class MResampleKernelTable {
public:
    MResampleKernelTable();
    ~MResampleKernelTable();
    MResampleKernelTable(const MResampleKernelTable&) = delete;
    MResampleKernelTable& operator=(const MResampleKernelTable&) = delete;
};

// The table entry of a type, or null (no table, a kernel that could not be made, a type outside
// 0..6).
template <class T> MResampleKernel<T>* getResampleKernel(int32 type);
// The owner of a precision's table, or null.
template <class T> MResampleKernelTable<T>* getResampleKernelTable();

// Makes each precision's owner that does not exist yet; true.
bool ensureResampleKernels();
// Destroys both owners that exist; true.
bool releaseResampleKernels();
// The audio channel's start-up and shut-down procedures: the float owner alone; true.
bool createFloatResampleKernels();
bool destroyFloatResampleKernels();
