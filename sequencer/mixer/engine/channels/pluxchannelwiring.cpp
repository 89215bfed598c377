// The channel's engine wiring: the bus, source and extra output operators it installs in its
// process channel, the gain, mute and mixer-wide settings it pushes into the engine, and the
// passes that derive the whole engine state from the values again (after a load, after an engine
// rebuild, on a reset).
//
// Every change of an operator suspends the process root and schedules exactly one resume, so the
// realtime threads never see a half-changed chain. Gain and mute are single stores into the
// process channel's gain block.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"

// Marks the channel's own value changes for a scope (nested scopes count).
class ChannelProgrammaticChange {
public:
    explicit ChannelProgrammaticChange(PLUXChannel& channel) : channel(channel) {
        ++channel.programmaticChange;
    }
    ~ChannelProgrammaticChange() { --channel.programmaticChange; }
    ChannelProgrammaticChange(const ChannelProgrammaticChange&) = delete;
    ChannelProgrammaticChange& operator=(const ChannelProgrammaticChange&) = delete;

private:
    PLUXChannel& channel;
};

namespace {

// The value flag of automatable values: a refresh is not recorded as automation.
constexpr uint32 kAutomatableFlag = 0x2000;
// The linked-panner state a new channel starts with.
constexpr int32 kLinkedPannerDefault = 0;
// The change messages of the channel's dependents.
constexpr int32 kInputBusChanged = 1016;
constexpr int32 kOutputBusChanged = 1015;

PLUXBusValue* busValueOf(UValue* value) {
    return value && value->isTypeOf("PLUXBusValue") ? static_cast<PLUXBusValue*>(value) : nullptr;
}

void resetBusValue(UValue* value) {
    if (PLUXBusValue* busValue = busValueOf(value)) busValue->resetToDefault();
}

// The value announced again without being recorded as automation.
void announceQuietly(UValue* value) {
    if (!value) return;
    const bool automatable = value->hasFlag(kAutomatableFlag);
    value->setFlag(kAutomatableFlag, false);
    value->notifyChanged(UValue::kChanged);
    value->setFlag(kAutomatableFlag, automatable);
}

// A direct-monitoring gain node takes the gain; other nodes have none.
void setNodeGain(PluxDirectMonitoringNode* node, float gain) {
    if (node && node->isTypeOf("PluxDirectMonitoringGainNode"))
        static_cast<PluxDirectMonitoringGainNode*>(node)->setGain(gain);
}

// The mixer's "mute pre-fader sends in mute" setting into the process channel; nothing without a
// mixer.
void applyMutePreSends(PluxProcessChannel* unit) {
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance(); mixer && unit)
        unit->setMuteSplits(mixer->getMutePreSendInMute());
}

// The settings a reset and a state refresh both push into the process channel: the fader gain,
// the mixer's "mute pre-fader sends in mute" setting and the listen tap.
void applyEngineSettings(PluxProcessChannel* unit, float gain, bool listenPreFader, bool listen) {
    unit->setGain(gain);
    applyMutePreSends(unit);
    unit->setListenPreFader(listenPreFader);
    unit->setListen(listen);
}

void markMixerChanged() {
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->setModified();
}

// The menu the bus value offers, every category grouped, as the routing pop-ups show it.
UMenu* buildChoiceMenu(PLUXBusValue& value) {
    auto* menu = new UMenu;
    value.fillMenu(menu, -1, true);
    return menu;
}

} // namespace

//------------------------------------------------------------------------------------------------
// Operators

void PLUXChannel::setInputBusOperator(PluxOpBus* bus) {
    ChannelProgrammaticChange programmatic(*this);
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    if (bus != inputBusOperator) {
        if (bus) bus->addRef();
        if (processChannel) processChannel->setInputBusOperator(bus);
        if (inputBusOperator) inputBusOperator->release();
        inputBusOperator = bus;
    } else if (processChannel) {
        // Installed again: the channel keeps the bus, and the chain takes it anew, following its
        // arrangement as it is now.
        processChannel->setInputBusOperator(nullptr);
        processChannel->setInputBusOperator(bus);
    }
    // A channel leaving the graph (its process channel gone) has nobody to tell.
    if (!processChannel) return;
    refreshMeterCount();
    streamCount->setValue(getInputArrangement().getSpeakerCount());
    updateSpeakerNames();
    markMixerChanged();
    notifyChangedLater(kInputBusChanged);
}

void PLUXChannel::setOutputBusOperator(PluxOpBus* bus) {
    ChannelProgrammaticChange programmatic(*this);
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    if (bus == outputBusOperator) {
        // Installed again: the main output is wired anew to the bus as it is now.
        if (processChannel && bus) {
            processChannel->setOutputBusOperator(nullptr);
            processChannel->setOutputBusOperator(bus);
        }
        return;
    }
    if (bus) bus->addRef();
    if (processChannel) processChannel->setOutputBusOperator(bus);
    // A group bus takes its solo from the channels routed into it.
    linkSoloToChannelsFedBy(outputBusOperator, false);
    if (outputBusOperator) outputBusOperator->release();
    outputBusOperator = bus;
    linkSoloToChannelsFedBy(outputBusOperator, true);
    if (!processChannel) return;
    markMixerChanged();
    refreshMeterCount();
    // The click follows the output: the engine takes the click settings for the new bus.
    clickVolume->notifyChanged(UValue::kChanged);
    click->notifyChanged(UValue::kChanged);
    ioChanged->notifyChanged(UValue::kChanged);
    notifyChangedLater(kOutputBusChanged);
}

void PLUXChannel::linkSoloToChannelsFedBy(PluxOpBus* bus, bool link) {
    if (!bus || bus->getBusType() != PLUXBusValue::kBusGroup) return;
    std::vector<PLUXChannel*> fed;
    collectChannelsFedBy(bus, fed);
    for (PLUXChannel* channel : fed) {
        if (channel == this) continue;
        if (link)
            channel->addLink(this);
        else
            channel->removeLink(this);
    }
}

void PLUXChannel::setSourceOperator(PluxOperator* source) {
    if (source == sourceOperator) {
        // The channel holds one reference already; the caller's goes.
        if (source) source->release();
        return;
    }
    if (processChannel) {
        if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
        resumeEngineLater later;
        processChannel->setTrackOperator(source);
    }
    if (sourceOperator) sourceOperator->release();
    sourceOperator = source;
}

void PLUXChannel::setExtraOutputOperator(PluxOpBus* bus) {
    if (!processChannel) return;
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
    resumeEngineLater later;
    processChannel->setExtraOutputTarget(bus);
}

void PLUXChannel::setMixerIndex(int32 index) {
    if (kind == kKindReWire) return;
    PMixerChannel::setMixerIndex(index);
}

//------------------------------------------------------------------------------------------------
// Engine values

void PLUXChannel::applyGain(float gain) {
    if (processChannel) processChannel->setGain(gain);
    if (mute->getValue() == 0) setNodeGain(mainNode, gain);
}

bool PLUXChannel::applyMute(bool muted) {
    if (processChannel) processChannel->setMuted(muted);
    setNodeGain(mainNode, muted ? 0.f : volume->getGain());
    return muted;
}

void PLUXChannel::setListenNodes(bool on, bool preFader) {
    if (!listenPreNode || !listenPostNode) return;
    if (!on) {
        setNodeGain(listenPreNode, 0.f);
        setNodeGain(listenPostNode, 0.f);
        return;
    }
    if (!preFader) {
        setNodeGain(listenPreNode, 0.f);
        setNodeGain(listenPostNode, 1.f);
        return;
    }
    setNodeGain(listenPostNode, 0.f);
    const bool keepsPreGain = kind == kKindAudio && monitorMode->getValue() == 0;
    if (!keepsPreGain) setNodeGain(listenPreNode, 1.f);
}

void PLUXChannel::setPanLaw(int32 law) {
    if (panner) panner->setPanLaw(law);
    for (ASlotFolder* rack : {sendFolder, foldbackFolder, outputFolder, insertFolder})
        if (rack) rack->setStereoPannerMode(law);
}

void PLUXChannel::setMutePreSendsInMute(bool on) {
    if (processChannel) processChannel->setMuteSplits(on);
}

void PLUXChannel::updateSpeakerNames() {
    const ASpeakerArrangement& arrangement = getInputArrangement();
    speakerNames.clear();
    const int32 count = arrangement.getSpeakerCount();
    speakerNames.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int32 i = 0; i < count; ++i) {
        String name;
        if (const ASpeakerProperty* speaker = arrangement.getSpeakerAt(i)) speaker->getName(name);
        speakerNames.push_back(name);
    }
    if (speakerNameList) {
        speakerNameList->removeAll();
        for (const String& name : speakerNames) speakerNameList->append(name.text16());
    }
}

UStringListValue* PLUXChannel::getSpeakerNameList() {
    if (!speakerNameList) {
        speakerNameList = new UStringListValue;
        updateSpeakerNames();
    }
    return speakerNameList;
}

void PLUXChannel::bypassAllInserts(bool on) {
    if (!insertFolder) return;
    UValue* rackBypass = insertFolder->getParameterValue(ASlotFolder::kTagBypass);
    const int32 count = insertFolder->countSlots();
    if (on) {
        for (int32 i = 0; i < count; ++i)
            if (ASlot* slot = insertFolder->getSlot(i); slot && slot->isBypassed())
                savedBypassMask |= 1u << (i % 32);
        if (rackBypass) rackBypass->setValue(1);
        return;
    }
    if (savedBypassMask != 0) {
        for (int32 i = 0; i < count; ++i)
            if (ASlot* slot = insertFolder->getSlot(i))
                slot->setBypass(((savedBypassMask >> (i % 32)) & 1u) != 0);
        savedBypassMask = 0;
        return;
    }
    if (rackBypass) rackBypass->setValue(0);
}

//------------------------------------------------------------------------------------------------
// Routing questions

bool PLUXChannel::offersBusChoice(UValue* busValue, int32 busId) {
    PLUXBusValue* value = busValueOf(busValue);
    if (!value || busId == PLUXBusValue::kNoBus) return false;
    UMenu* menu = buildChoiceMenu(*value);
    bool offered = false;
    const int32 leaves = menu->countLeaves();
    for (int32 i = 0; i < leaves && !offered; ++i) {
        UMenuItem* item = menu->getLeaf(i);
        offered = item && !item->isSeparator() && item->getTag() == busId && item->isEnabled();
    }
    menu->release();
    return offered;
}

bool PLUXChannel::isBusChoiceMarked(UValue* busValue, int32 index) {
    PLUXBusValue* value = busValueOf(busValue);
    if (!value) return false;
    UMenu* menu = buildChoiceMenu(*value);
    UMenuItem* item = menu->getLeaf(index);
    const bool marked = item && !item->isEnabled();
    menu->release();
    return marked;
}

//------------------------------------------------------------------------------------------------
// Reset, state refresh and re-applying after an engine rebuild

void PLUXChannel::resetChannel(bool keepSelection) {
    ChannelProgrammaticChange programmatic(*this);
    for (ASlotFolder* rack : {insertFolder, sendFolder, outputFolder, foldbackFolder})
        if (rack) rack->reset();
    // A reset send goes back to the send level; a direct output's neutral level is unity.
    const int32 outputs = outputFolder ? outputFolder->countSlots() : 0;
    for (int32 i = 0; i < outputs; ++i)
        if (ASlot* slot = outputFolder->getSlot(i); slot && slot->isTypeOf("ASendSlot"))
            static_cast<ASendSlot*>(slot)->setLevel(1.f);
    if (eq) eq->resetToDefaults();
    if (panner) panner->reset();
    if (IChannelProcessor* filter = IChannelProcessor::of(inputFilter)) filter->resetToDefaults();

    volume->setGain(1.0);
    resetBusValue(inputBus);
    resetBusValue(outputBus);

    monitorMode->setValue(0);
    monitor->setValue(0);
    if (!keepSelection)
        if (UValue* selection = getSelectedValue()) selection->setValue(0);

    if (kind != kKindInput && kind != kKindOutput) {
        // A bus this channel cannot take (its own, or one that would loop) routes nowhere.
        PluxOpBus* wanted = PLUXBusValue::selectedBusOf(outputBus);
        setOutputBusOperator(acceptsOutputBus(wanted) ? wanted : nullptr);
        if (kind == kKindAudio) {
            PluxOpBus* input = PLUXBusValue::selectedBusOf(inputBus);
            setInputBusOperator(acceptsRecorderInput(input) ? input : nullptr);
            setMonitoring(monitor->getValue() != 0);
        }
    }

    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    UValue* meterPosition = mixer ? mixer->getParameterValue(PLUXMixerDevice::kTagMeterPosition) : nullptr;
    if (meterPosition) {
        if (meterPosition->isTypeOf("UIntValue"))
            vuSelect->setMax(static_cast<UIntValue*>(meterPosition)->getMax());
        vuSelect->plugSetValueEdited(meterPosition->getValue());
    } else {
        vuSelect->setValue(0);
    }
    vuRange->plugResetToDefault();

    resetMeters(true, true);
    listen->setValue(0);
    listen->plugSetEnabled(mixer != nullptr && isListenFunctionAvailable());
    if (UValue* position = mixer ? mixer->getParameterValue(PLUXMixerDevice::kTagListenPos) : nullptr)
        listenPos->setValue(position->getValue());
    linkedPanner->setValue(kLinkedPannerDefault);

    if (processChannel)
        applyEngineSettings(processChannel, volume->getGain(), listenPos->getValue() == 0,
                            listen->getValue() != 0);
    setModified();
}

void PLUXChannel::updateState() {
    if (kind == kKindInput || kind == kKindOutput) return;
    ChannelProgrammaticChange programmatic(*this);

    if (kind < kKindInput) {
        PluxOpBus* bus = PLUXBusValue::selectedBusOf(outputBus);
        const bool refused = !acceptsOutputBus(bus);
        if (refused || (!bus && outputBus->getValue() != PLUXBusValue::kNoBus)) {
            resetBusValue(outputBus);
            bus = PLUXBusValue::selectedBusOf(outputBus);
            // A default that this channel cannot take routes nowhere.
            if (!acceptsOutputBus(bus)) bus = nullptr;
        }
        setOutputBusOperator(bus);
        if (panner)
            panner->updatePannerKind(getInputArrangement().getSpeakerCount(),
                                     getOutputArrangement().getSpeakerCount());
    }

    for (ASlotFolder* rack : {sendFolder, outputFolder, foldbackFolder})
        if (rack) rack->refreshSendDestinations(processChannel);
    directRoutingGate->notifyChanged(UValue::kChanged);

    if (kind == kKindAudio) {
        PluxOpBus* input = PLUXBusValue::selectedBusOf(inputBus);
        if (!input || !acceptsRecorderInput(input)) {
            input = nullptr;
            inputBus->setValue(PLUXBusValue::kNoBus);
        }
        setInputBusOperator(input);
        setMonitoring(monitor->getValue() != 0);
    }

    announceQuietly(linkedPanner);
    announceQuietly(vuSelect);

    // Muted by the user, or by the solo of another channel.
    PSoloManager* soloManager = PSoloManager::peekInstance();
    const bool mutedBySolo = soloManager && soloManager->isSoloParticipant(this) &&
                             soloManager->isSoloActive() && !isSoloed() && !isSoloDefeated();
    const bool effectiveMute = mute->getValue() != 0 || mutedBySolo;
    if (processChannel) {
        processChannel->setMuted(effectiveMute);
        applyEngineSettings(processChannel, volume->getGain(), listenPos->getValue() == 0,
                            listen->getValue() != 0);
        if (!processChannel->isActive() && reactivateProcessing) processChannel->setActive(true);
    }
    reactivateProcessing = false;
}

void PLUXChannel::reapplyEngineState() {
    // The input filter keeps its settings in its own values: nothing to apply again yet.
    applyMute(mute->getValue() != 0);
    if (panner) panner->reapplySettings();
    setNodeGain(directRoutingNode, directRoutingGate->getValue() != 0 ? 1.f : 0.f);
    setListenNodes(listen->getValue() != 0, listenPos->getValue() == 0);
    for (ASlotFolder* rack : {foldbackFolder, outputFolder}) {
        const int32 count = rack ? rack->countSlots() : 0;
        for (int32 i = 0; i < count; ++i) {
            ASlot* slot = rack->getSlot(i);
            if (!slot || !slot->isTypeOf("ASendSlot")) continue;
            auto* send = static_cast<ASendSlot*>(slot);
            if (!send->getTargetBus()) continue;
            send->reResolveDestination();
            if (IChannelPanner* sendPanner = send->getPanner()) sendPanner->reapplySettings();
        }
    }
}
