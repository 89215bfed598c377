// Freezing an instrument slot: the instrument's outputs rendered into files by the freeze
// exporters, the files played by one freeze player per output in the instrument's place, and the
// frozen state checked again after a load.
#include "sequencer/audio/graph/channels/pluxprocesssynth.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/graph/ifreezeexporters.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/ainstrumentslot.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/win/edition/limitationreports.h"
#include "sequencer/win/iapplicationside.h"

#include <algorithm>

namespace {

// Null means an interactive freeze runs without a dialog, on the stored settings. Nothing here
// releases the pointer.
ASynthSlot::FreezeOptionsDialog* freezeOptionsDialog = nullptr;
IApplicationSide* freezeApplicationSide = nullptr;

// The slot flag of the stored data that asks for the plug-in's resources to be released while
// frozen after a load.
constexpr uint32 kFlagUnloadAfterLoad = 0x200;

// The first input port of the device that has a connection, or null.
PPort* connectedInput(PDevice* device) {
    if (!device) return nullptr;
    for (int32 i = 0, n = device->countInputs(); i < n; ++i)
        if (PPort* port = device->getInput(i); port && port->countConnections() > 0) return port;
    return nullptr;
}

void tell(const char16* text) {
    askUser(text, AlertKinds::kWarning, nullptr);
}

} // namespace

ASynthSlot::FreezeOptionsDialog* ASynthSlot::setFreezeOptionsDialog(FreezeOptionsDialog* dialog) {
    FreezeOptionsDialog* previous = freezeOptionsDialog;
    freezeOptionsDialog = dialog;
    return previous;
}

IApplicationSide* ASynthSlot::setApplicationSide(IApplicationSide* side) {
    IApplicationSide* previous = freezeApplicationSide;
    freezeApplicationSide = side;
    return previous;
}

PluxOpFreezePlayer* ASynthSlot::getFreezePlayer(int32 index) const {
    if (index < 0 || index >= countFreezePlayers()) return nullptr;
    return freezePlayers[static_cast<size_t>(index)];
}

bool ASynthSlot::isFreezeFileMarkedForDeletion(int32 index) const {
    return index >= 0 && index < static_cast<int32>(deleteMarks.size()) &&
           deleteMarks[static_cast<size_t>(index)];
}

const ASpeakerArrangement* ASynthSlot::getFreezeOutputArrangement(int32 index) {
    return outputNode ? outputNode->getOutputArrangement(index) : nullptr;
}

// Puts a new player into the entry of one output and releases the entry's former one. The player
// is not heard yet: `applyFrozenState` hands it to the output node later. The entry keeps the
// reference from `new`, so the returned pointer is borrowed. `file` may be null, as in
// `restoreFreezePlayers`, which fills the player from stored attributes afterwards.
PluxOpFreezePlayer* ASynthSlot::createFreezePlayer(int32 index, AudioStream* file) {
    const int32 outputs = countOutputs();
    if (index < 0 || index >= outputs) return nullptr;
    // Both lists are resized together, since `releaseFreezePlayer` writes the same index to each.
    // Going from 2 outputs to 4 releases the 2 old players before the lists get 4 empty entries.
    if (countFreezePlayers() != outputs) {
        for (int32 i = 0; i < countFreezePlayers(); ++i) releaseFreezePlayer(i);
        freezePlayers.assign(static_cast<size_t>(outputs), nullptr);
        deleteMarks.assign(static_cast<size_t>(outputs), false);
    }
    releaseFreezePlayer(index);
    String name;
    name.printf(kFreezePlayerName, static_cast<int>(index));
    auto* player = new PluxOpFreezePlayer(name, file);
    if (const ASpeakerArrangement* speakers = outputNode->getOutputArrangement(index))
        player->setArrangements(*speakers, *speakers);
    freezePlayers[static_cast<size_t>(index)] = player;
    return player;
}

// The order matters: the output node lets go of the player, playback stops, and only then is a
// marked file removed. The player's reference goes last, because the file is reached through the
// player.
void ASynthSlot::releaseFreezePlayer(int32 index) {
    PluxOpFreezePlayer* player = getFreezePlayer(index);
    if (!player) return;
    if (outputNode) outputNode->setFreezePlayer(index, nullptr);
    player->stopPlayback();
    if (isFreezeFileMarkedForDeletion(index))
        if (AudioStream* file = player->getFreezeFile()) file->removeFile(false);
    freezePlayers[static_cast<size_t>(index)] = nullptr;
    // Cleared with the entry, so that a later player at this index does not inherit the mark and
    // lose its file.
    deleteMarks[static_cast<size_t>(index)] = false;
    player->release();
}

void ASynthSlot::clearFreezePlayers() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    // Declared behind the suspension so that its destructor balances it. When `applyFrozenState`
    // calls in, two suspensions nest, each with its own scheduled resume.
    resumeEngineLater later;
    for (int32 i = 0; i < countFreezePlayers(); ++i) releaseFreezePlayer(i);
    freezePlayers.clear();
    deleteMarks.clear();
    frozen = false;
    setFreezeLock(false, 1);
}

// Switches the slot between live and frozen. Freezing hands the existing players to the output
// node and passes over outputs without one, which covers a freeze of the channels, where the slot
// itself needs no players. Unfreezing drops the players and removes the files marked for deletion.
void ASynthSlot::applyFrozenState(bool frozenNow, bool releaseResources, bool keepOnState) {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    // Sampled before `APluginSlot::setFrozen` runs, so that the choice below rests on the flag as
    // it was before the change.
    const bool restoreBusses = !frozenNow && hasSlotFlag(kFlag100);
    APluginSlot::setFrozen(frozenNow, releaseResources, keepOnState);
    if (frozenNow) {
        for (int32 i = 0; i < countFreezePlayers(); ++i)
            if (PluxOpFreezePlayer* player = getFreezePlayer(i); player && outputNode)
                outputNode->setFreezePlayer(i, player);
        frozen = true;
        setFreezeLock(true, 1);
        return;
    }
    clearFreezePlayers();
    if (!restoreBusses) return;
    IInsertDevices* host = IInsertDevices::instance();
    if (PDevice* device = getSlotDevice(); device && host)
        for (int32 i = 0; i < countOutputs(); ++i)
            if (outputChannel(i)) host->activateOutputBus(device, i, true);
}

// For kind 1 the freeze switch shows the state, and the effect type, output and extract controls
// are disabled while locked. The freeze switch is not among them, so the user can still unfreeze.
// Other kinds go straight to the base class.
void ASynthSlot::setFreezeLock(bool on, int32 kind) {
    if (kind == 1) {
        // `notify` ignores the switch while `settingFreeze` is set; without it, setting the value
        // could start another freeze. The former value is put back rather than false, because the
        // call may come from within `notify`, which still needs the flag.
        const bool wasQuiet = settingFreeze;
        settingFreeze = true;
        freeze->setValue(on ? 1 : 0);
        settingFreeze = wasQuiet;
        for (UValue* value : {getEffectTypeValue(), static_cast<UValue*>(activateOutputValue), extractSound})
            value->plugSetEnabled(!on);
    }
    APluginSlot::setFreezeLock(on, kind);
}

void ASynthSlot::announceChannel(PDeviceNode* node) {
    IApplicationSide* application =
        freezeApplicationSide ? freezeApplicationSide : IApplicationSide::instance();
    if (!application || !node) return;
    auto* message = new FMessage(kCreateAutomationMessage);
    message->setObject(kDeviceNodeKey, node, 2);
    application->handleMessage(message);
    message->release();
}

// On return `folder` is null or carries a reference that the caller must release; it is taken
// before the message goes, which may hold the last one. `start` and `end` are read even when the
// request was refused, so only a true result gives them meaning.
bool ASynthSlot::askFreezeParams(PDevice* portDevice, FNPath*& folder, double& start, double& end) {
    folder = nullptr;
    IApplicationSide* application =
        freezeApplicationSide ? freezeApplicationSide : IApplicationSide::instance();
    if (!application) return false;
    auto* message = new FMessage(kGetFreezeParamsMessage);
    if (portDevice) message->setObject(kDeviceKey, portDevice, 2);
    bool answered = application->handleMessage(message) == 1;
    CmObject* path = answered ? message->getObject(kPathKey) : nullptr;
    if (path && path->isTypeOf("FNPath")) {
        folder = static_cast<FNPath*>(path);
        folder->addRef();
    }
    start = message->getFloat(kStartKey);
    end = message->getFloat(kEndKey);
    message->release();
    return answered;
}

// Returns whether the slot is frozen afterwards, not whether the request succeeded: a cancelled
// unfreeze gives true, a completed one false.
bool ASynthSlot::freezeInstrument(bool on, double maxTail, uint32 options) {
    return on ? freezeOn(maxTail, options) : freezeOff(options);
}

// The slot itself stays untouched until an exporter runs: a slot that is switched off, an
// instrument without a connected input, a declined question, a missing folder or an empty range
// end the call before that.
bool ASynthSlot::freezeOn(double maxTail, uint32 options) {
    if (frozen) return true;
    UValue* onValue = getOnValue();
    if (onValue->getValue() <= onValue->getMin()) {
        tell(kInactiveText);
        return false;
    }
    PDevice* device = getSlotDevice();
    if (!connectedInput(device)) {
        tell(kNotConnectedText);
        return false;
    }
    IInsertDevices* host = IInsertDevices::instance();
    if (host && !host->isAudioConnected(device) &&
        askUser(kNoAudioQuestion, AlertKinds::kQuestion, kContinueButton, kCancelButton) != 1)
        return false;
    FNPath* folder = nullptr;
    double start = 0.;
    double end = 0.;
    const bool answered = askFreezeParams(device, folder, start, end);
    // Releases the folder on each way out below, early returns included.
    struct FolderRef {
        FNPath*& path;
        ~FolderRef() {
            if (path) path->release();
        }
    } folderRef{folder};
    // Written as a negation so that a NaN length is refused along with zero and negative ones.
    if (!answered || !folder || !(end - start > 0.)) return false;

    const bool interactive = (options & kFreezeInteractive) != 0;
    // A negative tail asks for the default, as `notify` does with -1. The conversion to whole
    // seconds drops fractions.
    const double tail = maxTail >= 0. ? maxTail : kDefaultTail;
    int32 tailSeconds = static_cast<int32>(std::clamp(tail, 0., double(kMaxTailSeconds)));
    // `notify` passes all option bits set, so an interactive call cannot read them as wishes and
    // starts from 0 and false instead. Choice 1 renders the output channels, other values the
    // instrument's own outputs.
    int32 choice = interactive ? 0 : ((options & kFreezeChannels) != 0 ? 1 : 0);
    bool unload = interactive ? false : (options & kUnloadInFreeze) != 0;
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* settings = pool ? pool->getDefaults(kFreezeSettings, 0, false) : nullptr;
    if (settings && interactive) {
        unload = false;
        int32 stored = 0;
        choice = settings->getInt(kOptionsKey, stored) ? stored : 0;
        if (settings->getInt(kMaxTailKey, stored)) tailSeconds = std::clamp(stored, 0, kMaxTailSeconds);
    }
    if (interactive && freezeOptionsDialog && !freezeOptionsDialog->run(choice, unload, tailSeconds))
        return false;
    tailSeconds = std::clamp(tailSeconds, 0, kMaxTailSeconds);
    if (settings) {
        settings->setInt(kUnloadInFreezeKey, unload ? 1 : 0);
        settings->setInt(kOptionsKey, choice);
        settings->setInt(kMaxTailKey, tailSeconds);
    }

    // The exporter takes a start, a length without the tail and an absolute end with it: a range
    // from 10 to 70 with a tail of 5 is passed as 10, 60 and 75.
    const double renderEnd = end + tailSeconds;
    bool rendered = false;
    bool cancelled = false;
    if (choice == 1) {
        std::vector<CmObject*> channels;
        for (PLUXChannel* channel : outputChannels)
            if (channel) channels.push_back(channel);
        std::unique_ptr<IFreezeExporter> exporter = FreezeExporters::makeChannelExporter(*folder, channels);
        rendered = exporter->run(start, end - start, renderEnd, 0);
        cancelled = exporter->wasCancelled();
        // Each rendered channel holds its freeze player now (the channel exporter hands it
        // over) and switches to it; a channel without one stays live.
        if (rendered)
            for (PLUXChannel* channel : outputChannels)
                if (channel) channel->setFrozen(true, unload, false);
    } else {
        std::unique_ptr<IFreezeExporter> exporter = FreezeExporters::makeInstrumentExporter(*folder, *this);
        rendered = exporter->run(start, end - start, renderEnd, 0);
        cancelled = exporter->wasCancelled();
    }
    if (rendered) {
        applyFrozenState(true, unload, false);
        return true;
    }
    // Players a failed render made go again; the slot stays as it was.
    clearFreezePlayers();
    if (!cancelled) {
        // A cancelled render needs no message. Otherwise a running overload countdown selects the
        // CPU text, and its absence the disk text.
        PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
        tell(mixer && mixer->getOverloadCountdown() > 0 ? kCpuOverloadText : kDiskOverloadText);
    }
    return false;
}

bool ASynthSlot::freezeOff(uint32 options) {
    if (!frozen) return false;
    // Answer 1 unfreezes and deletes the files, 2 unfreezes and keeps them, and others leave the
    // slot frozen. The question is skipped just when the call is not interactive and asks to keep
    // the files, which is the preset 2.
    int32 answer = 2;
    if ((options & kFreezeInteractive) != 0 || (options & kKeepFreezeFiles) == 0)
        answer = askUser(kUnfreezeQuestion, AlertKinds::kQuestion, kUnfreezeButton, kKeepFilesButton,
                         kCancelButton);
    if (answer != 1 && answer != 2) return true;
    // Output channels frozen with the instrument release their freeze, keeping their files for
    // answer 2.
    for (PLUXChannel* channel : outputChannels)
        if (channel && channel->isChannelFrozen()) {
            // The file goes once the player no longer plays it.
            PluxOperator* held = channel->getFreezePlayer();
            AudioStream* file = answer == 1 && held && held->isTypeOf("PluxOpFreezePlayer")
                                    ? static_cast<PluxOpFreezePlayer*>(held)->getFreezeFile()
                                    : nullptr;
            // The extra reference keeps the stream usable when `setFrozen` drops the player that
            // led to it.
            if (file) file->addRef();
            channel->setFrozen(false, false, false);
            if (file) {
                file->removeFile(false);
                file->release();
            }
        }
    // The marks must be set before `applyFrozenState`, whose release of each player removes a
    // marked file and clears the mark.
    for (int32 i = 0; i < static_cast<int32>(deleteMarks.size()); ++i)
        deleteMarks[static_cast<size_t>(i)] = answer == 1 && getFreezePlayer(i) != nullptr;
    applyFrozenState(false, false, false);
    rebuildOutputMenu(false);
    return false;
}

int32 ASynthSlot::handleMessage(FMessage* message) {
    if (message &&
        (message->isMessage(kFreezeChannelMessage) || message->isMessage(kFreezeInstrumentMessage))) {
        // Missing keys have defaults: a bare message freezes by rendering the channels, with the
        // plug-in unloaded and the default tail. Keeping the files defaults to 0, so an unfreeze
        // by message asks the user unless that key is set.
        auto number = [message](const char8* key, int64 fallback) {
            return message->hasAttribute(key) ? message->getInt(key) : fallback;
        };
        uint32 options = 0;
        if (number(kKeepFreezeFilesKey, 0) != 0) options |= kKeepFreezeFiles;
        if (number(kUnloadInFreezeKey, 1) != 0) options |= kUnloadInFreeze;
        if (number(kFreezeChannelKey, 1) != 0) options |= kFreezeChannels;
        const double tail =
            message->hasAttribute(kMaxTailKey) ? message->getFloat(kMaxTailKey) : kDefaultTail;
        freezeInstrument(!frozen, tail, options);
        // The switch is brought in line even when the freeze failed or was declined, and the flag
        // keeps `notify` from taking this for the user's click.
        const bool wasQuiet = settingFreeze;
        settingFreeze = true;
        freeze->setValue(frozen ? 1 : 0);
        settingFreeze = wasQuiet;
        return 1;
    }
    return APluginSlot::handleMessage(message);
}

// ---- stored form ----

void ASynthSlot::storeFreezePlayers(FAttributes& attributes) {
    // Each stored tree names its output, so gaps survive: players at outputs 0 and 2 give two
    // trees with the indices 0 and 2.
    for (int32 i = 0; i < countFreezePlayers(); ++i) {
        PluxOpFreezePlayer* player = getFreezePlayer(i);
        if (!player) continue;
        auto* stored = new FAttributes;
        if (!player->storeAttributes(*stored)) {
            stored->release();
            continue;
        }
        auto* tree = new FAttributes;
        tree->setInt(kFreezeIndexKey, i);
        tree->setObject(kFreezePlayerKey, stored, true);
        if (!attributes.addToSubList(kFreezePlayersKey, tree)) tree->release();
    }
}

bool ASynthSlot::restoreFreezePlayers(FAttributes& attributes) {
    // Runs after the output channels are back, because a player is rebuilt only for an output that
    // has one. Unreadable player data fails the restore and drops the players made so far. A lost
    // audio file does not: `verifyFreeze` then unfreezes the slot, and the result here stays true.
    bool ok = true;
    attributes.rewindList(kFreezePlayersKey);
    // Each tree comes with a reference of its own.
    while (FAttributes* tree = attributes.getNextFromSubList(kFreezePlayersKey)) {
        int32 index = -1;
        FAttributes* stored =
            tree->getInt(kFreezeIndexKey, index) ? tree->getAttributes(kFreezePlayerKey) : nullptr;
        if (stored && index >= 0 && index < countOutputs() && outputChannel(index)) {
            PluxOpFreezePlayer* player = createFreezePlayer(index, nullptr);
            if (!player || !player->restoreAttributes(*stored)) ok = false;
        }
        tree->release();
        if (!ok) break;
    }
    attributes.rewindList(kFreezePlayersKey);
    if (!ok) {
        clearFreezePlayers();
        return false;
    }
    verifyFreeze();
    return true;
}

// Decides whether a loaded slot can stay frozen and returns the outcome. Players whose output has
// no channel are dropped. If players remain, each file must be found: one missing out of three
// unfreezes the whole slot. If none remain, the freeze of the channels decides.
bool ASynthSlot::verifyFreeze() {
    if (!outputNode) return false;
    FNPath* folder = nullptr;
    double start = 0.;
    double end = 0.;
    askFreezeParams(nullptr, folder, start, end);
    bool kept = false;
    bool missing = false;
    for (int32 i = 0; i < countFreezePlayers(); ++i) {
        PluxOpFreezePlayer* player = getFreezePlayer(i);
        if (!player) continue;
        if (!outputChannel(i)) {
            releaseFreezePlayer(i);
            continue;
        }
        kept = true;
        const bool found = folder ? player->relocateFreezeFile(*folder)
                                  : player->getFreezeFile() && player->getFreezeFile()->isValid();
        if (!found) missing = true;
    }
    if (folder) folder->release();
    if (!kept) {
        // Frozen together with its channels: the instrument is frozen when every output channel
        // is; a partly frozen set is unfrozen as a whole.
        int32 channels = 0;
        int32 frozenChannels = 0;
        for (PLUXChannel* channel : outputChannels) {
            if (!channel) continue;
            ++channels;
            if (channel->isChannelFrozen()) ++frozenChannels;
        }
        // With 4 channels, 4 frozen ones freeze the slot, while 3 lead to unfreezing them all.
        // Without the test for `channels > 0`, a slot with no channels would pass as frozen, since
        // 0 equals 0.
        if (channels > 0 && frozenChannels == channels) {
            applyFrozenState(true, hasSlotFlag(kFlagUnloadAfterLoad), true);
            return true;
        }
        if (frozenChannels > 0)
            for (PLUXChannel* channel : outputChannels)
                if (channel && channel->isChannelFrozen()) channel->setFrozen(false, false, true);
        applyFrozenState(false, false, true);
        return false;
    }
    if (missing) {
        // A lost file does not end the load: it becomes a line in the report under the device's
        // title, and the slot plays live.
        PDevice* device = getSlotDevice();
        String name(device && device->getTitle() ? device->getTitle() : u"");
        name.toWideString();
        String line;
        line.printf(kMissingFreezeFileText, name.text16());
        LimitationReports::addLine(line);
        applyFrozenState(false, false, true);
        return false;
    }
    applyFrozenState(true, hasSlotFlag(kFlagUnloadAfterLoad), true);
    return true;
}
