// `CmRingBuffer`, a fixed-capacity byte FIFO whose storage wraps at its end, and its interface
// `IRingBuffer` for code that creates one through the class factory by class id.
//
// One byte of the storage always stays free so that full and empty differ: a capacity of n
// takes n + 1 bytes. Short writes and reads report how many bytes moved; nothing fails loudly.
// No locks and no atomics: one thread at a time, or the callers serialise.
#pragma once

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/objects/fobject.h"

class IRingBuffer : public FUnknown {
public:
    // {EE4CA84A-A1E2-4609-80F9-A4991415CC26}, also the class id.
    static constexpr TUID iid = makeTUID(0xEE4CA84A, 0xA1E24609, 0x80F9A499, 0x1415CC26);

    // Discards the contents; 0.
    virtual int32 setSize(int32 capacity) = 0;
    // -1 without storage.
    virtual int32 getSize() = 0;
    virtual int32 getFreeSpace() = 0;
    virtual int32 getFillLevel() = 0;
    // Never overwrites unread bytes; answers the bytes copied.
    virtual int32 write(const void* data, int32 length) = 0;
    virtual int32 read(void* data, int32 length) = 0;
    virtual int32 reset() = 0;

protected:
    ~IRingBuffer() = default;
};

class CmRingBuffer : public CmObject, public IRingBuffer {
public:
    FOBJECT_TYPE(CmRingBuffer, CmObject)

    explicit CmRingBuffer(int32 capacity = 0);
    CmRingBuffer(const CmRingBuffer& other);
    CmRingBuffer& operator=(const CmRingBuffer&) = delete;
    ~CmRingBuffer() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new CmRingBuffer(*this); }

    int32 setSize(int32 capacity) override;
    int32 getSize() override;
    int32 getFreeSpace() override;
    int32 getFillLevel() override;
    int32 write(const void* data, int32 length) override;
    int32 read(void* data, int32 length) override;
    int32 reset() override;

    // With overwrite and too little space, writes all length bytes and drops the oldest unread
    // ones; answers length.
    int32 write(const void* data, int32 length, bool overwrite);
    // Stores length copies of value, as far as there is room.
    int32 fill(uint8 value, int32 length);
    // Copies bytes from offset bytes after the read position on without consuming them; 0 for
    // an offset at or beyond the fill level.
    int32 peek(void* data, int32 offset, int32 length);

private:
    // Copies n bytes (or n copies of value when data is null) in at the write position.
    void put(const uint8* data, uint8 value, uint32 n);
    int32 store(const uint8* data, uint8 value, int32 length);
    uint32 storageSize() const { return storage.getSize(); }
    uint8* bytes() const { return static_cast<uint8*>(storage.getMemory()); }

    Buffer storage;
    uint32 writePosition = 0;
    uint32 readPosition = 0;
};
