/*
 * Binds device capture buffers straight through to the graph's consumers, so that a block is
 * copied only where a consumer brings its own buffer. The connect pass decides everything: it
 * points each input channel at a device buffer or at silence, then gives each output channel that
 * same buffer or the consumer's. The block pass only follows these bindings and flags, so a change
 * of pins or consumers takes effect with the next connect pass.
 */
#include "sequencer/audio/graph/busses/pluxopreceiverbus.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PluxOpReceiverBus, PluxOpHalyxInputBus, 0)

PluxOpReceiverBus::PluxOpReceiverBus(const String& name, const ASpeakerArrangement& arrangement)
    : PluxOpHalyxInputBus(name) {
    setArrangements(arrangement, arrangement);
    setPinsExclusive(true);
}

bool PluxOpReceiverBus::connectBuffers() {
    followBusArrangement();

    // Each input falls back to silence first, so a pin that has lost its device does not leave the
    // buffer of an earlier pass bound.
    float* const silence = getSilenceBuffer();
    for (int32 i = 0; i < inputChannelCount; ++i) {
        setInputBuffer(0, i, silence);
        setInputFlag(0, i, false);
    }
    // Each pin serves the channel of its speaker, as in every device bus.
    const ASpeakerArrangement* arrangement = getInputArrangement(0);
    bool delivered = false;
    for (int32 i = 0; i < countPins(); ++i) {
        PluxHalyxBusPin* pin = getPin(i);
        // A speaker in second place of the arrangement gives channel 1; one the arrangement lacks
        // gives -1, and its pin is skipped.
        const int32 channel = arrangement ? arrangement->indexOfSpeaker(pin->getSpeakerType()) : -1;
        float* device = channel >= 0 && channel < inputChannelCount ? pin->getDeviceBuffer() : nullptr;
        // Offline the driver goes on filling its capture buffers on its own clock: silence.
        if (!device || isRenderingOffline()) continue;
        setInputBuffer(0, channel, device);
        setInputFlag(0, channel, true);
        delivered = true;
    }
    // One delivering pin is enough to make this true for the whole bus.
    deviceData.store(delivered, std::memory_order_release);

    PluxConnectionArrangement* outputBus = getOutputBus(0);
    // Runs after the pins are bound, because each output starts from the buffer its input now
    // holds.
    for (int32 i = 0; i < outputChannelCount; ++i) {
        float* buffer = getInputBuffer(0, i);
        if (!buffer) buffer = silence;
        bool wanted = false;
        PluxSpeakerConnection* connection = outputBus ? outputBus->getConnectionAt(i) : nullptr;
        if (connection && connection->getPeer()) {
            PluxOperator* consumer = connection->getPeer();
            wanted = consumer->isInputUsed(connection->getPeerBus(), connection->getPeerSpeaker());
            // The consumer's buffer is bound even when the input is not in use; process then
            // leaves it untouched.
            if (float* own =
                    consumer->provideInputBuffer(connection->getPeerBus(), connection->getPeerSpeaker()))
                buffer = own;
        }
        setOutputBuffer(0, i, buffer);
        setOutputFlag(0, i, wanted);
    }
    return true;
}

bool PluxOpReceiverBus::process() {
    forEachChannel([this](int32, const float* input, float* output, bool delivered, bool wanted) {
        // Passed on without a copy, unless the consumer offered a buffer of its own.
        if (!wanted || output == input) return;
        // A gain of 1.0 makes the scaler a plain copy.
        if (delivered)
            (*bufferKernel)->floatScaler().scale(blockSize, input, output, 1.0f);
        else
            (*bufferKernel)->floatUtility().fillAlternating(blockSize, output, 0.0f);
    });
    return hasDeviceData();
}
