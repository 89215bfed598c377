#include "sequencer/base/containers/cmhashtable.h"

#include "sequencer/base/containers/linkchain.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"

#include <memory>
#include <new>

CMOBJECT_REGISTER(CmHashTable, CmContainer, 0)

CmHashTable::CmHashTable(int32 count) {
    if (count > 0) {
        buckets = new (std::nothrow) CmHashBucket[count];
        if (buckets) sizeField = count;
    }
}

CmHashTable::CmHashTable(const CmHashTable& other) : CmHashTable(other.sizeField) {
    growOnAdd = other.growOnAdd;
    hashFunction = other.hashFunction;
    ownership = other.ownership;
    copyFrom(other);
}

CmHashTable::CmHashTable(const CmContainer& other) : CmHashTable(other.count()) {
    copyFrom(other);
}

CmHashTable& CmHashTable::operator=(const CmHashTable& other) {
    if (&other == this) return *this;
    copyShape(other);
    copyFrom(other);
    return *this;
}

CmHashTable::~CmHashTable() {
    removeAll();
    delete[] buckets;
}

void CmHashTable::copyShape(const CmHashTable& other) {
    removeAll();
    delete[] buckets;
    buckets = nullptr;
    sizeField = 0;
    if (other.sizeField > 0) {
        buckets = new (std::nothrow) CmHashBucket[other.sizeField];
        if (buckets) sizeField = other.sizeField;
    }
    hashFunction = other.hashFunction;
}

CmHashBucket* CmHashTable::bucketOf(const CmObject* object) const {
    if (!buckets || sizeField <= 0 || !object) return nullptr;
    uint32 n = static_cast<uint32>(sizeField);
    uint32 index = hashFunction ? hashFunction(object, n) : object->hash(n);
    // A hash that answers out of range still lands in a bucket.
    return &buckets[index % n];
}

bool CmHashTable::add(CmObject* object) {
    if (!object) return false;
    if (!buckets && !rehash(1)) return false;
    if (growOnAdd && entryCount / sizeField > 1 && int64(sizeField) * 10 <= 0x7FFFFFFF)
        rehash(sizeField * 10);
    auto* node = new (std::nothrow) CmHashNode{nullptr, object};
    if (!node) return false;
    CmHashBucket* bucket = bucketOf(object);
    LinkChain<CmHashNode>::append(bucket->head, bucket->tail, node);
    bucket->count++;
    entryCount++;
    retainEntry(object);
    return true;
}

bool CmHashTable::rehash(int32 count) {
    if (count < 1) count = 1;
    auto* fresh = new (std::nothrow) CmHashBucket[count];
    if (!fresh) return false;
    // All nodes are reused, so moving cannot fail half way.
    CmHashBucket* old = buckets;
    int32 oldCount = sizeField;
    buckets = fresh;
    sizeField = count;
    int32 moved = 0;
    for (int32 b = 0; b < oldCount; b++) {
        CmHashNode* node = old[b].head;
        while (node) {
            CmHashNode* next = node->next;
            node->next = nullptr;
            CmHashBucket* bucket = bucketOf(node->object);
            LinkChain<CmHashNode>::append(bucket->head, bucket->tail, node);
            bucket->count++;
            moved++;
            node = next;
        }
    }
    delete[] old;
    entryCount = moved;
    return true;
}

bool CmHashTable::remove(CmObject* object) {
    CmHashBucket* bucket = bucketOf(object);
    if (!bucket) return false;
    CmHashNode* prev = nullptr;
    for (CmHashNode* node = bucket->head; node; prev = node, node = node->next) {
        if (!node->object->isEqual(object)) continue;
        LinkChain<CmHashNode>::unlinkAfter(bucket->head, bucket->tail, prev, node);
        bucket->count--;
        entryCount--;
        CmObject* entry = node->object;
        delete node;
        releaseEntry(entry);
        return true;
    }
    return false;
}

bool CmHashTable::removeIdentical(CmObject* object) {
    if (!object) return false;
    for (int32 b = 0; b < sizeField; b++) {
        CmHashBucket& bucket = buckets[b];
        CmHashNode* prev = nullptr;
        for (CmHashNode* node = bucket.head; node; prev = node, node = node->next) {
            if (node->object != object) continue;
            LinkChain<CmHashNode>::unlinkAfter(bucket.head, bucket.tail, prev, node);
            bucket.count--;
            entryCount--;
            delete node;
            releaseEntry(object);
            return true;
        }
    }
    return false;
}

bool CmHashTable::remove(CmIterator& iterator) {
    return removeIdentical(iterator.current());
}

bool CmHashTable::removeAtIndex(int32 index) {
    return removeIdentical(at(index));
}

void CmHashTable::removeAll() {
    for (int32 b = 0; b < sizeField; b++) {
        CmHashNode* node = buckets[b].head;
        buckets[b] = CmHashBucket();
        while (node) {
            CmHashNode* next = node->next;
            CmObject* entry = node->object;
            delete node;
            releaseEntry(entry);
            node = next;
        }
    }
    entryCount = 0;
}

CmObject* CmHashTable::find(CmObject* query) const {
    CmHashBucket* bucket = bucketOf(query);
    if (!bucket) return nullptr;
    for (CmHashNode* node = bucket->head; node; node = node->next)
        if (node->object->isEqual(query)) return node->object;
    return nullptr;
}

bool CmHashTable::containsIdentical(CmObject* object) const {
    CmHashBucket* bucket = bucketOf(object);
    if (!bucket) return false;
    for (CmHashNode* node = bucket->head; node; node = node->next)
        if (node->object == object) return true;
    return false;
}

int32 CmHashTable::countEqual(CmObject* query) const {
    if (!query) return 0;
    int32 found = 0;
    for (int32 b = 0; b < sizeField; b++)
        for (CmHashNode* node = buckets[b].head; node; node = node->next)
            if (node->object->isEqual(query)) found++;
    return found;
}

bool CmHashTable::load(CmArchive& archive) {
    bool ok = loadEntries(archive);
    if (entryCount > sizeField) rehash(entryCount);
    return ok;
}

CmIterator* CmHashTable::newIterator() const {
    return new CmHashTableIterator(this);
}

CmHashTableIterator::CmHashTableIterator(const CmHashTable* table) : CmIterator(table) {
    first();
}

void CmHashTableIterator::first() {
    node = nullptr;
    for (bucket = 0; bucket < table()->sizeField; bucket++)
        if ((node = table()->buckets[bucket].head)) return;
}

void CmHashTableIterator::last() {
    node = nullptr;
    for (bucket = table()->sizeField - 1; bucket >= 0; bucket--)
        if ((node = table()->buckets[bucket].tail)) return;
}

CmObject* CmHashTableIterator::next() {
    if (!node) return nullptr;
    CmObject* object = node->object;
    node = node->next;
    while (!node && ++bucket < table()->sizeField) node = table()->buckets[bucket].head;
    return object;
}

CmObject* CmHashTableIterator::previous() {
    if (!node) return nullptr;
    CmObject* object = node->object;
    const CmHashNode* before = nullptr;
    for (const CmHashNode* walk = table()->buckets[bucket].head; walk != node; walk = walk->next)
        before = walk;
    node = before;
    while (!node && --bucket >= 0) node = table()->buckets[bucket].tail;
    return object;
}
