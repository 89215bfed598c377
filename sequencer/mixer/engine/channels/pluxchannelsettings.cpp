// A channel's settings as one attribute set: what storeAttributes writes and restoreSettings
// reads back in the four restore modes.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/islotlist.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// One value shared by all channels: restoreSettings reads it once at its start and compares it
// with kRestoreContextPartial. It stays in force for every later restore until setRestoreContext
// is called again.
int32 restoreContext = 0;
// Null until setLoadMessageHook is called. restoreSettings tests it before it builds the text
// about discarded sends, so without a hook nothing is composed or reported.
PLUXChannel::LoadMessageHook loadMessageHook = nullptr;

// The solo-flag bits "SoloFlag" keeps: the remembered mute in bit 0, solo defeat in bit 3.
constexpr uint32 kStoredRememberedMute = 0x1;
// storeAttributes masks the live solo flags with this value directly, so solo defeat has to sit on
// the same bit there. The remembered mute is translated from PSoloClient::kUserMute instead.
constexpr uint32 kStoredSoloDefeat = 0x8;

// The channel kinds whose output bus operator is part of the set.
bool storesOutputBus(int32 kind) {
    // Store and restore both ask this function, so adding a kind here makes its bus operator both
    // written and read.
    switch (kind) {
    case PLUXChannel::kKindInput:
    case PLUXChannel::kKindOutput:
    case PLUXChannel::kKindTalkback:
    case PLUXChannel::kKindExternalReturn:
    case PLUXChannel::kKindStudio:
    case PLUXChannel::kKindHeadphone:
    case PLUXChannel::kKindSpeakerOut:
        return true;
    default:
        return false;
    }
}

// Predicate for countSlotsWhere; the context pointer is part of the callback signature and is not
// needed here.
bool slotInUse(ASlot* slot, void*) {
    return !slot->isEmpty();
}

// The restore mode a rack or the panner reads with: projects read as projects, everything else
// as a paste onto existing settings.
int32 nodeMode(int32 mode) {
    // Only kRestoreProject yields 0; copy, existing and track device restores all yield 1.
    return mode == PLUXChannel::kRestoreProject ? 0 : 1;
}

// A stored identity names the channel's node, which device paths address: only a non-empty name
// without path syntax ("/", "[", "]") or control characters is taken.
bool isPlainNodeName(const char8* name) {
    if (!name || !*name) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
    // 0x20 and refuse non-ASCII names. "Bus 1" passes, since a space is exactly 0x20, while
    // "Bus/1" is refused.
    for (const char8* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == '/' || *c == '[' || *c == ']') return false;
    return true;
}

// Several callers ignore the result and preset out with their default, so they rely on a missing
// key leaving out as it was.
bool readInt(FAttributes& attributes, const char8* key, int32& out) {
    return attributes.getInt(key, out);
}

// Routing nodes by device path over the mixer's channels and their routing slots.
class MixerRoutingLookup final : public IRoutingNodeLookup {
public:
    // A linear search in channel order: each channel's own path is compared first, then the slots
    // of its routing lists, and the first match wins. Null means no mixer, no path or no match.
    IRoutingNode* findRoutingNode(const char8* devicePath) override {
        PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
        if (!mixer || !devicePath) return nullptr;
        const std::string wanted(devicePath);
        // The first null channel ends the walk, so channel indices must be without gaps for all
        // channels to be reached.
        for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i) {
            IProcessChannelOwner* owner = channel->getProcessChannelOwner();
            if (!owner) continue;
            if (owner->getDevicePath() == wanted) return owner;
            for (int32 list = 0; list < IProcessChannelOwner::kRoutingSlotListCount; ++list) {
                ISlotList* slots = owner->getRoutingSlotList(list);
                // A list the owner does not have counts as empty, which keeps the slot loop from
                // touching a null pointer.
                const int32 count = slots ? slots->countSlots() : 0;
                for (int32 s = 0; s < count; ++s)
                    if (IChannelSlot* slot = slots->getSlot(s); slot && slot->getDevicePath() == wanted)
                        return slot;
            }
        }
        return nullptr;
    }
};

} // namespace

int32 PLUXChannel::getRestoreContext() {
    return restoreContext;
}

// A caller that switches to the partial context has to set the former value again afterwards, or
// later full restores skip solo, meters, sends and the other parts guarded by it.
void PLUXChannel::setRestoreContext(int32 context) {
    restoreContext = context;
}

void PLUXChannel::setLoadMessageHook(LoadMessageHook hook) {
    loadMessageHook = hook;
}

PLUXChannel::LoadMessageHook PLUXChannel::getLoadMessageHook() {
    return loadMessageHook;
}

//------------------------------------------------------------------------------------------------
// Store

bool PLUXChannel::storeAttributes(FAttributes& attributes) {
    attributes.storeObject("Name", getTitleValue());
    // "GroupName" is written for a channel in a named group; channels carry no group name yet.
    attributes.setInt("Type", kind);
    // The control interface is tested apart from inputFilter: without it the gain is stored as 1.0
    // and the phase as 0.
    IChannelInputFilter* filter = getInputFilterControl();
    if (inputFilter) {
        attributes.storeObject("InputFilter", inputFilter);
        // A temporary value object carries the gain into the set and is released once stored.
        // restoreSettings reads "InputGain" only from a set that has no "InputFilter" entry.
        auto* stored = new PLUXInputGainValue;
        stored->setGain(filter ? filter->getInputGainFactor() : 1.0);
        attributes.storeObject("InputGain", stored);
        stored->release();
    }
    attributes.setInt("InputPhase", filter && filter->isInputPhaseInverted() ? 1 : 0);
    attributes.storeObject("Volume", volume);
    // Written only when at least one slot is occupied, so a missing key stands for no inserts;
    // "hasEQ" below follows the same scheme.
    if (countSlotsWhere(insertFolder, &slotInUse) > 0) attributes.setInt("hasAudioInserts", 1);
    if (insertFolder) attributes.storeObject("InsertFolder", insertFolder);
    if (eq) {
        attributes.setInt("EQPosition", processChannel ? processChannel->getStripPosition() : 0);
        if (!eq->isInactive()) attributes.setInt("hasEQ", 1);
        attributes.storeObject("EQ", eq->getDevice());
    }
    if (compressor) {
        attributes.setInt("CompressorPreEQ", compressorPreEq->getValue() > 0 ? 1 : 0);
        attributes.storeObject("Compressor", compressor);
    }
    if (sendFolder) attributes.storeObject("SendFolder", sendFolder);
    if (panner) attributes.storeObject("Panner", panner->getDevice());
    if (solo->getValue() > 0) attributes.setInt("Solo", solo->getValue());
    const uint32 flags = getSoloFlags();
    // Example: a remembered mute together with solo defeat gives 0x1 | 0x8 = 9. The soloed state
    // is not part of this number, because "Solo" carries it.
    const uint32 soloFlag =
        ((flags & PSoloClient::kUserMute) ? kStoredRememberedMute : 0) | (flags & kStoredSoloDefeat);
    if (soloFlag != 0) attributes.setInt("SoloFlag", soloFlag);
    attributes.setInt("VUSelect", vuSelect->getValue());
    attributes.setInt("VURange", vuRange->getValue());
    attributes.storeObject("Monitor", monitorMode);
    if (sourceOperator) attributes.storeObject("OwnInputBus", sourceOperator);
    attributes.storeObject(kInputBusValueKey, inputBus);
    attributes.storeObject(kOutputBusValueKey, outputBus);
    if (storesOutputBus(kind) && outputBusOperator) attributes.storeObject("OutputBus", outputBusOperator);
    if (processChannel) attributes.setInt("FreezePosition", freezePosition);
    // A frozen channel keeps its freeze player itself in the set, not a copy of its settings.
    if (freezePlayer) {
        // The set gets a reference of its own, so the channel can still release its own later
        // without taking the player away from the set.
        freezePlayer->addRef();
        attributes.setObject("ChannelFreezePlayer", freezePlayer, true);
    }
    attributes.setInt("Listen Mode", listen->getValue());
    attributes.setInt("LinkedPanner", linkedPanner->getValue());
    attributes.setString8("IDString", getName());
    if (!tagText.isEmpty()) attributes.setString("Tag", tagText);
    if (foldbackFolder) attributes.storeObject("foldbackSendFolder", foldbackFolder);
    // The three click entries are written together or not at all; restoreSettings takes
    // "clickEnable" as the sign that the other two may be read.
    if (click->plugIsEnabled()) {
        attributes.setInt("clickEnable", click->getValue());
        attributes.storeObject("clickVolume", clickVolume);
        attributes.storeObject("clickPan", clickPan);
    }
    return true;
}

//------------------------------------------------------------------------------------------------
// Restore

bool PLUXChannel::restoreAttributes(FAttributes& attributes) {
    // The full form: only project mode also takes the title, the solo state, the node name and the
    // tag.
    return restoreSettings(attributes, kRestoreProject, 0);
}

// Input filter, volume, panner kind, inserts, EQ and compressor are read in every mode and
// context. The input bus depends on mode and context together, and nearly everything else is
// skipped in the partial context. Objects the channel lacks are passed over, and the result is
// true even if the set held nothing usable.
bool PLUXChannel::restoreSettings(FAttributes& attributes, int32 mode, int32 passOn) {
    (void)passOn; // the insert rack has no preparation step of its own yet
    // Has to stay a named local: it must live to the end of the function to cover every setValue
    // below, and a temporary would end on this line.
    UValueEditSuppression programmatic;
    const bool partial = restoreContext == kRestoreContextPartial;
    const bool mainMode = mode == kRestoreProject || mode == kRestoreCopy;

    // Comes before the progress text, so that a project load shows the restored title and not the
    // previous one.
    if (mode == kRestoreProject) attributes.restoreObject("Name", getTitleValue());
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) {
        String progress(u"Loading Channel: ");
        progress.append(getTitle());
        mixer->setProgressText(progress.text16());
    }
    // "GroupName" (not partial) has nothing to go to: channels carry no group name yet.

    // The input filter: its own set, else the gain and phase of older sets.
    if (inputFilter) {
        if (attributes.getAttributes("InputFilter")) {
            attributes.restoreObject("InputFilter", inputFilter);
        } else {
            IChannelInputFilter* filter = getInputFilterControl();
            auto* stored = new PLUXInputGainValue;
            if (attributes.restoreObject("InputGain", stored) && filter)
                filter->setInputGainFactor(stored->getGain());
            stored->release();
            int32 inverted = 0;
            readInt(attributes, "InputPhase", inverted);
            // Only a stored inversion is applied; 0 or a missing key leaves the filter's phase as
            // it is.
            if (filter && inverted > 0) filter->setInputPhase(true);
        }
    }

    attributes.restoreObject("Volume", volume);

    if (!partial && mode == kRestoreProject) {
        // The flags are built up from zero and handed over in one call after both keys are read,
        // so a set with neither key clears them.
        uint32 flags = 0;
        int32 stored = 0;
        if (readInt(attributes, "Solo", stored)) {
            solo->setValue(stored);
            // The flag follows the value read back after setValue, not the stored number, so flag
            // and control agree even if the value adjusts what it is given.
            if (solo->getValue() > 0) flags |= PSoloClient::kSoloed;
        }
        if (readInt(attributes, "SoloFlag", stored)) {
            // Example: a stored 9 has bits 0 and 3 set, which switches solo defeat on and sets
            // kUserMute; a stored 1 sets kUserMute and switches solo defeat off.
            const uint32 bits = static_cast<uint32>(stored);
            if (UValue* defeat = getValueById(kIdSoloDefeat)) {
                defeat->setValue((bits & kStoredSoloDefeat) ? 1 : 0);
                if (defeat->getValue() > 0) flags |= PSoloClient::kSoloDefeat;
            }
            if (bits & kStoredRememberedMute) flags |= PSoloClient::kUserMute;
        }
        setSoloFlags(flags);
    }

    if (!partial) {
        int32 number = 0;
        if (readInt(attributes, "VUSelect", number)) vuSelect->setValue(number);
        if (readInt(attributes, "VURange", number)) vuRange->setValue(number);
        // Only the stored mode is taken (not a stored range, which would let the data widen the
        // value); mode 2 is not offered any more and reads as 0.
        FAttributes* storedMonitor = attributes.getAttributes("Monitor");
        if (storedMonitor && readInt(*storedMonitor, "Value", number)) {
            monitorMode->setValue(number == 2 ? 0 : number);
            // A mode other than 0 also turns the monitor switch on. Mode 0, including a stored 2
            // mapped to it, leaves the switch unchanged.
            if (monitorMode->getValue() != 0)
                if (UValue* monitorSwitch = getValueById(IMixerChannel::kMonitorTag))
                    monitorSwitch->setValue(1);
        }
    }

    // The kind has to be settled before restoreState further down, which hands the stored state to
    // whichever panner the channel has by then. This step also runs in the partial context, where
    // the state is not read.
    if (panner)
        if (FAttributes* stored = attributes.getAttributes("Panner")) panner->restorePannerKind(*stored);

    // Project and copy restores take the input side in either context, kRestoreExisting only in
    // the partial one, and kRestoreTrackDevice not at all.
    if (mainMode || (partial && mode == kRestoreExisting)) {
        attributes.restoreObject(kInputBusValueKey, inputBus);
        if (sourceOperator) {
            if (mode == kRestoreCopy && kind != kKindAudio) {
                // A copy onto another kind takes only the speakers of the stored bus.
                auto* temporary = new PluxOpBus;
                // The stored bus is read into a throwaway operator so that its other settings
                // never reach sourceOperator. Both arrangements must exist, otherwise the speakers
                // stay as they are.
                if (attributes.restoreObject("OwnInputBus", temporary)) {
                    const ASpeakerArrangement* in = temporary->getInputArrangement(0);
                    const ASpeakerArrangement* out = temporary->getOutputArrangement(0);
                    if (in && out) sourceOperator->setArrangements(*in, *out);
                }
                temporary->release();
            } else {
                attributes.restoreObject("OwnInputBus", sourceOperator);
            }
            // The operator may have changed its arrangement while installed in the processing
            // chain, so it is taken out and put back.
            reinstallSourceOperator();
        }
        // The playback buffers hold the track's audio: they take the width of the track operator
        // restored just above, also while no input bus is connected (a reconnected track).
        const ASpeakerArrangement* track = sourceOperator ? sourceOperator->getOutputArrangement(0) : nullptr;
        if (kind == kKindAudio && (track || inputBusOperator)) {
            if (FMessenger* messenger = FMessenger::instance()) {
                auto* message = new FMessage(kSetupBuffersMessage);
                // The track operator's width takes precedence, so a stereo track asks for 2
                // channels whatever bus feeds it. The other branch is reached only with
                // inputBusOperator set, which the enclosing condition ensures.
                message->setInt(kSetupBuffersChannelsKey,
                                track ? track->getSpeakerCount()
                                      : inputArrangementOf(inputBusOperator).getSpeakerCount());
                messenger->postMessage(this, message, true);
            }
        }
    }

    if (insertFolder)
        if (FAttributes* stored = attributes.getAttributes("InsertFolder"))
            insertFolder->restore(*stored, nodeMode(mode));

    if (eq) {
        // Starts from the current position, so a set without "EQPosition" leaves the EQ where it
        // is.
        int32 position = processChannel ? processChannel->getStripPosition() : 0;
        readInt(attributes, "EQPosition", position);
        if (processChannel) processChannel->setStripPosition(position);
        attributes.restoreObject("EQ", eq->getDevice());
    }
    if (compressor) {
        attributes.restoreObject("Compressor", compressor);
        // Unlike the EQ position, this default is fixed: a set without the key puts the compressor
        // after the EQ. The control and the process channel are both set, to keep the display and
        // the audio order in step.
        int32 preEq = 0;
        readInt(attributes, "CompressorPreEQ", preEq);
        compressorPreEq->setValue(preEq > 0 ? 1 : 0);
        if (processChannel) processChannel->setCompressorFirst(preEq > 0);
    }

    if (!partial) {
        if (FAttributes* stored = attributes.getAttributes("SendFolder")) {
            if (sendFolder) {
                // A channel without a send rack drops the stored sends. That is reported only for
                // a project load whose set has an active send, so pastes and unused racks stay
                // silent.
                sendFolder->restore(*stored, nodeMode(mode));
            } else if (mode == kRestoreProject && ASlotFolder::hasActiveSend(*stored) && loadMessageHook) {
                String text(u"Sends for channel '");
                text.append(getTitle());
                text.append(
                    u"' have been discarded. This program version does not support sends in this type "
                    u"of channel.");
                loadMessageHook(text);
            }
        }
        if (mode != kRestoreTrackDevice && panner)
            if (FAttributes* stored = attributes.getAttributes("Panner")) panner->restoreState(*stored, mode);
        // The freeze player held in the set, or none; only a freeze player is taken.
        {
            // The reference obtained here belongs to this block: it either becomes the channel's
            // or is released when the object is of another type. The type test must precede the
            // static_cast, which checks nothing itself.
            CmObject* held = attributes.getObject("ChannelFreezePlayer");
            PluxOperator* player = nullptr;
            if (held && held->isTypeOf("PluxOpFreezePlayer"))
                player = static_cast<PluxOperator*>(held);
            else if (held)
                held->release();
            // The old player is released only after the new one is held, so the same object
            // survives being restored onto itself. With no player in the set the channel ends up
            // with none.
            if (freezePlayer) freezePlayer->release();
            freezePlayer = player;
        }
        if (mainMode) {
            attributes.restoreObject(kOutputBusValueKey, outputBus);
            // The operator is restored in place and then passed to setOutputBusOperator again, so
            // that the channel takes up the changed settings; if nothing was restored, that step
            // is left out.
            if (storesOutputBus(kind) && outputBusOperator)
                if (attributes.restoreObject("OutputBus", outputBusOperator))
                    setOutputBusOperator(outputBusOperator);
        }
        int32 number = 0;
        if (readInt(attributes, "Listen Mode", number))
            if (UValue* listenValue = getValueById(kIdListen))
                listenValue->setValue(isListenFunctionAvailable() ? number : 0);
        if (readInt(attributes, "LinkedPanner", number)) linkedPanner->setValue(number);
        if (mode == kRestoreProject) {
            String text;
            // Taken in project mode only, since a copy with the same node name would make two
            // channels answer to one device path. A refused name leaves the present one in place.
            if (attributes.getString("IDString", text) && isPlainNodeName(text.text8()))
                setName(text.text8());
            if (attributes.getString("Tag", text)) tagText = text;
        }
        if (mode != kRestoreTrackDevice && foldbackFolder)
            if (FAttributes* stored = attributes.getAttributes("foldbackSendFolder"))
                foldbackFolder->restore(*stored, nodeMode(mode));
        if (click->plugIsEnabled() && readInt(attributes, "clickEnable", number)) {
            click->plugSetValueEdited(number);
            attributes.restoreObject("clickVolume", clickVolume);
            attributes.restoreObject("clickPan", clickPan);
        }
    }

    // Runs last and in every mode, when the title and node name are final and the racks have been
    // refilled.
    passNameToSlots();
    return true;
}

void PLUXChannel::reinstallSourceOperator() {
    // Nothing is done unless this very operator is the installed one; a different track operator
    // in the chain is left alone.
    if (!processChannel || !sourceOperator || processChannel->getTrackOperator() != sourceOperator) return;
    // The engine is suspended before the chain is touched, and later lives to the end of the
    // function, so both setTrackOperator calls fall within that span.
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
    resumeEngineLater later;
    // The chain holds a reference of its own; the channel's keeps the operator alive meanwhile.
    processChannel->setTrackOperator(nullptr);
    processChannel->setTrackOperator(sourceOperator);
}

// Routing is resolved by device path among the channels the mixer has at this moment, so the
// channels named in the set must already exist under their final names when this is called.
bool PLUXChannel::restoreSideChainBusses(CmObject* object) {
    FAttributes* attributes =
        object && object->isTypeOf("FAttributes") ? static_cast<FAttributes*>(object) : nullptr;
    if (!attributes) return false;
    MixerRoutingLookup lookup;
    if (inputBusOperator)
        if (FAttributes* stored = attributes->getAttributes("InputBus"))
            inputBusOperator->restoreRouting(stored, lookup);
    // The callback below captures nothing, so what it needs travels through the void pointer in
    // this struct.
    struct Restore {
        FAttributes* attributes;
        MixerRoutingLookup* lookup;
    } restore{attributes, &lookup};
    forEachSideChainBus(
        [](void* context, const char8* key, PluxOpBus& bus) {
            auto* r = static_cast<Restore*>(context);
            // A bus without an entry under its key keeps its present routing.
            if (FAttributes* stored = r->attributes->getAttributes(key))
                bus.restoreRouting(stored, *r->lookup);
        },
        &restore);
    // True says that a usable attribute set was given, not that any routing was found in it.
    return true;
}
