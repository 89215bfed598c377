// The sample delay: rings per channel and the block step.
#include "sequencer/audio/graph/operators/pluxopdelay.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/containers/fblockallocator.h"
#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <cstring>
#include <vector>

CMOBJECT_REGISTER(PluxOpDelay, PluxOperator, 0)

namespace {

constexpr int32 kRingAlignment = 16;

// Negative delays become 0 and 5000000 becomes 4194304. At the upper bound the delay part of a
// ring takes 16 MiB, which fits the 32-bit byte count passed to the allocator.
int32 boundedDelay(int32 samples) {
    return std::clamp(samples, 0, PluxOpDelay::kMaxDelaySamples);
}

// One connection as plain values. The speakers are kept as type numbers and not as references into
// the bus, so a wire stays usable after the bus has been set up again.
struct Wire {
    PluxOperator* peer;
    int32 peerBus;
    int32 peerSpeaker;
    int32 speaker;
};

// The wires of one bus, to put back after the bus was set up again.
std::vector<Wire> wiresOf(const PluxConnectionArrangement* bus) {
    std::vector<Wire> wires;
    if (!bus) return wires;
    for (int32 i = 0; i < bus->getSpeakerCount(); ++i) {
        const PluxSpeakerConnection* connection = bus->getConnectionAt(i);
        if (connection && connection->isConnected())
            wires.push_back({connection->getPeer(), connection->getPeerBus(),
                             connection->getPeerSpeaker().getType(),
                             bus->getArrangement().getSpeakerTypeAt(i)});
    }
    return wires;
}

} // namespace

PluxOpDelay::PluxOpDelay(const String& name)
    : PluxOperator(name), kernel(std::make_unique<DspBufferKernel>()) {}

// The delay is set in the initialiser list, before the body runs. setBlockSize builds no rings yet
// because there is no ring array; setArrangements then makes the array and the rings once, with
// both sizes known.
PluxOpDelay::PluxOpDelay(const String& name, const ASpeakerArrangement& arrangement, int32 delay,
                         int32 newBlockSize)
    : PluxOperator(name), delaySamples(boundedDelay(delay)), kernel(std::make_unique<DspBufferKernel>()) {
    setBlockSize(newBlockSize, subBlockSize);
    setArrangements(arrangement, arrangement);
}

PluxOpDelay::PluxOpDelay(const PluxOpDelay& other)
    : PluxOperator(other), delaySamples(other.delaySamples), kernel(std::make_unique<DspBufferKernel>()) {
    // The pointer and count start at their defaults here, so allocateRingArray finds nothing to
    // free and the other operator's rings stay its own.
    if (other.rings) {
        allocateRingArray();
        rebuildRings();
    }
}

PluxOpDelay::~PluxOpDelay() {
    freeRings();
}

// Leaves a null array and a count of 0, so it may be called again or before any ring was made.
void PluxOpDelay::freeRings() {
    for (int32 i = 0; i < ringCount; ++i) freeAligned(rings[i]);
    delete[] rings;
    rings = nullptr;
    ringCount = 0;
}

void PluxOpDelay::allocateRingArray() {
    freeRings();
    ringCount = getInputChannelCount();
    // The trailing parentheses set every entry to null, so rebuildRings never meets a stray
    // pointer. Without channels one slot is still allocated: a non-null array is the sign that the
    // rings have been set up.
    rings = new float*[static_cast<size_t>(ringCount > 0 ? ringCount : 1)]();
}

// Block 64 and delay 100 give a ring of 164, write 0 and read 64. The first block reads 64 to 127,
// all zeros; the second reads 128 to 163 and then wraps to 0, so the first input sample comes out
// at sample 100. The extra block of room keeps the last 100 samples intact while a new block is
// written.
void PluxOpDelay::rebuildRings() {
    if (!rings) return;
    ringLength = blockSize + delaySamples;
    for (int32 i = 0; i < ringCount; ++i) {
        freeAligned(rings[i]);
        rings[i] = nullptr;
        if (ringLength <= 0) continue;
        const size_t bytes = sizeof(float) * static_cast<size_t>(ringLength);
        rings[i] = static_cast<float*>(allocateAligned(static_cast<uint32>(bytes), kRingAlignment));
        std::memset(rings[i], 0, bytes);
    }
    // Equal to the block size. With delay 0 this is one past the end of the ring, which does no
    // harm because process leaves before touching the rings in that case.
    readPosition = ringLength - delaySamples;
    writePosition = 0;
}

void PluxOpDelay::setDelay(int32 samples) {
    // Bounded before the comparison, so asking again for an overlong delay that was already cut
    // changes nothing and keeps the delayed material.
    samples = boundedDelay(samples);
    if (samples == delaySamples) return;
    delaySamples = samples;
    rebuildRings();
}

int32 PluxOpDelay::rebuildKeepingConnections() {
    // Wires and arrangements are copied out first, because setting the arrangements below sets up
    // the very busses they are read from. The wires go back only after both busses stand again.
    const std::vector<Wire> inputWires = wiresOf(getInputBus(0));
    const std::vector<Wire> outputWires = wiresOf(getOutputBus(0));
    const ASpeakerArrangement* inputArrangement = getInputArrangement(0);
    const ASpeakerArrangement* outputArrangement = getOutputArrangement(0);
    const ASpeakerArrangement input(inputArrangement ? *inputArrangement : ASpeakerArrangement());
    const ASpeakerArrangement output(outputArrangement ? *outputArrangement : ASpeakerArrangement());
    setInputArrangement(0, input);
    setOutputArrangement(0, output);
    for (const Wire& wire : inputWires)
        connectInput(wire.peer, wire.peerBus, ASpeakerProperty(wire.peerSpeaker), 0,
                     ASpeakerProperty(wire.speaker));
    for (const Wire& wire : outputWires)
        connectOutput(wire.peer, wire.peerBus, ASpeakerProperty(wire.peerSpeaker), 0,
                      ASpeakerProperty(wire.speaker));
    allocateRingArray();
    rebuildRings();
    const ASpeakerArrangement* result = getOutputArrangement(0);
    return result ? result->getType() : ASpeakerArrangement::kNoType;
}

int32 PluxOpDelay::addPin() {
    const ASpeakerProperty added = addInputSpeaker(0);
    addOutputSpeaker(0);
    // Comes after both speakers are added, since the ring count is read from the input channel
    // count.
    allocateRingArray();
    rebuildRings();
    return added.getType();
}

void PluxOpDelay::bindInPlace(int32 channel, float* buffer, bool active) {
    if (channel < 0 || channel >= getInputChannelCount() || !hasBufferTables()) return;
    setInputBuffer(0, channel, buffer);
    setOutputBuffer(0, channel, buffer);
    setInputFlag(0, channel, active);
    setOutputFlag(0, channel, active);
}

void PluxOpDelay::setBlockSize(int32 newBlockSize, int32 newSubBlockSize) {
    // The base call overwrites blockSize, so the old value is kept for the comparison. An
    // unchanged size keeps the rings and what they hold.
    const int32 old = blockSize;
    PluxOperator::setBlockSize(newBlockSize, newSubBlockSize);
    if (blockSize != old) rebuildRings();
}

// Clears what is left of the last run so that it is not heard at the next start. The positions may
// stay where they are: only their distance matters once every ring is zero.
void PluxOpDelay::stopProcessing() {
    PluxOperator::stopProcessing();
    if (!rings || ringLength <= 0) return;
    for (int32 i = 0; i < ringCount; ++i)
        if (rings[i]) std::memset(rings[i], 0, sizeof(float) * static_cast<size_t>(ringLength));
}

bool PluxOpDelay::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    ASpeakerArrangement common;
    input.intersect(output, common);
    const ASpeakerArrangement* current = getInputArrangement(0);
    // Comparing the input bus is enough, as both busses are given the same speakers. The test for
    // rings makes the first call go through even if the arrangement already matches.
    if (current && *current == common && rings) return true;
    setInputArrangement(0, common);
    setOutputArrangement(0, common);
    allocateRingArray();
    rebuildRings();
    return true;
}

// Use and activity pass straight through the delay: this question is answered by the output side,
// and isOutputProduced by the input side.
bool PluxOpDelay::isInputUsed(int32 bus, const ASpeakerProperty& speaker) {
    return bus == 0 && isOutputUsed(0, speaker);
}

bool PluxOpDelay::isOutputProduced(int32 bus, const ASpeakerProperty& speaker) {
    return bus == 0 && isInputActive(0, speaker);
}

bool PluxOpDelay::process() {
    const int32 channels = getInputChannelCount();
    float* const* inputs = getInputBuffers(0);
    float* const* outputs = getOutputBuffers(0);
    const uint8* inputOn = getInputFlags(0);
    const uint8* outputOn = getOutputFlags(0);
    if (channels <= 0 || !inputs || !outputs || !inputOn || !outputOn || blockSize <= 0) return true;
    const int32 n = blockSize;
    DspBufferImpl& dsp = *kernel->implementation;

    // Without delay the rings are not touched. A channel running in place is already finished, and
    // an inactive input gives a zeroed output.
    if (delaySamples == 0) {
        for (int32 j = 0; j < channels; ++j) {
            if (outputs[j] == inputs[j] || !outputOn[j]) continue;
            if (inputOn[j])
                dsp.floatScaler().scale(n, inputs[j], outputs[j], 1.0f);
            else
                dsp.floatUtility().fillAlternating(n, outputs[j], 0.0f);
        }
        return true;
    }

    if (!rings || ringLength <= 0) return true;
    for (int32 j = 0; j < channels && j < ringCount; ++j) {
        if (!outputOn[j]) continue;
        if (inputOn[j])
            dsp.floatUtility().delayThroughRing(n, inputs[j], outputs[j], rings[j], ringLength, writePosition,
                                                readPosition);
        else if (outputs[j] != inputs[j])
            dsp.floatUtility().fillAlternating(n, outputs[j], 0.0f);
    }
    // Moved once after the loop because all channels share the positions; moving them inside would
    // shift each channel against the one before. With block 64 and ring 164 the write position
    // runs 0, 64, 128, 28.
    writePosition = (writePosition + n) % ringLength;
    readPosition = (readPosition + n) % ringLength;
    return true;
}
