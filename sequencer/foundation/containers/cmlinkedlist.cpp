#include "sequencer/foundation/containers/cmlinkedlist.h"

#include "sequencer/base/containers/linkchain.h"
#include "sequencer/base/objects/metaclass.h"

#include <new>

CMOBJECT_REGISTER(CmLinkedList, CmContainer, 0)
CMOBJECT_REGISTER(CmQueue, CmLinkedList, 0)

CmLinkedList::CmLinkedList(const CmLinkedList& other) : CmContainer(other) {
    copyFrom(other);
}

CmLinkedList::CmLinkedList(const CmContainer& other) {
    copyFrom(other);
}

CmLinkedList::~CmLinkedList() {
    removeAll();
}

CmObject* CmLinkedList::clone() const {
    return new CmLinkedList(*this);
}

void CmLinkedList::assign(const CmContainer& other) {
    if (&other == this) return;
    removeAll();
    copyFrom(other);
}

bool CmLinkedList::linkAfter(CmLink* prev, CmObject* object) {
    auto* link = new (std::nothrow) CmLink{nullptr, object};
    if (!link) return false;
    LinkChain<CmLink>::linkAfter(head, tail, prev, link);
    retainEntry(object);
    sizeField++;
    return true;
}

CmLink* CmLinkedList::findLink(CmObject* object, CmLink** prev) const {
    CmLink* before = nullptr;
    for (CmLink* link = head; link; before = link, link = link->next)
        if (link->object == object) {
            if (prev) *prev = before;
            return link;
        }
    return nullptr;
}

bool CmLinkedList::append(CmObject* object) {
    return object && linkAfter(tail, object);
}

bool CmLinkedList::prepend(CmObject* object) {
    return object && linkAfter(nullptr, object);
}

bool CmLinkedList::appendAll(const CmContainer& other) {
    CmIterator* it = other.newIterator();
    while (!it->isDone()) add(it->next());
    delete it;
    return true;
}

bool CmLinkedList::insertAt(int32 index, CmObject* object) {
    if (!object || index < 0 || index > sizeField) return false;
    if (index == sizeField) return append(object);
    if (index == 0) return prepend(object);
    return insertBefore(at(index), object);
}

bool CmLinkedList::insertBefore(CmObject* existing, CmObject* object) {
    if (!existing || !object) return false;
    CmLink* prev = nullptr;
    if (!findLink(existing, &prev)) return false;
    return linkAfter(prev, object);
}

bool CmLinkedList::insertAfter(CmObject* existing, CmObject* object) {
    if (!existing || !object) return false;
    CmLink* link = findLink(existing);
    return link && linkAfter(link, object);
}

bool CmLinkedList::insertBefore(CmIterator& iterator, CmObject* object) {
    return !iterator.isDone() && insertBefore(iterator.current(), object);
}

bool CmLinkedList::insertAfter(CmIterator& iterator, CmObject* object) {
    return !iterator.isDone() && insertAfter(iterator.current(), object);
}

bool CmLinkedList::insertSorted(CmObject* object) {
    if (!object) return false;
    if (!head) return add(object);
    if (object->compare(tail->object) >= 0) return append(object);
    if (object->compare(head->object) <= 0) return prepend(object);
    CmLink* prev = nullptr;
    for (CmLink* link = head; link; prev = link, link = link->next)
        if (object->compare(link->object) < 0) return linkAfter(prev, object);
    return append(object);
}

bool CmLinkedList::replaceAt(int32 index, CmObject* object) {
    if (!object || index < 0 || index >= sizeField) return false;
    CmLink* link = LinkChain<CmLink>::at(head, index);
    // The entry itself again: releasing it first could free what is about to be stored.
    if (link->object == object) return true;
    releaseEntry(link->object);
    link->object = object;
    retainEntry(object);
    return true;
}

bool CmLinkedList::removeObject(CmObject* object) {
    if (!object) return false;
    CmLink* prev = nullptr;
    CmLink* link = findLink(object, &prev);
    if (!link) return false;
    LinkChain<CmLink>::unlinkAfter(head, tail, prev, link);
    sizeField--;
    delete link;
    releaseEntry(object);
    return true;
}

bool CmLinkedList::remove(CmIterator& iterator) {
    return removeObject(iterator.current());
}

bool CmLinkedList::removeAtIndex(int32 index) {
    CmObject* object = at(index);
    return object && removeObject(object);
}

void CmLinkedList::removeAll() {
    CmLink* link = head;
    head = tail = nullptr;
    sizeField = 0;
    LinkChain<CmLink>::releaseEach(link, [this](CmLink* each) {
        releaseEntry(each->object);
        delete each;
    });
}

CmObject* CmLinkedList::removeFirst() {
    if (!head) return nullptr;
    CmLink* link = head;
    head = link->next;
    if (!head) tail = nullptr;
    sizeField--;
    CmObject* object = link->object;
    delete link;
    return object;
}

CmObject* CmLinkedList::removeLast() {
    if (!tail) return nullptr;
    CmLink* last = tail;
    LinkChain<CmLink>::unlinkAfter(head, tail, LinkChain<CmLink>::predecessor(head, last), last);
    sizeField--;
    CmObject* object = last->object;
    delete last;
    return object;
}

CmObject* CmLinkedList::at(int32 index) const {
    if (index < 0 || index >= sizeField) return nullptr;
    CmLink* link = LinkChain<CmLink>::at(head, index);
    return link ? link->object : nullptr;
}

CmObject* CmLinkedList::find(CmObject* query) const {
    if (!query) return nullptr;
    for (CmLink* link = head; link; link = link->next)
        if (link->object->isEqual(query)) return link->object;
    return nullptr;
}

bool CmLinkedList::containsIdentical(CmObject* object) const {
    return object && findLink(object);
}

int32 CmLinkedList::countEqual(CmObject* query) const {
    if (!query) return 0;
    int32 found = 0;
    for (CmLink* link = head; link; link = link->next)
        if (link->object->isEqual(query)) found++;
    return found;
}

int32 CmLinkedList::indexOf(CmObject* query) const {
    if (!query) return -1;
    int32 index = 0;
    for (CmLink* link = head; link; link = link->next, index++)
        if (link->object->isEqual(query)) return index;
    return -1;
}

int32 CmLinkedList::indexOf(CmIterator& iterator) const {
    return iterator.isDone() ? -1 : indexOfIdentical(iterator.current());
}

int32 CmLinkedList::indexOfIdentical(CmObject* object) const {
    if (!object) return -1;
    int32 index = 0;
    for (CmLink* link = head; link; link = link->next, index++)
        if (link->object == object) return index;
    return -1;
}

CmIterator* CmLinkedList::newIterator() const {
    return new CmLinkedListIterator(this);
}

CmLinkedListIterator::CmLinkedListIterator(const CmLinkedList* list) : CmIterator(list), link(list->head) {}

CmObject* CmLinkedListIterator::next() {
    if (!link) return nullptr;
    CmObject* object = link->object;
    link = link->next;
    return object;
}

CmObject* CmLinkedListIterator::previous() {
    if (!link) return nullptr;
    CmObject* object = link->object;
    link = LinkChain<CmLink>::predecessor(list()->head, link);
    return object;
}

void CmLinkedListIterator::first() {
    link = list()->head;
}

void CmLinkedListIterator::last() {
    link = list()->tail;
}
