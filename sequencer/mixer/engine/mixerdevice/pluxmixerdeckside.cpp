// The mixer device as the multitrack audio device's mixer side.
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdeckside.h"
#include "sequencer/ui/window/core/imainloop.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"

namespace {

// The mixer's kind for one of the deck's channel kinds (1 audio, 4 group, 5 effect, 6 rewire,
// 7 instrument); 0 for any other.
int32 mixerKindOf(int32 deckKind) {
    switch (deckKind) {
    case PluxDeck::kAudioChannel:
        return PLUXChannel::kKindAudio;
    case PluxDeck::kGroupChannel:
        return PLUXChannel::kKindGroup;
    case PluxDeck::kEffectChannel:
        return PLUXChannel::kKindFx;
    case PluxDeck::kRewireChannel:
        return PLUXChannel::kKindReWire;
    case PluxDeck::kInstrumentChannel:
        return PLUXChannel::kKindInstrumentChannel;
    default:
        return 0;
    }
}

class MixerDeckSide : public IDeckMixerSide {
public:
    explicit MixerDeckSide(PLUXMixerDevice& mixer) : mixer(mixer) {}

    bool exists() override { return true; }
    void restartEngine(bool force) override { mixer.restartEngine(force); }
    CmObject* createChannel(int32 mixerKind) override { return mixer.createChannel(0, mixerKind); }
    bool removeChannel(CmObject* channel) override {
        if (!channel || !channel->isTypeOf("PLUXChannel")) return false;
        return mixer.removeChannel(static_cast<PLUXChannel*>(channel));
    }
    int32 findAudioChannel(CmObject* channel) override {
        for (int32 i = 0, n = mixer.countAudioChannels(); i < n; i++)
            if (mixer.getAudioChannel(i) == channel) return i;
        return -1;
    }
    int32 countChannels(int32 deckKind) override {
        const int32 kind = mixerKindOf(deckKind);
        return kind ? mixer.countChannelsOfKind(kind) : 0;
    }
    int32 forwardMessage(FMessage* message) override { return mixer.handleMessage(message); }
    void updateMonitoring() override { mixer.updateDirectMonitoringRoot(); }
    // Only direct monitoring's routes follow record enables and hardware changes.
    void markRoutingDirty() override {
        if (mixer.getDirectMonitoringRoot()) mixer.addPendingWork(PLUXMixerDevice::kRebuildDirectMonitoring);
    }
    void markDeviceReset() override { mixer.addPendingWork(PLUXMixerDevice::kRestartPending); }
    // Each input channel's recorder bus takes the deck's new pre-record time as its ring length
    // (the deck suspends the engine around the call).
    void resizePreRecordBuffers() override {
        for (int32 i = 0, n = mixer.countInputChannels(); i < n; i++) {
            PLUXChannel* channel = mixer.getInputChannel(i);
            if (channel && channel->isTypeOf("PLUXInputChannel"))
                static_cast<PLUXInputChannel*>(channel)->notifyRecorderBus();
        }
    }

    int32 getMonitor(int32 index) override {
        PLUXAudioChannel* channel = audioChannel(index);
        return channel && (channel->getAudioFlags() & PLUXAudioChannel::kInputMonitoring) ? 2 : 0;
    }
    void setMonitor(int32 index, int32 state) override {
        if (PLUXAudioChannel* channel = audioChannel(index)) channel->setMonitoring(state > 0);
    }
    int32 getRecordChannelCount(int32 index) override {
        PLUXAudioChannel* channel = audioChannel(index);
        PluxOpRecorder* bus = channel ? channel->getRecorderBus() : nullptr;
        const ASpeakerArrangement* speakers = bus ? bus->getOutputArrangement(0) : nullptr;
        return speakers ? speakers->getSpeakerCount() : 0;
    }
    FNPath* getRecordFolder(int32 index) override {
        PLUXAudioChannel* channel = audioChannel(index);
        return channel ? channel->getExternalRecordFolder() : nullptr;
    }
    void idleChannel(int32 index) override {
        if (PLUXAudioChannel* channel = audioChannel(index)) {
            FMessage idle(IMainLoop::kIdleMessage);
            channel->handleMessage(&idle);
        }
    }
    // The audio channels' own record folders that lie in oldFolder (or are it) move with it into
    // newFolder, keeping their place below it. A folder that is the moved folder itself follows it
    // too: the channel would otherwise go on recording into a folder that is no longer there.
    void replaceRecordPath(const FNPath& oldFolder, const FNPath& newFolder) override {
        for (int32 i = 0, n = mixer.countAudioChannels(); i < n; i++) {
            PLUXAudioChannel* channel = audioChannel(i);
            FNPath* folder = channel ? channel->getExternalRecordFolder() : nullptr;
            if (!folder || !folder->isInsideOrSame(oldFolder)) continue;
            FNPath relative(*folder);
            if (!relative.makeRelative(oldFolder)) continue;
            if (FNPath* moved = relative.resolveAgainst(newFolder)) {
                channel->setExternalRecordFolder(moved);
                moved->release();
            }
        }
    }

private:
    PLUXAudioChannel* audioChannel(int32 index) {
        return castToPLUXAudioChannel(mixer.getAudioChannel(index));
    }

    PLUXMixerDevice& mixer;
};

MixerDeckSide* installedMixerDeckSide = nullptr;

} // namespace

void installMixerDeckSide(PLUXMixerDevice* mixer) {
    setDeckMixerSide(nullptr);
    delete installedMixerDeckSide;
    installedMixerDeckSide = mixer ? new MixerDeckSide(*mixer) : nullptr;
    if (installedMixerDeckSide) setDeckMixerSide(installedMixerDeckSide);
}
