/*
 * Fills the graph's blocks from audio device buffers: the connect pass binds the device buffers
 * and records whether one was delivered, and each block then copies or clears channel by channel.
 * That record is an atomic flag, the only state added to the base bus, and it also decides what
 * process returns. A connect pass has to come before the first block that is to carry device
 * audio.
 */
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PluxOpHalyxInputBus, PluxOpHalyxBus, 0)

PluxOpHalyxInputBus::PluxOpHalyxInputBus(const String& name) : PluxOpHalyxBus(name, kDeviceInputBus) {}

// An atomic cannot be copied, so its current value is loaded and seeds a separate flag in the new
// bus.
PluxOpHalyxInputBus::PluxOpHalyxInputBus(const PluxOpHalyxInputBus& other)
    : PluxOpHalyxBus(other), deviceData(other.hasDeviceData()) {}

bool PluxOpHalyxInputBus::connectBuffers() {
    // The slot is restarted before connectPins takes its blocks, so that each pass hands them out
    // from the beginning again.
    privateBuffers.restartSlot(ringPosition, blockSize);
    // The release store pairs with the acquire load in hasDeviceData.
    deviceData.store(connectPins(), std::memory_order_release);
    return true;
}

bool PluxOpHalyxInputBus::process() {
    const bool active = isActive();
    forEachChannel([this, active](int32, const float* input, float* output, bool delivered, bool bound) {
        // A switched-off bus produces nothing; its consumers still read its blocks, which must
        // not go on holding the last copied block.
        if (bound && !active)
            (*bufferKernel)->floatUtility().fillAlternating(blockSize, output, 0.0f);
        else if (delivered && bound)
            (*bufferKernel)->floatScaler().scale(blockSize, input, output, 1.0f);
    });
    return active && hasDeviceData();
}

bool PluxOpHalyxInputBus::isOutputProduced(int32 bus, const ASpeakerProperty& speaker) {
    if (bus != 0) return PluxOpHalyxBus::isOutputProduced(bus, speaker);
    PluxHalyxBusPin* pin = findPinForSpeaker(speaker.getType());
    return pin && pin->countConnections() > 0;
}

int32 PluxOpHalyxInputBus::countChildBusses() const {
    return 0;
}

PluxOpBus* PluxOpHalyxInputBus::getChildBus(int32) const {
    return nullptr;
}

PluxOpBus* PluxOpHalyxInputBus::createChildBus(const String&, const ASpeakerArrangement&) {
    return nullptr;
}

void PluxOpHalyxInputBus::removeChildBus(PluxOpBus*) {}
