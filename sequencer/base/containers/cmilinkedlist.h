// `CmILinkedList`, the intrusive singly linked list, and its element class `CmILink`, for small
// registries (skin classes, archive nodes, track transfers).
//
// A link belongs to at most one list at a time; the list remembers itself in the link and
// refuses links that are already in a list. The list follows its ownership mode
// (cmcontainer.h); the container's equality searches answer "nothing found". No lock: one thread
// at a time, or under the owner's lock.
#pragma once

#include "sequencer/base/containers/cmintrusivelist.h"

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

extern template class CmIntrusiveList<CmILink>;

class CmILinkedList : public CmIntrusiveList<CmILink> {
public:
    CMOBJECT_CLASS(CmILinkedList, CmContainer)

    CmILinkedList() = default;
    // Clones every link: links cannot be in two lists.
    CmILinkedList(const CmILinkedList& other);
    CmILinkedList& operator=(const CmILinkedList&) = delete;
    ~CmILinkedList() override;

    CmObject* clone() const override { return new CmILinkedList(*this); }

    CMCONTAINER_DECLARE_ENTRY_OPS
    void copyFrom(const CmContainer& other) override;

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

protected:
    bool linkAfter(CmILink* prev, CmILink* link);
    CmILink* predecessor(const CmILink* link) const;
};

class CmILinkedListIterator : public CmIntrusiveListIterator<CmILinkedList, CmILink> {
public:
    using CmIntrusiveListIterator::CmIntrusiveListIterator;

    // Walks from the head to the link before.
    CmObject* previous() override;
};
