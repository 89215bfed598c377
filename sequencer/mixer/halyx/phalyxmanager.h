// `PHalyxManager`: the one device through which the program reaches audio hardware ("Halyx
// Manager", titled "PLUX Audio System"). It creates the Halyx component (category "Halyx", name
// "Device Manager"), opens one driver through it and keeps the opened interface as its child
// device (`PHalyxDevice`, child 0) with one port per hardware channel; it starts and stops
// processing, keeps the driver choice in the settings (section "HALYX", "DeviceName", "null"
// for none), and turns the component's messages into actions (device removed, device back,
// device reset, processing stopped) and into messages for its target, the audio device.
//
// Without the component the manager still exists and every query answers its default: no
// drivers, 44100 Hz, pull factor 1.0, block size 64, activation false.
//
// The engine reaches the driver through the manager: `setProcessCallback` hands it the block
// callback, and the manager installs the engine's device side (`IEngineDeviceSide`) while it
// exists. Every release, rebind or rebuild of ports is bracketed by a suspension of the
// process root and a deferred resume, so no block ever runs on a channel that was let go.
//
// One manager exists, made by the start-up procedure "PHalyxManager" (level 25) and added to
// the studio as a fixed device; `instance` answers it. Everything runs on the main thread: the
// component delivers its messages there, so the unplugged-device prompt never runs on a driver
// thread. The manager takes no lock.
#pragma once

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevice.h"

class IHalyxManager;
class IHalyxManagerExtra;
class IProcessCallback;
class PHalyxDevice;
class PPort;

class PHalyxManager : public PDevice {
public:
    // The class names: "PHalyxManager", with the older name "PluxDedozUvi" of the device whose
    // first child is the audio interface.
    const char8* getClassName() const override { return "PHalyxManager"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override;
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;

    // The node flags the procedure adds the manager to the studio with: fixed.
    static constexpr int32 kStudioFlags = 0x100;
    // Where the chosen driver is stored: the settings section and its key, the name stored for
    // no driver, and the key of the older store in the deck's section (read once, then removed).
    static constexpr const char8* kSettingsSection = "HALYX";
    static constexpr const char8* kDriverKey = "DeviceName";
    static constexpr const char8* kNoDriverName = "null";
    static constexpr const char8* kOlderDriverKey = "ZuloDriver";
    // The engine's process level, stored beside the driver.
    static constexpr const char8* kProcessLevelKey = "ProcessLevel";
    // A setting of the older store that goes with it.
    static constexpr const char8* kOlderPriorityKey = "AudioPriority";
    // The driver chosen when none is stored or the stored one is not available.
    static constexpr const char8* kGenericDriver = "Generic Low Latency ZULO Driver";

    // Creates the component through the component registry.
    PHalyxManager();
    // Takes over the caller's reference to an already made component (null: none), for tests
    // and tools that bring their own.
    explicit PHalyxManager(FUnknown* component);
    PHalyxManager(const PHalyxManager& other);
    PHalyxManager& operator=(const PHalyxManager&) = delete;
    // Removes every device, terminates and releases the component, withdraws the device side.
    ~PHalyxManager() override;

    // The one manager, or null.
    static PHalyxManager* instance();
    // The start-up procedure (level 25): makes the manager and adds it to the studio when there
    // is one. The shut-down procedure releases a manager that no studio holds. Both true.
    static bool startUp();
    static bool shutDown();

    // IHalyxManager answers the component's manager interface, IMessageReceiver the listener.
    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new PHalyxManager(*this); }
    // Opens the stored driver and starts processing; false without component.
    bool activate() override;
    // Stops processing and removes every device.
    bool deactivate() override;
    // Restarts every device, then processing when active.
    bool restart() override;
    // Older project data: int32 version (at least 2), int32 size, int32; skipped to the end of
    // the record. False, with the stream where it stopped, for a cut or forged record.
    bool load(CmArchive& archive) override;
    // "HALYX": "DeviceName" (child 0's name, else "null") and "ProcessLevel"; then every device.
    void storeSettings() override;
    // The loaded skin's bitmap "bmAudioTrack" (no reference added); null when the skin has none.
    FObject* getIcon() override;

    // --- the driver list ---

    int32 getDriverCount();
    const char8* getDriverName(int32 index);
    const char16* getDriverTitle(int32 index);
    // Exact, case-sensitive; false for null.
    bool isDriverAvailable(const char8* name);

    // --- devices ---

    // Opens the named driver as the current device (null: no driver); see the source file.
    PHalyxDevice* selectDriver(const char8* name, bool replaceCurrent, String* errorText);
    // The driver stored in the settings, with the fall-backs of the source file.
    void openConfiguredDriver();
    // Opens the device at index again (every device for index < 0) whose handle is null.
    bool reopenDevices(int32 index);
    bool removeDevice(PHalyxDevice* device);
    PDevice* getDevice(int32 index);
    PDevice* findDeviceByName(const char8* name);
    PHalyxDevice* findDeviceByHandle(FUnknown* handle);
    // Child 0 when it is a PHalyxDevice.
    PHalyxDevice* getCurrentDevice();

    // --- processing ---

    bool startProcessing();
    bool stopProcessing(bool flag);
    bool isRunning();
    // The driver runs, or restarts itself (a reset, a rate change behind the program: not
    // running meanwhile, yet not lost); false for a driver that stopped or went. Any thread.
    bool isRunningOrResetting();
    // The audio device that receives the manager's messages; not reference counted.
    void setTarget(CmObject* target) { this->target = target; }
    CmObject* getTarget() const { return target; }
    // Passes the engine's block callback to the component (null removes it).
    void setProcessCallback(IProcessCallback* callback);
    void setProcessClient(void* processInterface);

    // --- queries and settings ---

    // 44100 without component or when it answers no rate.
    double getSampleRate();
    double getPullFactor();
    double getEffectiveSampleRate() { return getSampleRate() * getPullFactor(); }
    bool setSampleRate(double rate, double pullFactor);
    bool isSampleRateSupported(double rate);
    bool isPullFactorSupported(double factor);
    bool isExternallyClocked();
    int32 getBlockSize();
    // The realtime-priority request: above 0 the realtime slaves run with high priority.
    int32 getProcessLevel();
    void setMultiprocessing(int32 value);
    bool setAudioBoost(bool on);
    // 0 pins the driver's audio thread to processor 0, -1 removes the restriction.
    void setDriverThreadProcessor(int32 processor);
    // The driver's audio thread scheduling; kNotImplemented when it cannot be told.
    tresult getProcessThreadScheduling(int32* policy, int32* priority);
    // The realtime priority the driver's audio thread asked for and the one refused (0: none);
    // kNotImplemented when it cannot be told.
    tresult getRealtimeRequest(int32* asked, int32* refused);
    void refresh();
    void setMonitoringMode(int32 mode);

    // --- direct monitoring ---

    bool canRouteDirectly(PPort* from, PPort* to);
    bool canMonitorDirectly(PPort* input, PPort* output) { return canRouteDirectly(input, output); }
    void setDirectRoute(PPort* from, PPort* to, double gain);
    void setDirectMonitorGain(PPort* input, PPort* output, double gain) {
        setDirectRoute(input, output, gain);
    }
    // Publishes the routes; the time from which they sound, in seconds on the component's
    // clock (CLOCK_MONOTONIC), computed in double precision. 0 without component.
    double commitDirectRoutes();
    double getSystemTime() { return commitDirectRoutes(); }
    bool isDirectMonitoringActive();
    // The current device's driver supports direct monitoring; false without a device.
    bool supportsDirectMonitoring();

    // --- the rest ---

    FUnknown* attachSyncClient(bool on, int32 position);
    // "Update Monitoring Activation" to the target.
    void sendMonitoringUpdate();
    // The component's refresh, the monitoring update and, while active, "blockSizeChanged" and
    // a start of processing.
    void notifyDeviceChanged();
    void showControlPanel(PDevice* device);
    // The hardware went: the device lets go of its channels, the target is told, and the
    // unplugged-device prompt decides.
    void handleDeviceRemoved(PHalyxDevice* device);

    IHalyxManager* getComponentManager() const { return halyxManager; }
    // Between activation and deactivation.
    bool isActivated() const { return active; }

    // Nanoseconds on the component's clock as seconds, in double precision.
    static double toSeconds(int64 nanoseconds);

private:
    class ListenerPart : public IMessageReceiver {
    public:
        explicit ListenerPart(PHalyxManager* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 notify(IMessageData* message) override { return owner->onComponentMessage(message); }

    private:
        PHalyxManager* owner;
    };
    class DeviceSide;

    void initializeComponent(FUnknown* made);
    int32 onComponentMessage(IMessageData* message);
    void sendToTarget(const char8* id);
    void rebuildAllPorts(PHalyxDevice* device);
    // Opens the named driver again after a failed switch.
    void reopenOld(PHalyxDevice* device);

    ListenerPart listenerPart{this};
    IHalyxManager* halyxManager = nullptr;
    IHalyxManagerExtra* managerExtra = nullptr;
    FUnknown* component = nullptr;
    CmObject* target = nullptr;
    bool active = false;
    bool inControlPanel = false;
    DeviceSide* deviceSide = nullptr;
};
