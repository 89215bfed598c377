// The attribute-store interfaces: how code that holds only an `FUnknown` (plug-ins, other
// modules) sets and reads named values of an attribute tree. Results: 0 done, 1 not done.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct FTaggedValue;

class IAttributeStore : public FUnknown {
public:
    // {FA1E32F9-CA6D-46F5-A982-F956B1191B58}
    static constexpr TUID iid = makeTUID(0xFA1E32F9, 0xCA6D46F5, 0xA982F956, 0xB1191B58);

    virtual tresult set(const char8* id, const FTaggedValue& value) = 0;
    virtual tresult queue(const char8* id, const FTaggedValue& value) = 0;
    virtual tresult setBinaryData(const char8* id, const void* data, uint32 size, bool copy) = 0;
    virtual tresult get(const char8* id, FTaggedValue& out) = 0;
    virtual tresult unqueue(const char8* id, FTaggedValue& out) = 0;
    virtual int32 getQueueItemCount(const char8* id) = 0;
    virtual tresult resetQueue(const char8* id) = 0;
    virtual tresult resetAllQueues() = 0;
    virtual tresult getBinaryData(const char8* id, void* dest, uint32 size) = 0;
    virtual uint32 getBinarySize(const char8* id) = 0;

protected:
    ~IAttributeStore() = default;
};

class IAttributeStore2 : public IAttributeStore {
public:
    // {1382126A-FECA-4871-97D5-2A45B042AE99}
    static constexpr TUID iid = makeTUID(0x1382126A, 0xFECA4871, 0x97D52A45, 0xB042AE99);

    virtual int32 countAttributes() = 0;
    // Null when there is no entry at index.
    virtual const char8* getAttributeID(int32 index) = 0;

protected:
    ~IAttributeStore2() = default;
};
