/*
 * Passes input signal unchanged to device buffers, relying on connectBuffers to wire the inputs
 * and bind the pins beforehand.
 */
#include "sequencer/audio/graph/busses/pluxopdispatcherbus.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PluxOpDispatcherBus, PluxOpHalyxOutputBus, 0)

PluxOpDispatcherBus::PluxOpDispatcherBus() : PluxOpHalyxOutputBus(String(), true) {}

PluxOpDispatcherBus::PluxOpDispatcherBus(const String& name, const ASpeakerArrangement& arrangement)
    : PluxOpHalyxOutputBus(name, true) {
    setArrangements(arrangement, arrangement);
    setPinsExclusive(true);
}

bool PluxOpDispatcherBus::connectBuffers() {
    // Called on the operator base directly, since PluxOpBus leaves inputs unconnected.
    PluxOperator::connectBuffers();
    bindDeviceChannels(false);
    return true;
}

bool PluxOpDispatcherBus::process() {
    forEachChannel([this](int32, const float* input, float* output, bool produced, bool bound) {
        // At gain 1.0 this is a copy; channels without signal or binding are skipped.
        if (produced && bound) (*bufferKernel)->floatScaler().scale(blockSize, input, output, 1.0f);
    });
    return true;
}
