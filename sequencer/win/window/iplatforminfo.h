// `IPlatformInfo`: what the window system asks about the machine: the monitors with their
// rectangles, work areas and refresh rates, the screen and the area windows may use, the frame
// sizes of a window kind, the colour depth, the user, computer, platform and system names, and
// two services (the last system error shown to the user, a screen area copied into a bitmap).
// `PlatformInfo` answers it over the seam.
//
// The window system reaches it only through `platformInfo`, which tests point at a fake with
// `setPlatformInfo`. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct FRect;
class String;

class IPlatformInfo : public FUnknown {
public:
    // {62500DD3-6F16-4BFA-A436-0878BED83119}
    static constexpr TUID iid = makeTUID(0x62500DD3, 0x6F164BFA, 0xA4360878, 0xBED83119);

    virtual int32 getMonitorCount() = 0;
    virtual int32 getPrimaryMonitor() = 0;
    // The monitor's rectangle, or its work area; false for an index outside the list.
    virtual bool getMonitorRect(int32 index, bool workArea, FRect& out) = 0;
    // Hz; 0 for an invalid index or when it cannot be read.
    virtual double getMonitorRefreshRate(int32 index) = 0;
    // One monitor: (0, 0) to the screen size; several: the virtual screen. True.
    virtual bool getScreenRect(FRect& out) = 0;
    // The area windows may use. True.
    virtual bool getDesktopRect(FRect& out) = 0;
    // The non-client border widths of a framed window kind; false when it has no frame.
    virtual bool getFrameSize(int32 windowType, int32 styleFlags, FRect& out) = 0;
    virtual int32 getColorDepth(int32 monitorIndex) = 0;
    virtual bool getUserName(String& out) = 0;
    virtual bool getComputerName(String& out) = 0;
    virtual bool getPlatformName(String& out) = 0;
    virtual bool getOSName(String& out) = 0;
    virtual bool getOSVersion(int32& major, int32& minor, int32& build) = 0;
    // Shows the text of the last system error in an alert.
    virtual void showLastError() = 0;
    // Copies the screen area into the target's bitmap; 0 when nothing was copied.
    virtual tresult captureScreen(FUnknown* target, const FRect& rect) = 0;

protected:
    ~IPlatformInfo() = default;
};

// The platform information in use: the one set with setPlatformInfo, else the platform's own
// (`PlatformInfo`, made on first use).
IPlatformInfo* platformInfo();
// Replaces it (tests give a fake); null goes back to the platform's own. Holds no reference.
void setPlatformInfo(IPlatformInfo* info);
