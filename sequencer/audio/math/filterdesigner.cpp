#include "sequencer/audio/math/filterdesigner.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kFilterPi = 3.14159265358979323846;
constexpr double kFilterTwoPi = 6.283185307179586;
constexpr double kFilterPiSquared = 9.869604401089358;
constexpr double kFilterQuarterPi = 0.7853981633974483;

// Every design writes three numerator and three denominator coefficients, whatever orders the
// owner gave: the arrays hold at least that many.
int32 filterCoefficientSlots(int32 order) {
    return std::max(order, 2) + 1;
}

float toFilterFloat(double value) {
    return float(value);
}

} // namespace

double ComplexDouble::magnitude() const {
    return std::sqrt(re * re + im * im);
}

ComplexDouble ComplexDouble::fromAngle(double x) {
    return {std::cos(x), std::sin(x)};
}

ComplexDouble ComplexDouble::operator/(const ComplexDouble& other) const {
    const double d = other.squaredMagnitude();
    if (d == 0.0) return {FilterDesigner::kLargest, FilterDesigner::kLargest};
    return {(re * other.re + im * other.im) / d, (im * other.re - re * other.im) / d};
}

FilterDesigner::FilterDesigner(int32 numeratorOrder, int32 denominatorOrder)
    : numeratorOrder(std::max(numeratorOrder, 0)), denominatorOrder(std::max(denominatorOrder, 0)) {
    tapCount = this->numeratorOrder + 1;
    allocateCoefficients();
}

FilterDesigner::FilterDesigner(int32 type, double f1, double f2, double sampleRate, int32 tapCount)
    : sampleRate(sampleRate), type(type) {
    if (type == kRaisedCosineFir) {
        // At least one tap: the filter's loop holds and reads tapCount inputs.
        this->tapCount = std::max(tapCount, 1);
        filterMode = 0;
        numeratorOrder = this->tapCount - 1;
        denominatorOrder = 0;
        allocateCoefficients();
        a[0] = 1.0;
        xHistory = std::make_unique<float[]>(size_t(this->tapCount));
        designRaisedCosine(f2 / sampleRate, 0.5, this->tapCount);
        return;
    }
    filterMode = 1;
    this->tapCount = 3;
    numeratorOrder = 2;
    denominatorOrder = 2;
    allocateCoefficients();
    xHistory = std::make_unique<float[]>(3);
    yHistory = std::make_unique<float[]>(2);
    designBand(f1, f2, sampleRate);
}

FilterDesigner::~FilterDesigner() = default;

void FilterDesigner::allocateCoefficients() {
    b = std::make_unique<double[]>(size_t(filterCoefficientSlots(numeratorOrder)));
    a = std::make_unique<double[]>(size_t(filterCoefficientSlots(denominatorOrder)));
}

void FilterDesigner::setCoefficients(const double (&numerator)[3], const double (&denominator)[3]) {
    for (int32 k = 0; k < 3; k++) {
        b[k] = numerator[k];
        a[k] = denominator[k];
    }
}

void FilterDesigner::setIdentity() {
    setCoefficients({1.0, 0.0, 0.0}, {1.0, 0.0, 0.0});
}

void FilterDesigner::setParameters(int32 newType, float newFrequency, float newGain, float newQ) {
    setType(newType);
    setFrequency(newFrequency);
    setGain(newGain);
    setQ(newQ);
    design();
}

void FilterDesigner::design() {
    if (!dirty) return;
    dirty = false;
    switch (type) {
    case kResonator:
        designResonator();
        break;
    case kAnalogBell:
        designAnalogBell();
        break;
    case kAnalogHighShelf:
    case kAnalogLowShelf:
        designAnalogShelf();
        break;
    case kResonantHighPass:
    case kResonantLowPass:
        designResonantCut();
        break;
    case kHighPass:
    case kLowPass:
        designQualityPass();
        break;
    case kNyquistBell:
        designNyquistBell();
        break;
    case kHighShelfA:
    case kHighShelfB:
    case kHighShelfC:
    case kLowShelfA:
    case kLowShelfB:
    case kLowShelfC:
        designShelf();
        break;
    default:
        break;
    }
}

void FilterDesigner::designResonator() {
    const double w0 = kFilterTwoPi * frequency / sampleRate;
    const double r =
        std::exp((1.0 - (0.4925 * q + 0.5)) * (upperLimit - lowerLimit) * (-kFilterTwoPi) / sampleRate);
    const double c = std::cos(w0);
    const double k = c * (-4.0 * r / (r + 1.0));
    const double g = std::sqrt(1.0 - k * k / (4.0 * r)) * (1.0 - r);
    setCoefficients({g, 0.0, -g}, {1.0, -k, -r});
}

void FilterDesigner::designAnalogBell() {
    if (gain > -0.8f && gain < 0.8f) {
        setIdentity();
        return;
    }
    const double bw = std::max(minBandwidth, q * bandwidthScale);
    const double r = std::sqrt(1.0 / bw + 1.0);
    const double t = 1.0 / sampleRate;
    const double wc = 2.0 * sampleRate * std::tan(kFilterPi * frequency * t);
    const double wl = 2.0 * sampleRate * std::tan(kFilterPi * frequency * t / r);
    double g = std::pow(10.0, gain / 20.0);
    if (gain < 0.0f) g = 1.0 / g;
    const double gb = 0.95 * g;
    const double bigQ =
        std::sqrt(g * g - gb * gb) * wl * wc / (std::sqrt(gb * gb - 1.0) * (wc * wc - wl * wl));
    const double k = wc * t;
    const double k2 = k * k + 4.0;
    double num[3] = {bigQ * (k2 * bigQ / g + 2.0 * k), 2.0 * bigQ * bigQ * (k * k - 4.0) / g,
                     bigQ * (k2 * bigQ / g - 2.0 * k)};
    double den[3] = {(bigQ / g) * (k2 * bigQ + 2.0 * k), 2.0 * bigQ * bigQ * (k * k - 4.0) / g,
                     (bigQ / g) * (k2 * bigQ - 2.0 * k)};
    if (gain < 0.0f) std::swap(num, den);
    const double norm = den[0];
    for (int32 i = 0; i < 3; i++) {
        num[i] /= norm;
        den[i] /= norm;
    }
    setCoefficients(num, den);
}

void FilterDesigner::designAnalogShelf() {
    if (gain > -0.3f && gain < 0.3f) {
        setIdentity();
        return;
    }
    const bool high = type == kAnalogHighShelf;
    // The high shelf's corner is designed at 50 Hz at least; the stored frequency stays.
    const double f = high ? std::max(double(frequency), 50.0) : double(frequency);
    const double t = 1.0 / sampleRate;
    const double w = 2.0 * sampleRate * std::tan(kFilterPi * f * t);
    const double wx = high ? 30.0 * w : 0.1 * w;
    double g = std::pow(10.0, gain / 20.0);
    if (gain < 0.0f) g = 1.0 / g;
    const double gb = gain < -3.0f || gain > 3.0f ? 1.402 : 0.98 * g;
    const double g2 = g * g, gb2 = gb * gb, g3 = g2 * g;
    const double w2 = w * w, wx2 = wx * wx;
    double r = 0.0;
    if (high)
        r = (gb2 - g2) * w2 * wx2 /
            (((g2 + 2.0 * g - 1.0) * gb2 - 2.0 * g3) * w2 * wx2 + (g2 - gb2) * g2 * w2 * w2 -
             (gb2 - 1.0) * g2 * wx2 * wx2);
    else
        r = (gb2 - g2) * w2 * wx2 /
            (((g2 - 2.0 * g - 1.0) * gb2 - 2.0 * g3) * w2 * wx2 + (1.0 - gb2) * g2 * w2 * w2 +
             (g2 - gb2) * g2 * wx2 * wx2);
    const double tt = std::sqrt(g2 / ((g - 1.0) * (g - 1.0) + 1.0 / r));
    const double u = std::sqrt(r);
    const double v = wx2 * t * t;
    const double e = 2.0 * wx * t;
    double num[3];
    if (high) {
        num[0] = ((4.0 * g + v) * u + e) * tt;
        num[1] = 2.0 * tt * u * (v - 4.0 * g);
        num[2] = ((4.0 * g + v) * u - e) * tt;
    } else {
        num[0] = ((v * g + 4.0) * u + e) * tt;
        num[1] = 2.0 * tt * u * (v * g - 4.0);
        num[2] = ((v * g + 4.0) * u - e) * tt;
    }
    double den[3] = {((v + 4.0) * tt + e) * u, 2.0 * u * tt * (v - 4.0), ((v + 4.0) * tt - e) * u};
    if (gain < 0.0f) std::swap(num, den);
    const double norm = den[0];
    for (int32 i = 0; i < 3; i++) {
        num[i] /= norm;
        den[i] /= norm;
    }
    setCoefficients(num, den);
}

void FilterDesigner::designResonantCut() {
    const double top = sampleRate / 2.0 - 50.0;
    double f = frequency;
    if (f < 50.0)
        f = 50.0;
    else if (type == kResonantHighPass) {
        if (f > top) f = top;
    } else {
        if (f > 12000.0) f = 12000.0;
        if (f > top) f = top;
    }
    frequency = toFilterFloat(f);
    const double e = ((sampleRate - 44100.0) * 0.8 / 44100.0 + 1.0) * 7600.0 -
                     ((gain - gainMin) / (gainMax - gainMin) - 0.5) * 3000.0;
    designBand(double(frequency) - e, double(frequency) + e, sampleRate);
}

void FilterDesigner::designBand(double fa, double fb, double rate) {
    const double wc = kFilterPi * (fa + fb) / rate;
    const double dw = kFilterTwoPi * (fb - fa) / rate;
    const double s = std::sin(wc);
    const double alpha = s * std::sinh(std::log(2.0) * dw * wc / (2.0 * s));
    const double c = std::cos(wc);
    const double bandDen[3] = {1.0 + alpha, -2.0 * c, 1.0 - alpha};
    double num[3] = {1.0, 0.0, 0.0};
    double den[3] = {1.0, 0.0, 0.0};
    double norm = 1.0;
    switch (type) {
    case kResonantHighPass:
    case kBandHighPass:
        num[0] = (1.0 + c) / 2.0;
        num[1] = -(1.0 + c);
        num[2] = (1.0 + c) / 2.0;
        std::copy(bandDen, bandDen + 3, den);
        norm = 1.0 + alpha;
        break;
    case kResonantLowPass:
    case kBandLowPass:
        num[0] = (1.0 - c) / 2.0;
        num[1] = 1.0 - c;
        num[2] = (1.0 - c) / 2.0;
        std::copy(bandDen, bandDen + 3, den);
        norm = 1.0 + alpha;
        break;
    case kOnePole: {
        const double v = std::tan(kFilterPi * fb / rate);
        den[1] = (1.0 - v) / (1.0 + v);
        break;
    }
    case kBandPass:
        num[0] = alpha;
        num[1] = 0.0;
        num[2] = -alpha;
        std::copy(bandDen, bandDen + 3, den);
        norm = 1.0 + alpha;
        break;
    case kHighLowPass: {
        // A first-order high-pass at fa followed by a first-order low-pass at fb: the poles of
        // both lie inside the unit circle.
        const double v = std::tan(kFilterPi * fa / rate);
        const double w = std::tan(kFilterPi * fb / rate);
        const double ab = (1.0 + v) * (1.0 + w);
        const double scale = w / ab;
        num[0] = scale;
        num[1] = 0.0;
        num[2] = -scale;
        const double p = ((1.0 - w) * (1.0 + v) + (1.0 - v) * (1.0 + w)) / ab;
        const double qq = (1.0 - w) * (1.0 - v) / ab;
        den[1] = -p;
        den[2] = qq;
        break;
    }
    case kNotch:
        num[0] = 1.0;
        num[1] = -2.0 * c;
        num[2] = 1.0;
        std::copy(bandDen, bandDen + 3, den);
        norm = 1.0 + alpha;
        break;
    case kBandPassWidth: {
        const double v = std::tan(dw / 2.0);
        num[0] = v / (1.0 + v);
        num[1] = 0.0;
        num[2] = -v / (1.0 + v);
        den[1] = -2.0 * c / (1.0 + v);
        den[2] = (1.0 - v) / (1.0 + v);
        break;
    }
    default:
        // A type without a band design passes its input unchanged.
        break;
    }
    for (int32 i = 0; i < 3; i++) {
        num[i] /= norm;
        den[i] /= norm;
    }
    setCoefficients(num, den);
}

void FilterDesigner::designQualityPass() {
    const double w0 = kFilterTwoPi * frequency / sampleRate;
    const double qv = q * 9.5 + 0.5;
    const double base = (qv - 0.5) * 0.10526315789;
    const double bigQ = 9.5 * base * base * base * base + 0.5;
    const double alpha = std::sin(w0) / (2.0 * bigQ);
    const double h = 1.0 / (1.0 + alpha);
    const double c = std::cos(w0);
    const double den[3] = {1.0, -2.0 * c * h, (1.0 - alpha) * h};
    if (type == kHighPass)
        setCoefficients({h * (1.0 + c) / 2.0, -h * (1.0 + c), h * (1.0 + c) / 2.0}, den);
    else
        setCoefficients({h * (1.0 - c) / 2.0, h * (1.0 - c), h * (1.0 - c) / 2.0}, den);
}

void FilterDesigner::designNyquistBell() {
    const float e = std::pow(10.0f, gain / 20.0f);
    float bgf = 0.0f;
    if (gain > 6.0f)
        bgf = std::pow(10.0f, (gain - 3.0f) / 20.0f);
    else if (gain < -6.0f)
        bgf = std::pow(10.0f, (gain + 3.0f) / 20.0f);
    else
        bgf = std::sqrt(e);
    if (bgf == 1.0f) {
        setIdentity();
        return;
    }
    const double bigE = e;
    const double bg = bgf;
    const double e2 = bigE * bigE, bg2 = bg * bg;
    const double w0 = kFilterTwoPi * frequency / sampleRate;
    const double qv = q * 9.5 + 0.5;
    const double wt = std::tan(w0 / 2.0);
    const double p = std::pow(2.0, -0.5 / qv);
    const double wp = std::tan(p * w0 / 2.0);
    double f = std::fabs(e2 - bg2);
    if (f == 0.0) f = 1e-10;
    const double g00 = std::fabs(e2 - 1.0);
    const double f00 = std::fabs(bg2 - 1.0);
    const double s = sampleRate;
    const double k = std::sqrt((bg2 - 1.0) / (e2 - bg2)) * (s * w0 / p - p * s * w0);
    const double sp2 = (s * kFilterPi) * (s * kFilterPi);
    const double m = sp2 - (s * w0) * (s * w0);
    const double g1 = std::sqrt((e2 * k * k * sp2 + m * m) / (k * k * sp2 + m * m));
    const double g11 = std::fabs(e2 - g1 * g1);
    const double f11 = std::fabs(bg2 - g1 * g1);
    const double w2 = std::sqrt(std::max(0.0, g11 / g00)) * wt * wt;
    const double x = std::sqrt(f00 / f11) * w2;
    const double dw = std::tan(std::atan(x / wp) - p * w0 / 2.0) * (1.0 + x);
    const double f01 = std::fabs(bg2 - g1);
    const double g01 = std::fabs(e2 - g1);
    const double c = f11 * dw * dw - 2.0 * w2 * (f01 - std::sqrt(f00 * f11));
    const double d = 2.0 * w2 * (g01 - std::sqrt(g00 * g11));
    const double aq = std::sqrt(std::max(0.0, (c + d) / f));
    const double bq = std::sqrt(std::max(0.0, (e2 * c + bg2 * d) / f));
    double n = 1.0 + w2 + aq;
    if (n == 0.0) n = 1e-10;
    // Each of the five values is rounded to single precision (held as floats: the rounding must
    // not be optimised away).
    const float rounded[5] = {toFilterFloat((g1 + w2 + bq) / n), toFilterFloat(-2.0 * (g1 - w2) / n),
                              toFilterFloat((g1 - bq + w2) / n), toFilterFloat(-2.0 * (1.0 - w2) / n),
                              toFilterFloat((1.0 + w2 - aq) / n)};
    setCoefficients({double(rounded[0]), double(rounded[1]), double(rounded[2])},
                    {1.0, double(rounded[3]), double(rounded[4])});
}

void FilterDesigner::designShelf() {
    const double w0 = kFilterTwoPi * frequency / sampleRate;
    const double qv = q * 9.5 + 0.5;
    const double bigA = std::pow(10.0, gain / 40.0);
    const double s = std::sin(w0), c = std::cos(w0);
    const double r = 2.0 * std::sqrt(bigA);
    const double d =
        qv <= 0.5 ? 1.0 : std::max(0.1, 1.0 - 0.12 * (qv - 0.5) * std::sqrt(std::fabs(gain) / 24.0));
    double o = 1.0, m = 1.0;
    switch (type) {
    case kHighShelfA:
    case kLowShelfA:
        o = d;
        break;
    case kHighShelfB:
    case kLowShelfB:
        m = d;
        break;
    default:
        o = d;
        m = d;
        break;
    }
    double p = 1.0, qd = 1.0;
    if (std::fabs(gain) >= 0.01f) {
        p = gain > 0.0f ? o : m;
        qd = gain > 0.0f ? m : o;
    }
    const double alphaN = r * s * p;
    const double alphaD = r * s * qd;
    const bool low = type >= kLowShelfA;
    double n = 0.0, dn = 0.0, b1 = 0.0, a1 = 0.0;
    if (low) {
        n = (bigA + 1.0) - (bigA - 1.0) * c;
        dn = (bigA + 1.0) + (bigA - 1.0) * c;
        b1 = 2.0 * bigA * ((bigA - 1.0) - (bigA + 1.0) * c);
        a1 = -2.0 * ((bigA - 1.0) + (bigA + 1.0) * c);
    } else {
        n = (bigA + 1.0) + (bigA - 1.0) * c;
        dn = (bigA + 1.0) - (bigA - 1.0) * c;
        b1 = -2.0 * bigA * ((bigA + 1.0) * c + (bigA - 1.0));
        a1 = 2.0 * ((bigA - 1.0) - (bigA + 1.0) * c);
    }
    // Each coefficient is rounded to single precision, then both sides are divided by the rounded
    // a0.
    const float rounded[6] = {
        toFilterFloat(bigA * (n + alphaN)), toFilterFloat(b1), toFilterFloat(bigA * (n - alphaN)),
        toFilterFloat(dn + alphaD),         toFilterFloat(a1), toFilterFloat(dn - alphaD)};
    double num[3], den[3];
    for (int32 k = 0; k < 3; k++) {
        num[k] = double(rounded[k]) / double(rounded[3]);
        den[k] = double(rounded[3 + k]) / double(rounded[3]);
    }
    setCoefficients(num, den);
}

void FilterDesigner::computeResponse(ComplexDouble* out, double fLow, double fHigh, int32 count,
                                     double& minMagnitude, double& maxMagnitude) {
    if (count < 2 || !(sampleRate > 0.0) || !out) return;
    const double t = 1.0 / sampleRate;
    const double step = std::log(fHigh / fLow) / (count - 1);
    const double base = std::log(fLow);
    if (!numeratorPoints) numeratorPoints = std::make_unique<ComplexDouble[]>(size_t(numeratorOrder) + 1);
    if (!denominatorPoints)
        denominatorPoints = std::make_unique<ComplexDouble[]>(size_t(denominatorOrder) + 1);
    for (int32 i = 0; i <= numeratorOrder; i++) numeratorPoints[i] = {b[i], 0.0};
    for (int32 j = 0; j <= denominatorOrder; j++) denominatorPoints[j] = {-a[j], 0.0};
    minMagnitude = kLargest;
    maxMagnitude = -kLargest;
    for (int32 k = 0; k < count; k++) {
        const double f = std::exp(k * step + base);
        const ComplexDouble z = ComplexDouble::fromAngle(kFilterTwoPi * f * t);
        ComplexDouble num, den;
        for (int32 i = numeratorOrder; i >= 0; i--) num = num * z + numeratorPoints[i];
        for (int32 j = denominatorOrder; j >= 0; j--) den = den * z + denominatorPoints[j];
        out[k] = num / den;
        const double magnitude = out[k].magnitude();
        minMagnitude = std::min(minMagnitude, magnitude);
        maxMagnitude = std::max(maxMagnitude, magnitude);
    }
}

double FilterDesigner::sinOverX(double x) {
    return x == 0.0 ? 1.0 : std::sin(x) / x;
}

double FilterDesigner::raisedCosineWindow(double x, double rollOff) {
    const double y = rollOff * x;
    const double d = 1.0 - 4.0 * y * y / kFilterPiSquared;
    return d == 0.0 ? kFilterQuarterPi : std::cos(y) / d;
}

void FilterDesigner::designRaisedCosine(double cutoff, double rollOff, int32 count) {
    // No more taps than the numerator holds.
    const int32 n = std::min(count, numeratorOrder + 1);
    if (n < 1) return;
    const int32 h = n / 2;
    double sum = 0.0;
    for (int32 i = 0; i < h; i++) {
        const double x = kFilterTwoPi * cutoff * (i - h);
        const double tap = sinOverX(x) * raisedCosineWindow(x, rollOff);
        b[i] = tap;
        b[n - 1 - i] = tap;
        sum += 2.0 * tap;
    }
    if (n % 2 == 1) {
        b[h] = 1.0;
        sum += 1.0;
    }
    for (int32 i = 0; i < n; i++) b[i] /= sum;
}

void FilterDesigner::primeHistory(const float* samples) {
    if (!xHistory) return;
    for (int32 k = 0; k < tapCount; k++) xHistory[k] = samples[k];
}

void FilterDesigner::primeHistoryMirrored(const float* samples) {
    if (!xHistory) return;
    const int32 n = tapCount;
    const int32 h = n / 2;
    for (int32 j = 0; j < h; j++) {
        xHistory[j] = samples[h - j];
        xHistory[h + j] = samples[j];
    }
    xHistory[n - 1] = samples[h];
}

bool FilterDesigner::filterBlock(float* samples, int32 length) {
    // Only the block filter's form holds the inputs; a block must cover the taps.
    if (!xHistory || !samples || length < tapCount) return false;
    if (filterMode == 0) return filterFir(samples, length);
    if (filterMode == 1 && yHistory) return filterRecursive(samples, length);
    return false;
}

bool FilterDesigner::filterFir(float* samples, int32 length) {
    const int32 n = tapCount;
    const int32 h = n / 2;
    primeHistory(samples);
    const int32 last = length - h - 1;
    for (int32 i = h; i <= last; i++) {
        // b[0] meets the newest input held, as in the designs.
        float acc = 0.0f;
        for (int32 k = 0; k < n; k++) acc = float(double(acc) + b[k] * double(xHistory[n - 1 - k]));
        if (i < last) {
            for (int32 k = 0; k < n - 1; k++) xHistory[k] = xHistory[k + 1];
            xHistory[n - 1] = samples[i - h + n];
        }
        samples[i] = acc;
    }
    return true;
}

bool FilterDesigner::filterRecursive(float* samples, int32 length) {
    const int32 n = tapCount;
    primeHistory(samples);
    for (int32 i = n - 1; i < length; i++) {
        double acc = 0.0;
        for (int32 k = 0; k <= numeratorOrder && k < n; k++) acc += b[k] * double(xHistory[n - 1 - k]);
        for (int32 k = 0; k < denominatorOrder; k++) acc -= a[k + 1] * double(yHistory[k]);
        if (i + 1 < length) {
            for (int32 k = 0; k < n - 1; k++) xHistory[k] = xHistory[k + 1];
            xHistory[n - 1] = samples[i + 1];
        }
        samples[i] = float(acc / a[0]);
        for (int32 k = denominatorOrder - 1; k > 0; k--) yHistory[k] = yHistory[k - 1];
        yHistory[0] = samples[i];
    }
    return true;
}

void FilterDesigner::updateActive() {
    active = enabled && (type == kResonantHighPass || type == kResonantLowPass || type == kHighPass ||
                         type == kLowPass || gain != 0.0f);
}

void FilterDesigner::setType(int32 value) {
    if (value == type) return;
    type = value;
    updateActive();
    dirty = true;
}

void FilterDesigner::setFrequency(double value) {
    if (value == double(frequency)) return;
    frequency = toFilterFloat(std::min(value, sampleRate / 2.0 - 50.0));
    dirty = true;
}

void FilterDesigner::setGain(double value) {
    if (value == double(gain)) return;
    gain = toFilterFloat(value);
    updateActive();
    dirty = true;
}

void FilterDesigner::setQ(double value) {
    if (value == double(q)) return;
    q = toFilterFloat(value);
    dirty = true;
}

void FilterDesigner::setEnabled(bool value) {
    enabled = value;
    updateActive();
}

void FilterDesigner::setNumerator(const double* values) {
    for (int32 k = 0; k <= numeratorOrder; k++) b[k] = values[k];
}

void FilterDesigner::setDenominator(const double* values) {
    for (int32 k = 0; k <= denominatorOrder; k++) a[k] = values[k];
}
