// The accessor through which the window system reaches the platform event handler.
#include "sequencer/win/events/iplatformeventhandler.h"

namespace {
// Main thread only, like every caller of the handler.
IPlatformEventHandler* replacement = nullptr;
} // namespace

IPlatformEventHandler* platformEventHandler() {
    return replacement;
}

void setPlatformEventHandler(IPlatformEventHandler* handler) {
    replacement = handler;
}
