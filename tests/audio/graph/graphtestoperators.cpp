#include "tests/audio/graph/graphtestoperators.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"

#include <algorithm>

TestSignalOperator::TestSignalOperator(const ASpeakerArrangement& speakers)
    : PluxOperator(String("test signal")), levels(static_cast<size_t>(speakers.getSpeakerCount()), 1.0f),
      produced(static_cast<size_t>(speakers.getSpeakerCount()), true) {
    setOutputArrangement(0, speakers);
}

bool TestSignalOperator::process() {
    float* const* outputs = getOutputBuffers(0);
    if (!outputs) return false;
    for (int32 k = 0; k < getOutputChannelCount(); ++k)
        if (outputs[k] && outputs[k] != getSilenceBuffer())
            std::fill(outputs[k], outputs[k] + blockSize, levels[static_cast<size_t>(k)]);
    return true;
}

bool TestSignalOperator::isOutputProduced(int32 bus, const ASpeakerProperty& speaker) {
    PluxConnectionArrangement* output = getOutputBus(bus);
    const int32 index = output ? output->indexOfSpeaker(speaker) : -1;
    return index >= 0 && produced[static_cast<size_t>(index)];
}

TestProbeOperator::TestProbeOperator(const ASpeakerArrangement& speakers)
    : PluxOperator(String("test probe")) {
    setInputArrangement(0, speakers);
}

bool TestProbeOperator::connectBuffers() {
    PluxOperator::connectBuffers();
    blocks.assign(static_cast<size_t>(getInputChannelCount()),
                  std::vector<float>(static_cast<size_t>(blockSize), 0.0f));
    return true;
}

bool TestProbeOperator::process() {
    for (int32 k = 0; k < getInputChannelCount() && static_cast<size_t>(k) < blocks.size(); ++k) {
        const float* input = getInputBuffer(0, k);
        if (input) std::copy(input, input + blockSize, blocks[static_cast<size_t>(k)].begin());
    }
    ++processed;
    return true;
}

bool TestProbeOperator::inputFlag(int32 channel) const {
    const uint8* flags = getInputFlags(0);
    return flags && flags[channel];
}

TestRunnerOperator::TestRunnerOperator(PluxOperator* inner)
    : PluxOperator(String("test runner")), inner(inner) {
    addChild(inner);
}

bool TestRunnerOperator::connectBuffers() {
    return inner->connectBuffers();
}

bool TestRunnerOperator::process() {
    result = inner->process();
    ++runs;
    return result;
}
