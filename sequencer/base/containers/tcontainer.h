// The interface of the base library's value containers (`TArray`, `TOrderedArray`, `TLinkedList`,
// `THashTable`) and of their iterators.
//
// Containers hold values by copy and never own what a plain pointer element points to. Every
// access that misses returns a reference to the container's empty element (a value-initialised T).
// No container locks: each is used by one thread at a time or under its owner's lock. Iterators
// are owned by whoever asked for them (usually an `OwningPtr`).
#pragma once

#include "sequencer/base/objects/ftypes.h"

template <class T> class TIterator {
public:
    virtual ~TIterator() = default;
    virtual bool done() = 0;
    // Returns the current element and moves forward.
    virtual T& next() = 0;
    // Returns the current element and moves backward.
    virtual T& previous() = 0;
    virtual T& current() = 0;
    virtual void first() = 0;
    virtual void last() = 0;
};

template <class T> class TContainer {
public:
    explicit TContainer(int32 size = 0) : size(size) {}
    TContainer(const TContainer&) = delete;
    TContainer& operator=(const TContainer&) = delete;
    virtual ~TContainer() = default;

    // A new empty container of the same kind.
    virtual TContainer* newInstance() const = 0;
    virtual int32 total() const { return size; }
    virtual bool isEmpty() const { return total() == 0; }
    // Capacity of an array, bucket count of a hash table, element count of a list.
    virtual int32 getSize() const { return size; }
    virtual bool add(const T& value) = 0;
    virtual bool removeAt(TIterator<T>& iterator) = 0;
    virtual bool remove(const T& value) = 0;
    virtual bool removeAt(int32 index) = 0;
    virtual void removeAll() = 0;

    virtual T& at(int32 index) {
        if (index < 0 || index >= total()) return empty;
        TIterator<T>* iterator = newIterator();
        for (int32 i = 0; i < index && !iterator->done(); i++) iterator->next();
        T& result = iterator->current();
        delete iterator;
        return result;
    }
    // The first element equal to value, else the empty element.
    virtual T& lookup(const T& value) {
        TIterator<T>* iterator = newIterator();
        while (!iterator->done()) {
            T& element = iterator->next();
            if (element == value) {
                delete iterator;
                return element;
            }
        }
        delete iterator;
        return empty;
    }
    virtual bool contains(const T& value) { return occurrences(value) > 0; }
    virtual int32 occurrences(const T& value) {
        int32 count = 0;
        TIterator<T>* iterator = newIterator();
        while (!iterator->done())
            if (iterator->next() == value) count++;
        delete iterator;
        return count;
    }
    // The caller deletes the iterator.
    virtual TIterator<T>* newIterator() = 0;

    T& getEmpty() { return empty; }

protected:
    T empty{};
    int32 size;
};
