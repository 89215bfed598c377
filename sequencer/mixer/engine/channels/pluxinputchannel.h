// `PLUXInputChannel`: the mixer channel of one input bus of the audio interface (kind 7).
//
// Its chain begins at its device bus, a `PluxOpHalyxInputBus` whose pins are wired to the
// interface's capture ports, and ends at its recorder bus, a `PluxOpRecorder` in a process unit
// of its own (the recorder unit, a `PluxProcessRecorder` "recorder processor"). Audio channels
// take their input from such recorder busses and record from them. The device bus is the
// channel's source operator and its input bus operator; the recorder bus is its output bus
// operator. Device busses get ids of at least 1000000, recorder busses of at least 2000000, so
// that they keep apart from every other bus of the bus collection and of stored routing.
//
// An input channel has no solo, record arm, monitoring, routing choices or colour: its input is
// its own device bus and its output its own recorder bus. Automation writing is allowed only when
// the edition switch "TRACKMIXER_INPUTS" was on at start-up.
//
// Through `IDeviceBusOwner` the bus collection, the mixer device and the control room read and set
// the device bus's arrangement and port wiring as a bus descriptor.
//
// A clone copies the values and the scalar state of the channel and holds no engine object: no
// device bus, recorder unit or process channel. Nothing is released twice.
//
// Main thread only; every change of the graph is bracketed by a suspension of the process root
// and exactly one scheduled resume.
#pragma once

#include "sequencer/mixer/engine/channels/pluxchannel.h"

namespace Plux {
class IBusDescriptor;
}
class PLUXMixerDevice;
class PluxOpBus;
class PluxProcessBus;
class PluxProcessRecorder;

// What the owner of a device bus (an input or output channel) offers to the bus collection, the
// mixer device and the control room. Results: 0 done, 1 not done.
class IDeviceBusOwner : public FUnknown {
public:
    // {6E1C2B3A-4F57-4D0B-9A61-3C8E27D5B914}
    static constexpr TUID iid = makeTUID(0x6E1C2B3A, 0x4F574D0B, 0x9A613C8E, 0x27D5B914);

    // True for an input channel, false for an output channel.
    virtual bool isInputChannel() = 0;
    // The device bus fills descriptor with its arrangement, its pins' connected ports, its bus id
    // and its child busses: 0. 1 without a device bus.
    virtual int32 describeDeviceBus(Plux::IBusDescriptor* descriptor) = 0;
    // The device bus takes the descriptor's arrangement and connects each pin to the port the
    // descriptor names: 0. 1 without a device bus or when the bus refuses the arrangement (its
    // pins then stay as they were).
    virtual int32 applyDeviceBus(Plux::IBusDescriptor* descriptor) = 0;
    // The channel's "Tag" text (narrow; valid until the next call or the channel's end).
    virtual const char8* getTagText() = 0;

protected:
    ~IDeviceBusOwner() = default;
};

// The descriptor operations of the device-bus owners on a bus they hold: 0 done, 1 when bus is
// null, no `PluxOpHalyxBus`, or refuses the descriptor. Describing also writes the bus id and one
// child descriptor (speakers and id) per child bus when the descriptor is a `Plux::BusDescriptor`.
int32 describeDeviceBusTo(PluxOpBus* bus, Plux::IBusDescriptor* descriptor);
int32 applyDeviceBusFrom(PluxOpBus* bus, Plux::IBusDescriptor* descriptor);
// describeDeviceBusTo for a target that answers the descriptor interface; 1 for any other.
tresult describeDeviceBusInto(PluxOpBus* bus, FUnknown* target);

// The bus units of the device-bus owners (the input channel's recorder unit, the output
// channel's output unit), shared by both channel classes.
namespace DeviceBusUnit {
// Adds unit to the process root (suspended once, one resume scheduled); its bus, when it has one,
// becomes the channel's output bus operator (channel.setOutputBusOperator) and is registered
// with mixer's bus collection (none without a mixer). Answers the bus.
PluxOpBus* install(PLUXChannel& channel, PluxProcessBus* unit, PLUXMixerDevice* mixer);
// The root suspended once and one resume scheduled: the unit's bus leaves mixer's bus collection
// and the channel's output, the unit leaves the root and is released.
void release(PLUXChannel& channel, PluxProcessBus* unit, PLUXMixerDevice* mixer);
// A bus was renamed: every routing value of the mixer that shows bus (every one for null) and
// the mixer's routing choices announce a change (nothing without a mixer).
void announceRename(PLUXMixerDevice* mixer, PluxOpBus* bus);
} // namespace DeviceBusUnit

// The `IDeviceBusOwner` part of a channel that owns a device bus; reference counting and other
// interfaces go to the channel.
class DeviceBusOwnerPart final : public IDeviceBusOwner {
public:
    // The channel's device bus, or null.
    using BusLookup = PluxOpBus* (*)(const PLUXChannel& channel);

    DeviceBusOwnerPart(PLUXChannel* channel, bool input, BusLookup deviceBus)
        : channel(channel), input(input), deviceBus(deviceBus) {}

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    bool isInputChannel() override { return input; }
    int32 describeDeviceBus(Plux::IBusDescriptor* descriptor) override;
    int32 applyDeviceBus(Plux::IBusDescriptor* descriptor) override;
    const char8* getTagText() override;

private:
    PLUXChannel* channel;
    bool input;
    BusLookup deviceBus;
    String narrowTag;
};

class PLUXInputChannel : public PLUXChannel {
public:
    CMOBJECT_CLASS(PLUXInputChannel, PLUXChannel)

    // The least ids of the device busses and of the recorder busses of input channels.
    static constexpr int32 kDeviceBusIdBase = 1000000;
    static constexpr int32 kRecorderBusIdBase = 2000000;
    // The node name when none is given.
    static constexpr const char8* kDefaultName = "InputChannel";
    // The recorder unit's name.
    static constexpr const char8* kRecorderUnitName = "recorder processor";

    // The registered creator's: the base's default state, no process objects.
    PLUXInputChannel();
    // name: the node name ("InputChannel" when null); title: the shown name, also given to both
    // busses. With build the channel makes its process channel (the installed input setup, else
    // the edition's), its device bus (installed as input bus operator and registered with the
    // mixer's bus collection) and its recorder unit (added to the process root, its recorder bus
    // installed as output bus operator and registered). Without build it has no engine objects.
    // The channel is not added to the mixer's lists (the mixer adopts it).
    PLUXInputChannel(const char8* name, const char16* title, PLUXMixerDevice* mixer, int32 channelNumber,
                     bool build);
    // Values and scalar state only (see the class comment).
    PLUXInputChannel(const PLUXInputChannel& other);
    PLUXInputChannel& operator=(const PLUXInputChannel&) = delete;
    // Unregisters the device bus, releases the recorder unit, then the base's release.
    ~PLUXInputChannel() override;

    CmObject* clone() const override { return new PLUXInputChannel(*this); }
    // IDeviceBusOwner (one reference added), else the channel's interfaces.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The input channel's setup from the edition table (insert and pre-insert counts, EQ
    // position, EQ, listen taps, compressor and input filter).
    static ChannelSetup editionSetup();

    //--------------------------------------------------------------------------------------------
    // Automation writing: only with "TRACKMIXER_INPUTS" on at start-up

    void setWriteEnabled(bool on, bool stopAtRoots) override;
    bool isWriteEnabled() override;
    UValue* getWriteEnableValue() override;
    // The start-up procedure "PLUXInputChannel" (level 50) reads the edition switch once.
    static bool startUp();
    static bool isTrackMixerInputs();
    // Tests only: the switch as the start-up procedure would have set it.
    static void setTrackMixerInputs(bool on);

    //--------------------------------------------------------------------------------------------
    // Engine side

    // The base, then a recorder bus re-prepares its unit.
    void setOutputBusOperator(PluxOpBus* bus) override;
    // Releases the recorder unit (unregistering its bus), then the base.
    void releaseProcessChannel() override;
    PluxProcessUnit* getProcessUnit() override;
    // A new `PluxOpHalyxInputBus` named after the channel's title.
    PluxOperator* createSourceOperator() override;
    // The recorder bus recomputes its ring length from the recording preferences.
    virtual void notifyRecorderBus();
    // The base's answer when that is yes; otherwise yes only for the channel's own recorder bus,
    // while the process channel does not already depend on the recorder unit.
    bool acceptsOutputBus(PluxOperator* bus) override;
    // The device bus describes itself into target (a bus descriptor): 0; 1 without one.
    tresult describeInputTo(FUnknown* target) override;

    // The direct-monitoring routes of a signal entering through bus: only when a pin of the
    // device bus is connected to a port of a driver that monitors directly, the base's routes;
    // then each route the device can take from the pin's port gets that port as its source.
    void updateDirectMonitoringRoutes(PluxOpBus* bus, CmLinkedList& result) override;

    // The device bus (the input bus operator when it is a `PluxOpHalyxBus`), or null.
    PluxOpBus* getDeviceBus() const;
    // The recorder bus (the recorder unit's operator), or null.
    PluxOpBus* getRecorderBus() const;
    PluxProcessRecorder* getRecorderUnit() const { return recorderUnit; }

    //--------------------------------------------------------------------------------------------
    // Reactions and lookups

    // A new channel name (value 1024) renames the device bus and the recorder bus, and the
    // mixer's routing choices are refreshed; then the base's reaction.
    bool onValueEdited(UValue* value, double time) override;
    // "solo", "recordEnable", "monitor", "inputBus", "outputBus" and "mixerIndex" give no
    // value; every other name as the base.
    UValue* getNamedValue(const char8* name) override;
    // "hasSolo" and "hasColor" are false; every other feature as the base.
    bool hasFeature(const char8* name) override;

private:
    void buildChannel(PLUXMixerDevice* owner);
    void releaseRecorderUnit();
    // The busses take the channel's title.
    void passNameToBusses();
    // The mixer the channel registered its busses with, while it is still the program's mixer.
    PLUXMixerDevice* registeredMixer() const;

    // Owned.
    PluxProcessRecorder* recorderUnit = nullptr;
    // Not counted; see registeredMixer.
    PLUXMixerDevice* mixer = nullptr;
    DeviceBusOwnerPart* ownerPart = nullptr;
};
