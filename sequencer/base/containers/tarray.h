// Growable arrays of values: `TArray` keeps insertion order, `TOrderedArray` keeps its elements
// sorted by key.
//
// The array owns its element storage; a plain pointer element is never deleted. Capacity grows by
// the growth step when an insert finds the array full (0: never, 0xFFFFFFFF: double). No locking:
// one thread at a time or under the owner's lock.
#pragma once

#include "sequencer/base/containers/tcontainer.h"

#include <new>
#include <type_traits>
#include <utility>

template <class T> class TArrayIterator;

template <class T> class TArrayBase : public TContainer<T> {
public:
    static constexpr uint32 kGrowDouble = 0xFFFFFFFF;

    TArrayBase(int32 capacity, uint32 growthStep) : TContainer<T>(0), growthStep(growthStep) {
        if (capacity > 0) {
            elements = new (std::nothrow) T[capacity]();
            if (elements) this->size = capacity;
        }
    }
    ~TArrayBase() override { delete[] elements; }

    int32 total() const override { return count; }
    bool add(const T& value) override { return insertAt(insertPosition(value), value); }
    bool removeAt(TIterator<T>& iterator) override { return remove(iterator.current()); }
    bool remove(const T& value) override {
        if (count == 0) return false;
        int32 index = indexOf(value);
        if (index < 0) return false;
        return removeAt(index);
    }
    bool removeAt(int32 index) override {
        if (index < 0 || index >= count) return false;
        for (int32 i = index; i < count - 1; i++) elements[i] = std::move(elements[i + 1]);
        elements[count - 1] = this->empty;
        count--;
        return true;
    }
    void removeAll() override {
        for (int32 i = 0; i < count; i++) elements[i] = this->empty;
        count = 0;
    }
    T& at(int32 index) override {
        if (index < 0 || index >= count) return this->empty;
        return elements[index];
    }
    T& lookup(const T& value) override {
        int32 index = indexOf(value);
        return index < 0 ? this->empty : elements[index];
    }
    bool contains(const T& value) override { return indexOf(value) >= 0; }
    int32 occurrences(const T& value) override {
        int32 found = 0;
        for (int32 i = 0; i < count; i++)
            if (elements[i] == value) found++;
        return found;
    }
    TIterator<T>* newIterator() override { return new TArrayIterator<T>(this); }

    // Where `add` inserts the value.
    virtual int32 insertPosition(const T& value) const = 0;
    // -1 when absent.
    virtual int32 indexOf(const T& value) const = 0;

    // False for an index outside 0..count or when the array is full and cannot grow.
    bool insertAt(int32 index, const T& value) {
        if (index < 0 || index > count) return false;
        if (count >= this->size && !grow()) return false;
        for (int32 i = count; i > index; i--) elements[i] = std::move(elements[i - 1]);
        elements[index] = value;
        count++;
        return true;
    }
    // Capacity 0 frees the storage; a smaller capacity drops the elements beyond it. False only
    // when the storage cannot be allocated (the array is then unchanged).
    bool resize(int32 capacity) {
        if (capacity < 0) return false;
        if (capacity == 0) {
            removeAll();
            delete[] elements;
            elements = nullptr;
            this->size = 0;
            return true;
        }
        T* storage = new (std::nothrow) T[capacity]();
        if (!storage) return false;
        int32 kept = count < capacity ? count : capacity;
        for (int32 i = 0; i < kept; i++) storage[i] = std::move(elements[i]);
        delete[] elements;
        elements = storage;
        count = kept;
        this->size = capacity;
        return true;
    }
    // Removes the elements first..last, both included.
    bool removeRange(int32 first, int32 last) {
        if (first < 0 || first >= count || last < 0 || last >= count || last < first) return false;
        int32 removed = last - first + 1;
        for (int32 i = first; i + removed < count; i++) elements[i] = std::move(elements[i + removed]);
        for (int32 i = count - removed; i < count; i++) elements[i] = this->empty;
        count -= removed;
        return true;
    }
    int32 getCount() const { return count; }
    uint32 getGrowthStep() const { return growthStep; }

protected:
    bool grow() {
        int64 capacity = this->size;
        if (growthStep == 0) return false;
        if (growthStep == kGrowDouble)
            capacity = capacity < 1 ? 10 : capacity * 2;
        else
            capacity += growthStep;
        if (capacity > 0x7FFFFFFF) return false;
        return resize(static_cast<int32>(capacity));
    }

    uint32 growthStep;
    int32 count = 0;
    T* elements = nullptr;

    friend class TArrayIterator<T>;
};

template <class T> class TArray : public TArrayBase<T> {
public:
    TArray() : TArrayBase<T>(0, 10) {}
    TArray(int32 capacity, uint32 growthStep) : TArrayBase<T>(capacity, growthStep) {}

    TContainer<T>* newInstance() const override { return new TArray; }
    int32 insertPosition(const T&) const override { return this->count; }
    int32 indexOf(const T& value) const override {
        for (int32 i = 0; i < this->count; i++)
            if (this->elements[i] == value) return i;
        return -1;
    }
};

// The sort key of an element of a `TOrderedArray`: numbers are their own key, pointers their
// address, records (the sorters) give theirs with `key()`.
template <class T> auto tSortKey(const T& value) {
    if constexpr (std::is_arithmetic_v<T>)
        return value;
    else if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<uint64>(value);
    else
        return value.key();
}

template <class T> class TOrderedArray : public TArrayBase<T> {
public:
    TOrderedArray() : TArrayBase<T>(0, 10) {}
    TOrderedArray(int32 capacity, uint32 growthStep) : TArrayBase<T>(capacity, growthStep) {}

    TContainer<T>* newInstance() const override { return new TOrderedArray; }

    // Behind every element whose key is not above the value's, so equal keys keep insertion order.
    int32 insertPosition(const T& value) const override {
        const int32 n = this->count;
        const auto key = tSortKey(value);
        if (n == 0 || key < tSortKey(this->elements[0])) return 0;
        if (!(key < tSortKey(this->elements[n - 1]))) return n;
        int32 low = 0, high = n;
        while (low < high) {
            int32 middle = low + (high - low) / 2;
            if (key < tSortKey(this->elements[middle]))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }
    // The first element of the run with the value's key; equality here is equality of keys.
    int32 indexOf(const T& value) const override {
        const int32 n = this->count;
        const auto key = tSortKey(value);
        if (n <= 3) {
            for (int32 i = 0; i < n; i++)
                if (tSortKey(this->elements[i]) == key) return i;
            return -1;
        }
        int32 low = 0, high = n;
        while (low < high) {
            int32 middle = low + (high - low) / 2;
            if (tSortKey(this->elements[middle]) < key)
                low = middle + 1;
            else
                high = middle;
        }
        return low < n && tSortKey(this->elements[low]) == key ? low : -1;
    }
};

template <class T> class TArrayIterator : public TIterator<T> {
public:
    explicit TArrayIterator(TArrayBase<T>* array) : array(array) {}

    bool done() override { return index < 0 || index >= array->count; }
    T& next() override { return array->at(index++); }
    T& previous() override { return array->at(index--); }
    T& current() override { return array->at(index); }
    void first() override { index = 0; }
    void last() override { index = array->count - 1; }

private:
    TArrayBase<T>* array;
    int32 index = 0;
};
