// The splitter: one input copied to every output.
#include "sequencer/audio/graph/operators/pluxopsplitter.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"

// Copies one input channel to the output channels, or silences the wanted outputs when the input
// is inactive. The wiring queries run both ways: the input counts as used if one output is, and
// the outputs count as produced if the source delivers. connectBuffers sizes the targets list that
// process fills with the buffers to write, so it has to run before the first block.
CMOBJECT_REGISTER(PluxOpSplitter, PluxOperator, 0)

PluxOpSplitter::PluxOpSplitter(const String& name)
    : PluxOpSplitter(name, ASpeakerArrangement::ofChannels(2)) {}

PluxOpSplitter::PluxOpSplitter(const String& name, const ASpeakerArrangement& arrangement)
    : PluxOperator(name), kernel(std::make_unique<DspBufferKernel>()) {
    setInputArrangement(0, ASpeakerArrangement::ofChannels(1));
    setOutputArrangement(0, arrangement);
}

// The targets list is not copied, so the copy needs its own connect pass before process can hand
// on any signal.
PluxOpSplitter::PluxOpSplitter(const PluxOpSplitter& other)
    : PluxOperator(other), kernel(std::make_unique<DspBufferKernel>()) {}

PluxOpSplitter::~PluxOpSplitter() = default;

bool PluxOpSplitter::setArrangements(const ASpeakerArrangement&, const ASpeakerArrangement& output) {
    setOutputArrangement(0, output);
    return true;
}

bool PluxOpSplitter::connectBuffers() {
    const bool connected = PluxOperator::connectBuffers();
    // Allocating here, one slot per output channel, lets process fill the list without touching
    // the heap.
    targets.assign(static_cast<size_t>(getOutputChannelCount()), nullptr);
    return connected;
}

bool PluxOpSplitter::isInputUsed(int32, const ASpeakerProperty&) {
    const ASpeakerArrangement* output = getOutputArrangement(0);
    if (!output) return false;
    for (int32 j = 0; j < output->getSpeakerCount(); ++j)
        if (isOutputUsed(0, *output->getSpeakerAt(j))) return true;
    return false;
}

bool PluxOpSplitter::isOutputProduced(int32, const ASpeakerProperty&) {
    // Asked of the source rather than read from the input flag, so that the answer does not
    // depend on whether this splitter's connect pass has run yet.
    const ASpeakerArrangement* input = getInputArrangement(0);
    ASpeakerProperty* speaker = input ? input->getSpeakerAt(0) : nullptr;
    return speaker && isInputActive(0, *speaker);
}

bool PluxOpSplitter::process() {
    const int32 channels = getOutputChannelCount();
    float* const* outputs = getOutputBuffers(0);
    const uint8* outputOn = getOutputFlags(0);
    if (channels <= 0 || !outputs || !outputOn || blockSize <= 0) return true;
    bool wanted = false;
    for (int32 j = 0; j < channels; ++j) wanted = wanted || outputOn[j];
    // With no output wanted, the input is not looked at and no buffer is written.
    if (!wanted) return true;
    const int32 n = blockSize;
    DspBufferImpl& dsp = *kernel->implementation;

    float* in = getInputBuffer(0, 0);
    const uint8* inputOn = getInputFlags(0);
    if (in && inputOn && inputOn[0]) {
        int32 count = 0;
        // Outputs sharing the input's buffer already hold the signal. With three outputs and
        // output 0 in place, targets holds outputs 1 and 2 and count is 2; if all of them share
        // it, count stays 0 and the copy is skipped.
        for (int32 j = 0; j < channels && static_cast<size_t>(count) < targets.size(); ++j)
            if (outputs[j] != in) targets[static_cast<size_t>(count++)] = outputs[j];
        if (count > 0) dsp.floatScaler().scaleToMany(n, in, targets.data(), count, 1.0f);
        return true;
    }
    // No usable input: wanted outputs are cleared explicitly, since their buffers may still hold
    // older samples.
    for (int32 j = 0; j < channels; ++j)
        if (outputOn[j]) dsp.floatUtility().fillAlternating(n, outputs[j], 0.0f);
    return true;
}
