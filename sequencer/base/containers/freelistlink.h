// The link of an intrusive free list: a free block keeps the address of the next free block in
// its first bytes. Shared by the block pool and the chunk allocator; the block must be at least
// pointer-sized. Not thread-safe by itself: callers guard their lists.
#pragma once

#include <cstring>

inline void* nextFreeBlock(void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

inline void setNextFreeBlock(void* block, void* next) {
    std::memcpy(block, &next, sizeof next);
}
