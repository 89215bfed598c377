// `PEventQueue`, the queue of events kept in the order of their starts, as the MIDI sockets
// use it.
//
// The queue shares its events: it adds a reference when an event enters and releases it when
// the event leaves. Events enter only through `insert` (or `add`, which does the same); the
// list's other ways in answer false. Events with equal starts leave in the order they entered,
// and events inserted in ascending order cost one comparison each. No lock: the owner of a
// queue guards it when several threads use it.
#pragma once

#include "sequencer/base/containers/cmidlinkedlist.h"

class PEvent;

class PEventQueue : public CmIDLinkedList {
public:
    FOBJECT_TYPE(PEventQueue, CmIDLinkedList)

    PEventQueue();
    // A queue of clones of the other queue's events, in its order.
    PEventQueue(const PEventQueue& other);
    PEventQueue& operator=(const PEventQueue&) = delete;
    // Releases every queued event.
    ~PEventQueue() override = default;

    CmObject* clone() const override { return new PEventQueue(*this); }

    // Links the event after the last queued event whose start is not later than its own (first
    // when there is none) and adds a reference. False for null, for an object that is no
    // `PEvent` and for an event already linked into a list.
    bool insert(PEvent* event);
    // The same as insert for an event.
    bool add(CmObject* object) override;
    // Unlinks a queued event and releases it; false when it is not queued here.
    bool remove(PEvent* event);
    // The first event; the caller takes over the queue's reference. Null when empty.
    PEvent* popFront();
    PEvent* first() const;

    // The list's generic ways in and out answer false and change nothing.
    bool remove(CmObject*) override { return false; }
    bool append(CmIDLink*) { return false; }
    bool addTail(CmIDLink*) { return false; }
    bool prepend(CmIDLink*) { return false; }
    bool insertAt(int32, CmIDLink*) { return false; }
    bool insertSorted(CmIDLink*) { return false; }
    bool insertAfter(CmIDLink*, CmIDLink*) { return false; }
    bool insertBefore(CmIDLink*, CmIDLink*) { return false; }
    bool replaceAt(int32, CmIDLink*) { return false; }
    // Whole lists would come in unsorted, possibly with links that are no events, and would
    // bring their own ownership mode.
    bool appendList(CmIDLinkedList&) { return false; }
    bool prependList(CmIDLinkedList&) { return false; }
    bool takeOver(CmIDLinkedList&) { return false; }
    // Two queues exchange their events: both stay sorted and sharing.
    bool swap(PEventQueue& other) { return CmIDLinkedList::swap(other); }
    // Inserts a clone of each event of other (other entries are skipped); the mode stays sharing.
    void copyFrom(const CmContainer& other) override;
};
