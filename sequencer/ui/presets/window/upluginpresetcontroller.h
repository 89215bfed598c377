// `UPluginPresetController`: the preset controller of a component that drives a skin-built view
// through `UPluginController` (its "Preset" object). Its value works in the target form over the
// pool list named by the component's class id (kind 0, no folder): a stored preset is the
// component's state as an attribute set (`UPluginController::getPresetData`), and a selected one
// is handed back to the component (`setPresetData`).
//
// The controller reaches the component through a plug-in controller of its own (one reference
// on the component), so it may outlive the controller that made it; when it goes, its value
// (which views may still hold) asks the component nothing more. Loading the window side installs
// `make` as the plug-in controllers' preset controller maker. Made by code only. Main thread.
#pragma once

#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetcontroller.h"

class FPresetList;
class IPlugComponentController;
class UPluginController;

class UPluginPresetController : public UPresetController, public IPresetDataProvider {
public:
    FOBJECT_TYPE(UPluginPresetController, UPresetController)

    // The maker `UPluginController` calls: a controller over the pool list listName for the
    // provider's component, with one reference for the caller; null without a pool.
    static FController* make(const char8* listName, UPluginController& provider);

    // Over list (a pool list, not held) for component (a reference of its own).
    UPluginPresetController(FPresetList* list, IPlugComponentController* component);
    UPluginPresetController(const UPluginPresetController&) = delete;
    UPluginPresetController& operator=(const UPluginPresetController&) = delete;
    ~UPluginPresetController() override;

    // A clone would share a provider it does not own: the copy is a plain preset controller on
    // the same value.
    CmObject* clone() const override { return new UPresetController(*this); }

    // The component's state as a new attribute set, or null.
    CmObject* getPresetData(FObject* target) override;
    // True when the component took the attribute set.
    bool setPresetData(FObject* target, CmObject* object) override;

private:
    UPluginController* data = nullptr;
};
