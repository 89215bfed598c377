// `FIndex` and `FPointer`: a plain number and a plain address as objects, so that they can live in
// object containers (the index archive maps addresses to numbers with them). Neither is
// registered. An `FPointer` never dereferences its address and holds no reference; it orders by
// the address as an unsigned number, so it serves as a key of ordered containers. One thread at
// a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FIndex : public CmObject {
public:
    FOBJECT_TYPE(FIndex, CmObject)

    explicit FIndex(int32 index = 0) : index(index) {}

    CmObject* clone() const override { return new FIndex(index); }

    int32 getIndex() const { return index; }

private:
    int32 index;
};

class FPointer : public CmObject {
public:
    FOBJECT_TYPE(FPointer, CmObject)

    explicit FPointer(const void* pointer = nullptr) : pointer(pointer) {}

    // 0 for the same address, 1 when this address is greater (unsigned), else -1.
    int32 compare(const CmObject* other) const override;
    CmObject* clone() const override { return new FPointer(pointer); }

    const void* getPointer() const { return pointer; }

private:
    const void* pointer;
};
