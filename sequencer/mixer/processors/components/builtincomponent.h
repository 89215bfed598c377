// What the program's processing components share: a table of parameter descriptions (range,
// taper, default, text form, name), the conversions between normalized values, plain values and
// texts that both halves use, the state both halves read and write (the normalized values), the
// controller part that builds its parameters from the table and answers `IParameterNameLookup`,
// and the processor base that reads each block's parameter changes (the last point of each
// queue, at the block's start) before it processes.
//
// The state: tag (4 bytes), version 1, value count, then that many normalized values (64-bit
// floats), little-endian. A later version, another tag, a count above 256 or a short stream is
// refused (1) and changes nothing; a value that is not finite keeps the current one, others are
// bounded to 0..1; missing values keep theirs and extra ones are skipped.
//
// Threads: the processor's `process` on an engine thread (no allocation, lock or I/O); every other
// call on the main thread, never overlapping a process call.
#pragma once

#include "sequencer/plugins/sdk/audioeffect.h"
#include "sequencer/plugins/sdk/editcontroller.h"

namespace ProcessorComponents {

enum class Taper : int32 {
    kLinear,      // plain = min + n (max - min)
    kLogarithmic, // plain = min (max / min)^n
    kEqFrequency, // n = ((f - 20) / 19980)^k, k = ln 0.5 / ln (49 / 999): 1 kHz at 0.5
    kSwitch,      // 0 or 1 (one step)
    kList,        // 0..steps, one text per step
};

enum class TextForm : int32 {
    kDecibel,      // "%.1f dB"
    kNumber,       // "%.1f"
    kMilliseconds, // "%.1f ms" below 100, else "%.0f ms"
    kHertz,        // "%.1f" below 100, else "%.0f"; typed text may end in "k" (kHz)
    kQ,            // "%.2f"
    kSwitch,       // "Off" / "On"
    kList,         // the step's text
};

struct ParameterDescription {
    Plux::ParamID id;
    // The control name the lookup answers; null for none.
    const char8* name;
    const char16* title;
    const char16* units;
    Taper taper;
    TextForm text;
    double minPlain;
    double maxPlain;
    double defaultPlain;
    int32 flags;
    // kList: the step texts (steps = count - 1).
    const char16* const* items = nullptr;
    int32 itemCount = 0;
};

// An on/off switch without units: 0 or 1, off by default.
constexpr ParameterDescription switchDescription(Plux::ParamID id, const char8* name, const char16* title,
                                                 int32 flags) {
    return {id, name, title, nullptr, Taper::kSwitch, TextForm::kSwitch, 0., 1., 0., flags};
}

// The most channels a component processes, and the most values a state holds.
inline constexpr int32 kMaxChannels = 64;
inline constexpr int32 kMaxStateValues = 256;
inline constexpr uint32 kStateVersion = 1;

int32 stepCount(const ParameterDescription& row);
double toPlain(const ParameterDescription& row, double normalized);
double toNormalized(const ParameterDescription& row, double plain);
double defaultNormalized(const ParameterDescription& row);
// The text of a normalized value.
void formatValue(const ParameterDescription& row, double normalized, Plux::String128 out);
// The normalized value of a text (bounded to the range); false when it holds no number (or no
// list entry) or the number is not finite.
bool parseValue(const ParameterDescription& row, const char16* text, double& normalized);

double eqFrequencyToNormalized(double hz);
double eqNormalizedToFrequency(double normalized);

bool writeState(IPluxStream* stream, uint32 tag, const double* values, int32 count);
bool readState(IPluxStream* stream, uint32 tag, double* values, int32 count);

// A parameter of the controller part, converting as its description says.
class DescribedParameter : public Plux::Parameter {
public:
    PLUX_OBJECT_TYPE("DescribedParameter", Plux::Parameter)

    explicit DescribedParameter(const ParameterDescription& row);

    void toString(Plux::ParamValue valueNormalized, Plux::String128 string) const override;
    bool fromString(const char16* string, Plux::ParamValue& valueNormalized) const override;
    double toPlain(Plux::ParamValue valueNormalized) const override;
    Plux::ParamValue toNormalized(double plainValue) const override;

    const ParameterDescription& getDescription() const { return row; }

private:
    const ParameterDescription& row;
};

// The controller part: one parameter per description, the state of the processor read into
// them, the control names answered by id.
class BuiltInController : public Plux::EditController, public IParameterNameLookup {
public:
    PLUX_OBJECT_TYPE("BuiltInController", Plux::EditController)
    PLUX_REFCOUNT
    tresult queryInterface(const TUID& iid, void** obj) override;

    BuiltInController(const ParameterDescription* descriptions, int32 count, uint32 stateTag);

    tresult initialize(FUnknown* context) override;
    // The processor's state: every value set without telling the handler.
    tresult setComponentState(IPluxStream* stream) override;
    // The controller part keeps nothing of its own.
    tresult setState(IPluxStream* stream) override;
    tresult getState(IPluxStream* stream) override;

    tresult getParameterIdByName(const char8* name, Plux::ParamID* id) override;

protected:
    const ParameterDescription* descriptions;
    int32 count;
    uint32 stateTag;
};

// The processor: audio busses of any layout (the output's equal to the input's), the values of
// its parameters and the state. A derived processor reads the values in `applyValues` (called
// on the main thread after a state arrives, and at the start of a block whose changes moved
// one) and processes in `processBlock`.
class BuiltInProcessor : public Plux::AudioEffect {
public:
    PLUX_OBJECT_TYPE("BuiltInProcessor", Plux::AudioEffect)

    BuiltInProcessor(const ParameterDescription* descriptions, int32 count, uint32 stateTag,
                     const TUID& controllerClass);

    tresult initialize(FUnknown* context) override;
    // One input and one output bus of the same layout, at most 64 channels.
    tresult setBusArrangements(Plux::SpeakerArrangement* inputs, int32 numIns,
                               Plux::SpeakerArrangement* outputs, int32 numOuts) override;
    tresult setupProcessing(Plux::ProcessSetup* setup) override;
    tresult setProcessing(bool state) override;
    tresult setState(IPluxStream* stream) override;
    tresult getState(IPluxStream* stream) override;
    tresult process(Plux::ProcessData* data) override;

    double getValue(Plux::ParamID id) const { return id < Plux::ParamID(count) ? values[id] : 0.; }
    double getPlain(Plux::ParamID id) const;
    double getSampleRate() const { return processSetup.sampleRate > 0. ? processSetup.sampleRate : 44100.; }
    // Samples of a change's ramp in a block of that many samples: min(10 ms, the block).
    int32 rampLength(int32 samples) const;

protected:
    // The values moved (or a state arrived): derive the processing targets from them.
    virtual void applyValues(bool immediate) = 0;
    // One block; the bypass switch is read by the derived processor. in may be null, and any
    // of its channels may be null or flagged silent.
    virtual void processBlock(const Plux::AudioBusBuffers* in, Plux::AudioBusBuffers& out, int32 channels,
                              int32 samples, Plux::ProcessData& data) = 0;
    // The processing's history is forgotten (processing starts, or a state arrived).
    virtual void resetProcessing() = 0;
    // A value arrived in this block's changes (its last point, and the largest of its points, so
    // that a momentary switch pressed and released within one block still counts).
    virtual void valueArrived(Plux::ParamID, double /*last*/, double /*largest*/) {}

    static bool isSilentInput(const Plux::AudioBusBuffers* in, int32 channel);
    // The input samples of a channel, null for silence.
    static const float* inputChannel(const Plux::AudioBusBuffers* in, int32 channel);
    // The block copied unchanged (silent channels become zeros and keep their flags).
    static void passThrough(const Plux::AudioBusBuffers* in, Plux::AudioBusBuffers& out, int32 channels,
                            int32 samples);
    // Every output channel zero and flagged silent.
    static void writeSilence(Plux::AudioBusBuffers& out, int32 channels, int32 samples);

    const ParameterDescription* descriptions;
    int32 count;
    uint32 stateTag;
    double values[kMaxStateValues] = {};
    int32 channelCount = 2;
};

} // namespace ProcessorComponents
