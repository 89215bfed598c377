// A doubly linked list of pointers with its own lock: the queue of the worker threads, also
// used by the device layer to hand items between threads.
//
// The list holds bare pointers and owns only its nodes. Any thread may call it; every
// operation takes the lock for its own duration, and a caller that must do several steps at
// once holds `getLock` around them (the lock is re-entrant).
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/threads/flock.h"

class FLockedList {
public:
    FLockedList();
    ~FLockedList();

    FLockedList(const FLockedList&) = delete;
    FLockedList& operator=(const FLockedList&) = delete;

    // False when no node could be allocated (the list is unchanged).
    bool append(void* value);
    bool prepend(void* value);
    // Null when the list is empty.
    void* takeFirst();
    void* takeLast();
    int32 getCount();

    FLock& getLock() { return lock; }

private:
    struct Node {
        Node* next;
        void* value;
        Node* previous;
    };

    int32 count = 0;
    Node* first = nullptr;
    Node* last = nullptr;
    FLock lock{"FLock"};
};
