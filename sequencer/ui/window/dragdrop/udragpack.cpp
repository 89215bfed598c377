#include "sequencer/ui/window/dragdrop/udragpack.h"

#include <new>

DragItemList::DragItemList(const DragItemList& other) {
    for (const Node* node = other.head; node; node = node->next) append(node->item);
    setDefaultItem(other.defaultItem);
}

DragItemList::~DragItemList() {
    removeAll();
    if (defaultItem) defaultItem->release();
}

DragItemList* DragItemList::createEmpty() const {
    return new DragItemList;
}

int32 DragItemList::count() const {
    return nodeCount;
}

void DragItemList::unlink(Node* before, Node* node) {
    if (before)
        before->next = node->next;
    else
        head = node->next;
    if (tail == node) tail = before;
    nodeCount--;
    node->item->release();
    delete node;
}

void DragItemList::removeAtIterator(DragItemIterator& iterator) {
    if (iterator.list != this || !iterator.current) return;
    Node* before = nullptr;
    for (Node* node = head; node; before = node, node = node->next) {
        if (node != iterator.current) continue;
        iterator.current = node->next;
        unlink(before, node);
        return;
    }
}

bool DragItemList::remove(FObject* item) {
    Node* before = nullptr;
    for (Node* node = head; node; before = node, node = node->next) {
        if (node->item != item) continue;
        unlink(before, node);
        return true;
    }
    return false;
}

bool DragItemList::removeAt(int32 index) {
    if (index < 0 || index >= nodeCount) return false;
    if (index == 0 || index == nodeCount - 1) {
        FObject* item = index == 0 ? popFront() : popBack();
        if (item) item->release();
        return true;
    }
    Node* before = head;
    for (int32 i = 1; i < index; i++) before = before->next;
    unlink(before, before->next);
    return true;
}

void DragItemList::removeAll() {
    while (head) unlink(nullptr, head);
}

FObject* DragItemList::itemAfter(FObject* item) const {
    for (const Node* node = head; node; node = node->next) {
        if (node->item != item) continue;
        return node->next ? node->next->item : defaultItem;
    }
    return defaultItem;
}

int32 DragItemList::occurrences(FObject* item) const {
    int32 found = 0;
    for (const Node* node = head; node; node = node->next)
        if (node->item == item) found++;
    return found;
}

DragItemIterator* DragItemList::newIterator() const {
    return new DragItemIterator(*this);
}

bool DragItemList::append(FObject* item) {
    if (!item) return false;
    Node* node = new (std::nothrow) Node{nullptr, item};
    if (!node) return false;
    item->addRef();
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    nodeCount++;
    return true;
}

bool DragItemList::prepend(FObject* item) {
    if (!item) return false;
    Node* node = new (std::nothrow) Node{head, item};
    if (!node) return false;
    item->addRef();
    head = node;
    if (!tail) tail = node;
    nodeCount++;
    return true;
}

FObject* DragItemList::popFront() {
    if (!head) {
        if (defaultItem) defaultItem->addRef();
        return defaultItem;
    }
    Node* node = head;
    FObject* item = node->item;
    head = node->next;
    if (!head) tail = nullptr;
    nodeCount--;
    delete node;
    return item;
}

FObject* DragItemList::popBack() {
    if (!tail) {
        if (defaultItem) defaultItem->addRef();
        return defaultItem;
    }
    Node* before = nullptr;
    for (Node* node = head; node != tail; node = node->next) before = node;
    Node* node = tail;
    FObject* item = node->item;
    if (before)
        before->next = nullptr;
    else
        head = nullptr;
    tail = before;
    nodeCount--;
    delete node;
    return item;
}

void DragItemList::setDefaultItem(FObject* item) {
    if (item) item->addRef();
    if (defaultItem) defaultItem->release();
    defaultItem = item;
}

FObject* DragItemList::at(int32 index) const {
    if (index < 0 || index >= nodeCount) return defaultItem;
    const Node* node = head;
    for (int32 i = 0; i < index; i++) node = node->next;
    return node->item;
}

DragItemIterator::DragItemIterator(const DragItemList& list) : list(&list), current(list.head) {}

FObject* DragItemIterator::next() {
    if (!current) return list->defaultItem;
    FObject* item = current->item;
    current = current->next;
    return item;
}

FObject* DragItemIterator::previous() {
    if (!current) return list->defaultItem;
    FObject* item = current->item;
    const DragItemList::Node* before = nullptr;
    for (const DragItemList::Node* node = list->head; node != current; node = node->next) before = node;
    current = before;
    return item;
}

UDragPack::UDragPack() = default;

UDragPack::UDragPack(const UDragPack& other)
    : CmObject(other), referenceObject(other.referenceObject), items(other.items), dragRect(other.dragRect),
      scroller(other.scroller), flags(other.flags), dropResult(other.dropResult) {}

UDragPack::~UDragPack() = default;

FObject* UDragPack::findItem(FObject* item) const {
    DragItemIterator* iterator = items.newIterator();
    FObject* found = items.getDefaultItem();
    while (!iterator->isDone()) {
        FObject* candidate = iterator->next();
        if (candidate == item) {
            found = candidate;
            break;
        }
    }
    delete iterator;
    return found;
}

int32 UDragPack::countItem(FObject* item) const {
    DragItemIterator* iterator = items.newIterator();
    int32 found = 0;
    while (!iterator->isDone())
        if (iterator->next() == item) found++;
    delete iterator;
    return found;
}

FObject* UDragPack::getDragObject(int32 index, const char8* className) const {
    if (index < 0 || index >= items.count()) return nullptr;
    FObject* item = items.at(index);
    if (className && !item->isTypeOf(className, true)) return nullptr;
    return item;
}
