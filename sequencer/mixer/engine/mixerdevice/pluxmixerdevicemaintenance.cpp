// The mixer device's engine upkeep: the engine restart, removing one channel and whole channel
// groups, the mixer reset, direct-monitoring upkeep, the routing displays' refresh, and the
// services the process root and the exporter call.
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxdirectmonitoringhardware.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/halyx/halyxenginesuspension.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/core/idialogs.h"

namespace {

// The change a channel's routing value and "routingTarget" announce to their views.
constexpr int32 kMaintenanceRoutingChanged = 1;
// What a channel's dependents hear when it leaves the mixer.
constexpr int32 kChannelRemoved = 3;

// Holds the global transport's state lock for a scope, so that no transport command runs while a
// channel goes. Not taken where it would invert the lock order with the UI controller's lock
// (a deadlock with the transport's tick); the engine's suspension still keeps the blocks off the
// graph then.
class TransportLock {
public:
    TransportLock() : transport(TGTransport::getTransport()) {
        if (transport && transport->wouldInvertUiLockOrder()) transport = nullptr;
        if (transport) transport->lock();
    }
    ~TransportLock() {
        if (transport) transport->unlock();
    }
    TransportLock(const TransportLock&) = delete;
    TransportLock& operator=(const TransportLock&) = delete;

private:
    TGTransport* transport;
};

// Input channels take part in solo only as mute-only participants.
void leaveSolo(PLUXChannel* channel) {
    PSoloManager* solo = PSoloManager::instance();
    if (!solo) return;
    if (channel->getKind() == PLUXChannel::kKindInput)
        solo->removeMuteOnlyParticipant(channel);
    else
        solo->removeParticipant(channel);
}

void deliverDeferredChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

bool busIncludes(const PluxOpBus* own, const PluxOpBus* bus) {
    return own && bus && own->includesBus(bus);
}

} // namespace

// ---- the restore's progress window ----

void PLUXMixerDevice::openRestoreProgress(const char16* title) {
    IDialogs* dialogs = IDialogs::instance();
    restoreProgress =
        dialogs ? SharedPtr<UProgressNotifier>::adopt(dialogs->createProgressDialog(title, nullptr, 0))
                : SharedPtr<UProgressNotifier>();
}

void PLUXMixerDevice::setRestoreProgress(UProgressNotifier* progress) {
    restoreProgress = progress;
}

void PLUXMixerDevice::setProgressText(const char16* text) {
    if (restoreProgress) restoreProgress->setText(ConstString(text ? text : u""));
}

void PLUXMixerDevice::resetProgress() {
    if (restoreProgress) restoreProgress->setValue(0);
}

// ---- restart ----

void PLUXMixerDevice::restartEngine(bool force) {
    // While the mixer restores or tears down, the request is dropped; a pending restart bit stays
    // set, so the first idle pass afterwards restarts.
    if (busy && !force) return;
    pendingWork.fetch_and(~static_cast<uint32>(kRestartPending), std::memory_order_acq_rel);
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    PHalyxManager* manager = PHalyxManager::instance();
    if (manager) manager->refresh();
    // A driver that came back from a reset with another block size (JACK's buffer size set by
    // another client) is set up for anew: the engine would otherwise go on processing the old
    // block size's share of each block. The running takes split at the change of their rings.
    const int32 driverBlockSize = manager ? manager->getBlockSize() : 0;
    if (root && driverBlockSize > 0 && driverBlockSize != root->getBlockSize()) {
        root->beginSetup();
        root->endSetup();
    }
    if (root) {
        // The graph-wide set-up refresh, then the reset that clears the operators' state.
        root->refresh();
        root->reset();
    }
    // The module's sample time counts samples at the engine's rate from now on.
    if (root && root->getSampleRate() > 0.0) {
        TTimeDomain samples;
        samples.setType(TTimeDomain::kSamples, root->getSampleRate());
        sampleTime.setDomain(samples);
    }
    // A new driver may offer direct monitoring or not; the ports may have changed under the
    // streams.
    updateDirectMonitoringRoot();
    pendingWork.fetch_or(kRebuildDirectMonitoring, std::memory_order_acq_rel);
    if (root) root->scheduleResume();
}

// ---- removing channels ----

void PLUXMixerDevice::unrouteChannelsFedBy(PLUXChannel* channel) {
    PluxProcessUnit* unit = channel->getProcessUnit();
    if (!unit) return;
    for (int32 i = unit->countChildren() - 1; i >= 0; --i) {
        PluxProcessNode* child = unit->getChild(i);
        if (!child || !child->isTypeOf("PluxProcessChannel")) continue;
        for (int32 j = 0; PLUXChannel* fed = getChannel(j); ++j) {
            if (static_cast<PluxProcessNode*>(fed->getProcessChannel()) != child) continue;
            if (UIntValue* input = fed->getInputBusValue()) input->setValue(0);
            break;
        }
    }
}

bool PLUXMixerDevice::removeChannel(PLUXChannel* channel) {
    if (!channel) return true;
    // The channel may lose its last reference below; it stays alive until the end.
    channel->addRef();
    {
        TransportLock transportLock;
        HalyxEngineSuspension suspension;
        unrouteChannelsFedBy(channel);
        const int32 kind = channel->getKind();
        if (kind == PLUXChannel::kKindInput) {
            if (defaultInputBus && channel->getOutputBusOperator() == defaultInputBus) {
                setDefaultInputBus(nullptr);
                defaultInputMissing = true;
            }
        } else if (kind == PLUXChannel::kKindOutput) {
            if (defaultOutputBus && channel->getInputBusOperator() == defaultOutputBus) {
                setDefaultOutputBus(nullptr);
                defaultOutputMissing = true;
            }
        }
        takeOutOfList(channel);
        // The "Channels" node hands its reference back; a channel it does not hold sends nothing.
        if (PMixerDevice::removeChannel(channel)) {
            notifyChangedLater(100 + kind);
            leaveSolo(channel);
            channel->closeEditors();
            channel->notifyChanged(kChannelRemoved);
            channel->release();
            if (kind == PLUXChannel::kKindInput || kind == PLUXChannel::kKindOutput) {
                restartEngine(false);
                routingTarget->notifyChanged(kMaintenanceRoutingChanged);
            } else if (kind == PLUXChannel::kKindGroup || kind == PLUXChannel::kKindFx) {
                routingTarget->notifyChanged(kMaintenanceRoutingChanged);
            }
        } else {
            leaveSolo(channel);
        }
    }
    channel->release();
    return true;
}

void PLUXMixerDevice::removeAllChannels() {
    for (int32 removals = 0; removals < kMaxRemovals; ++removals) {
        PLUXChannel* channel = getChannel(0);
        if (!channel) break;
        removeChannel(channel);
    }
}

void PLUXMixerDevice::resetMixer() {
    closeAllEditors();
    HalyxEngineSuspension suspension;
    // The audio, group, FX and ReWire channels go; each list is emptied from its front.
    for (int32 kind :
         {PLUXChannel::kKindAudio, PLUXChannel::kKindGroup, PLUXChannel::kKindFx, PLUXChannel::kKindReWire}) {
        for (int32 removals = 0; removals < kMaxRemovals; ++removals) {
            PLUXChannel* first = getChannelOfKind(kind, 0);
            if (!first) break;
            removeChannel(first);
        }
    }
    deliverDeferredChanges();
    // The rest (inputs, outputs, instruments) keep their place and go back to their defaults.
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) {
        channel->resetChannel(true);
        deliverDeferredChanges();
    }
}

// ---- direct monitoring ----

void PLUXMixerDevice::updateDirectMonitoringRoot() {
    PHalyxManager* manager = PHalyxManager::instance();
    if (manager && manager->supportsDirectMonitoring()) {
        if (!directMonitoringRoot) {
            PluxDirectMonitoringManager::setHardware(&PluxHalyxMonitoringHardware::instance());
            directMonitoringRoot = new PluxDirectMonitoringRoot;
            pendingWork.fetch_or(kRebuildDirectMonitoring, std::memory_order_acq_rel);
        }
        return;
    }
    releaseDirectMonitoringRoot();
}

void PLUXMixerDevice::releaseDirectMonitoringRoot() {
    if (!directMonitoringRoot) return;
    for (PLUXChannel* channel : collectChannels(true)) channel->removeDirectMonitoring();
    PluxDirectMonitoringRoot* root = directMonitoringRoot;
    directMonitoringRoot = nullptr;
    root->reset();
    root->release();
}

void PLUXMixerDevice::rebuildDirectMonitoring() {
    if (!directMonitoringRoot) return;
    const std::vector<PLUXChannel*> channels = collectChannels(true);
    for (PLUXChannel* channel : channels) channel->removeDirectMonitoring();
    directMonitoringRoot->reset();
    directMonitoringRoot->buildMatrix();
    for (PLUXChannel* channel : channels) channel->createDirectMonitoring();
    // Each input channel traces the signal of its input bus through the channels it reaches.
    for (int32 i = 0; PLUXChannel* input = getInputChannel(i); ++i) {
        CmLinkedList streams;
        streams.setOwnership(CmContainer::kOwning);
        input->updateDirectMonitoringRoutes(input->getInputBusOperator(), streams);
    }
    refreshDirectMonitoring();
}

void PLUXMixerDevice::refreshDirectMonitoring() {
    if (!directMonitoringRoot) return;
    directMonitoringRoot->setSuspended(true);
    for (PLUXChannel* channel : collectChannels(true)) channel->refreshDirectMonitoring();
    directMonitoringRoot->setSuspended(false);
}

// ---- routing displays ----

void PLUXMixerDevice::refreshRoutingValues(PluxOpBus* bus) {
    if (getPendingWork() & kSkipRestart) return;
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) {
        if (!bus || busIncludes(channel->getInputBusOperator(), bus))
            if (UValue* value = channel->getInputBusValue()) value->notifyChanged(kMaintenanceRoutingChanged);
        if (!bus || busIncludes(channel->getOutputBusOperator(), bus))
            if (UValue* value = channel->getOutputBusValue())
                value->notifyChanged(kMaintenanceRoutingChanged);
        ASlotFolder* sends = channel->getSendFolder();
        const int32 slots = sends ? sends->countSlots() : 0;
        for (int32 s = 0; s < slots; ++s) {
            ASlot* slot = sends->getSlot(s);
            UValue* target = slot ? slot->getValue(ASendSlot::kOutputBusName) : nullptr;
            if (!target || !target->isTypeOf("PLUXBusValue")) continue;
            auto* busValue = static_cast<PLUXBusValue*>(target);
            if (!bus || busIncludes(busValue->getSelectedBus(), bus))
                busValue->notifyChanged(kMaintenanceRoutingChanged);
        }
    }
    routingTarget->notifyChanged(kMaintenanceRoutingChanged);
}

// ---- preview ----

PLUXChannel* PLUXMixerDevice::startPreview(CmObject* client, bool listen) {
    (void)client;
    (void)listen;
    // The preview channel comes with the audio channels: nothing plays yet.
    return nullptr;
}

void PLUXMixerDevice::stopPreview(CmObject* client) {
    (void)client;
}

// ---- services ----

std::vector<PLUXChannel*> PLUXMixerDevice::collectChannels(bool withExports) {
    std::vector<PLUXChannel*> channels;
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) channels.push_back(channel);
    if (withExports) {
        channels.insert(channels.end(), exportChannels.begin(), exportChannels.end());
        channels.insert(channels.end(), downmixExportChannels.begin(), downmixExportChannels.end());
    }
    return channels;
}

void PLUXMixerDevice::releaseExportChannels() {
    releaseChannels(exportChannels);
    releaseChannels(downmixExportChannels);
}

void PLUXMixerDevice::resetInputProcessing() {
    for (int32 i = 0; PLUXChannel* channel = getInputChannel(i); ++i) {
        if (PluxProcessChannel* unit = channel->getProcessChannel()) unit->reset();
        if (PluxOpBus* bus = channel->getInputBusOperator())
            if (PluxProcessUnit* busUnit = bus->getProcessUnit()) busUnit->reset();
    }
}

void PLUXMixerDevice::syncChannelMeterWidths() {
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) channel->refreshMeterCount();
}

void PLUXMixerDevice::reapplyAudioChannelBuffers() {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    for (int32 i = 0; i < countAudioChannels(); ++i) {
        PLUXChannel* channel = getAudioChannel(i);
        if (!channel || !channel->isTypeOf("PLUXAudioChannel", true)) continue;
        auto* audio = static_cast<PLUXAudioChannel*>(channel);
        audio->setPreloadTime(recorder ? recorder->getPreloadSeconds() : audio->getPreloadTime());
    }
}

void PLUXMixerDevice::setAudioChannelsFlag(bool on) {
    for (int32 i = 0; i < countAudioChannels(); ++i) {
        PLUXChannel* channel = getAudioChannel(i);
        if (!channel || !channel->isTypeOf("PLUXAudioChannel", true)) continue;
        static_cast<PLUXAudioChannel*>(channel)->setRecordEnable(on);
    }
}
