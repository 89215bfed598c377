// `FMemoryStream`, the program's general in-memory byte container, and the marker interface
// `IMemoryStream` that tells a holder a stream is one.
//
// The stream keeps its bytes in one block that grows in whole 4096-byte pages and never shrinks
// on its own, or works over caller memory that it may rewrite but never grow. A failed growth
// sets a sticky error flag: writes fail from then on and `isOk` answers false. The block is owned
// by the stream unless it came from the caller or was handed out by `detach`. One thread at a
// time.
#pragma once

#include "sequencer/foundation/streams/fstream.h"

class IMemoryStream : public FUnknown {
public:
    // {0E7533ED-80DA-4E2B-9DC3-6529C304A5DF}
    static constexpr TUID iid = makeTUID(0x0E7533ED, 0x80DA4E2B, 0x9DC36529, 0xC304A5DF);

protected:
    ~IMemoryStream() = default;
};

class FMemoryStream : public FStream, public ISizeableStream, public IMemoryStream {
public:
    CMOBJECT_CLASS(FMemoryStream, FStream)

    static constexpr int64 kPageSize = 4096;

    FMemoryStream();
    FMemoryStream(const FMemoryStream& other);
    // A stream over caller memory: readable and rewritable up to size bytes, never grown.
    FMemoryStream(void* data, int32 size);
    FMemoryStream& operator=(const FMemoryStream& other) {
        assign(other);
        return *this;
    }
    ~FMemoryStream() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    CmObject* clone() const override { return new FMemoryStream(*this); }
    // Binary form: int32 length, then the bytes.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Attribute form: the binary attribute "Data", stored without a copy of the block.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    void rewind() override { position = 0; }
    bool isOk() override { return !error; }
    bool readFrom(FStream& source, uint32 size) override;
    bool writeTo(FStream& dest) override;

    FSTREAM_DECLARE_RAW_IO
    int64 tell() override { return position; }

    tresult getStreamSize(int64* size) override;
    tresult setStreamSize(int64 size) override;

    void assign(const FMemoryStream& other);
    // Takes other's block and state; other is left empty and owning.
    void takeOver(FMemoryStream& other);
    int64 getSize() const { return size; }
    void* getData() const { return data; }
    int64 getCapacity() const { return capacity; }
    bool ownsData() const { return owns; }
    // Grows the block in pages (capacity never shrinks here); n <= 0 frees it.
    void setSize(int64 n);
    // Hands the block to the caller (free with free); getSize still tells its size.
    void* detach();
    bool shrinkToFit();
    // Size becomes the position.
    bool truncate();
    // Position and size 0; the block stays.
    void reset() { position = size = 0; }
    // As restoreAttributes, from the binary attribute name.
    bool restoreFrom(FAttributes& attributes, const char8* name);

private:
    void freeData();

    char8* data = nullptr;
    int64 capacity = 0;
    int64 size = 0;
    bool owns = true;
    bool error = false;
    int64 position = 0;
};
