// `FilterDesigner`: the coefficients of one equaliser band (type, frequency, gain in dB, a
// normalised quality) as a second-order digital filter, and that filter's frequency response at
// logarithmically spaced frequencies for the band's display. A second form designs once, at
// construction, a raised-cosine FIR low-pass or a second-order band filter from two edge
// frequencies, and filters blocks of float samples in place.
//
// Coefficients follow y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2] (a0 is 1 after
// every design); block filtering pairs them the same way. A plain class that owns its arrays; one
// thread at a time.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <memory>

// A complex number of two doubles, as the response is computed.
struct ComplexDouble {
    double re = 0.0;
    double im = 0.0;

    ComplexDouble() = default;
    ComplexDouble(double re, double im) : re(re), im(im) {}

    double magnitude() const;
    double squaredMagnitude() const { return re * re + im * im; }
    // cos x + i sin x.
    static ComplexDouble fromAngle(double x);

    ComplexDouble operator+(const ComplexDouble& other) const { return {re + other.re, im + other.im}; }
    ComplexDouble operator*(const ComplexDouble& other) const {
        return {re * other.re - im * other.im, re * other.im + im * other.re};
    }
    // By a divisor of magnitude exactly 0: the largest single-precision value in both parts.
    ComplexDouble operator/(const ComplexDouble& other) const;
};

class FilterDesigner {
public:
    // The band types of the equaliser's designs.
    enum Type : int32 {
        kResonator = 0,
        kAnalogBell = 1,
        kAnalogHighShelf = 2,
        kAnalogLowShelf = 3,
        kResonantHighPass = 4,
        kResonantLowPass = 5,
        kHighPass = 6,
        kLowPass = 7,
        kNyquistBell = 8,
        kHighShelfA = 9,
        kHighShelfB = 10,
        kHighShelfC = 11,
        kLowShelfA = 12,
        kLowShelfB = 13,
        kLowShelfC = 14,
        // Types of the second form only.
        kRaisedCosineFir = 15,
        kOnePole = 16,
        kBandLowPass = 17,
        kBandHighPass = 18,
        kBandPass = 19,
        kHighLowPass = 20,
        kNotch = 21,
        kBandPassWidth = 22,
    };
    // The largest single-precision value: what a division by 0 and the magnitude range start at.
    static constexpr double kLargest = 3.4028234663852886e38;

    // The equaliser's form: no design yet (type -1, dirty), no histories, not enabled.
    FilterDesigner(int32 numeratorOrder, int32 denominatorOrder);
    // The block filter's form: type 15 designs a raised-cosine FIR low-pass of tapCount taps
    // cut at f2; every other type a second-order filter from the edges f1 and f2 (Hz).
    FilterDesigner(int32 type, double f1, double f2, double sampleRate, int32 tapCount);
    ~FilterDesigner();
    FilterDesigner(const FilterDesigner&) = delete;
    FilterDesigner& operator=(const FilterDesigner&) = delete;

    // Stores what differs (a frequency above sampleRate/2 - 50 is lowered to it), then designs.
    void setParameters(int32 type, float frequency, float gain, float q);
    // Designs the stored type when dirty; types outside 0..14 keep the old coefficients.
    void design();
    // The response at count frequencies from fLow to fHigh spaced evenly on a log scale into out,
    // with the smallest and largest magnitude. Nothing happens for count < 2, a sample rate of 0
    // or below, or no out.
    void computeResponse(ComplexDouble* out, double fLow, double fHigh, int32 count, double& minMagnitude,
                         double& maxMagnitude);

    // The second form's designs and block filter.
    void designRaisedCosine(double cutoff, double rollOff, int32 tapCount);
    void designBand(double fa, double fb, double sampleRate);
    // Filters the block in place; false (block unchanged) for a designer of the first form, a
    // block shorter than the taps, or an unknown filter mode.
    bool filterBlock(float* samples, int32 length);
    void primeHistory(const float* samples);
    void primeHistoryMirrored(const float* samples);

    // Setters that store without designing.
    void setType(int32 value);
    void setFrequency(double value);
    void setGain(double value);
    void setQ(double value);
    void setEnabled(bool value);
    void updateActive();
    void setNumerator(const double* values);
    void setDenominator(const double* values);

    static double sinOverX(double x);
    static double raisedCosineWindow(double x, double rollOff);

    const double* getNumerator() const { return b.get(); }
    const double* getDenominator() const { return a.get(); }
    int32 getNumeratorOrder() const { return numeratorOrder; }
    int32 getDenominatorOrder() const { return denominatorOrder; }
    int32 getType() const { return type; }
    float getFrequency() const { return frequency; }
    float getGain() const { return gain; }
    float getQ() const { return q; }
    bool isDirty() const { return dirty; }
    bool isEnabled() const { return enabled; }
    bool isActive() const { return active; }
    int32 getFilterMode() const { return filterMode; }
    int32 getTapCount() const { return tapCount; }
    // The inputs the block filter holds, oldest first; null in the first form.
    const float* getInputHistory() const { return xHistory.get(); }

    // What the band's owner may set directly after construction.
    double sampleRate = 44100.0;
    double upperLimit = 18000.0;
    double lowerLimit = 50.0;
    double minBandwidth = 0.33;
    double bandwidthScale = 36.0;
    double gainMin = -24.0;
    double gainMax = 24.0;

private:
    void allocateCoefficients();
    void setCoefficients(const double (&numerator)[3], const double (&denominator)[3]);
    void setIdentity();
    void designResonator();
    void designAnalogBell();
    void designAnalogShelf();
    void designResonantCut();
    void designQualityPass();
    void designNyquistBell();
    void designShelf();
    bool filterFir(float* samples, int32 length);
    bool filterRecursive(float* samples, int32 length);

    std::unique_ptr<double[]> b;
    std::unique_ptr<double[]> a;
    std::unique_ptr<ComplexDouble[]> numeratorPoints;
    std::unique_ptr<ComplexDouble[]> denominatorPoints;
    std::unique_ptr<float[]> xHistory;
    std::unique_ptr<float[]> yHistory;
    float frequency = 0.0f;
    float q = 0.0f;
    float gain = 0.0f;
    int32 numeratorOrder = 2;
    int32 denominatorOrder = 2;
    int32 type = -1;
    int32 filterMode = 1;
    int32 tapCount = 3;
    bool dirty = true;
    bool enabled = false;
    bool active = false;
};
