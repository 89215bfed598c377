/*
 * Keeps a plug-in object alive, initialises it with the host context and terminates it once.
 * Clones share a heap-allocated holder count, and only the holder that brings it to zero calls
 * `terminate`; references to the object and description are counted separately for each holder.
 */
#include "sequencer/plugins/host/pluginstance.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/ipluginfactory.h"

CMOBJECT_REGISTER(PlugInstance, CmObject, 0)

PlugInstance::PlugInstance(FUnknown* plugObject, FComponentDescription* classDescription)
    : classDescription(classDescription), plugObject(plugObject), holders(new Holders) {
    if (plugObject) plugObject->addRef();
    if (classDescription) classDescription->addRef();
}

PlugInstance::PlugInstance(const PlugInstance& other)
    : CmObject(other), classDescription(other.classDescription), plugObject(other.plugObject),
      holders(other.holders), initialized(other.initialized) {
    // Relaxed order is enough for the increment, since `other` is itself a holder and keeps the
    // count above zero.
    holders->count.fetch_add(1, std::memory_order_relaxed);
    if (plugObject) plugObject->addRef();
    if (classDescription) classDescription->addRef();
}

PlugInstance::~PlugInstance() {
    // `fetch_sub` returns the count before the subtraction. With an original and one clone, the
    // first to go reads 2 and only releases its references; the second reads 1 and terminates the
    // object, while its own reference still keeps it alive.
    const bool last = holders->count.fetch_sub(1, std::memory_order_acq_rel) == 1;
    if (last) {
        delete holders;
        if (IPluginBase* base = queryObject<IPluginBase>(plugObject)) {
            base->terminate();
            base->release();
        }
    }
    if (plugObject) plugObject->release();
    if (classDescription) classDescription->release();
}

bool PlugInstance::initialize() {
    // `isValid` is virtual, so a derived holder can demand more: a `PluxAudioComponent` without a
    // processor stops here and its plug-in is not called.
    if (!isValid()) return false;
    if (initialized) return true;
    bool accepted = true;
    if (IPluginBase* base = queryObject<IPluginBase>(plugObject)) {
        accepted = base->initialize(&FHostContext::instance()) == kResultOk;
        base->release();
    }
    initialized = accepted;
    return initialized;
}

bool PlugInstance::isValid() const {
    return plugObject && classDescription;
}

const FUID& PlugInstance::getClassID() const {
    // A static, because the method returns a reference that must outlive the call.
    static const FUID empty;
    return classDescription ? classDescription->getClassID() : empty;
}

const String& PlugInstance::getName() const {
    static const String empty;
    return classDescription ? classDescription->getName() : empty;
}

bool PlugInstance::getNameString(String& out) const {
    if (!classDescription) {
        out = String();
        return false;
    }
    out = classDescription->getName();
    return true;
}
