// `CmAssociation`: the key/value pair the dictionaries keep.
//
// Two associations are equal exactly when their keys are, so a temporary association made from
// a bare key finds the stored one. An association made from two pointers does not touch their
// references: the dictionary that holds it decides their fate by its ownership mode. Copies hold
// clones of the source's key and value. One thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmAssociation : public CmObject {
public:
    CMOBJECT_CLASS(CmAssociation, CmObject)

    CmAssociation(CmObject* key = nullptr, CmObject* value = nullptr) : key(key), value(value) {}
    CmAssociation(const CmAssociation& other);
    // Stores clones of other's key and value; releases the clones an earlier copy made.
    CmAssociation& operator=(const CmAssociation& other);

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override;
    // The key, then the value, each as an archived object.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The object attributes "Key" and "Obj", each only when not null.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new CmAssociation(*this); }

    CmObject* getKey() const { return key; }
    CmObject* getValue() const { return value; }
    void setValue(CmObject* newValue) { value = newValue; }
    void setKey(CmObject* newKey) { key = newKey; }

private:
    CmObject* key;
    CmObject* value;
    // True while key and value are clones this association made and nobody else knows.
    bool holdsClones = false;
};
