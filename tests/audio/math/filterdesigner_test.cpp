#include "sequencer/audio/math/filterdesigner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

constexpr double kDesignRate = 44100.0;
constexpr double kDesignNyquist = kDesignRate / 2.0;

// The biquad's transfer function evaluated directly:
// H = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2) at z = e^(i 2 pi f / rate).
std::complex<double> designTransferAt(const FilterDesigner& d, double f, double rate = kDesignRate) {
    const std::complex<double> zInverse = std::polar(1.0, -2.0 * M_PI * f / rate);
    std::complex<double> num = 0.0, den = 0.0, power = 1.0;
    for (int32 k = 0; k <= std::max(d.getNumeratorOrder(), d.getDenominatorOrder()); k++) {
        if (k <= d.getNumeratorOrder()) num += d.getNumerator()[k] * power;
        if (k <= d.getDenominatorOrder()) den += d.getDenominator()[k] * power;
        power *= zInverse;
    }
    return num / den;
}

double designDbAt(const FilterDesigner& d, double f) {
    return 20.0 * std::log10(std::abs(designTransferAt(d, f)));
}

FilterDesigner* designBandOf(int32 type, float frequency, float gain, float q) {
    auto* d = new FilterDesigner(2, 2);
    d->minBandwidth = 0.3;
    d->bandwidthScale = 12.0;
    d->setParameters(type, frequency, gain, q);
    return d;
}

// The magnitudes computeResponse gives agree with the direct evaluation at the same frequencies,
// and its range brackets them.
void expectDesignResponseMatchesTransfer(FilterDesigner& d, const char* what) {
    constexpr int32 kPoints = 64;
    std::vector<ComplexDouble> out(kPoints);
    double lowest = 0, highest = 0;
    d.computeResponse(out.data(), 20.0, 20000.0, kPoints, lowest, highest);
    for (int32 k = 0; k < kPoints; k++) {
        const double f = std::exp(k * std::log(1000.0) / (kPoints - 1) + std::log(20.0));
        const double direct = std::abs(designTransferAt(d, f));
        EXPECT_NEAR(out[k].magnitude(), direct, 1e-9 * std::max(1.0, direct)) << what << " at " << f;
        EXPECT_LE(lowest, out[k].magnitude() + 1e-12) << what;
        EXPECT_GE(highest, out[k].magnitude() - 1e-12) << what;
    }
}

struct DesignResponseCase {
    const char* name;
    int32 type;
    float frequency, gain, q;
    std::vector<std::pair<double, double>> points; // (Hz, dB)
    double tolerance;                              // dB
};

TEST(FilterDesignerResponse, theBandsReachTheirFigures) {
    const DesignResponseCase cases[] = {
        {"bell +6", 1, 1000, 6, 0.3f, {{1000, 6}, {0, 0}, {kDesignNyquist, 0}}, 1e-6},
        {"bell +12", 1, 1000, 12, 0.3f, {{1000, 12}, {0, 0}, {kDesignNyquist, 0}}, 1e-6},
        {"bell -9", 1, 1000, -9, 0.3f, {{1000, -9}, {0, 0}, {kDesignNyquist, 0}}, 1e-6},
        // Rounded to single precision, and prescribed near rather than at 0 dB at Nyquist.
        {"nyquist bell +6", 8, 1000, 6, 0.3f, {{1000, 6}, {0, 0}, {kDesignNyquist, 0}}, 0.01},
        {"nyquist bell +12", 8, 1000, 12, 0.3f, {{1000, 12}, {0, 0}, {kDesignNyquist, 0}}, 0.01},
        {"nyquist bell -9", 8, 1000, -9, 0.3f, {{1000, -9}, {0, 0}, {kDesignNyquist, 0}}, 0.01},
        {"analog high shelf", 2, 1000, 6, 0, {{0, 0}, {kDesignNyquist, 6}, {1000, 2.93}}, 0.01},
        {"analog low shelf", 3, 1000, 6, 0, {{0, 6}, {kDesignNyquist, 0}, {1000, 2.99}}, 0.01},
        {"high shelf A", 9, 1000, 6, 0.5f, {{0, 0}, {kDesignNyquist, 6}}, 1e-4},
        {"high shelf B", 10, 1000, 6, 0.5f, {{0, 0}, {kDesignNyquist, 6}}, 1e-4},
        {"high shelf C", 11, 1000, 6, 0.5f, {{0, 0}, {kDesignNyquist, 6}}, 1e-4},
        {"low shelf A", 12, 1000, 6, 0.5f, {{0, 6}, {kDesignNyquist, 0}}, 1e-4},
        {"low shelf B", 13, 1000, 6, 0.5f, {{0, 6}, {kDesignNyquist, 0}}, 1e-4},
        {"low shelf C", 14, 1000, 6, 0.5f, {{0, 6}, {kDesignNyquist, 0}}, 1e-4},
        {"resonant high-pass", 4, 1000, 0, 0, {{1000, -4.36}}, 0.01},
        {"resonant low-pass", 5, 1000, 0, 0, {{1000, -4.36}}, 0.01},
        {"high-pass", 6, 1000, 0, 0.2f, {{1000, -5.76}}, 0.01},
        {"low-pass", 7, 1000, 0, 0.2f, {{1000, -5.76}}, 0.01},
        {"low-pass q 0", 7, 1000, 0, 0, {{20, 0}}, 0.01},
        // Gains too small to design pass the signal unchanged.
        {"bell below 0.8 dB", 1, 1000, 0.5f, 0.3f, {{0, 0}, {1000, 0}, {5000, 0}}, 0},
        {"analog high shelf below 0.3 dB", 2, 1000, 0.2f, 0, {{0, 0}, {1000, 0}, {kDesignNyquist, 0}}, 0},
        {"analog low shelf below 0.3 dB", 3, 1000, 0.2f, 0, {{0, 0}, {1000, 0}, {kDesignNyquist, 0}}, 0},
        {"nyquist bell at 0 dB", 8, 1000, 0, 0.3f, {{0, 0}, {1000, 0}, {kDesignNyquist, 0}}, 0},
    };
    for (const DesignResponseCase& c : cases) {
        FilterDesigner* d = designBandOf(c.type, c.frequency, c.gain, c.q);
        EXPECT_EQ(d->getDenominator()[0], 1.0) << c.name;
        for (const auto& [f, dB] : c.points)
            EXPECT_NEAR(designDbAt(*d, f), dB, c.tolerance) << c.name << " at " << f;
        expectDesignResponseMatchesTransfer(*d, c.name);
        delete d;
    }
}

TEST(FilterDesignerResponse, shelfVariantsApplyTheQualityDifferently) {
    // Three ways of applying q at the corner, high and low shelves alike.
    const double expected[3] = {0.21, 5.79, 3.00};
    for (int32 variant = 0; variant < 3; variant++) {
        FilterDesigner* high = designBandOf(9 + variant, 1000, 6, 0.5f);
        EXPECT_NEAR(designDbAt(*high, 1000), expected[variant], 0.01) << "high shelf " << 9 + variant;
        delete high;
    }
}

TEST(FilterDesignerResponse, theLowPassFallsAboveItsCorner) {
    FilterDesigner* d = designBandOf(7, 1000, 0, 0);
    std::vector<ComplexDouble> out(100);
    double lowest = 0, highest = 0;
    d->computeResponse(out.data(), 20.0, 20000.0, 100, lowest, highest);
    EXPECT_NEAR(out[0].magnitude(), 1.0, 1e-3);
    for (int32 k = 51; k < 100; k++) EXPECT_LT(out[k].magnitude(), out[k - 1].magnitude()) << k;
    for (const ComplexDouble& c : out) {
        EXPECT_GE(c.magnitude(), lowest);
        EXPECT_LE(c.magnitude(), highest);
    }
    EXPECT_EQ(lowest, std::min(out[0].magnitude(), out[99].magnitude()));

    // No response without points, a sample rate or an output: outputs untouched.
    double untouchedLow = -5, untouchedHigh = -5;
    d->computeResponse(out.data(), 20.0, 20000.0, 1, untouchedLow, untouchedHigh);
    d->computeResponse(nullptr, 20.0, 20000.0, 10, untouchedLow, untouchedHigh);
    d->sampleRate = 0;
    d->computeResponse(out.data(), 20.0, 20000.0, 10, untouchedLow, untouchedHigh);
    EXPECT_EQ(untouchedLow, -5);
    EXPECT_EQ(untouchedHigh, -5);
    delete d;
}

TEST(FilterDesignerResponse, aZeroDenominatorGivesTheLargestFloat) {
    FilterDesigner d(2, 2);
    const double b[3] = {1, 0, 0}, a[3] = {0, 0, 0};
    d.setNumerator(b);
    d.setDenominator(a);
    ComplexDouble out[2];
    double lowest = 0, highest = 0;
    d.computeResponse(out, 100.0, 1000.0, 2, lowest, highest);
    EXPECT_EQ(out[0].re, FilterDesigner::kLargest);
    EXPECT_EQ(out[0].im, FilterDesigner::kLargest);
    const ComplexDouble z = ComplexDouble::fromAngle(M_PI / 2);
    EXPECT_NEAR(z.re, 0.0, 1e-15);
    EXPECT_EQ(z.im, 1.0);
    const ComplexDouble q = ComplexDouble(3, 4) / ComplexDouble(0, 1);
    EXPECT_DOUBLE_EQ(q.re, 4.0);
    EXPECT_DOUBLE_EQ(q.im, -3.0);
    EXPECT_EQ(ComplexDouble(3, 4).magnitude(), 5.0);
    EXPECT_EQ(ComplexDouble(3, 4).squaredMagnitude(), 25.0);
}

TEST(FilterDesignerParameters, limitsStorageAndDesignOnce) {
    // The analog high shelf designs at 50 Hz at least and keeps the stored value.
    FilterDesigner* at20 = designBandOf(2, 20, 6, 0);
    FilterDesigner* at50 = designBandOf(2, 50, 6, 0);
    EXPECT_EQ(at20->getFrequency(), 20.0f);
    for (int32 k = 0; k < 3; k++) {
        EXPECT_EQ(at20->getNumerator()[k], at50->getNumerator()[k]);
        EXPECT_EQ(at20->getDenominator()[k], at50->getDenominator()[k]);
    }
    delete at20;
    delete at50;

    FilterDesigner* resonant = designBandOf(5, 15000, 0, 0);
    EXPECT_EQ(resonant->getFrequency(), 12000.0f);
    delete resonant;
    FilterDesigner* high = designBandOf(6, 30000, 0, 0);
    EXPECT_EQ(high->getFrequency(), 22000.0f);

    // The same parameters again design nothing: coefficients set by hand stay.
    const double mark[3] = {7, 8, 9};
    high->setNumerator(mark);
    high->setParameters(6, 22000, 0, 0);
    EXPECT_FALSE(high->isDirty());
    EXPECT_EQ(high->getNumerator()[0], 7.0);
    // Type 15 has no design here: the coefficients stay.
    high->setParameters(15, 22000, 0, 0);
    EXPECT_EQ(high->getNumerator()[1], 8.0);
    EXPECT_FALSE(high->isDirty());
    delete high;

    FilterDesigner d(2, 2);
    d.setFrequency(30000);
    EXPECT_EQ(d.getFrequency(), 22000.0f);
    EXPECT_TRUE(d.isDirty());
    d.setFrequency(22000);
    EXPECT_EQ(d.getFrequency(), 22000.0f);
}

TEST(FilterDesignerParameters, activeFollowsEnabledTypeAndGain) {
    struct ActiveCase {
        int32 type;
        double gain;
        bool enabled, active;
    };
    const ActiveCase cases[] = {{6, 0, true, true},  {1, 0, true, false},  {1, 3, true, true},
                                {4, 0, true, true},  {6, 0, false, false}, {1, 3, false, false},
                                {9, -2, true, true}, {0, 0, true, false}};
    for (const ActiveCase& c : cases) {
        FilterDesigner d(2, 2);
        d.setType(c.type);
        d.setGain(c.gain);
        EXPECT_FALSE(d.isActive());
        d.setEnabled(c.enabled);
        EXPECT_EQ(d.isActive(), c.active) << c.type << " " << c.gain;
        d.setGain(0);
        EXPECT_EQ(d.isActive(), c.enabled && c.type >= 4 && c.type <= 7);
    }
}

TEST(FilterDesignerRaisedCosine, tapsOfTheFirForm) {
    struct TapCase {
        int32 taps;
        double f2, rate;
        std::vector<double> expected;
    };
    const TapCase cases[] = {
        {5, 0, kDesignRate, {0.2, 0.2, 0.2, 0.2, 0.2}},
        {1, 1000, kDesignRate, {1.0}},
        {4, 1, 10, {0.2201, 0.2799, 0.2799, 0.2201}},
    };
    for (const TapCase& c : cases) {
        FilterDesigner d(15, 0, c.f2, c.rate, c.taps);
        EXPECT_EQ(d.getFilterMode(), 0);
        ASSERT_EQ(d.getTapCount(), c.taps);
        for (int32 k = 0; k < c.taps; k++) EXPECT_NEAR(d.getNumerator()[k], c.expected[k], 1e-4) << k;
    }

    FilterDesigner d(15, 0, 1000, kDesignRate, 31);
    double sum = 0;
    for (int32 k = 0; k < 31; k++) {
        EXPECT_EQ(d.getNumerator()[k], d.getNumerator()[30 - k]);
        sum += d.getNumerator()[k];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(std::abs(designTransferAt(d, 0)), 1.0, 1e-12);
    EXPECT_NEAR(std::abs(designTransferAt(d, 1000)), 0.51, 0.01);
    EXPECT_NEAR(std::abs(designTransferAt(d, 1500)), 0.15, 0.01);
    EXPECT_LT(std::abs(designTransferAt(d, 3000)), 0.01);

    EXPECT_EQ(FilterDesigner::sinOverX(0.0), 1.0);
    EXPECT_DOUBLE_EQ(FilterDesigner::sinOverX(M_PI / 2), 2.0 / M_PI);
    EXPECT_EQ(FilterDesigner::raisedCosineWindow(0.0, 0.5), 1.0);
}

TEST(FilterDesignerBands, edgeDesignsOfTheSecondForm) {
    const double fa = 500, fb = 2000, centre = (fa + fb) / 2;
    struct BandCase {
        int32 type;
        double atZero, atCentre, atNyquist;
    };
    const BandCase cases[] = {{19, 0, 1, 0}, {22, 0, 1, 0}, {21, 1, 0, 1}};
    for (const BandCase& c : cases) {
        FilterDesigner d(c.type, fa, fb, kDesignRate, 0);
        EXPECT_NEAR(std::abs(designTransferAt(d, 0)), c.atZero, 1e-9) << c.type;
        EXPECT_NEAR(std::abs(designTransferAt(d, centre)), c.atCentre, 1e-9) << c.type;
        EXPECT_NEAR(std::abs(designTransferAt(d, kDesignNyquist)), c.atNyquist, 1e-9) << c.type;
        EXPECT_TRUE(d.isDirty()) << "the constructor's design leaves the designer dirty";
    }
    for (auto [band, cut] : {std::pair{17, 5}, std::pair{18, 4}}) {
        FilterDesigner x(band, fa, fb, kDesignRate, 0), y(cut, fa, fb, kDesignRate, 0);
        for (int32 k = 0; k < 3; k++) {
            EXPECT_EQ(x.getNumerator()[k], y.getNumerator()[k]);
            EXPECT_EQ(x.getDenominator()[k], y.getDenominator()[k]);
        }
    }
    FilterDesigner onePole(16, fa, fb, kDesignRate, 0);
    EXPECT_NEAR(std::abs(designTransferAt(onePole, 0)), 0.572, 1e-3);
    EXPECT_NEAR(std::abs(designTransferAt(onePole, kDesignNyquist)), 3.986, 1e-3);
}

TEST(FilterDesignerBands, theHighLowPassIsStable) {
    // A first-order high-pass at fa times a first-order low-pass at fb: both poles lie inside
    // the unit circle, so an impulse dies away.
    for (auto [fa, fb] : {std::pair{500.0, 2000.0}, std::pair{100.0, 300.0}, std::pair{2000.0, 15000.0}}) {
        FilterDesigner d(20, fa, fb, kDesignRate, 0);
        const double a1 = d.getDenominator()[1], a2 = d.getDenominator()[2];
        const std::complex<double> root = std::sqrt(std::complex<double>(a1 * a1 - 4 * a2));
        EXPECT_LT(std::abs((-a1 + root) / 2.0), 1.0) << fa << ".." << fb;
        EXPECT_LT(std::abs((-a1 - root) / 2.0), 1.0) << fa << ".." << fb;
        std::vector<float> block(4096, 0.0f);
        block[2] = 1.0f;
        ASSERT_TRUE(d.filterBlock(block.data(), int32(block.size())));
        EXPECT_LT(std::fabs(block.back()), 1e-6f);
        // Its numerator is the two first-order sections' product: silence at 0 Hz and Nyquist.
        EXPECT_NEAR(std::abs(designTransferAt(d, 0)), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(designTransferAt(d, kDesignNyquist)), 0.0, 1e-12);
        const double peak = std::abs(designTransferAt(d, std::sqrt(fa * fb)));
        EXPECT_GT(peak, 0.3);
        EXPECT_LT(peak, 1.0);
    }
}

TEST(FilterDesignerBlocks, theFirFormFiltersInsideTheBlock) {
    FilterDesigner d(15, 0, 0, kDesignRate, 5);
    // A sample past the block that would poison any output reading it.
    float block[11] = {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, std::numeric_limits<float>::quiet_NaN()};
    block[0] = 0.25f;
    block[9] = -0.5f;
    ASSERT_TRUE(d.filterBlock(block, 10));
    const float expected[10] = {0.25f, 0, 1.05f, 1, 1, 1, 1, -0.1f, 0, -0.5f};
    for (int32 i = 0; i < 10; i++) EXPECT_FLOAT_EQ(block[i], expected[i]) << i;

    // b[0] meets the newest input held: with the taps 1, 0, 0 each output is the input after it.
    FilterDesigner three(15, 0, 0, kDesignRate, 3);
    const double newest[3] = {1, 0, 0};
    three.setNumerator(newest);
    float ramp[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(three.filterBlock(ramp, 6));
    const float shifted[6] = {1, 3, 4, 5, 6, 6};
    for (int32 i = 0; i < 6; i++) EXPECT_EQ(ramp[i], shifted[i]) << i;
}

TEST(FilterDesignerBlocks, theRecursiveFormCarriesItsOutputs) {
    FilterDesigner d(19, 500, 2000, kDesignRate, 0);
    const double b[3] = {1, 1, 1}, a[3] = {1, -1, 0};
    d.setNumerator(b);
    d.setDenominator(a);
    float first[4] = {1, 1, 1, 1};
    ASSERT_TRUE(d.filterBlock(first, 4));
    EXPECT_EQ(std::vector<float>(first, first + 4), (std::vector<float>{1, 1, 3, 6}));
    float second[4] = {1, 1, 1, 1};
    ASSERT_TRUE(d.filterBlock(second, 4));
    EXPECT_EQ(std::vector<float>(second, second + 4), (std::vector<float>{1, 1, 9, 12}));

    // b[0] meets the newest input, as in the designs: 1, 0, 0 passes the block as it is.
    FilterDesigner pass(21, 500, 2000, kDesignRate, 0);
    const double newest[3] = {1, 0, 0}, none[3] = {1, 0, 0};
    pass.setNumerator(newest);
    pass.setDenominator(none);
    float ramp[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(pass.filterBlock(ramp, 5));
    EXPECT_EQ(std::vector<float>(ramp, ramp + 5), (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST(FilterDesignerBlocks, aBandPassKeepsTheCentreInPhase) {
    // At the centre the band-pass passes a sine unchanged in amplitude and sign, as its response
    // says.
    const double centre = 1250;
    FilterDesigner d(19, 500, 2000, kDesignRate, 0);
    std::vector<float> block(44100);
    for (size_t i = 0; i < block.size(); i++)
        block[i] = float(std::sin(2 * M_PI * centre * double(i) / kDesignRate));
    const std::vector<float> input = block;
    ASSERT_TRUE(d.filterBlock(block.data(), int32(block.size())));
    for (size_t i = 40000; i < block.size(); i++) EXPECT_NEAR(block[i], input[i], 1e-3) << i;
}

TEST(FilterDesignerBlocks, blocksTheFilterCannotTakeStayUnchanged) {
    FilterDesigner equaliser(2, 2);
    equaliser.setParameters(7, 1000, 0, 0);
    float block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(equaliser.filterBlock(block, 8)) << "the first form holds no inputs";
    FilterDesigner fir(15, 0, 1000, kDesignRate, 5);
    EXPECT_FALSE(fir.filterBlock(block, 4)) << "shorter than the taps";
    FilterDesigner band(19, 500, 2000, kDesignRate, 0);
    EXPECT_FALSE(band.filterBlock(block, 2));
    for (int32 i = 0; i < 8; i++) EXPECT_EQ(block[i], float(i + 1));

    // Mirrored priming reflects the block's start about its first sample.
    FilterDesigner five(15, 0, 0, kDesignRate, 5);
    five.primeHistoryMirrored(block);
    EXPECT_EQ(std::vector<float>(five.getInputHistory(), five.getInputHistory() + 5),
              (std::vector<float>{3, 2, 1, 2, 3}));
    FilterDesigner four(15, 0, 0, kDesignRate, 4);
    four.primeHistoryMirrored(block);
    EXPECT_EQ(std::vector<float>(four.getInputHistory(), four.getInputHistory() + 4),
              (std::vector<float>{3, 2, 1, 3}));
}

} // namespace
