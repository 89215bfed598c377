// The accessor through which the window system reaches the platform event handler.
#include "sequencer/win/events/iplatformeventhandler.h"

#include "sequencer/win/events/mseventhandler.h"

namespace {
// Main thread only, like every caller of the handler.
IPlatformEventHandler* replacementEventHandler = nullptr;
} // namespace

IPlatformEventHandler* platformEventHandler() {
    return replacementEventHandler ? replacementEventHandler : MsEventHandler::instance();
}

void setPlatformEventHandler(IPlatformEventHandler* handler) {
    replacementEventHandler = handler;
}
