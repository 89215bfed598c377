// `PHalyxDevicePort`: one hardware channel of an opened audio interface as a port. Capture
// channels are the device's output ports (sources, "capture_k"), playback channels its input
// ports ("playback_k"); both are of type "audio" and subtype "system" and keep several
// connections.
//
// The port holds one reference to its channel (`IHalyxChannel`) and reaches its buffer through
// `IPortRole`, which the process graph's device busses use. While the hardware is missing the
// channel is null: the buffer answers null, the port keeps its connections and is rebound to the
// channel of the same name when the hardware returns (`rebindChannel`). The port tells its
// channel whether it is in use: a port without an active connection sets its channel inactive,
// and the component stops copying it.
//
// Owned by its `PHalyxDevice`. Main thread only, except `getBuffer` and `getLatency`, which the
// process graph may call while it connects its buffers (the engine is suspended then).
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/ports/iportrole.h"
#include "sequencer/mixer/ports/pport.h"

class IHalyxChannel;
class PDevice;

class PHalyxDevicePort : public PPort, public IPortRole {
public:
    CMOBJECT_CLASS(PHalyxDevicePort, PPort)

    // The settings key of the port's speaker role (the speaker table's key).
    static constexpr const char8* kRoleKey = "Role";

    PHalyxDevicePort();
    // Keeps a reference to the channel (null for a port without hardware). A channel whose
    // display name differs from its name gives the display name as the user name.
    PHalyxDevicePort(bool isInput, PDevice* owner, IHalyxChannel* channel);
    PHalyxDevicePort(const PHalyxDevicePort& other);
    PHalyxDevicePort& operator=(const PHalyxDevicePort&) = delete;
    ~PHalyxDevicePort() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new PHalyxDevicePort(*this); }

    const char8* getPortType() override { return "audio"; }
    const char8* getPortSubtype() override { return "system"; }
    const String& getSystemName() override;
    // The channel's index in its direction, from 0; false without a channel.
    bool getIndex(int32& out) override;
    void connectionActiveChanged(PPort* peer) override;
    bool addConnection(PPort* other) override;
    bool removeConnection(PPort* other) override;
    // Adds "Role" (the speaker table's key) when a role is set.
    bool storeSettings(FAttributes& attributes) override;
    // A "Role" that is not a speaker key leaves the role as it is.
    bool restoreSettings(const FAttributes& attributes) override;
    // One port record of older project data: int32 (ignored), a speaker arrangement (read and
    // discarded), int32 speaker type (the role), int32 (ignored), the user name, int32 whose bit
    // 0 is the visibility. False, with the port unchanged, when the record is cut short.
    bool load(CmArchive& archive) override;

    // IPortRole.
    float* getBuffer() override;
    // The owner's input latency for a source port, its output latency otherwise; 0 without a
    // device handle.
    uint32 getLatency() override;
    void setSpeakerType(int32 type) override { role = type; }
    int32 getSpeakerType() override { return role; }
    const char8* getRoleName() override;

    // True at once for the current channel; a channel of another name is refused. Null releases
    // the channel. Updates the activity.
    bool rebindChannel(IHalyxChannel* next);
    // The hardware went: the channel is released and the port keeps its last activity state.
    void releaseChannel();
    // Active while at least one connected port is active; the channel is told.
    void updateActivity();

    IHalyxChannel* getChannel() const { return channel; }
    bool hasRole() const;

private:
    IHalyxChannel* channel = nullptr;
    int32 role;
    String systemName;
};
