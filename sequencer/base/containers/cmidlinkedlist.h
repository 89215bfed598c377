// `CmIDLinkedList`, the intrusive doubly linked list, and its element class `CmIDLink`: the
// elements carry their own links, so an element (such as a model event) can be unlinked or
// reached from its neighbours without searching.
//
// A link belongs to at most one list at a time; the list remembers itself in the link so that
// it refuses to unlink a link of another list. The list follows its ownership mode
// (cmcontainer.h). The equality searches of the container answer "nothing found": derived lists
// give them their own rules. No lock: one thread at a time, or under the owner's lock.
#pragma once

#include "sequencer/base/containers/cmintrusivelist.h"

class CmIDLinkedList;
template <class Link> struct LinkChain;

class CmIDLink : public CmObject {
public:
    CMOBJECT_CLASS(CmIDLink, CmObject)

    CmIDLink() = default;
    // Copies the link fields, but a copy is a member of no list until one inserts it.
    CmIDLink(const CmIDLink& other) : CmObject(other), next(other.next), previous(other.previous) {}
    CmIDLink& operator=(const CmIDLink&) = delete;

    CmObject* clone() const override { return new CmIDLink(*this); }

    CmIDLink* getNext() const { return next; }
    CmIDLink* getPrevious() const { return previous; }
    // The list this link is a member of, null when none.
    CmIDLinkedList* getList() const { return list; }

private:
    friend class CmIDLinkedList;
    friend struct LinkChain<CmIDLink>;

    CmIDLink* next = nullptr;
    CmIDLink* previous = nullptr;
    CmIDLinkedList* list = nullptr;
};

extern template class CmIntrusiveList<CmIDLink>;

class CmIDLinkedList : public CmIntrusiveList<CmIDLink> {
public:
    CMOBJECT_CLASS(CmIDLinkedList, CmContainer)

    CmIDLinkedList() = default;
    // Links cannot be in two lists: a copy clones every link whatever the source's mode, and so
    // owns its links.
    CmIDLinkedList(const CmIDLinkedList& other);
    CmIDLinkedList& operator=(const CmIDLinkedList&) = delete;
    ~CmIDLinkedList() override;

    CmObject* clone() const override { return new CmIDLinkedList(*this); }

    // add appends a `CmIDLink`; any other object is refused.
    CMCONTAINER_DECLARE_ENTRY_OPS
    // Clones each link (links cannot join two lists) and becomes owning.
    void copyFrom(const CmContainer& other) override;

    bool append(CmIDLink* link);
    bool addTail(CmIDLink* link) { return append(link); }
    bool prepend(CmIDLink* link);
    bool insertAt(int32 index, CmIDLink* link);
    bool insertSorted(CmIDLink* link);
    bool insertAfter(CmIDLink* link, CmIDLink* newLink);
    bool insertBefore(CmIDLink* link, CmIDLink* newLink);
    bool insertAfter(CmIterator& iterator, CmIDLink* newLink);
    bool insertBefore(CmIterator& iterator, CmIDLink* newLink);
    // Unlinks a link of this list; false for a link of no list or of another list.
    bool remove(CmIDLink* link);
    // The caller takes over the list's reference.
    CmIDLink* removeFirst();
    CmIDLink* removeLast();
    bool replaceAt(int32 index, CmIDLink* newLink);
    bool takeOver(CmIDLinkedList& other);
    bool swap(CmIDLinkedList& other);
    bool appendList(CmIDLinkedList& other);
    bool prependList(CmIDLinkedList& other);

    bool isMember(const CmIDLink* link) const { return link && link->list == this; }

protected:
    // Links a link that is in no list between prev and next (either may be null).
    bool linkBetween(CmIDLink* prev, CmIDLink* next, CmIDLink* link);
    void cutOut(CmIDLink* link);
    void adoptLinks(CmIDLink* first);
};

class CmIDLinkedListIterator : public CmIntrusiveListIterator<CmIDLinkedList, CmIDLink> {
public:
    using CmIntrusiveListIterator::CmIntrusiveListIterator;

    CmObject* previous() override;
    // Stands on object directly when it is a link of this list, else at the end.
    bool moveTo(CmObject* object) override;

    CmIDLink* getLink() const { return link; }
};
