// `CmLinkedList`, the singly linked object list, its iterator, and `CmQueue`, the first-in
// first-out list.
//
// Appending and prepending are constant time; positions, `removeLast` and `previous` walk from
// the head. The list follows its ownership mode (cmcontainer.h). Removing the entry an iterator
// has just handed out is safe; removing the link it stands on is not. One thread at a time.
#pragma once

#include "sequencer/foundation/containers/cmcontainer.h"

struct CmLink {
    CmLink* next;
    CmObject* object;
};

class CmLinkedList : public CmContainer {
public:
    CMOBJECT_CLASS(CmLinkedList, CmContainer)

    CmLinkedList() = default;
    CmLinkedList(const CmLinkedList& other);
    explicit CmLinkedList(const CmContainer& other);
    CmLinkedList& operator=(const CmLinkedList& other) {
        assign(other);
        return *this;
    }
    ~CmLinkedList() override;

    CmObject* clone() const override;

    bool add(CmObject* object) override { return append(object); }
    bool remove(CmIterator& iterator) override;
    bool remove(CmObject* object) override { return removeObject(object); }
    bool removeAtIndex(int32 index) override;
    void removeAll() override;
    CmObject* at(int32 index) const override;
    // The first entry e with e.isEqual(query).
    CmObject* find(CmObject* query) const override;
    bool containsIdentical(CmObject* object) const override;
    int32 countEqual(CmObject* query) const override;
    CmIterator* newIterator() const override;

    using CmContainer::removeAll;

    void assign(const CmContainer& other);
    bool append(CmObject* object);
    bool prepend(CmObject* object);
    // Adds every entry of other through add, never cloning.
    bool appendAll(const CmContainer& other);
    bool insertAt(int32 index, CmObject* object);
    bool insertBefore(CmObject* existing, CmObject* object);
    bool insertAfter(CmObject* existing, CmObject* object);
    bool insertBefore(CmIterator& iterator, CmObject* object);
    bool insertAfter(CmIterator& iterator, CmObject* object);
    // After every entry that compares equal or less.
    bool insertSorted(CmObject* object);
    bool replaceAt(int32 index, CmObject* object);
    bool removeObject(CmObject* object);
    // Unlink and return the entry without releasing it: the caller gets the list's reference.
    CmObject* removeFirst();
    CmObject* removeLast();
    // The first e with e.isEqual(query), -1.
    int32 indexOf(CmObject* query) const override;
    int32 indexOf(CmIterator& iterator) const;
    int32 indexOfIdentical(CmObject* object) const;

    CmObject* getFirst() const { return head ? head->object : nullptr; }
    CmObject* getLast() const { return tail ? tail->object : nullptr; }
    const CmLink* getHead() const { return head; }

protected:
    // Links a new link after prev (null: at the head); false when it cannot be allocated.
    bool linkAfter(CmLink* prev, CmObject* object);
    CmLink* findLink(CmObject* object, CmLink** prev = nullptr) const;

    CmLink* head = nullptr;
    CmLink* tail = nullptr;

    friend class CmLinkedListIterator;
};

class CmLinkedListIterator : public CmIterator {
public:
    explicit CmLinkedListIterator(const CmLinkedList* list);

    bool isDone() const override { return link == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return link ? link->object : nullptr; }
    void first() override;
    void last() override;

    const CmLink* getLink() const { return link; }

private:
    const CmLinkedList* list() const { return static_cast<const CmLinkedList*>(container); }

    const CmLink* link;
};

class CmQueue : public CmLinkedList {
public:
    CMOBJECT_CLASS(CmQueue, CmLinkedList)

    CmQueue() = default;
    CmQueue(const CmQueue& other) : CmLinkedList(other) {}
    CmQueue& operator=(const CmQueue& other) {
        assign(other);
        return *this;
    }

    CmObject* clone() const override { return new CmQueue(*this); }

    // push/pop, put/get and enqueue/dequeue are the same operations under the names callers use.
    // push appends at the tail (a reference added in sharing mode only); false for null.
    bool push(CmObject* object) { return append(object); }
    // Unlinks the head and hands its object to the caller with the queue's reference (none is
    // released); null when the queue is empty.
    CmObject* pop() { return removeFirst(); }
    bool put(CmObject* object) { return append(object); }
    bool enqueue(CmObject* object) { return append(object); }
    // The caller takes over the queue's reference; null when the queue is empty.
    CmObject* get() { return removeFirst(); }
    CmObject* dequeue() { return removeFirst(); }
    CmObject* peek() const { return getFirst(); }
};
