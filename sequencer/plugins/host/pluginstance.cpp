#include "sequencer/plugins/host/pluginstance.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/ipluginfactory.h"

CMOBJECT_REGISTER(PlugInstance, CmObject, 0)

PlugInstance::PlugInstance(FUnknown* object, FComponentDescription* description)
    : classDescription(description), plugObject(object), shared(std::make_shared<Shared>()) {
    if (plugObject) plugObject->addRef();
    if (classDescription) classDescription->addRef();
}

PlugInstance::PlugInstance(const PlugInstance& other)
    : CmObject(other), classDescription(other.classDescription), plugObject(other.plugObject),
      shared(other.shared) {
    if (plugObject) plugObject->addRef();
    if (classDescription) classDescription->addRef();
}

PlugInstance::~PlugInstance() {
    if (plugObject && shared.use_count() == 1) {
        IPluginBase* base = nullptr;
        if (plugObject->queryInterface(IPluginBase::iid, reinterpret_cast<void**>(&base)) == kResultOk &&
            base) {
            base->terminate();
            base->release();
        }
    }
    if (plugObject) plugObject->release();
    if (classDescription) classDescription->release();
}

bool PlugInstance::isValid() const {
    return plugObject && classDescription;
}

bool PlugInstance::initialize() {
    if (!isValid()) return false;
    if (shared->initialized) return true;
    bool accepted = true;
    IPluginBase* base = nullptr;
    if (plugObject->queryInterface(IPluginBase::iid, reinterpret_cast<void**>(&base)) == kResultOk && base) {
        accepted = base->initialize(static_cast<FUnknown*>(&FHostContext::instance())) == kResultOk;
        base->release();
    }
    shared->initialized = accepted;
    return accepted;
}

const FUID& PlugInstance::getClassID() const {
    static const FUID empty;
    return classDescription ? classDescription->getClassID() : empty;
}

const String& PlugInstance::getName() const {
    static const String empty;
    return classDescription ? classDescription->getName() : empty;
}

bool PlugInstance::getNameString(String& out) const {
    if (!classDescription) {
        out = u"";
        return false;
    }
    out = classDescription->getName();
    return true;
}
