/*
 * Adds and removes nodes at either end of a chain under the list's lock. In an empty list both end
 * pointers are null; otherwise the first node has no previous and the last no next, and each
 * operation restores this before it unlocks.
 */
#include "sequencer/base/threads/flockedlist.h"

#include <new>

FLockedList::FLockedList() = default;

// Takes no lock, so no other thread may still use the list; the stored values are not freed.
FLockedList::~FLockedList() {
    while (first) {
        Node* next = first->next;
        delete first;
        first = next;
    }
}

bool FLockedList::append(void* value) {
    FLockGuard guard(lock);
    Node* node = new (std::nothrow) Node{nullptr, value, last};
    if (!node) return false;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    ++count;
    return true;
}

bool FLockedList::prepend(void* value) {
    FLockGuard guard(lock);
    Node* node = new (std::nothrow) Node{first, value, nullptr};
    if (!node) return false;
    if (first)
        first->previous = node;
    else
        last = node;
    first = node;
    ++count;
    return true;
}

// A stored null comes back looking the same as an empty list.
void* FLockedList::takeFirst() {
    FLockGuard guard(lock);
    Node* node = first;
    if (!node) return nullptr;
    first = node->next;
    if (first)
        first->previous = nullptr;
    else
        last = nullptr;
    --count;
    void* value = node->value;
    delete node;
    return value;
}

void* FLockedList::takeLast() {
    FLockGuard guard(lock);
    Node* node = last;
    if (!node) return nullptr;
    last = node->previous;
    if (last)
        last->next = nullptr;
    else
        first = nullptr;
    --count;
    void* value = node->value;
    delete node;
    return value;
}

int32 FLockedList::getCount() {
    FLockGuard guard(lock);
    return count;
}
