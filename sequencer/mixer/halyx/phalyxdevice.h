// `PHalyxDevice`: one opened audio interface, a child of `PHalyxManager`. Its name is the
// driver name it was opened with ("Halyx Dummy", "JACK", ...), its title the driver's display
// name. It holds the component's device handle and shows every hardware channel as a
// `PHalyxDevicePort`: capture channels as output ports (sources), playback channels as input
// ports, all registered with the port registry.
//
// The handle is not reference counted: the manager gives it back with `closeDevice`. While the
// hardware is missing the handle is null, every query answers its default and the ports keep
// their connections without channels; when it returns, `rebuildPorts` binds the same port
// objects to the new channels by name. Ports whose channel went for good hand their connections
// to hidden alias ports of the port registry, which give them back to a port of the same ID.
//
// Made and removed by the manager. Main thread only; the caller brackets every release, rebind
// or rebuild of ports with a suspension of the engine (the manager does).
#pragma once

#include "sequencer/mixer/devices/pdevice.h"

class IHalyxDevice;
class PHalyxDevicePort;

class PHalyxDevice : public PDevice {
public:
    CMOBJECT_CLASS(PHalyxDevice, PDevice)

    // The record version below which older port data is refused.
    static constexpr int32 kOldestPortDataVersion = 0x20000;
    // The bytes of older port data between the record size and the first port count.
    static constexpr int32 kSkippedPortDataBytes = 300;
    // The keys of the device's settings section (named after the device).
    static constexpr const char8* kClockSourceKey = "ClockSourceIndex";
    static constexpr const char8* kDirectMonitorKey = "DirectMonitor";
    static constexpr const char8* kExternallyClockedKey = "ExternallyClocked";
    // Earlier versions kept the settings in a section of this prefix and the title, with the
    // port data under its own key.
    static constexpr const char8* kOlderSectionPrefix = "PluxAudioDevice\\";
    static constexpr const char8* kOlderPortSettingsKey = "PortSettings";

    PHalyxDevice();
    // With a handle, builds the output ports, then the input ports, then loads the settings.
    PHalyxDevice(const char8* name, const char16* title, IHalyxDevice* handle);
    // Same handle and sync client, copies of the ports.
    PHalyxDevice(const PHalyxDevice& other);
    PHalyxDevice& operator=(const PHalyxDevice&) = delete;
    // Removes every port; unless keepAliasPorts, the registry's alias ports of this device too.
    ~PHalyxDevice() override;

    // IHalyxDevice answers the handle (null while the hardware is missing).
    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new PHalyxDevice(*this); }
    // Resets the device through the manager's component and rebinds the ports.
    bool restart() override;
    // Older port data: see the class comment of the source file.
    bool load(CmArchive& archive) override;
    void storeSettings() override;
    const char16* getKindText() override { return u"PLUX Dedozuvi"; }

    // direction 1: the input ports (playback channels); 0: the output ports (capture channels).
    // Nothing without a handle.
    void rebuildPorts(int32 direction);
    // The hardware went: every port lets go of its channel and keeps its connections.
    void releaseChannels();
    // Before the device goes with "No Driver": every connected port hands its connections to
    // a hidden alias port, which the device leaves in place.
    void keepConnections();
    // Moves the connections of the old device's ports to this device's ports: first by equal
    // user names, then by equal speaker roles, then in list order; surplus ports keep theirs.
    void handOverConnections(PHalyxDevice* from);
    void loadSettings();
    // The stored statement when the driver cannot tell; false without a handle.
    bool isExternallyClocked();
    void setExternallyClocked(bool on) { externallyClocked = on; }
    // On: positions the sync client (made and attached when the device offers a sync point and
    // a module supplies a client); off: detaches and releases it. The client's sync interface,
    // without an extra reference, or null.
    FUnknown* attachSyncClient(bool on, int32 position);

    IHalyxDevice* getHandle() const { return handle; }
    void setHandle(IHalyxDevice* next) { handle = next; }
    bool getKeepAliasPorts() const { return keepAliasPorts; }

private:
    void removeAllPorts();
    // Shares `from`'s connections out over this device's ports of one direction.
    void handOver(PHalyxDevice* from, bool inputs);
    bool readOldPortRecords(CmArchive& archive, int64 recordEnd, bool inputs);

    IHalyxDevice* handle = nullptr;
    FUnknown* syncClient = nullptr;
    bool keepAliasPorts = false;
    bool externallyClocked = false;
};
