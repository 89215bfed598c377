// A chained hash table of values with a fixed bucket count and a hash function chosen by its owner.
//
// Each bucket is a singly linked list appended at its tail; equal values are all kept and lookups
// find the first one added. The table owns its nodes and bucket array; a plain pointer element is
// never deleted. No locking: one thread at a time, or (like the class registry) filled before other
// threads start and only read afterwards.
#pragma once

#include "sequencer/base/containers/linkchain.h"
#include "sequencer/base/containers/tcontainer.h"

template <class T> class THashTableIterator;

template <class T> class THashTable : public TContainer<T> {
public:
    using HashFunc = uint32 (*)(const T& value, uint32 buckets);

    struct Node {
        Node* next;
        T value;
    };
    struct Bucket {
        int32 count;
        Node* head;
        Node* tail;
    };

    THashTable(HashFunc hash, int32 buckets) : TContainer<T>(buckets < 1 ? 1 : buckets), hash(hash) {
        table = new Bucket[this->size]();
    }
    ~THashTable() override {
        removeAll();
        delete[] table;
    }

    TContainer<T>* newInstance() const override { return new THashTable(hash, 10); }
    int32 total() const override { return entries; }
    bool add(const T& value) override {
        Bucket* bucket = bucketOf(value);
        if (!bucket) return false;
        Node* node = new Node{nullptr, value};
        LinkChain<Node>::append(bucket->head, bucket->tail, node);
        bucket->count++;
        entries++;
        return true;
    }
    bool removeAt(TIterator<T>& iterator) override { return remove(iterator.current()); }
    bool remove(const T& value) override {
        Bucket* bucket = bucketOf(value);
        if (!bucket) return false;
        Node* before = nullptr;
        for (Node* node = bucket->head; node; before = node, node = node->next)
            if (node->value == value) {
                unlink(*bucket, before, node);
                return true;
            }
        return false;
    }
    bool removeAt(int32 index) override {
        if (index < 0 || index >= entries) return false;
        for (int32 b = 0; b < this->size; b++) {
            Bucket& bucket = table[b];
            if (index >= bucket.count) {
                index -= bucket.count;
                continue;
            }
            Node* before = nullptr;
            Node* node = bucket.head;
            for (; index > 0; index--) {
                before = node;
                node = node->next;
            }
            unlink(bucket, before, node);
            return true;
        }
        return false;
    }
    void removeAll() override {
        for (int32 b = 0; b < this->size; b++) {
            Bucket& bucket = table[b];
            while (bucket.head) {
                Node* node = bucket.head;
                bucket.head = node->next;
                delete node;
            }
            bucket = Bucket{0, nullptr, nullptr};
        }
        entries = 0;
    }
    T& lookup(const T& value) override {
        Bucket* bucket = bucketOf(value);
        if (bucket)
            for (Node* node = bucket->head; node; node = node->next)
                if (node->value == value) return node->value;
        return this->empty;
    }
    bool contains(const T& value) override {
        Bucket* bucket = bucketOf(value);
        if (bucket)
            for (Node* node = bucket->head; node; node = node->next)
                if (node->value == value) return true;
        return false;
    }
    int32 occurrences(const T& value) override {
        int32 found = 0;
        for (int32 b = 0; b < this->size; b++)
            for (Node* node = table[b].head; node; node = node->next)
                if (node->value == value) found++;
        return found;
    }
    TIterator<T>* newIterator() override { return new THashTableIterator<T>(this); }

    // Bucket access for the iterator.
    int32 getBucketCount() const { return this->size; }
    const Bucket& getBucket(int32 index) const { return table[index]; }

private:
    Bucket* bucketOf(const T& value) const {
        if (!hash) return nullptr;
        uint32 index = hash(value, static_cast<uint32>(this->size));
        if (index >= static_cast<uint32>(this->size)) return nullptr;
        return &table[index];
    }
    void unlink(Bucket& bucket, Node* before, Node* node) {
        LinkChain<Node>::unlinkAfter(bucket.head, bucket.tail, before, node);
        bucket.count--;
        entries--;
        delete node;
    }

    HashFunc hash;
    int32 entries = 0;
    Bucket* table;
};

template <class T> class THashTableIterator : public TIterator<T> {
public:
    using Node = typename THashTable<T>::Node;

    explicit THashTableIterator(THashTable<T>* table) : table(table) { first(); }

    bool done() override { return node == nullptr; }
    T& next() override {
        if (!node) return table->getEmpty();
        T& value = node->value;
        node = node->next;
        if (!node) {
            for (bucket++; bucket < table->getBucketCount(); bucket++)
                if ((node = table->getBucket(bucket).head)) break;
        }
        return value;
    }
    T& previous() override {
        if (!node) return table->getEmpty();
        T& value = node->value;
        Node* before = nullptr;
        for (Node* walk = table->getBucket(bucket).head; walk != node; walk = walk->next) before = walk;
        node = before;
        if (!node) {
            for (bucket--; bucket >= 0; bucket--)
                if ((node = table->getBucket(bucket).tail)) break;
        }
        return value;
    }
    T& current() override { return node ? node->value : table->getEmpty(); }
    void first() override {
        node = nullptr;
        for (bucket = 0; bucket < table->getBucketCount(); bucket++)
            if ((node = table->getBucket(bucket).head)) break;
    }
    void last() override {
        node = nullptr;
        for (bucket = table->getBucketCount() - 1; bucket >= 0; bucket--)
            if ((node = table->getBucket(bucket).tail)) break;
    }

private:
    THashTable<T>* table;
    int32 bucket = 0;
    Node* node = nullptr;
};
