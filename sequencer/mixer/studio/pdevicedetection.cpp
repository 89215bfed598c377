// Device detection: the studio runs the detector components of the loaded modules.
#include "sequencer/mixer/studio/pdevicedetection.h"

#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/ipluginfactory.h"
#include "sequencer/mixer/studio/pstudio.h"

#include <cstring>

namespace {

// The interface of an object, with a reference for the caller, or null.
template <class Interface> Interface* queryOf(FUnknown* object) {
    void* part = nullptr;
    if (object->queryInterface(Interface::iid, &part) != kResultOk) return nullptr;
    return static_cast<Interface*>(part);
}

bool matches(PDeviceDetectorInfo& info, const char8* name, const char8* subtype) {
    // The record comes from outside code: its texts are cut to their arrays.
    info.name[PDeviceDetectorInfo::kTextSize - 1] = 0;
    info.subtype[PDeviceDetectorInfo::kTextSize - 1] = 0;
    if (std::strcmp(info.name, name) != 0) return false;
    return !subtype || std::strcmp(info.subtype, subtype) == 0;
}

void runDetector(FUnknown* instance, const char8* name, const char8* subtype) {
    IPluginBase* base = queryOf<IPluginBase>(instance);
    IDeviceDetector* detector = queryOf<IDeviceDetector>(instance);
    if (base && detector && base->initialize(&FHostContext::instance()) == kResultOk) {
        PDeviceDetectorInfo info{};
        if (detector->getInfo(&info) == kResultOk && matches(info, name, subtype)) detector->detect();
        base->terminate();
    }
    if (detector) detector->release();
    if (base) base->release();
}

} // namespace

void PStudio::detectDevices(const char8* name, const char8* subtype) {
    if (!name) return;
    FComponentRegistry& registry = FComponentRegistry::instance();
    const int32 count = registry.countComponents(kDeviceDetectionCategory);
    for (int32 i = 0; i < count; i++) {
        FUnknown* instance = registry.createInstance(nullptr, kDeviceDetectionCategory, i);
        if (!instance) continue;
        runDetector(instance, name, subtype);
        instance->release();
    }
}
