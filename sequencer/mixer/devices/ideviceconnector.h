// `IDeviceConnector`, the interface through which outside clients connect one of their ports to a
// device: the device's first input takes a source port, its first output any other port.
//
// Answered by every `PDevice`; query, add-reference and release act on the device. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IDeviceConnector : public FUnknown {
public:
    // {52F474D9-A728-4CA5-A9CC-0C307B17127A}
    static constexpr TUID iid = makeTUID(0x52F474D9, 0xA7284CA5, 0xA9CC0C30, 0x7B17127A);

    // Null disconnects every port of the device (0). E_INVALIDARG for what is not a port or a
    // port of a type the device's port does not take, E_FAIL when the device has no such port;
    // connections stay as they were in those cases.
    virtual int32 connect(FUnknown* port) = 0;
    virtual bool isConnected(FUnknown* port) = 0;

protected:
    ~IDeviceConnector() = default;
};
