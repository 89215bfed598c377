#include "sequencer/plugins/sdk/pluxobject.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sys/random.h>

namespace {

// The count an object carries while it is being deleted, so that an addRef/release pair made by
// its destructor never deletes it a second time.
constexpr int32 kDestroyingCount = -1000;

TUID makeObjectId() {
    TUID id{};
    if (getrandom(id.bytes, sizeof(id.bytes), 0) != static_cast<ssize_t>(sizeof(id.bytes))) {
        // Without random bytes the id only has to differ from other modules' ids in this process:
        // the clock and this module's address serve.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        auto here = reinterpret_cast<uint64>(&makeObjectId);
        id = makeTUID(uint32(now.tv_nsec) | 1, uint32(now.tv_sec), uint32(here), uint32(here >> 32));
    }
    id.bytes[0] |= 1; // never the all-zero id
    return id;
}

} // namespace

namespace Plux {

__attribute__((init_priority(101))) const TUID FObject::iid = makeObjectId();

tresult FObject::queryInterface(const TUID& id, void** obj) {
    if (id == FUnknown::iid || id == IDependent::iid || id == FObject::iid) {
        addRef();
        *obj = static_cast<IDependent*>(this);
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

bool FObject::isTypeOf(const char8* name, bool) const {
    return classNameIs(name, "FObject");
}

void FObject::notifyChanged(int32 message) {
    // A dependent may leave while it is told: walk a copy.
    std::vector<IDependent*> told = dependents;
    for (IDependent* dependent : told) {
        if (std::find(dependents.begin(), dependents.end(), dependent) != dependents.end())
            dependent->update(static_cast<IDependent*>(this), message);
    }
}

void FObject::addDependent(IDependent* dependent) {
    if (dependent) dependents.push_back(dependent);
}

void FObject::removeDependent(IDependent* dependent) {
    auto found = std::find(dependents.begin(), dependents.end(), dependent);
    if (found != dependents.end()) dependents.erase(found);
}

bool FObject::classNameIs(const char8* name, const char8* className) {
    return name && className && std::strcmp(name, className) == 0;
}

FObject* FObject::fromUnknown(FUnknown* unknown) {
    if (!unknown) return nullptr;
    void* answer = nullptr;
    if (unknown->queryInterface(FObject::iid, &answer) != kResultOk || !answer) return nullptr;
    auto* object = static_cast<FObject*>(static_cast<IDependent*>(answer));
    object->release();
    return object;
}

} // namespace Plux
