/*
 * Equal indices mean empty, and push refuses to make them equal; push moves only writeIndex and
 * pop only readIndex. Without slots the capacity is 0, so push fails and pop finds the ring empty.
 */
#include "sequencer/base/containers/fpointerring.h"

#include <new>

FPointerRing::FPointerRing(int32 capacity, Disposer disposer)
    : slots(capacity > 0 ? new (std::nothrow) void*[capacity]() : nullptr), capacity(slots ? capacity : 0),
      ownsStorage(slots != nullptr), disposer(disposer) {}

FPointerRing::~FPointerRing() {
    while (void* pointer = pop()) {
        if (disposer) disposer(pointer);
    }
    if (ownsStorage) delete[] slots;
}

bool FPointerRing::push(void* pointer) {
    if (capacity == 0) return false;
    int32 next = writeIndex + 1;
    if (next >= capacity) next = 0;
    // With capacity 4, three pushes from 0 leave writeIndex at 3; a fourth would wrap to 0, where
    // readIndex stands, so it fails.
    if (next == readIndex) return false;
    slots[writeIndex] = pointer;
    writeIndex = next;
    return true;
}

void* FPointerRing::pop() {
    if (readIndex == writeIndex) return nullptr;
    void* pointer = slots[readIndex];
    if (++readIndex >= capacity) readIndex = 0;
    return pointer;
}

int32 FPointerRing::read(void** out, int32 n) {
    int32 taken = 0;
    while (taken < n && readIndex != writeIndex) out[taken++] = pop();
    return taken;
}
