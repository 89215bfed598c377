/*
 * Answers the insert slots' requests by turning the generic device they pass into a plug-in
 * controller device and forwarding to it, its processor or its engine operator. The host object
 * keeps no state of its own, so each call looks the processor or operator up again and copes with
 * a missing one. The two methods that lay out the operator's busses ask the processor first and
 * then copy its arrangements over, so that both sides agree. A dropped preset is loaded only after
 * its class has matched the device's.
 */
#include "sequencer/plugins/slots/pluxinsertdevices.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxplaceholder.h"
#include "sequencer/plugins/host/pluxpresetmedium.h"
#include "sequencer/ui/values/uvalue.h"

namespace {

constexpr uint64 kMonoMask = 0x80000;
constexpr uint64 kStereoMask = 3;
// The restore mode of settings copied between slots.
constexpr int32 kDroppedStateMode = 2;

// Null and devices of another type both come back as null, so callers need one check for either;
// the static cast relies on the type test before it.
PluxCtrlInternalEffect* asControllerDevice(PDevice* device) {
    return device && device->isTypeOf("PluxCtrlInternalEffect", true)
               ? static_cast<PluxCtrlInternalEffect*>(device)
               : nullptr;
}

bool installInsertDevices() {
    PluxInsertDevices::install();
    return true;
}

const OneTimeProcedure insertDevicesProcedure(true, &installInsertDevices,
                                              PluxInsertDevices::kRegistrationProcedure, 50);

} // namespace

PluxInsertDevices& PluxInsertDevices::install() {
    // Built on the first call and kept until the process ends, so the pointer given to the slots
    // stays valid; a repeated call installs the same object again.
    static PluxInsertDevices devices;
    IInsertDevices::install(&devices);
    return devices;
}

bool PluxInsertDevices::instantiateMade(PDevice* made, FComponentRegistry& registry, int32 ioMode) {
    PluxCtrlInternalEffect* device = asControllerDevice(made);
    if (!device) return false;
    // The registry is handed over before the processor is instantiated, and only when it differs
    // from the process-wide one.
    if (&registry != &FComponentRegistry::instance()) device->setComponentRegistry(&registry);
    return device->instantiateExistingProcessor(ioMode);
}

// An unknown class id ends the call before any device is made. On success the caller receives the
// reference that new created; when instantiation fails, that reference is released here and the
// answer is null.
PDevice* PluxInsertDevices::createForClass(FComponentRegistry& registry, const FUID& classId, int32 ioMode) {
    FComponentDescription* description = registry.findComponent(classId);
    if (!description) return nullptr;
    auto* device = new PluxCtrlInternalEffect;
    device->setComponentRegistry(&registry);
    if (!device->instantiate(description, nullptr, nullptr, ioMode)) {
        device->release();
        return nullptr;
    }
    return device;
}

// Asks the plug-in for the same layout on both sides, then sets the operator to the outcome. With
// 2 channels and an accepted request, input and output both become stereo; if the plug-in refuses,
// the layouts it reports for bus 0 are used instead. Without a processor, an operator or a
// positive channel count nothing changes.
void PluxInsertDevices::refreshChannelState(PDevice* device, int32 channels) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    PluxAudioComponent* holder = plugin ? plugin->getProcessor() : nullptr;
    PluxOpEffect* effect = plugin ? plugin->getEngineOperator() : nullptr;
    if (!holder || !effect || channels <= 0) return;
    ASpeakerArrangement wanted = ASpeakerArrangement::ofChannels(channels);
    // The plug-in side names mono and stereo by their speaker masks.
    if (channels == 1) wanted.setPlugSpeakerMask(kMonoMask);
    if (channels == 2) wanted.setPlugSpeakerMask(kStereoMask);
    // One list serves as inputs and outputs, so a single bus per side is requested. It is set to
    // own the heap copy, which leaves the list's release as the only cleanup.
    auto* list = new CmArray;
    list->setOwnership(CmContainer::kOwning);
    list->add(new ASpeakerArrangement(wanted));
    const bool taken = holder->setArrangements(list, list);
    list->release();
    holder->activateBus(Plux::kAudio, Plux::kInput, 0, true);
    holder->activateBus(Plux::kAudio, Plux::kOutput, 0, true);
    ASpeakerArrangement input = wanted;
    ASpeakerArrangement output = wanted;
    if (!taken) {
        holder->getInputArrangement(0, input);
        holder->getOutputArrangement(0, output);
    }
    effect->setInputArrangement(0, input);
    effect->setOutputArrangement(0, output);
}

void PluxInsertDevices::setChannelContext(PDevice* /*device*/, int32 /*code*/, bool /*postFader*/) {}

bool PluxInsertDevices::getClassId(PDevice* device, FUID& classId) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    // classId is written only on success, so the caller's earlier value survives a false answer.
    if (!plugin || !plugin->getClassID().isValid()) return false;
    classId = plugin->getClassID();
    return true;
}

bool PluxInsertDevices::applyDroppedState(PDevice* device, FAttributes& attributes) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    if (!plugin || !plugin->restoreWithMode(attributes, kDroppedStateMode)) return false;
    if (UValue* sideChain = plugin->getSideChainValue()) sideChain->notifyChanged(UValue::kChanged);
    return true;
}

bool PluxInsertDevices::holdsInstance(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    // A controller device without a processor answers false: the type alone does not mean that the
    // plug-in is instantiated.
    return plugin && plugin->getProcessor() != nullptr;
}

PluxOperator* PluxInsertDevices::getEngineOperator(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    return plugin ? plugin->getEngineOperator() : nullptr;
}

bool PluxInsertDevices::loadDefaultPreset(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    return plugin && plugin->loadDefaultPreset();
}

bool PluxInsertDevices::isMissing(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    if (!plugin) return false;
    // The device's own answer comes first; the class description is looked at only when the device
    // does not report itself missing and has a processor.
    if (plugin->isMissing()) return true;
    // A placeholder class loaded by its id (the older binary slot form) is missing too.
    PluxAudioComponent* holder = plugin->getProcessor();
    return holder && PluxPlaceholder::isMissingClass(holder->getClassDescription());
}

bool PluxInsertDevices::releaseInstance(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    return plugin && plugin->unload();
}

bool PluxInsertDevices::restoreInstance(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    return plugin && plugin->reload();
}

bool PluxInsertDevices::restoreDevice(PDevice* device, FAttributes& tree, int32 mode) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    return plugin && plugin->restoreWithMode(tree, mode);
}

void PluxInsertDevices::prepareDevice(PDevice* device, FComponentRegistry& registry, int32 kind) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    if (!plugin) return;
    // A loaded device keeps the registry it already has; the kind code is set in either case.
    if (&registry != &FComponentRegistry::instance() && !plugin->isLoaded())
        plugin->setComponentRegistry(&registry);
    plugin->setKindCode(kind);
}

bool PluxInsertDevices::getBusArrangement(PDevice* device, bool output, ASpeakerArrangement& out) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    PluxAudioComponent* holder = plugin ? plugin->getProcessor() : nullptr;
    if (!holder) return false;
    return output ? holder->getOutputArrangement(0, out) : holder->getInputArrangement(0, out);
}

bool PluxInsertDevices::parsePluginId(const ConstString& idString, FUID& classId, String& name) {
    return PluxPlugInfoManager::idStringToPluginUID(idString, classId, name);
}

bool PluxInsertDevices::registerMissingClass(FComponentRegistry& registry, const FUID& classId,
                                             const String& name, bool instrument) {
    if (!classId.isValid()) return false;
    registerMissingPluginClass(name, classId, instrument, PluxPlaceholder::kOlderSdkVersion, &registry);
    // Success is judged by looking the class up afterwards, so the answer is also true when the id
    // was in the registry before this call.
    return registry.findComponent(classId) != nullptr;
}

bool PluxInsertDevices::restoreProcessorState(PDevice* device, FMemoryStream& bytes, int32 program) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    if (!plugin) return false;
    // The processor takes the bytes, the edit controller learns them as the processor's state and
    // the device's values are read again, so that no stale value goes back to the processor.
    if (!plugin->getPluginState().setProcessorState(bytes)) return false;
    if (program > 0) {
        // The stream is rewound so that the second pass reads the same bytes from their start,
        // this time with the program number. Program 0 and negative numbers skip this pass.
        bytes.seek(0, FStreamer::kSeekSet);
        plugin->setProcessorStateFromStream(&bytes, program);
    }
    return true;
}

bool PluxInsertDevices::setSlotTitle(PDevice* device, const String& title) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    if (!plugin) return false;
    // The editor windows and the MIDI ports take the slot's title.
    plugin->updateSlotTitle(title);
    return true;
}

// ---- instrument slots ----

bool PluxInsertDevices::getOutputBusName(PDevice* device, int32 index, String& name) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    return plugin && plugin->getAudioBusName(true, index, name);
}

bool PluxInsertDevices::activateOutputBus(PDevice* device, int32 index, bool on) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    PluxAudioComponent* holder = plugin ? plugin->getProcessor() : nullptr;
    return holder && holder->activateBus(Plux::kAudio, Plux::kOutput, index, on);
}

// Brings the operator's busses in line with the plug-in's, for all inputs and outputs and not just
// the main pair. The counts are set first because the arrangements are then stored by bus index;
// the ring size and the connect mark come last, so that they work on the final set of busses.
bool PluxInsertDevices::prepareInstrumentOperator(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    PluxAudioComponent* holder = plugin ? plugin->getProcessor() : nullptr;
    PluxOpEffect* effect = plugin ? plugin->getEngineOperator() : nullptr;
    if (!holder || !effect) return false;
    const int32 inputs = holder->getBusCount(Plux::kAudio, Plux::kInput);
    const int32 outputs = holder->getBusCount(Plux::kAudio, Plux::kOutput);
    // A negative count becomes 0 for the operator, and the loops below do not run for it.
    effect->setInputBusCount(inputs < 0 ? 0 : inputs);
    effect->setOutputBusCount(outputs < 0 ? 0 : outputs);
    ASpeakerArrangement arrangement;
    // A bus whose arrangement cannot be read is skipped. With 1 input and 3 outputs, up to four
    // arrangements are copied.
    for (int32 i = 0; i < inputs; ++i)
        if (holder->getInputArrangement(i, arrangement)) effect->setInputArrangement(i, arrangement);
    for (int32 i = 0; i < outputs; ++i)
        if (holder->getOutputArrangement(i, arrangement)) effect->setOutputArrangement(i, arrangement);
    // New busses free the operator's tables: made again for its ring, wired again by its unit.
    effect->setRingSize(effect->getRingSize());
    if (PluxProcessUnit* unit = effect->getProcessUnit()) unit->markConnectPending();
    return true;
}

bool PluxInsertDevices::isAudioConnected(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    // Null or a device of another type answers true here, while the other yes-or-no questions
    // about a device answer false for it.
    return !plugin || plugin->isAudioConnected();
}

UValue* PluxInsertDevices::makeEffectTypeValue(int32 menuKind, FComponentRegistry* registry) {
    // The caller receives the new value with its first reference. Every menu kind other than
    // kInstrumentMenu gives the effects.
    auto* value = new PluxEffectTypeValue;
    value->setKind(menuKind == kInstrumentMenu ? PluxEffectTypeValue::kInstruments
                                               : PluxEffectTypeValue::kEffects);
    value->setRegistry(registry);
    return value;
}

bool PluxInsertDevices::getPresetClassId(CmObject* medium, FUID& classId) {
    if (!medium || !medium->isTypeOf("PluxPresetMedium", true)) return false;
    auto* preset = static_cast<PluxPresetMedium*>(medium);
    // A medium that was not read successfully, or that names no valid class, leaves classId
    // untouched.
    if (!preset->isReadOk() || !preset->getClassID().isValid()) return false;
    classId = preset->getClassID();
    return true;
}

bool PluxInsertDevices::loadDroppedPreset(PDevice* device, CmObject* medium) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    FUID presetClass;
    FUID deviceClass;
    // getPresetClassId also proves the medium's type, which the cast below needs, so it must stay
    // ahead of that cast. Both ids are filled by the time they are compared, because a failed
    // lookup ends the condition first.
    if (!plugin || !getPresetClassId(medium, presetClass) || !getClassId(device, deviceClass) ||
        !(presetClass == deviceClass))
        return false;
    FNPath* path = static_cast<PluxPresetMedium*>(medium)->getPath();
    return path && plugin->loadPresetFile(path);
}
