#include "sequencer/plugins/device/pluxctrlstate.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/host/pluxplaceholder.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

IPluxRefusedStateReporter* refusedStateReporter = nullptr;

// The registered class flag that lets the kind 32 choose i/o mode 0.
constexpr int32 kIoModeClassFlag = 0x2;
constexpr int32 kIoModeKind = 32;
constexpr int32 kInstrumentKinds = 0x28;
// The hex digits of a class id that name a wrapped plug-in (characters 7 to 14).
constexpr int32 kWrappedIdStart = 6;
constexpr int32 kWrappedIdLength = 8;

// Number of entries a stored count may stand for: not below 0, not above the entries the list
// holds, never above the bound.
int32 boundedCount(int64 stored, int32 available) {
    if (stored <= 0) return 0;
    return int32(std::min<int64>({stored, int64(std::max(available, 0)), PluxCtrlState::kMaxStoredEntries}));
}

void hexOf(const FUID& cid, char8 (&text)[33]) {
    cid.toString(text);
    for (char8& c : text) c = char8(std::toupper(static_cast<unsigned char>(c)));
}

// The stream of an entry when it is a memory stream (one reference), else null.
FMemoryStream* streamEntry(FAttributes& tree, const char8* key) {
    return static_cast<FMemoryStream*>(tree.getObject(key, "FMemoryStream"));
}

// A new memory stream with a copy of the bytes of another.
FMemoryStream* copyOf(FMemoryStream& stream) {
    auto* copy = new FMemoryStream(stream);
    copy->rewind();
    return copy;
}

// The entries of a sub-list of speaker arrangements, at most count of them; an entry that is
// not an arrangement's tree counts as an empty arrangement.
CmArray* readArrangements(FAttributes& tree, const char8* key, int32 count) {
    auto* list = new CmArray;
    list->setOwnership(CmContainer::kOwning);
    tree.rewindList(key);
    for (int32 i = 0; i < count; i++) {
        auto* arrangement = new ASpeakerArrangement;
        if (FAttributes* entry = tree.getNextFromSubList(key)) {
            arrangement->restoreAttributes(*entry);
            entry->release();
        }
        list->add(arrangement);
    }
    return list;
}

// Every name of a stored string list, at most kMaxStoredEntries of them.
CmArray* readNames(FAttributes& tree, const char8* key) {
    auto* list = new CmArray;
    list->setOwnership(CmContainer::kOwning);
    const int32 count = boundedCount(tree.getListCount(key), tree.getListCount(key));
    tree.rewindList(key);
    String name;
    for (int32 i = 0; i < count && tree.getNextFromStringList(key, name); i++) list->add(new CmString(name));
    return list;
}

} // namespace

PluxCtrlState::PluxCtrlState(IPluxStateDevice& device, FComponentRegistry* registry)
    : device(device), registry(registry ? registry : &FComponentRegistry::instance()) {}

PluxCtrlState::~PluxCtrlState() {
    // A device that goes while unloaded no longer holds an unloaded instance of its class. The
    // device is being destroyed: only the state's own record of the class is used.
    countUnloaded(false);
    for (FAttributes* tree : {keptUnload, configuration, otherSetting})
        if (tree) tree->release();
    dropRefused();
}

void PluxCtrlState::setRefusedStateReporter(IPluxRefusedStateReporter* reporter) {
    refusedStateReporter = reporter;
}

//------------------------------------------------------------------------------------------------
// Store

bool PluxCtrlState::store(FAttributes& tree) {
    if (device.isUnloadedFlagSet() && keptUnload) {
        keptUnload->addRef();
        tree.setObject(kUnloadAttributes, keptUnload, true);
        return true;
    }
    // A plug-in loaded since then replaces the stored one that could not be loaded.
    if (device.getStateProcessor()) {
        unloadableClass = FUID();
        unloadableName = String();
    }
    const FUID cid = storedClass();
    bool named = true;
    if (cid.isValid()) {
        auto* uid = new CmUID(cid.getTUID());
        named = tree.storeObject(kPluginUID, uid);
        uid->release();
    }
    // Refused bytes are of the plug-in that refused them, never of one loaded since.
    if (hasRefusedState() && refusedClass != cid) dropRefused();
    const bool standIn = !device.getStateClassID().isValid() && unloadableClass.isValid();
    tree.setString(kPluginName,
                   standIn && !unloadableName.isEmpty() ? unloadableName : device.getStateTitle());
    storeBusses(tree);
    storeStreams(tree);
    int32 rect[4] = {0, 0, 0, 0};
    device.getEditorRect(rect);
    tree.setInt(kEditorWidth, rect[2] - rect[0]);
    tree.setInt(kEditorHeight, rect[3] - rect[1]);
    tree.setInt(kActive, device.isStateActive() ? 1 : 0);
    String node = device.getStateNodeName();
    node.toMultiByte();
    tree.setString8(kIDString, node.text8());
    if (device.isSideChainEnabled()) tree.setInt(kSideChainEnable, 1);
    String program;
    if (device.getProgramName(program)) tree.setString(kCaskProgram, program);
    if (configuration) {
        configuration->addRef();
        tree.setObject(kCaskwellConfig, configuration, true);
    }
    const int32 bypass = device.getBypassTargetTag();
    if (bypass >= 0) tree.setInt(kBypassTag, bypass);
    if (otherSetting) {
        tree.setInt(kABSettingsToggle, device.getABToggle() ? 1 : 0);
        otherSetting->addRef();
        tree.setObject(kABSettings, otherSetting, true);
    }
    return named;
}

void PluxCtrlState::storeBusses(FAttributes& tree) {
    PluxAudioComponent* processor = device.getStateProcessor();
    if (!processor) return;
    const char8* countKeys[2] = {kAudioInputCount, kAudioOutputCount};
    const char8* listKeys[2] = {kAudioInputArrangement, kAudioOutputArrangement};
    for (int32 direction = Plux::kInput; direction <= Plux::kOutput; direction++) {
        const int32 count = processor->getBusCount(Plux::kAudio, direction);
        tree.setInt(countKeys[direction], count);
        for (int32 i = 0; i < count; i++) {
            auto* arrangement = new ASpeakerArrangement;
            if (direction == Plux::kInput)
                processor->getInputArrangement(i, *arrangement);
            else
                processor->getOutputArrangement(i, *arrangement);
            tree.storeObjectToSubList(listKeys[direction], arrangement, false);
            arrangement->release();
        }
        if (direction == Plux::kInput && device.hasEngineOperator()) {
            const int32 inputs = std::min(device.countSideChainInputs(), kMaxStoredEntries);
            for (int32 s = 0; s < inputs; s++) {
                int32 busId = 0;
                if (!device.getSideChainBusId(s, busId)) continue;
                char8 key[64];
                std::snprintf(key, sizeof(key), kSidechainBusIdFormat, s);
                tree.setInt(key, busId);
            }
        }
    }
    const char8* eventCountKeys[2] = {kEventInputCount, kEventOutputCount};
    const char8* nameKeys[2] = {kEventInputName, kEventOutputName};
    const char8* channelKeys[2] = {kEventInputChannelCount, kEventOutputChannelCount};
    for (int32 direction = Plux::kInput; direction <= Plux::kOutput; direction++) {
        const int32 count = processor->getBusCount(Plux::kEvent, direction);
        tree.setInt(eventCountKeys[direction], count);
        for (int32 i = 0; i < count; i++) {
            Plux::BusInfo info{};
            if (!processor->getBusInfo(Plux::kEvent, direction, i, info)) continue;
            info.name[Plux::kString128Units - 1] = 0;
            tree.addToStringList(nameKeys[direction], info.name, true);
            tree.addToIntList(channelKeys[direction], info.channelCount);
        }
    }
}

void PluxCtrlState::storeStreams(FAttributes& tree) {
    PluxAudioComponent* processor = device.getStateProcessor();
    // Bytes the plug-in refused are the user's state: they are written again, not its defaults.
    if (refusedComponent) {
        tree.setObject(kAudioComponent, copyOf(*refusedComponent), true);
    } else if (processor) {
        auto* stream = new FMemoryStream;
        if (processor->getState(stream)) {
            stream->rewind();
            tree.setObject(kAudioComponent, stream, true);
        } else {
            stream->release();
        }
    }
    PluxEditController* controller = device.getStateEditController();
    if (refusedController) {
        tree.setObject(kEditController, copyOf(*refusedController), true);
    } else if (controller) {
        auto* stream = new FMemoryStream;
        if (controller->getState(stream)) {
            stream->rewind();
            tree.setObject(kEditController, stream, true);
        } else {
            stream->release();
        }
    }
}

//------------------------------------------------------------------------------------------------
// Restore

bool PluxCtrlState::restore(FAttributes& tree, int32 mode) {
    if (FAttributes* kept = tree.getAttributes(kUnloadAttributes)) {
        kept->addRef();
        restoreUnloaded(*kept);
        kept->release();
        return true;
    }
    // A plug-in state replaces an unloaded one: the device would otherwise keep the unloaded
    // class id without a processor, and the instantiation of that class would answer at once
    // without loading anything.
    if (device.isUnloadedFlagSet() && tree.contains(kPluginUID)) {
        leaveUnloaded();
        device.setUnloadedFlag(false);
        device.releasePlugin();
    }
    device.setUnloadedFlag(false);
    fullRestore(tree, mode);
    return true;
}

void PluxCtrlState::leaveUnloaded() {
    countUnloaded(false);
    if (!keptUnload) return;
    keptUnload->release();
    keptUnload = nullptr;
}

void PluxCtrlState::restoreUnloaded(FAttributes& kept) {
    // The stored ports replace the ones the device has: its plug-in goes with its ports (a
    // release with the unloaded flag clear), and an unloaded state it held goes with its count.
    // Kept, they would stand beside the stored ones as a second set.
    kept.addRef();
    leaveUnloaded();
    device.setUnloadedFlag(false);
    device.releasePlugin();
    device.setUnloadedFlag(true);
    dropRefused();
    keptUnload = &kept;
    kept.rewindLists();
    auto* uid = new CmUID;
    if (kept.restoreObject(kPluginUID, uid)) device.setStateClassID(*uid);
    uid->release();
    String text;
    if (kept.getString(kIDString, text)) device.setStateNodeName(text);
    if (kept.getString(kPluginName, text)) device.setStateTitle(text);
    const bool instrument = kept.getIntValue(kIsInstrument) > 0;

    device.ensureEngineOperator();
    const char8* countKeys[2] = {kEventInputCount, kEventOutputCount};
    const char8* nameKeys[2] = {kEventInputName, kEventOutputName};
    const char8* channelKeys[2] = {kEventInputChannelCount, kEventOutputChannelCount};
    for (int32 direction = Plux::kInput; direction <= Plux::kOutput; direction++) {
        // A port is made per stored name; a stored count above the names makes no more ports.
        const int32 count =
            boundedCount(kept.getIntValue(countKeys[direction]), kept.getListCount(nameKeys[direction]));
        for (int32 i = 0; i < count; i++) {
            String name;
            kept.getNextFromStringList(nameKeys[direction], name);
            int32 channels = kDefaultMidiChannels;
            if (!kept.getNextFromIntList(channelKeys[direction], channels) || channels < 1 ||
                channels > kDefaultMidiChannels)
                channels = kDefaultMidiChannels;
            device.createMidiPort(direction == Plux::kInput, i, channels, instrument, name);
        }
    }
    CmArray* inputs = readArrangements(
        kept, kAudioInputArrangement,
        boundedCount(kept.getIntValue(kAudioInputCount), kept.getListCount(kAudioInputArrangement)));
    CmArray* outputs = readArrangements(
        kept, kAudioOutputArrangement,
        boundedCount(kept.getIntValue(kAudioOutputCount), kept.getListCount(kAudioOutputArrangement)));
    device.setEngineArrangements(inputs, outputs);
    inputs->release();
    outputs->release();
    countUnloaded(true);
}

bool PluxCtrlState::restoreClass(FAttributes& tree, bool& instrument) {
    FAttributes* uidTree = tree.getAttributes(kPluginUID);
    if (!uidTree) return false;
    auto* uid = new CmUID;
    const bool read = uid->restoreAttributes(*uidTree);
    FUID cid(uid->getTUID());
    uid->release();
    // An id that does not read names no class: nothing is instantiated or registered for it.
    if (!read || !cid.isValid()) return false;

    device.markModified();
    device.setStateActive(false, true);
    String idString;
    tree.getString(kIDString, idString);

    FComponentDescription* description = registry->findComponent(cid);
    char8 stored[33];
    hexOf(cid, stored);
    if (!description && std::strncmp(stored, kWrappedPrefix, std::strlen(kWrappedPrefix)) == 0) {
        const int32 count = registry->countComponents(PluxPlugInfoManager::kAudioModuleCategory);
        for (int32 i = 0; i < count; i++) {
            FComponentDescription* candidate =
                registry->getComponent(PluxPlugInfoManager::kAudioModuleCategory, i);
            if (!candidate) continue;
            char8 text[33];
            hexOf(candidate->getClassID(), text);
            if (std::strncmp(text, kWrappedPrefix, std::strlen(kWrappedPrefix)) == 0 &&
                std::strncmp(text + kWrappedIdStart, stored + kWrappedIdStart, kWrappedIdLength) == 0) {
                description = candidate;
                cid = candidate->getClassID();
                break;
            }
        }
    }

    device.setMissingFlag(false);
    const bool alreadyLoaded = device.getStateProcessor() && device.getStateClassID() == cid;
    if (alreadyLoaded || description) {
        const int32 kind = device.getStateKindCode();
        const int32 ioMode =
            description && (description->classFlags & kIoModeClassFlag) && kind == kIoModeKind ? 0 : -1;
        device.instantiateClass(cid, idString, ioMode);
    } else {
        String name;
        tree.getString(kPluginName, name);
        registerMissingPluginClass(name, cid, (device.getStateKindCode() & kInstrumentKinds) != 0, nullptr,
                                   registry);
        if (!idString.isEmpty()) device.setStateNodeName(idString);
        if (device.instantiateMissing(cid)) {
            device.setMissingFlag(true);
            description = registry->findComponent(cid);
        }
    }
    // A stored plug-in that could not be loaded (its module refused to start it) is written
    // again by the next store, so that the project keeps it.
    unloadableClass = device.getStateProcessor() ? FUID() : cid;
    unloadableName = String();
    if (unloadableClass.isValid()) tree.getString(kPluginName, unloadableName);
    if (!device.isMissingFlagSet() && description)
        device.setMissingFlag(PluxPlaceholder::isMissingClass(description));
    instrument = description && description->subCategories.contains(ConstString("Instrument"));
    return true;
}

void PluxCtrlState::restorePlaceholderLayout(FAttributes& tree, bool instrument) {
    PluxAudioComponent* processor = device.getStateProcessor();
    if (!processor || !device.isMissingFlagSet()) return;
    const int32 ins =
        boundedCount(tree.getListCount(kAudioInputArrangement), tree.getListCount(kAudioInputArrangement));
    const int32 outs =
        boundedCount(tree.getListCount(kAudioOutputArrangement), tree.getListCount(kAudioOutputArrangement));
    if (ins + outs > 0) {
        CmArray* inputs = readArrangements(tree, kAudioInputArrangement, ins);
        CmArray* outputs = readArrangements(tree, kAudioOutputArrangement, outs);
        // The placeholder lays out its busses on the first proposal and accepts them on the next.
        if (!processor->setArrangements(inputs, outputs)) processor->setArrangements(inputs, outputs);
        inputs->release();
        outputs->release();
    }
    CmArray* inputNames = readNames(tree, kEventInputName);
    CmArray* outputNames = readNames(tree, kEventOutputName);
    if (inputNames->count() + outputNames->count() > 0) {
        processor->setEventBusNames(inputNames, outputNames);
        const bool needInputs =
            processor->getBusCount(Plux::kEvent, Plux::kInput) > 0 && !device.hasMidiPorts(true);
        const bool needOutputs =
            processor->getBusCount(Plux::kEvent, Plux::kOutput) > 0 && !device.hasMidiPorts(false);
        if (needInputs || needOutputs) {
            String name = device.getStateNodeName();
            for (int32 guard = 0; guard < kMaxStoredEntries && device.isPortNameTaken(name); guard++)
                name.append(u"0");
            device.setStateNodeName(name);
            device.createMidiPortsFromProcessor(instrument);
        }
    }
    inputNames->release();
    outputNames->release();
}

void PluxCtrlState::restoreStreams(FAttributes& tree) {
    PluxAudioComponent* processor = device.getStateProcessor();
    FMemoryStream* component = streamEntry(tree, kAudioComponent);
    if (component && component->getSize() <= 0) {
        component->release();
        component = nullptr;
    }
    // A new stored state replaces what was kept from an earlier refusal.
    if (component || tree.contains(kEditController)) dropRefused();
    if (component) {
        component->rewind();
        if (!processor || !processor->setState(component)) keepRefused(refusedComponent, component);
        device.announceStateChange(kStateRestoredMessage);
    }
    if (PluxEditController* controller = device.getStateEditController()) {
        if (component) {
            component->rewind();
            controller->setComponentState(component);
        }
        FMemoryStream* own = streamEntry(tree, kEditController);
        if (own && own->getSize() > 0) {
            own->rewind();
            if (!controller->setState(own)) keepRefused(refusedController, own);
        }
        if (own) own->release();
        device.refreshParameters();
    } else if (FMemoryStream* own = streamEntry(tree, kEditController)) {
        if (own->getSize() > 0) keepRefused(refusedController, own);
        own->release();
    }
    if (component) component->release();
    if (hasRefusedState()) {
        String name;
        if (!tree.getString(kPluginName, name) || name.isEmpty()) name = device.getStateTitle();
        reportRefused(name);
    }
}

void PluxCtrlState::fullRestore(FAttributes& tree, int32 mode) {
    tree.rewindLists();
    bool instrument = false;
    if (restoreClass(tree, instrument)) restorePlaceholderLayout(tree, instrument);
    restoreStreams(tree);
    device.setSideChainEnabled(false);
    if (mode != kRestoreCopy && mode != kRestoreDrop && mode != kRestorePreset &&
        device.hasEngineOperator()) {
        const int32 inputs = std::min(device.countSideChainInputs(), kMaxStoredEntries);
        for (int32 i = 0; i < inputs; i++) {
            char8 key[64];
            std::snprintf(key, sizeof(key), kSidechainBusIdFormat, i);
            int64 busId = 0;
            // A stored id outside 32 bits names no bus (it would wrap onto another).
            if (tree.getInt(key, busId) && busId >= 0 && busId <= 0x7FFFFFFF)
                device.connectSideChain(i, int32(busId));
        }
    }
    device.setStateActive(tree.getIntValue(kActive) != 0, false);
    if (tree.contains(kEditorWidth) || tree.contains(kEditorHeight)) {
        int32 rect[4] = {0, 0, 0, 0};
        device.getEditorRect(rect);
        int64 width = 0, height = 0;
        if (tree.getInt(kEditorWidth, width))
            rect[2] = int32(rect[0] + std::clamp<int64>(width, 0, INT32_MAX / 2));
        if (tree.getInt(kEditorHeight, height))
            rect[3] = int32(rect[1] + std::clamp<int64>(height, 0, INT32_MAX / 2));
        device.setEditorRect(rect);
    }
    String program;
    if (tree.getString(kCaskProgram, program) && !program.isEmpty()) device.setProgramName(program);
    FAttributes* config = tree.getAttributes(kCaskwellConfig);
    if (config) config->addRef();
    if (configuration) configuration->release();
    configuration = config;
    int64 bypass = 0;
    if (tree.getInt(kBypassTag, bypass)) device.setBypassTag(int32(bypass));
    int64 toggle = 0;
    if (tree.getInt(kABSettingsToggle, toggle)) device.setABToggle(toggle != 0);
    FAttributes* other = tree.getAttributes(kABSettings);
    if (otherSetting) otherSetting->release();
    otherSetting = other ? new FAttributes(*other) : nullptr;
}

//------------------------------------------------------------------------------------------------
// Refused state

void PluxCtrlState::keepRefused(FMemoryStream*& kept, FMemoryStream* stream) {
    if (kept) kept->release();
    kept = copyOf(*stream);
    refusedClass = storedClass();
}

FUID PluxCtrlState::storedClass() {
    const FUID cid = device.getStateClassID();
    return cid.isValid() || device.getStateProcessor() ? cid : unloadableClass;
}

void PluxCtrlState::dropRefused() {
    if (refusedComponent) refusedComponent->release();
    if (refusedController) refusedController->release();
    refusedComponent = refusedController = nullptr;
}

void PluxCtrlState::reportRefused(const String& pluginName) {
    if (refusalReported) return;
    refusalReported = true;
    if (refusedStateReporter) {
        refusedStateReporter->reportRefusedState(pluginName);
        return;
    }
    // Without a reporter of its own the user hears of it through the main loop's notification
    // (an alert once the loop delivers it); headless, nobody is told.
    if (IMainLoop* loop = IMainLoop::instance()) {
        String name(pluginName);
        name.toWideString();
        String text;
        text.printf(kRefusedStateText, name.text16());
        text.toWideString();
        loop->postNotification(text.text16());
    }
}

//------------------------------------------------------------------------------------------------
// Unload and reload

void PluxCtrlState::countUnloaded(bool counted) {
    if (counted == unloadedCounted) return;
    PluxPlugInfoManager* catalogue = PluxPlugInfoManager::instance();
    if (counted) {
        unloadedClass = device.getStateClassID();
        FComponentDescription* description = registry->findComponent(unloadedClass);
        if (!catalogue || !description) return;
        catalogue->addUnloadedInstance(description);
        unloadedCounted = true;
        return;
    }
    unloadedCounted = false;
    if (FComponentDescription* description = registry->findComponent(unloadedClass))
        if (catalogue) catalogue->removeUnloadedInstance(description);
}

bool PluxCtrlState::unload() {
    // Unloaded already: the kept tree is the state (storing again would put it into itself).
    if (device.isUnloadedFlagSet() && keptUnload) return true;
    if (!keptUnload) keptUnload = new FAttributes;
    keptUnload->removeAll();
    // A kept state that does not name the plug-in could never bring it back: it stays loaded.
    if (!store(*keptUnload) || !keptUnload->convertObjectsForArchive()) {
        keptUnload->removeAll();
        return false;
    }
    keptUnload->setInt(kIsInstrument, (device.getStateKindCode() & kInstrumentKinds) ? 1 : 0);
    device.setUnloadedFlag(true);
    countUnloaded(true);
    device.releasePlugin();
    return true;
}

bool PluxCtrlState::reload() {
    if (device.isUnloadedFlagSet() && keptUnload) {
        FAttributes* kept = keptUnload;
        keptUnload = nullptr;
        device.releasePlugin();
        kept->rewindLists();
        dropRefused();
        fullRestore(*kept, kRestoreLoad);
        if (!device.getStateProcessor()) {
            // Nothing came back: the device stays unloaded and the kept state is not lost.
            device.releasePlugin();
            auto* uid = new CmUID;
            if (kept->restoreObject(kPluginUID, uid)) device.setStateClassID(*uid);
            uid->release();
            device.setUnloadedFlag(true);
            keptUnload = kept;
            return false;
        }
        kept->release();
        // The count is of the kept class, recorded when it was counted.
        countUnloaded(false);
        device.bindMidiInputs();
    }
    device.setUnloadedFlag(false);
    return device.getStateProcessor() != nullptr;
}

//------------------------------------------------------------------------------------------------
// Processor state and A/B

bool PluxCtrlState::setProcessorState(FMemoryStream& stream) {
    PluxAudioComponent* processor = device.getStateProcessor();
    if (!processor) return false;
    stream.rewind();
    if (!processor->setState(&stream)) return false;
    if (refusedComponent) refusedComponent->release();
    refusedComponent = nullptr;
    if (PluxEditController* controller = device.getStateEditController()) {
        stream.rewind();
        controller->setComponentState(&stream);
        device.refreshParameters();
    }
    return true;
}

bool PluxCtrlState::getProcessorState(FMemoryStream& stream) {
    PluxAudioComponent* processor = device.getStateProcessor();
    return processor && processor->getState(&stream);
}

bool PluxCtrlState::exchangeAB() {
    PluxAudioComponent* processor = device.getStateProcessor();
    PluxEditController* controller = device.getStateEditController();
    IPluxEditController* controllerInterface = controller ? controller->getController() : nullptr;
    const FUID cid = device.getStateClassID();
    auto* current = new FMemoryStream;
    // The other setting stays when the current one cannot be written. While the plug-in runs on
    // its defaults because it refused the stored bytes, those bytes are the current setting.
    const bool written =
        processor && processor->getComponent() &&
        (refusedComponent ? saveRefusedPreset(*current, controllerInterface)
                          : Plux::PresetArchive::savePreset(current, cid.getTUID(), processor->getComponent(),
                                                            controllerInterface));
    if (!written) {
        current->release();
        return false;
    }
    String currentProgram;
    device.getProgramName(currentProgram);
    if (otherSetting) {
        FMemoryStream* preset = streamEntry(*otherSetting, kPreset);
        bool loaded = false;
        if (preset) {
            preset->rewind();
            loaded = Plux::PresetArchive::loadPreset(preset, cid.getTUID(), processor->getComponent(),
                                                     controllerInterface);
            preset->release();
        }
        // A setting the plug-in cannot load stays the other one; the current one is kept too.
        if (!loaded) {
            current->release();
            return false;
        }
        // The plug-in took the other setting: that is its state now, and the refused bytes
        // live on as the other setting.
        dropRefused();
        device.refreshParameters();
        String program;
        if (otherSetting->getString(kCaskProgram, program) && !program.isEmpty())
            device.setProgramName(program);
    }
    auto* next = new FAttributes;
    current->rewind();
    next->setObject(kPreset, current, true);
    if (!currentProgram.isEmpty()) next->setString(kCaskProgram, currentProgram);
    next->convertObjectsForArchive();
    if (otherSetting) otherSetting->release();
    otherSetting = next;
    return true;
}

bool PluxCtrlState::saveRefusedPreset(FMemoryStream& stream, IPluxEditController* controller) {
    const int64 componentBytes = refusedComponent->getSize();
    const int64 controllerBytes = refusedController ? refusedController->getSize() : 0;
    if (componentBytes > INT32_MAX || controllerBytes > INT32_MAX) return false;
    Plux::PresetArchive archive(&stream);
    archive.setClassId(device.getStateClassID().getTUID());
    if (!archive.writeHeader() || !archive.writeChunk(refusedComponent->getData(), int32(componentBytes),
                                                      Plux::PresetArchive::kComponentState))
        return false;
    if (refusedController) {
        if (!archive.writeChunk(refusedController->getData(), int32(controllerBytes),
                                Plux::PresetArchive::kControllerState))
            return false;
    } else if (controller && !archive.storeControllerState(controller)) {
        return false;
    }
    return archive.writeChunkList();
}

bool PluxCtrlState::copyAB() {
    FAttributes* previous = otherSetting;
    otherSetting = nullptr;
    if (!exchangeAB()) {
        otherSetting = previous;
        return false;
    }
    if (previous) previous->release();
    return true;
}
