// Registers the program's processing components in the component registry: each processor under
// its class id in "Audio Module Class", each controller part under its own in "Component
// Controller Class", both as compiled-in classes the registry hands out in its instance holder.
#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/processors/components/compressorcomponent.h"
#include "sequencer/mixer/processors/components/eqcomponent.h"
#include "sequencer/mixer/processors/components/inputfiltercomponent.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"

namespace ProcessorComponents {

namespace {

// The registry's instance holder around a new object (the holder keeps the only reference).
FUnknown* componentInHolder(FUnknown* object) {
    auto* holder = new CmDelegatingUnknown(object, nullptr);
    object->release();
    return static_cast<FObject*>(holder);
}

template <class Made, class Interface> FUnknown* createComponentPart(FObject*, FComponentDescription*) {
    return componentInHolder(static_cast<Interface*>(new Made));
}

struct ComponentClassEntry {
    const TUID* cid;
    const char8* category;
    const char8* name;
    ComponentCreateFunction create;
};

const ComponentClassEntry kClassEntries[] = {
    {&kInputFilterClass, PluxPlugInfoManager::kAudioModuleCategory, kInputFilterName,
     &createComponentPart<InputFilterProcessor, IPluxComponent>},
    {&kInputFilterControllerClass, PluxPlugInfoManager::kControllerCategory, kInputFilterName,
     &createComponentPart<InputFilterController, IPluxEditController>},
    {&kCompressorClass, PluxPlugInfoManager::kAudioModuleCategory, kCompressorName,
     &createComponentPart<CompressorProcessor, IPluxComponent>},
    {&kCompressorControllerClass, PluxPlugInfoManager::kControllerCategory, kCompressorName,
     &createComponentPart<CompressorController, IPluxEditController>},
    {&kEqClass, PluxPlugInfoManager::kAudioModuleCategory, kEqName,
     &createComponentPart<EqProcessor, IPluxComponent>},
    {&kEqControllerClass, PluxPlugInfoManager::kControllerCategory, kEqName,
     &createComponentPart<EqController, IPluxEditController>},
};

bool registerInProcessRegistry() {
    return registerComponents(nullptr);
}

const OneTimeProcedure registration(true, &registerInProcessRegistry, kProcedureName, 50);

} // namespace

bool registerComponents(FComponentRegistry* registry) {
    FComponentRegistry& components = registry ? *registry : FComponentRegistry::instance();
    for (const ComponentClassEntry& entry : kClassEntries) {
        const FUID cid(*entry.cid);
        if (components.findComponent(cid)) continue;
        components.registerCompiledIn(entry.category, entry.name, FComponentDescription::kManyInstances,
                                      entry.create, &cid);
    }
    return true;
}

} // namespace ProcessorComponents
