#include "sequencer/ui/presets/window/upluginpresetcontroller.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/standard/uplugincontroller.h"

namespace {

// Components' "Preset" objects come from here once the window side is loaded.
struct PluginPresetControllerInstaller {
    PluginPresetControllerInstaller() {
        UPluginController::setPresetControllerMaker(&UPluginPresetController::make);
    }
} pluginPresetControllerInstaller;

} // namespace

FController* UPluginPresetController::make(const char8* listName, UPluginController& provider) {
    FPresetPool* pool = FPresetPool::instance();
    if (!pool || !listName || !provider.getComponent()) return nullptr;
    FPresetList* list = pool->getPresetList(String(listName).text16(), FPresetList::kPoolFile);
    if (!list) return nullptr;
    return new UPluginPresetController(list, provider.getComponent());
}

UPluginPresetController::UPluginPresetController(FPresetList* list, IPlugComponentController* component)
    : data(new UPluginController(component)) {
    takeValue(new UPresetListValue(data, list, this, 0));
}

UPluginPresetController::~UPluginPresetController() {
    if (UPresetListValue* presetValue = getValue()) presetValue->detachTarget();
    data->release();
}

CmObject* UPluginPresetController::getPresetData(FObject*) {
    return data->getPresetData(nullptr);
}

bool UPluginPresetController::setPresetData(FObject*, CmObject* object) {
    return data->setPresetData(nullptr, object);
}
