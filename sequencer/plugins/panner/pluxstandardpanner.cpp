// The built-in standard panner: processor, controller, texts and registration (see the header).
#include "sequencer/plugins/panner/pluxstandardpanner.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/win/edition/editionstore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Plux {

namespace {

// Speaker masks are bit sets: kStereoMask is bits 0 and 1, kCentreMask is bit 2, and
// kCentreLfeMask adds bit 3 to the centre. setBusArrangements compares and intersects them.
constexpr SpeakerArrangement kMonoMask = 0x80000;
constexpr SpeakerArrangement kStereoMask = 3;
constexpr SpeakerArrangement kCentreMask = 4;
constexpr SpeakerArrangement kCentreLfeMask = 12;

// Single-precision constants of the laws.
constexpr float kSqrt2 = 1.4142135f;
// The slope of the near side in the -3 dB law: 1 - 0.5857864 * 0.5 = 0.7071, which meets kSqrtHalf
// at the centre.
constexpr float kTwoMinusSqrt2 = 0.5857864f;
constexpr float kSqrtHalf = 0.70710677f;
constexpr float kFourthRoot2 = 1.1892071f;
constexpr float kTwoMinusFourthRoot2 = 0.8107929f;
// Half of kFourthRoot2, so both branches of the -4.5 dB law arrive at this value at x = 0.5.
constexpr float kMinus4_5Centre = 0.59460354f;
constexpr float kHalfPi = 1.5707963f;
// Positions from 0.4999 to 0.5001 count as the centre, so a float that misses 0.5 by a rounding
// error still gets the exact centre gains.
constexpr float kLeftHalfEnd = 0.4999f;
constexpr float kRightHalfStart = 0.5001f;

// True when the edition value is not off. readPannerState keeps the dual and combined modes in
// that case, and the controller makes the second pan and the bypass automatable.
bool onlyStereoBalance() {
    return !EditionStore::isEditionValueOff(EditionKey::kOnlyStereoBalance);
}

// Shifting the bytes out keeps the stored state little-endian whatever the byte order of the
// machine; getWord is the inverse.
void putWord(uint8* at, uint32 value) {
    for (int i = 0; i < 4; i++) at[i] = uint8(value >> (8 * i));
}

uint32 getWord(const uint8* at) {
    return uint32(at[0]) | uint32(at[1]) << 8 | uint32(at[2]) << 16 | uint32(at[3]) << 24;
}

// Copying the bits with memcpy reinterprets them without breaking the aliasing rules that a
// pointer cast would.
float wordToFloat(uint32 word) {
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

uint32 floatToWord(float value) {
    uint32 word;
    std::memcpy(&word, &value, 4);
    return word;
}

// NaN has to be caught first: its comparisons are all false, so std::clamp would hand it back
// unchanged.
float boundedPan(float pan) {
    if (std::isnan(pan)) return 0.5f;
    return std::clamp(pan, 0.f, 1.f);
}

// A normalized value from a parameter queue, within 0..1; false for none or not a number.
bool lastPointOf(IPluxParamValueQueue* queue, ParamValue& value) {
    // Takes the last point of the block and ignores its sample offset, so a change holds for the
    // whole block and the gain ramp does the smoothing.
    int32 points = queue->getPointCount();
    int32 offset = 0;
    if (points <= 0 || queue->getPoint(points - 1, &offset, &value) != kResultOk || std::isnan(value))
        return false;
    value = std::clamp(value, 0., 1.);
    return true;
}

void zeroFill(float* buffer, int32 n) {
    if (buffer) std::memset(buffer, 0, size_t(n) * sizeof(float));
}

// Cuts the text at kString128Units - 1 units so that the terminator fits; a null source gives an
// empty string.
void copyText(const char16* from, String128 to) {
    int32 i = 0;
    for (; from && from[i] && i < kString128Units - 1; i++) to[i] = from[i];
    to[i] = 0;
}

void asciiText(const char* from, String128 to) {
    int32 i = 0;
    // Going through unsigned char keeps a byte above 127 from being sign-extended into a wrong
    // char16.
    for (; from[i] && i < kString128Units - 1; i++) to[i] = char16(static_cast<unsigned char>(from[i]));
    to[i] = 0;
}

// The translated text of key, the key itself when there is none.
const char16* translated(const char16* key) {
    const char16* text = FTranslator::instance() ? FTranslator::instance()->translate(key) : nullptr;
    return text ? text : key;
}

} // namespace

// ---- state, laws and kinds ---------------------------------------------------------------------

bool readPannerState(IPluxStream* stream, PannerState& state) {
    if (!stream) return false;
    // The zeroed buffer decides what a short stream means. If it ends after 4 bytes, the pan is as
    // stored, pan2 is 0 (hard left), the law is 0 (-6 dB) and the mode is 0 (dual), before the
    // corrections below.
    uint8 bytes[StandardPannerIds::kStateSize] = {};
    int32 have = 0;
    // Stops at the first short or failed read: what is missing stays 0.
    while (have < StandardPannerIds::kStateSize) {
        int32 read = 0;
        if (stream->read(bytes + have, StandardPannerIds::kStateSize - have, &read) != kResultOk || read <= 0)
            break;
        // The min keeps the count within the buffer even if the stream reports more bytes than
        // were asked for.
        have += std::min(read, StandardPannerIds::kStateSize - have);
    }
    state.pan = boundedPan(wordToFloat(getWord(bytes)));
    state.pan2 = boundedPan(wordToFloat(getWord(bytes + 4)));
    state.panLaw = int32(getWord(bytes + 8));
    state.stereoMode = int32(getWord(bytes + 12));
    state.bypass = int32(getWord(bytes + 16));
    // The law and the mode come from the stream as raw integers. Both are brought into range here
    // because pannerKind, the gain laws and the controller's normalized values build on them.
    if (state.panLaw < kLawMinus6 || state.panLaw > kLawEqualPower) state.panLaw = kLawMinus3;
    if (state.stereoMode < kStereoDual || state.stereoMode > kStereoBalance)
        state.stereoMode = kStereoBalance;
    // In dual mode pan is the place of the first input channel, often hard left. Kept as a
    // balance, 0 would mute the right side, so it goes back to the centre. This runs after the
    // range check, so a mode of 7 has already become balance and keeps its pan.
    if (!onlyStereoBalance() && state.stereoMode != kStereoBalance) {
        state.stereoMode = kStereoBalance;
        state.pan = 0.5f;
    }
    return true;
}

// Writes the fields as they stand, in the order readPannerState expects; corrections belong to
// reading. A short write counts as a failure.
bool writePannerState(IPluxStream* stream, const PannerState& state) {
    if (!stream) return false;
    uint8 bytes[StandardPannerIds::kStateSize];
    putWord(bytes, floatToWord(state.pan));
    putWord(bytes + 4, floatToWord(state.pan2));
    putWord(bytes + 8, uint32(state.panLaw));
    putWord(bytes + 12, uint32(state.stereoMode));
    putWord(bytes + 16, uint32(state.bypass));
    int32 written = 0;
    return stream->write(bytes, StandardPannerIds::kStateSize, &written) == kResultOk &&
           written == StandardPannerIds::kStateSize;
}

// Position x runs from 0 (left) to 1 (right). Balance ignores the pan law, so it is tested before
// the law is looked at; a law outside the enum falls to the -3 dB branch.
void pannerLawGains(int32 kind, int32 panLaw, float x, float& gainL, float& gainR) {
    if (panLaw == kLawEqualPower && kind != kKindBalance) {
        // cos(x pi/2) taken as sin((1 - x) pi/2): the same curve, but the two sides mirror
        // exactly in float, so the centre gives both sides one gain and hard right leaves the
        // left silent (the float cos of pi/2 is -4.4e-8, not 0).
        gainL = std::sin((1.f - x) * kHalfPi);
        gainR = std::sin(x * kHalfPi);
        return;
    }
    const bool left = x < kLeftHalfEnd;
    const bool right = x > kRightHalfStart;
    // The near side stays at 1 and the far side falls linearly to 0: x = 0.25 gives 1 and 0.5, x =
    // 0.75 gives 0.5 and 1. The centre leaves both sides at 1, which lets processStereoPair skip
    // the work in place.
    if (kind == kKindBalance || panLaw == kLaw0) {
        gainL = right ? 2.f * (1.f - x) : 1.f;
        gainR = left ? 2.f * x : 1.f;
        return;
    }
    switch (panLaw) {
    // A plain crossfade whose two gains add up to 1: x = 0.25 gives 0.75 and 0.25.
    case kLawMinus6:
        gainL = left || right ? 1.f - x : 0.5f;
        gainR = left || right ? x : 0.5f;
        return;
    // Two straight lines on either side of the centre: x = 0.25 gives about 0.797 and 0.297, and x
    // = 0.75 gives the same pair swapped.
    case kLawMinus4_5:
        if (left) {
            gainL = 1.f - kTwoMinusFourthRoot2 * x;
            gainR = kFourthRoot2 * x;
        } else if (right) {
            gainL = kFourthRoot2 * (1.f - x);
            gainR = (kFourthRoot2 - 1.f) + kTwoMinusFourthRoot2 * x;
        } else {
            gainL = gainR = kMinus4_5Centre;
        }
        return;
    // Built like the -4.5 dB case with a higher centre: x = 0.25 gives about 0.854 and 0.354, x =
    // 0.5 gives 0.7071 on both sides.
    default: // -3 dB
        if (left) {
            gainL = 1.f - kTwoMinusSqrt2 * x;
            gainR = kSqrt2 * x;
        } else if (right) {
            gainL = kSqrt2 * (1.f - x);
            gainR = (kSqrt2 - 1.f) + kTwoMinusSqrt2 * x;
        } else {
            gainL = gainR = kSqrtHalf;
        }
        return;
    }
}

// For stereo to stereo the mode itself is returned as the kind, so StereoMode and the first three
// PannerKind values must keep the same numbers. Examples: 1 to 2 is mono to stereo, 6 to 1
// averages, 2 to 6 and 6 to 2 copy channels.
int32 pannerKind(int32 a, int32 b, int32 stereoMode) {
    if (a <= 0 || b <= 0) return kKindNothing;
    if (a == 1) return b == 1 ? kKindMonoCopy : b == 2 ? kKindMonoToStereo : kKindChannelCopy;
    if (a == 2) {
        if (b == 1) return kKindStereoToMono;
        if (b == 2)
            return stereoMode >= kStereoDual && stereoMode <= kStereoBalance ? stereoMode : kKindBalance;
        return kKindChannelCopy;
    }
    return b == 1 ? kKindAverageToMono : kKindChannelCopy;
}

// ---- processor ---------------------------------------------------------------------------------

StandardPanner::StandardPanner() = default;
StandardPanner::~StandardPanner() = default;

tresult StandardPanner::queryInterface(const TUID& iid, void** obj) {
    // This interface works as a marker: the pointer handed out is the IPluxComponent one, so a
    // caller must use it as that. The added reference belongs to the caller.
    if (iid == IPluxBuiltInPanner::iid) {
        addRef();
        *obj = static_cast<IPluxComponent*>(this);
        return kResultOk;
    }
    return AudioEffect::queryInterface(iid, obj);
}

// The buses are added before recomputeKind because it reads their arrangements; two stereo buses
// and the default state give the balance kind. The ramp values hold until setupProcessing computes
// them from the real sample rate.
tresult StandardPanner::initialize(FUnknown* context) {
    addAudioInput(u"Stereo In", kStereoMask);
    addAudioOutput(u"Stereo Out", kStereoMask);
    setControllerClass(StandardPannerIds::kControllerClass);
    state = PannerState();
    rampLength = 440;
    rampFactor = 1.0 / 440;
    gainL1 = gainR1 = gainL2 = gainR2 = 0.5f;
    activatePending = false;
    rampLeft = 0;
    recomputeKind();
    return AudioEffect::initialize(context);
}

// Must run after anything that changes a bus arrangement or state.stereoMode, since process
// chooses its path by kind alone. A missing bus counts as 0 channels, which gives kKindNothing.
void StandardPanner::recomputeKind() {
    AudioBus* in = getAudioInput(0);
    AudioBus* out = getAudioOutput(0);
    kind = pannerKind(in ? countSpeakers(in->getArrangement()) : 0,
                      out ? countSpeakers(out->getArrangement()) : 0, state.stereoMode);
}

// More than one bus on a side is refused with nothing changed. Otherwise the arrangement is
// applied even when kResultFalse is returned: that result says outputs[0] was rewritten to what
// the panner uses instead.
tresult StandardPanner::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                           SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns > 1 || numOuts > 1) return kResultFalse;
    tresult result = kResultOk;
    if (numIns == 1 && inputs && inputs[0] == kMonoMask && numOuts == 1 && outputs) {
        SpeakerArrangement mask = outputs[0];
        // A mono input on a centre-only output needs no change; the empty branch keeps it away
        // from the tests below.
        if (mask == kCentreMask) {
        } else if ((mask & kCentreMask) && mask != kCentreLfeMask) {
            outputs[0] = kCentreMask;
            result = kResultFalse;
        } else if (mask != kStereoMask && (mask & kStereoMask)) {
            if ((mask & kStereoMask) != mask) result = kResultFalse;
            outputs[0] = mask & kStereoMask;
        }
    }
    // A side that comes without a bus gets an empty arrangement, so an earlier layout does not
    // linger when recomputeKind counts the speakers.
    if (numIns < 1 || !inputs)
        if (AudioBus* bus = getAudioInput(0)) bus->setArrangement(0);
    if (numOuts < 1 || !outputs)
        if (AudioBus* bus = getAudioOutput(0)) bus->setArrangement(0);
    AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
    recomputeKind();
    return result;
}

// The ramp lasts 10 ms or one maximum block, whichever is shorter, rounded down to a multiple of 4
// samples. At 44100 Hz with blocks of 512, 10 ms is 441 samples and the ramp becomes 440.
tresult StandardPanner::setupProcessing(ProcessSetup* setup) {
    if (!setup) return kInvalidArgument;
    int32 length = 0;
    if (setup->sampleRate > 0. && setup->maxSamplesPerBlock > 0) {
        double milliseconds = std::min(10., setup->maxSamplesPerBlock * 1000. / setup->sampleRate);
        length = int32(milliseconds * setup->sampleRate / 1000.) / 4 * 4;
    }
    rampLength = length;
    // A length of 0 gives a factor of 0. The steps in processStereoPair are then 0, and a new gain
    // applies at once instead of ramping.
    rampFactor = length > 0 ? 1.0 / length : 0.;
    return AudioEffect::setupProcessing(setup);
}

// Leaves a flag for process, which sets the gains after it has read the first block's parameter
// changes. Stopping needs no work here.
tresult StandardPanner::setProcessing(bool processing) {
    if (processing) activatePending = true;
    return kResultOk;
}

// Jumps to the gains of the current positions whatever the argument is. Clearing rampLeft makes
// the next block work out its steps anew from these gains.
tresult StandardPanner::setActive(bool) {
    pannerLawGains(kind, state.panLaw, state.pan, gainL1, gainR1);
    pannerLawGains(kind, state.panLaw, state.pan2, gainL2, gainR2);
    rampLeft = 0;
    return kResultOk;
}

// The gains are left alone, so a state loaded during playback is reached by a ramp from the
// present gains. The kind follows at once because the stereo mode may have changed.
tresult StandardPanner::setState(IPluxStream* stream) {
    if (!stream) return kInvalidArgument;
    PannerState read;
    readPannerState(stream, read);
    state = read;
    recomputeKind();
    return kResultOk;
}

tresult StandardPanner::getState(IPluxStream* stream) {
    if (!stream) return kInvalidArgument;
    return writePannerState(stream, state) ? kResultOk : kResultFalse;
}

void StandardPanner::getReachedGains(float gains[4]) const {
    gains[0] = gainL1;
    gains[1] = gainR1;
    gains[2] = gainL2;
    gains[3] = gainR2;
}

// Changes go straight into state, and process calls this before it uses state or kind. Queues
// without a usable last point are skipped.
void StandardPanner::readParameterChanges(IPluxParameterChanges* changes) {
    if (!changes) return;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; i++) {
        IPluxParamValueQueue* queue = changes->getParameterData(i);
        ParamValue value = 0.;
        if (!queue || !lastPointOf(queue, value)) continue;
        switch (queue->getParameterId()) {
        case StandardPannerIds::kPanId:
            state.pan = float(value);
            break;
        case StandardPannerIds::kPan2Id:
            state.pan2 = float(value);
            break;
        case StandardPannerIds::kPanLawId:
            // Five laws spread over 0..1 and rounded to the nearest: 0.75 gives 3 (-4.5 dB) and
            // 0.25 gives 1 (-3 dB).
            state.panLaw = int32(value * 4. + 0.5);
            break;
        case StandardPannerIds::kBypassId:
            // Truncated, not rounded: the value has to reach 1.0 to switch the bypass on.
            state.bypass = int32(value);
            break;
        case StandardPannerIds::kStereoModeId:
            // 0, 0.5 and 1 give dual, combined and balance. The kind is recomputed here so that
            // the same block already runs in the new mode.
            state.stereoMode = int32(value * 2. + 0.5);
            recomputeKind();
            break;
        default:
            break;
        }
    }
}

// The stereo kinds (0, 1, 2), mono to stereo (4) and stereo to mono (8). A gain change ramps
// over rampLength samples. A block shorter than what is left of the ramp ramps only its own
// samples: the gains reached and the samples left are kept, and the next block goes on with the
// same steps, so the ramp ends rampLength samples after it began, whatever the block lengths.
void StandardPanner::processStereoPair(int32 n, const float* inL, const float* inR, float* outL,
                                       float* outR) {
    const bool bypassed = state.bypass != 0;
    const bool dual = kind == kKindDual || kind == kKindCombined;
    float targets[4] = {};
    // Bypass is expressed as positions, so switching it ramps like any other gain change. With
    // dual kinds, 0 and 1 send the first input fully left and the second fully right, which passes
    // the pair through; for balance the centre gives 1 on both sides.
    pannerLawGains(kind, state.panLaw, !bypassed ? state.pan : dual ? 0.f : 0.5f, targets[0], targets[1]);
    if (dual) pannerLawGains(kind, state.panLaw, bypassed ? 1.f : state.pan2, targets[2], targets[3]);
    float* gains[4] = {&gainL1, &gainR1, &gainL2, &gainR2};
    const int32 used = dual ? 4 : 2;
    // A running ramp goes on while its targets stay the same. Exact float comparison works because
    // equal inputs to pannerLawGains give equal results.
    bool sameTargets = rampLeft > 0;
    for (int32 i = 0; i < used; i++) sameTargets = sameTargets && targets[i] == rampTargets[i];
    // A new target in mid-ramp starts a fresh full-length ramp from the gains reached so far, so
    // there is no jump. Going from 1 to 0.5 over 440 samples takes steps of about -0.00114.
    if (!sameTargets) {
        bool moving = false;
        for (int32 i = 0; i < used; i++) {
            rampSteps[i] = float((targets[i] - *gains[i]) * rampFactor);
            rampTargets[i] = targets[i];
            moving = moving || rampSteps[i] != 0.f;
        }
        // With no step to take, because the gains are already there or the ramp length is 0, the
        // targets apply from the first sample.
        rampLeft = moving ? rampLength : 0;
    }
    // With a ramp of 440 and blocks of 256, the first block ramps 256 samples and the second the
    // remaining 184, then holds the targets for 72.
    const int32 ramp = std::min(rampLeft, n);
    float a = gainL1, b = gainR1, c = gainL2, d = gainR2;
    const float dL = rampSteps[0], dR = rampSteps[1], dL2 = rampSteps[2], dR2 = rampSteps[3];
    const float gL = targets[0], gR = targets[1], gL2 = targets[2], gR2 = targets[3];
    int32 s = 0;
    switch (kind) {
    case kKindMonoToStereo:
        for (; s < ramp; s++) {
            // The input sample is read before either output is written, because outL may be the
            // same buffer as inL.
            const float x = inL[s];
            outL[s] = x * a;
            outR[s] = x * b;
            a += dL;
            b += dR;
        }
        for (; s < n; s++) {
            const float x = inL[s];
            outL[s] = x * gL;
            outR[s] = x * gR;
        }
        break;
    case kKindStereoToMono:
        for (; s < ramp; s++) {
            outL[s] = inL[s] * a + inR[s] * b;
            a += dL;
            b += dR;
        }
        for (; s < n; s++) outL[s] = inL[s] * gL + inR[s] * gR;
        break;
    case kKindBalance: {
        const float* ins[2] = {inL, inR};
        float* outs[2] = {outL, outR};
        float* reached[2] = {&a, &b};
        // The two sides do not mix, so each is handled alone and can use the kernel for its
        // constant part.
        for (int32 k = 0; k < 2; k++) {
            const float step = rampSteps[k];
            // A side at gain 1 that is not ramping and is processed in place already holds its
            // result. The step is a reliable sign here: once a ramp has ended, the next block
            // recomputes the steps and finds 0.
            if (targets[k] == 1.f && step == 0.f && outs[k] == ins[k]) continue;
            float g = *reached[k];
            int32 t = 0;
            if (step != 0.f)
                for (; t < ramp; t++, g += step) outs[k][t] = ins[k][t] * g;
            *reached[k] = g;
            // Covers what follows the ramp, or the whole block when this side has no step, t then
            // still being 0.
            if (t < n) bufferKernel->floatScaler().scaleUnaligned(n - t, ins[k] + t, outs[k] + t, targets[k]);
        }
        break;
    }
    default: // dual and combined
        for (; s < ramp; s++) {
            // Both inputs are taken before the outputs are written: in place, storing outL first
            // would spoil the left sample that outR still needs. Gains a and b spread the first
            // input over left and right, c and d the second.
            const float l = inL[s], r = inR[s];
            outL[s] = l * a + r * c;
            outR[s] = r * d + l * b;
            a += dL;
            b += dR;
            c += dL2;
            d += dR2;
        }
        for (; s < n; s++) {
            const float l = inL[s], r = inR[s];
            outL[s] = l * gL + r * gL2;
            outR[s] = l * gR + r * gR2;
        }
        break;
    }
    rampLeft -= ramp;
    const float reachedGains[4] = {a, b, c, d};
    // A finished ramp stores the exact targets rather than the summed gains. This drops the
    // rounding error of the additions, so the next block finds steps of 0 instead of starting a
    // tiny new ramp.
    for (int32 i = 0; i < used; i++) *gains[i] = rampLeft > 0 ? reachedGains[i] : targets[i];
}

tresult StandardPanner::process(ProcessData* data) {
    if (!data) return kInvalidArgument;
    // Runs before the bus checks so that a call without audio still takes over parameter changes.
    readParameterChanges(data->inputParameterChanges);
    // After the parameters, so that playback starts at the newest positions without a ramp from
    // old gains.
    if (activatePending) {
        setActive(true);
        activatePending = false;
    }
    if (data->numInputs < 1 || data->numOutputs < 1 || !data->inputs || !data->outputs) return kResultOk;
    AudioBusBuffers& in = data->inputs[0];
    AudioBusBuffers& out = data->outputs[0];
    const int32 n = std::max(data->numSamples, 0);
    // No input buffers at all means silence: the outputs are cleared and flagged. With no output
    // buffers either there is nothing to do, and the call fails.
    if (!in.channelBuffers32) {
        if (!out.channelBuffers32) return kResultFalse;
        for (int32 c = 0; c < out.numChannels; c++) zeroFill(out.channelBuffers32[c], n);
        out.silenceFlags = StandardPannerIds::kSilentFlags;
        return kResultOk;
    }
    // These kinds write a second output channel, so its pointer is checked before the processing
    // below relies on it.
    const bool twoOutputs =
        kind == kKindDual || kind == kKindCombined || kind == kKindBalance || kind == kKindMonoToStereo;
    if (!out.channelBuffers32 || out.numChannels < 1 || !out.channelBuffers32[0] ||
        (twoOutputs && (out.numChannels < 2 || !out.channelBuffers32[1])))
        return kResultFalse;
    float* const* ins = in.channelBuffers32;
    float* const* outs = out.channelBuffers32;
    bool silent = in.silenceFlags != 0;
    // A pair kind whose input channel is missing reads silence.
    if (kind != kKindChannelCopy && kind != kKindAverageToMono && kind != kKindNothing) {
        // The mono kinds read one input channel, the other pair kinds two. The loop stops at
        // numChannels so that no pointer beyond the array is looked at.
        const int32 needed = kind == kKindMonoToStereo || kind == kKindMonoCopy ? 1 : 2;
        if (in.numChannels < needed) silent = true;
        for (int32 c = 0; c < needed && c < in.numChannels; c++)
            if (!ins[c]) silent = true;
    }

    switch (kind) {
    case kKindMonoCopy:
        out.silenceFlags = in.silenceFlags != 0 ? in.silenceFlags
                           : silent             ? StandardPannerIds::kSilentFlags
                                                : 0;
        // In place the samples are already where they belong; otherwise a gain of 1 serves as the
        // copy.
        if (outs[0] != ins[0]) {
            if (silent || (in.silenceFlags & 1))
                zeroFill(outs[0], n);
            else
                bufferKernel->floatScaler().scaleUnaligned(n, ins[0], outs[0], 1.f);
        }
        break;
    case kKindChannelCopy: {
        out.silenceFlags = silent ? StandardPannerIds::kSilentFlags : 0;
        // Outputs beyond the inputs are cleared: for 2 to 6 the first two channels are copied and
        // the other four are filled with zeros.
        const int32 shared = std::min(in.numChannels, out.numChannels);
        for (int32 c = 0; c < out.numChannels; c++) {
            float* target = outs[c];
            if (!target) continue;
            const float* source = c < shared ? ins[c] : nullptr;
            // An in-place channel is left alone unless the input is silent; then it is cleared, so
            // its content agrees with the flags set above.
            if (source == target && !silent) continue;
            if (!source || silent)
                zeroFill(target, n);
            else
                bufferKernel->floatScaler().scaleUnaligned(n, source, target, 1.f);
        }
        break;
    }
    case kKindAverageToMono: {
        const int32 a = in.numChannels;
        bool sounding = false;
        // Starting from a > 0 also protects the 1 / a below. A single missing channel pointer
        // makes the whole result silent.
        bool complete = a > 0;
        for (int32 c = 0; c < a; c++) {
            if (!((in.silenceFlags >> (c % 32)) & 1)) sounding = true;
            if (!ins[c]) complete = false;
        }
        if (sounding && complete) {
            // Equal weights keep the sum within the range of the inputs: six channels enter at 1/6
            // each.
            bufferKernel->floatScaler().scaleSumUnaligned(n, ins, outs[0], a, 1.f / float(a));
            out.silenceFlags = 0;
        } else {
            zeroFill(outs[0], n);
            out.silenceFlags = StandardPannerIds::kSilentFlags;
        }
        break;
    }
    case kKindDual:
    case kKindCombined:
    case kKindBalance:
    case kKindMonoToStereo:
    case kKindStereoToMono:
        out.silenceFlags = silent ? StandardPannerIds::kSilentFlags : 0;
        if (silent) {
            zeroFill(outs[0], n);
            if (twoOutputs) zeroFill(outs[1], n);
            // Silence is not ramped: the targets hold from here.
            const bool dual = kind == kKindDual || kind == kKindCombined;
            // These positions must match the ones processStereoPair picks, bypass included. If
            // they differed, the first sounding block after silence would start with a ramp.
            const float position = state.bypass == 0 ? state.pan : dual ? 0.f : 0.5f;
            pannerLawGains(kind, state.panLaw, position, gainL1, gainR1);
            if (dual)
                pannerLawGains(kind, state.panLaw, state.bypass == 0 ? state.pan2 : 1.f, gainL2, gainR2);
            rampLeft = 0;
        } else {
            // The side a kind does not use is passed as null, because its array may hold just one
            // channel; the loop for that kind does not touch it.
            processStereoPair(n, ins[0], kind == kKindMonoToStereo ? nullptr : ins[1], outs[0],
                              kind == kKindStereoToMono ? nullptr : outs[1]);
        }
        break;
    // kKindNothing leaves the output buffers and their flags as they came in.
    default:
        break;
    }
    return kResultOk;
}

// ---- controller --------------------------------------------------------------------------------

namespace {

// Selects, for one parameter, both its text and its scale between normalized and plain values.
enum class PannerText { kPosition, kStereoMode, kPanLaw, kPlain };

class PannerParameter : public Parameter {
public:
    PannerParameter(const ParameterInfo& info, PannerText text) : Parameter(info), text(text) {}

    void toString(ParamValue value, String128 string) const override {
        switch (text) {
        case PannerText::kPosition:
            formatPannerPosition(value, string);
            return;
        case PannerText::kStereoMode: {
            const int32 index = int32(value * 2. + 0.5);
            copyText(translated(index == 0   ? u"Stereo Dual Panner"
                                : index == 1 ? u"Stereo Combined Panner"
                                             : u"Stereo Balance Panner"),
                     string);
            return;
        }
        case PannerText::kPanLaw: {
            // In the order of PanLaw; index 4 falls outside the table and takes the translated
            // name. A value of 0.25 gives index 1, "-3dB".
            static const char16* const names[] = {u"-6dB", u"-3dB", u"0dB", u"-4.5dB"};
            const int32 index = int32(value * 4. + 0.5);
            copyText(index >= 0 && index < 4 ? names[index] : translated(u"Equal Power"), string);
            return;
        }
        case PannerText::kPlain: {
            char number[32];
            std::snprintf(number, sizeof(number), "%d", int32(toPlain(value) + 0.5));
            asciiText(number, string);
            return;
        }
        }
    }

    // Typed text is accepted for pan positions; for the others the value stays untouched and false
    // is returned.
    bool fromString(const char16* string, ParamValue& valueNormalized) const override {
        if (text != PannerText::kPosition) return false;
        valueNormalized = parsePannerPosition(string);
        return true;
    }

    // toNormalized is the inverse and must keep the same factors, which are the highest index of
    // each list: 2 for the modes, 4 for the laws.
    double toPlain(ParamValue value) const override {
        return text == PannerText::kStereoMode ? value * 2.
               : text == PannerText::kPanLaw   ? value * 4.
                                               : value;
    }
    ParamValue toNormalized(double plain) const override {
        return text == PannerText::kStereoMode ? plain / 2.
               : text == PannerText::kPanLaw   ? plain / 4.
                                               : plain;
    }

private:
    PannerText text;
};

} // namespace

tresult StandardPannerController::initialize(FUnknown* context) {
    const bool balanceOnly = onlyStereoBalance();
    // One record, filled one parameter after another: a short title not set again carries over.
    ParameterInfo info{};
    // Copies the shared record into a new parameter, so anything set in info, such as the short
    // title, must be in place before the call.
    auto add = [&](ParamID id, const char16* title, int32 steps, ParamValue defaultValue, int32 flags,
                   UnitID unit, PannerText text) {
        info.id = id;
        copyText(title, info.title);
        info.stepCount = steps;
        info.defaultNormalizedValue = defaultValue;
        info.flags = flags;
        info.unitId = unit;
        return parameters.addParameter(new PannerParameter(info, text));
    };
    copyText(translated(u"PanLR"), info.shortTitle);
    add(StandardPannerIds::kPanId, translated(u"Left-Right"), 0, 0.5, ParameterInfo::kCanAutomate, -1,
        PannerText::kPosition);
    copyText(translated(u"PanLR2"), info.shortTitle);
    add(StandardPannerIds::kPan2Id, translated(u"Pan Left-Right2"), 0, 0.5,
        balanceOnly ? ParameterInfo::kCanAutomate : 0, -1, PannerText::kPosition);
    // The parameter's default stays 0.5 while its current value moves to 1.0, which is balance and
    // agrees with the default PannerState.
    if (Parameter* mode =
            add(StandardPannerIds::kStereoModeId, u"StereoMode", 2, 0.5, 0, -1, PannerText::kStereoMode))
        mode->setNormalized(1.0);
    // Cleared so that the bypass does not inherit the short title of the second pan.
    info.shortTitle[0] = 0;
    add(StandardPannerIds::kBypassId, u"Bypass", 1, 0.0,
        balanceOnly ? ParameterInfo::kIsBypass | ParameterInfo::kCanAutomate : ParameterInfo::kIsBypass, 0,
        PannerText::kPlain);
    copyText(translated(u"PanLR2"), info.shortTitle);
    add(StandardPannerIds::kPanLawId, u"PanLaw", 4, 0.5, 0, -1, PannerText::kPanLaw);
    return EditController::initialize(context);
}

// Reads the processor's stored state through the same function, so the controller shows the
// corrected values the processor works with.
tresult StandardPannerController::setComponentState(IPluxStream* stream) {
    if (!stream) return kInvalidArgument;
    PannerState read;
    readPannerState(stream, read);
    setParamNormalized(StandardPannerIds::kPanId, read.pan);
    setParamNormalized(StandardPannerIds::kPan2Id, read.pan2);
    setParamNormalized(StandardPannerIds::kBypassId, read.bypass);
    // The inverse of the rounding in readParameterChanges: balance (2) becomes 1.0, and law 1
    // becomes 0.25.
    setParamNormalized(StandardPannerIds::kStereoModeId, read.stereoMode / 2.);
    setParamNormalized(StandardPannerIds::kPanLawId, read.panLaw / 4.);
    return kResultOk;
}

// ---- texts ---------------------------------------------------------------------------------------

void formatPannerPosition(ParamValue value, String128 text) {
    // Maps 0..1 to -100..100 and rounds to the nearest whole number: 0.35 gives -30 and "L30",
    // while 0.498 gives -0.4 and so "C".
    const long c = std::lround((value - 0.5) * 200.);
    char buffer[32];
    if (c == 0)
        std::snprintf(buffer, sizeof(buffer), "C");
    else if (c == -100)
        std::snprintf(buffer, sizeof(buffer), "L");
    else if (c == 100)
        std::snprintf(buffer, sizeof(buffer), "R");
    else if (c < 0)
        std::snprintf(buffer, sizeof(buffer), "L%ld", -c);
    else
        std::snprintf(buffer, sizeof(buffer), "R%ld", c);
    asciiText(buffer, text);
}

ParamValue parsePannerPosition(const char16* text) {
    char narrow[kString128Units] = {};
    for (int32 i = 0; text && text[i] && i < kString128Units - 1; i++) {
        const char16 unit = text[i];
        // A C in either case ends the parsing at once, whatever else the text holds.
        if (unit == u'C' || unit == u'c') return 0.5;
        // A comma becomes a decimal point, so "L12,5" reads as 12.5 and gives 0.4375. Units
        // outside ASCII turn into spaces, which the search for a digit skips.
        narrow[i] = unit == u',' ? '.' : unit < 128 ? char(unit) : ' ';
    }
    const char* marker = std::strpbrk(narrow, "Ll");
    // Without an L, a minus sign also means left: "-20" gives 0.4.
    if (!marker) marker = std::strchr(narrow, '-');
    const bool left = marker != nullptr;
    // The number after the marker, or the first number of the text for a right value ("R51").
    const char* at = left ? marker + 1 : narrow;
    while (*at && !(*at >= '0' && *at <= '9') && *at != '.') at++;
    char* end = nullptr;
    double x = std::strtod(at, &end);
    // A side without a number means all the way: "L" gives 0 and "R" gives 1. Larger numbers are
    // cut to 100 below.
    if (end == at || std::isnan(x)) x = 100.;
    x = std::clamp(x, 0., 100.);
    return left ? (1. - x / 100.) * 0.5 : (x / 100. + 1.) * 0.5;
}

// ---- registration --------------------------------------------------------------------------------

namespace {

// The cast names the base through which the object becomes an FUnknown, the same one
// queryInterface hands out for the built-in panner interface.
FUnknown* createPannerProcessor(void*) {
    return static_cast<IPluxComponent*>(new StandardPanner);
}

FUnknown* createPannerController(void*) {
    return static_cast<IPluxEditController*>(new StandardPannerController);
}

} // namespace

bool registerStandardPanner(FComponentRegistry* registry) {
    FComponentRegistry& components = registry ? *registry : FComponentRegistry::instance();
    const FUID cid(StandardPannerIds::kProcessorClass);
    // A class that is already registered counts as success, so calling this again does no harm and
    // leaves the entry unchanged.
    if (components.findComponent(cid)) return true;
    const char16* name = EditionStore::isEditionValueOff(EditionKey::kSurround)
                             ? StandardPannerIds::kProcessorName
                             : StandardPannerIds::kSurroundProcessorName;
    if (!components.registerCompiledInWithData(FComponentDescription::kManyInstances,
                                               PluxPlugInfoManager::kAudioModuleCategory, name, &cid,
                                               createPannerProcessor, nullptr))
        return false;
    // The registration call takes no sub-categories or versions, so the new entry is looked up
    // again and completed here.
    FComponentDescription* description = components.findComponent(cid);
    if (!description) return false;
    description->setSubCategories(StandardPannerIds::kSubCategories);
    description->version = StandardPannerIds::kVersion;
    description->sdkVersion = StandardPannerIds::kSdkVersion;
    return true;
}

// Follows the same pattern as the processor but needs no further details on its entry.
bool registerStandardPannerController(FComponentRegistry* registry) {
    FComponentRegistry& components = registry ? *registry : FComponentRegistry::instance();
    const FUID cid(StandardPannerIds::kControllerClass);
    if (components.findComponent(cid)) return true;
    return components.registerCompiledInWithData(
        FComponentDescription::kManyInstances, PluxPlugInfoManager::kControllerCategory,
        StandardPannerIds::kControllerName, &cid, createPannerController, nullptr);
}

namespace {

// The lambda wraps the function to give a call without arguments, so the default null registry
// selects the process-wide one.
OneTimeProcedure pannerStartUp(
    true, [] { return registerStandardPanner(); }, StandardPannerIds::kProcessorProcedure, 50);
OneTimeProcedure pannerControllerStartUp(
    true, [] { return registerStandardPannerController(); }, StandardPannerIds::kControllerProcedure, 50);

} // namespace

} // namespace Plux
