// The accessor through which the window system reaches the platform information.
#include "sequencer/win/window/iplatforminfo.h"

#include "sequencer/win/window/platforminfo.h"

namespace {
// Main thread only, like every caller.
IPlatformInfo* replacement = nullptr;
} // namespace

IPlatformInfo* platformInfo() {
    if (replacement) return replacement;
    // Made on first use (thread-safe) and kept to the end of the process.
    static PlatformInfo* own = new PlatformInfo;
    return own;
}

void setPlatformInfo(IPlatformInfo* info) {
    replacement = info;
}
