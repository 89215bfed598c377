// `CmDLinkedList`, the doubly linked object list of separately allocated nodes, for lists that
// are walked both ways and edited in the middle; base of `CmDictionary`.
//
// The list owns its nodes and follows its ownership mode for the entries (cmcontainer.h).
// No lock: one thread at a time, or under the owner's lock.
#pragma once

#include "sequencer/foundation/containers/cmcontainer.h"

struct CmDLink {
    CmDLink* next;
    CmObject* object;
    CmDLink* previous;
};

class CmDLinkedList : public CmContainer {
public:
    CMOBJECT_CLASS(CmDLinkedList, CmContainer)

    CmDLinkedList() = default;
    CmDLinkedList(const CmDLinkedList& other);
    explicit CmDLinkedList(const CmContainer& other);
    CmDLinkedList& operator=(const CmDLinkedList& other) {
        assign(other);
        return *this;
    }
    ~CmDLinkedList() override;

    CmObject* clone() const override { return new CmDLinkedList(*this); }

    bool add(CmObject* object) override { return append(object); }
    bool remove(CmIterator& iterator) override;
    // By identity.
    bool remove(CmObject* object) override;
    // The entry at index, even when the same object is listed before it too.
    bool removeAtIndex(int32 index) override;
    void removeAll() override;
    CmObject* at(int32 index) const override;
    CmObject* find(CmObject* query) const override;
    bool containsIdentical(CmObject* object) const override { return object && findNode(object); }
    int32 countEqual(CmObject* query) const override;
    int32 indexOf(CmObject* query) const override;
    CmIterator* newIterator() const override;

    using CmContainer::removeAll;

    void assign(const CmContainer& other);
    bool appendAll(const CmContainer& other);
    bool append(CmObject* object);
    bool prepend(CmObject* object);
    bool insertAt(int32 index, CmObject* object);
    // Next to the first entry that isEqual (equalTo).
    bool insertAfter(CmObject* equalTo, CmObject* object);
    bool insertBefore(CmObject* equalTo, CmObject* object);
    bool insertAfter(CmIterator& iterator, CmObject* object);
    bool insertBefore(CmIterator& iterator, CmObject* object);
    bool replaceAt(int32 index, CmObject* object);
    int32 indexOf(CmIterator& iterator) const;
    // The caller takes over the list's reference.
    CmObject* removeFirst();
    CmObject* removeLast();

    CmObject* getFirst() const { return head ? head->object : nullptr; }
    CmObject* getLast() const { return tail ? tail->object : nullptr; }

protected:
    CmDLink* findNode(CmObject* object) const;
    CmDLink* findEqualNode(CmObject* query) const;
    // Links a new node before next (null: at the tail).
    bool linkBefore(CmDLink* next, CmObject* object);
    // Unlinks and frees the node; answers its entry.
    CmObject* unlink(CmDLink* node);

    CmDLink* head = nullptr;
    CmDLink* tail = nullptr;

    friend class CmDLinkedListIterator;
};

class CmDLinkedListIterator : public CmIterator {
public:
    explicit CmDLinkedListIterator(const CmDLinkedList* list) : CmIterator(list), node(list->head) {}

    bool isDone() const override { return node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return node ? node->object : nullptr; }
    void first() override { node = list()->head; }
    void last() override { node = list()->tail; }

    const CmDLink* getNode() const { return node; }

private:
    const CmDLinkedList* list() const { return static_cast<const CmDLinkedList*>(container); }

    const CmDLink* node;
};
