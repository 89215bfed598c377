// `CmBuffer`: a `Buffer` that is also a registered `CmObject`, so that a block of bytes can be
// created by class name, held by reference, compared, cloned and written into an object archive;
// and the binary form of a plain `Buffer` over a typed streamer.
//
// Object pointers handed out (creator, clone, archives) point at the `CmObject` part. Reading
// checks the stored sizes against the data before it allocates: a crafted record fails and
// leaves the buffer as it was. One thread at a time.
#pragma once

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/objects/fobject.h"

class FStreamer;

class CmBuffer : public Buffer, public CmObject {
public:
    CMOBJECT_CLASS(CmBuffer, CmObject)

    CmBuffer() = default;
    CmBuffer(const void* data, uint32 size) : Buffer(data, size) {}
    CmBuffer(uint32 size, uint8 fillValue) : Buffer(size, fillValue) {}
    explicit CmBuffer(uint32 size) : Buffer(size) {}
    explicit CmBuffer(const Buffer& other) : Buffer(other) {}
    CmBuffer(const CmBuffer& other) : Buffer(other), CmObject(other) {}

    // Same size and the same bytes over the whole size.
    bool isEqual(const CmObject* other) const override;
    // uint32 size, uint32 fill size, then size bytes.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override { return new CmBuffer(*this); }
};

// The buffer's binary form: uint32 size, uint32 fill size, then size bytes.
bool writeBuffer(FStreamer& streamer, const Buffer& buffer);
// Refuses (false, buffer unchanged) a fill size above the size, and a size larger than the bytes
// the stream still holds (when it can tell) or than kMaxStoredBuffer.
bool readBuffer(FStreamer& streamer, Buffer& buffer);

inline constexpr uint32 kMaxStoredBuffer = 256u * 1024 * 1024;
