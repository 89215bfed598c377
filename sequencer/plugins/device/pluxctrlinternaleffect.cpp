#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxcomponenthandler.h"
#include "sequencer/plugins/host/plx3connectionproxy.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(PluxCtrlInternalEffect, PluxCtrlEffect, 0)

namespace {

// The registry's creator for plug-in objects: a new device over a new processor holder. The
// registry keeps (and later releases) the holder it hands in; the processor holder adds a
// reference of its own.
FUnknown* createDeviceForPlugin(CmDelegatingUnknown* holder, FComponentDescription* description, FObject*) {
    if (!holder) return nullptr;
    auto* processor = new PluxAudioComponent(static_cast<FObject*>(holder), description);
    return static_cast<FObject*>(new PluxCtrlInternalEffect(processor));
}

bool registerControllerDevice() {
    FComponentRegistry::addCategoryWrapper(PluxCtrlInternalEffect::kPluginCategory, &createDeviceForPlugin);
    if (GCommandManager* commands = GCommandManager::instance()) {
        commands->registerCommand(PluxCtrlInternalEffect::kEditCategory,
                                  PluxCtrlInternalEffect::kToggleABCommand);
        commands->registerCommand(PluxCtrlInternalEffect::kEditCategory,
                                  PluxCtrlInternalEffect::kCopyABCommand);
        commands->registerCommand(PluxCtrlInternalEffect::kEditCategory,
                                  PluxCtrlInternalEffect::kResetCommand);
    }
    return true;
}

const OneTimeProcedure controllerDeviceProcedure(true, &registerControllerDevice,
                                                 PluxCtrlInternalEffect::kRegistrationProcedure, 50);

} // namespace

PluxCtrlInternalEffect::PluxCtrlInternalEffect() {
    setStateFlag(kStateNoMidiChanges, true);
}

PluxCtrlInternalEffect::PluxCtrlInternalEffect(PluxAudioComponent* processor) : PluxCtrlInternalEffect() {
    this->processor = processor;
}

PluxCtrlInternalEffect::PluxCtrlInternalEffect(const PluxCtrlInternalEffect& other)
    : PluxCtrlEffect(other), valueContainer(other.valueContainer), lastActivityTick(other.lastActivityTick),
      editorLeft(other.editorLeft), editorTop(other.editorTop), editorRight(other.editorRight),
      editorBottom(other.editorBottom), lastMixerStamp(other.lastMixerStamp), bypassTag(other.bypassTag),
      undoMode(other.undoMode), ioMode(other.ioMode) {
    setStateFlag(kStateNoMidiChanges, true);
    if (other.processor) processor = static_cast<PluxAudioComponent*>(other.processor->clone());
}

PluxCtrlInternalEffect::~PluxCtrlInternalEffect() {
    if (processor) processor->release();
    processor = nullptr;
}
