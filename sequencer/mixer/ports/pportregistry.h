// `PPortRegistry`, the one list of every registered port of the running program, with its
// component interface `IPortRegistry`, its listener interface `IPortRegistryListener` and the hook
// `IPortStudioLookup` through which it reaches the studio's devices.
//
// Devices register their ports when they add them and unregister them before they let them go;
// everyone else finds ports here by port ID, by number or by a selection filter, listens to the
// change codes 100 to 103 (pport.h), and asks the registry to connect a port to the port that a
// stored connection names (connectToRecordedPort), which may end on an alias port standing in for
// a missing one. The registry keeps what the user set for ports across runs (user names and hidden
// state of "system" ports, remembered ID mappings) in the settings file "Port Setup", and writes
// and reads the port descriptors of a project.
//
// One registry exists: built on first use by `instance` (not a static object: other static
// initialisers call it), its add-reference and release answer 1, and the shut-down procedure
// "PPortRegistry" tears it down before the messenger and the update handler go, cancelling what
// it posted. Ports are not owned (their devices hold them); alias ports, ID mappings and settings
// are. A port ID index kept in step with registrations and reported renames makes finding by ID
// constant time while the answers stay those of a walk in registration order. Main thread only,
// no lock; the audio thread never calls it.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <vector>

class CmContainer;
class ConstString;
class FAttributes;
class FMessage;
class IPort;
class IStringResult;
class PAliasPort;
class PDevice;
class PDeviceConnection;
class PDeviceNode;
class PPort;
class PPortDescriptor;
class PPortDescriptorList;
class PPortIDMapping;
class PPortSelectionInfo;
class String;

// Told at once of every change of the registry; the port is null when the change has none.
class IPortRegistryListener {
public:
    virtual void portChanged(IPort* port, int32 code) = 0;

protected:
    ~IPortRegistryListener() = default;
};

// The registry for components; answered for both ids, and made by creating either id as a class.
class IPortRegistry : public FUnknown {
public:
    // {1F3053C4-D6B5-4559-A92D-F18A4B3F2F92}
    static constexpr TUID iid = makeTUID(0x1F3053C4, 0xD6B54559, 0xA92DF18A, 0x4B3F2F92);
    // {B6C29A8E-5476-493E-A8E9-9F1CB51AB756}
    static constexpr TUID kAlternativeIid = makeTUID(0xB6C29A8E, 0x5476493E, 0xA8E99F1C, 0xB51AB756);

    virtual int32 countPorts() = 0;
    // Null out of range; no reference added.
    virtual IPort* getPort(int32 index) = 0;
    virtual IPort* findPort(const char8* id) = 0;
    // E_INVALIDARG for what is not a port; else disconnects it and unregisters it: 0 when it was
    // registered, 1 when it was not.
    virtual int32 removePort(IPort* port) = 0;
    // E_INVALIDARG without receiver; else the port ID (empty when a name is empty) and 0.
    virtual int32 makePortID(IStringResult* receiver, const char8* device, const char8* port,
                             bool isSource) = 0;
    // Not retained; the same listener may be added twice and is then called twice.
    virtual void addListener(IPortRegistryListener* listener) = 0;
    // Removes the first occurrence.
    virtual void removeListener(IPortRegistryListener* listener) = 0;

protected:
    ~IPortRegistry() = default;
};

// What the registry asks of the studio (which lives above it) when it resolves a stored
// connection. The studio installs it; without one no device is asked.
class IPortStudioLookup {
public:
    // The device node at a backslash path, or null.
    virtual PDeviceNode* findDeviceNode(const char8* path) = 0;
    // The studio's devices in studio order.
    virtual int32 countDevices() = 0;
    virtual PDevice* getDevice(int32 index) = 0;

protected:
    ~IPortStudioLookup() = default;
};

class PPortRegistry : public CmObject {
public:
    FOBJECT_TYPE(PPortRegistry, CmObject)

    // Built on first use; null once the shut-down procedure has torn it down.
    static PPortRegistry* instance();
    // The registry when it exists, without making it.
    static PPortRegistry* peekInstance();
    // The shut-down procedure: saves the port setup when this run loaded it, cancels what the
    // registry posted and destroys it; afterwards `instance` answers null. Always true.
    static bool terminate();
    // Destroys the registry (also one the shut-down procedure closed) so that the next
    // `instance` builds a fresh one, as the next run of the program would (tests).
    static void destroyInstance();
    // The start-up procedure "PPortRegistry" (level 0): loads the port setup and has it saved
    // with the defaults from then on. Always true.
    static bool startUp();

    // The studio's side of connectToRecordedPort; null (the default) asks no device.
    static void setStudioLookup(IPortStudioLookup* lookup);
    static IPortStudioLookup* getStudioLookup();
    // The port setup values, told of each change before anyone else; null (the default) tells
    // nobody.
    using PortSetupHook = void (*)(PPort* port, int32 code);
    static void setPortSetupHook(PortSetupHook hook);

    // The port ordering keys: direction (sources first), type, subtype; <0, 0 or >0.
    static int32 comparePorts(PPort* a, PPort* b);

    // The title of the settings file and its root element.
    static const char16* const kSettingsName;
    static const char8* const kSettingsRoot;

    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult queryInterface(const TUID& iid, void** obj) override;
    int32 handleMessage(FMessage* message) override;

    // Registration. registerPort always answers true; unregisterPort false for a port without
    // kPortRegistered. Neither touches the port's connections.
    bool registerPort(PPort* port);
    bool unregisterPort(PPort* port);
    // A registered port's ID may have changed (its name or its device's name): the index follows.
    void portIDChanged(PPort* port);
    // Tells the registry's dependents (later) and its listeners (at once).
    void portChanged(PPort* port, int32 code);

    int32 countPorts() const { return ports.count(); }
    PPort* getPort(int32 index) const;
    // The first port in registration order whose port ID equals id, case-sensitive.
    PPort* findPortByID(const ConstString& id) const;
    // findPortByID, else resolvePortID.
    PPort* findPort(const ConstString& id);
    PPort* findPortByNumber(int32 number) const;
    // Whether the port is in the list now; the pointer is only compared, never followed.
    bool containsPort(const PPort* port) const;
    // Appends each accepted port in registration order; true when out is not empty afterwards.
    // out keeps its ownership mode: a sharing container retains the ports.
    bool collectPorts(PPortSelectionInfo& filter, CmContainer& out) const;
    // True when a registered port that is not an alias port has that device name.
    bool isDeviceNameInUse(const char8* name) const;

    // Alias ports.
    PPort* createAliasPort(PPortDescriptor* descriptor);
    PPort* replaceByAliasPort(PPort* port, bool moveConnections);
    bool removeAliasPort(PPort* port);
    void scheduleAliasCheck(PPort* port);
    void removeAliasPortsOfDevice(PDevice* device);
    int32 countAliasPorts() const { return aliasPorts.count(); }
    PAliasPort* getAliasPort(int32 index) const;

    // Stored connections and missing ports.
    bool connectToRecordedPort(PPort* port, const PDeviceConnection& record);
    bool describeConnection(PPort* port, PDeviceConnection& record);
    PPort* resolvePortID(const ConstString& id);
    PPort* findViaIDMapping(const ConstString& id) const;
    PPort* findBestMatch(PPortDescriptor* descriptor) const;
    void addIDMapping(const ConstString& source, const ConstString& dest);
    int32 countIDMappings() const { return idMappings.count(); }
    PPortIDMapping* getIDMapping(int32 index) const;
    // showDialog true leaves the alias ports for the missing-ports dialog, which is not built
    // yet: nothing is re-mapped then. False re-maps every connected alias port (of the type,
    // when one is given) to the first registered port that matches its descriptor strictly.
    void checkMissingPorts(bool showDialog, const char8* type);

    // Port settings and the "Port Setup" file.
    void storePortSettings(PPort* port);
    FAttributes* findPortSettings(const ConstString& id) const;
    int32 countPortSettings() const { return portSettings.count(); }
    // True when the file was read whole; a missing file, a broken document or entries that do not
    // restore answer false after taking what could be read.
    bool loadPortSetup();
    // True when the file was written, or deleted because there was nothing to keep.
    bool savePortSetup();

    // The port descriptors of a project.
    bool storePortDescriptors(FAttributes& attributes);
    bool restorePortDescriptors(FAttributes& attributes);
    void releasePortDescriptors();
    PPortDescriptorList* getProjectDescriptors() const { return projectDescriptors; }

    void addListener(IPortRegistryListener* listener);
    void removeListener(IPortRegistryListener* listener);
    IPortRegistry* getInterface() { return &registryPart; }

private:
    PPortRegistry();
    ~PPortRegistry() override;
    PPortRegistry(const PPortRegistry&) = delete;
    PPortRegistry& operator=(const PPortRegistry&) = delete;

    class RegistryPart : public IPortRegistry {
    public:
        explicit RegistryPart(PPortRegistry* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        int32 countPorts() override { return owner->countPorts(); }
        IPort* getPort(int32 index) override;
        IPort* findPort(const char8* id) override;
        int32 removePort(IPort* port) override;
        int32 makePortID(IStringResult* receiver, const char8* device, const char8* port,
                         bool isSource) override;
        void addListener(IPortRegistryListener* listener) override { owner->addListener(listener); }
        void removeListener(IPortRegistryListener* listener) override { owner->removeListener(listener); }

    private:
        PPortRegistry* owner;
    };

    struct PortIndex;

    PAliasPort* findAliasPort(const ConstString& id) const;
    int32 indexOfPort(PPort* port) const;
    bool restorePortSetup(FAttributes& tree);

    RegistryPart registryPart{this};
    // Every registered port, alias ports included, in registration order; not owned.
    CmArray ports{20, 20};
    // The alias ports this registry made, in creation order; owned.
    CmArray aliasPorts{10, 10};
    // PPortIDMapping entries in the order they were added; owned.
    CmArray idMappings{0, 10};
    // One FAttributes per port ID; owned.
    CmArray portSettings{0, 10};
    std::vector<IPortRegistryListener*> listeners;
    PPortDescriptorList* projectDescriptors = nullptr;
    PortIndex* index;
};
