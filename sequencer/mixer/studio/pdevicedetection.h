// The interface of device-detection components: classes of the component category
// "Device Detection" that plug-in modules may offer (none comes with the program). The studio
// creates each through the component registry, initialises it with the host context, asks its
// info and lets it detect when the info matches what is looked for (`PStudio::detectDevices`).
//
// Components answer `IPluginBase` beside this interface. Called on the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"

// What a detector tells of itself. The texts are 8-bit and terminated within their arrays; the
// studio terminates them itself before it reads them. The int32 between them is not read.
struct PDeviceDetectorInfo {
    static constexpr int32 kTextSize = 128;

    char8 name[kTextSize];
    int32 reserved;
    char8 subtype[kTextSize];
};

class IDeviceDetector : public FUnknown {
public:
    // {CD115F16-AD82-43A5-A355-A7CBAFBD5D0C}
    static constexpr TUID iid = makeTUID(0xCD115F16, 0xAD8243A5, 0xA355A7CB, 0xAFBD5D0C);

    virtual tresult detect() = 0;
    // 0 when info was filled.
    virtual tresult getInfo(PDeviceDetectorInfo* info) = 0;

protected:
    ~IDeviceDetector() = default;
};

// The component category of detectors.
inline constexpr const char8* kDeviceDetectionCategory = "Device Detection";
