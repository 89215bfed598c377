// Makes the manager creatable through the component registry: category "Halyx" (compared
// exactly), name "Device Manager" (compared ignoring case). Done by static initialisation,
// which is why the halyx library is linked whole, and again on demand.
#include "components/halyx/manager/halyxregistration.h"
#include "components/halyx/manager/halyxmanager.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"

namespace halyx {

namespace {

FUnknown* createManager(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new HalyxManager);
}

struct Registration {
    Registration() { registerDeviceManager(); }
} registration;

} // namespace

void registerDeviceManager() {
    FComponentRegistry& registry = FComponentRegistry::instance();
    if (registry.findComponent(kComponentCategory, ConstString(kComponentName))) return;
    // {3E537319-2002-407B-A784-7CB07242B3B6}
    const FUID classId(0x3E537319, 0x2002407B, 0xA7847CB0, 0x7242B3B6);
    registry.registerCompiledIn(kComponentCategory, kComponentName, FComponentDescription::kOneInstance,
                                &createManager, &classId);
}

} // namespace halyx
