/*
 * Compresses all channels with one shared gain: the loudest channel of each sample drives a peak
 * detector with hold, whose excess over the threshold is smoothed into a reduction in dB and
 * combined with the make-up gain. `applyValues` turns parameter values into targets and
 * coefficients, and `processBlock` moves the running state towards them, ramping make-up and
 * bypass over the start of a block. Bypass, silence and settings that change nothing take shorter
 * paths. `processBlock` ends in `reportOutputs`, which sends the meter values back as output
 * parameter changes.
 */
#include "sequencer/mixer/processors/components/compressorcomponent.h"

#include "sequencer/mixer/processors/components/processorcomponents.h"

#include <algorithm>
#include <cmath>

namespace ProcessorComponents {

namespace {

// Both the processor and the controller pass this tag to their bases; a state stored under another
// tag is refused by `readState`.
constexpr uint32 kCompressorStateTag = 0x74734D43; // "CMst"
constexpr int32 kCompAutomate = Plux::ParameterInfo::kCanAutomate;
// Below this the detector reads silence.
constexpr double kDetectorFloor = 1e-9;
// Output values move by less than this (normalized) are not sent again.
constexpr double kOutputStep = 0.0001;

// The rows have to stand in the order of their ids, since the processor uses the id as index. The
// same order is the order of the stored state, so inserting a row in the middle would shift older
// values onto other parameters.
const ParameterDescription kCompressorDescriptions[kCompressorParamCount] = {
    {kThreshold, kCompThreshold, u"Threshold", u"dB", Taper::kLinear, TextForm::kDecibel, kThresholdMinDb,
     kThresholdMaxDb, -20., kCompAutomate},
    {kRatio, kCompRatio, u"Ratio", nullptr, Taper::kLinear, TextForm::kNumber, kRatioMin, kRatioMax, 2.,
     kCompAutomate},
    {kAttack, kCompAttack, u"Attack", u"ms", Taper::kLogarithmic, TextForm::kMilliseconds, kAttackMinMs,
     kAttackMaxMs, 10., kCompAutomate},
    {kRelease, kCompRelease, u"Release", u"ms", Taper::kLogarithmic, TextForm::kMilliseconds, kReleaseMinMs,
     kReleaseMaxMs, 100., kCompAutomate},
    switchDescription(kAutoRelease, kCompAutoRelease, u"Auto Release", kCompAutomate),
    switchDescription(kAutoMakeUp, kCompAutoMakeUp, u"Auto Make-Up", kCompAutomate),
    {kMakeUpGain, kCompMakeUpGain, u"Make-Up Gain", u"dB", Taper::kLinear, TextForm::kDecibel, 0.,
     kMakeUpMaxDb, 0., kCompAutomate},
    {kGainReduction, kCompGainReduction, u"Gain Reduction", u"dB", Taper::kLinear, TextForm::kDecibel, 0.,
     kGainReductionRangeDb, 0., 0},
    {kGainReductionMax, kCompGainReductionMax, u"Gain Reduction Max", u"dB", Taper::kLinear,
     TextForm::kDecibel, 0., kGainReductionRangeDb, 0., 0},
    switchDescription(kGainReductionPeakHold, kCompGainReductionPeakHold, u"Peak Hold", 0),
    switchDescription(kResetGainReductionMax, kCompResetGainReductionMax, u"Reset Max", 0),
    switchDescription(kCompressorBypass, nullptr, u"Bypass", kCompAutomate | Plux::ParameterInfo::kIsBypass),
};

// The point is dropped when the host passes no change list or gives no queue.
void addOutputPoint(IPluxParameterChanges* changes, Plux::ParamID id, int32 offset, double value) {
    if (!changes) return;
    int32 index = 0;
    if (IPluxParamValueQueue* queue = changes->addParameterData(id, &index))
        queue->addPoint(offset, value, &index);
}

} // namespace

const ParameterDescription* compressorDescriptions() {
    return kCompressorDescriptions;
}

CompressorProcessor::CompressorProcessor()
    : BuiltInProcessor(kCompressorDescriptions, kCompressorParamCount, kCompressorStateTag,
                       kCompressorControllerClass) {
    // The base constructor has filled `values` with the defaults but cannot make this call, as
    // `applyValues` is pure virtual there.
    applyValues(true);
}

// The share of the remaining distance covered per sample, so that about 63 % is covered in the
// given time. 10 ms at 44100 Hz are 441 samples and give about 0.00227. The minimum of one sample
// keeps the divisor away from zero.
double CompressorProcessor::coefficient(double milliseconds) const {
    const double samples = std::max(milliseconds * 0.001 * getSampleRate(), 1.);
    return 1. - std::exp(-1. / samples);
}

void CompressorProcessor::applyValues(bool immediate) {
    bypassed = values[kCompressorBypass] > 0.5;
    thresholdDb = getPlain(kThreshold);
    const double ratio = std::max(getPlain(kRatio), 1.);
    // The share of the excess that is taken away: 0.75 at ratio 4, and 0 at ratio 1, which the
    // unchanged-copy path in `processBlock` tests for.
    ratioFactor = 1. - 1. / ratio;
    attackCoefficient = coefficient(getPlain(kAttack));
    const double releaseMs = getPlain(kRelease);
    releaseCoefficient = coefficient(releaseMs);
    fastReleaseCoefficient = coefficient(kAutoReleaseFastMs);
    // The slow stage charges only as fast as it releases: only sustained reduction builds it.
    slowChargeCoefficient = releaseCoefficient;
    autoRelease = values[kAutoRelease] > 0.5;
    peakHold = values[kGainReductionPeakHold] > 0.5;
    // The automatic gain is half of the reduction a 0 dB peak would get: threshold -20 and ratio 2
    // reduce it by 10 dB, so the make-up is 5 dB.
    targetMakeUpDb = values[kAutoMakeUp] > 0.5 ? -thresholdDb * ratioFactor / 2. : getPlain(kMakeUpGain);
    // Without `immediate` the current values stay behind, and `processBlock` ramps them to the new
    // targets.
    if (immediate) {
        currentMakeUpDb = targetMakeUpDb;
        wetShare = bypassed ? 0. : 1.;
    }
    holdSamples = std::max(1, int32(std::lround(kPeakHoldMs * 0.001 * getSampleRate())));
    // The loop updates `slow` only with auto release on. A leftover value would keep the tests for
    // no reduction in `processBlock` from passing.
    if (!autoRelease) slow = 0.;
}

// `envelope` and `envelopeDb` are set as a pair, -300 standing for silence. `maxReduction` is
// kept, as it lasts until the reset switch is pressed.
void CompressorProcessor::resetProcessing() {
    envelope = 0.;
    envelopeDb = -300.;
    holdLeft = 0;
    fast = slow = 0.;
    shownReduction = shownHoldLeft = 0.;
    currentMakeUpDb = targetMakeUpDb;
}

// Runs before the block is processed, so the new maximum already counts this block. Setting the
// value back to 0 makes the switch momentary and keeps it out of a stored state.
void CompressorProcessor::valueArrived(Plux::ParamID id, double, double largest) {
    if (id == kResetGainReductionMax && largest > 0.5) {
        maxReduction = 0.;
        values[kResetGainReductionMax] = 0.;
    }
}

void CompressorProcessor::processBlock(const Plux::AudioBusBuffers* in, Plux::AudioBusBuffers& out,
                                       int32 channels, int32 samples, Plux::ProcessData& data) {
    const double wetTarget = bypassed ? 0. : 1.;
    // From no reduction and no make-up gain there is nothing to fade.
    if (fast == 0. && slow == 0. && currentMakeUpDb == 0.) wetShare = wetTarget;
    // Taken only when the fade into bypass is over. The block in which bypass is switched on still
    // has `wetShare` at 1 and runs the loop below. The make-up gain may jump here, as it is not
    // heard.
    if (bypassed && wetShare == 0.) {
        currentMakeUpDb = targetMakeUpDb;
        passThrough(in, out, channels, samples);
        reportOutputs(data, samples, getGainReductionDb());
        return;
    }
    const float* sources[kMaxChannels];
    bool allSilent = true;
    for (int32 c = 0; c < channels; c++) {
        sources[c] = inputChannel(in, c);
        allSilent = allSilent && !sources[c];
    }
    // Fixed before the loop, since `currentMakeUpDb` keeps its old value as start of the ramp
    // until the block is done.
    const bool makeUpMoves = currentMakeUpDb != targetMakeUpDb;
    double blockPeak = getGainReductionDb();
    if (allSilent) {
        // Silence stays silence: the detector reads nothing and the reduction releases.
        const int32 held = std::min(holdLeft, samples);
        // The rest of the hold passes first and only the remaining samples release: with 100 held
        // samples in a block of 256, the release runs for 156.
        holdLeft -= held;
        if (holdLeft == 0) {
            envelope = 0.;
            envelopeDb = -300.;
            const double n = samples - held;
            // n steps of the loop's smoothing towards 0 in one go, as each step multiplies by 1 -
            // coefficient.
            fast *= std::pow(1. - (autoRelease ? fastReleaseCoefficient : releaseCoefficient), n);
            slow *= std::pow(1. - releaseCoefficient, n);
            // The decay alone only creeps towards zero; an exact 0 is what the tests for no
            // reduction need.
            if (fast < 1e-9) fast = 0.;
            if (slow < 1e-9) slow = 0.;
        }
        // No ramp is needed, since a jump in gain cannot be heard in silence.
        currentMakeUpDb = targetMakeUpDb;
        wetShare = wetTarget;
        writeSilence(out, channels, samples);
        reportOutputs(data, samples, blockPeak);
        return;
    }
    // The gain would be exactly 1 for the whole block, so the samples are copied bit for bit.
    if (!makeUpMoves && currentMakeUpDb == 0. && ratioFactor == 0. && fast == 0. && slow == 0.) {
        wetShare = wetTarget;
        passThrough(in, out, channels, samples);
        reportOutputs(data, samples, 0.);
        return;
    }
    const int32 ramp = rampLength(samples);
    const bool wetMoves = wetShare != wetTarget;
    const double fallCoefficient = autoRelease ? fastReleaseCoefficient : releaseCoefficient;
    // No real gain has this value, so the first sample computes its own.
    double lastGainDb = 1e300;
    double gain = 1.;
    for (int32 s = 0; s < samples; s++) {
        double peak = 0.;
        for (int32 c = 0; c < channels; c++)
            if (sources[c]) peak = std::max(peak, double(std::fabs(sources[c][s])));
        // The detector: a new peak is taken at once and held; after the hold it follows.
        if (peak >= envelope) {
            // The logarithm is taken only when the peak differs; for an equal peak `envelopeDb`
            // still fits and only the hold starts again.
            if (peak != envelope) envelopeDb = peak > kDetectorFloor ? 20. * std::log10(peak) : -300.;
            envelope = peak;
            holdLeft = holdSamples;
        } else if (holdLeft > 0) {
            holdLeft--;
        } else {
            envelope = peak;
            envelopeDb = peak > kDetectorFloor ? 20. * std::log10(peak) : -300.;
        }
        // A peak of 0.5 is about -6 dB; with threshold -20 and ratio 4 the target is 14 * 0.75 =
        // 10.5 dB of reduction.
        const double target = envelopeDb > thresholdDb ? (envelopeDb - thresholdDb) * ratioFactor : 0.;
        fast += (target - fast) * (target > fast ? attackCoefficient : fallCoefficient);
        // Within a ten-millionth of a dB the smoothing has arrived: the gain then stays put.
        if (std::fabs(target - fast) < 1e-7) fast = target;
        // A reduction that has all but released is none, so that ratio 1 ends bit-identical.
        if (fast < 1e-12) fast = 0.;
        double reduction = fast;
        if (autoRelease) {
            slow += (target - slow) * (target > slow ? slowChargeCoefficient : releaseCoefficient);
            if (std::fabs(target - slow) < 1e-7) slow = target;
            if (slow < 1e-12) slow = 0.;
            // After a short peak `slow` has hardly charged and the fast release is heard; after
            // long reduction `slow` is the larger one and holds the gain down.
            reduction = std::max(fast, slow);
        }
        blockPeak = std::max(blockPeak, reduction);
        // Counting from s + 1 makes the last sample of the ramp land on the target.
        const double makeUp = makeUpMoves && s < ramp ? currentMakeUpDb + (targetMakeUpDb - currentMakeUpDb) *
                                                                              (double(s + 1) / ramp)
                                                      : targetMakeUpDb;
        const double gainDb = makeUp - reduction;
        // `pow` is costly, so it runs only when the gain moves; a settled compressor reuses the
        // factor.
        if (gainDb != lastGainDb) {
            gain = std::pow(10., gainDb * 0.05);
            lastGainDb = gainDb;
        }
        // Into or out of the bypass: the gain moves between 1 and the compressor's over the ramp.
        double heard = gain;
        if (wetMoves) {
            // Halfway into bypass with a gain of 0.5, w is 0.5 and the heard gain is 1 - 0.5 * 0.5
            // = 0.75.
            const double w =
                s < ramp ? wetShare + (wetTarget - wetShare) * (double(s + 1) / ramp) : wetTarget;
            heard = 1. + (gain - 1.) * w;
        }
        // The peak of this sample was taken over all channels before anything is written, so a
        // channel may have the same buffer for input and output.
        for (int32 c = 0; c < channels; c++) {
            if (float* target = out.channelBuffers32[c])
                target[s] = sources[c] ? float(double(sources[c][s]) * heard) : 0.f;
        }
    }
    uint64 silence = 0;
    for (int32 c = 0; c < channels; c++)
        if (!sources[c]) silence |= uint64(1) << c;
    out.silenceFlags = silence;
    // The ramp is never longer than the block, so both fades have arrived here.
    currentMakeUpDb = targetMakeUpDb;
    wetShare = wetTarget;
    reportOutputs(data, samples, blockPeak);
}

// `blockPeak` is the largest reduction within the block and `now` the one at its end. The maximum
// takes the former, so a peak that has already released still counts.
void CompressorProcessor::reportOutputs(Plux::ProcessData& data, int32 samples, double blockPeak) {
    const double now = getGainReductionDb();
    maxReduction = std::max(maxReduction, blockPeak);
    if (peakHold) {
        // An equal or larger peak restarts the hold. It is counted down by whole blocks, and once
        // it is used up the display drops to the present value.
        if (blockPeak >= shownReduction) {
            shownReduction = blockPeak;
            shownHoldLeft = kShownPeakHoldMs * 0.001 * getSampleRate();
        } else if (shownHoldLeft > 0.) {
            shownHoldLeft -= samples;
        } else {
            shownReduction = now;
        }
    } else {
        shownReduction = now;
        shownHoldLeft = 0.;
    }
    // Both meter rows are linear from 0 dB, so dividing by the range gives the normalized value;
    // larger reductions show as full scale.
    const double shown = std::min(shownReduction / kGainReductionRangeDb, 1.);
    const double max = std::min(maxReduction / kGainReductionRangeDb, 1.);
    const int32 last = std::max(samples - 1, 0);
    // The second condition lets the meter reach an exact zero: from 0.00005 to 0 is less than the
    // step, yet it is sent.
    if (std::fabs(shown - sentReduction) >= kOutputStep || (shown == 0. && sentReduction != 0.)) {
        addOutputPoint(data.outputParameterChanges, kGainReduction, last, shown);
        sentReduction = shown;
    }
    if (std::fabs(max - sentMax) >= kOutputStep || (max == 0. && sentMax != 0.)) {
        addOutputPoint(data.outputParameterChanges, kGainReductionMax, last, max);
        sentMax = max;
    }
}

CompressorController::CompressorController()
    : BuiltInController(kCompressorDescriptions, kCompressorParamCount, kCompressorStateTag) {}

// Clears the shown maximum at once and lets the switch spring back to 0, without passing the press
// on to the base. The processor clears its own maximum in `valueArrived`.
tresult CompressorController::setParamNormalized(Plux::ParamID id, Plux::ParamValue value) {
    if (id == kResetGainReductionMax && value > 0.5) {
        if (Plux::Parameter* max = getParameterObject(kGainReductionMax)) max->setNormalized(0.);
        if (Plux::Parameter* reset = getParameterObject(kResetGainReductionMax)) reset->setNormalized(0.);
        return kResultOk;
    }
    return BuiltInController::setParamNormalized(id, value);
}

} // namespace ProcessorComponents
