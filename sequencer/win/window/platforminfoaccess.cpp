// The accessor through which the window system reaches the platform information.
#include "sequencer/win/window/iplatforminfo.h"

#include "sequencer/win/window/platforminfo.h"

namespace {
// Main thread only, like every caller.
IPlatformInfo* replacementPlatformInfo = nullptr;
} // namespace

IPlatformInfo* platformInfo() {
    if (replacementPlatformInfo) return replacementPlatformInfo;
    // Made on first use (thread-safe) and never destroyed: the window system asks it as late as
    // its own objects' ends at exit, and it holds nothing to give back.
    static PlatformInfo* own = new PlatformInfo;
    return own;
}

void setPlatformInfo(IPlatformInfo* info) {
    replacementPlatformInfo = info;
}
