// `CmAssociation`: the key/value pair the dictionaries keep.
//
// Two associations are equal exactly when their keys are, so a temporary association made from
// a bare key finds the stored one. An association made from two pointers does not touch their
// references: the dictionary that holds it decides their fate by its ownership mode.
//
// An association that made or read its key and value itself (a copy holds clones; `load` and
// `restoreAttributes` get one reference to each from the reader) holds those references and
// releases them when it dies, so a pair read from a file is freed exactly once even when no
// dictionary ever takes it in, and once however many dictionaries share it. A dictionary that
// releases key and value itself (ownership modes 1 and 2) releases only what the association does
// not hold. One thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmAssociation : public CmObject {
public:
    CMOBJECT_CLASS(CmAssociation, CmObject)

    CmAssociation(CmObject* key = nullptr, CmObject* value = nullptr) : key(key), value(value) {}
    CmAssociation(const CmAssociation& other);
    // Releases whatever key and value this association still holds.
    ~CmAssociation() override;
    // Stores clones of other's key and value; releases what it held before.
    CmAssociation& operator=(const CmAssociation& other);

    CMOBJECT_DECLARE_VALUE_OPS
    // The binary form: the key, then the value, each as an archived object. The attribute form:
    // the object attributes "Key" and "Obj", each only when not null.
    CMOBJECT_DECLARE_STORAGE_OPS
    CmObject* clone() const override { return new CmAssociation(*this); }

    CmObject* getKey() const { return key; }
    CmObject* getValue() const { return value; }
    // Store the pointer without a reference; a value (key) the association held is released.
    void setValue(CmObject* newValue);
    void setKey(CmObject* newKey);

    // Whether the association holds a reference of its own to its key (value), which it releases
    // itself; false for an association made from two pointers.
    bool holdsKeyReference() const { return holdsKey; }
    bool holdsValueReference() const { return holdsValue; }

private:
    // Releases the held key and value and forgets both pointers.
    void releaseHeld();

    CmObject* key;
    CmObject* value;
    // True while the association holds a reference of its own to key (value): clones it made, or
    // what a reader handed it.
    bool holdsKey = false;
    bool holdsValue = false;
};
