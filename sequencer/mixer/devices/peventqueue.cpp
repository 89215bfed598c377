#include "sequencer/mixer/devices/peventqueue.h"

#include "sequencer/mixer/devices/pevent.h"

#include <memory>

PEventQueue::PEventQueue() {
    ownership = kSharing;
}

PEventQueue::PEventQueue(const PEventQueue& other) : CmIDLinkedList() {
    ownership = kSharing;
    copyFrom(other);
}

void PEventQueue::copyFrom(const CmContainer& other) {
    if (&other == this) return;
    std::unique_ptr<CmIterator> it(other.newIterator());
    while (!it->isDone()) {
        CmObject* entry = it->next();
        if (!entry || !entry->isTypeOf("PEvent")) continue;
        CmObject* copy = entry->clone();
        if (!copy) continue;
        // The clone's one reference is handed over to the queue's own.
        insert(static_cast<PEvent*>(copy));
        copy->release();
    }
}

bool PEventQueue::insert(PEvent* event) {
    if (!event || event->getList()) return false;
    const double start = event->getStart();
    // From the back: events usually arrive in order, and an equal start goes behind the queued
    // ones so that equal starts leave in the order they came.
    CmIDLink* at = tail;
    while (at && static_cast<PEvent*>(at)->getStart() > start) at = at->getPrevious();
    return linkBetween(at, at ? at->getNext() : head, event);
}

bool PEventQueue::add(CmObject* object) {
    return object && object->isTypeOf("PEvent") && insert(static_cast<PEvent*>(object));
}

bool PEventQueue::remove(PEvent* event) {
    return CmIDLinkedList::remove(static_cast<CmIDLink*>(event));
}

PEvent* PEventQueue::popFront() {
    return static_cast<PEvent*>(removeFirst());
}

PEvent* PEventQueue::first() const {
    return static_cast<PEvent*>(head);
}
