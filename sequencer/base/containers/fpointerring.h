// A fixed-size ring of pointers for one producer and one consumer; one slot always stays free,
// so a ring of capacity n holds at most n - 1 pointers.
//
// No lock and no atomics: the two sides synchronise by other means (the owner's lock or a
// hand-over event). The ring owns its slots when it allocated them; the pointers left in it at
// destruction go to the disposer.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FPointerRing {
public:
    using Disposer = void (*)(void* pointer);

    FPointerRing(int32 capacity, Disposer disposer);
    ~FPointerRing();

    FPointerRing(const FPointerRing&) = delete;
    FPointerRing& operator=(const FPointerRing&) = delete;

    // False when the ring is full (or has no slots).
    bool push(void* pointer);
    // Null when empty.
    void* pop();
    // Pops up to n pointers into out; answers how many.
    int32 read(void** out, int32 n);

private:
    void** slots;
    int32 capacity;
    int32 writeIndex = 0;
    int32 readIndex = 0;
    bool ownsStorage;
    Disposer disposer;
};
