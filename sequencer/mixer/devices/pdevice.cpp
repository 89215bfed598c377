#include "sequencer/mixer/devices/pdevice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportregistry.h"

CMOBJECT_REGISTER(PDevice, PDeviceNode, 0)

namespace {

// Port lists own their ports: removal and the list's end release them.
CmArray* newPortList() {
    CmArray* list = new CmArray(0, 5);
    list->ownership = CmContainer::kOwning;
    return list;
}

CmArray* clonePortList(const CmArray* source, PDevice* newOwner) {
    CmArray* list = newPortList();
    for (int32 i = 0; i < source->count(); i++) {
        PPort* copy = static_cast<PPort*>(source->at(i)->clone());
        if (!copy) continue;
        // A copy starts on its own: it belongs to the new device and has no peers, so it never
        // points at ports that would not point back, and no number, so registering it never
        // gives two ports the same one.
        copy->setOwner(newOwner);
        copy->setFlag(PPort::kPortRegistered, false);
        copy->forgetConnections();
        copy->forgetNumber();
        list->add(copy);
    }
    return list;
}

} // namespace

PDevice::PDevice() : inputs(newPortList()), outputs(newPortList()) {}

PDevice::PDevice(const char8* name, const char16* title)
    : PDeviceNode(name, title, nullptr), inputs(newPortList()), outputs(newPortList()) {}

PDevice::PDevice(const PDevice& other)
    : PDeviceNode(other), deviceClass(other.deviceClass), inputs(clonePortList(other.inputs, this)),
      outputs(clonePortList(other.outputs, this)) {}

PDevice::~PDevice() {
    for (int32 i = 0; i < inputs->count(); i++) detachPort(static_cast<PPort*>(inputs->at(i)));
    for (int32 i = 0; i < outputs->count(); i++) detachPort(static_cast<PPort*>(outputs->at(i)));
    inputs->release();
    outputs->release();
}

void PDevice::detachPort(PPort* port) {
    port->disconnectAll();
    if (port->hasFlag(PPort::kPortRegistered)) {
        if (PPortRegistry* registry = PPortRegistry::peekInstance()) registry->unregisterPort(port);
        // Without a registry there is no list left to hold the port.
        port->setFlag(PPort::kPortRegistered, false);
    }
    if (port->getOwner() == this) port->setOwner(nullptr);
}

tresult PDevice::queryInterface(const TUID& iid, void** obj) {
    if (iid == IDeviceConnector::iid) {
        addRef();
        *obj = static_cast<IDeviceConnector*>(&connectorPart);
        return kResultOk;
    }
    return PDeviceNode::queryInterface(iid, obj);
}

void PDevice::setName(const char8* newName) {
    PDeviceNode::setName(newName);
    tellRegistryOfNewIDs();
}

void PDevice::tellRegistryOfNewIDs() {
    PPortRegistry* registry = PPortRegistry::peekInstance();
    if (!registry) return;
    for (CmArray* list : {inputs, outputs})
        for (int32 i = 0; i < list->count(); i++) {
            PPort* port = static_cast<PPort*>(list->at(i));
            if (port->hasFlag(PPort::kPortRegistered)) registry->portIDChanged(port);
        }
}

FObject* PDevice::createView(int32 viewId) {
    if (viewId != 100) return nullptr;
    FUnknown* component = FComponentRegistry::instance().createComponentFor(this, "Setup");
    if (!component) return nullptr;
    void* object = nullptr;
    component->queryInterface(FObject::iid, &object);
    component->release();
    return static_cast<FObject*>(object);
}

void PDevice::setFreezeLock(bool on, int32 kind) {
    PDeviceNode::setFreezeLock(on, kind);
    if (kind != 1 || countInputs("midi") == 0) return;
    FMessage* message = new FMessage("SetFreezeLock");
    message->setInt("State", on ? 1 : 0);
    message->setObject("Device", this, 0);
    for (int32 i = 0; i < inputs->count(); i++) {
        PPort* port = static_cast<PPort*>(inputs->at(i));
        if (port->isType("midi")) port->sendToConnections(message);
    }
    message->release();
}

bool PDevice::activate() {
    for (int32 i = 0; i < outputs->count(); i++) static_cast<PPort*>(outputs->at(i))->open();
    for (int32 i = 0; i < inputs->count(); i++) static_cast<PPort*>(inputs->at(i))->open();
    return true;
}

bool PDevice::deactivate() {
    for (int32 i = 0; i < outputs->count(); i++) static_cast<PPort*>(outputs->at(i))->close();
    for (int32 i = 0; i < inputs->count(); i++) static_cast<PPort*>(inputs->at(i))->close();
    return true;
}

bool PDevice::restart() {
    deactivate();
    activate();
    reset();
    return true;
}

PPort* PDevice::findPort(const char8* deviceName, const char8* portName, bool input) {
    if (deviceName &&
        ConstString(deviceName).compare(ConstString(getName()), ConstString::kCaseSensitive) != 0)
        return nullptr;
    return input ? findInputByName(portName) : findOutputByName(portName);
}

bool PDevice::disconnectAllPorts() {
    for (int32 i = 0; i < inputs->count(); i++) static_cast<PPort*>(inputs->at(i))->disconnectAll();
    for (int32 i = 0; i < outputs->count(); i++) static_cast<PPort*>(outputs->at(i))->disconnectAll();
    return true;
}

bool PDevice::addPort(CmArray* list, PPort* port, bool registerPort) {
    if (!port || list->containsIdentical(port)) return false;
    list->add(port);
    if (registerPort)
        if (PPortRegistry* registry = PPortRegistry::instance()) registry->registerPort(port);
    return true;
}

bool PDevice::removePort(CmArray* list, PPort* port) {
    const int32 index = port ? list->indexOfIdentical(port) : -1;
    if (index < 0) return false;
    detachPort(port);
    // The list owns the port: this releases it.
    list->removeAtIndex(index);
    return true;
}

bool PDevice::addInput(PPort* port, bool registerPort) {
    return addPort(inputs, port, registerPort);
}

bool PDevice::removeInput(PPort* port) {
    return removePort(inputs, port);
}

bool PDevice::addOutput(PPort* port, bool registerPort) {
    return addPort(outputs, port, registerPort);
}

bool PDevice::removeOutput(PPort* port) {
    return removePort(outputs, port);
}

int32 PDevice::countPorts(const CmArray* list, const char8* type) {
    if (!type) return list->count();
    int32 found = 0;
    for (int32 i = 0; i < list->count(); i++)
        if (static_cast<PPort*>(list->at(i))->isType(type)) found++;
    return found;
}

PPort* PDevice::portAt(const CmArray* list, int32 index, const char8* type) {
    if (!type) return static_cast<PPort*>(list->at(index));
    if (index < 0) return nullptr;
    for (int32 i = 0; i < list->count(); i++) {
        PPort* port = static_cast<PPort*>(list->at(i));
        if (port->isType(type) && index-- == 0) return port;
    }
    return nullptr;
}

PPort* PDevice::portNamed(const CmArray* list, const char8* name) {
    if (!name) return nullptr;
    const ConstString wanted(name);
    for (int32 i = 0; i < list->count(); i++) {
        PPort* port = static_cast<PPort*>(list->at(i));
        if (port->getName().compare(wanted, ConstString::kCaseSensitive) == 0) return port;
    }
    return nullptr;
}

int32 PDevice::countInputs(const char8* type) const {
    return countPorts(inputs, type);
}

int32 PDevice::countOutputs(const char8* type) const {
    return countPorts(outputs, type);
}

PPort* PDevice::getInput(int32 index, const char8* type) const {
    return portAt(inputs, index, type);
}

PPort* PDevice::getOutput(int32 index, const char8* type) const {
    return portAt(outputs, index, type);
}

PPort* PDevice::findInputByName(const char8* name) const {
    return portNamed(inputs, name);
}

PPort* PDevice::findOutputByName(const char8* name) const {
    return portNamed(outputs, name);
}

const char8* PDevice::getDeviceClass() const {
    return deviceClass.isEmpty() ? kDefaultDeviceClass : deviceClass.text8();
}

void PDevice::setDeviceClass(const char8* text) {
    if (text && ConstString(text).compare(ConstString(kDefaultDeviceClass), ConstString::kCaseSensitive) == 0)
        deviceClass.assign(static_cast<const char8*>(nullptr));
    else
        deviceClass.assign(text);
}

// --- IDeviceConnector -------------------------------------------------------------------------

PPort* PDevice::ConnectorPart::ownPortFor(PPort* other) const {
    return other->isSource() ? owner->getInput(0) : owner->getOutput(0);
}

int32 PDevice::ConnectorPart::connect(FUnknown* unknown) {
    if (!unknown) {
        owner->disconnectAllPorts();
        return kResultOk;
    }
    PPort* other = PPort::fromUnknown(unknown);
    if (!other) return kInvalidArgument;
    PPort* own = ownPortFor(other);
    if (!own) return kResultFailed;
    if (!own->isType(other->getPortType())) return kInvalidArgument;
    own->disconnectAll();
    own->connect(other);
    return kResultOk;
}

bool PDevice::ConnectorPart::isConnected(FUnknown* unknown) {
    PPort* other = PPort::fromUnknown(unknown);
    if (!other) return false;
    PPort* own = ownPortFor(other);
    return own && own->isConnectedTo(other);
}
