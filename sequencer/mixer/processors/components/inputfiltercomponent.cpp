#include "sequencer/mixer/processors/components/inputfiltercomponent.h"

#include "sequencer/mixer/processors/components/processorcomponents.h"

#include <cmath>
#include <cstring>

namespace ProcessorComponents {

namespace {

constexpr uint32 kInputFilterStateTag = 0x74734649; // "IFst"
constexpr int32 kFilterAutomate = Plux::ParameterInfo::kCanAutomate;

const ParameterDescription kInputFilterDescriptions[kInputFilterParamCount] = {
    {kInputGain, nullptr, u"Input Gain", u"dB", Taper::kLinear, TextForm::kDecibel, kInputGainMinDb,
     kInputGainMaxDb, 0., kFilterAutomate},
    switchDescription(kInputPhase, nullptr, u"Phase", kFilterAutomate),
    switchDescription(kLowCutOn, nullptr, u"Low Cut", kFilterAutomate),
    {kLowCutFrequency, nullptr, u"Low Cut Frequency", u"Hz", Taper::kLogarithmic, TextForm::kHertz,
     kLowCutMinHz, kLowCutMaxHz, kLowCutMinHz, kFilterAutomate},
    switchDescription(kHighCutOn, nullptr, u"High Cut", kFilterAutomate),
    {kHighCutFrequency, nullptr, u"High Cut Frequency", u"Hz", Taper::kLogarithmic, TextForm::kHertz,
     kHighCutMinHz, kHighCutMaxHz, kHighCutMaxHz, kFilterAutomate},
    switchDescription(kInputFilterBypass, nullptr, u"Bypass",
                      kFilterAutomate | Plux::ParameterInfo::kIsBypass),
};

BiquadCoefficients designCut(FilterDesigner& designer, int32 type, double frequency, double sampleRate) {
    return designBiquad(designer, sampleRate, type, frequency, 0., butterworthQPosition());
}

} // namespace

const ParameterDescription* inputFilterDescriptions() {
    return kInputFilterDescriptions;
}

float butterworthQPosition() {
    // The designer's cut filters have Q = 9.5 p^4 + 0.5 for the position p (its bandwidth
    // scaling folded in); solved for Q = 1/sqrt 2.
    static const float position = float(std::pow((std::sqrt(0.5) - 0.5) / 9.5, 0.25) / (9.5 * 0.10526315789));
    return position;
}

InputFilterProcessor::InputFilterProcessor()
    : BuiltInProcessor(kInputFilterDescriptions, kInputFilterParamCount, kInputFilterStateTag,
                       kInputFilterControllerClass) {
    applyValues(true);
}

void InputFilterProcessor::applyValues(bool immediate) {
    bypassed = values[kInputFilterBypass] > 0.5;
    double gain = std::pow(10., getPlain(kInputGain) * 0.05);
    if (values[kInputPhase] > 0.5) gain = -gain;
    targetGain = gain;
    if (immediate) {
        currentGain = gain;
        wetShare = bypassed ? 0. : 1.;
    }
    const double rate = getSampleRate();
    BiquadCoefficients identity;
    lowCut.setTarget(values[kLowCutOn] > 0.5 ? designCut(lowCutDesign, FilterDesigner::kHighPass,
                                                         getPlain(kLowCutFrequency), rate)
                                             : identity,
                     immediate);
    highCut.setTarget(values[kHighCutOn] > 0.5 ? designCut(highCutDesign, FilterDesigner::kLowPass,
                                                           getPlain(kHighCutFrequency), rate)
                                               : identity,
                      immediate);
}

void InputFilterProcessor::resetProcessing() {
    lowCut.reset();
    highCut.reset();
    currentGain = targetGain;
}

void InputFilterProcessor::processBlock(const Plux::AudioBusBuffers* in, Plux::AudioBusBuffers& out,
                                        int32 channels, int32 samples, Plux::ProcessData&) {
    const bool gainMoves = currentGain != targetGain;
    const double wetTarget = bypassed ? 0. : 1.;
    // The bypass fades between the processed and the plain signal over the ramp; from a neutral
    // start there is nothing to fade.
    if (currentGain == 1. && lowCut.startsNeutral() && highCut.startsNeutral()) wetShare = wetTarget;
    if (bypassed && wetShare == 0.) {
        // Bypassed: changes made meanwhile apply without a ramp, and what the filters held before
        // must not sound once they are used again.
        currentGain = targetGain;
        lowCut.finishBlock();
        highCut.finishBlock();
        lowCut.reset();
        highCut.reset();
        passThrough(in, out, channels, samples);
        return;
    }
    if (!gainMoves && currentGain == 1. && lowCut.isBypassed() && highCut.isBypassed()) {
        wetShare = wetTarget;
        passThrough(in, out, channels, samples);
        return;
    }
    const bool wetMoves = wetShare != wetTarget;
    bool allSilent = true;
    for (int32 c = 0; c < channels; c++) allSilent = allSilent && isSilentInput(in, c);
    if (allSilent && !gainMoves && lowCut.isSettled(channels) && highCut.isSettled(channels) &&
        !lowCut.isRamping() && !highCut.isRamping()) {
        wetShare = wetTarget;
        writeSilence(out, channels, samples);
        return;
    }
    const int32 ramp = rampLength(samples);
    const bool low = !lowCut.isBypassed();
    const bool high = !highCut.isBypassed();
    uint64 silence = 0;
    // Samples outside, channels inside: the channels' filter recursions overlap.
    const float* sources[kMaxChannels];
    float* targets[kMaxChannels];
    for (int32 c = 0; c < channels; c++) {
        sources[c] = inputChannel(in, c);
        targets[c] = out.channelBuffers32[c];
        if (!sources[c] && !low && !high) silence |= uint64(1) << c;
    }
    for (int32 s = 0; s < samples; s++) {
        const double g = gainMoves && s < ramp
                             ? currentGain + (targetGain - currentGain) * (double(s + 1) / ramp)
                             : targetGain;
        const double w = s < ramp ? wetShare + (wetTarget - wetShare) * (double(s + 1) / ramp) : wetTarget;
        for (int32 c = 0; c < channels; c++) {
            if (!targets[c]) continue;
            const double dry = sources[c] ? double(sources[c][s]) : 0.;
            double x = dry * g;
            if (low) x = lowCut.tick(c, x, s, ramp);
            if (high) x = highCut.tick(c, x, s, ramp);
            if (wetMoves) x = w == 0. ? dry : dry + (x - dry) * w;
            targets[c][s] = float(x);
        }
    }
    out.silenceFlags = silence;
    currentGain = targetGain;
    wetShare = wetTarget;
    lowCut.finishBlock();
    highCut.finishBlock();
}

InputFilterController::InputFilterController()
    : BuiltInController(kInputFilterDescriptions, kInputFilterParamCount, kInputFilterStateTag) {}

} // namespace ProcessorComponents
