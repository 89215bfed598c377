/*
 * Copies the main input to the output, adds the sum of an internal bus with a gain ramp, and
 * optionally renders the click on top. setArrangements gives both inputs, the output and the
 * merger bus one united speaker set and then wires the bus to input bus 1, so a channel index
 * means the same speaker everywhere. In a block the order is fixed: the main signal is written
 * first, the bus is accumulated onto it, and the click comes last. The target gain is an atomic
 * read once per block, while currentGain carries the reached value to the next block.
 */
#include "sequencer/audio/graph/operators/pluxopchannelmerger.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"

#include <algorithm>

CMOBJECT_REGISTER(PluxOpChannelMerger, PluxOperator, 0)

PluxOpChannelMerger::PluxOpChannelMerger(const String& name)
    : PluxOperator(name), bufferKernel(new DspBufferKernel), mixKernel(new DspMixKernel) {
    // Input bus 1 exists from the start, but its wires to the merger bus are made in
    // connectMergerBus, once setArrangements has given both ends their speakers.
    setInputBusCount(2);
    mergerBus = new PluxOpBus(String("merger bus"), PluxOpBus::kDefaultBus);
    addChild(mergerBus);
}

PluxOpChannelMerger::PluxOpChannelMerger(const PluxOpChannelMerger& other)
    : PluxOperator(other), currentGain(other.currentGain), bufferKernel(new DspBufferKernel),
      mixKernel(new DspMixKernel) {
    targetGain.store(other.getTargetGain(), std::memory_order_relaxed);
    clickLeftGain.store(other.getClickLeftGain(), std::memory_order_relaxed);
    clickRightGain.store(other.getClickRightGain(), std::memory_order_relaxed);
    clickEnabled.store(other.isClickEnabled(), std::memory_order_relaxed);
    // The copied input bus 1 still names the original's merger bus, which knows nothing of this
    // copy: forget those ends here only, then wire a bus of the copy's own.
    if (PluxConnectionArrangement* side = getInputBus(1))
        for (int32 i = 0; i < side->countConnections(); ++i)
            side->setConnectionAt(i, nullptr, 0, ASpeakerProperty(ASpeakerProperty::kUndefined));
    mergerBus = new PluxOpBus(String("merger bus"), PluxOpBus::kDefaultBus);
    // The new bus needs its speakers before connectMergerBus runs, because that method loops over
    // the bus's output speakers and would wire nothing on an empty bus.
    if (const ASpeakerArrangement* arrangement = getInputArrangement(0))
        mergerBus->setArrangements(*arrangement, *arrangement);
    addChild(mergerBus);
    connectMergerBus();
}

PluxOpChannelMerger::~PluxOpChannelMerger() {
    // The wires to the merger bus go while both ends exist.
    if (countInputBusses() > 1) disconnectInputBus(1);
    removeChild(mergerBus);
    mergerBus->release();
    delete mixKernel;
    delete bufferKernel;
}

PluxOperator* PluxOpChannelMerger::getSideChainBus(int32 index) {
    return index == 0 ? mergerBus : nullptr;
}

// The bus number is ignored: both inputs end up in the same output channel, so either is needed
// exactly when that output speaker is used.
bool PluxOpChannelMerger::isInputUsed(int32, const ASpeakerProperty& speaker) {
    return isOutputUsed(0, speaker);
}

void PluxOpChannelMerger::setClickGains(float left, float right) {
    clickLeftGain.store(left, std::memory_order_relaxed);
    clickRightGain.store(right, std::memory_order_relaxed);
}

//------------------------------------------------------------------------------------------------
// Set-up

bool PluxOpChannelMerger::setArrangements(const ASpeakerArrangement& input,
                                          const ASpeakerArrangement& output) {
    ASpeakerArrangement united;
    input.unite(output, united);
    // Input L R and output L R C unite to L R C. If input bus 0 already has that set, the return
    // leaves the existing wires and routes untouched.
    const ASpeakerArrangement* current = getInputArrangement(0);
    if (current && united == *current) return true;
    setInputArrangement(0, united);
    setInputArrangement(1, united);
    setOutputArrangement(0, united);
    mergerBus->setArrangements(united, united);
    connectMergerBus();
    // The channels routed into the merger bus follow its new speakers.
    mergerBus->refreshRoutes();
    return true;
}

void PluxOpChannelMerger::connectMergerBus() {
    PluxConnectionArrangement* busOutput = mergerBus->getOutputBus(0);
    PluxConnectionArrangement* side = getInputBus(1);
    if (!busOutput || !side) return;
    const ASpeakerArrangement& speakers = busOutput->getArrangement();
    // Wires are made by speaker, and a speaker that input bus 1 lacks is skipped. The arrangement
    // must already be set on both ends.
    for (int32 i = 0; i < speakers.getSpeakerCount(); ++i) {
        const ASpeakerProperty& speaker = *speakers.getSpeakerAt(i);
        if (side->indexOfSpeaker(speaker) >= 0) connectInput(mergerBus, 0, speaker, 1, speaker);
    }
}

bool PluxOpChannelMerger::connectBuffers() {
    mergerBus->connectBuffers();
    return PluxOperator::connectBuffers();
}

//------------------------------------------------------------------------------------------------
// Block

bool PluxOpChannelMerger::process() {
    float* const* inputs = getInputBuffers(0);
    float* const* outputs = getOutputBuffers(0);
    const uint8* inputFlags = getInputFlags(0);
    const uint8* outputFlags = getOutputFlags(0);
    const int32 channels = std::min(inputChannelCount, outputChannelCount);
    const bool wired = inputs && outputs && inputFlags && outputFlags;

    // 1. The main input passes.
    if (wired)
        for (int32 i = 0; i < channels; ++i) {
            // In place the main signal is already in the output buffer, so no copy is needed, and
            // an unwanted output is not written.
            if (outputs[i] == inputs[i] || !outputFlags[i]) continue;
            if (inputFlags[i])
                (*bufferKernel)->floatScaler().scale(blockSize, inputs[i], outputs[i], 1.0f);
            else
                (*bufferKernel)->floatUtility().fillAlternating(blockSize, outputs[i], 0.0f);
        }

    // 2. The merger bus's sum, ramped from the current to the target gain.
    const float start = currentGain;
    const float target = getTargetGain();
    // The bus is processed before wired is tested, so it runs in each block even when this
    // operator has no buffers to mix into.
    if (mergerBus->process() && wired) {
        float* const* side = getInputBuffers(1);
        const uint8* sideFlags = getInputFlags(1);
        const PluxConnectionArrangement* sideBus = getInputBus(1);
        const int32 sideChannels = std::min(channels, sideBus ? sideBus->getSpeakerCount() : 0);
        // A change from 1.0 to 0.5 gives an increment of -0.5 times subBlockPeriod. The ramp thus
        // starts at the gain the last block reached and the step is free of a jump at the block
        // border.
        const float increment = (target - start) * static_cast<float>(subBlockPeriod);
        // With both ends at 1.0 scaling would change nothing, so the ramp is skipped. Otherwise it
        // works in place, overwriting the side buffer before that is added to the output.
        const bool unity = start == 1.0f && target == 1.0f;
        for (int32 i = 0; side && sideFlags && i < sideChannels; ++i) {
            if (!outputFlags[i] || !sideFlags[i]) continue;
            if (!unity)
                (*mixKernel)
                    ->floatDistributor()
                    .distribute(blockSize, subBlockSize, side[i], &side[i], &start, &increment, 1);
            (*bufferKernel)->floatAccumulator().accumulate(blockSize, side[i], outputs[i], 1.0f);
        }
    }
    // 3. Reached, contribution or not.
    currentGain = target;

    // 4. The click.
    if (wired && isClickEnabled()) renderClick(outputs);
    return true;
}

void PluxOpChannelMerger::renderClick(float* const* outputs) {
    PluxAudioClick* click = PluxAudioClick::getInstance();
    // Rendering needs the click object, a process root for the position and play state, and at
    // least one output channel; without any of them the block stays as mixed.
    if (!click || !processRoot || outputChannelCount < 1) return;
    const bool playing = (processRoot->getProcessContext().state & PluxProcessContext::kPlaying) != 0;
    const int64 position = getTimeOffsetSamples() + processRoot->getSamplePosition(!playing);
    const bool running = processRoot->isRunning();
    const float left = getClickLeftGain();
    const float right = getClickRightGain();
    if (outputChannelCount == 1) {
        float* unused = getScratchBuffer();
        if (!unused) return;
        // A mono output gets the average of both gains, for example 0.75 from 1.0 and 0.5. The
        // renderer still takes two destinations, so the second one goes to scratch memory.
        const float mean = (left + right) / 2.0f;
        click->render(running, blockSize, position, mean, mean, outputs[0], unused);
    } else {
        click->render(running, blockSize, position, left, right, outputs[0], outputs[1]);
    }
}
