// The multitrack audio device as the channel allocator of track connections: a track connected
// by the device's name and a channel number asks it for its mixer channel when it connects and
// hands the channel back when it disconnects.
#include "sequencer/audio/device/pluxdeck.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/model/project/imixerchannel.h"

tresult PluxDeck::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IChannelAllocator::iid) {
        addRef();
        *obj = static_cast<IChannelAllocator*>(&channelAllocator);
        return kResultOk;
    }
    if (iid == IRecordFolderPolicyHolder::iid) {
        addRef();
        *obj = static_cast<IRecordFolderPolicyHolder*>(&policyHolder);
        return kResultOk;
    }
    if (iid == IDeckDriverSelection::iid) {
        addRef();
        *obj = static_cast<IDeckDriverSelection*>(&driverSelection);
        return kResultOk;
    }
    return PDevice::queryInterface(iid, obj);
}

CmObject* PluxDeck::createMixerChannel(int32 number) {
    // A connection's numbers are the device's channel kinds: the channel creation maps them to
    // the mixer's kinds and holds the counted processing lock (the lock the recorder and loader
    // threads share) around it. The track mixer device, which would hear of the new channel,
    // belongs to the mixer windows, which this program does not have.
    return createChannel(number);
}

PDeviceNode* PluxDeck::ChannelAllocatorPart::allocateChannel(int32 channel) {
    CmObject* made = deck.createMixerChannel(channel);
    PDeviceNode* node = made ? PDeviceNode::cast(made) : nullptr;
    if (node && depth > 0) allocated = node;
    return node;
}

void PluxDeck::ChannelAllocatorPart::releaseChannel(PDeviceNode* channel) {
    if (!channel) return;
    if (channel == allocated) allocated = nullptr;
    deck.removeChannel(channel);
}

void PluxDeck::ChannelAllocatorPart::endAllocation() {
    if (depth <= 0 || --depth > 0) return;
    PDeviceNode* channel = allocated;
    allocated = nullptr;
    // A restore sets the channel's values (its routing among them) without connecting the engine
    // to them: without this a reconnected track's channel would have no input bus.
    if (channel) {
        FMessage update(IMixerChannel::kUpdateStateMessage);
        channel->handleMessage(&update);
    }
}
