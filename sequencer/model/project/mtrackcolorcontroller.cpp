#include "sequencer/model/project/mtrackcolorcontroller.h"

#include "sequencer/model/project/mtrackevent.h"

MTrackEventColorController::MTrackEventColorController(MTrackEvent* track)
    : track(track), root(track ? track->getRoot() : nullptr) {}
