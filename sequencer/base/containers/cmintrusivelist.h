// `CmIntrusiveList`, what the two intrusive lists `CmILinkedList` (singly linked) and
// `CmIDLinkedList` (doubly linked) share over their link class: the chain's ends, the walks by
// index and by value, and the container's equality searches, which answer "nothing found" (the
// lists search by value through findEqual and its kin). `CmIntrusiveListIterator` is the forward
// half of their iterators. Neither is a registered class: the lists' type tests go from each list
// straight to `CmContainer`. The members are built once for each link class in
// cmintrusivelist.cpp. One thread at a time, as the lists.
#pragma once

#include "sequencer/foundation/containers/cmcontainer.h"

template <class Link> class CmIntrusiveList : public CmContainer {
public:
    CmObject* at(int32 index) const override;
    CmObject* find(CmObject*) const override { return nullptr; }
    bool containsEqual(CmObject*) const override { return false; }
    int32 countEqual(CmObject*) const override { return 0; }
    int32 indexOf(CmObject* query) const override;
    int32 indexOf(CmIterator& iterator) const;

    // The equality searches for derived lists: each asks every link isEqual (query).
    Link* findEqual(CmObject* query) const;

    Link* getHead() const { return head; }
    Link* getTail() const { return tail; }

protected:
    CmIntrusiveList() = default;
    // Copies the container's state only: the links stay with other.
    CmIntrusiveList(const CmIntrusiveList& other) : CmContainer(other) {}

    Link* head = nullptr;
    Link* tail = nullptr;
};

template <class List, class Link> class CmIntrusiveListIterator : public CmIterator {
public:
    explicit CmIntrusiveListIterator(const List* list) : CmIterator(list), link(list->getHead()) {}

    bool isDone() const override { return link == nullptr; }
    CmObject* next() override {
        if (!link) return nullptr;
        Link* object = link;
        link = link->getNext();
        return object;
    }
    CmObject* current() const override { return link; }
    void first() override { link = list()->getHead(); }
    void last() override { link = list()->getTail(); }

protected:
    const List* list() const { return static_cast<const List*>(container); }

    Link* link;
};
