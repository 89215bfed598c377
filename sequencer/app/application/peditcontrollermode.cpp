/*
 * Holds a plain bool, false until setLive() changes it; isLive() returns the last value.
 */
#include "sequencer/app/application/peditcontrollermode.h"

namespace {

bool editControllerLiveMode = false;

} // namespace

namespace EditControllerMode {

void setLive(bool on) {
    editControllerLiveMode = on;
}

bool isLive() {
    return editControllerLiveMode;
}

} // namespace EditControllerMode
