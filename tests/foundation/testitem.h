// A registered test entry with an integer key: equal and ordered by key, stored as an int32.
#pragma once

#include "sequencer/base/fobject.h"

class TestItem : public CmObject {
public:
    CMOBJECT_CLASS(TestItem, CmObject)

    explicit TestItem(int32 key = 0) : key(key) {}

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override { return size ? uint32(key) % size : 0; }
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override { return new TestItem(key); }

    int32 key;
};

// A registered class that is no container, for type tests of objects made by name.
class TestOther : public CmObject {
public:
    CMOBJECT_CLASS(TestOther, CmObject)
};
