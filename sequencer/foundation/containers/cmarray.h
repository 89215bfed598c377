// `CmArray`, the growable object pointer array, and `CmOrderedArray`, the array kept ascending
// by the entries' own `compare`, with their iterators.
//
// Both keep their capacity in the container's size field and the entry count in a field of
// their own. Growth rule (delta): 0 = fixed size, -1 = doubling (10 from empty), any other value =
// that many more slots. Both follow their ownership mode (cmcontainer.h). Iterators keep their
// index while entries shift, so callers that remove while walking go from the back by index.
// One thread at a time.
#pragma once

#include "sequencer/foundation/containers/cmcontainer.h"

// The shared storage of both arrays: capacity (the size field), delta, count and the block.
class CmArrayStorage : public CmContainer {
public:
    CmArrayStorage(int32 capacity, int32 delta);
    ~CmArrayStorage() override;

    int32 count() const override { return entryCount; }
    bool isEmpty() const override { return entryCount == 0; }
    bool remove(CmIterator& iterator) override;
    bool removeAtIndex(int32 index) override;
    void removeAll() override;
    CmObject* at(int32 index) const override;
    bool containsIdentical(CmObject* object) const override { return indexOfIdentical(object) >= 0; }
    // By the array's own indexOf.
    bool containsEqual(CmObject* query) const override { return indexOf(query) >= 0; }
    int32 countEqual(CmObject* query) const override;

    using CmContainer::removeAll;

    // 0 empties the array and frees the block; otherwise entries at capacity and above are
    // released. False (no change) when the new block cannot be had.
    bool resize(int32 capacity);
    int32 indexOfIdentical(CmObject* object) const;
    using CmContainer::indexOf;
    int32 indexOf(CmIterator& iterator) const;
    // Sorts ascending by compare; not stable.
    void sort();

    int32 getDelta() const { return delta; }
    void setDelta(int32 value) { delta = value; }
    CmObject* const* getEntries() const { return entries; }

protected:
    // Makes room for one more entry by the growth rule.
    bool growForOne();
    // Shifts entries from index up by one and stores the object there; the caller made room.
    void insertSlot(int32 index, CmObject* object);
    void takeShape(const CmArrayStorage& other);

    int32 delta;
    int32 entryCount = 0;
    CmObject** entries = nullptr;
};

// The container operations each array answers by its own order of entries: adding, removing and
// finding by value, and its iterator. Both array classes declare them with this list.
#define CMARRAY_DECLARE_ORDER_OPS                                                                            \
    bool add(CmObject* object) override;                                                                     \
    bool remove(CmObject* object) override;                                                                  \
    using CmArrayStorage::remove;                                                                            \
    CmObject* find(CmObject* query) const override;                                                          \
    int32 indexOf(CmObject* query) const override;                                                           \
    using CmArrayStorage::indexOf;                                                                           \
    CmIterator* newIterator() const override;

class CmArray : public CmArrayStorage {
public:
    CMOBJECT_CLASS(CmArray, CmContainer)

    // The largest growth step a stored array may bring along.
    static constexpr int32 kMaxStoredDelta = 1 << 20;

    explicit CmArray(int32 capacity = 0, int32 delta = 10);
    CmArray(const CmArray& other);
    explicit CmArray(const CmContainer& other);
    CmArray& operator=(const CmArray& other) {
        assign(other);
        return *this;
    }

    // The binary form begins with the delta (10 for doubling).
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override { return new CmArray(*this); }

    // indexOf: the first e with e.isEqual(query), -1.
    CMARRAY_DECLARE_ORDER_OPS

    void assign(const CmArray& other);
    bool insertAt(int32 index, CmObject* object);
    bool replaceAt(int32 index, CmObject* object);
    // high <= 0 or high >= count means up to the last entry.
    int32 findInsertPosition(CmObject* object, int32 low, int32 high) const;
    bool insertSorted(CmObject* object);
    // Merges other, sorted by compare, into this sorted array.
    bool mergeSorted(const CmContainer& other);
    bool swap(int32 i, int32 j);
};

class CmOrderedArray : public CmArrayStorage {
public:
    CMOBJECT_CLASS(CmOrderedArray, CmContainer)

    explicit CmOrderedArray(int32 capacity = 0, int32 delta = 10);
    CmOrderedArray(const CmOrderedArray& other);
    explicit CmOrderedArray(const CmContainer& other);
    CmOrderedArray& operator=(const CmOrderedArray& other) {
        assign(other);
        return *this;
    }

    CmObject* clone() const override { return new CmOrderedArray(*this); }

    // add inserts after every entry that compares equal. indexOf, from three entries: the first
    // of the run that compares 0; below that: the first that isEqual the query.
    CMARRAY_DECLARE_ORDER_OPS

    void assign(const CmOrderedArray& other);
    // -1 when the array is full.
    int32 findInsertPosition(CmObject* object) const;
    bool removeIdentical(CmObject* object);
};

class CmArrayIterator : public CmIterator {
public:
    explicit CmArrayIterator(const CmArrayStorage* array) : CmIterator(array) {}

    bool isDone() const override;
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override { index = 0; }
    void last() override { index = array()->count() - 1; }
    CmObject* advance(int32 n) override;
    CmObject* back(int32 n) override;

    int32 getIndex() const { return index; }

protected:
    const CmArrayStorage* array() const { return static_cast<const CmArrayStorage*>(container); }

    int32 index = 0;
};

// Moves one step at a time on advance and back.
class CmOrderedArrayIterator : public CmArrayIterator {
public:
    explicit CmOrderedArrayIterator(const CmOrderedArray* array) : CmArrayIterator(array) {}

    CmObject* advance(int32 n) override { return CmIterator::advance(n); }
    CmObject* back(int32 n) override { return CmIterator::back(n); }
};
