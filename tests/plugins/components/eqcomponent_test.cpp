// The EQ component against its own curve: a sine at 31 log-spaced frequencies measures, through
// the EQ, the level that the designer's response of the same band settings gives (the curve's
// design: kind by band and type, frequency as its text shows it, gain and Q scaled as the curve
// scales them), within 0.1 dB. Also: all bands off and bypass are bit-identical, inversions,
// gain sweeps without steps, the frequency taper and texts, the 27 names, the momentary reset,
// the stored spectrum switch and settled silence.
#include "sequencer/mixer/processors/components/eqcomponent.h"

#include "sequencer/audio/math/filterdesigner.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/plugins/sdk/pluxtext.h"
#include "tests/support/plugins/componentrunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace ProcessorComponents;
using componentrunner::Runner;

namespace {

struct Band {
    int32 band;
    int32 type;
    double gainDb;
    double qNormalized;
    double hz;
};

double eqGainNormalized(double db) {
    return db / 48. + 0.5;
}

void setBand(Runner& run, const Band& b, bool inverse = false) {
    run.change(Plux::ParamID(kEqBandOn + b.band), 1.);
    run.change(Plux::ParamID(kEqBandType + b.band),
               eqTypeCount(b.band) > 1 ? double(b.type) / (eqTypeCount(b.band) - 1) : 0.);
    run.change(Plux::ParamID(kEqBandGain + b.band), eqGainNormalized(b.gainDb));
    run.change(Plux::ParamID(kEqBandQ + b.band), b.qNormalized);
    run.change(Plux::ParamID(kEqBandFrequency + b.band), eqFrequencyToNormalized(b.hz));
    if (inverse) run.change(Plux::ParamID(kEqBandInverse + b.band), 1.);
}

// The curve of one band as the curve provider computes it: the frequency read back from the
// controller part's text of the band's frequency value.
std::vector<double> curveDb(EqController& controller, const Band& b, double rate,
                            const std::vector<double>& at, double gainSign = 1.) {
    const double normalized = eqFrequencyToNormalized(b.hz);
    Plux::String128 text;
    controller.getParamStringByValue(Plux::ParamID(kEqBandFrequency + b.band), normalized, text);
    double hz = 0.;
    Plux::scanDouble(text, hz);
    if (hz > rate * 0.5) hz = rate * 0.5;
    FilterDesigner designer(2, 2);
    designer.sampleRate = rate;
    designer.setParameters(eqFilterKind(b.band, b.type), float(hz),
                           float(gainSign * eqGainDb(eqGainNormalized(b.gainDb))),
                           eqQPosition(b.qNormalized));
    std::vector<double> out;
    for (double f : at) {
        ComplexDouble point[2];
        double low = 0., high = 0.;
        // Two points from f to f: the response at f.
        designer.computeResponse(point, f, f, 2, low, high);
        out.push_back(20. * std::log10(point[0].magnitude()));
    }
    return out;
}

// The level of a sine of frequency f through the runner, in dB against its input: a least-squares
// fit of the settled output to the sine and cosine of f.
double measuredDb(Runner& run, double f) {
    const double rate = run.rate;
    const size_t settle = size_t(std::max(0.3 * rate, 30. * rate / f));
    const size_t measure = size_t(std::max(0.05 * rate, 8. * rate / f));
    auto in = componentrunner::sine(f, 0.25, rate, settle + measure, 1);
    auto out = run.runAll(in);
    double ss = 0., cc = 0., sc = 0., ys = 0., yc = 0.;
    for (size_t n = settle; n < settle + measure; n++) {
        const double w = 2. * 3.14159265358979323846 * f * double(n) / rate;
        const double s = std::sin(w), c = std::cos(w), y = out[0][n];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return 20. * std::log10(std::sqrt(a * a + b * b) / 0.25);
}

std::vector<double> logSpaced(int32 count) {
    std::vector<double> out;
    for (int32 j = 0; j < count; j++)
        out.push_back(std::exp(std::log(20.) + j * std::log(1000.) / (count - 1)));
    return out;
}

std::vector<std::vector<float>> eqNoise(size_t length, int32 channels = 2) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-1.f, 1.f);
    std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(length));
    for (auto& channel : out)
        for (float& s : channel) s = spread(random);
    return out;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

TEST(EqComponent, theSoundFollowsTheCurveOfTheSameSettings) {
    fakeplughost::FakeHostApplication host;
    auto* controller = new EqController;
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    std::vector<Band> bands;
    // Every type of every band, cut and boost, at the three frequencies, Q at both ends.
    int32 index = 0;
    for (int32 b = 0; b < kEqBands; b++)
        for (int32 t = 0; t < eqTypeCount(b); t++)
            for (double hz : {50., 1000., 10000.}) {
                bands.push_back({b, t, index % 2 ? -12. : 12., double(index % 3 == 0), hz});
                index++;
            }
    // The gain's ends and its middle.
    for (double gain : {-24., 0., 24.}) bands.push_back({1, 0, gain, 0.5, 1000.});
    bands.push_back({3, 1, 24., 1., 10000.});
    bands.push_back({0, 1, -24., 0., 50.});
    const std::vector<double> at = logSpaced(31);
    index = 0;
    for (const Band& b : bands) {
        const double rate = index++ % 2 ? 96000. : 44100.;
        SCOPED_TRACE(testing::Message() << "band " << b.band + 1 << " type " << b.type << " gain " << b.gainDb
                                        << " Q " << b.qNormalized << " at " << b.hz << " Hz, " << rate);
        const std::vector<double> curve = curveDb(*controller, b, rate, at);
        Runner run(new EqProcessor, rate, 1024, 1);
        setBand(run, b);
        for (size_t j = 0; j < at.size(); j++) {
            // Below -60 dB the curve leaves the display; the sine fit loses its precision there.
            if (curve[j] < -60.) continue;
            ASSERT_NEAR(measuredDb(run, at[j]), curve[j], 0.1) << at[j] << " Hz";
        }
    }
    controller->terminate();
    controller->release();
}

TEST(EqComponent, inversionNegatesTheGainAndBothInversionsCancel) {
    fakeplughost::FakeHostApplication host;
    auto* controller = new EqController;
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    const Band band{1, 0, 9., 0.3, 1000.};
    const std::vector<double> at = {200., 700., 1000., 1500., 5000.};
    const std::vector<double> negated = curveDb(*controller, band, 48000., at, -1.);
    {
        Runner run(new EqProcessor, 48000., 512, 1);
        setBand(run, band, true);
        for (size_t j = 0; j < at.size(); j++) EXPECT_NEAR(measuredDb(run, at[j]), negated[j], 0.1) << at[j];
    }
    {
        Runner run(new EqProcessor, 48000., 512, 1);
        setBand(run, band);
        run.change(kEqInverseAllId, 1.);
        for (size_t j = 0; j < at.size(); j++) EXPECT_NEAR(measuredDb(run, at[j]), negated[j], 0.1) << at[j];
    }
    // The band's inversion and the inversion of all: the plain band, sample for sample.
    auto in = eqNoise(4096);
    Runner plain(new EqProcessor, 48000., 512);
    setBand(plain, band);
    Runner twice(new EqProcessor, 48000., 512);
    setBand(twice, band, true);
    twice.change(kEqInverseAllId, 1.);
    EXPECT_TRUE(sameBits(plain.runAll(in)[0], twice.runAll(in)[0]));
    controller->terminate();
    controller->release();
}

TEST(EqComponent, allBandsOffAndBypassAreBitIdentical) {
    struct Case {
        const char* what;
        bool bandsOn;
        bool bypass;
        bool spectrum;
    } cases[] = {{"fresh", false, false, false},
                 {"bands set but off", false, false, true},
                 {"bands on, bypassed", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runner run(new EqProcessor, 96000., 256);
        for (int32 b = 0; b < kEqBands; b++) {
            run.change(Plux::ParamID(kEqBandGain + b), 0.9);
            run.change(Plux::ParamID(kEqBandOn + b), c.bandsOn ? 1. : 0.);
        }
        run.change(kEqBypass, c.bypass ? 1. : 0.);
        run.change(kEqEnableSpectrumId, c.spectrum ? 1. : 0.);
        auto in = eqNoise(256 * 8);
        auto out = run.runAll(in);
        EXPECT_TRUE(sameBits(out[0], in[0]));
        EXPECT_TRUE(sameBits(out[1], in[1]));
    }
    // Switched off after processing: identical from the block after the switch.
    Runner run(new EqProcessor, 96000., 256);
    setBand(run, {2, 1, 12., 0.5, 3000.});
    auto in = eqNoise(256 * 4);
    run.run(in, 0, 256);
    run.change(kEqBandOn + 2, 0.);
    run.run(in, 256, 256);
    run.run(in, 512, 256);
    EXPECT_EQ(std::memcmp(run.outputs[0].data(), in[0].data() + 512, 256 * sizeof(float)), 0);
}

TEST(EqComponent, aGainSweptDuringASineShowsNoStep) {
    const double rate = 48000.;
    const double amplitude = 0.5;
    // The sine's own largest step at 1 kHz, and the largest gain of the sweep (+12 dB).
    const double sineStep = amplitude * 2. * 3.14159265358979323846 * 1000. / rate;
    const double largestGain = std::pow(10., 12. / 20.);
    for (int32 block : {64, 256, 1024}) {
        SCOPED_TRACE(block);
        Runner run(new EqProcessor, rate, block, 1);
        setBand(run, {1, 0, -12., 0.5, 1000.});
        const size_t length = size_t(rate);
        auto in = componentrunner::sine(1000., amplitude, rate, length, 1);
        std::vector<float> out;
        int32 n = 0;
        for (size_t at = 0; at + size_t(block) <= length; at += size_t(block), n++) {
            // From -12 to +12 dB and back, a step every few blocks.
            if (n % 4 == 0) run.change(kEqBandGain + 1, eqGainNormalized((n / 4) % 2 ? 12. : -12.));
            run.run(in, at, block);
            out.insert(out.end(), run.outputs[0].begin(), run.outputs[0].begin() + block);
        }
        double largest = 0.;
        for (size_t s = 1; s < out.size(); s++)
            largest = std::max(largest, double(std::fabs(out[s] - out[s - 1])));
        EXPECT_LT(largest, sineStep * largestGain * 1.25);
    }
}

TEST(EqComponent, theFrequencyTaperAndTexts) {
    fakeplughost::FakeHostApplication host;
    auto* controller = new EqController;
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    struct Case {
        double hz;
        double normalized;
        const char* text;
    } cases[] = {{20., 0., "20.0"},    {1000., 0.5, "1000"}, {20000., 1., "20000"},  {50., -1., "50.0"},
                 {99.94, -1., "99.9"}, {440., -1., "440"},   {12345.6, -1., "12346"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double n = eqFrequencyToNormalized(c.hz);
        if (c.normalized >= 0.) {
            EXPECT_NEAR(n, c.normalized, 1e-9);
        }
        EXPECT_NEAR(eqNormalizedToFrequency(n), c.hz, 1e-6 * c.hz);
        Plux::String128 text;
        ASSERT_EQ(controller->getParamStringByValue(kEqBandFrequency + 2, n, text), kResultOk);
        char narrow[128];
        Plux::toCodePage(narrow, 128, text);
        EXPECT_STREQ(narrow, c.text);
    }
    struct Typed {
        const char16* text;
        tresult result;
        double hz;
    } typed[] = {{u"1.5k", kResultOk, 1500.}, {u"2 kHz", kResultOk, 2000.}, {u"440 Hz", kResultOk, 440.},
                 {u"0.5K", kResultOk, 500.},  {u"50k", kResultOk, 20000.},  {u"5", kResultOk, 20.},
                 {u"k", kResultFalse, 0.},    {u"", kResultFalse, 0.}};
    for (const Typed& t : typed) {
        Plux::ParamValue value = -1.;
        EXPECT_EQ(controller->getParamValueByString(kEqBandFrequency, t.text, &value), t.result);
        if (t.result == kResultOk) {
            EXPECT_NEAR(eqNormalizedToFrequency(value), t.hz, 1e-6 * t.hz);
        }
    }
    // Gain and Q as the curve scales them.
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(kEqBandGain, 1.), 24.);
    EXPECT_DOUBLE_EQ(eqGainDb(0.), -24.);
    EXPECT_FLOAT_EQ(eqQPosition(0.), 0.025f);
    EXPECT_FLOAT_EQ(eqQPosition(1.), 1.f);
    // Kinds by band and type; a type outside the band's gives kind 0.
    EXPECT_EQ(eqFilterKind(0, 7), 14);
    EXPECT_EQ(eqFilterKind(1, 1), 8);
    EXPECT_EQ(eqFilterKind(1, 5), 0);
    EXPECT_EQ(eqFilterKind(3, 2), 5);
    controller->terminate();
    controller->release();
}

TEST(EqComponent, theControllerPartAnswersTheTwentySevenNamesInTableOrder) {
    fakeplughost::FakeHostApplication host;
    auto* controller = new EqController;
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    const char* groups[6] = {"On", "Type", "Gain", "Frequency", "Q", "Inverse"};
    std::vector<std::string> names;
    for (const char* group : groups)
        for (int32 b = 1; b <= 4; b++) names.push_back("EqBand" + std::to_string(b) + ":" + group);
    names.push_back("Eq:InverseAll");
    names.push_back("Eq:EnableSpectrum");
    names.push_back("Eq:ResetAll");
    for (size_t i = 0; i < names.size(); i++) {
        Plux::ParamID id = 99;
        EXPECT_EQ(controller->getParameterIdByName(names[i].c_str(), &id), kResultOk) << names[i];
        EXPECT_EQ(id, Plux::ParamID(i)) << names[i];
    }
    Plux::ParamID id = 99;
    EXPECT_EQ(controller->getParameterIdByName("EqBand5:On", &id), kResultFalse);
    EXPECT_EQ(controller->getParameterIdByName("eqband1:on", &id), kResultFalse);
    EXPECT_EQ(id, 99u);
    controller->terminate();
    controller->release();
}

TEST(EqComponent, resetAllIsMomentaryAndResetsEveryControlButTheBypass) {
    // The processor: a band on, then the reset; the block after it is the input again. A press
    // released within the same block counts too.
    for (bool released : {false, true}) {
        SCOPED_TRACE(released ? "pressed and released in one block" : "pressed");
        Runner run(new EqProcessor, 48000., 256);
        setBand(run, {0, 1, 12., 0.5, 200.});
        auto in = eqNoise(256 * 3);
        run.run(in, 0, 256);
        run.change(kEqResetAllId, 1.);
        if (released) run.change(kEqResetAllId, 0., 100);
        run.run(in, 256, 256);
        run.run(in, 512, 256);
        EXPECT_EQ(std::memcmp(run.outputs[0].data(), in[0].data() + 512, 256 * sizeof(float)), 0);
        auto* state = new fakeplughost::FakeStream;
        ASSERT_EQ(run.processor->getState(state), kResultOk);
        double resetValue = 1.;
        std::memcpy(&resetValue, state->bytes.data() + 12 + 8 * kEqResetAllId, 8);
        EXPECT_EQ(resetValue, 0.);
        state->release();
    }

    // The controller part: each control that moved is told as an edit, the switch returns to 0.
    fakeplughost::FakeHostApplication host;
    auto* controller = new EqController;
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    auto* handler = new fakeplughost::RecordingComponentHandler;
    controller->setComponentHandler(handler);
    controller->setParamNormalized(kEqBandOn, 1.);
    controller->setParamNormalized(kEqBandGain + 3, 0.9);
    controller->setParamNormalized(kEqBypass, 1.);
    handler->calls.clear();
    EXPECT_EQ(controller->setParamNormalized(kEqResetAllId, 1.), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kEqResetAllId), 0.);
    EXPECT_EQ(controller->getParamNormalized(kEqBandOn), 0.);
    EXPECT_EQ(controller->getParamNormalized(kEqBandGain + 3), 0.5);
    EXPECT_EQ(controller->getParamNormalized(kEqBypass), 1.);
    const std::vector<std::string> expected = {"beginEdit 0",  "performEdit 0 0",    "endEdit 0",
                                               "beginEdit 11", "performEdit 11 0.5", "endEdit 11"};
    EXPECT_EQ(handler->calls, expected);
    controller->terminate();
    controller->release();
    handler->release();
}

TEST(EqComponent, theSpectrumSwitchIsStoredAndTheStateRoundTrips) {
    Runner first(new EqProcessor, 48000., 64);
    setBand(first, {3, 5, -6., 0.2, 8000.});
    first.change(kEqEnableSpectrumId, 1.);
    first.run({}, 0, 64);
    auto* stream = new fakeplughost::FakeStream;
    ASSERT_EQ(first.processor->getState(stream), kResultOk);
    stream->position = 0;

    fakeplughost::FakeHostApplication host;
    auto* controller = new EqController;
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    ASSERT_EQ(controller->setComponentState(stream), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kEqEnableSpectrumId), 1.);
    EXPECT_EQ(controller->getParamNormalized(kEqBandOn + 3), 1.);
    EXPECT_NEAR(controller->normalizedParamToPlain(kEqBandFrequency + 3,
                                                   controller->getParamNormalized(kEqBandFrequency + 3)),
                8000., 1e-6);
    stream->position = 0;
    auto* second = new EqProcessor;
    ASSERT_EQ(second->setState(stream), kResultOk);
    auto* again = new fakeplughost::FakeStream;
    ASSERT_EQ(second->getState(again), kResultOk);
    EXPECT_EQ(again->bytes, stream->bytes);
    again->release();
    second->release();
    stream->release();
    controller->terminate();
    controller->release();
}

TEST(EqComponent, settledSilenceIsSilentAndFlagged) {
    Runner run(new EqProcessor, 96000., 256);
    setBand(run, {0, 0, 12., 1., 60.});
    setBand(run, {3, 0, 12., 1., 12000.});
    auto in = eqNoise(256);
    run.run(in, 0, 256);
    int32 blocks = 0;
    while (run.outputSilence != 3 && blocks < 5000) {
        run.run({}, 0, 256, 3);
        blocks++;
    }
    EXPECT_EQ(run.outputSilence, 3u);
    EXPECT_GT(blocks, 1);
    for (float s : run.outputs[0]) ASSERT_EQ(s, 0.f);
}

// A band that is on at 0 dB of a bell or shelf type changes nothing: the signal passes bit for
// bit once the ramp has ended (the cut types are not neutral at any gain and are left out).
TEST(EqComponent, aBellOrShelfAtZeroDecibelsIsBitIdentical) {
    struct Case {
        int32 band;
        int32 type;
        const char* what;
    } cases[] = {{0, 0, "low parametric I"}, {0, 1, "low shelf"},          {0, 4, "low parametric II"},
                 {0, 5, "low shelf I"},      {0, 6, "low shelf II"},       {0, 7, "low shelf III"},
                 {1, 0, "mid parametric I"}, {2, 1, "mid parametric II"},  {3, 0, "high parametric I"},
                 {3, 1, "high shelf"},       {3, 4, "high parametric II"}, {3, 5, "high shelf I"},
                 {3, 6, "high shelf II"},    {3, 7, "high shelf III"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runner run(new EqProcessor, 48000., 256);
        setBand(run, {c.band, c.type, 0., 0.4, 700.});
        auto in = eqNoise(256 * 4);
        auto out = run.runAll(in);
        EXPECT_TRUE(sameBits(out[0], in[0]));
        EXPECT_TRUE(sameBits(out[1], in[1]));
    }
}
