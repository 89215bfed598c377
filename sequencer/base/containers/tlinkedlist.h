// A singly linked list of values, appending at the tail.
//
// The list owns its nodes; a plain pointer element is never deleted. No locking: one thread at a
// time or under the owner's lock.
#pragma once

#include "sequencer/base/containers/tcontainer.h"

#include <utility>

template <class T> class TLinkedListIterator;

template <class T> class TLinkedList : public TContainer<T> {
public:
    struct Node {
        Node* next;
        T value;
    };

    TLinkedList() : TContainer<T>(0) {}
    ~TLinkedList() override { removeAll(); }

    TContainer<T>* newInstance() const override { return new TLinkedList; }
    bool add(const T& value) override {
        Node* node = new Node{nullptr, value};
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
        this->size++;
        return true;
    }
    bool removeAt(TIterator<T>& iterator) override { return remove(iterator.current()); }
    bool remove(const T& value) override {
        int32 index = 0;
        for (Node* node = head; node; node = node->next, index++)
            if (node->value == value) return removeAt(index);
        return false;
    }
    bool removeAt(int32 index) override {
        if (index < 0 || index >= this->size) return false;
        if (index == 0) {
            removeFirst();
            return true;
        }
        if (index == this->size - 1) {
            removeLast();
            return true;
        }
        Node* before = head;
        for (int32 i = 1; i < index; i++) before = before->next;
        Node* node = before->next;
        before->next = node->next;
        delete node;
        this->size--;
        return true;
    }
    void removeAll() override {
        while (head) {
            Node* node = head;
            head = node->next;
            delete node;
        }
        tail = nullptr;
        this->size = 0;
    }
    T& at(int32 index) override {
        if (index < 0 || index >= this->size) return this->empty;
        Node* node = head;
        for (int32 i = 0; i < index; i++) node = node->next;
        return node->value;
    }
    T& lookup(const T& value) override {
        for (Node* node = head; node; node = node->next)
            if (node->value == value) return node->value;
        return this->empty;
    }
    bool contains(const T& value) override {
        for (Node* node = head; node; node = node->next)
            if (node->value == value) return true;
        return false;
    }
    int32 occurrences(const T& value) override {
        int32 found = 0;
        for (Node* node = head; node; node = node->next)
            if (node->value == value) found++;
        return found;
    }
    TIterator<T>* newIterator() override { return new TLinkedListIterator<T>(this); }

    // Unlinks the head and returns its value; the empty element for an empty list.
    T removeFirst() {
        if (!head) return this->empty;
        Node* node = head;
        head = node->next;
        if (!head) tail = nullptr;
        T value = std::move(node->value);
        delete node;
        this->size--;
        return value;
    }
    // Unlinks the tail and returns its value; the empty element for an empty list.
    T removeLast() {
        if (!tail) return this->empty;
        Node* node = tail;
        Node* before = nullptr;
        if (head != tail) {
            before = head;
            while (before->next != tail) before = before->next;
            before->next = nullptr;
        } else {
            head = nullptr;
        }
        tail = before;
        T value = std::move(node->value);
        delete node;
        this->size--;
        return value;
    }

    Node* getHead() const { return head; }
    Node* getTail() const { return tail; }

private:
    Node* head = nullptr;
    Node* tail = nullptr;
};

template <class T> class TLinkedListIterator : public TIterator<T> {
public:
    using Node = typename TLinkedList<T>::Node;

    explicit TLinkedListIterator(TLinkedList<T>* list) : list(list), node(list->getHead()) {}

    bool done() override { return node == nullptr; }
    T& next() override {
        if (!node) return list->getEmpty();
        T& value = node->value;
        node = node->next;
        return value;
    }
    T& previous() override {
        if (!node) return list->getEmpty();
        T& value = node->value;
        Node* before = nullptr;
        for (Node* walk = list->getHead(); walk && walk != node; walk = walk->next) before = walk;
        node = before;
        return value;
    }
    T& current() override { return node ? node->value : list->getEmpty(); }
    void first() override { node = list->getHead(); }
    void last() override { node = list->getTail(); }

private:
    TLinkedList<T>* list;
    Node* node;
};
