#include "sequencer/audio/math/mresamplekernel.h"

#include "sequencer/audio/math/mresamplesinc.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Where a block's walk goes next: the fraction advances by the rate and the whole steps it
// crosses move the input. A rate of 0 or below (or not a number) never advances. The whole steps
// are taken at once: the same values as subtracting 1 while x >= 1, without a loop that a huge
// rate could keep going.
inline void advanceFraction(float& x, float rate, int32& steps) {
    x += rate;
    steps = 0;
    if (x >= 1.0f) {
        const float whole = std::floor(x);
        x -= whole;
        steps = whole < 2147483647.0f ? int32(whole) : 2147483647;
    }
}

inline float positiveRate(float rate) {
    return rate > 0.0f ? rate : 0.0f;
}

// Per precision: the coefficients of the float kinds are computed in double and rounded to float,
// the double kinds stay in double.
template <class T> inline T kernelRound(double value) {
    return T(value);
}

} // namespace

template <class T> int32 MResampleKernel<T>::getCentreTap() const {
    switch (kernelType) {
    case kCubic:
    case kCubicB:
        return 1;
    case kQuintic:
        return 2;
    case kSinc:
        return taps >> 1;
    default:
        return 0;
    }
}

template <class T> void MResampleKernel<T>::process(const T* in, T* out, float x, float rate, int32 count) {
    if (count <= 0) return;
    if (x == 0.0f && rate == 1.0f) {
        std::memcpy(out, in + getCentreTap(), sizeof(T) * size_t(count));
        return;
    }
    rate = positiveRate(rate);
    for (int32 i = 0; i < count; i++) {
        interpolate(in, out, x);
        out++;
        int32 steps = 0;
        advanceFraction(x, rate, steps);
        in += steps;
    }
}

template <class T>
void MResampleKernel<T>::processStereo(const T* in, T* out, float x, float rate, int32 count) {
    if (count <= 0) return;
    if (x == 0.0f && rate == 1.0f) {
        std::memcpy(out, in + 2 * getCentreTap(), sizeof(T) * 2 * size_t(count));
        return;
    }
    rate = positiveRate(rate);
    for (int32 i = 0; i < count; i++) {
        interpolateStereo(in, out, x);
        out += 2;
        int32 steps = 0;
        advanceFraction(x, rate, steps);
        in += 2 * int64(steps);
    }
}

template <class T>
void MResampleKernel<T>::processFramesGeneric(const T* in, T* out, int32 channels, float x, float rate,
                                              int32 count) {
    if (count <= 0 || channels <= 0) return;
    if (x == 0.0f && rate == 1.0f) {
        std::memcpy(out, in + int64(getCentreTap()) * channels, sizeof(T) * size_t(channels) * size_t(count));
        return;
    }
    rate = positiveRate(rate);
    for (int32 i = 0; i < count; i++) {
        interpolateFrame(in, out, channels, x);
        out += channels;
        int32 steps = 0;
        advanceFraction(x, rate, steps);
        in += int64(steps) * channels;
    }
}

namespace {

// Type 0: the sample at the position, whatever the fraction.
template <class T> class MResampleHold : public MResampleKernel<T> {
public:
    MResampleHold() : MResampleKernel<T>(1, MResampleKernel<T>::kHold) {}
    bool queryReserved() override { return false; }
    bool isWindowedSinc() override { return false; }
    void interpolate(const T* taps, T* out, float) override { out[0] = taps[0]; }
    void interpolateStereo(const T* taps, T* out, float) override {
        out[0] = taps[0];
        out[1] = taps[1];
    }
    void interpolateFrame(const T* taps, T* out, int32 channels, float) override {
        for (int32 c = 0; c < channels; c++) out[c] = taps[c];
    }
    void processFrames(const T* in, T* out, int32 channels, float x, float rate, int32 count) override {
        this->processFramesGeneric(in, out, channels, x, rate, count);
    }
};

// Type 1: the straight line between two samples.
template <class T> class MResampleLinear : public MResampleKernel<T> {
public:
    MResampleLinear() : MResampleKernel<T>(2, MResampleKernel<T>::kLinear) {}
    bool queryReserved() override { return false; }
    bool isWindowedSinc() override { return false; }
    static T line(T t0, T t1, float x) { return t0 + (t1 - t0) * T(x); }
    void interpolate(const T* taps, T* out, float x) override {
        out[0] = x == 0.0f ? taps[0] : line(taps[0], taps[1], x);
    }
    void interpolateStereo(const T* taps, T* out, float x) override {
        if (x == 0.0f) {
            out[0] = taps[0];
            out[1] = taps[1];
            return;
        }
        out[0] = line(taps[0], taps[2], x);
        out[1] = line(taps[1], taps[3], x);
    }
    void interpolateFrame(const T* taps, T* out, int32 channels, float x) override {
        if (x == 0.0f) {
            for (int32 c = 0; c < channels; c++) out[c] = taps[c];
            return;
        }
        for (int32 c = 0; c < channels; c++) out[c] = line(taps[c], taps[channels + c], x);
    }
    void processFrames(const T* in, T* out, int32 channels, float x, float rate, int32 count) override;

private:
    void processStereoFrames(const T* in, T* out, float x, float rate, int32 count);
};

template <class T>
void MResampleLinear<T>::processFrames(const T* in, T* out, int32 channels, float x, float rate,
                                       int32 count) {
    if (count <= 0 || channels <= 0) return;
    if (x == 0.0f && rate == 1.0f) {
        std::memcpy(out, in, sizeof(T) * size_t(channels) * size_t(count));
        return;
    }
    rate = positiveRate(rate);
    if constexpr (sizeof(T) == sizeof(float)) {
        if (channels == 2) {
            processStereoFrames(in, out, x, rate, count);
            return;
        }
    }
    // The position is absolute, accumulated over the block and never wrapped.
    float p = x;
    for (int32 i = 0; i < count; i++) {
        const float whole = std::floor(p);
        const float f = p - whole;
        // A position that is not a number (or lies outside any block) reads frame 0, as the
        // other loops, which never advance then.
        const int64 index = whole >= 0.0f && whole < 4.0e18f ? int64(whole) : 0;
        const T* frame = in + index * channels;
        const T* next = frame + channels;
        if (f == 0.0f) {
            for (int32 c = 0; c < channels; c++) out[c] = frame[c];
        } else {
            const T tf = T(f);
            int32 c = 0;
            for (; c + 4 <= channels; c += 4) {
                out[c] = frame[c] + (next[c] - frame[c]) * tf;
                out[c + 1] = frame[c + 1] + (next[c + 1] - frame[c + 1]) * tf;
                out[c + 2] = frame[c + 2] + (next[c + 2] - frame[c + 2]) * tf;
                out[c + 3] = frame[c + 3] + (next[c + 3] - frame[c + 3]) * tf;
            }
            for (; c < channels; c++) out[c] = frame[c] + (next[c] - frame[c]) * tf;
        }
        out += channels;
        p += rate;
    }
}

template <class T>
void MResampleLinear<T>::processStereoFrames(const T* in, T* out, float x, float rate, int32 count) {
    for (int32 i = 0; i < count; i++) {
        if (x == 0.0f) {
            out[0] = in[0];
            out[1] = in[1];
        } else {
            const T tf = T(x);
            out[0] = in[0] + (in[2] - in[0]) * tf;
            out[1] = in[1] + (in[3] - in[1]) * tf;
        }
        out += 2;
        int32 steps = 0;
        advanceFraction(x, rate, steps);
        in += 2 * int64(steps);
    }
}

// Type 2: the Lagrange polynomial through three samples at the nodes 0, 1 and 2.
template <class T> class MResampleQuadratic : public MResampleKernel<T> {
public:
    MResampleQuadratic() : MResampleKernel<T>(3, MResampleKernel<T>::kQuadratic) {}
    bool queryReserved() override { return false; }
    bool isWindowedSinc() override { return false; }
    static T value(T t0, T t1, T t2, float fx) {
        const T x = T(fx);
        return ((x - T(1)) / T(2) * t2 - (x - T(2)) * t1) * x + (x - T(2)) * (x - T(1)) / T(2) * t0;
    }
    void interpolate(const T* taps, T* out, float x) override {
        out[0] = x == 0.0f ? taps[0] : value(taps[0], taps[1], taps[2], x);
    }
    void interpolateStereo(const T* taps, T* out, float x) override {
        for (int32 c = 0; c < 2; c++)
            out[c] = x == 0.0f ? taps[c] : value(taps[c], taps[2 + c], taps[4 + c], x);
    }
    void interpolateFrame(const T* taps, T* out, int32 channels, float x) override {
        for (int32 c = 0; c < channels; c++)
            out[c] = x == 0.0f ? taps[c] : value(taps[c], taps[channels + c], taps[2 * channels + c], x);
    }
    void processFrames(const T* in, T* out, int32 channels, float x, float rate, int32 count) override {
        this->processFramesGeneric(in, out, channels, x, rate, count);
    }
};

// Types 3 and 4: the four-point cubic (Catmull-Rom) through t1 and t2.
template <class T> inline T cubicValue(const T* t, int32 stride, float fx) {
    const T t0 = t[0], t1 = t[stride], t2 = t[2 * stride], t3 = t[3 * stride];
    const T c1 = kernelRound<T>((double(t2) - double(t0)) * 0.5);
    const T c2 = kernelRound<T>(double(t0) - 2.5 * double(t1) + 2.0 * double(t2) - 0.5 * double(t3));
    const T c3 = kernelRound<T>(1.5 * (double(t1) - double(t2)) + 0.5 * (double(t3) - double(t0)));
    const T x = T(fx);
    return ((c3 * x + c2) * x + c1) * x + t1;
}

// Type 6: the six-point fifth-order polynomial through t2 and t3.
template <class T> inline T quinticValue(const T* t, int32 stride, float fx) {
    const double t0 = t[0], t1 = t[stride], t2 = t[2 * stride], t3 = t[3 * stride], t4 = t[4 * stride],
                 t5 = t[5 * stride];
    const T k1 = kernelRound<T>(16.0 * (t3 - t1) + 2.0 * (t0 - t4));
    const T k2 = kernelRound<T>(16.0 * (t3 + t1) - t0 - 30.0 * t2 - t4);
    const T k3 = kernelRound<T>(66.0 * t3 - 70.0 * t2 - 33.0 * t4 + 39.0 * t1 + 7.0 * t5 - 9.0 * t0);
    const T k4 = kernelRound<T>(126.0 * t2 - 124.0 * t3 + 61.0 * t4 - 64.0 * t1 - 12.0 * t5 + 13.0 * t0);
    const T k5 = kernelRound<T>(25.0 * (t1 - t4) + 50.0 * (t3 - t2) + 5.0 * (t5 - t0));
    const T x = T(fx);
    // The factor is this literal, not the exact value of 1/24.
    const T factor = kernelRound<T>(double(fx) * 0.04166666666);
    return ((((k5 * x + k4) * x + k3) * x + k2) * x + k1) * factor + T(t[2 * stride]);
}

// The cubic and quintic kinds: their evaluation at a stride, and a frame loop of their own that
// takes four channels per step.
template <class T, T (*value)(const T*, int32, float), int32 kTaps, int32 kCentre>
class MResamplePolynomial : public MResampleKernel<T> {
public:
    explicit MResamplePolynomial(int32 type) : MResampleKernel<T>(kTaps, type) {}
    bool queryReserved() override { return false; }
    bool isWindowedSinc() override { return false; }
    void interpolate(const T* taps, T* out, float x) override {
        out[0] = x == 0.0f ? taps[kCentre] : value(taps, 1, x);
    }
    void interpolateStereo(const T* taps, T* out, float x) override {
        for (int32 c = 0; c < 2; c++) out[c] = x == 0.0f ? taps[2 * kCentre + c] : value(taps + c, 2, x);
    }
    void interpolateFrame(const T* taps, T* out, int32 channels, float x) override {
        for (int32 c = 0; c < channels; c++)
            out[c] = x == 0.0f ? taps[kCentre * channels + c] : value(taps + c, channels, x);
    }
    void processFrames(const T* in, T* out, int32 channels, float x, float rate, int32 count) override {
        if (count <= 0 || channels <= 0) return;
        if (x == 0.0f && rate == 1.0f) {
            std::memcpy(out, in + int64(kCentre) * channels, sizeof(T) * size_t(channels) * size_t(count));
            return;
        }
        rate = positiveRate(rate);
        for (int32 i = 0; i < count; i++) {
            if (x == 0.0f) {
                for (int32 c = 0; c < channels; c++) out[c] = in[kCentre * channels + c];
            } else {
                int32 c = 0;
                for (; c + 4 <= channels; c += 4) {
                    out[c] = value(in + c, channels, x);
                    out[c + 1] = value(in + c + 1, channels, x);
                    out[c + 2] = value(in + c + 2, channels, x);
                    out[c + 3] = value(in + c + 3, channels, x);
                }
                for (; c < channels; c++) out[c] = value(in + c, channels, x);
            }
            out += channels;
            int32 steps = 0;
            advanceFraction(x, rate, steps);
            in += int64(steps) * channels;
        }
    }
};

template <class T> using MResampleCubic = MResamplePolynomial<T, &cubicValue<T>, 4, 1>;
template <class T> using MResampleQuintic = MResamplePolynomial<T, &quinticValue<T>, 6, 2>;

// One precision's table: seven entries, empty before static data is set up (constant
// initialisation) and cleared once at program exit, after the shut-down procedures.
template <class T> struct ResampleKernelEntries {
    MResampleKernel<T>* entries[MResampleKernel<T>::kTypeCount] = {};
    MResampleKernelTable<T>* owner = nullptr;
    constexpr ResampleKernelEntries() = default;
    ~ResampleKernelEntries() {
        for (MResampleKernel<T>*& entry : entries) {
            MResampleKernel<T>* kernel = entry;
            entry = nullptr;
            delete kernel;
        }
    }
};

ResampleKernelEntries<float> floatResampleKernels;
ResampleKernelEntries<double> doubleResampleKernels;

template <class T> ResampleKernelEntries<T>& resampleEntries() {
    if constexpr (sizeof(T) == sizeof(float))
        return floatResampleKernels;
    else
        return doubleResampleKernels;
}

} // namespace

template <class T> MResampleKernel<T>* newResampleKernel(int32 type) {
    switch (type) {
    case MResampleKernel<T>::kHold:
        return new (std::nothrow) MResampleHold<T>;
    case MResampleKernel<T>::kLinear:
        return new (std::nothrow) MResampleLinear<T>;
    case MResampleKernel<T>::kQuadratic:
        return new (std::nothrow) MResampleQuadratic<T>;
    case MResampleKernel<T>::kCubic:
    case MResampleKernel<T>::kCubicB:
        return new (std::nothrow) MResampleCubic<T>(type);
    case MResampleKernel<T>::kSinc:
        return new (std::nothrow) MResampleSinc<T>;
    case MResampleKernel<T>::kQuintic:
        return new (std::nothrow) MResampleQuintic<T>(MResampleKernel<T>::kQuintic);
    default:
        return nullptr;
    }
}

template <class T> MResampleKernelTable<T>::MResampleKernelTable() {
    ResampleKernelEntries<T>& table = resampleEntries<T>();
    for (int32 type = 0; type < MResampleKernel<T>::kTypeCount; type++) {
        MResampleKernel<T>* previous = table.entries[type];
        table.entries[type] = newResampleKernel<T>(type);
        delete previous;
    }
}

template <class T> MResampleKernelTable<T>::~MResampleKernelTable() {
    ResampleKernelEntries<T>& table = resampleEntries<T>();
    for (int32 type = 0; type < MResampleKernel<T>::kTypeCount; type++) {
        MResampleKernel<T>* kernel = table.entries[type];
        table.entries[type] = nullptr;
        delete kernel;
    }
}

template <class T> MResampleKernel<T>* getResampleKernel(int32 type) {
    if (type < 0 || type >= MResampleKernel<T>::kTypeCount) return nullptr;
    return resampleEntries<T>().entries[type];
}

template <class T> MResampleKernelTable<T>* getResampleKernelTable() {
    return resampleEntries<T>().owner;
}

namespace {

template <class T> void ensureOwner() {
    ResampleKernelEntries<T>& table = resampleEntries<T>();
    if (!table.owner) table.owner = new (std::nothrow) MResampleKernelTable<T>;
}

template <class T> void releaseOwner() {
    ResampleKernelEntries<T>& table = resampleEntries<T>();
    MResampleKernelTable<T>* owner = table.owner;
    table.owner = nullptr;
    delete owner;
}

} // namespace

bool ensureResampleKernels() {
    ensureOwner<float>();
    ensureOwner<double>();
    return true;
}

bool releaseResampleKernels() {
    releaseOwner<float>();
    releaseOwner<double>();
    return true;
}

bool createFloatResampleKernels() {
    ensureOwner<float>();
    return true;
}

bool destroyFloatResampleKernels() {
    releaseOwner<float>();
    return true;
}

template class MResampleKernel<float>;
template class MResampleKernel<double>;
template class MResampleKernelTable<float>;
template class MResampleKernelTable<double>;
template MResampleKernel<float>* newResampleKernel<float>(int32);
template MResampleKernel<double>* newResampleKernel<double>(int32);
template MResampleKernel<float>* getResampleKernel<float>(int32);
template MResampleKernel<double>* getResampleKernel<double>(int32);
template MResampleKernelTable<float>* getResampleKernelTable<float>();
template MResampleKernelTable<double>* getResampleKernelTable<double>();
