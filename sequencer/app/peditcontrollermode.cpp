/*
 * Holds one process-wide flag, off until setLive changes it; isLive reads it.
 */
#include "sequencer/app/peditcontrollermode.h"

namespace {

bool liveMode = false;

} // namespace

namespace EditControllerMode {

void setLive(bool on) {
    liveMode = on;
}

bool isLive() {
    return liveMode;
}

} // namespace EditControllerMode
