#include "sequencer/ui/window/core/hostmemoryallocator.h"

#include "sequencer/base/objects/metaclass.h"

#include <cstdlib>

namespace {

FUnknown* theHostMemoryAllocator() {
    return &HostMemoryAllocator::instance();
}

const TUID kHostMemoryAllocatorClassId = IMemoryAllocator::iid;
MetaClass hostMemoryAllocatorById(nullptr, &theHostMemoryAllocator, &kHostMemoryAllocatorClassId, nullptr);

} // namespace

HostMemoryAllocator& HostMemoryAllocator::instance() {
    static HostMemoryAllocator allocator;
    return allocator;
}

tresult HostMemoryAllocator::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == FUnknown::iid || iid == IMemoryAllocator::iid) {
        *obj = static_cast<IMemoryAllocator*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

void* HostMemoryAllocator::allocate(uint32 size) {
    return std::malloc(size ? size : 1);
}

void* HostMemoryAllocator::reallocate(void* block, uint32 size) {
    // A zero size would free the block behind the caller's back while answering null, which
    // reads as "failed, block still valid"; keep a one-byte block instead.
    return std::realloc(block, size ? size : 1);
}

void HostMemoryAllocator::free(void* block) {
    std::free(block);
}
