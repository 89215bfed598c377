// The COM byte-stream interfaces (`ISequentialStream`, `IStream`) in their slot order, declared
// here so that image codecs shaped like the platform's can read and write the program's streams
// through `IStreamWrapper`. Only what the wrapper answers is declared; no platform header.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IStream;

// COM result codes the stream interfaces answer.
namespace comresult {
constexpr tresult kOk = 0;
constexpr tresult kFalse = 1;
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001);
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002);
constexpr tresult kInsufficientMemory = static_cast<tresult>(0x80030008); // STG_E_INSUFFICIENTMEMORY
} // namespace comresult

// What `IStream::Stat` fills: the STATSTG record (the times are FILETIME values).
struct ComStreamStat {
    char16* name = nullptr;
    uint32 type = 0; // 2: a stream
    uint64 size = 0;
    uint64 modified = 0;
    uint64 created = 0;
    uint64 accessed = 0;
    uint32 mode = 0;
    uint32 locksSupported = 0;
    TUID classId{};
    uint32 stateBits = 0;
    uint32 reserved = 0;
};

class ISequentialStream : public FUnknown {
public:
    // {0C733A30-2A1C-11CE-ADE5-00AA0044773D}
    static constexpr TUID iid = makeTUID(0x0C733A30, 0x2A1C11CE, 0xADE500AA, 0x0044773D);

    virtual tresult Read(void* buffer, uint32 count, uint32* done) = 0;
    virtual tresult Write(const void* buffer, uint32 count, uint32* done) = 0;

protected:
    ~ISequentialStream() = default;
};

class IStream : public ISequentialStream {
public:
    // {0000000C-0000-0000-C000-000000000046}
    static constexpr TUID iid = makeTUID(0x0000000C, 0x00000000, 0xC0000000, 0x00000046);

    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual tresult Seek(int64 move, uint32 origin, uint64* newPosition) = 0;
    virtual tresult SetSize(uint64 newSize) = 0;
    virtual tresult CopyTo(IStream* target, uint64 count, uint64* read, uint64* written) = 0;
    virtual tresult Commit(uint32 flags) = 0;
    virtual tresult Revert() = 0;
    virtual tresult LockRegion(uint64 offset, uint64 count, uint32 lockType) = 0;
    virtual tresult UnlockRegion(uint64 offset, uint64 count, uint32 lockType) = 0;
    virtual tresult Stat(ComStreamStat* stat, uint32 flags) = 0;
    virtual tresult Clone(IStream** copy) = 0;

protected:
    ~IStream() = default;
};
