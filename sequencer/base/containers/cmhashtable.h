// `CmHashTable`, the hashed object container, and its iterator.
//
// Entries are hashed by a hash function when one is set, else by their own `CmObject::hash`, and
// compared by their own `isEqual`; duplicates are allowed. Iteration runs over the buckets in
// order and within a bucket in insertion order. A table without buckets (made with 0 or fewer)
// gets one bucket on its first add, so no bucket index is ever taken modulo 0. The table follows
// its ownership mode (cmcontainer.h). No lock: one thread at a time, or under the owner's lock.
#pragma once

#include "sequencer/foundation/containers/cmcontainer.h"

struct CmHashNode {
    CmHashNode* next;
    CmObject* object;
};

struct CmHashBucket {
    int32 count = 0;
    CmHashNode* head = nullptr;
    CmHashNode* tail = nullptr;
};

class CmHashTable : public CmContainer {
public:
    CMOBJECT_CLASS(CmHashTable, CmContainer)

    // Must answer a value below buckets.
    using HashFunction = uint32 (*)(const CmObject* object, uint32 buckets);

    explicit CmHashTable(int32 buckets = 10);
    CmHashTable(const CmHashTable& other);
    explicit CmHashTable(const CmContainer& other);
    CmHashTable& operator=(const CmHashTable& other);
    ~CmHashTable() override;

    // Reads the container's form (mode, count, entries) and hashes each entry in; the bucket
    // count grows to the number of entries when it was smaller.
    bool load(CmArchive& archive) override;
    CmObject* clone() const override { return new CmHashTable(*this); }

    int32 count() const override { return entryCount; }
    bool isEmpty() const override { return entryCount == 0; }
    // remove(object) removes the first entry equal to object in its bucket.
    CMCONTAINER_DECLARE_ENTRY_OPS
    CmObject* find(CmObject* query) const override;
    bool containsIdentical(CmObject* object) const override;
    int32 countEqual(CmObject* query) const override;

    void setHashFunction(HashFunction function) { hashFunction = function; }
    // Moves every entry into n new buckets (at least one); false, unchanged, when they cannot be had.
    bool rehash(int32 buckets);

    bool growOnAdd = false;

protected:
    // The bucket of object, or null without buckets.
    CmHashBucket* bucketOf(const CmObject* object) const;
    bool removeIdentical(CmObject* object);
    void copyShape(const CmHashTable& other);

    int32 entryCount = 0;
    CmHashBucket* buckets = nullptr;
    HashFunction hashFunction = nullptr;

    friend class CmHashTableIterator;
};

class CmHashTableIterator : public CmIterator {
public:
    explicit CmHashTableIterator(const CmHashTable* table);

    bool isDone() const override { return node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return node ? node->object : nullptr; }
    void first() override;
    void last() override;

private:
    const CmHashTable* table() const { return static_cast<const CmHashTable*>(container); }

    int32 bucket = 0;
    const CmHashNode* node = nullptr;
};
