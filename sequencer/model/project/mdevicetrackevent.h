// `MDeviceTrackEvent`, a track of the project's track list that stands for a device of the
// studio rather than for recorded material: a group, effect, input/output or instrument channel,
// a plug-in, an instrument's automation, a ReWire channel, a MIDI device or another device. Its
// connection refers to the device; the track keeps the kind of device (learnt from the device on
// its first activation when it was not given) and keeps its name and the device's title equal in
// both directions while it is active. A device that goes away (message 2 or 3) takes its track
// out of the project outside the undo history, and a folder the track leaves empty with it.
//
// The file also holds the two walks the project root runs over its tracks to mute the channels
// of frozen instrument tracks for a while and to unmute them again.
//
// The mixer's channel and effect classes lie above the model: a device tells its kind code and
// frozen state through `IDeviceTrackDevice`, and is recognised by its class name.
//
// Stored: the kind under "DeviceType" (attributes) and as an int32 after the track part (binary,
// class version 1). A stored kind outside the table, or one that is no integer, reads as 0 (not
// determined), so the device is asked again on activation.
//
// Main thread only.
#pragma once

#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/mtrackevent.h"

class MRoot;
class PDeviceConnection;
class PDeviceNode;
class PSoloClient;

// What a mixer channel or control effect tells its device track, through its queryInterface.
class IDeviceTrackDevice : public FUnknown {
public:
    // {6B1F3C2E-94D7-4A85-B0E3-7C5D2A19F468}
    static constexpr TUID iid = makeTUID(0x6B1F3C2E, 0x94D74A85, 0xB0E37C5D, 0x2A19F468);

    // A mixer channel: its channel kind; a control effect: its effect kind.
    virtual int32 getDeviceKindCode() = 0;
    // An instrument channel: whether the channel or its instrument is frozen.
    virtual bool isInstrumentFrozen() = 0;
};

// The channel setup of a track whose channel is still to be made: a group or effect track not
// yet connected remembers the channel count its channel is to be made with. Answered through the
// track's queryInterface.
class ITrackChannelSetup : public FUnknown {
public:
    // {A4C2E871-5D3B-4F06-9B7A-E18F4C62D3B5}
    static constexpr TUID iid = makeTUID(0xA4C2E871, 0x5D3B4F06, 0x9B7AE18F, 0x4C62D3B5);

    // False when the track is connected to a device, is no group or effect track, or the count is
    // below 1. Otherwise a speaker arrangement of count channels goes into the connection's record.
    virtual bool setChannelCount(int32 count) = 0;
    // Null for a device track.
    virtual FUnknown* getChannelSetup() = 0;

protected:
    ~ITrackChannelSetup() = default;
};

class MDeviceTrackEvent : public MTrackEvent {
public:
    CMOBJECT_CLASS(MDeviceTrackEvent, MTrackEvent)

    enum DeviceKind : int32 {
        kUndetermined = 0,
        kGroup = 1,
        kPlugin = 2,
        kIOChannel = 3,
        kInstrumentChannel = 4,
        kInstrumentAutomation = 5,
        kRewire = 6,
        kEffect = 7,
        kMidiDevice = 8,
        kGenericDevice = 9,
        kLastKind = kGenericDevice,
    };

    // The kind's key in the attribute form.
    static constexpr const char8* kDeviceTypeKey = "DeviceType";
    // The kind name every device track answers.
    static constexpr const char8* kDeviceKindName = "device";
    // The device's title value.
    static constexpr int32 kTitleTag = 1024;
    // Messages of a device that goes away.
    static constexpr int32 kDeviceRemoved = 2;
    static constexpr int32 kDeviceClosed = 3;
    // The mark the frozen-instrument walk leaves on a track whose channel it muted.
    static constexpr int32 kFrozenMuteId = eventAttributeId("Edit");
    // The class names of the devices classifyDevice recognises.
    static constexpr const char8* kMixerChannelClass = "PLUXChannel";
    static constexpr const char8* kSynthChannelClass = "PLUXSynthChannel";
    static constexpr const char8* kControlEffectClass = "PluxCtrlEffect";
    static constexpr const char8* kMidiNodeClass = "Midi::Device::NodeBase";
    static constexpr const char8* kMidiDeviceClass = "Midi::Device::Device";
    static constexpr const char8* kPluginDeviceClass = "PPluginDevice";
    // {1D7E5B40-3A2C-4F91-8E6B-D45C0A7F2E13}: the generic device interface.
    static constexpr TUID kGenericDeviceIid = makeTUID(0x1D7E5B40, 0x3A2C4F91, 0x8E6BD45C, 0x0A7F2E13);

    // An empty track: no connection, an unnamed content node, kind 0, not sizable.
    MDeviceTrackEvent();
    // A connection from root and record and an unnamed content node attached to root; the given
    // kind (sizable for groups and effects).
    MDeviceTrackEvent(MRoot* root, const PDeviceConnection& record, int32 kind);
    MDeviceTrackEvent(const MDeviceTrackEvent& other);
    MDeviceTrackEvent& operator=(const MDeviceTrackEvent&) = delete;
    ~MDeviceTrackEvent() override;

    CmObject* clone() const override { return new MDeviceTrackEvent(*this); }

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

    // Clears the edit locks, learns the kind from the device, settles the name against the
    // device's title and starts listening to the title (and to the device). True.
    bool activate() override;
    // Resets the device's "mixerIndex" value to 0 and stops listening; then the track's
    // deactivation.
    bool deactivate() override;
    // The device's going away, the title's changes; the rest as a track.
    void notify(CmObject* sender, int32 message) override;
    // Sets the device's title as well when there is one.
    void setName(const char16* name) override;
    // The device's title when there is a device, else the content node's name.
    const char16* getName() const override;
    // Kind 1 removals, and every removal of instrument channels and their automation, are refused.
    bool canRemove(int32 mode) const override;
    // The device when it is a mixer channel that takes part in solo.
    FObject* getSoloClient() const override;
    // "device", and the name of the track's own kind, compared without regard to case.
    bool hasKindName(const char8* kind) const override;

    int32 getDeviceType() const { return deviceType; }
    // The kind's name, null for 0 and anything outside the table.
    const char8* getKindName() const;
    static const char8* kindName(int32 kind);
    // The kind of a device, 0 when it is none of the listed kinds (or null).
    static int32 classifyDevice(PDeviceNode* device);
    // The connection's device, or null.
    PDeviceNode* getDevice() const;

    // The channel-setup interface; also the track's own answers, without a reference.
    tresult queryInterface(const TUID& iid, void** obj) override;
    ITrackChannelSetup* getChannelSetupPart() { return &channelSetup; }
    bool setChannelCount(int32 count);

    // Speaker arrangements belong to the audio streams above the model: the audio side installs
    // the maker of an arrangement of count channels (one reference to the caller; null when it
    // cannot make one). Without a maker setChannelCount answers false.
    using ArrangementMaker = FObject* (*)(int32 count);
    static void setArrangementMaker(ArrangementMaker maker);

private:
    class ChannelSetupPart : public ITrackChannelSetup {
    public:
        explicit ChannelSetupPart(MDeviceTrackEvent& track) : track(track) {}
        ChannelSetupPart(const ChannelSetupPart&) = delete;
        ChannelSetupPart& operator=(const ChannelSetupPart&) = delete;
        tresult queryInterface(const TUID& iid, void** obj) override {
            return track.queryInterface(iid, obj);
        }
        uint32 addRef() override { return track.addRef(); }
        uint32 release() override { return track.release(); }
        bool setChannelCount(int32 count) override { return track.setChannelCount(count); }
        FUnknown* getChannelSetup() override { return nullptr; }

    private:
        MDeviceTrackEvent& track;
    };

    void setKind(int32 kind);
    void stopListening();

    int32 deviceType = kUndetermined;
    // What activation listens to (counted), until deactivation.
    FObject* heardTitle = nullptr;
    PDeviceNode* heardDevice = nullptr;
    ChannelSetupPart channelSetup{*this};
};

namespace DeviceTrackWalks {

// For a device, instrument or audio track whose instrument channel is frozen and not muted:
// marks the track ("Edit" = 1) and mutes the channel's participant. 0 for a track, 2 otherwise.
int32 openFrozenInstrumentMutes(MEvent* event);
// Unmutes what the opening walk muted and removes the mark. 0 for a track, 2 otherwise.
int32 closeFrozenInstrumentMutes(MEvent* event);

} // namespace DeviceTrackWalks
