// `MResampleSinc`, resampling kernel type 5: a band-limited interpolator weighting taps samples
// around the wanted position with a sinc whose cut-off follows the rate, times a window read from
// a table (Blackman, Hamming, Hann or Kaiser).
//
// Block calls hand their rate down to every evaluation, so threads may run blocks at different
// rates on the one shared kernel; the rate they leave behind (what a lone `interpolate` uses) is
// an atomic. `configure` and `rebuildTables` replace the table and must not run while another
// thread evaluates.
#pragma once

#include "sequencer/audio/math/mresamplekernel.h"

#include <atomic>
#include <memory>

template <class T> class MResampleSinc : public MResampleKernel<T> {
public:
    // The window types of the tables.
    enum Window : int32 { kBlackman = 0, kHamming = 1, kHann = 2, kKaiser = 3 };

    // Length 16 (17 taps), a Kaiser window with beta 8 in 512 steps.
    MResampleSinc();
    ~MResampleSinc() override;

    bool queryReserved() override { return false; }
    bool isWindowedSinc() override { return true; }
    void interpolate(const T* taps, T* out, float x) override;
    void interpolateStereo(const T* taps, T* out, float x) override;
    void interpolateFrame(const T* taps, T* out, int32 channels, float x) override;
    void process(const T* in, T* out, float x, float rate, int32 count) override;
    void processStereo(const T* in, T* out, float x, float rate, int32 count) override;
    void processFrames(const T* in, T* out, int32 channels, float x, float rate, int32 count) override;

    // length (even, at least 2; anything else is refused with false) and taps = length + 1, then
    // a table of 32 x length steps.
    bool configure(int32 length, int32 windowType, T param);
    // A new table of resolution steps (at least 1; false otherwise) over the distances 0 to
    // (length >> 1) + 1.
    bool rebuildTables(int32 resolution, int32 windowType, T param);

    // x is a distance from the centre, x >= 0.
    T window(T x, int32 windowType, T param) const;
    T windowedSinc(T x, int32 windowType, T param) const;
    T blackman(T x) const;
    T hamming(T x) const;
    T hann(T x) const;
    T kaiser(T x, T beta) const;
    T sinc(T x) const;
    T bandLimitedSinc(T x, T e) const;
    // The table's window at |x|, linearly interpolated; 0 beyond the table.
    T windowLookup(T x) const;
    // The modified Bessel function of the first kind of order zero.
    static T besselI0Chebyshev(T x);
    // A second-order recursion: y3 = y2, y2 = y1, y1 = a y1 - y3 + b; returns y1.
    static T recurrenceStep(T a, T b, T& y1, T& y2, T& y3);
    static void recurrenceReset(T value, T& y1, T& y2, T& y3);

    int32 getTableResolution() const { return tableResolution; }
    T getTableStep() const { return tableStep; }
    // The rate of the last block call (1 before any).
    T getRate() const { return rate.load(std::memory_order_relaxed); }

private:
    // The cut-off relative to the input's Nyquist frequency at a rate: 1 up to rate 1 (and for a
    // rate of 0 or below), 1 / rate above.
    static T cutoffFor(T rate);
    // One value from taps stride samples apart at fraction x with cut-off e.
    T evaluate(const T* taps, int32 stride, float x, T e) const;
    // Fills weights[0..taps - 1]; false when the taps do not fit.
    bool computeWeights(float x, T e, T* weights, int32 capacity) const;

    // (value, delta) pairs, tableResolution + 2 of them.
    std::unique_ptr<T[]> windowTable;
    int32 tableResolution = 0;
    T tableStep = 0;
    T entriesPerUnit = 0;
    T pi = 0;
    std::atomic<T> rate{1};
};

extern template class MResampleSinc<float>;
extern template class MResampleSinc<double>;
