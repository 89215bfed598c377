/*
 * Resamples audio with a windowed sinc: each output is a weighted sum of neighbouring taps, a
 * weight being a tabulated window value times a sinc computed on the spot. configure sets length
 * and taps and then samples the chosen window into the table, which evaluations only read. A block
 * call stores its rate, copies straight through at fraction 0 and rate 1, and otherwise walks the
 * input with a cut-off lowered when the rate exceeds 1. The single evaluations take no rate
 * argument and derive their cut-off from getRate().
 */
#include "sequencer/audio/math/mresamplesinc.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Chebyshev coefficients of exp(-x) I0(x) on [0, 8] (in x / 2 - 2) and of exp(-x) sqrt(x) I0(x)
// above 8 (in 32 / x - 2), highest order first.
constexpr double kBesselI0Low[30] = {
    -4.41534164647933937950E-18, 3.33079451882223809783E-17,  -2.43127984654795469359E-16,
    1.71539128555513303061E-15,  -1.16853328779934516808E-14, 7.67618549860493561688E-14,
    -4.85644678311192946090E-13, 2.95505266312963983461E-12,  -1.72682629144155570723E-11,
    9.67580903537323691224E-11,  -5.18979560163526290666E-10, 2.65982372468238665035E-9,
    -1.30002500998624804212E-8,  6.04699502254191894932E-8,   -2.67079385394061173391E-7,
    1.11738753912010371815E-6,   -4.41673835845875056359E-6,  1.64484480707288970893E-5,
    -5.75419501008210370398E-5,  1.88502885095841655729E-4,   -5.76375574538582365885E-4,
    1.63947561694133579842E-3,   -4.32430999505057594430E-3,  1.05464603945949983183E-2,
    -2.37374148058994688156E-2,  4.93052842396707084878E-2,   -9.49010970480476444210E-2,
    1.71620901522208775349E-1,   -3.04682672343198398683E-1,  6.76795274409476084995E-1};

constexpr double kBesselI0High[25] = {
    -7.23318048787475395456E-18, -4.83050448594418207126E-18, 4.46562142029675999901E-17,
    3.46122286769746109310E-17,  -2.82762398051658348494E-16, -3.42548561967721913462E-16,
    1.77256013305652638360E-15,  3.81168066935262242075E-15,  -9.55484669882830764870E-15,
    -4.15056934728722208663E-14, 1.54008621752140982691E-14,  3.85277838274214270114E-13,
    7.18012445138366623367E-13,  -1.79417853150680611778E-12, -1.32158118404477131188E-11,
    -3.14991652796324136454E-11, 1.18891471078464383424E-11,  4.94060238822496958910E-10,
    3.39623202570838634515E-9,   2.26666899049817806459E-8,   2.04891858946906374183E-7,
    2.89137052083475648297E-6,   6.88975834691682398426E-5,   3.36911647825569408990E-3,
    8.04490411014108831608E-1};

// The Clenshaw sum of a Chebyshev series at y, in the precision of T (coefficients rounded to it).
template <class T, int32 n> T chebyshevSum(T y, const double (&c)[n]) {
    // The argument y is already doubled and lies in [-2, 2], so the recurrence needs no factor 2.
    // The final halving of b0 - b2 gives the last coefficient its usual half weight.
    T b0 = T(c[0]), b1 = 0, b2 = 0;
    for (int32 i = 1; i < n; i++) {
        b2 = b1;
        b1 = b0;
        b0 = y * b1 - b2 + T(c[i]);
    }
    return T(0.5) * (b0 - b2);
}

// The most taps whose weights a block evaluation keeps on the stack; a longer kernel computes
// each channel's weights as it goes.
constexpr int32 kSincWeightsOnStack = 129;

} // namespace

template <class T> MResampleSinc<T>::MResampleSinc() : MResampleKernel<T>(17, MResampleKernel<T>::kSinc) {
    // Set before configure, because the cosine windows read pi while a table is being built.
    pi = T(std::acos(-1.0));
    configure(16, kKaiser, T(8));
}

template <class T> MResampleSinc<T>::~MResampleSinc() = default;

// Replaces length, taps and table with plain writes, so no other thread may be evaluating this
// kernel meanwhile. Length 16 gives 17 taps, eight on each side of the centre tap, and a table
// resolution of 512.
template <class T> bool MResampleSinc<T>::configure(int32 newLength, int32 windowType, T param) {
    // An odd length would read a sample more than taps and look beyond the table; refused, as is
    // one below 2 and one whose table would not fit an int32.
    if (newLength < 2 || newLength % 2 != 0 || newLength > (1 << 20)) return false;
    const int32 oldLength = this->length, oldTaps = this->taps;
    // Both are set before the rebuild because the table step comes from length and the window's
    // edge from taps. If the rebuild fails it has changed nothing, so restoring these two leaves
    // the old kernel whole.
    this->length = newLength;
    this->taps = newLength + 1;
    if (!rebuildTables(32 * newLength, windowType, param)) {
        this->length = oldLength;
        this->taps = oldTaps;
        return false;
    }
    return true;
}

template <class T> bool MResampleSinc<T>::rebuildTables(int32 resolution, int32 windowType, T param) {
    if (resolution < 1) return false;
    // Entries are pairs: the window value, then the difference to the next value. The trailing
    // parentheses zero the array, which matters for the last pair, whose difference is never
    // written.
    std::unique_ptr<T[]> table(new (std::nothrow) T[2 * (size_t(resolution) + 2)]());
    if (!table) return false;
    tableResolution = resolution;
    // The table spans one unit more than half the length, because a fraction in [0, 1) puts the
    // outermost tap up to that far away. For length 16 it covers distances 0 to 9 in steps of
    // 9/512, about 56.9 entries per unit.
    tableStep = T((this->length >> 1) + 1) / T(tableResolution);
    entriesPerUnit = T(1) / tableStep;
    T x = 0;
    for (int32 i = 0; i < resolution + 2; i++) {
        table[2 * i] = window(x, windowType, param);
        // A difference can be filled in only once the following value is known, so each pass
        // completes the pair before it. Running past the resolution gives every entry a lookup can
        // reach a valid difference.
        if (i >= 1) table[2 * (i - 1) + 1] = table[2 * i] - table[2 * (i - 1)];
        x += tableStep;
    }
    windowTable = std::move(table);
    return true;
}

template <class T> T MResampleSinc<T>::window(T x, int32 windowType, T param) const {
    // Cuts the window off at its half width, 8 for 17 taps. Beyond it the periodic cosines would
    // rise again and the Kaiser formula would stay at 1 / I0(beta) instead of reaching zero.
    if (x >= T(this->taps >> 1)) return 0;
    switch (windowType) {
    case kBlackman:
        return blackman(x);
    case kHamming:
        return hamming(x);
    case kHann:
        return hann(x);
    case kKaiser:
        return kaiser(x, param);
    default:
        return 0;
    }
}

template <class T> T MResampleSinc<T>::windowedSinc(T x, int32 windowType, T param) const {
    if (x >= T(this->taps >> 1)) return 0;
    return window(x, windowType, param) * sinc(x);
}

namespace {

// Maps a distance from the centre to a phase in the full window: with 17 taps, 0 gives 0.5 (the
// peak) and 8 gives 1 (the edge). Hann is therefore 1 at the centre and 0 at the edge, while
// Hamming ends at 0.08.
template <class T> T sincWindowPhase(T x, int32 taps) {
    const T n1 = T(taps - 1);
    return (n1 / T(2) + x) / n1;
}

} // namespace

template <class T> T MResampleSinc<T>::blackman(T x) const {
    const T t = sincWindowPhase(x, this->taps);
    return T(0.42) - T(0.5) * std::cos(T(2) * pi * t) + T(0.08) * std::cos(T(4) * pi * t);
}

template <class T> T MResampleSinc<T>::hamming(T x) const {
    const T t = sincWindowPhase(x, this->taps);
    return T(0.54) - T(0.46) * std::cos(T(2) * pi * t);
}

template <class T> T MResampleSinc<T>::hann(T x) const {
    const T t = sincWindowPhase(x, this->taps);
    return T(0.5) - T(0.5) * std::cos(T(2) * pi * t);
}

template <class T> T MResampleSinc<T>::kaiser(T x, T beta) const {
    const T u = T(2) * x / T(this->taps - 1);
    // Rounding could push 1 - u * u slightly below zero near the edge; the clamp keeps the square
    // root from returning NaN. Dividing by I0(beta) makes the centre 1.
    return besselI0Chebyshev(beta * std::sqrt(std::max(T(0), T(1) - u * u))) / besselI0Chebyshev(beta);
}

template <class T> T MResampleSinc<T>::sinc(T x) const {
    if (std::fabs(x) <= T(1e-8)) return 1;
    return std::sin(pi * x) / (pi * x);
}

// Equals e * sinc(e * x), whose limit at 0 is e. With e 0.5 the lobes are twice as wide and half
// as high, which keeps the overall gain near 1.
template <class T> T MResampleSinc<T>::bandLimitedSinc(T x, T e) const {
    if (std::fabs(x) <= T(1e-8)) return e;
    return std::sin(pi * e * x) / (pi * x);
}

template <class T> T MResampleSinc<T>::windowLookup(T x) const {
    const T p = std::fabs(x) * entriesPerUnit;
    // Distances beyond the table (and values that are not numbers) lie outside the window.
    if (!(p < T(tableResolution))) return 0;
    // At length 16 a distance of 1 gives p of about 56.89: entry 56 plus 0.89 of its difference.
    const int32 k = int32(p);
    const T* pair = windowTable.get() + 2 * size_t(k);
    if constexpr (sizeof(T) == sizeof(float)) {
        return pair[0] + (p - T(k)) * pair[1];
    } else {
        // The double kernel rounds both the fraction and the interpolated window value to float,
        // so its window factor has float precision even though the sinc and the sum are in double.
        const T fraction = T(float(p - T(k)));
        return T(float(pair[0] + fraction * pair[1]));
    }
}

template <class T> T MResampleSinc<T>::besselI0Chebyshev(T x) {
    x = std::fabs(x);
    // The series yield I0 scaled by exp(-x), and above 8 by sqrt(x) as well; the factors here undo
    // that. The function is even, hence the absolute value first.
    if (x <= T(8)) return std::exp(x) * chebyshevSum<T>(x / T(2) - T(2), kBesselI0Low);
    return std::exp(x) * chebyshevSum<T>(T(32) / x - T(2), kBesselI0High) / std::sqrt(x);
}

// Advances y[n] = a * y[n-1] - y[n-2] + b, leaving the newest value in y1 and the two before it in
// y2 and y3. After a reset to 1, with a 2 and b 0, the steps return 2, then 3.
template <class T> T MResampleSinc<T>::recurrenceStep(T a, T b, T& y1, T& y2, T& y3) {
    y3 = y2;
    y2 = y1;
    y1 = a * y1 - y3 + b;
    return y1;
}

template <class T> void MResampleSinc<T>::recurrenceReset(T value, T& y1, T& y2, T& y3) {
    y1 = value;
    y2 = 0;
    y3 = 0;
}

template <class T> T MResampleSinc<T>::cutoffFor(T blockRate) {
    // At rate 2 the cut-off is 0.5, which removes content that would alias when samples are
    // skipped. Rates up to 1 keep the full band.
    return blockRate > T(1) ? T(1) / blockRate : T(1);
}

template <class T> bool MResampleSinc<T>::computeWeights(float x, T e, T* weights, int32 capacity) const {
    const int32 n = this->taps;
    // Refuses before writing anything, so the caller can fall back to evaluate.
    if (n > capacity) return false;
    const int32 c = n >> 1;
    for (int32 k = -c; k <= c; k++) {
        // The output point lies x past the centre tap, so tap c + k is x - k away. With x 0.25,
        // the centre tap is 0.25 away and the next one 0.75.
        const T d = T(x) - T(k);
        weights[c + k] = windowLookup(d) * bandLimitedSinc(d, e);
    }
    return true;
}

template <class T> T MResampleSinc<T>::evaluate(const T* taps, int32 stride, float x, T e) const {
    const int32 c = this->taps >> 1;
    T sum = 0;
    for (int32 k = -c; k <= c; k++) {
        const T d = T(x) - T(k);
        sum += windowLookup(d) * bandLimitedSinc(d, e) * taps[int64(c + k) * stride];
    }
    return sum;
}

template <class T> void MResampleSinc<T>::interpolate(const T* taps, T* out, float x) {
    out[0] = evaluate(taps, 1, x, cutoffFor(getRate()));
}

template <class T> void MResampleSinc<T>::interpolateStereo(const T* taps, T* out, float x) {
    // Read once, so both channels of the frame get the same cut-off even if a block call stores
    // another rate in between.
    const T e = cutoffFor(getRate());
    out[0] = evaluate(taps, 2, x, e);
    out[1] = evaluate(taps + 1, 2, x, e);
}

template <class T> void MResampleSinc<T>::interpolateFrame(const T* taps, T* out, int32 channels, float x) {
    const T e = cutoffFor(getRate());
    for (int32 ch = 0; ch < channels; ch++) out[ch] = evaluate(taps + ch, channels, x, e);
}

namespace {

// The block walk of the windowed sinc: the generic loop with the block's own cut-off handed to
// every evaluation. frame(in, out, x) evaluates one output frame.
template <class Frame>
void sincBlockWalk(float x, float rate, int32 count, int64 inStep, int64 outStep, Frame frame) {
    // The comparison also turns a NaN rate into 0.
    const float step = rate > 0.0f ? rate : 0.0f;
    // Positions are offsets rather than pointers, so the advance after the last output never forms
    // a pointer beyond the input.
    int64 in = 0, out = 0;
    for (int32 i = 0; i < count; i++) {
        frame(in, out, x);
        out += outStep;
        x += step;
        if (x >= 1.0f) {
            // Moves the whole samples into the offset and keeps x a fraction, as the evaluations
            // expect. From 0.75 at rate 1.5, x becomes 2.25: the input advances 2 frames and x is
            // 0.25. The cap keeps a huge step within the integer conversion's range.
            const float whole = std::floor(x);
            x -= whole;
            in += (whole < 2147483647.0f ? int64(whole) : int64(2147483647)) * inStep;
        }
    }
}

} // namespace

template <class T>
void MResampleSinc<T>::process(const T* in, T* out, float x, float blockRate, int32 count) {
    // Stored even for an empty block, for later single evaluations. This block takes its cut-off
    // from its own argument, so another thread's store cannot change it midway.
    rate.store(T(blockRate), std::memory_order_relaxed);
    if (count <= 0) return;
    const int32 c = this->taps >> 1;
    // At whole distances the full-band sinc is 0 except at the centre, so the sum would reduce to
    // the centre tap anyway; copying gives it without rounding.
    if (x == 0.0f && blockRate == 1.0f) {
        std::copy(in + c, in + c + count, out);
        return;
    }
    const T e = cutoffFor(T(blockRate));
    sincBlockWalk(x, blockRate, count, 1, 1,
                  [&](int64 i, int64 o, float fx) { out[o] = evaluate(in + i, 1, fx, e); });
}

template <class T>
void MResampleSinc<T>::processStereo(const T* in, T* out, float x, float blockRate, int32 count) {
    rate.store(T(blockRate), std::memory_order_relaxed);
    if (count <= 0) return;
    const int32 c = this->taps >> 1;
    if (x == 0.0f && blockRate == 1.0f) {
        // Widening count to 64 bits keeps the doubled sample offset from overflowing.
        std::copy(in + 2 * c, in + 2 * (c + int64(count)), out);
        return;
    }
    const T e = cutoffFor(T(blockRate));
    sincBlockWalk(x, blockRate, count, 2, 2, [&](int64 i, int64 o, float fx) {
        out[o] = evaluate(in + i, 2, fx, e);
        out[o + 1] = evaluate(in + i + 1, 2, fx, e);
    });
}

template <class T>
void MResampleSinc<T>::processFrames(const T* in, T* out, int32 channels, float x, float blockRate,
                                     int32 count) {
    rate.store(T(blockRate), std::memory_order_relaxed);
    if (count <= 0 || channels <= 0) return;
    const int32 c = this->taps >> 1;
    if (x == 0.0f && blockRate == 1.0f) {
        std::copy(in + int64(c) * channels, in + (int64(c) + count) * channels, out);
        return;
    }
    const T e = cutoffFor(T(blockRate));
    const int32 n = this->taps;
    sincBlockWalk(x, blockRate, count, channels, channels, [&](int64 i, int64 o, float fx) {
        // The weights are the same for every channel of a frame: computed once where they fit.
        T weights[kSincWeightsOnStack];
        // Kernels of up to 129 taps (length 128) use the shared weights. Longer ones recompute
        // them per channel, giving the same sums at a higher cost and still without allocating.
        if (!computeWeights(fx, e, weights, kSincWeightsOnStack)) {
            for (int32 ch = 0; ch < channels; ch++) out[o + ch] = evaluate(in + i + ch, channels, fx, e);
            return;
        }
        for (int32 ch = 0; ch < channels; ch++) {
            const T* taps = in + i + ch;
            T sum = 0;
            for (int32 k = 0; k < n; k++) sum += weights[k] * taps[int64(k) * channels];
            out[o + ch] = sum;
        }
    });
}

template class MResampleSinc<float>;
template class MResampleSinc<double>;
