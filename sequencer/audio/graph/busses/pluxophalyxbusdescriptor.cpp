// The device bus and the bus descriptor: a bus takes its pins and their ports from a descriptor
// and writes them into one (pluxophalyxbus.h, ibusdescriptor.h).
#include "sequencer/audio/graph/busses/ibusdescriptor.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/mixer/ports/pport.h"

namespace {

// The descriptor's pin carrying speaker bit, or -1.
int32 findDescriptorPin(Plux::IBusDescriptor& descriptor, uint64 bit) {
    // A speaker type without a plug speaker bit yields 0. It has to be turned away here, since
    // otherwise it would match a descriptor pin that also reports speaker 0.
    if (bit == 0) return -1;
    const int32 count = descriptor.getPinCount();
    for (int32 i = 0; i < count; ++i)
        if (descriptor.getPinSpeaker(i) == bit) return i;
    return -1;
}

} // namespace

void PluxOpHalyxBus::getDescriptorArrangement(Plux::IBusDescriptor& descriptor,
                                              ASpeakerArrangement& arrangement) {
    uint64 mask = 0;
    const int32 count = descriptor.getPinCount();
    // Only the set of speakers survives the OR: pins with 0x1 and 0x2 give 0x3 in either order,
    // and two pins with 0x1 give one speaker.
    for (int32 i = 0; i < count; ++i) mask |= descriptor.getPinSpeaker(i);
    arrangement.setPlugSpeakerMask(mask);
}

bool PluxOpHalyxBus::applyFrom(Plux::IBusDescriptor* descriptor) {
    if (!descriptor) return false;
    ASpeakerArrangement arrangement;
    getDescriptorArrangement(*descriptor, arrangement);
    // This comes before any connection is touched, so a refusal leaves the old connections alone,
    // and the loop below runs over pins that already match the descriptor.
    if (!setPins(arrangement)) return false;
    for (PluxHalyxBusPin* pin : pins) {
        const uint64 bit = ASpeakerProperty(pin->getSpeakerType()).getPlugSpeakerMask();
        const int32 index = findDescriptorPin(*descriptor, bit);
        PPort* port = index >= 0 ? PPort::fromUnknown(descriptor->getPinConnection(index)) : nullptr;
        // A pin already on the wanted port keeps its connection undisturbed. With more than one
        // connection it is rebuilt even if the port matches, because the descriptor names one port
        // per pin.
        if (port == pin->getConnectedPort() && pin->countConnections() <= 1) continue;
        pin->disconnectAll();
        if (port) pin->connect(port);
    }
    return true;
}

bool PluxOpHalyxBus::describeTo(Plux::IBusDescriptor* descriptor) const {
    if (!descriptor) return false;
    ASpeakerArrangement arrangement;
    getPinArrangement(arrangement);
    // The speakers go in first because the loop looks up each index among the descriptor's pins as
    // they stand after this call.
    descriptor->setSpeakers(arrangement.getPlugSpeakerMask());
    for (PluxHalyxBusPin* pin : pins) {
        const uint64 bit = ASpeakerProperty(pin->getSpeakerType()).getPlugSpeakerMask();
        const int32 index = findDescriptorPin(*descriptor, bit);
        if (index < 0) continue;
        if (PPort* port = pin->getConnectedPort()) descriptor->setPinConnection(index, port);
    }
    return true;
}
