// `IStreamWrapper`: one of the program's byte streams (anything answering `IPluxStream`: files,
// memory blocks, resources) presented as a COM `IStream`, so that an image codec can read or
// write it without a copy. The wrapper holds the stream while it lives; its own count is COM's,
// not the object model's, and is not synchronised: one thread uses a wrapper at a time.
#pragma once

#include "sequencer/foundation/streams/icomstream.h"

class IPluxStream;

class IStreamWrapper final : public IStream {
public:
    // Takes its own reference to stream (which may be null: every read, write and seek then fails
    // and SetSize is not implemented). The count
    // starts at 1, for the caller.
    explicit IStreamWrapper(IPluxStream* stream);
    IStreamWrapper(const IStreamWrapper&) = delete;
    IStreamWrapper& operator=(const IStreamWrapper&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult Read(void* buffer, uint32 count, uint32* done) override;
    tresult Write(const void* buffer, uint32 count, uint32* done) override;
    tresult Seek(int64 move, uint32 origin, uint64* newPosition) override;
    tresult SetSize(uint64 newSize) override;
    tresult CopyTo(IStream* target, uint64 count, uint64* read, uint64* written) override;
    tresult Commit(uint32 flags) override;
    tresult Revert() override;
    tresult LockRegion(uint64 offset, uint64 count, uint32 lockType) override;
    tresult UnlockRegion(uint64 offset, uint64 count, uint32 lockType) override;
    // Type 2 and the stream's size (from its size interface, else by seeking to the end and back);
    // the name stays null. kOk also when no size could be found.
    tresult Stat(ComStreamStat* stat, uint32 flags) override;
    tresult Clone(IStream** copy) override;

private:
    ~IStreamWrapper();

    int32 count = 1;
    IPluxStream* stream = nullptr;
};
