/*
 * Ties one speaker of a device bus to a hardware channel port and reports changes to the mixer for
 * as long as the pin has a bus. Speaker marking and buffer access both go through the connected
 * port's role, which queryRoleOf hands out with a reference that each user here releases.
 */
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"

#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/mixer/ports/iportrole.h"

PluxHalyxBusPin::PluxHalyxBusPin(PluxOpHalyxBus* bus, int32 speakerType, const char16* name)
    : PPort(nullptr, name), bus(bus), speakerType(speakerType) {
    setFlag(kPortInput, bus && bus->isInput());
}

bool PluxHalyxBusPin::getDeviceName(String& out) {
    if (!bus) return PPort::getDeviceName(out);
    out = bus->getName();
    return !out.isEmpty();
}

void PluxHalyxBusPin::getDisplayName(String& out) {
    if (!bus) {
        PPort::getDisplayName(out);
        return;
    }
    String own;
    PPort::getDisplayName(own);
    out = bus->getName();
    out.append(" - ");
    out.append(own);
}

void PluxHalyxBusPin::setActive(bool active) {
    // The early return keeps a repeated call from reaching the mixer as a change.
    if (active == isActive()) return;
    PPort::setActive(active);
    tellMixer();
}

bool PluxHalyxBusPin::addConnection(PPort* other) {
    if (!PPort::addConnection(other)) return false;
    tellMixer();
    // The device channel learns which speaker it carries, for the routing UI and for pairing
    // ports when the driver changes.
    if (IPortRole* role = queryRoleOf(other)) {
        role->setSpeakerType(speakerType);
        role->release();
    }
    return true;
}

bool PluxHalyxBusPin::removeConnection(PPort* other) {
    // The notice goes out while the connection still exists, and also when the base then finds
    // nothing to remove.
    tellMixer();
    return PPort::removeConnection(other);
}

IPortRole* PluxHalyxBusPin::queryRoleOf(PPort* port) {
    void* found = nullptr;
    if (!port || port->queryInterface(IPortRole::iid, &found) != kResultOk) return nullptr;
    return static_cast<IPortRole*>(found);
}

float* PluxHalyxBusPin::getDeviceBuffer() {
    IPortRole* role = queryConnectedRole();
    if (!role) return nullptr;
    float* buffer = role->getBuffer();
    role->release();
    return buffer;
}

void PluxHalyxBusPin::tellMixer() {
    if (bus) engineMixerSide()->notifyPinsChanged();
}
