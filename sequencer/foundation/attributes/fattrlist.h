// The list values of attribute trees: `FAttrList` (a read cursor over items) and its kinds
// `FIntList`, `FFloatList`, `FStringList`, `FObjectList` and `FSubList` (a list of trees); and
// `FAttrBuffer`, a borrowed block of bytes.
//
// Made by the tree's list operations and by the archive readers, never by class name. The tree
// entry that holds a list owns it. One thread at a time, with the tree.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class CmArray;
class FAttributes;

class FAttrList : public CmObject {
public:
    FOBJECT_TYPE(FAttrList, CmObject)

    virtual int32 count() const = 0;

    int32 cursor = 0;
};

class FIntList : public FAttrList {
public:
    FOBJECT_TYPE(FIntList, FAttrList)

    int32 count() const override { return int32(items.size()); }
    CmObject* clone() const override { return new FIntList(*this); }

    std::vector<int64> items;
};

class FFloatList : public FAttrList {
public:
    FOBJECT_TYPE(FFloatList, FAttrList)

    int32 count() const override { return int32(items.size()); }
    CmObject* clone() const override { return new FFloatList(*this); }

    std::vector<double> items;
};

class FStringList : public FAttrList {
public:
    FOBJECT_TYPE(FStringList, FAttrList)

    FStringList() = default;
    // The copy owns copies of every item.
    FStringList(const FStringList& other);
    FStringList& operator=(const FStringList&) = delete;
    ~FStringList() override;

    int32 count() const override { return int32(items.size()); }
    CmObject* clone() const override { return new FStringList(*this); }

    // copy makes a buffer of its own; takeOwnership makes the list own its items.
    bool add(const char16* text, bool copy, bool takeOwnership);
    // Replaces every item by a copy the list owns.
    void makeOwned();
    const char16* at(int32 index) const {
        return index >= 0 && index < count() ? items[size_t(index)] : nullptr;
    }

    std::vector<char16*> items;
    bool owned = false;
};

class FObjectList : public FAttrList {
public:
    FOBJECT_TYPE(FObjectList, FAttrList)

    // ownership 1 owns its items, 0 holds them weakly.
    explicit FObjectList(int16 ownership = 1);
    FObjectList(const FObjectList& other);
    FObjectList& operator=(const FObjectList&) = delete;
    ~FObjectList() override;

    int32 count() const override;
    CmObject* clone() const override { return new FObjectList(*this); }

    CmArray* items;
};

// A list of attribute trees, owned.
class FSubList : public FObjectList {
public:
    FOBJECT_TYPE(FSubList, FAttrList)

    FSubList() : FObjectList(1) {}
    FSubList(const FSubList& other) : FObjectList(other) {}

    CmObject* clone() const override { return new FSubList(*this); }

    FAttributes* treeAt(int32 index) const;
};

// Bytes that belong to somebody else.
class FAttrBuffer : public CmObject {
public:
    FOBJECT_TYPE(FAttrBuffer, CmObject)

    FAttrBuffer(const void* data, uint32 size) : data(data), size(size) {}

    CmObject* clone() const override { return new FAttrBuffer(*this); }

    const void* data;
    uint32 size;
};

// The bytes of an object that archives store as one binary entry: a `CmBuffer`, an
// `FAttrBuffer` or an `FMemoryStream`. False (and nothing set) for null or any other object.
bool binaryContentOf(CmObject* object, const void*& data, uint32& size);
