// `HalyxEngineSuspension`: the bracket of the device layer around every release, rebind or
// rebuild of device ports (device removed or back, device reset, driver switch, "No Driver").
// It suspends the process root when it is made and schedules the matching resume when it goes
// (`resumeEngineLater`), so no block runs while ports change, and the connect pass after the
// resume binds the new buffers. Without a root it does nothing.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/resumeenginelater.h"

class HalyxEngineSuspension {
public:
    HalyxEngineSuspension();
    HalyxEngineSuspension(const HalyxEngineSuspension&) = delete;
    HalyxEngineSuspension& operator=(const HalyxEngineSuspension&) = delete;

private:
    resumeEngineLater later;
};
