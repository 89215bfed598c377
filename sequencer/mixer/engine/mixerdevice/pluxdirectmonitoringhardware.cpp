// The direct-monitoring manager's hardware side over the Halyx device manager.
#include "sequencer/mixer/engine/mixerdevice/pluxdirectmonitoringhardware.h"

#include "sequencer/mixer/halyx/phalyxdeviceport.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"

// Passes direct-monitoring requests on to the Halyx manager, which is looked up anew on each call.
// While there is no manager, a gain is dropped and the time reads 0.
PluxHalyxMonitoringHardware& PluxHalyxMonitoringHardware::instance() {
    static PluxHalyxMonitoringHardware hardware;
    return hardware;
}

bool PluxHalyxMonitoringHardware::isAvailableDevicePort(PPort* port) {
    // The type check must come before the cast, because callers may pass any kind of port, or
    // null.
    if (!port || !port->isTypeOf("PHalyxDevicePort")) return false;
    return static_cast<PHalyxDevicePort*>(port)->getChannel() != nullptr;
}

void PluxHalyxMonitoringHardware::setDirectMonitorGain(PPort* input, PPort* output, float gain) {
    if (PHalyxManager* manager = PHalyxManager::instance())
        manager->setDirectMonitorGain(input, output, gain);
}

double PluxHalyxMonitoringHardware::getSystemTime() {
    PHalyxManager* manager = PHalyxManager::instance();
    return manager ? manager->getSystemTime() : 0.0;
}
