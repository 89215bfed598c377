// `PLUXOutputChannel`: the mixer channel of one output bus of the audio interface (kind 8), the
// "master" of a mix. Other channels route into its input bus, a `PluxOpBus` "Bus" of bus type 18
// (its source operator and input bus operator, offered under "Outputs"); its chain ends at its
// device bus, a `PluxOpHalyxOutputBus` wired to the interface's playback ports, which lives in a
// process unit of its own (the output unit, a `PluxProcessHalyxOutputs` named after the channel's
// title). The device bus is the channel's output bus operator.
//
// It has the "master" slot counts and EQ position of the edition table, an outputs rack only
// with "PLUX_USE_CONTROLROOM" on, and no record arm, monitoring, routing choices or colour. Of the
// channel kinds of the mixer engine it alone has its "click" value enabled.
//
// Through `IDeviceBusOwner` (pluxinputchannel.h) the bus collection, the mixer device and the
// control room read and set the device bus's arrangement and port wiring.
//
// A clone copies the values and the scalar state and holds no engine object: no busses, no output
// unit, no process channel. Nothing is released twice.
//
// Main thread only; every change of the graph is bracketed by a suspension of the process root
// and exactly one scheduled resume.
#pragma once

#include "sequencer/mixer/engine/channels/pluxchannel.h"

class DeviceBusOwnerPart;
class PLUXMixerDevice;
class PluxOpBus;
class PluxProcessBus;

class PLUXOutputChannel : public PLUXChannel {
public:
    CMOBJECT_CLASS(PLUXOutputChannel, PLUXChannel)

    // The bus type of the bus that channels mix into.
    static constexpr int32 kMixBusType = 18;
    // The node name when none is given.
    static constexpr const char8* kDefaultName = "OutputChannel";
    // The source operator's name before it takes the title.
    static constexpr const char8* kMixBusName = "Bus";

    // The registered creator's: the base's default state, no process objects, "click" enabled.
    PLUXOutputChannel();
    // name: the node name ("OutputChannel" when null); title: the shown name, also given to both
    // busses. With build the channel makes its process channel (the installed output setup, else
    // the edition's), its mix bus (installed as input bus operator and registered with the mixer's
    // bus collection) and its output unit (added to the process root, its device bus installed as
    // output bus operator and registered). Without build it has no engine objects. The channel is
    // not added to the mixer's lists (the mixer adopts it).
    PLUXOutputChannel(const char16* title, PLUXMixerDevice* mixer, int32 channelNumber, const char8* name,
                      bool build);
    // Values and scalar state only (see the class comment).
    PLUXOutputChannel(const PLUXOutputChannel& other);
    PLUXOutputChannel& operator=(const PLUXOutputChannel&) = delete;
    // Unregisters the mix bus, releases the output unit (unregistering its bus), then the base.
    ~PLUXOutputChannel() override;

    CmObject* clone() const override { return new PLUXOutputChannel(*this); }
    // IDeviceBusOwner (one reference added), else the channel's interfaces.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The output channel's setup from the edition table ("master" keys; one output slot with
    // "PLUX_USE_CONTROLROOM" on).
    static ChannelSetup editionSetup();

    // A new `PluxProcessHalyxOutputs` named name, whose device bus carries delegateChildBusses;
    // the caller owns it.
    static PluxProcessBus* createOutputUnit(const String& name, bool delegateChildBusses);

    //--------------------------------------------------------------------------------------------
    // Engine side

    // The base, then a device output bus re-prepares its unit.
    void setOutputBusOperator(PluxOpBus* bus) override;
    // Releases the output unit (unregistering its bus), then the base.
    void releaseProcessChannel() override;
    // A new `PluxOpBus` "Bus" of bus type 18.
    PluxOperator* createSourceOperator() override;
    // The base's answer when that is yes; otherwise yes only for the channel's own device output
    // bus.
    bool acceptsOutputBus(PluxOperator* bus) override;
    // The device bus describes itself into target (a bus descriptor): 0; 1 without one.
    tresult describeInputTo(FUnknown* target) override;

    // The mix bus (the source operator), or null.
    PluxOpBus* getMixBus() const;
    // The device bus (the output unit's operator), or null.
    PluxOpBus* getDeviceBus() const;
    PluxProcessBus* getOutputUnit() const { return outputUnit; }

    //--------------------------------------------------------------------------------------------
    // Reactions and lookups

    // A new channel name (value 1024) renames the mix bus and the device bus, and the mixer's
    // routing choices are refreshed; then the base's reaction.
    bool onValueEdited(UValue* value, double time) override;
    // "recordEnable", "monitor", "inputBus", "outputBus" and "mixerIndex" give no value; every
    // other name ("solo" included) as the base.
    UValue* getNamedValue(const char8* name) override;
    // "hasColor" is false; every other feature as the base.
    bool hasFeature(const char8* name) override;

private:
    void buildChannel(PLUXMixerDevice* owner);
    void releaseOutputUnit();
    void passNameToBusses();
    // The mixer the channel registered its busses with, while it is still the program's mixer.
    PLUXMixerDevice* registeredMixer() const;

    // Owned.
    PluxProcessBus* outputUnit = nullptr;
    // Not counted; see registeredMixer.
    PLUXMixerDevice* mixer = nullptr;
    DeviceBusOwnerPart* ownerPart = nullptr;
};
