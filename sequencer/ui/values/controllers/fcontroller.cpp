#include "sequencer/ui/values/controllers/fcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(FController, CmObject, 0)

namespace {

FStringIDAttribute* findEntry(CmOrderedArray* list, const char8* name) {
    if (!list) return nullptr;
    FStringIDAttribute key(name, 0, true);
    return static_cast<FStringIDAttribute*>(list->find(&key));
}

} // namespace

FController::FController() : namedObjects(nullptr) {}

FController::FController(const FController& other) : CmObject(other), namedObjects(nullptr) {
    if (!other.namedObjects) return;
    namedObjects = new CmOrderedArray(0, 10);
    namedObjects->ownership = CmContainer::kOwning;
    const int32 n = other.namedObjects->count();
    for (int32 i = 0; i < n; ++i) {
        auto* entry = static_cast<FAttributeValue*>(other.namedObjects->at(i));
        // The attribute's own "not copied" mark (0x0080) decides what a copy leaves out.
        if (!entry || entry->hasMark(FAttributeValue::kNotCopied)) continue;
        CmObject* copy = entry->clone();
        if (copy && !namedObjects->add(copy)) copy->release();
    }
}

FController::~FController() {
    if (namedObjects) namedObjects->release();
    namedObjects = nullptr;
}

tresult FController::queryInterface(const TUID& id, void** obj) {
    if (id == IController::iid) {
        addRef();
        *obj = static_cast<IController*>(&controllerPart);
        return kResultOk;
    }
    if (id == IPlugController::iid) {
        addRef();
        *obj = static_cast<IPlugController*>(&plugControllerPart);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

UValue* FController::findValue(const char8*) {
    return nullptr;
}

bool FController::checkCondition(const char8*) {
    return false;
}

FUnknown* FController::getObject(const char8* name) {
    if (!name || !*name) return nullptr;
    FStringIDAttribute* entry = findEntry(namedObjects, name);
    if (!entry) return nullptr;
    if (FUnknown* unknown = entry->getInterface()) return unknown;
    if (CmObject* object = entry->getObject()) return static_cast<FObject*>(object);
    return nullptr;
}

bool FController::setObject(FUnknown* object, const char8* name, bool shared) {
    if (!name || !*name) return false;
    FStringIDAttribute* entry = findEntry(namedObjects, name);
    if (!object) {
        if (entry) namedObjects->remove(entry);
        return true;
    }
    // The new pointer is taken before the old one goes: it may be kept alive only by the entry.
    auto* created = new FStringIDAttribute(name, 0, false);
    created->setInterface(object, shared ? uint16(FAttributeValue::kShared) : uint16(0));
    if (entry) namedObjects->remove(entry);
    if (!namedObjects) {
        namedObjects = new CmOrderedArray(0, 10);
        namedObjects->ownership = CmContainer::kOwning;
    }
    if (!namedObjects->add(created)) {
        created->release();
        return false;
    }
    return true;
}

UView* FController::createView(const char8*, UIViewElement*) {
    return nullptr;
}

UView* FController::onViewCreated(UView* view, UIViewElement*) {
    return view;
}

void FController::onViewBuilt(UView*, UIViewElement*) {}

FController* FController::fromInterface(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    return object && object->isTypeOf("FController", true) ? static_cast<FController*>(object) : nullptr;
}

IValuePlug* FController::PlugControllerPart::getPlugValue(const char8* name) {
    return UValue::getPlugInterface(owner->findValue(name));
}
