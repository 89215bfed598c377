#include "sequencer/base/objects/fobject.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/iupdatehandler.h"
#include "sequencer/base/objects/metaclass.h"

#include <cstring>
#include <ctime>

namespace {

// The count an object carries while it is being deleted; an addRef/release pair made by the
// destructor moves it to -999 and back and never reaches the deleting branch again.
constexpr int32 kDestroyingCount = -1000;

TUID makeModuleObjectId() {
    FUID id;
    if (!id.generate()) {
        // Without random bytes the id only has to differ from other modules' ids in this process
        // and must not be zero: the clock and this module's address serve.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        auto here = reinterpret_cast<uint64>(&makeModuleObjectId);
        id.from4Int(uint32(now.tv_nsec) | 1, uint32(now.tv_sec), uint32(here), uint32(here >> 32));
    }
    return id.getTUID();
}

std::atomic<IUpdateHandler*> updateHandler{nullptr};

TArray<FObject**>* singletons = nullptr;
bool singletonsDestroyedFlag = false;

// Releases the singletons when static data is destroyed. It is built before every ordinary static
// object of the program, so it is destroyed after them: the singletons outlive every static that
// may still use them.
struct SingletonReleaser {
    ~SingletonReleaser() { releaseSingletons(); }
};

} // namespace

// Made before any ordinary static initialiser runs, so registrations and early queries already see
// the final id.
__attribute__((init_priority(101))) const TUID FObject::iid = makeModuleObjectId();
__attribute__((init_priority(101))) static SingletonReleaser singletonReleaser;

tresult FObject::queryInterface(const TUID& id, void** obj) {
    if (id == FUnknown::iid || id == IDependent::iid || id == FObject::iid) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 FObject::addRef() {
    return static_cast<uint32>(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 FObject::release() {
    int32 before = refCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
        refCount.store(kDestroyingCount, std::memory_order_relaxed);
        delete this;
        return 0;
    }
    return static_cast<uint32>(before - 1);
}

void FObject::update(FUnknown*, int32) {}

bool FObject::isA(const char8* name) const {
    return isTypeOf(name, false);
}

const char8* FObject::getClassName() const {
    return "FObject";
}

bool FObject::isTypeOf(const char8* name, bool) const {
    return classNameIs(name, "FObject");
}

void FObject::notifyChanged(int32 message) {
    if (IUpdateHandler* handler = getUpdateHandler())
        handler->triggerUpdates(this, message);
    else
        onChangeDelivered(message);
}

void FObject::notifyChangedLater(int32 message) {
    if (IUpdateHandler* handler = getUpdateHandler())
        handler->deferUpdates(this, message);
    else
        onChangeDelivered(message);
}

void FObject::onChangeDelivered(int32) {}

void FObject::addDependent(IDependent* dependent) {
    if (IUpdateHandler* handler = getUpdateHandler()) handler->addDependent(this, dependent);
}

void FObject::removeDependent(IDependent* dependent) {
    if (IUpdateHandler* handler = getUpdateHandler()) handler->removeDependent(this, dependent);
}

bool FObject::classNameIs(const char8* name, const char8* className) {
    return name && className && strcmp(name, className) == 0;
}

void FObject::setUpdateHandler(IUpdateHandler* handler) {
    updateHandler.store(handler, std::memory_order_release);
}

IUpdateHandler* FObject::getUpdateHandler() {
    return updateHandler.load(std::memory_order_acquire);
}

// The root of the registered classes: it has no parent record.
FUnknown* CmObject::newInstance() {
    return static_cast<FObject*>(new CmObject);
}
MetaClass CmObject::metaClass("CmObject", &CmObject::newInstance, nullptr, nullptr, 0);
const MetaClass* CmObject::getMetaClass() const {
    return &CmObject::metaClass;
}

void CmObject::update(FUnknown* changed, int32 message) {
    if (CmObject* object = castToCmObject(changed)) notify(object, message);
}

bool CmObject::isEqual(const CmObject* other) const {
    return other == this;
}

int32 CmObject::compare(const CmObject* other) const {
    if (other == this) return 0;
    return reinterpret_cast<uint64>(this) > reinterpret_cast<uint64>(other) ? 1 : -1;
}

uint32 CmObject::hash(uint32 size) const {
    return static_cast<uint32>((reinterpret_cast<uint64>(this) >> 4) % size);
}

void CmObject::notify(CmObject*, int32) {}

bool CmObject::load(CmArchive&) {
    return true;
}

bool CmObject::save(CmArchive&) {
    return true;
}

bool CmObject::storeAttributes(FAttributes&) {
    return false;
}

bool CmObject::restoreAttributes(FAttributes&) {
    return false;
}

int32 CmObject::handleMessage(FMessage*) {
    return 0;
}

CmObject* CmObject::clone() const {
    return new CmObject;
}

CmObject* castToCmObject(FUnknown* pointer) {
    if (!pointer) return nullptr;
    void* object = nullptr;
    if (pointer->queryInterface(FObject::iid, &object) != kResultOk || !object) return nullptr;
    auto* fobject = static_cast<FObject*>(object);
    fobject->release();
    return fobject->isTypeOf("CmObject", true) ? static_cast<CmObject*>(fobject) : nullptr;
}

void addSingleton(FObject** variable) {
    if (singletonsDestroyedFlag || !variable) return;
    if (!singletons) singletons = new TArray<FObject**>(0, 10);
    singletons->add(variable);
}

bool singletonsDestroyed() {
    return singletonsDestroyedFlag;
}

void releaseSingletons() {
    if (singletonsDestroyedFlag) return;
    singletonsDestroyedFlag = true;
    if (!singletons) return;
    for (int32 i = 0; i < singletons->getCount(); i++) {
        FObject** variable = singletons->at(i);
        if (FObject* object = *variable) {
            *variable = nullptr;
            object->release();
        }
    }
    delete singletons;
    singletons = nullptr;
}

int32 atomicAdd(int32& variable, int32 delta) {
    return std::atomic_ref<int32>(variable).fetch_add(delta) + delta;
}
