#include "sequencer/plugins/slots/pluxinsertdevices.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/ui/values/uvalue.h"

namespace {

constexpr uint64 kMonoMask = 0x80000;
constexpr uint64 kStereoMask = 3;
// The restore mode of settings copied between slots.
constexpr int32 kDroppedStateMode = 2;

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
    static PluxInsertDevices devices;
    IInsertDevices::install(&devices);
    return devices;
}

bool PluxInsertDevices::instantiateMade(PDevice* made, FComponentRegistry& registry, int32 ioMode) {
    PluxCtrlInternalEffect* device = asControllerDevice(made);
    if (!device) return false;
    if (&registry != &FComponentRegistry::instance()) device->setComponentRegistry(&registry);
    return device->instantiateExistingProcessor(ioMode);
}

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

void PluxInsertDevices::refreshChannelState(PDevice* device, int32 channels) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    PluxAudioComponent* holder = plugin ? plugin->getProcessor() : nullptr;
    PluxOpEffect* effect = plugin ? plugin->getEngineOperator() : nullptr;
    if (!holder || !effect || channels <= 0) return;
    ASpeakerArrangement wanted = ASpeakerArrangement::ofChannels(channels);
    // The plug-in side names mono and stereo by their speaker masks.
    if (channels == 1) wanted.setPlugSpeakerMask(kMonoMask);
    if (channels == 2) wanted.setPlugSpeakerMask(kStereoMask);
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
    return plugin && plugin->isMissing();
}

bool PluxInsertDevices::releaseInstance(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    return plugin && plugin->unload();
}

bool PluxInsertDevices::restoreInstance(PDevice* device) {
    PluxCtrlInternalEffect* plugin = asControllerDevice(device);
    return plugin && plugin->reload();
}
