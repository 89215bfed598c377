// `PDevice`, the device node that owns ports: ordered lists of input and output ports, which it
// registers with the port registry on request, finds by index, type and name, opens when it is
// activated and closes when it is deactivated.
//
// The studio keeps devices in its device tree and activates, deactivates and restarts them. A
// device holds each port with the reference it was given; ports point back without one. Removing
// or destroying always disconnects a port first, then unregisters it, then releases it, so no peer
// and no registry entry is left pointing at a port that went. Whether a device is active is the
// studio's bookkeeping. Main thread only; port lists are not locked.
#pragma once

#include "sequencer/mixer/devices/ideviceconnector.h"
#include "sequencer/mixer/devices/pdevicenode.h"

class CmArray;
class PPort;

class PDevice : public PDeviceNode {
public:
    CMOBJECT_CLASS(PDevice, PDeviceNode)

    // The default device class text; also the text that empties a stored one.
    static constexpr const char8* kDefaultDeviceClass = "Device Class";

    PDevice();
    PDevice(const char8* name, const char16* title);
    // The node copy, the device class and clones of every port.
    PDevice(const PDevice& other);
    PDevice& operator=(const PDevice&) = delete;
    // Disconnects and unregisters every port, inputs first, even when never deactivated.
    ~PDevice() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new PDevice(*this); }
    // A rename changes the IDs of the registered ports: the registry is told.
    void setName(const char8* name) override;
    PDeviceNode* getDevice() override { return this; }
    void reset() override {}
    // 100: the "Setup" component the component registry offers for this device; else null.
    FObject* createView(int32 viewId) override;
    using PDeviceNode::createView;
    // Kind 1 also sends "SetFreezeLock" to the connections of every "midi" input.
    void setFreezeLock(bool on, int32 kind) override;

    // Opens every output, then every input; true. Subclasses start their hardware here.
    virtual bool activate();
    // Closes every output, then every input; true.
    virtual bool deactivate();
    // deactivate, activate, reset; true.
    virtual bool restart();
    // Called by the studio when a project change begins and ends.
    virtual void suspend() {}
    virtual void resume() {}
    // Null for another device's name (case-sensitive).
    virtual PPort* findPort(const char8* deviceName, const char8* portName, bool input);
    virtual bool disconnectAllPorts();
    // A track icon from the skin for devices that have one; null here.
    virtual FObject* getIcon() { return nullptr; }
    // Called by the studio when it saves the studio setup.
    virtual void storeSettings() {}
    // Devices with the same kind text are grouped in the studio setup; null here.
    virtual const char16* getKindText() { return nullptr; }
    // Take over the caller's reference; with registerPort the registry registers the port.
    virtual bool addInput(PPort* port, bool registerPort);
    // Disconnects, unregisters when registered, then releases the port; false when it is not
    // one of this device's inputs.
    virtual bool removeInput(PPort* port);
    virtual bool addOutput(PPort* port, bool registerPort);
    virtual bool removeOutput(PPort* port);

    // With a type, only ports that accept it count (ignoring case): index 1 of "midi" is the
    // second "midi" port, not the second port.
    int32 countInputs(const char8* type = nullptr) const;
    int32 countOutputs(const char8* type = nullptr) const;
    PPort* getInput(int32 index, const char8* type = nullptr) const;
    PPort* getOutput(int32 index, const char8* type = nullptr) const;
    // The first port with that name, case-sensitive.
    PPort* findInputByName(const char8* name) const;
    PPort* findOutputByName(const char8* name) const;
    const char8* getDeviceClass() const;
    // "Device Class" empties the stored text.
    void setDeviceClass(const char8* text);

    IDeviceConnector* getConnector() { return &connectorPart; }

private:
    class ConnectorPart : public IDeviceConnector {
    public:
        explicit ConnectorPart(PDevice* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 connect(FUnknown* port) override;
        bool isConnected(FUnknown* port) override;

    private:
        // The device's first input for a source port, else its first output.
        PPort* ownPortFor(PPort* other) const;

        PDevice* owner;
    };

    static int32 countPorts(const CmArray* list, const char8* type);
    static PPort* portAt(const CmArray* list, int32 index, const char8* type);
    static PPort* portNamed(const CmArray* list, const char8* name);
    bool addPort(CmArray* list, PPort* port, bool registerPort);
    bool removePort(CmArray* list, PPort* port);
    // Disconnect, then unregister, then forget the owner: what every port goes through before
    // it is released, so a port someone else still holds never points at a device that went.
    void detachPort(PPort* port);
    void tellRegistryOfNewIDs();

    ConnectorPart connectorPart{this};
    String deviceClass;
    CmArray* inputs;
    CmArray* outputs;
};
