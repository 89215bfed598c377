#include "sequencer/mixer/processors/components/eqcomponent.h"

#include "sequencer/mixer/processors/components/processorcomponents.h"

#include <cmath>
#include <cstdio>

namespace ProcessorComponents {

namespace {

constexpr uint32 kEqStateTag = 0x74735145; // "EQst"
constexpr int32 kEqAutomate = Plux::ParameterInfo::kCanAutomate;

// The designer's kinds of each band's types.
constexpr int32 kBandKinds[kEqBands][8] = {
    {FilterDesigner::kAnalogBell, FilterDesigner::kAnalogLowShelf, FilterDesigner::kResonantHighPass,
     FilterDesigner::kHighPass, FilterDesigner::kNyquistBell, FilterDesigner::kLowShelfA,
     FilterDesigner::kLowShelfB, FilterDesigner::kLowShelfC},
    {FilterDesigner::kAnalogBell, FilterDesigner::kNyquistBell},
    {FilterDesigner::kAnalogBell, FilterDesigner::kNyquistBell},
    {FilterDesigner::kAnalogBell, FilterDesigner::kAnalogHighShelf, FilterDesigner::kResonantLowPass,
     FilterDesigner::kLowPass, FilterDesigner::kNyquistBell, FilterDesigner::kHighShelfA,
     FilterDesigner::kHighShelfB, FilterDesigner::kHighShelfC},
};
constexpr int32 kBandTypeCounts[kEqBands] = {8, 2, 2, 8};

const char16* const kLowBandTypes[] = {u"Parametric I", u"Low Shelf",     u"Low Cut Resonant",
                                       u"Low Cut",      u"Parametric II", u"Low Shelf I",
                                       u"Low Shelf II", u"Low Shelf III"};
const char16* const kMidBandTypes[] = {u"Parametric I", u"Parametric II"};
const char16* const kHighBandTypes[] = {u"Parametric I",  u"High Shelf",    u"High Cut Resonant",
                                        u"High Cut",      u"Parametric II", u"High Shelf I",
                                        u"High Shelf II", u"High Shelf III"};
const char16* const* const kBandTypeTexts[kEqBands] = {kLowBandTypes, kMidBandTypes, kMidBandTypes,
                                                       kHighBandTypes};

constexpr double kBandDefaultHz[kEqBands] = {100., 1000., 5000., 10000.};
constexpr double kDefaultQ = 1.5;

const char16* const kOnTitles[kEqBands] = {u"Band 1 On", u"Band 2 On", u"Band 3 On", u"Band 4 On"};
const char16* const kTypeTitles[kEqBands] = {u"Band 1 Type", u"Band 2 Type", u"Band 3 Type", u"Band 4 Type"};
const char16* const kGainTitles[kEqBands] = {u"Band 1 Gain", u"Band 2 Gain", u"Band 3 Gain", u"Band 4 Gain"};
const char16* const kFrequencyTitles[kEqBands] = {u"Band 1 Frequency", u"Band 2 Frequency",
                                                  u"Band 3 Frequency", u"Band 4 Frequency"};
const char16* const kQTitles[kEqBands] = {u"Band 1 Q", u"Band 2 Q", u"Band 3 Q", u"Band 4 Q"};
const char16* const kInverseTitles[kEqBands] = {u"Band 1 Inverse", u"Band 2 Inverse", u"Band 3 Inverse",
                                                u"Band 4 Inverse"};

// The table, made once: the band names come from their formats.
struct EqTable {
    char names[kEqInverseAllId][24] = {};
    ParameterDescription descriptions[kEqParamCount] = {};

    EqTable() {
        const char8* formats[6] = {kEqBandOnFormat,        kEqBandTypeFormat, kEqBandGainFormat,
                                   kEqBandFrequencyFormat, kEqBandQFormat,    kEqBandInverseFormat};
        for (int32 group = 0; group < 6; group++)
            for (int32 b = 0; b < kEqBands; b++)
                std::snprintf(names[group * kEqBands + b], sizeof(names[0]), formats[group], b + 1);
        for (int32 b = 0; b < kEqBands; b++) {
            descriptions[kEqBandOn + b] = switchDescription(Plux::ParamID(kEqBandOn + b),
                                                            names[kEqBandOn + b], kOnTitles[b], kEqAutomate);
            descriptions[kEqBandType + b] = {Plux::ParamID(kEqBandType + b),
                                             names[kEqBandType + b],
                                             kTypeTitles[b],
                                             nullptr,
                                             Taper::kList,
                                             TextForm::kList,
                                             0.,
                                             double(kBandTypeCounts[b] - 1),
                                             0.,
                                             kEqAutomate | Plux::ParameterInfo::kIsList,
                                             kBandTypeTexts[b],
                                             kBandTypeCounts[b]};
            descriptions[kEqBandGain + b] = {Plux::ParamID(kEqBandGain + b),
                                             names[kEqBandGain + b],
                                             kGainTitles[b],
                                             u"dB",
                                             Taper::kLinear,
                                             TextForm::kDecibel,
                                             -kEqGainRangeDb,
                                             kEqGainRangeDb,
                                             0.,
                                             kEqAutomate};
            descriptions[kEqBandFrequency + b] = {Plux::ParamID(kEqBandFrequency + b),
                                                  names[kEqBandFrequency + b],
                                                  kFrequencyTitles[b],
                                                  u"Hz",
                                                  Taper::kEqFrequency,
                                                  TextForm::kHertz,
                                                  kEqFrequencyMinHz,
                                                  kEqFrequencyMaxHz,
                                                  kBandDefaultHz[b],
                                                  kEqAutomate};
            descriptions[kEqBandQ + b] = {Plux::ParamID(kEqBandQ + b),
                                          names[kEqBandQ + b],
                                          kQTitles[b],
                                          nullptr,
                                          Taper::kLinear,
                                          TextForm::kQ,
                                          0.3,
                                          12.,
                                          kDefaultQ,
                                          kEqAutomate};
            descriptions[kEqBandInverse + b] = switchDescription(
                Plux::ParamID(kEqBandInverse + b), names[kEqBandInverse + b], kInverseTitles[b], kEqAutomate);
        }
        descriptions[kEqInverseAllId] =
            switchDescription(kEqInverseAllId, kEqInverseAll, u"Invert All", kEqAutomate);
        descriptions[kEqEnableSpectrumId] =
            switchDescription(kEqEnableSpectrumId, kEqEnableSpectrum, u"Spectrum", 0);
        descriptions[kEqResetAllId] = switchDescription(kEqResetAllId, kEqResetAll, u"Reset All", 0);
        descriptions[kEqBypass] =
            switchDescription(kEqBypass, nullptr, u"Bypass", kEqAutomate | Plux::ParameterInfo::kIsBypass);
    }
};

const EqTable& eqTable() {
    static const EqTable table;
    return table;
}

} // namespace

const ParameterDescription* eqDescriptions() {
    return eqTable().descriptions;
}

int32 eqFilterKind(int32 band, int32 typeValue) {
    if (band < 0 || band >= kEqBands || typeValue < 0 || typeValue >= kBandTypeCounts[band]) return 0;
    return kBandKinds[band][typeValue];
}

int32 eqTypeCount(int32 band) {
    return band >= 0 && band < kEqBands ? kBandTypeCounts[band] : 0;
}

double eqGainDb(double normalized) {
    return (normalized - 0.5) * 2. * kEqGainRangeDb;
}

float eqQPosition(double normalized) {
    return float((normalized * 11.7 + 0.3) / 12.);
}

double eqDesignFrequency(double hz, double sampleRate) {
    const double shown = hz < 100. ? std::round(hz * 10.) / 10. : std::round(hz);
    return shown > sampleRate * 0.5 ? sampleRate * 0.5 : shown;
}

EqProcessor::EqProcessor()
    : BuiltInProcessor(eqDescriptions(), kEqParamCount, kEqStateTag, kEqControllerClass) {
    applyValues(true);
}

void EqProcessor::valueArrived(Plux::ParamID id, double, double largest) {
    if (id == kEqResetAllId && largest > 0.5) resetArrived = true;
}

void EqProcessor::applyValues(bool immediate) {
    if (resetArrived) {
        // Every control but the bypass to its default, the momentary switch included.
        for (int32 i = 0; i < int32(kEqParamCount); i++)
            if (i != kEqBypass) values[i] = defaultNormalized(descriptions[i]);
        resetArrived = false;
    }
    bypassed = values[kEqBypass] > 0.5;
    if (immediate) wetShare = bypassed ? 0. : 1.;
    const bool invertAll = values[kEqInverseAllId] > 0.5;
    const double rate = getSampleRate();
    for (int32 b = 0; b < kEqBands; b++) {
        BiquadCoefficients design;
        if (values[kEqBandOn + b] > 0.5) {
            double gain = eqGainDb(values[kEqBandGain + b]);
            if ((values[kEqBandInverse + b] > 0.5) != invertAll) gain = -gain;
            design = designBiquad(designs[b], rate, eqFilterKind(b, int32(getPlain(kEqBandType + b))),
                                  eqDesignFrequency(getPlain(kEqBandFrequency + b), rate), gain,
                                  eqQPosition(values[kEqBandQ + b]));
        }
        bands[b].setTarget(design, immediate);
    }
}

void EqProcessor::resetProcessing() {
    for (RampedBiquad& band : bands) band.reset();
}

void EqProcessor::processBlock(const Plux::AudioBusBuffers* in, Plux::AudioBusBuffers& out, int32 channels,
                               int32 samples, Plux::ProcessData&) {
    const double wetTarget = bypassed ? 0. : 1.;
    // The bypass fades between the processed and the plain signal over the ramp; from a neutral
    // start there is nothing to fade.
    bool neutralStart = true;
    for (RampedBiquad& band : bands) neutralStart = neutralStart && band.startsNeutral();
    if (neutralStart) wetShare = wetTarget;
    const bool bypassDone = bypassed && wetShare == 0.;
    RampedBiquad* active[kEqBands];
    int32 activeCount = 0;
    for (RampedBiquad& band : bands) {
        if (bypassDone) {
            // What the filters held before the bypass must not sound after it.
            band.finishBlock();
            band.reset();
        }
        if (!band.isBypassed()) active[activeCount++] = &band;
    }
    if (bypassDone || activeCount == 0) {
        wetShare = wetTarget;
        passThrough(in, out, channels, samples);
        return;
    }
    const bool wetMoves = wetShare != wetTarget;
    bool allSilent = true;
    for (int32 c = 0; c < channels; c++) allSilent = allSilent && isSilentInput(in, c);
    if (allSilent) {
        bool settled = true;
        for (int32 i = 0; i < activeCount; i++)
            settled = settled && !active[i]->isRamping() && active[i]->isSettled(channels);
        if (settled) {
            for (int32 i = 0; i < activeCount; i++) active[i]->reset();
            wetShare = wetTarget;
            writeSilence(out, channels, samples);
            return;
        }
    }
    const int32 ramp = rampLength(samples);
    // Samples outside, channels inside: the channels' filter recursions overlap.
    const float* sources[kMaxChannels];
    float* targets[kMaxChannels];
    for (int32 c = 0; c < channels; c++) {
        sources[c] = inputChannel(in, c);
        targets[c] = out.channelBuffers32[c];
    }
    for (int32 s = 0; s < samples; s++) {
        const double w = s < ramp ? wetShare + (wetTarget - wetShare) * (double(s + 1) / ramp) : wetTarget;
        for (int32 c = 0; c < channels; c++) {
            if (!targets[c]) continue;
            const double dry = sources[c] ? double(sources[c][s]) : 0.;
            double x = dry;
            for (int32 i = 0; i < activeCount; i++) x = active[i]->tick(c, x, s, ramp);
            if (wetMoves) x = w == 0. ? dry : dry + (x - dry) * w;
            targets[c][s] = float(x);
        }
    }
    out.silenceFlags = 0;
    wetShare = wetTarget;
    for (RampedBiquad& band : bands) band.finishBlock();
}

EqController::EqController() : BuiltInController(eqDescriptions(), kEqParamCount, kEqStateTag) {}

tresult EqController::setParamNormalized(Plux::ParamID id, Plux::ParamValue value) {
    if (id != kEqResetAllId || !(value > 0.5)) return BuiltInController::setParamNormalized(id, value);
    for (int32 i = 0; i < count; i++) {
        if (descriptions[i].id == kEqBypass || descriptions[i].id == kEqResetAllId) continue;
        Plux::Parameter* parameter = getParameterObject(descriptions[i].id);
        const double reset = defaultNormalized(descriptions[i]);
        if (!parameter || !parameter->setNormalized(reset)) continue;
        beginEdit(descriptions[i].id);
        performEdit(descriptions[i].id, reset);
        endEdit(descriptions[i].id);
    }
    if (Plux::Parameter* reset = getParameterObject(kEqResetAllId)) reset->setNormalized(0.);
    return kResultOk;
}

} // namespace ProcessorComponents
