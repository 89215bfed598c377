#include "sequencer/base/objects/ibasestorage.h"

#include <atomic>

namespace {

std::atomic<IBaseStorage*> installedBaseStorage{nullptr};

} // namespace

void setBaseStorage(IBaseStorage* storage) {
    installedBaseStorage.store(storage, std::memory_order_release);
}

IBaseStorage* getBaseStorage() {
    return installedBaseStorage.load(std::memory_order_acquire);
}
