/*
 * Answers a port's questions from a recorded descriptor instead of a live device: ID, device name,
 * type, system name and role are read from it, each with a fallback for a null descriptor.
 * Connections run through the inherited PPort code. Only removal is extended, so that losing the
 * last peer schedules a check by the registry.
 */
#include "sequencer/mixer/ports/paliasport.h"

#include "sequencer/mixer/ports/pportdescriptor.h"
#include "sequencer/mixer/ports/pportregistry.h"

PAliasPort::PAliasPort(PPortDescriptor* descriptor) : descriptor(descriptor) {
    if (descriptor) {
        descriptor->addRef();
        String portPart;
        // An ID without a port part leaves the alias port without a name.
        if (descriptor->getID().getPortPart(portPart)) setName(portPart.text16());
        assignUserName(descriptor->getUserName());
    }
    // Only a valid "I" ID clears the input flag; an "O" ID, an invalid ID and a null descriptor
    // all give an input port.
    setFlag(kPortInput, !(descriptor && descriptor->getID().isSourceID()));
    setFlag(kPortMulti, true);
}

PAliasPort::PAliasPort(const PAliasPort& other) : PPort(other), IPortRole(), descriptor(other.descriptor) {
    if (descriptor) descriptor->addRef();
}

PAliasPort::~PAliasPort() {
    if (descriptor) descriptor->release();
}

tresult PAliasPort::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPortRole::iid) {
        addRef();
        *obj = static_cast<IPortRole*>(this);
        return kResultOk;
    }
    return PPort::queryInterface(iid, obj);
}

const char8* PAliasPort::getPortType() {
    return descriptor ? descriptor->getType().text8() : nullptr;
}

const char8* PAliasPort::getPortSubtype() {
    return "alias";
}

bool PAliasPort::getPortID(String& out) {
    if (descriptor && descriptor->getID().isValid()) {
        out = descriptor->getID();
        return true;
    }
    return PPort::getPortID(out);
}

bool PAliasPort::getDeviceName(String& out) {
    if (!descriptor) {
        out.assign(static_cast<const char8*>(nullptr));
        return false;
    }
    // The empty test is needed besides the answer: for "I||Out 1" getDevicePart succeeds but
    // leaves out empty.
    return descriptor->getID().getDevicePart(out) && !out.isEmpty();
}

const String& PAliasPort::getSystemName() {
    if (descriptor && !descriptor->getSysName().isEmpty()) return descriptor->getSysName();
    return getName();
}

void PAliasPort::getDisplayName(String& out) {
    String shown;
    PPort::getDisplayName(shown);
    out.assign("Missing: ");
    out.append(shown);
}

// disconnectAll comes through here for each peer, so a takeover that empties the list also ends in
// the scheduled check.
bool PAliasPort::removeConnection(PPort* other) {
    if (!PPort::removeConnection(other)) return false;
    if (countConnections() == 0)
        if (PPortRegistry* registry = PPortRegistry::peekInstance()) registry->scheduleAliasCheck(this);
    return true;
}

const char8* PAliasPort::getRoleName() {
    return descriptor && !descriptor->getRole().isEmpty() ? descriptor->getRole().text8() : nullptr;
}

const char8* PAliasPort::getRecordedSubtype() const {
    return descriptor ? descriptor->getSubtype().text8() : nullptr;
}
