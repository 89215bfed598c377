// `IPortRole`, the interface through which the process graph reaches the hardware channel behind
// a port: its sample buffer, its latency and its speaker role.
//
// Answered by the audio device ports and by alias ports (which stand in for a missing port and
// only give the recorded role name). The buffer is the channel's own; the caller neither frees it
// nor keeps it beyond the current block. `getBuffer` and `getLatency` may be called on the audio
// thread and then must not allocate or lock; the rest runs on the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPortRole : public FUnknown {
public:
    // {23F43234-6E32-4B0A-818A-B5AB31907A5E}
    static constexpr TUID iid = makeTUID(0x23F43234, 0x6E324B0A, 0x818AB5AB, 0x31907A5E);

    // The channel's sample buffer, null without a channel.
    virtual float* getBuffer() = 0;
    // In samples.
    virtual uint32 getLatency() = 0;
    virtual void setSpeakerType(int32 type) = 0;
    virtual int32 getSpeakerType() = 0;
    // Null when the port has no role.
    virtual const char8* getRoleName() = 0;

protected:
    ~IPortRole() = default;
};
