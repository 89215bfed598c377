// `PStudio`, the one global list of devices: it keeps every device the program presents as
// equipment in a `PDeviceTree`, starts and stops them as a group, keeps their titles unique,
// finds them by name, title or class, tells its dependents (change 102) and device listeners of
// changes, keeps the user-added devices in the studio setup of the settings pool, and stores
// the devices' project states with the project (pdevicestates.h, pdevicedetection.h).
//
// The application makes the studio in its constructor (tests: the fixture) and releases it last
// at shut-down; the constructor sets the global pointer `PStudio::instance`, and the destructor
// clears it, so code that runs while there is no studio checks the pointer. The studio holds
// one reference to each of its devices. Everything runs on the main thread without locks; the
// studio never runs deferred work ("DetectDevices") inside its caller.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/studio/istudio.h"

#include <vector>

class CmArchive;
class CmArray;
class FAttributes;
class FMemoryStream;
class FMessage;
class GActionProcessor;
class PDevice;
class PDeviceNode;
class PDeviceTree;
class PMissingDeviceData;

class PStudio : public CmObject {
public:
    FOBJECT_TYPE(PStudio, CmObject)

    // State bits.
    enum StateFlags : uint32 {
        kStarted = 0x4,
        kProjectChanging = 0x8,
        kProjectHooksRunning = 0x10,
        kKeepPortRegistry = 0x20 // leave the port registry alone when device states move
    };

    // Change messages sent to the studio's dependents.
    enum Changes : int32 { kDeviceListChanged = 102, kPanelListChanged = 103 };

    // Builds the tree and the containers, enters the category "Device Class" and becomes the
    // global studio.
    PStudio();
    PStudio(const PStudio&) = delete;
    PStudio& operator=(const PStudio&) = delete;
    // Releases the remaining devices, the tree, the records and the undo history; clears the
    // global pointer when it points here.
    ~PStudio() override;

    // The global studio; null while there is none.
    static PStudio* instance();
    // Called by the application after the final release.
    static void clearInstance();

    // Answers the device-list interface (both ids) and the listener interface.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // "DetectDevices" and "Quitting" (passed to every device); everything else is not handled.
    int32 handleMessage(FMessage* message) override;
    // While started, a port set change (100) of the port registry posts "DetectDevices"; every
    // change of an observed object is passed on to every device.
    void notify(CmObject* sender, int32 message) override;
    CmObject* clone() const override { return nullptr; }

    // --- the device list ---

    // Takes over the caller's reference; false (reference kept by the caller) for a null device,
    // one already in the studio, or a title that cannot be made unique.
    bool addDevice(PDevice* device, int32 flags);
    // False for a device that is not in the studio (nothing changes) and for a fixed device
    // (after an alert); otherwise deactivates it when needed, releases it and answers true.
    bool removeDevice(PDevice* device);
    PDevice* findDevice(const char8* name);
    PDevice* findDeviceByTitle(const char16* title);
    // The first device of that class or derived from it.
    PDevice* findDeviceByClass(const char8* className);
    int32 countDevices();
    PDevice* getDevice(int32 index);
    // A node path ("\\"-separated names) from the tree root.
    PDeviceNode* findDeviceNode(const char8* path);
    // A child of that name of the first device that has one; null for a path with "\\".
    PDeviceNode* findNodeInDevices(const char8* path);
    bool isTopLevelDevice(PDevice* device);
    PDeviceTree* getDeviceTree() const { return deviceTree; }

    // Over the devices carrying 0x200 or 0x1000.
    bool isModified();
    void clearModified();
    // Hands the message to every device's message handler.
    void broadcast(FMessage* message);

    // --- starting and stopping ---

    void startDevices();
    void stopDevices();
    void removeAllDevices();
    void restartAllDevices();
    bool isStarted() const { return (state & kStarted) != 0; }

    // --- the studio setup (settings pool group "Studio", entry "DeviceList") ---

    void loadSetup();
    void saveSetup();
    // The tag's low byte picks a category, the rest the class index within it.
    PDevice* createDeviceFromMenu(int32 tag);
    void addCategory(const char8* name);
    int32 countCategories() const;
    const char8* getCategory(int32 index) const;

    // --- projects ---

    void beginProjectChange();
    void endProjectChange();
    // Every device's projectActivated, then the solo manager's full resynchronisation.
    void afterProjectActivated();
    GActionProcessor* getUndoHistory() const { return undoHistory; }
    // Keeps the processor with a reference of its own; null releases the held one.
    void setUndoHistory(GActionProcessor* processor);
    uint32 getState() const { return state; }
    // Sets or clears kKeepPortRegistry.
    void setKeepPortRegistry(bool keep);

    // --- device states in the project (pdevicestates.cpp) ---

    // Fills an attribute record; false when writing failed.
    bool storeDeviceStates(FAttributes& record);
    // True when every device accepted its section; absent devices' sections are kept.
    bool restoreDeviceStates(FAttributes& record);
    // The older binary record; false on a cut or forged record or a failed device load, after
    // every readable entry was used.
    bool loadDeviceStates(CmArchive& archive);
    void resetDeviceStates();
    int32 countMissingDevices() const;
    PMissingDeviceData* getMissingDevice(int32 index) const;

    // --- device detection (pdevicedetection.cpp) ---

    // Runs every "Device Detection" component whose info matches name and, unless subtype is
    // null, subtype.
    void detectDevices(const char8* name, const char8* subtype);

    // --- device listeners ---

    // Passes (node's device-node interface, message) to every listener in registration order.
    void notifyListeners(PDeviceNode* node, int32 message);
    int32 addListener(IDeviceListener* listener);
    int32 removeListener(IDeviceListener* listener);

    // --- settings used by the devices (group, name, version 0) ---

    bool getSettingInt(const char8* group, const char8* name, int32& value);
    void setSettingInt(const char8* group, const char8* name, int32 value);
    // The stored object when it is a `CmObject`; not retained.
    CmObject* getSettingObject(const char8* group, const char8* name);
    // The pool takes over the caller's reference.
    void setSettingObject(const char8* group, const char8* name, CmObject* object);

    // --- panels: the list stays empty until device panels exist ---

    int32 countPanels() const { return 0; }

private:
    class DeviceListPart : public IStudioDeviceList {
    public:
        explicit DeviceListPart(PStudio* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 countDevices() override;
        IDeviceNode* getDevice(int32 index) override;
        int32 countDevicesNamed(const char8* name) override;
        IDeviceNode* getDeviceNamed(const char8* name, int32 index) override;
        IDeviceNode* createDevice(const TUID& classId, int32 index, bool listed) override;
        IDeviceNode* createDevice(const char8* category, const char8* className, int32 index,
                                  bool listed) override;
        tresult removeDevice(FUnknown* object) override;

    private:
        PStudio* owner;
    };

    class ListenerPart : public IStudioListeners {
    public:
        explicit ListenerPart(PStudio* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 addListener(IDeviceListener* listener) override { return owner->addListener(listener); }
        int32 removeListener(IDeviceListener* listener) override { return owner->removeListener(listener); }

    private:
        PStudio* owner;
    };

    // The registry's way to the studio's devices.
    class LookupPart : public IPortStudioLookup {
    public:
        explicit LookupPart(PStudio* owner) : owner(owner) {}
        PDeviceNode* findDeviceNode(const char8* path) override { return owner->findDeviceNode(path); }
        int32 countDevices() override { return owner->countDevices(); }
        PDevice* getDevice(int32 index) override { return owner->getDevice(index); }

    private:
        PStudio* owner;
    };

    // Names an instance after its index and adds it transient; releases it and answers null on
    // failure.
    IDeviceNode* addCreatedDevice(PDevice* device, int32 index, bool listed);
    bool activateDevice(PDevice* device);
    void applyMissingDevice(PDevice* device);
    // Restores a device from a section, or loads it from the block a binary section holds.
    static bool restoreDeviceFrom(PDevice* device, FAttributes& section);
    static bool loadDeviceFrom(PDevice* device, FMemoryStream& block);
    bool writesDeviceState(PDevice* device) const;
    void postDetectDevices();
    void observePortRegistry(bool on);
    // The solo manager's full resynchronisation.
    void resyncSoloManager();
    void changed();

    DeviceListPart deviceListPart{this};
    ListenerPart listenerPart{this};
    LookupPart lookupPart{this};
    GActionProcessor* undoHistory = nullptr;
    PDeviceTree* deviceTree = nullptr;
    CmArray* missingDevices = nullptr;
    std::vector<String> categories;
    uint32 state = 0;
    std::vector<IDeviceListener*> listeners;
    PPortRegistry* observedRegistry = nullptr;
};
