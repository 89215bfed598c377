/*
 * Adapts a reference-counted plug-in holder to the processor interface that an effect operator
 * drives. Set-up, activation and queries forward straight to the holder, and without one they
 * answer false or 0 or do nothing. Buffer preparation must come before the first block, because
 * the per-block step only rebinds channels in tables that already exist. A block then runs in a
 * fixed order: bind the channels, fill a record from the request, hand over the context, make the
 * call, and copy the output silence mask back.
 */
#include "sequencer/plugins/host/pluxblockprocessor.h"

#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"

#include <algorithm>

PluxBlockProcessor::PluxBlockProcessor(PluxAudioComponent* processorHolder) : holder(processorHolder) {
    if (holder) holder->addRef();
}

PluxBlockProcessor::~PluxBlockProcessor() {
    if (holder) holder->release();
}

tresult PluxBlockProcessor::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IPluxBlockProcessor::iid) {
        // The caller receives a counted reference and must release it.
        addRef();
        *obj = static_cast<IPluxBlockProcessor*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool PluxBlockProcessor::setupProcessing(int32 processMode, int32 maxSamples, double sampleRate) {
    return holder && holder->setupProcessing({processMode, Plux::kSample32, maxSamples, sampleRate});
}

void PluxBlockProcessor::setActive(bool on) {
    if (holder) holder->setActive(on);
}

void PluxBlockProcessor::setProcessing(bool on) {
    if (holder) holder->setProcessing(on);
}

int32 PluxBlockProcessor::getLatencySamples() {
    // The holder's latency can be negative, so -1 is reported as 0 and 64 stays 64.
    return holder ? std::max(0, holder->getLatency()) : 0;
}

int32 PluxBlockProcessor::getTailSamples() {
    return holder ? holder->getTailSamples() : 0;
}

int32 PluxBlockProcessor::countInputBusses() {
    return holder ? holder->getBusCount(Plux::kAudio, Plux::kInput) : 0;
}

bool PluxBlockProcessor::isAuxiliaryInput(int32 index) {
    Plux::BusInfo info{};
    return holder && holder->getBusInfo(Plux::kAudio, Plux::kInput, index, info) &&
           info.busType == Plux::kAux;
}

int32 PluxBlockProcessor::countOutputBusses() {
    return holder ? holder->getBusCount(Plux::kAudio, Plux::kOutput) : 0;
}

bool PluxBlockProcessor::hasPresentationLatency() {
    return holder && holder->hasPresentationLatency();
}

bool PluxBlockProcessor::setPresentationLatency(int32 direction, int32 bus, int32 samples) {
    return holder && holder->setPresentationLatency(direction, bus, samples);
}

bool PluxBlockProcessor::prepareBuffers() {
    // With no connection lists, every channel starts out unconnected on the holder's own buffers;
    // bindChannels replaces these bindings at each block.
    return holder && holder->prepareBuffers(nullptr, nullptr, nullptr, nullptr);
}

// Dereferences the holder without a test, so the caller must have checked it. The loops follow the
// plug-in's prepared tables rather than the operator's busses, so no channel keeps a pointer from
// an earlier block.
void PluxBlockProcessor::bindChannels(PluxOperator& op) {
    const PluxProcessData& data = holder->getProcessData();
    const float* const silence = op.getSilenceBuffer();
    const float* const scratch = op.getScratchBuffer();
    for (int32 b = 0; b < data.numInputs; ++b) {
        float* const* buffers = op.getInputBuffers(b);
        const PluxConnectionArrangement* bus = op.getInputBus(b);
        const int32 given = buffers && bus ? bus->getSpeakerCount() : 0;
        for (int32 c = 0; c < data.inputs[b].numChannels; ++c) {
            // With 2 speakers on the operator's bus and 4 plug-in channels, channels 0 and 1 take
            // the operator's buffers, while 2 and 3 get null. A missing bus or buffer table makes
            // every channel null.
            float* buffer = c < given ? buffers[c] : nullptr;
            holder->bindChannel(Plux::kInput, b, c, buffer == silence ? nullptr : buffer);
        }
    }
    for (int32 b = 0; b < data.numOutputs; ++b) {
        float* const* buffers = op.getOutputBuffers(b);
        const PluxConnectionArrangement* bus = op.getOutputBus(b);
        const int32 given = buffers && bus ? bus->getSpeakerCount() : 0;
        for (int32 c = 0; c < data.outputs[b].numChannels; ++c) {
            float* buffer = c < given ? buffers[c] : nullptr;
            holder->bindChannel(Plux::kOutput, b, c, buffer == scratch ? nullptr : buffer);
        }
    }
}

void PluxBlockProcessor::processMasked(PluxOperator& op, PluxBlockRequest& request) {
    // Cleared before the early return, so a skipped block reports no output bus as silent.
    request.outputSilence = 0;
    if (!holder || request.numSamples <= 0) return;
    bindChannels(op);
    PluxMaskedProcessRecord record;
    // The holder's own buffers hold no more than this.
    record.numSamples = std::min(request.numSamples, holder->getProcessData().getSilentInputSamples());
    record.inputSilence = request.inputSilence;
    record.inputEvents = request.inputEvents;
    record.outputEvents = request.outputEvents;
    record.inputParameterChanges = request.inputParameterChanges;
    record.outputParameterChanges = request.outputParameterChanges;
    // The context goes through the holder, not the record, whose own pointer stays null. A request
    // without one leaves the holder's previous context in place.
    if (request.processContext) holder->takeProcessContext(*request.processContext);
    holder->processMasked(record);
    request.outputSilence = record.outputSilence;
}

void PluxBlockProcessor::flushParameters(PluxBlockRequest& request) {
    if (!holder) return;
    // The sample count stays 0 and the event lists stay null, so no channels need binding here.
    PluxMaskedProcessRecord record;
    record.inputSilence = request.inputSilence;
    record.inputParameterChanges = request.inputParameterChanges;
    if (request.processContext) holder->takeProcessContext(*request.processContext);
    holder->flushParameters(record, false);
    request.outputSilence = record.outputSilence;
}
