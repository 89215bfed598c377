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

#include "sequencer/base/containers/cmassociationdictionary.h"
#include "sequencer/base/containers/cmdlinkedlist.h"
#include "sequencer/base/containers/cmhashtable.h"

class CmHashDictionary : public CmAssociationDictionary<CmHashTable> {
public:
    CMOBJECT_CLASS(CmHashDictionary, CmHashTable)

    explicit CmHashDictionary(int32 buckets = 10) : CmAssociationDictionary(buckets) {}
    CmHashDictionary(const CmHashDictionary& other) : CmAssociationDictionary(other) {}
    CmHashDictionary& operator=(const CmHashDictionary&) = delete;

    CmObject* clone() const override { return new CmHashDictionary(*this); }
};

class CmDictionary : public CmAssociationDictionary<CmDLinkedList> {
public:
    CMOBJECT_CLASS(CmDictionary, CmDLinkedList)

    CmDictionary() = default;
    CmDictionary(const CmDictionary& other) : CmAssociationDictionary(other) {}
    CmDictionary& operator=(const CmDictionary&) = delete;

    CmObject* clone() const override { return new CmDictionary(*this); }

    // The key of the first association, in order, whose value isEqual (value).
    CmObject* keyFor(CmObject* value) const;
};
