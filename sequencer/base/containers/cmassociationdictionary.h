// `CmAssociationDictionary`, the dictionary operations that `CmHashDictionary`, `CmDictionary` and
// `CmBTreeDictionary` share, over the container each keeps its associations in (`Base`): the
// rules of cmdictionaryrules.h, written once for the three of them. The ownership and lookup
// rules are those of cmdictionary.h.
#pragma once

#include "sequencer/base/containers/cmdictionaryrules.h"

template <class Base> class CmAssociationDictionary : public Base {
public:
    CmAssociationDictionary() = default;
    using Base::Base;
    CmAssociationDictionary(const CmAssociationDictionary& other) : Base(other) {}
    CmAssociationDictionary& operator=(const CmAssociationDictionary&) = delete;
    ~CmAssociationDictionary() override { Rules::removeAll(*this); }

    // An association whose key is not present yet.
    bool add(CmObject* association) override { return Rules::addAssociation(*this, association); }
    // Key form; also releases the stored key and value.
    bool remove(CmObject* key) override { return Rules::remove(*this, key); }
    using Base::remove;
    void removeAll() override { Rules::removeAll(*this); }
    using Base::removeAll;
    // Key form: the stored key.
    CmObject* find(CmObject* key) const override {
        CmAssociation* association = Rules::lookup(*this, key);
        return association ? association->getKey() : nullptr;
    }
    bool containsEqual(CmObject* key) const override { return Rules::lookup(*this, key) != nullptr; }
    int32 countEqual(CmObject* key) const override {
        if (!key) return 0;
        CmAssociation probe(key, nullptr);
        return Base::countEqual(&probe);
    }

    // False (key and value untouched) when the key is present.
    bool add(CmObject* key, CmObject* value) { return Rules::add(*this, key, value); }
    bool replace(CmObject* key, CmObject* value) { return Rules::replace(*this, key, value); }
    CmObject* valueFor(CmObject* key) const {
        CmAssociation* association = Rules::lookup(*this, key);
        return association ? association->getValue() : nullptr;
    }
    CmAssociation* associationFor(CmObject* key) const { return Rules::lookup(*this, key); }

private:
    using Rules = cmdictionary::DictionaryRules<CmAssociationDictionary, Base>;
};
