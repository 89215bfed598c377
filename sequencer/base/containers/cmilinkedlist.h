// `CmILinkedList`, the intrusive singly linked list, and its element class `CmILink`, for small
// registries (skin classes, archive nodes, track transfers).
//
// A link belongs to at most one list at a time; the list remembers itself in the link and
// refuses links that are already in a list. The list follows its ownership mode
// (cmcontainer.h); the container's equality searches answer "nothing found". No lock: one thread
// at a time, or under the owner's lock.
#pragma once

#include "sequencer/foundation/containers/cmcontainer.h"

class CmILinkedList;
template <class Link> struct LinkChain;

class CmILink : public CmObject {
public:
    CMOBJECT_CLASS(CmILink, CmObject)

    CmILink() = default;
    CmILink(const CmILink& other) : CmObject(other), next(other.next) {}
    CmILink& operator=(const CmILink&) = delete;

    CmObject* clone() const override { return new CmILink(*this); }

    CmILink* getNext() const { return next; }
    CmILinkedList* getList() const { return list; }

private:
    friend class CmILinkedList;
    friend struct LinkChain<CmILink>;

    CmILink* next = nullptr;
    CmILinkedList* list = nullptr;
};

class CmILinkedList : public CmContainer {
public:
    CMOBJECT_CLASS(CmILinkedList, CmContainer)

    CmILinkedList() = default;
    // Clones every link: links cannot be in two lists.
    CmILinkedList(const CmILinkedList& other);
    CmILinkedList& operator=(const CmILinkedList&) = delete;
    ~CmILinkedList() override;

    CmObject* clone() const override { return new CmILinkedList(*this); }

    bool add(CmObject* object) override;
    bool remove(CmIterator& iterator) override;
    bool remove(CmObject* object) override;
    bool removeAtIndex(int32 index) override;
    void removeAll() override;
    CmObject* at(int32 index) const override;
    CmObject* find(CmObject*) const override { return nullptr; }
    bool containsEqual(CmObject*) const override { return false; }
    int32 countEqual(CmObject*) const override { return 0; }
    CmIterator* newIterator() const override;
    void copyFrom(const CmContainer& other) override;

    using CmContainer::removeAll;

    bool append(CmILink* link);
    bool addTail(CmILink* link) { return append(link); }
    bool prepend(CmILink* link);
    // Before the link at index, which must lie in 0 .. count - 1.
    bool insertAt(int32 index, CmILink* link);
    bool replaceAt(int32 index, CmILink* newLink);
    bool insertAfter(CmILink* link, CmILink* newLink);
    bool insertBefore(CmILink* link, CmILink* newLink);
    bool insertAfter(CmIterator& iterator, CmILink* newLink);
    bool insertBefore(CmIterator& iterator, CmILink* newLink);
    bool remove(CmILink* link);
    // The caller takes over the list's reference.
    CmILink* removeFirst();
    CmILink* removeLast();
    int32 indexOf(CmObject* query) const override;
    int32 indexOf(CmIterator& iterator) const;

    CmILink* findEqual(CmObject* query) const;
    bool containsEqualLink(CmObject* query) const { return findEqual(query) != nullptr; }
    int32 countEqualLinks(CmObject* query) const;

    CmILink* getHead() const { return head; }
    CmILink* getTail() const { return tail; }

protected:
    bool linkAfter(CmILink* prev, CmILink* link);
    CmILink* predecessor(const CmILink* link) const;

    CmILink* head = nullptr;
    CmILink* tail = nullptr;
};

class CmILinkedListIterator : public CmIterator {
public:
    explicit CmILinkedListIterator(const CmILinkedList* list) : CmIterator(list), link(list->getHead()) {}

    bool isDone() const override { return link == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return link; }
    void first() override { link = list()->getHead(); }
    void last() override { link = list()->getTail(); }

private:
    const CmILinkedList* list() const { return static_cast<const CmILinkedList*>(container); }

    CmILink* link;
};
