// `PMixerDevice`: the mixer as a device of the studio, the base of the engine's mixer device. It
// owns the mixer's channels as the children of its "Channels" node (made on demand), ordered by
// mixer index; publishes which channel is selected ("selected", tag 4000, a
// `PDeviceChannelValue`) in step with the channels' selection in both directions; publishes the
// command switches "copy", "paste" and "init" (8192 to 8194), on whose changes the concrete mixer
// acts; and switches automation reading and writing on every channel at once.
//
// The channels' list changes and order refreshes announce change 1 (deferred); a channel's
// selection change announces 100, on whose delivery the selected-channel value follows the first
// selected channel. A clone copies the switches and holds neither the channels node nor the
// channels, so that nothing is released twice.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/ui/values/uintvalue.h"

class PMixerDevice;

// The index of the mixer's selected channel: its maximum is the channel count minus one, its
// text the title of that channel.
class PDeviceChannelValue : public UIntValue {
public:
    CMOBJECT_CLASS(PDeviceChannelValue, UIntValue)

    explicit PDeviceChannelValue(PMixerDevice* mixer = nullptr) : UIntValue(0, 1), mixer(mixer) {}
    PDeviceChannelValue(const PDeviceChannelValue& other) = default;

    CmObject* clone() const override { return new PDeviceChannelValue(*this); }
    int32 getMax() const override;
    void setValue(int32 value) override;
    void toString(String& out) override;

    void setMixer(PMixerDevice* device) { mixer = device; }

private:
    PMixerDevice* mixer;
};

class PMixerDevice : public PDevice, public PMixerChannelList {
public:
    CMOBJECT_CLASS(PMixerDevice, PDevice)

    enum Tag : int32 { kTagSelected = 4000, kTagCopy = 8192, kTagPaste = 8193, kTagInit = 8194 };
    // addChannel flags.
    enum AddFlags : int32 { kOrdered = 1 };
    static constexpr int32 kChannelsChanged = 1;
    // The name of the node that holds the channels.
    static constexpr const char8* kChannelsNodeName = "Channels";
    // Posted to itself when a control set the selected-channel value: the channel at its index
    // becomes the only selected one when the message is delivered.
    static constexpr const char8* kSyncSelectionMessage = "SyncSelectionToValue";

    explicit PMixerDevice(const char8* name = "Noname Device");
    PMixerDevice(const PMixerDevice& other);
    ~PMixerDevice() override;

    CmObject* clone() const override { return new PMixerDevice(*this); }
    // `IChannelSelectionMode` (the channels' pending selection mode), then the device's.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // 4000 the selected channel, 8192 to 8194 the command switches, bound to the device.
    UValue* getParameterValue(int32 tag) override;
    bool removeChild(FNode* child) override;
    // An edit of the selected-channel value posts kSyncSelectionMessage; other values go to the
    // device's notify, other senders are ignored.
    void notify(CmObject* sender, int32 message) override;
    // kSyncSelectionMessage selects the channel at the selected-channel value exclusively.
    int32 handleMessage(FMessage* message) override;
    // After 100: the selected-channel value follows the first selected channel.
    void onChangeDelivered(int32 message) override;

    //--------------------------------------------------------------------------------------------
    // Channels

    virtual int32 countChannels();
    virtual PMixerChannel* getChannel(int32 index);
    virtual int32 indexOfChannel(PMixerChannel* channel);
    // Takes over the caller's reference. kOrdered puts it before the first channel with an equal
    // or higher mixer index; else it is appended.
    virtual bool addChannel(PMixerChannel* channel, int32 flags);
    // The reference passes back to the caller.
    virtual bool removeChannel(PMixerChannel* channel);
    // Sorts by mixer index when the order is out of date or force is set.
    virtual bool updateChannelOrder(bool force);
    virtual PDeviceNode* createChannelsNode();
    PDeviceNode* getChannelsNode() const { return channelsNode; }
    void setChannelOrderDirty() { orderDirty = true; }
    bool isChannelOrderDirty() const { return orderDirty; }
    // The channels node makes its children's names unique.
    void refreshChannelNodes();

    PMixerChannel* channelAt(int32 index) override { return getChannel(index); }

    // The n-th selected channel (from 0), or null.
    PMixerChannel* getSelectedChannel(int32 n);
    void selectChannel(PMixerChannel* channel);
    void resetSelectedChannels();

    // Automation switches of every channel.
    bool setWriteAll(bool on);
    bool setReadAll(bool on);
    bool isAnyWriteEnabled();
    bool isAnyReadEnabled();

    // "selected", "copy", "paste", "init"; "soloDisplay" and "muteDisplay" the solo manager's
    // indicators; else the device node's lookup.
    virtual UValue* getValue(const char8* name);

    // The mixer window's "Link Channels": the selected channels (two or more) leave their groups
    // and form a new link group ("Link 1", "Link 2", ...: the first name no listed group has) with
    // the default includes, listed in the process-wide list. A group that keeps fewer than two
    // members is dissolved. False with fewer than two selected channels (nothing changes).
    bool linkChannels();
    // "Unlink Channels": the selected channels leave their groups, and a group left with fewer
    // than two members is dissolved. False when no selected channel was linked.
    bool unlinkChannels();

private:
    // Makes the device the controller of its values.
    void bindValues();
    void selectFromValue();

    PMixerSelectionModePart selectionModePart{this};
    PDeviceChannelValue* selectedChannel;
    UValue* copyValue;
    UValue* pasteValue;
    UValue* initValue;
    PDeviceNode* channelsNode = nullptr;
    bool orderDirty = false;
};
