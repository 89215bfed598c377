// The plug-in byte-stream interface, as the base library streams over it (`IBStreamer`).
//
// Implemented by the plug-in hosting's streams and by plug-ins; used by one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPluxStream : public FUnknown {
public:
    // Each operation reports its count or position through the optional out argument.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 position, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* position) = 0;

protected:
    ~IPluxStream() = default;
};
