#include "sequencer/model/time/clocks/tgtransportclock.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/time/transport/tgtransport.h"

CMOBJECT_REGISTER(TGTransportClock, TClock, 1)

TGTransportClock::TGTransportClock(TGTransport* transport, double interval)
    : TClock(interval, false), transport(transport) {
    setPeriod(interval);
}

TGTransportClock::~TGTransportClock() {
    // Before this object stops being a transport clock: no tick may reach it half destroyed,
    // and a tick the timer gave up on may still be inside the transport, which its owner frees
    // next.
    stopAndWait();
}

int32 TGTransportClock::handleMessage(FMessage*) {
    return 1;
}

void TGTransportClock::tick() {
    if (transport) transport->tick();
}

void TGTransportClock::idleTick() {
    if (transport) transport->tickIfFree();
}
