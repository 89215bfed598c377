/*
 * Keeps the chain of a singly linked list whose elements hold their own links. A link knows only
 * its successor, so changes are expressed as "after prev", with a null prev meaning the front.
 * Inserting before a link, removing one or stepping back therefore first walks from the head to
 * find the predecessor. Head, tail, sizeField and each link's list pointer change together, and
 * the list pointer decides whether a link may be inserted or removed.
 */
#include "sequencer/base/containers/cmilinkedlist.h"

#include "sequencer/base/containers/linkchain.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(CmILink, CmObject, 0)
CMOBJECT_REGISTER(CmILinkedList, CmContainer, 0)

namespace {

// Null for a null object or another type; linkAfter and remove refuse null, so callers need no
// test of their own.
CmILink* asILink(CmObject* object) {
    return object && object->isTypeOf("CmILink") ? static_cast<CmILink*>(object) : nullptr;
}

} // namespace

CmILinkedList::CmILinkedList(const CmILinkedList& other) : CmIntrusiveList(other) {
    copyFrom(other);
}

CmILinkedList::~CmILinkedList() {
    removeAll();
}

void CmILinkedList::copyFrom(const CmContainer& other) {
    if (&other == this) return;
    ownership = kOwning;
    cloneEachEntry(other, [this](CmObject* copy) {
        CmILink* link = asILink(copy);
        if (!link) return false;
        // The clone's next was copied from the source link and still points into the source's
        // chain.
        link->next = nullptr;
        link->list = nullptr;
        return append(link);
    });
}

// prev must be a link of this list or null; the insert calls check that first. A link that already
// has a list is refused before anything changes.
bool CmILinkedList::linkAfter(CmILink* prev, CmILink* link) {
    if (!link || link->list) return false;
    LinkChain<CmILink>::linkAfter(head, tail, prev, link);
    link->list = this;
    sizeField++;
    retainEntry(link);
    return true;
}

CmILink* CmILinkedList::predecessor(const CmILink* link) const {
    return LinkChain<CmILink>::predecessor(head, link);
}

bool CmILinkedList::add(CmObject* object) {
    return append(asILink(object));
}

// On an empty list tail is null, which puts the link at the front, as prepend does.
bool CmILinkedList::append(CmILink* link) {
    return linkAfter(tail, link);
}

bool CmILinkedList::prepend(CmILink* link) {
    return linkAfter(nullptr, link);
}

// Unlike append, this needs an existing link at index: an empty list refuses 0, and with 3 links
// the last valid index is 2, which inserts after link 1.
bool CmILinkedList::insertAt(int32 index, CmILink* link) {
    if (!link || index < 0 || index >= sizeField) return false;
    return linkAfter(index > 0 ? LinkChain<CmILink>::at(head, index - 1) : nullptr, link);
}

// The new link takes the place after the same prev, so sizeField stays as it is. newLink is tested
// for a list up front because the chain is changed here directly, without linkAfter's own check.
bool CmILinkedList::replaceAt(int32 index, CmILink* newLink) {
    if (!newLink || newLink->list || index < 0 || index >= sizeField) return false;
    CmILink* prev = index > 0 ? LinkChain<CmILink>::at(head, index - 1) : nullptr;
    CmILink* old = prev ? prev->next : head;
    LinkChain<CmILink>::unlinkAfter(head, tail, prev, old);
    LinkChain<CmILink>::linkAfter(head, tail, prev, newLink);
    newLink->list = this;
    old->next = nullptr;
    old->list = nullptr;
    retainEntry(newLink);
    // Last, as it may free old.
    releaseEntry(old);
    return true;
}

bool CmILinkedList::insertAfter(CmILink* link, CmILink* newLink) {
    if (!link || link->list != this || !newLink) return false;
    return linkAfter(link, newLink);
}

bool CmILinkedList::insertBefore(CmILink* link, CmILink* newLink) {
    if (!link || link->list != this || !newLink) return false;
    // For the head there is no predecessor, and the resulting null makes newLink the new head.
    return linkAfter(predecessor(link), newLink);
}

bool CmILinkedList::insertAfter(CmIterator& iterator, CmILink* newLink) {
    return insertAfter(asILink(iterator.current()), newLink);
}

bool CmILinkedList::insertBefore(CmIterator& iterator, CmILink* newLink) {
    return insertBefore(asILink(iterator.current()), newLink);
}

// Costs a walk to the predecessor, except for the head. removeLast does not release, so the tail
// branch releases the link itself.
bool CmILinkedList::remove(CmILink* link) {
    if (!link || link->list != this) return false;
    if (link == tail) {
        removeLast();
        releaseEntry(link);
        return true;
    }
    LinkChain<CmILink>::unlinkAfter(head, tail, predecessor(link), link);
    link->next = nullptr;
    link->list = nullptr;
    sizeField--;
    releaseEntry(link);
    return true;
}

// The base containsEqual answers false, so this removes nothing unless a derived list overrides
// it.
bool CmILinkedList::remove(CmObject* object) {
    CmILink* link = asILink(object);
    return link && containsEqual(object) && remove(link);
}

bool CmILinkedList::remove(CmIterator& iterator) {
    return remove(asILink(iterator.current()));
}

bool CmILinkedList::removeAtIndex(int32 index) {
    return remove(asILink(at(index)));
}

// The list reads as empty before the first release, so code run by a release cannot reach links
// already freed.
void CmILinkedList::removeAll() {
    CmILink* first = head;
    head = tail = nullptr;
    sizeField = 0;
    LinkChain<CmILink>::releaseEach(first, [this](CmILink* link) {
        // A link that outlives its release keeps no pointer to its old neighbour, which may be
        // freed.
        link->next = nullptr;
        link->list = nullptr;
        releaseEntry(link);
    });
}

// No releaseEntry here: the reference passes to the caller with the link.
CmILink* CmILinkedList::removeFirst() {
    CmILink* link = head;
    if (!link) return nullptr;
    LinkChain<CmILink>::unlinkAfter(head, tail, nullptr, link);
    link->next = nullptr;
    link->list = nullptr;
    sizeField--;
    return link;
}

CmILink* CmILinkedList::removeLast() {
    CmILink* link = tail;
    if (!link) return nullptr;
    // Finding the new tail takes a walk over the whole list. The link's next needs no clearing,
    // since a tail's next is already null.
    LinkChain<CmILink>::unlinkAfter(head, tail, predecessor(link), link);
    link->list = nullptr;
    sizeField--;
    return link;
}

CmIterator* CmILinkedList::newIterator() const {
    return new CmILinkedListIterator(this);
}

// Each step back walks from the head again, so a full backward pass takes time quadratic in the
// count.
CmObject* CmILinkedListIterator::previous() {
    if (!link) return nullptr;
    CmILink* object = link;
    link = LinkChain<CmILink>::predecessor(list()->getHead(), link);
    return object;
}
