/*
 * Keeps the chain of a doubly linked list whose elements hold their own links. The insert calls
 * end in linkBetween, which refuses a link that already has a list; the single removals go through
 * cutOut, which only unlinks and leaves the reference to its caller. Head, tail, sizeField and
 * each link's list pointer must change together, because membership is judged by that pointer
 * alone. Whole-list moves hand over the chain without touching the references one by one, then
 * point the moved links at their new list.
 */
#include "sequencer/base/containers/cmidlinkedlist.h"

#include "sequencer/base/containers/linkchain.h"

#include "sequencer/base/objects/metaclass.h"

#include <utility>

CMOBJECT_REGISTER(CmIDLink, CmObject, 0)
CMOBJECT_REGISTER(CmIDLinkedList, CmContainer, 0)

namespace {

// Null for a null object or one of another type. The callers pass that null straight on, as
// linkBetween, isMember and the remove calls refuse it.
CmIDLink* asIDLink(CmObject* object) {
    return object && object->isTypeOf("CmIDLink") ? static_cast<CmIDLink*>(object) : nullptr;
}

} // namespace

// The base copies only the container's state and leaves head and tail null; the links come from
// copyFrom as clones.
CmIDLinkedList::CmIDLinkedList(const CmIDLinkedList& other) : CmIntrusiveList(other) {
    copyFrom(other);
}

CmIDLinkedList::~CmIDLinkedList() {
    removeAll();
}

void CmIDLinkedList::copyFrom(const CmContainer& other) {
    if (&other == this) return;
    // Set before the first clone is appended, so the clones enter under the owning mode.
    ownership = kOwning;
    cloneEachEntry(other, [this](CmObject* copy) {
        CmIDLink* link = asIDLink(copy);
        if (!link) return false;
        // A clone copies the source's link fields; it joins this list as a fresh link.
        link->next = link->previous = nullptr;
        link->list = nullptr;
        return append(link);
    });
}

// Trusts that prev and next are neighbours in this list, or null at an end. A null prev makes link
// the head, a null next makes it the tail; on an empty list append passes null for both, so link
// becomes both. The reference is taken only once nothing can fail.
bool CmIDLinkedList::linkBetween(CmIDLink* prev, CmIDLink* next, CmIDLink* link) {
    // A link of another list (or already of this one) cannot be linked in a second time.
    if (!link || link->list) return false;
    link->previous = prev;
    link->next = next;
    link->list = this;
    if (prev)
        prev->next = link;
    else
        head = link;
    if (next)
        next->previous = link;
    else
        tail = link;
    sizeField++;
    retainEntry(link);
    return true;
}

// The link must be a member of this list. Its reference is not released here: remove and replaceAt
// do that afterwards, removeFirst and removeLast pass it to their caller.
void CmIDLinkedList::cutOut(CmIDLink* link) {
    if (link->previous)
        link->previous->next = link->next;
    else
        head = link->next;
    if (link->next)
        link->next->previous = link->previous;
    else
        tail = link->previous;
    link->next = link->previous = nullptr;
    link->list = nullptr;
    sizeField--;
}

bool CmIDLinkedList::add(CmObject* object) {
    return append(asIDLink(object));
}

bool CmIDLinkedList::append(CmIDLink* link) {
    return linkBetween(tail, nullptr, link);
}

bool CmIDLinkedList::prepend(CmIDLink* link) {
    return linkBetween(nullptr, head, link);
}

// An index equal to the count appends: with 3 links, 0 to 3 are accepted. The two ends are handled
// first, so the lookup below finds an existing link.
bool CmIDLinkedList::insertAt(int32 index, CmIDLink* link) {
    if (!link || index < 0 || index > sizeField) return false;
    if (index == 0) return prepend(link);
    if (index == sizeField) return append(link);
    CmIDLink* at = LinkChain<CmIDLink>::at(head, index);
    return linkBetween(at->previous, at, link);
}

// Expects a list already in compare order. The tail is tried first, so adding in ascending order
// needs no walk. The strict test in the loop puts a link behind its equals: 3 into 1, 3, 3, 5
// lands before the 5. A link equal to the head but below the tail goes in front of the head.
bool CmIDLinkedList::insertSorted(CmIDLink* link) {
    if (!link) return false;
    if (!head) return append(link);
    if (link->compare(tail) >= 0) return append(link);
    if (link->compare(head) <= 0) return prepend(link);
    for (CmIDLink* at = head; at; at = at->next)
        if (link->compare(at) < 0) return linkBetween(at->previous, at, link);
    return append(link);
}

// linkBetween does not check the neighbours it is given, so membership of link is settled here; a
// link of another list would tie the two chains together.
bool CmIDLinkedList::insertAfter(CmIDLink* link, CmIDLink* newLink) {
    if (!isMember(link) || !newLink) return false;
    return linkBetween(link, link->next, newLink);
}

bool CmIDLinkedList::insertBefore(CmIDLink* link, CmIDLink* newLink) {
    if (!isMember(link) || !newLink) return false;
    return linkBetween(link->previous, link, newLink);
}

// An iterator at its end has a null current, which is refused.
bool CmIDLinkedList::insertAfter(CmIterator& iterator, CmIDLink* newLink) {
    return insertAfter(asIDLink(iterator.current()), newLink);
}

bool CmIDLinkedList::insertBefore(CmIterator& iterator, CmIDLink* newLink) {
    return insertBefore(asIDLink(iterator.current()), newLink);
}

bool CmIDLinkedList::remove(CmIDLink* link) {
    if (!isMember(link)) return false;
    cutOut(link);
    // Comes last, since the release may free the link.
    releaseEntry(link);
    return true;
}

// containsEqual answers false in the base, so removal by object takes effect only in a derived
// list that overrides it.
bool CmIDLinkedList::remove(CmObject* object) {
    CmIDLink* link = asIDLink(object);
    return link && containsEqual(object) && remove(link);
}

bool CmIDLinkedList::remove(CmIterator& iterator) {
    return remove(asIDLink(iterator.current()));
}

bool CmIDLinkedList::removeAtIndex(int32 index) {
    return remove(asIDLink(at(index)));
}

// The list is emptied before any link is released, so code run by a release finds an empty list
// and not a half-freed chain.
void CmIDLinkedList::removeAll() {
    CmIDLink* first = head;
    head = tail = nullptr;
    sizeField = 0;
    LinkChain<CmIDLink>::releaseEach(first, [this](CmIDLink* link) {
        // A link that outlives its release (mode 0, or held elsewhere) is a member of no list and
        // keeps no pointers to its old neighbours, which may be freed.
        link->next = link->previous = nullptr;
        link->list = nullptr;
        releaseEntry(link);
    });
}

CmIDLink* CmIDLinkedList::removeFirst() {
    CmIDLink* link = head;
    if (link) cutOut(link);
    return link;
}

CmIDLink* CmIDLinkedList::removeLast() {
    CmIDLink* link = tail;
    if (link) cutOut(link);
    return link;
}

bool CmIDLinkedList::replaceAt(int32 index, CmIDLink* newLink) {
    // Everything that could make linkBetween refuse is tested before the old link is cut out;
    // otherwise a refusal would leave the list one link short.
    if (!newLink || newLink->list || index < 0 || index >= sizeField) return false;
    CmIDLink* old = asIDLink(at(index));
    CmIDLink* prev = old->previous;
    CmIDLink* next = old->next;
    cutOut(old);
    linkBetween(prev, next, newLink);
    releaseEntry(old);
    return true;
}

// Walks to the end of the chain, so moving a list costs time in proportion to the links moved.
void CmIDLinkedList::adoptLinks(CmIDLink* first) {
    for (CmIDLink* link = first; link; link = link->next) link->list = this;
}

bool CmIDLinkedList::takeOver(CmIDLinkedList& other) {
    if (&other == this) return false;
    // Runs before the mode is replaced, so the old links are released under the mode they were
    // held in.
    removeAll();
    head = other.head;
    tail = other.tail;
    sizeField = other.sizeField;
    ownership = other.ownership;
    takeHeldReferences(other);
    other.head = other.tail = nullptr;
    other.sizeField = 0;
    adoptLinks(head);
    return true;
}

bool CmIDLinkedList::swap(CmIDLinkedList& other) {
    if (&other == this) return false;
    std::swap(head, other.head);
    std::swap(tail, other.tail);
    std::swap(sizeField, other.sizeField);
    std::swap(ownership, other.ownership);
    swapHeldReferences(other);
    // Both chains need this: the links still name the list they came from, and isMember would
    // refuse them.
    adoptLinks(head);
    other.adoptLinks(other.head);
    return true;
}

// An empty list takes over other's ownership mode along with its links; a filled one keeps its own
// mode. Appending a list to itself is refused, as it would close the chain into a ring.
bool CmIDLinkedList::appendList(CmIDLinkedList& other) {
    if (&other == this) return false;
    if (!head) return takeOver(other);
    if (!other.head) return true;
    adoptLinks(other.head);
    tail->next = other.head;
    other.head->previous = tail;
    tail = other.tail;
    sizeField += other.sizeField;
    takeHeldReferences(other);
    other.head = other.tail = nullptr;
    other.sizeField = 0;
    return true;
}

bool CmIDLinkedList::prependList(CmIDLinkedList& other) {
    if (&other == this) return false;
    if (!head) return takeOver(other);
    if (!other.head) return true;
    // Done while the incoming chain still ends at its own tail; after the join the walk would run
    // on through this list's links.
    adoptLinks(other.head);
    other.tail->next = head;
    head->previous = other.tail;
    head = other.head;
    sizeField += other.sizeField;
    takeHeldReferences(other);
    other.head = other.tail = nullptr;
    other.sizeField = 0;
    return true;
}

CmIterator* CmIDLinkedList::newIterator() const {
    return new CmIDLinkedListIterator(this);
}

// Returns the link stood on and then steps back, mirroring next. After the head has been returned
// the iterator is done.
CmObject* CmIDLinkedListIterator::previous() {
    if (!link) return nullptr;
    CmIDLink* object = link;
    link = link->getPrevious();
    return object;
}

// The result is true either way; isDone or current tells whether object was found.
bool CmIDLinkedListIterator::moveTo(CmObject* object) {
    CmIDLink* target = asIDLink(object);
    link = list()->isMember(target) ? target : nullptr;
    return true;
}
