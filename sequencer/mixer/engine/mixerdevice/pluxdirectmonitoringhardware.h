// `PluxHalyxMonitoringHardware`: the direct-monitoring manager's way to the audio interface
// (pluxdirectmonitoringroot.h), over the Halyx device manager: one pair's monitor gain, the I/O
// system's clock (which also publishes the gains written before it), and whether a port can be
// routed by the hardware at all. The mixer device installs it when it makes its root.
//
// Stateless: one process-wide instance. Main thread and the transport's clock thread, as the
// manager's lock serialises them.
#pragma once

#include "sequencer/audio/device/pluxdirectmonitoringroot.h"

class PPort;

class PluxHalyxMonitoringHardware : public IDirectMonitoringHardware {
public:
    static PluxHalyxMonitoringHardware& instance();

    // A device port whose hardware channel is present.
    static bool isAvailableDevicePort(PPort* port);

    void setDirectMonitorGain(PPort* input, PPort* output, float gain) override;
    double getSystemTime() override;
    bool offersDirectMonitoring(PPort* port) override { return isAvailableDevicePort(port); }
};
