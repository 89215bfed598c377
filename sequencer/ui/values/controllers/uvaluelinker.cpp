#include "sequencer/ui/values/controllers/uvaluelinker.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(UValueLinker, CmObject, 0)

UValueLinker::UValueLinker() : targets(new CmLinkedList), source(nullptr) {}

UValueLinker::UValueLinker(const UValueLinker& other)
    : CmObject(other), targets(new CmLinkedList), source(nullptr) {
    for (int32 i = 0; UValue* target = other.getTargetAt(i); ++i) {
        if (targets->append(target)) watch(target);
    }
    setSource(other.source);
}

UValueLinker::~UValueLinker() {
    setSource(nullptr);
    while (CmObject* target = targets->removeFirst()) unwatch(static_cast<UValue*>(target));

    targets->release();
    targets = nullptr;
}

void UValueLinker::setSource(UValue* value) {
    UValue* old = source;
    source = value;
    if (old && old != value && !targets->containsIdentical(old)) unwatch(old);
    if (!value) return;
    if (old != value) {
        // Broadcasts of the source are wanted from now on.
        value->setFlag(UValue::kNoDependents, false);
        if (!targets->containsIdentical(value)) watch(value);
    }
    synchronize();
}

void UValueLinker::addTarget(UValue* value) {
    if (!value || targets->containsEqual(value)) return;
    if (!targets->append(value)) return;
    if (value != source) watch(value);
    synchronize();
}

void UValueLinker::removeTarget(UValue* value) {
    if (!value || !targets->removeObject(value)) return;
    // The same value may be the source as well: its registration for the source stays.
    if (value != source) unwatch(value);
}

void UValueLinker::notify(CmObject* sender, int32 message) {
    UValue* value = UValue::cast(sender);
    if (!value) return;
    if (message == UValue::kDestroyed) {
        // Forget it in every role before its memory goes.
        targets->removeObject(value);
        if (value == source) source = nullptr;
        unwatch(value);
        return;
    }
    if (value == source) synchronize();
}

int32 UValueLinker::countTargets() const {
    return targets->count();
}

UValue* UValueLinker::getTargetAt(int32 index) const {
    if (index < 0 || index >= targets->count()) return nullptr;
    return static_cast<UValue*>(targets->at(index));
}

void UValueLinker::synchronize() {
    if (!source) return;
    const float x = source->getPlug()->getNormalized();
    // By index: a target's edit report may add or remove targets.
    for (int32 i = 0; UValue* target = getTargetAt(i); ++i) target->getPlug()->setNormalizedWith(x, true);
}

void UValueLinker::watch(UValue* value) {
    // One registration per value, whether source, target or both. Registered with the update
    // handler directly: a target's own broadcast setting stays as it is, and the destruction
    // message reaches the linker whatever that setting.
    UpdateHandler::instance(true);
    static_cast<FObject*>(value)->FObject::addDependent(this);
}

void UValueLinker::unwatch(UValue* value) {
    static_cast<FObject*>(value)->FObject::removeDependent(this);
}
