// The accessor through which the window system reaches the platform information.
#include "sequencer/win/window/iplatforminfo.h"

namespace {
// Main thread only, like every caller.
IPlatformInfo* replacement = nullptr;
} // namespace

IPlatformInfo* platformInfo() {
    // Null until the platform's own information joins the accessor.
    return replacement;
}

void setPlatformInfo(IPlatformInfo* info) {
    replacement = info;
}
