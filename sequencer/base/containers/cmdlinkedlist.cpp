#include "sequencer/base/containers/cmdlinkedlist.h"

#include "sequencer/base/containers/linkchain.h"
#include "sequencer/base/objects/metaclass.h"

#include <new>

CMOBJECT_REGISTER(CmDLinkedList, CmContainer, 0)

CmDLinkedList::CmDLinkedList(const CmDLinkedList& other) : CmContainer(other) {
    copyFrom(other);
}

CmDLinkedList::CmDLinkedList(const CmContainer& other) {
    copyFrom(other);
}

CmDLinkedList::~CmDLinkedList() {
    removeAll();
}

void CmDLinkedList::assign(const CmContainer& other) {
    if (&other == this) return;
    removeAll();
    copyFrom(other);
}

bool CmDLinkedList::appendAll(const CmContainer& other) {
    CmIterator* it = other.newIterator();
    while (!it->isDone()) add(it->next());
    delete it;
    return true;
}

bool CmDLinkedList::linkBefore(CmDLink* next, CmObject* object) {
    if (!object) return false;
    auto* node = new (std::nothrow) CmDLink{next, object, next ? next->previous : tail};
    if (!node) return false;
    if (node->previous)
        node->previous->next = node;
    else
        head = node;
    if (next)
        next->previous = node;
    else
        tail = node;
    sizeField++;
    retainEntry(object);
    return true;
}

CmObject* CmDLinkedList::unlink(CmDLink* node) {
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail = node->previous;
    sizeField--;
    CmObject* object = node->object;
    delete node;
    return object;
}

bool CmDLinkedList::append(CmObject* object) {
    return linkBefore(nullptr, object);
}

bool CmDLinkedList::prepend(CmObject* object) {
    return linkBefore(head, object);
}

bool CmDLinkedList::insertAt(int32 index, CmObject* object) {
    if (!object || index < 0 || index > sizeField) return false;
    // At index sizeField the walk ends past the tail: linkBefore(null) appends.
    return linkBefore(LinkChain<CmDLink>::at(head, index), object);
}

bool CmDLinkedList::insertAfter(CmObject* equalTo, CmObject* object) {
    CmDLink* node = findEqualNode(equalTo);
    return node && linkBefore(node->next, object);
}

bool CmDLinkedList::insertBefore(CmObject* equalTo, CmObject* object) {
    CmDLink* node = findEqualNode(equalTo);
    return node && linkBefore(node, object);
}

bool CmDLinkedList::insertAfter(CmIterator& iterator, CmObject* object) {
    auto* it = dynamic_cast<CmDLinkedListIterator*>(&iterator);
    CmDLink* node = it && it->getContainer() == this ? const_cast<CmDLink*>(it->getNode()) : nullptr;
    return node && linkBefore(node->next, object);
}

bool CmDLinkedList::insertBefore(CmIterator& iterator, CmObject* object) {
    auto* it = dynamic_cast<CmDLinkedListIterator*>(&iterator);
    CmDLink* node = it && it->getContainer() == this ? const_cast<CmDLink*>(it->getNode()) : nullptr;
    return node && linkBefore(node, object);
}

bool CmDLinkedList::replaceAt(int32 index, CmObject* object) {
    if (!object || index < 0 || index >= sizeField) return false;
    CmDLink* node = LinkChain<CmDLink>::at(head, index);
    // The entry itself again: releasing it first could free what is about to be stored.
    if (node->object == object) return true;
    releaseEntry(node->object);
    node->object = object;
    retainEntry(object);
    return true;
}

bool CmDLinkedList::removeAtIndex(int32 index) {
    if (index < 0 || index >= sizeField) return false;
    releaseEntry(unlink(LinkChain<CmDLink>::at(head, index)));
    return true;
}

bool CmDLinkedList::remove(CmIterator& iterator) {
    return remove(iterator.current());
}

bool CmDLinkedList::remove(CmObject* object) {
    if (!object) return false;
    CmDLink* node = findNode(object);
    if (!node) return false;
    releaseEntry(unlink(node));
    return true;
}

void CmDLinkedList::removeAll() {
    CmDLink* node = head;
    head = tail = nullptr;
    sizeField = 0;
    LinkChain<CmDLink>::releaseEach(node, [this](CmDLink* each) {
        releaseEntry(each->object);
        delete each;
    });
}

CmObject* CmDLinkedList::removeFirst() {
    return head ? unlink(head) : nullptr;
}

CmObject* CmDLinkedList::removeLast() {
    return tail ? unlink(tail) : nullptr;
}

CmObject* CmDLinkedList::at(int32 index) const {
    if (index < 0 || index >= sizeField) return nullptr;
    CmDLink* node = LinkChain<CmDLink>::at(head, index);
    return node ? node->object : nullptr;
}

CmDLink* CmDLinkedList::findNode(CmObject* object) const {
    for (CmDLink* node = head; node; node = node->next)
        if (node->object == object) return node;
    return nullptr;
}

CmDLink* CmDLinkedList::findEqualNode(CmObject* query) const {
    if (!query) return nullptr;
    for (CmDLink* node = head; node; node = node->next)
        if (node->object->isEqual(query)) return node;
    return nullptr;
}

CmObject* CmDLinkedList::find(CmObject* query) const {
    CmDLink* node = findEqualNode(query);
    return node ? node->object : nullptr;
}

int32 CmDLinkedList::countEqual(CmObject* query) const {
    if (!query) return 0;
    int32 found = 0;
    for (CmDLink* node = head; node; node = node->next)
        if (node->object->isEqual(query)) found++;
    return found;
}

int32 CmDLinkedList::indexOf(CmObject* query) const {
    if (!query) return -1;
    int32 index = 0;
    for (CmDLink* node = head; node; node = node->next, index++)
        if (node->object->isEqual(query)) return index;
    return -1;
}

int32 CmDLinkedList::indexOf(CmIterator& iterator) const {
    CmObject* object = iterator.current();
    if (!object) return -1;
    int32 index = 0;
    for (CmDLink* node = head; node; node = node->next, index++)
        if (node->object == object) return index;
    return -1;
}

CmIterator* CmDLinkedList::newIterator() const {
    return new CmDLinkedListIterator(this);
}

CmObject* CmDLinkedListIterator::next() {
    if (!node) return nullptr;
    CmObject* object = node->object;
    node = node->next;
    return object;
}

CmObject* CmDLinkedListIterator::previous() {
    if (!node) return nullptr;
    CmObject* object = node->object;
    node = node->previous;
    return object;
}
