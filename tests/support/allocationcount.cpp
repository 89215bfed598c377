#include "tests/support/allocationcount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int64_t allocations = 0;

void* allocate(std::size_t size) {
    ++allocations;
    if (size == 0) size = 1;
    if (void* block = std::malloc(size)) return block;
    throw std::bad_alloc();
}

} // namespace

AllocationCount::AllocationCount() : start(allocations) {}

int64_t AllocationCount::made() const {
    return allocations - start;
}

// Every form a program may call goes through malloc and free, so that no allocator of a
// sanitizer meets a block of another. Weak, so that a test that needs its own form of one of
// them (one that fails on request, say) keeps it.
#define REPLACEMENT __attribute__((weak))

REPLACEMENT void* operator new(std::size_t size) {
    return allocate(size);
}

REPLACEMENT void* operator new[](std::size_t size) {
    return allocate(size);
}

REPLACEMENT void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

REPLACEMENT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

REPLACEMENT void operator delete(void* block) noexcept {
    std::free(block);
}

REPLACEMENT void operator delete[](void* block) noexcept {
    std::free(block);
}

REPLACEMENT void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

REPLACEMENT void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

REPLACEMENT void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

REPLACEMENT void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
