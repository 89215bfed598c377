/*
 * Converts parameter values between normalized, plain and text form by one description table, and
 * moves them in and out of a small binary state. The controller and the processor base both work
 * from that table, so a value typed, stored or automated means the same on either side. Host
 * changes enter through `process`, land bounded in `values`, reach the derived class through
 * `valueArrived` and `applyValues`, and only then is the block rendered by `processBlock`. The
 * processor uses a parameter id directly as index into both the table and `values`, so each row
 * has to sit at the index equal to its id.
 */
#include "sequencer/mixer/processors/components/builtincomponent.h"

#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/plugins/sdk/pluxtext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace ProcessorComponents {

namespace {

// NaN fails both comparisons and comes back as NaN, so `toNormalized`, `readState` and `process`
// test for finite values before they call this.
double componentUnitBounded(double value) {
    return value < 0. ? 0. : value > 1. ? 1. : value;
}

// The exponent of the equaliser's frequency taper, for which 1 kHz lies at 0.5.
const double kEqFrequencyExponent = std::log(0.5) / std::log(49. / 999.);

// Low byte first whatever the byte order of the machine: 0x74734D43 is stored as 43 4D 73 74.
void stateWordPut(uint8* at, uint32 value) {
    for (int i = 0; i < 4; i++) at[i] = uint8(value >> (8 * i));
}

uint32 stateWordGet(const uint8* at) {
    return uint32(at[0]) | uint32(at[1]) << 8 | uint32(at[2]) << 16 | uint32(at[3]) << 24;
}

// A stream that takes fewer bytes than asked counts as failed, even when it reports ok.
bool stateWriteAll(IPluxStream* stream, const void* data, int32 size) {
    int32 written = 0;
    return stream->write(data, size, &written) == kResultOk && written == size;
}

bool stateReadAll(IPluxStream* stream, void* data, int32 size) {
    int32 read = 0;
    return stream->read(data, size, &read) == kResultOk && read == size;
}

} // namespace

// The result is a divisor in `toNormalized`, hence the floor of 1 for lists with one entry or
// none. Four entries give 3 steps; the continuous tapers give 0.
int32 stepCount(const ParameterDescription& row) {
    switch (row.taper) {
    case Taper::kSwitch:
        return 1;
    case Taper::kList:
        return std::max(row.itemCount - 1, 1);
    default:
        return 0;
    }
}

// 1000 Hz gives c = 980 / 19980, about 0.049, and the power of about 0.23 lifts that to 0.5.
// Bounding c first keeps a negative base out of `pow`, so frequencies below the minimum give 0.
double eqFrequencyToNormalized(double hz) {
    double c = (hz - kEqFrequencyMinHz) / 19980.;
    return std::pow(componentUnitBounded(c), kEqFrequencyExponent);
}

double eqNormalizedToFrequency(double normalized) {
    return kEqFrequencyMinHz + 19980. * std::pow(componentUnitBounded(normalized), 1. / kEqFrequencyExponent);
}

// Bounds its input first, so a normalized value outside 0..1 gives an end of the range.
double toPlain(const ParameterDescription& row, double normalized) {
    double n = componentUnitBounded(normalized);
    switch (row.taper) {
    case Taper::kLinear:
        return row.minPlain + n * (row.maxPlain - row.minPlain);
    case Taper::kLogarithmic:
        // Equal steps of n multiply by equal factors: from 1 to 100, n = 0.5 gives 10. Both limits
        // have to be above zero.
        return row.minPlain * std::pow(row.maxPlain / row.minPlain, n);
    case Taper::kEqFrequency:
        return eqNormalizedToFrequency(n);
    case Taper::kSwitch:
    case Taper::kList: {
        int32 steps = stepCount(row);
        // Rounds to the nearest step: with 3 steps, 0.4 becomes floor(1.2 + 0.5) = 1. For a
        // switch, 0.5 already counts as on.
        return std::floor(n * steps + 0.5);
    }
    }
    return n;
}

// The inverse of `toPlain`. A plain value that is not finite falls back to the row's default,
// which `defaultNormalized` converts through this same function; the default in a description
// therefore has to be finite.
double toNormalized(const ParameterDescription& row, double plain) {
    if (!std::isfinite(plain)) return defaultNormalized(row);
    switch (row.taper) {
    case Taper::kLinear:
        // The range must not be empty, since its width is the divisor.
        return componentUnitBounded((plain - row.minPlain) / (row.maxPlain - row.minPlain));
    case Taper::kLogarithmic:
        // Returns before the logarithm, which has no finite result for zero or negative values.
        if (plain <= row.minPlain) return 0.;
        return componentUnitBounded(std::log(plain / row.minPlain) / std::log(row.maxPlain / row.minPlain));
    case Taper::kEqFrequency:
        return eqFrequencyToNormalized(plain);
    case Taper::kSwitch:
    case Taper::kList: {
        int32 steps = stepCount(row);
        // Entry 2 of 3 steps becomes 0.667, which `toPlain` rounds back to 2.
        return componentUnitBounded(std::floor(plain + 0.5) / steps);
    }
    }
    return 0.;
}

double defaultNormalized(const ParameterDescription& row) {
    return toNormalized(row, row.defaultPlain);
}

// Each form but the list with texts is printed into a local ASCII buffer and copied to the 16-bit
// output at the end.
void formatValue(const ParameterDescription& row, double normalized, Plux::String128 out) {
    double plain = toPlain(row, normalized);
    char text[64];
    switch (row.text) {
    case TextForm::kDecibel:
        std::snprintf(text, sizeof(text), "%.1f dB", plain);
        break;
    case TextForm::kNumber:
        std::snprintf(text, sizeof(text), "%.1f", plain);
        break;
    case TextForm::kMilliseconds:
        std::snprintf(text, sizeof(text), plain < 100. ? "%.1f ms" : "%.0f ms", plain);
        break;
    case TextForm::kHertz:
        std::snprintf(text, sizeof(text), plain < 100. ? "%.1f" : "%.0f", plain);
        break;
    case TextForm::kQ:
        std::snprintf(text, sizeof(text), "%.2f", plain);
        break;
    case TextForm::kSwitch:
        std::snprintf(text, sizeof(text), "%s", plain > 0.5 ? "On" : "Off");
        break;
    case TextForm::kList: {
        auto step = int32(plain);
        // List entries are already 16-bit text and go straight to the output, past the ASCII
        // buffer. A row without texts, or a step beyond them, shows the step number instead.
        if (row.items && step >= 0 && step < row.itemCount) {
            Plux::copyText(out, Plux::kString128Units, row.items[step]);
            return;
        }
        std::snprintf(text, sizeof(text), "%d", step);
        break;
    }
    }
    Plux::copyAscii(out, Plux::kString128Units, text);
}

// Tries the exact words of a list or switch first and then reads a number, so a list also accepts
// a step number. `normalized` is written only on success.
bool parseValue(const ParameterDescription& row, const char16* text, double& normalized) {
    if (!text) return false;
    if (row.text == TextForm::kList && row.items) {
        for (int32 i = 0; i < row.itemCount; i++) {
            // The whole text has to match, including case; of two equal entries the first wins.
            if (std::u16string_view(text) == std::u16string_view(row.items[i])) {
                normalized = toNormalized(row, i);
                return true;
            }
        }
    }
    if (row.text == TextForm::kSwitch) {
        std::u16string_view view(text);
        if (view == u"On" || view == u"Off") {
            normalized = view == u"On" ? 1. : 0.;
            return true;
        }
    }
    double plain = 0.;
    if (!Plux::scanDouble(text, plain) || !std::isfinite(plain)) return false;
    if (row.text == TextForm::kHertz) {
        // A "k" after the number (spaces between allowed) reads as kHz.
        const char16* at = text;
        while (*at && !((*at >= u'0' && *at <= u'9') || *at == u'.' || *at == u',')) at++;
        // Exponent letters and signs are passed over as part of the number, so the "k" in "1e3 k"
        // is still found.
        while (*at && ((*at >= u'0' && *at <= u'9') || *at == u'.' || *at == u',' || *at == u'e' ||
                       *at == u'E' || *at == u'+' || *at == u'-'))
            at++;
        while (*at == u' ') at++;
        // "2.5 k" was scanned as 2.5 and becomes 2500 here, before the range is applied.
        if (*at == u'k' || *at == u'K') plain *= 1000.;
    }
    // `std::clamp` needs its lower limit first, so the limits are ordered here and a description
    // may run from high to low.
    normalized = toNormalized(
        row, std::clamp(plain, std::min(row.minPlain, row.maxPlain), std::max(row.minPlain, row.maxPlain)));
    return true;
}

// Writes a header of 12 bytes and 8 bytes for each value, so two values take 28. If a write fails
// midway, the bytes already written stay in the stream.
bool writeState(IPluxStream* stream, uint32 tag, const double* values, int32 count) {
    if (!stream || count < 0 || count > kMaxStateValues) return false;
    uint8 header[12];
    stateWordPut(header, tag);
    stateWordPut(header + 4, kStateVersion);
    stateWordPut(header + 8, uint32(count));
    if (!stateWriteAll(stream, header, 12)) return false;
    for (int32 i = 0; i < count; i++) {
        uint64 bits;
        // Copies the bit pattern, so the value comes back exactly; the low 32 bits are stored
        // first.
        std::memcpy(&bits, &values[i], 8);
        uint8 word[8];
        stateWordPut(word, uint32(bits));
        stateWordPut(word + 4, uint32(bits >> 32));
        if (!stateWriteAll(stream, word, 8)) return false;
    }
    return true;
}

// Reads all stored values into a local array before it touches `values`, so a stream that ends
// early leaves the caller's values as they were. The caller fills `values` beforehand, because
// entries without a usable stored value are left alone.
bool readState(IPluxStream* stream, uint32 tag, double* values, int32 count) {
    if (!stream) return false;
    uint8 header[12];
    if (!stateReadAll(stream, header, 12)) return false;
    if (stateWordGet(header) != tag || stateWordGet(header + 4) != kStateVersion) return false;
    uint32 stored = stateWordGet(header + 8);
    // Has to come before the loop, as `read` holds no more than this many entries. The unsigned
    // comparison also catches counts that would be negative as int32.
    if (stored > uint32(kMaxStateValues)) return false;
    double read[kMaxStateValues];
    for (uint32 i = 0; i < stored; i++) {
        uint8 word[8];
        if (!stateReadAll(stream, word, 8)) return false;
        uint64 bits = uint64(stateWordGet(word)) | uint64(stateWordGet(word + 4)) << 32;
        std::memcpy(&read[i], &bits, 8);
    }
    // Runs to the smaller of both counts: with 3 stored values and 5 wanted, the last two keep
    // what the caller put there.
    for (int32 i = 0; i < count && uint32(i) < stored; i++)
        if (std::isfinite(read[i])) values[i] = componentUnitBounded(read[i]);
    return true;
}

// ---- DescribedParameter ---------------------------------------------------------------------------

DescribedParameter::DescribedParameter(const ParameterDescription& row)
    : Plux::Parameter(row.title, row.id, row.units, defaultNormalized(row), stepCount(row), row.flags),
      row(row) {}

// `row` is a reference into the description table, so the table has to outlive the parameter.
void DescribedParameter::toString(Plux::ParamValue valueNormalized, Plux::String128 string) const {
    formatValue(row, valueNormalized, string);
}

bool DescribedParameter::fromString(const char16* string, Plux::ParamValue& valueNormalized) const {
    return parseValue(row, string, valueNormalized);
}

// The namespace has to be named here: inside the class, plain `toPlain` would find this method and
// hide the free function.
double DescribedParameter::toPlain(Plux::ParamValue valueNormalized) const {
    return ProcessorComponents::toPlain(row, valueNormalized);
}

Plux::ParamValue DescribedParameter::toNormalized(double plainValue) const {
    return ProcessorComponents::toNormalized(row, plainValue);
}

// ---- BuiltInController -----------------------------------------------------------------------

BuiltInController::BuiltInController(const ParameterDescription* descriptions, int32 count, uint32 stateTag)
    : descriptions(descriptions), count(std::min(count, kMaxStateValues)), stateTag(stateTag) {}

// Answers the name lookup itself and leaves the other interfaces to `EditController`.
tresult BuiltInController::queryInterface(const TUID& iid, void** obj) {
    PLUX_QUERY(iid, obj, IParameterNameLookup)
    return EditController::queryInterface(iid, obj);
}

// Adds the parameters only after the base has succeeded. They start at the defaults of their rows,
// in table order.
tresult BuiltInController::initialize(FUnknown* context) {
    tresult result = EditController::initialize(context);
    if (result != kResultOk) return result;
    for (int32 i = 0; i < count; i++) parameters.addParameter(new DescribedParameter(descriptions[i]));
    return kResultOk;
}

// Stored value i belongs to row i and goes to the parameter with that row's id. The array starts
// with the current values, so what the stream lacks is set back unchanged; if the state is
// refused, no parameter is touched.
tresult BuiltInController::setComponentState(IPluxStream* stream) {
    double values[kMaxStateValues];
    for (int32 i = 0; i < count; i++) {
        Plux::Parameter* parameter = parameters.getParameter(descriptions[i].id);
        values[i] = parameter ? parameter->getNormalized() : defaultNormalized(descriptions[i]);
    }
    if (!readState(stream, stateTag, values, count)) return kResultFalse;
    for (int32 i = 0; i < count; i++)
        if (Plux::Parameter* parameter = parameters.getParameter(descriptions[i].id))
            parameter->setNormalized(values[i]);
    return kResultOk;
}

// Answers ok without reading the stream; the values arrive through `setComponentState`.
tresult BuiltInController::setState(IPluxStream*) {
    return kResultOk;
}

tresult BuiltInController::getState(IPluxStream*) {
    return kResultOk;
}

// Compares names exactly, skips rows without one and takes the first match. `*id` stays untouched
// when nothing matches.
tresult BuiltInController::getParameterIdByName(const char8* name, Plux::ParamID* id) {
    if (!name || !id) return kResultFalse;
    for (int32 i = 0; i < count; i++) {
        if (descriptions[i].name && std::strcmp(descriptions[i].name, name) == 0) {
            *id = descriptions[i].id;
            return kResultOk;
        }
    }
    return kResultFalse;
}

// ---- BuiltInProcessor ------------------------------------------------------------------------

BuiltInProcessor::BuiltInProcessor(const ParameterDescription* descriptions, int32 count, uint32 stateTag,
                                   const TUID& controllerClass)
    : descriptions(descriptions), count(std::min(count, kMaxStateValues)), stateTag(stateTag) {
    setControllerClass(controllerClass);
    // `this->count` is the capped member; the plain name would be the constructor's argument,
    // which may exceed the size of `values`.
    for (int32 i = 0; i < this->count; i++) values[i] = defaultNormalized(descriptions[i]);
}

// `applyValues(true)` lets the derived class take up the constructor's defaults at once instead of
// fading to them.
tresult BuiltInProcessor::initialize(FUnknown* context) {
    tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    addAudioInput(u"Stereo In", 3);
    addAudioOutput(u"Stereo Out", 3);
    applyValues(true);
    return kResultOk;
}

tresult BuiltInProcessor::setBusArrangements(Plux::SpeakerArrangement* inputs, int32 numIns,
                                             Plux::SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs || inputs[0] != outputs[0] || inputs[0] == 0)
        return kResultFalse;
    // Each set bit of the arrangement is one speaker, so 0b11 makes 2 channels. An arrangement
    // without bits was refused above.
    int32 channels = std::popcount(inputs[0]);
    if (channels > kMaxChannels) return kResultFalse;
    channelCount = channels;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

// Derived values such as smoothing coefficients depend on `getSampleRate`, which reads the setup,
// so they are computed again after the base call.
tresult BuiltInProcessor::setupProcessing(Plux::ProcessSetup* setup) {
    tresult result = AudioEffect::setupProcessing(setup);
    if (result == kResultOk) applyValues(true);
    return result;
}

// Clears the history first and then puts the targets in force without a fade. Stopping does
// nothing; the history is cleared at the next start.
tresult BuiltInProcessor::setProcessing(bool state) {
    if (state) {
        resetProcessing();
        applyValues(true);
    }
    return kResultOk;
}

// Works on a copy that starts as the current values and takes it over only when the whole state
// was read.
tresult BuiltInProcessor::setState(IPluxStream* stream) {
    double read[kMaxStateValues];
    std::copy(values, values + count, read);
    if (!readState(stream, stateTag, read, count)) return kResultFalse;
    std::copy(read, read + count, values);
    applyValues(true);
    return kResultOk;
}

tresult BuiltInProcessor::getState(IPluxStream* stream) {
    return writeState(stream, stateTag, values, count) ? kResultOk : kResultFalse;
}

// The comparison covers ids beyond the table, which give 0 instead of reading outside the arrays.
double BuiltInProcessor::getPlain(Plux::ParamID id) const {
    return id < Plux::ParamID(count) ? toPlain(descriptions[id], values[id]) : 0.;
}

// At 44100 Hz 10 ms are 441 samples: a block of 256 ramps over 256, one of 1024 over 441. The
// result is at least 1, because callers divide by it, and for a block with samples the ramp ends
// inside it.
int32 BuiltInProcessor::rampLength(int32 samples) const {
    auto tenMs = int32(std::lround(getSampleRate() * 0.01));
    return std::max(1, std::min(tenMs, samples));
}

// Takes in the parameter changes before any check of the audio buffers, so a call without samples
// still updates the values.
tresult BuiltInProcessor::process(Plux::ProcessData* data) {
    if (!data) return kInvalidArgument;
    bool moved = false;
    if (IPluxParameterChanges* changes = data->inputParameterChanges) {
        int32 queues = changes->getParameterCount();
        for (int32 i = 0; i < queues; i++) {
            IPluxParamValueQueue* queue = changes->getParameterData(i);
            if (!queue) continue;
            Plux::ParamID id = queue->getParameterId();
            int32 points = queue->getPointCount();
            int32 offset = 0;
            Plux::ParamValue value = 0.;
            // A queue is skipped whole when its id is outside the table, it has no points, or its
            // last point cannot be read or is not finite.
            if (id >= Plux::ParamID(count) || points <= 0 ||
                queue->getPoint(points - 1, &offset, &value) != kResultOk || !std::isfinite(value))
                continue;
            // Points 1 then 0 in one block give a last value of 0 but a largest of 1, which lets
            // `valueArrived` notice the short press.
            double largest = value;
            for (int32 k = 0; k + 1 < points; k++) {
                Plux::ParamValue earlier = 0.;
                if (queue->getPoint(k, &offset, &earlier) == kResultOk && earlier > largest)
                    largest = earlier;
            }
            // Stored before `valueArrived` is called, so that an override may replace the value,
            // as the compressor does with its reset switch.
            values[id] = componentUnitBounded(value);
            valueArrived(id, values[id], largest);
            moved = true;
        }
    }
    // Once for the block, after all queues, so that the derived class sees the new values
    // together.
    if (moved) applyValues(false);
    if (data->numSamples <= 0 || data->numOutputs < 1 || !data->outputs) return kResultOk;
    if (data->symbolicSampleSize != Plux::kSample32) return kResultFalse;
    Plux::AudioBusBuffers& out = data->outputs[0];
    if (!out.channelBuffers32) return kResultOk;
    const Plux::AudioBusBuffers* in = data->numInputs > 0 && data->inputs ? &data->inputs[0] : nullptr;
    // The cap lets derived classes use arrays of `kMaxChannels` entries and one silence bit per
    // channel.
    int32 channels = std::min(out.numChannels, kMaxChannels);
    processBlock(in, out, channels, data->numSamples, *data);
    return kResultOk;
}

bool BuiltInProcessor::isSilentInput(const Plux::AudioBusBuffers* in, int32 channel) {
    return !inputChannel(in, channel);
}

// Returns null for a missing bus, a channel beyond the bus or one flagged silent, so callers have
// a single test. The limit of 64 keeps the shift within the width of the flags.
const float* BuiltInProcessor::inputChannel(const Plux::AudioBusBuffers* in, int32 channel) {
    if (!in || channel >= in->numChannels || !in->channelBuffers32) return nullptr;
    if (channel < 64 && (in->silenceFlags >> channel) & 1) return nullptr;
    return in->channelBuffers32[channel];
}

void BuiltInProcessor::passThrough(const Plux::AudioBusBuffers* in, Plux::AudioBusBuffers& out,
                                   int32 channels, int32 samples) {
    uint64 silence = 0;
    for (int32 c = 0; c < channels; c++) {
        float* target = out.channelBuffers32[c];
        if (!target) continue;
        const float* source = inputChannel(in, c);
        if (!source) {
            std::memset(target, 0, size_t(samples) * sizeof(float));
            silence |= uint64(1) << c;
        } else if (source != target) {
            // Skipped when input and output share a buffer: the samples are already in place, and
            // `memcpy` does not allow overlapping memory.
            std::memcpy(target, source, size_t(samples) * sizeof(float));
        }
    }
    // Replaces the old flags: with two channels and only the second silent, the mask is 2.
    out.silenceFlags = silence;
}

// Expects `out.channelBuffers32` to be set, as `process` has checked; single null channels are
// flagged but not written.
void BuiltInProcessor::writeSilence(Plux::AudioBusBuffers& out, int32 channels, int32 samples) {
    uint64 silence = 0;
    for (int32 c = 0; c < channels; c++) {
        if (float* target = out.channelBuffers32[c]) std::memset(target, 0, size_t(samples) * sizeof(float));
        silence |= uint64(1) << c;
    }
    out.silenceFlags = silence;
}

} // namespace ProcessorComponents
