#include "sequencer/base/containers/cmilinkedlist.h"

#include "sequencer/base/containers/linkchain.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(CmILink, CmObject, 0)
CMOBJECT_REGISTER(CmILinkedList, CmContainer, 0)

namespace {

CmILink* asILink(CmObject* object) {
    return object && object->isTypeOf("CmILink") ? static_cast<CmILink*>(object) : nullptr;
}

} // namespace

CmILinkedList::CmILinkedList(const CmILinkedList& other) : CmContainer(other) {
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
        link->next = nullptr;
        link->list = nullptr;
        return append(link);
    });
}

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

bool CmILinkedList::append(CmILink* link) {
    return linkAfter(tail, link);
}

bool CmILinkedList::prepend(CmILink* link) {
    return linkAfter(nullptr, link);
}

bool CmILinkedList::insertAt(int32 index, CmILink* link) {
    if (!link || index < 0 || index >= sizeField) return false;
    CmILink* at = head;
    CmILink* prev = nullptr;
    for (int32 i = 0; i < index; i++) {
        prev = at;
        at = at->next;
    }
    return linkAfter(prev, link);
}

bool CmILinkedList::replaceAt(int32 index, CmILink* newLink) {
    if (!newLink || newLink->list || index < 0 || index >= sizeField) return false;
    CmILink* prev = nullptr;
    CmILink* old = head;
    for (int32 i = 0; i < index; i++) {
        prev = old;
        old = old->next;
    }
    newLink->next = old->next;
    newLink->list = this;
    if (prev)
        prev->next = newLink;
    else
        head = newLink;
    if (tail == old) tail = newLink;
    old->next = nullptr;
    old->list = nullptr;
    retainEntry(newLink);
    releaseEntry(old);
    return true;
}

bool CmILinkedList::insertAfter(CmILink* link, CmILink* newLink) {
    if (!link || link->list != this || !newLink) return false;
    return linkAfter(link, newLink);
}

bool CmILinkedList::insertBefore(CmILink* link, CmILink* newLink) {
    if (!link || link->list != this || !newLink) return false;
    return linkAfter(predecessor(link), newLink);
}

bool CmILinkedList::insertAfter(CmIterator& iterator, CmILink* newLink) {
    return insertAfter(asILink(iterator.current()), newLink);
}

bool CmILinkedList::insertBefore(CmIterator& iterator, CmILink* newLink) {
    return insertBefore(asILink(iterator.current()), newLink);
}

bool CmILinkedList::remove(CmILink* link) {
    if (!link || link->list != this) return false;
    if (link == tail) {
        removeLast();
        releaseEntry(link);
        return true;
    }
    CmILink* prev = predecessor(link);
    if (prev)
        prev->next = link->next;
    else
        head = link->next;
    link->next = nullptr;
    link->list = nullptr;
    sizeField--;
    releaseEntry(link);
    return true;
}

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

void CmILinkedList::removeAll() {
    CmILink* first = head;
    head = tail = nullptr;
    sizeField = 0;
    LinkChain<CmILink>::releaseEach(first, [this](CmILink* link) {
        link->list = nullptr;
        releaseEntry(link);
    });
}

CmILink* CmILinkedList::removeFirst() {
    CmILink* link = head;
    if (!link) return nullptr;
    head = link->next;
    if (!head) tail = nullptr;
    link->next = nullptr;
    link->list = nullptr;
    sizeField--;
    return link;
}

CmILink* CmILinkedList::removeLast() {
    CmILink* link = tail;
    if (!link) return nullptr;
    CmILink* prev = predecessor(link);
    tail = prev;
    if (prev)
        prev->next = nullptr;
    else
        head = nullptr;
    link->list = nullptr;
    sizeField--;
    return link;
}

CmObject* CmILinkedList::at(int32 index) const {
    if (index < 0 || index >= sizeField) return nullptr;
    return LinkChain<CmILink>::at(head, index);
}

int32 CmILinkedList::indexOf(CmObject* query) const {
    return LinkChain<CmILink>::indexOfEqual(head, query);
}

int32 CmILinkedList::indexOf(CmIterator& iterator) const {
    return LinkChain<CmILink>::indexOfLink(head, iterator.current());
}

CmILink* CmILinkedList::findEqual(CmObject* query) const {
    return LinkChain<CmILink>::findEqual(head, query);
}

int32 CmILinkedList::countEqualLinks(CmObject* query) const {
    return LinkChain<CmILink>::countEqual(head, query);
}

CmIterator* CmILinkedList::newIterator() const {
    return new CmILinkedListIterator(this);
}

CmObject* CmILinkedListIterator::next() {
    if (!link) return nullptr;
    CmILink* object = link;
    link = link->getNext();
    return object;
}

CmObject* CmILinkedListIterator::previous() {
    if (!link) return nullptr;
    CmILink* object = link;
    link = LinkChain<CmILink>::predecessor(list()->getHead(), link);
    return object;
}
