/*
 * Answers every arrangement request with success and leaves the speakers as they were.
 */
#include "sequencer/audio/graph/patchers/pluxopdownmixpatcher.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PluxOpDownmixPatcher, PluxOpPatcher, 0)

bool PluxOpDownmixPatcher::setArrangement(const ASpeakerArrangement&, bool) {
    return true;
}
