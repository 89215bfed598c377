// The merger: the sum of the active inputs.
#include "sequencer/audio/graph/operators/pluxopmerger.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"

// Adds up the input channels whose source is active and writes the sum to a single output channel.
// The wiring queries tell neighbours whether that output is wanted and whether anything feeds it.
// connectBuffers sizes the sources list, which process refills from the input flags on each block
// it mixes, so the connect pass has to come first.
CMOBJECT_REGISTER(PluxOpMerger, PluxOperator, 0)

PluxOpMerger::PluxOpMerger(const String& name) : PluxOpMerger(name, ASpeakerArrangement::ofChannels(2)) {}

PluxOpMerger::PluxOpMerger(const String& name, const ASpeakerArrangement& arrangement)
    : PluxOperator(name), kernel(std::make_unique<DspBufferKernel>()) {
    setInputArrangement(0, arrangement);
    setOutputArrangement(0, ASpeakerArrangement::ofChannels(1));
}

// The sources list is not copied; the copy needs its own connect pass, and until then process
// finds no room for sources and writes silence.
PluxOpMerger::PluxOpMerger(const PluxOpMerger& other)
    : PluxOperator(other), kernel(std::make_unique<DspBufferKernel>()) {}

PluxOpMerger::~PluxOpMerger() = default;

bool PluxOpMerger::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement&) {
    setInputArrangement(0, input);
    return true;
}

bool PluxOpMerger::connectBuffers() {
    const bool connected = PluxOperator::connectBuffers();
    sources.assign(static_cast<size_t>(getInputChannelCount()), nullptr);
    return connected;
}

// The speaker asked about does not matter: every input ends up in the one output, so they are all
// used or all unused together.
bool PluxOpMerger::isInputUsed(int32, const ASpeakerProperty&) {
    const ASpeakerArrangement* output = getOutputArrangement(0);
    ASpeakerProperty* speaker = output ? output->getSpeakerAt(0) : nullptr;
    return speaker && isOutputUsed(0, *speaker);
}

bool PluxOpMerger::isOutputProduced(int32, const ASpeakerProperty&) {
    const ASpeakerArrangement* input = getInputArrangement(0);
    if (!input) return false;
    for (int32 j = 0; j < input->getSpeakerCount(); ++j)
        if (isInputActive(0, *input->getSpeakerAt(j))) return true;
    return false;
}

bool PluxOpMerger::process() {
    const uint8* outputOn = getOutputFlags(0);
    float* const* outputs = getOutputBuffers(0);
    if (!outputOn || !outputs || !outputOn[0] || blockSize <= 0) return true;
    float* out = outputs[0];
    const int32 n = blockSize;
    DspBufferImpl& dsp = *kernel->implementation;

    // Inactive inputs may hold whatever their source left: only the active ones are summed.
    int32 active = 0;
    const int32 channels = getInputChannelCount();
    float* const* inputs = getInputBuffers(0);
    const uint8* inputOn = getInputFlags(0);
    if (inputs && inputOn) {
        // Packs active inputs to the front: flags 1, 0, 1 give inputs 0 and 2 in sources and
        // active = 2. The size check keeps writes inside the list.
        for (int32 j = 0; j < channels && static_cast<size_t>(active) < sources.size(); ++j)
            if (inputOn[j]) sources[static_cast<size_t>(active++)] = inputs[j];
    }
    // A single active input that already lies in the output buffer needs no work.
    if (active == 0)
        dsp.floatUtility().fillAlternating(n, out, 0.0f);
    else if (active > 1 || sources[0] != out)
        dsp.floatScaler().scaleSum(n, sources.data(), out, active, 1.0f);
    return true;
}
