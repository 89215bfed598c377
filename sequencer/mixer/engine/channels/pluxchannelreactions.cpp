// What a channel does when one of its values changes. The channel is the controller of every
// value of its table; an edit reaches it in two steps:
//
// - reactToValueChange (from notify, message 1): the reaction that belongs to the edit itself:
//   solo rules, selection, routing (with Shift the choice is copied to the other selected
//   channels), listen, click and the reset question. Most values then go to the device node's
//   value-change recorder, which sends automatable values to the automation writer while one
//   records and otherwise calls onValueEdited;
// - onValueEdited: the edit applied to the engine (fader gain, mute, meter tap, ...), guarded
//   against re-entry by a plain counter.
//
// Missing parts (no process channel, no panner, no listen nodes) are skipped silently. Main
// thread only.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

namespace {

FTranslatedString kResetQuestion = {
    WideLiteralCache::instance()->wideString("Are you sure you want to reset this Channel?"), nullptr};

// The solo mode in which a solo click toggles the solo defeat instead.
constexpr int32 kSoloDefeatMode = 3;

// Set while a routing choice is being copied to the selected channels (main thread only).
bool routingCopyRunning = false;

int32 currentModifiers() {
    IMainLoop* ui = IMainLoop::instance();
    return ui ? ui->getModifiers() : 0;
}

int32 busIdOf(PluxOpBus* bus) {
    return bus ? bus->getBusId() : 0;
}

// The meter tap a "vuSelect" value stands for: 0 the input, 2 after the fader, any other the
// output.
int32 meterTapOf(int32 value) {
    if (value == 0) return PluxProcessChannel::kInputTap;
    if (value == 2) return PluxProcessChannel::kPostFaderTap;
    return PluxProcessChannel::kOutputTap;
}

} // namespace

bool PLUXChannel::isListenFunctionAvailable() {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    return mixer && mixer->isListenEnabled();
}

void PLUXChannel::switchListenOff() {
    if (!listen || listen->getValue() == 0) return;
    listen->setValue(0);
    if (processChannel) processChannel->setListen(false);
    setListenNodes(false, listenPos->getValue() == 0);
}

//------------------------------------------------------------------------------------------------
// The change notification

bool PLUXChannel::reactToValueChange(UValue* value) {
    const int32 tag = value->getTag();
    const int32 now = value->getValue();
    switch (tag) {
    case kTagSolo: {
        PSoloManager* manager = PSoloManager::instance();
        const int32 mode = manager ? manager->getSoloMode() : 0;
        if (mode == kSoloDefeatMode) {
            solo->setValue(0);
            soloDefeat->setValueWith(isSoloDefeated() ? 0 : 1, true);
            return false;
        }
        if (mode == PSoloManager::kExclusive) {
            handleValueEdit(value, getGroupEditTime());
            return false;
        }
        if (isSoloDefeated()) {
            solo->setValue(0);
            return false;
        }
        break;
    }
    case kIdSoloDefeat:
        // The defeat is the channel's own bit of its solo state.
        setSoloDefeat(!isSoloDefeated());
        soloDefeat->setValue(isSoloDefeated() ? 1 : 0);
        if (solo) solo->notifyChanged(UValue::kChanged);
        setModified();
        return false;
    case IMixerChannel::kSelectionTag:
        selectChannel(this, now != 0, kPendingMode, nullptr);
        // A panner window that follows the selection moves to the first selected channel's
        // panner.
        if (PMixerDevice* mixer = now != 0 ? getMixerDevice() : nullptr) {
            PMixerChannel* first = mixer->getSelectedChannel(0);
            if (first && first->isTypeOf("PLUXChannel"))
                if (IChannelPanner* firstPanner = static_cast<PLUXChannel*>(first)->getPanner())
                    firstPanner->followSelection();
        }
        return false;
    case kIdAllMeter:
    case kIdPeak:
    case kIdBypassAll:
        return false;
    case kIdAllMeterMax:
        if (now == 0) resetMeters(true, false);
        return false;
    case kIdEditInsert: {
        const int32 open = (currentModifiers() & kAlt) ? 0 : 1;
        const int32 count = insertFolder ? insertFolder->countSlots() : 0;
        for (int32 i = 0; i < count; ++i)
            if (ASlot* slot = insertFolder->getSlot(i))
                if (UValue* edit = slot->findValue("edit")) edit->setValue(open);
        editInsert->setValue(0);
        return false;
    }
    case IProcessChannelOwner::kInputBusTag:
        if (!value->plugIsEnabled() && !hasNodeFlag(kNodeFrozen)) break;
        // A choice refused as a feedback loop leaves the engine as it was.
        if (value->getValue() == PLUXBusValue::kDisabled) return false;
        setInputBusOperator(PLUXBusValue::selectedBusOf(value));
        copyRoutingToSelection(value, true);
        return false;
    case IProcessChannelOwner::kOutputBusTag:
        if (value->getValue() == PLUXBusValue::kDisabled) return false;
        setOutputBusOperator(PLUXBusValue::selectedBusOf(value));
        copyRoutingToSelection(value, false);
        return false;
    case kIdListen:
        if (isListenFunctionAvailable()) {
            if (processChannel) processChannel->setListen(now != 0);
            setListenNodes(now != 0, listenPos->getValue() == 0);
            // The mixer ends the other listens in exclusive mode and shows whether anyone
            // listens; the mode a click chose holds for that click only.
            if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) {
                mixer->updateListenDisplay(now != 0 ? this : nullptr);
                mixer->setListenMode(PLUXMixerDevice::kListenAdding);
            }
        } else {
            listen->setValue(0);
        }
        break;
    case kIdListenPos:
        if (processChannel) processChannel->setListenPreFader(now == 0);
        setListenNodes(listen->getValue() != 0, now == 0);
        break;
    case kIdFreeze:
        // Freezing comes with the freeze player; the value shows the frozen state.
        freeze->setValue(hasNodeFlag(kNodeFrozen) ? 1 : 0);
        break;
    case kIdReset:
        if (now != 0) {
            const int32 answer = askUser(FTranslatedString::get(kResetQuestion), AlertKinds::kQuestion,
                                         FTranslatedString::get(FStandardTexts::kReset),
                                         FTranslatedString::get(FStandardTexts::kNo));
            if (answer == 1) {
                resetSwitch->setValue(0);
                resetChannel(false);
                updateState();
            }
        }
        break;
    case kIdClick:
        if (processChannel) processChannel->setClickEnabled(now > 0);
        break;
    case kIdClickVolume:
    case kIdClickPan: {
        const double pan = clickPan->plugGetNormalized();
        const double gain = clickVolume->getGain();
        if (processChannel)
            processChannel->setClickGains(static_cast<float>(gain * (1.0 - pan)),
                                          static_cast<float>(gain * pan));
        break;
    }
    case kIdCompressorPreEq:
        if (processChannel) processChannel->setCompressorFirst(now != 0);
        break;
    default:
        break;
    }
    handleValueEdit(value, getGroupEditTime());
    return true;
}

void PLUXChannel::copyRoutingToSelection(UValue* value, bool input) {
    const int32 modifiers = currentModifiers();
    if (modifiers != kShift && modifiers != (kShift | kAlt)) return;
    // The copies must not copy again: they run with the modifiers cleared, and a copy reached
    // while one runs (the keys reported held again meanwhile) does nothing, so two selected
    // channels can never hand the edit back and forth.
    if (routingCopyRunning) return;
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (!mixer) return;
    if (IMainLoop* ui = IMainLoop::instance()) ui->setModifiers(0);
    FReentrancyGuard copying(&routingCopyRunning);
    const bool sameBus = modifiers == (kShift | kAlt);
    const int32 width = streamCount->getValue();
    PluxOpBus* mine = input ? inputBusOperator : outputBusOperator;

    // With Shift alone each following channel takes the bus after this one's: the next input
    // channel's output bus (inputs), or the next output channel, or the next child bus of the same
    // output channel (outputs).
    const int32 sourceKind = input ? kKindInput : kKindOutput;
    const int32 sources = mixer->countChannelsOfKind(sourceKind);
    int32 sourceIndex = -1;
    PluxOpBus* parentBus = nullptr;
    int32 childIndex = -1;
    for (int32 i = 0; !sameBus && mine && i < sources && sourceIndex < 0; ++i) {
        PLUXChannel* source = mixer->getChannelOfKind(sourceKind, i);
        PluxOpBus* bus =
            source ? (input ? source->getOutputBusOperator() : source->getInputBusOperator()) : nullptr;
        if (!bus) continue;
        if (bus == mine) {
            sourceIndex = i;
        } else if (!input && mine->isTypeOf("PluxOpChildBus", true)) {
            for (int32 c = 0; c < bus->countChildBusses(); ++c)
                if (bus->getChildBus(c) == mine) {
                    sourceIndex = i;
                    parentBus = bus;
                    childIndex = c;
                }
        }
    }

    int32 step = 0;
    for (int32 i = 0; PLUXChannel* other = mixer->getChannel(i); ++i) {
        if (other == this || !other->isSelected()) continue;
        if (other->kind == kKindInput || other->kind == kKindOutput) continue;
        if (other->streamCount->getValue() != width) continue;
        UValue* target =
            input ? static_cast<UValue*>(other->inputBus) : static_cast<UValue*>(other->outputBus);
        int32 id = value->getValue();
        if (!sameBus && sourceIndex >= 0) {
            ++step;
            if (parentBus) {
                const int32 children = parentBus->countChildBusses();
                id = busIdOf(parentBus->getChildBus((childIndex + step) % children));
            } else {
                PLUXChannel* next = mixer->getChannelOfKind(sourceKind, (sourceIndex + step) % sources);
                id = busIdOf(next ? (input ? next->getOutputBusOperator() : next->getInputBusOperator())
                                  : nullptr);
            }
        }
        target->setValueWith(id, true);
    }
}

int32 PLUXChannel::handleMessage(FMessage* message) {
    if (message && message->isMessage(IMixerChannel::kUpdateStateMessage)) {
        updateState();
        return 1;
    }
    if (message && message->isMessage("TD Mouse Down") && message->getInt("Tag") == kIdPeak) {
        resetMeters(true, true);
        return 1;
    }
    return PMixerChannel::handleMessage(message);
}

void PLUXChannel::prepareValueClick(UValue* value, int32 modifiers) {
    if (!value) return;
    // A click on "listen" chooses how the mixer combines listens: exclusive with Control.
    if (value->getTag() == kIdListen) {
        if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance())
            mixer->setListenMode((modifiers & kControl) ? PLUXMixerDevice::kListenExclusive
                                                        : PLUXMixerDevice::kListenAdding);
        return;
    }
    getEditMode(value->getTag(), modifiers);
}

//------------------------------------------------------------------------------------------------
// The applied edit

bool PLUXChannel::onValueEdited(UValue* value, double /*time*/) {
    if (!value || valueEditDepth > 0) return true;
    ++valueEditDepth;
    const int32 now = value->getValue();
    bool modified = false;
    switch (value->getTag()) {
    case kTagTitle: {
        if ((kind == kKindGroup || kind == kKindFx) && inputBusOperator)
            inputBusOperator->setName(String(getTitle()));
        passNameToSlots();
        notifyChanged(UValue::kChanged);
        modified = true;
        break;
    }
    case kTagVolume:
        applyGain(volume->getGain());
        if (!volume->isEditing()) resetMeters(false, true);
        modified = true;
        break;
    case kTagMute: {
        bool muted = now != 0;
        PSoloManager* manager = PSoloManager::peekInstance();
        if (manager && manager->isParticipant(this)) {
            manager->setMute(this, muted);
            muted = isMuted();
            mute->setValue(muted ? 1 : 0);
        }
        applyMute(muted);
        modified = true;
        break;
    }
    case kTagSolo:
        if (isSoloDefeated()) {
            solo->setValue(0);
        } else if (PSoloManager* manager = PSoloManager::instance()) {
            manager->changeSolo(this, now != 0, PSoloManager::kDefaultMode);
        }
        break;
    case IMixerChannel::kMonitorTag:
    case kIdMonitorMode:
        setMonitoring(now > 0);
        modified = true;
        break;
    case kIdClip:
        resetMeters(true, true);
        break;
    case IProcessChannelOwner::kInputBusTag: {
        // A recording in progress keeps its input.
        const PluxDeck* deck = PluxDeck::instance();
        if (!deck || !deck->isRecordingInProgress()) value->setValueWith(now, true);
        modified = true;
        break;
    }
    case IProcessChannelOwner::kOutputBusTag:
        value->setValueWith(now, true);
        modified = true;
        break;
    case kIdVuSelect:
        if (processChannel) processChannel->selectSplitterTap(meterTapOf(now));
        refreshMeterCount();
        break;
    case kIdPannerSwitch:
        if (panner) panner->setPannerSwitch(now != 0);
        break;
    default:
        break;
    }
    if (modified) setModified();
    --valueEditDepth;
    return true;
}
