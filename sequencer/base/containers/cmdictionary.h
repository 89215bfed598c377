// The dictionaries of `CmAssociation`s, at most one per key: `CmHashDictionary` (hashed by key)
// and `CmDictionary` (a doubly linked list in insertion order; lookups are linear).
//
// Lookups take a bare key and search with a temporary association, so the key's own `hash`,
// `isEqual` and `compare` decide. In ownership modes 1 and 2 a dictionary holds one reference to
// each association, key and value and takes over the caller's references to key and value; every
// removal releases what it held. In mode 0 it releases only associations it removes through
// `remove` (key) and `removeAll`. `removeAll` keeps the dictionary's mode. No lock: one thread at
// a time, or under the owner's lock.
#pragma once

#include "sequencer/base/containers/cmdlinkedlist.h"
#include "sequencer/base/containers/cmhashtable.h"

class CmAssociation;

class CmHashDictionary : public CmHashTable {
public:
    CMOBJECT_CLASS(CmHashDictionary, CmHashTable)

    explicit CmHashDictionary(int32 buckets = 10) : CmHashTable(buckets) {}
    CmHashDictionary(const CmHashDictionary& other) : CmHashTable(other) {}
    CmHashDictionary& operator=(const CmHashDictionary&) = delete;
    ~CmHashDictionary() override;

    CmObject* clone() const override { return new CmHashDictionary(*this); }

    // An association whose key is not present yet.
    bool add(CmObject* association) override;
    // Key form; also releases the stored key and value.
    bool remove(CmObject* key) override;
    using CmHashTable::remove;
    void removeAll() override;
    // Key form: the stored key.
    CmObject* find(CmObject* key) const override;
    bool containsEqual(CmObject* key) const override;
    int32 countEqual(CmObject* key) const override;

    using CmContainer::removeAll;

    // False (key and value untouched) when the key is present.
    bool add(CmObject* key, CmObject* value);
    bool replace(CmObject* key, CmObject* value);
    CmObject* valueFor(CmObject* key) const;
    CmAssociation* associationFor(CmObject* key) const;
};

class CmDictionary : public CmDLinkedList {
public:
    CMOBJECT_CLASS(CmDictionary, CmDLinkedList)

    CmDictionary() = default;
    CmDictionary(const CmDictionary& other) : CmDLinkedList(other) {}
    CmDictionary& operator=(const CmDictionary&) = delete;
    ~CmDictionary() override;

    CmObject* clone() const override { return new CmDictionary(*this); }

    bool add(CmObject* association) override;
    bool remove(CmObject* key) override;
    using CmDLinkedList::remove;
    void removeAll() override;
    CmObject* find(CmObject* key) const override;
    bool containsEqual(CmObject* key) const override;
    int32 countEqual(CmObject* key) const override;

    using CmContainer::removeAll;

    bool add(CmObject* key, CmObject* value);
    bool replace(CmObject* key, CmObject* value);
    CmObject* valueFor(CmObject* key) const;
    CmAssociation* associationFor(CmObject* key) const;
    // The key of the first association, in order, whose value isEqual (value).
    CmObject* keyFor(CmObject* value) const;
};
