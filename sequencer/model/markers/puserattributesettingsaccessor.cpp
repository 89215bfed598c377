/*
 * Hands out a project's marker attribute table to callers that hold only a model object and a key.
 * The class factory makes the accessor through the registered function, and `getSettings` then
 * leads from model to root to table.
 */
#include "sequencer/model/markers/puserattributesettingsaccessor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/project/mroot.h"

#include <cstring>

namespace {

FUnknown* newUserAttributeSettingsAccessor() {
    return static_cast<IUserAttributeSettingsAccessor*>(new PUserAttributeSettingsAccessor);
}

// Registered by class id only.
MetaClass userAttributeSettingsAccessorById(nullptr, &newUserAttributeSettingsAccessor,
                                            &IUserAttributeSettingsAccessor::iid, nullptr);

} // namespace

tresult PUserAttributeSettingsAccessor::queryInterface(const TUID& id, void** obj) {
    if (id == IUserAttributeSettingsAccessor::iid) {
        addRef();
        *obj = static_cast<IUserAttributeSettingsAccessor*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

FUnknown* PUserAttributeSettingsAccessor::getSettings(FUnknown* model, const char8* key) {
    if (!key || std::strcmp(key, kMarkerKey) != 0) return nullptr;
    MRoot* root = castToMRoot(model);
    // A model that is no project root gives a null root, for which `forRoot` answers null too.
    PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(root);
    if (!settings) return nullptr;
    // `forRoot` adds no reference, so the caller's own is added here.
    settings->addRef();
    return static_cast<IMarkerAttributeTable*>(settings);
}
