// The plug-in byte-stream interface, as the base library streams over it (`IBStreamer`).
//
// Implemented by the plug-in hosting's streams and by plug-ins; used by one thread at a time. The
// slot order (read 3, write 4, seek 5, tell 6) is fixed: plug-in modules call it.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPluxStream : public FUnknown {
public:
    // {C3BF6EA2-3099-4752-9B6B-F9901EE33E9B}
    static constexpr TUID iid = makeTUID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

    // Each operation reports its count or position through the optional out argument.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 position, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* position) = 0;

protected:
    ~IPluxStream() = default;
};

// The interface id under the name the stream family has always used.
inline constexpr TUID kIPluxStreamIid = IPluxStream::iid;
