#include "sequencer/base/objects/ibasestorage.h"

#include <atomic>

namespace {

std::atomic<IBaseStorage*> baseStorage{nullptr};

} // namespace

void setBaseStorage(IBaseStorage* storage) {
    baseStorage.store(storage, std::memory_order_release);
}

IBaseStorage* getBaseStorage() {
    return baseStorage.load(std::memory_order_acquire);
}
