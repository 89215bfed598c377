// The bypass: buffer take-over, latency delay and the block step.
#include "sequencer/audio/graph/operators/pluxopbypass.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/containers/cmcontainer.h"

CMOBJECT_REGISTER(PluxOpBypass, PluxOperator, 0)

namespace {

FTranslatedString kBypassDelay = {WideLiteralCache::instance()->wideString("bypass delay"), nullptr};

// A null list, an index past the end and an entry of another class all give null, which setBusses
// treats as an empty arrangement on bus 0 and skips on the later busses.
const ASpeakerArrangement* arrangementIn(CmContainer* list, int32 index) {
    CmObject* entry = list && index < list->count() ? list->at(index) : nullptr;
    return entry && entry->isTypeOf("ASpeakerArrangement", true) ? static_cast<ASpeakerArrangement*>(entry)
                                                                 : nullptr;
}

// The speakers of the bus's first `count` channels.
ASpeakerArrangement firstSpeakers(const ASpeakerArrangement* arrangement, int32 count) {
    ASpeakerArrangement result;
    for (int32 i = 0; arrangement && i < count && i < arrangement->getSpeakerCount(); ++i)
        result.appendSpeaker(arrangement->getSpeakerTypeAt(i));
    return result;
}

} // namespace

PluxOpBypass::PluxOpBypass(const String& name)
    : PluxOperator(name), kernel(std::make_unique<DspBufferKernel>()) {}

PluxOpBypass::PluxOpBypass(const String& name, PluxOperator* bypassed)
    : PluxOperator(name), target(bypassed), kernel(std::make_unique<DspBufferKernel>()) {
    if (!target) return;
    std::vector<const ASpeakerArrangement*> inputs;
    std::vector<const ASpeakerArrangement*> outputs;
    for (int32 b = 0; b < target->countInputBusses(); ++b) inputs.push_back(target->getInputArrangement(b));
    for (int32 b = 0; b < target->countOutputBusses(); ++b)
        outputs.push_back(target->getOutputArrangement(b));
    // The three calls depend on their order: setLatency reads bus 0's arrangement and
    // commonChannels, which setBusses fills, and builds the delay with the blockSize set just
    // before it.
    setBusses(inputs, outputs);
    setBlockSize(target->getBlockSize(), target->getSubBlockSize());
    setLatency(target->getLatencySamples());
}

PluxOpBypass::PluxOpBypass(const String& name, CmContainer* inputArrangements,
                           CmContainer* outputArrangements)
    : PluxOperator(name), kernel(std::make_unique<DspBufferKernel>()) {
    std::vector<const ASpeakerArrangement*> inputs;
    std::vector<const ASpeakerArrangement*> outputs;
    for (int32 b = 0; inputArrangements && b < inputArrangements->count(); ++b)
        inputs.push_back(arrangementIn(inputArrangements, b));
    for (int32 b = 0; outputArrangements && b < outputArrangements->count(); ++b)
        outputs.push_back(arrangementIn(outputArrangements, b));
    setBusses(inputs, outputs);
}

// The copy points to the same bypassed operator but clones the delay, which is a child node and so
// needs one parent. copyBuffers starts empty: getCopyCount gives 0 and process makes no copies
// until the copy's own connectBuffers has run.
PluxOpBypass::PluxOpBypass(const PluxOpBypass& other)
    : PluxOperator(other), commonChannels(other.commonChannels), target(other.target),
      kernel(std::make_unique<DspBufferKernel>()) {
    if (other.delay) {
        delay = static_cast<PluxOpDelay*>(other.delay->clone());
        addChild(delay);
    }
}

PluxOpBypass::~PluxOpBypass() {
    releaseDelay();
}

void PluxOpBypass::setBusses(const std::vector<const ASpeakerArrangement*>& inputs,
                             const std::vector<const ASpeakerArrangement*>& outputs) {
    setInputBusCount(static_cast<int32>(inputs.size()));
    setOutputBusCount(static_cast<int32>(outputs.size()));
    const ASpeakerArrangement empty;
    const ASpeakerArrangement& input = !inputs.empty() && inputs[0] ? *inputs[0] : empty;
    const ASpeakerArrangement& output = !outputs.empty() && outputs[0] ? *outputs[0] : empty;
    ASpeakerArrangement common;
    // With input L C R and output R L Ls the common speakers are L R, so commonChannels is 2, the
    // input bus becomes L R C and the output bus L R Ls. Below commonChannels, channel j then
    // means the same speaker on both sides, which connectBuffers and process rely on. With no bus
    // in one direction, common stays empty.
    if (!inputs.empty() && !outputs.empty()) input.intersect(output, common);
    commonChannels = common.getSpeakerCount();
    ASpeakerArrangement inputOrder(common);
    ASpeakerArrangement outputOrder(common);
    for (int32 i = 0; i < input.getSpeakerCount(); ++i)
        if (!common.hasSpeaker(input.getSpeakerTypeAt(i)))
            inputOrder.appendSpeaker(input.getSpeakerTypeAt(i));
    for (int32 i = 0; i < output.getSpeakerCount(); ++i)
        if (!common.hasSpeaker(output.getSpeakerTypeAt(i)))
            outputOrder.appendSpeaker(output.getSpeakerTypeAt(i));
    if (!inputs.empty()) setInputArrangement(0, inputOrder);
    if (!outputs.empty()) setOutputArrangement(0, outputOrder);
    for (size_t b = 1; b < inputs.size(); ++b)
        if (inputs[b]) setInputArrangement(static_cast<int32>(b), *inputs[b]);
    for (size_t b = 1; b < outputs.size(); ++b)
        if (outputs[b]) setOutputArrangement(static_cast<int32>(b), *outputs[b]);
}

// The bypass holds the delay twice, as a child node and by the reference from new or clone, so
// both are given back. Nulling the pointer makes a second call do nothing.
void PluxOpBypass::releaseDelay() {
    if (!delay) return;
    removeChild(delay);
    delay->release();
    delay = nullptr;
}

void PluxOpBypass::setLatency(int32 samples) {
    if (samples <= 0) {
        releaseDelay();
        return;
    }
    if (delay) {
        if (delay->getDelay() != samples) delay->setDelay(samples);
        return;
    }
    // setBusses put the common speakers at the front, so the first commonChannels speakers of the
    // input bus are the ones that pass through. The other inputs reach no output and need no
    // delay.
    const ASpeakerArrangement common = firstSpeakers(getInputArrangement(0), commonChannels);
    if (common.getSpeakerCount() == 0) return;
    delay = new PluxOpDelay(String(FTranslatedString::get(kBypassDelay)), common, samples, blockSize);
    addChild(delay);
}

int32 PluxOpBypass::getCopyCount() const {
    const auto slot = static_cast<size_t>(ringPosition);
    return slot < copyBuffers.size() ? static_cast<int32>(copyBuffers[slot].size()) : 0;
}

void PluxOpBypass::endSetup() {
    PluxOperator::endSetup();
    if (!target) return;
    const int32 latency = target->getLatencySamples();
    // A missing delay counts as 0 samples. A target of latency 0 without a delay here therefore
    // changes nothing, while an existing delay of 64 is released once the target reports 0.
    if (latency != (delay ? delay->getDelay() : 0)) setLatency(latency);
}

bool PluxOpBypass::connectBuffers() {
    if (!target) {
        PluxOperator::connectBuffers();
    } else {
        // This branch does not go through PluxOperator::connectBuffers, so it restarts the slot's
        // pool itself. Without the restart, further connect passes would take additional buffers
        // instead of reusing the earlier ones.
        privateBuffers.restartSlot(ringPosition, blockSize);
        // The bypassed operator was connected before: its buffers and flags of this ring slot
        // become ours, speaker by speaker.
        for (int32 b = 0; b < countInputBusses(); ++b) {
            const ASpeakerArrangement* mine = getInputArrangement(b);
            const ASpeakerArrangement* theirs = target->getInputArrangement(b);
            const uint8* flags = target->getInputFlags(b);
            for (int32 j = 0; mine && j < mine->getSpeakerCount(); ++j) {
                // Indices can differ between the two operators because setBusses reorders bus 0.
                // If the target's input is L C R and the common speakers are L R, channel 1 here
                // is R, which is index 2 there.
                const int32 index = theirs ? theirs->indexOfSpeaker(mine->getSpeakerTypeAt(j)) : -1;
                float* buffer = index >= 0 ? target->getInputBuffer(b, index) : nullptr;
                // An input the target has no buffer for reads silence with its flag off, so
                // process treats it as not produced.
                setInputBuffer(b, j, buffer ? buffer : getSilenceBuffer());
                setInputFlag(b, j, buffer && flags && flags[index]);
            }
        }
        for (int32 b = 0; b < countOutputBusses(); ++b) {
            const ASpeakerArrangement* mine = getOutputArrangement(b);
            const ASpeakerArrangement* theirs = target->getOutputArrangement(b);
            float* const* buffers = target->getOutputBuffers(b);
            const uint8* flags = target->getOutputFlags(b);
            for (int32 j = 0; mine && j < mine->getSpeakerCount(); ++j) {
                const int32 index = theirs ? theirs->indexOfSpeaker(mine->getSpeakerTypeAt(j)) : -1;
                float* buffer = index >= 0 && buffers ? buffers[index] : nullptr;
                setOutputBuffer(b, j, buffer ? buffer : getScratchBuffer());
                setOutputFlag(b, j, buffer && flags && flags[index]);
            }
        }
    }

    // Channels whose output is not their input are copied through private buffers, so that the
    // result stays right when inputs and outputs of different channels share memory. Without a
    // bypassed operator, too: a destination may have offered its own buffer.
    const auto slot = static_cast<size_t>(ringPosition);
    if (copyBuffers.size() <= slot) copyBuffers.resize(slot + 1);
    std::vector<float*>& buffers = copyBuffers[slot];
    buffers.clear();
    float* const* inputs = getInputBuffers(0);
    float* const* outputs = getOutputBuffers(0);
    // One buffer is taken per common channel that is not in place, in channel order. process walks
    // the channels with the same test and picks the buffers by position, so test and order must
    // stay the same in both places.
    for (int32 j = 0; inputs && outputs && j < commonChannels; ++j)
        if (outputs[j] != inputs[j])
            if (float* buffer = takePrivateBuffer()) buffers.push_back(buffer);

    // The delay works in place over the inputs.
    if (delay && inputs) {
        // The delay's channels are matched by speaker and receive the input pointers bound above,
        // so this has to follow the input binding and be repeated whenever the slot is connected
        // again.
        const ASpeakerArrangement* mine = getInputArrangement(0);
        const ASpeakerArrangement* delayed = delay->getInputArrangement(0);
        const uint8* flags = getInputFlags(0);
        for (int32 k = 0; delayed && mine && k < delayed->getSpeakerCount(); ++k) {
            const int32 index = mine->indexOfSpeaker(delayed->getSpeakerTypeAt(k));
            if (index >= 0) delay->bindInPlace(k, inputs[index], flags && flags[index]);
        }
    }
    return true;
}

bool PluxOpBypass::process() {
    if (blockSize <= 0) return true;
    const int32 n = blockSize;
    DspBufferImpl& dsp = *kernel->implementation;

    // 1. The inputs are delayed in place.
    if (delay) delay->process();

    float* const* inputs = getInputBuffers(0);
    float* const* outputs = getOutputBuffers(0);
    const uint8* inputOn = getInputFlags(0);
    const uint8* outputOn = getOutputFlags(0);
    const auto slot = static_cast<size_t>(ringPosition);

    // 2. Common channels. Those whose output is not their input go through the private
    // buffers, so that every input is read before any output is written. A wanted output whose
    // input is not produced gets silence, in place too: the buffer then holds whatever its source
    // left there, and the consumer, which asks the bypassed operator, takes it for signal.
    if (inputs && outputs && inputOn && outputOn) {
        const size_t copies = slot < copyBuffers.size() ? copyBuffers[slot].size() : 0;
        float* const* buffers = copies > 0 ? copyBuffers[slot].data() : nullptr;
        size_t next = 0;
        // next counts the copied channels: with three common channels and channel 1 in place,
        // channel 0 uses buffers[0] and channel 2 uses buffers[1]. It advances even when a flag is
        // off, otherwise later channels would pick the wrong buffer.
        for (int32 j = 0; j < commonChannels && next < copies; ++j) {
            if (outputs[j] == inputs[j]) continue;
            if (outputOn[j] && inputOn[j]) dsp.floatScaler().scale(n, inputs[j], buffers[next], 1.0f);
            ++next;
        }
        next = 0;
        // Writing starts after the copies are complete. If output 0 is input 1's memory and output
        // 1 is input 0's, writing channel 0 directly would destroy input 1 before it is read.
        for (int32 j = 0; j < commonChannels; ++j) {
            const bool inPlace = outputs[j] == inputs[j];
            if (!inPlace && next >= copies) continue;
            const float* copy = inPlace ? nullptr : buffers[next++];
            if (!outputOn[j]) continue;
            if (!inputOn[j])
                dsp.floatUtility().fillAlternating(n, outputs[j], 0.0f);
            else if (copy)
                dsp.floatScaler().scale(n, copy, outputs[j], 1.0f);
        }
    }

    // 3. Outputs without an input of their speaker are silent.
    for (int32 b = 0; b < countOutputBusses(); ++b) {
        float* const* busOutputs = getOutputBuffers(b);
        const uint8* busOn = getOutputFlags(b);
        const PluxConnectionArrangement* bus = getOutputBus(b);
        if (!busOutputs || !busOn || !bus) continue;
        // Bus 0's common channels were handled above, so the fill starts behind them: with two
        // common channels of three, at index 2. The other busses have no pass-through and start at
        // 0.
        for (int32 j = b == 0 ? commonChannels : 0; j < bus->getSpeakerCount(); ++j)
            if (busOn[j]) dsp.floatUtility().fillAlternating(n, busOutputs[j], 0.0f);
    }
    return true;
}
