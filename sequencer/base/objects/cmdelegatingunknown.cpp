#include "sequencer/base/objects/cmdelegatingunknown.h"

#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/ibasestorage.h"
#include "sequencer/base/objects/ipersistentcomponent.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"

CMOBJECT_REGISTER(CmDelegatingUnknown, CmObject, 0)

namespace {

// The component's persistence interface with one reference, or null.
IPersistentComponent* persistentOf(FUnknown* outer) {
    if (!outer) return nullptr;
    void* component = nullptr;
    if (outer->queryInterface(IPersistentComponent::iid, &component) != kResultOk) return nullptr;
    return static_cast<IPersistentComponent*>(component);
}

// The identity of a component: its FUnknown pointer, the same whichever interface it is reached by.
FUnknown* componentIdentityOf(FUnknown* outer) {
    if (!outer) return nullptr;
    void* identity = nullptr;
    if (outer->queryInterface(FUnknown::iid, &identity) != kResultOk || !identity) return outer;
    auto* unknown = static_cast<FUnknown*>(identity);
    unknown->release();
    return unknown;
}

} // namespace

CmDelegatingUnknown::CmDelegatingUnknown(FUnknown* outer, CmDelegatingInner* inner)
    : outer(outer), inner(inner) {
    if (outer) outer->addRef();
    if (inner) inner->attach(this);
}

CmDelegatingUnknown::CmDelegatingUnknown(const CmDelegatingUnknown& other)
    : CmObject(), outer(other.outer), inner(nullptr) {
    if (outer) outer->addRef();
}

CmDelegatingUnknown::~CmDelegatingUnknown() {
    if (outer) outer->release();
    if (inner) inner->detach(this);
}

tresult CmDelegatingUnknown::queryInterface(const TUID& iid, void** obj) {
    if (!outer) {
        *obj = nullptr;
        return kNoInterface;
    }
    return outer->queryInterface(iid, obj);
}

bool CmDelegatingUnknown::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!other || !other->isTypeOf("CmDelegatingUnknown", true)) return false;
    FUnknown* mine = componentIdentityOf(outer);
    return mine && mine == componentIdentityOf(static_cast<const CmDelegatingUnknown*>(other)->outer);
}

CmObject* CmDelegatingUnknown::clone() const {
    return new CmDelegatingUnknown(*this);
}

void CmDelegatingUnknown::replaceOuter(const TUID& classId) {
    if (outer) outer->release();
    IBaseStorage* storage = getBaseStorage();
    outer = storage ? storage->createComponent(classId) : nullptr;
}

bool CmDelegatingUnknown::save(CmArchive& archive) {
    IBaseStorage* storage = getBaseStorage();
    SharedPtr<IPersistentComponent> component = SharedPtr<IPersistentComponent>::adopt(persistentOf(outer));
    if (!storage || !component) return false;
    SharedPtr<CmObject> state = SharedPtr<CmObject>::adopt(storage->newAttributes());
    if (!state || component->getState(storage->getAttributeStore(state)) != kResultOk) return false;
    TUID id{};
    if (component->getClassId(id) != kResultOk) return false;
    CmUID classId(id);
    char8 text[33];
    classId.toArchiveString(text);
    return storage->writeString(archive, text) && storage->writeAttributes(archive, state);
}

bool CmDelegatingUnknown::load(CmArchive& archive) {
    IBaseStorage* storage = getBaseStorage();
    if (!storage) return false;
    char8 text[64] = {};
    // Without its class id the record is broken: the component held so far stays.
    if (!storage->readString(archive, text, sizeof text)) return false;
    CmUID classId;
    classId.fromArchiveString(text);
    replaceOuter(classId.getTUID());
    SharedPtr<IPersistentComponent> component = SharedPtr<IPersistentComponent>::adopt(persistentOf(outer));
    // The state is read even for a component that cannot be made: a record read only in part
    // would leave whatever follows it in the archive unreadable.
    SharedPtr<CmObject> state = SharedPtr<CmObject>::adopt(storage->readAttributes(archive));
    if (!component || !state) return false;
    return component->setState(storage->getAttributeStore(state)) == kResultOk;
}

bool CmDelegatingUnknown::storeAttributes(FAttributes& attributes) {
    IBaseStorage* storage = getBaseStorage();
    SharedPtr<IPersistentComponent> component = SharedPtr<IPersistentComponent>::adopt(persistentOf(outer));
    if (!storage || !component) return false;
    TUID id{};
    if (component->getClassId(id) != kResultOk) return false;
    char8 text[33];
    FUID(id).toString(text);
    storage->setStringAttribute(attributes, CmUID::kGuidKey, text);
    SharedPtr<CmObject> state = SharedPtr<CmObject>::adopt(storage->newAttributes());
    if (!state || component->getState(storage->getAttributeStore(state)) != kResultOk) return false;
    return storage->setAttributesObject(attributes, kStateKey, state.detach());
}

bool CmDelegatingUnknown::restoreAttributes(FAttributes& attributes) {
    IBaseStorage* storage = getBaseStorage();
    if (!storage) return false;
    char8 text[64] = {};
    FUID classId;
    if (!storage->getStringAttribute(attributes, CmUID::kGuidKey, text, sizeof text) ||
        !classId.fromString(text))
        return false;
    replaceOuter(classId.getTUID());
    SharedPtr<IPersistentComponent> component = SharedPtr<IPersistentComponent>::adopt(persistentOf(outer));
    if (!component) return false;
    CmObject* state = storage->getAttributesObject(attributes, kStateKey);
    return state && component->setState(storage->getAttributeStore(state)) == kResultOk;
}
