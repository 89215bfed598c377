// The values of the transport device that other classes of the transport family stand behind:
// the locate-marker menu, rebuilt from the project's markers before it pops up, and the shuttle,
// the endless rotary value the transport machine reads.
#include "sequencer/model/time/transport/ttransportdevice.h"

#include "sequencer/model/time/transport/tlocactemarkervalue.h"
#include "sequencer/ui/values/ualphavalue.h"

UValue* TransportDevice::createLocateMarkerValue() {
    return new TLocacteMarkerValue;
}

UValue* TransportDevice::createShuttleValue() {
    auto* value = new UAlphaValue;
    value->setMax(1000);
    value->setValue(500);
    // The start position is no movement.
    value->takeTurns();
    return value;
}
