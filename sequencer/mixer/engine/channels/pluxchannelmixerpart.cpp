// The channel as a track connection's mixer channel (`IMixerChannel`): the track provider it
// keeps, its mixer index, its routing, what the coupled track lends it, and the setup hooks the
// connection calls while it hands its stored settings to the channel.
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/disk/pluxtrackloop.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mdevicetrackevent.h"

class PLUXChannel::MixerChannelPart final : public IMixerChannel, public IDeviceTrackDevice {
public:
    explicit MixerChannelPart(PLUXChannel& channel) : channel(channel) {}
    MixerChannelPart(const MixerChannelPart&) = delete;
    MixerChannelPart& operator=(const MixerChannelPart&) = delete;
    ~MixerChannelPart() {
        if (trackProvider) trackProvider->release();
    }

    tresult queryInterface(const TUID& iid, void** obj) override { return channel.queryInterface(iid, obj); }
    uint32 addRef() override { return channel.addRef(); }
    uint32 release() override { return channel.release(); }

    void setTrackProvider(FUnknown* provider) override {
        if (provider == trackProvider) return;
        if (provider) provider->addRef();
        if (trackProvider) trackProvider->release();
        trackProvider = provider;
    }
    // A device track learns the channel's kind from its kind code, and mutes the channel's
    // participant while a frozen instrument channel is played from its freeze file.
    int32 getDeviceKindCode() override { return channel.getKind(); }
    bool isInstrumentFrozen() override {
        return channel.getFreezePlayer() != nullptr ||
               (channel.getNodeFlags() & PDeviceNode::kNodeFrozen) != 0;
    }

    void setMixerIndex(int32 index) override { channel.setMixerIndex(index); }
    int32 getMixerIndex() override { return channel.PMixerChannel::getMixerIndex(); }

    // The routing is the choice of the input and output bus values, kept under the keys the
    // channel's settings use for them.
    bool getRoutingState(FAttributes& out) override {
        const bool input = out.storeObject(PLUXChannel::kInputBusValueKey, channel.getInputBusValue());
        const bool output = out.storeObject(PLUXChannel::kOutputBusValueKey, channel.getOutputBusValue());
        return input && output;
    }
    bool setRoutingState(FAttributes& state) override {
        const bool input = state.restoreObject(PLUXChannel::kInputBusValueKey, channel.getInputBusValue());
        const bool output = state.restoreObject(PLUXChannel::kOutputBusValueKey, channel.getOutputBusValue());
        return input || output;
    }

    // An audio channel's track operator makes the track's loop transformer while it loops.
    void setLoopHandler(TrackLoopHandler* handler) override {
        loopHandler = handler;
        if (PLUXAudioChannel* audio = castToPLUXAudioChannel(&channel))
            if (PluxOpTrack* track = audio->getTrackOperator()) track->getTrackLoop().setLoopHandler(handler);
    }
    void setColorControllerInterface(FUnknown* controller) override { colorController = controller; }
    void setChannelExtensionInterface(FUnknown* extension) override { channelExtension = extension; }

    // Only an audio channel takes a track's setup: its arrangement and busses.
    void applyAllocationData(FObject* data, FAttributes* attributes) override {
        if (PLUXAudioChannel* audio = castToPLUXAudioChannel(&channel))
            audio->setupFromTrack(data, attributes);
    }
    void applyAllocationStream(FObject* data, FStream* stream) override {
        if (PLUXAudioChannel* audio = castToPLUXAudioChannel(&channel))
            audio->setupFromTrackData(data, stream);
    }
    // The connection's modes are the channel's restore modes 1 (onto an existing channel), 2 (a
    // copy) and 3 (a track's stored device attributes); any other mode does not apply.
    bool restoreDuplicate(FAttributes& attributes, int32 mode) override {
        if (mode < kRestoreExisting || mode > kRestoreTrackDevice) return false;
        return channel.restoreSettings(attributes, mode, 0);
    }
    bool loadDuplicate(CmArchive& archive, int32 mode) override {
        (void)mode;
        return channel.load(archive);
    }
    void finishRestore() override { channel.updateState(); }
    void resetState() override { channel.resetChannel(false); }

private:
    PLUXChannel& channel;
    // Kept with a reference of the channel's own.
    FUnknown* trackProvider = nullptr;
    // Lent by the coupled track, not counted: it hands null for each before the coupling ends.
    TrackLoopHandler* loopHandler = nullptr;
    FUnknown* colorController = nullptr;
    FUnknown* channelExtension = nullptr;
};

bool PLUXChannel::queryMixerChannel(const TUID& iid, void** obj) {
    if (iid != IMixerChannel::iid && iid != IDeviceTrackDevice::iid) return false;
    if (!mixerChannelPart) mixerChannelPart = new MixerChannelPart(*this);
    addRef();
    if (iid == IDeviceTrackDevice::iid)
        *obj = static_cast<IDeviceTrackDevice*>(mixerChannelPart);
    else
        *obj = static_cast<IMixerChannel*>(mixerChannelPart);
    return true;
}

void PLUXChannel::releaseMixerChannelPart() {
    delete mixerChannelPart;
    mixerChannelPart = nullptr;
}
