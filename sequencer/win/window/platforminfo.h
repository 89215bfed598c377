// `PlatformInfo`: the platform's answers to `IPlatformInfo`: the monitors of the seam (with their
// work areas and refresh rates), the screen and virtual-screen rectangles, the frame sizes of the
// framed window kinds, the colour depth, the user and computer names (`getpwuid_r`,
// `gethostname`), "Linux64" on "Linux" with the kernel's version from `uname`, the text of the
// last system error in an alert, and screen copies into bitmap targets.
//
// One instance per process, made by `platformInfo` on first use. Tests make their own over a
// seam of their own. Main thread only.
#pragma once

#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/window/iplatforminfo.h"

#include <vector>

class PlatformInfo : public FObject, public IPlatformInfo {
public:
    FOBJECT_TYPE(PlatformInfo, FObject)

    // The operating-system code: 9, no Windows version.
    static constexpr int32 kUnknownSystem = 9;

    // Where the answers come from; the default is the seam.
    struct Seam {
        std::vector<plat::MonitorInfo> (*monitors)() = &plat::monitors;
        int32 (*metric)(int32 index) = &plat::metric;
        std::vector<uint32> (*captureScreen)(const plat::Rect& rect) = &plat::captureScreen;
    };

    PlatformInfo();
    explicit PlatformInfo(const Seam& seam);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 getMonitorCount() override;
    int32 getPrimaryMonitor() override;
    bool getMonitorRect(int32 index, bool workArea, FRect& out) override;
    double getMonitorRefreshRate(int32 index) override;
    bool getScreenRect(FRect& out) override;
    bool getDesktopRect(FRect& out) override;
    bool getFrameSize(int32 windowType, int32 styleFlags, FRect& out) override;
    int32 getColorDepth(int32 monitorIndex) override;
    bool getUserName(String& out) override;
    bool getComputerName(String& out) override;
    bool getPlatformName(String& out) override;
    bool getOSName(String& out) override;
    bool getOSVersion(int32& major, int32& minor, int32& build) override;
    void showLastError() override;
    tresult captureScreen(FUnknown* target, const FRect& rect) override;

    // The operating-system code of the version table.
    int32 getSystemCode() const { return kUnknownSystem; }
    // major.minor.build of a kernel release text ("6.1.0-18-amd64"); missing parts are 0.
    static void parseRelease(const char8* release, int32& major, int32& minor, int32& build);

private:
    // Takes the seam's monitors again, with their rectangles as they are now.
    void refreshMonitors();

    Seam seam;
    std::vector<plat::MonitorInfo> monitorList;
};
