#include "sequencer/base/threads/fthreadlocal.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"

namespace {

// Every slot in use, for the clean-up at thread end. Made on first use and kept until exit,
// since threads may end during static destruction.
FLock& slotLock() {
    static FLock* lock = new FLock("FLock");
    return *lock;
}

TArray<uint32>& threadLocalSlots() {
    static TArray<uint32>* list = new TArray<uint32>(0, 10);
    return *list;
}

} // namespace

FThreadLocal* FThreadLocal::create() {
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0) return nullptr;
    FLockGuard guard(slotLock());
    if (!threadLocalSlots().add(static_cast<uint32>(key))) {
        pthread_key_delete(key);
        return nullptr;
    }
    return new FThreadLocal(key);
}

void FThreadLocal::destroy() {
    {
        FLockGuard guard(slotLock());
        threadLocalSlots().remove(static_cast<uint32>(key));
        pthread_key_delete(key);
    }
    delete this;
}

bool FThreadLocal::set(FUnknown* value) {
    auto* previous = static_cast<FUnknown*>(pthread_getspecific(key));
    if (value) value->addRef();
    if (pthread_setspecific(key, value) != 0) {
        if (value) value->release();
        return false;
    }
    if (previous) previous->release();
    return true;
}

FUnknown* FThreadLocal::get() const {
    return static_cast<FUnknown*>(pthread_getspecific(key));
}

void FThreadLocal::releaseThreadValues() {
    FLockGuard guard(slotLock());
    TArray<uint32>& list = threadLocalSlots();
    for (int32 i = 0; i < list.total(); ++i) {
        auto key = static_cast<pthread_key_t>(list.at(i));
        auto* value = static_cast<FUnknown*>(pthread_getspecific(key));
        if (!value) continue;
        // Emptied first, so that a destructor that runs now sees no stale value.
        pthread_setspecific(key, nullptr);
        value->release();
    }
}
