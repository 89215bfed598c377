/*
 * Adds a child's sources into buffers borrowed from its parent at connect time, so connecting must
 * come before processing.
 */
#include "sequencer/audio/graph/busses/pluxopchildbus.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PluxOpChildBus, PluxOpBus, 0)

PluxOpChildBus::PluxOpChildBus(const String& name, int32 busType) : PluxOpBus(name, busType) {}

bool PluxOpChildBus::connectBuffers() {
    shareParentBuffers();
    return true;
}

bool PluxOpChildBus::process() {
    if (!gatherSources()) {
        // A ready source that produced nothing has still been read.
        advanceSources();
        return false;
    }
    // False would overwrite the parent's sum.
    mixChannels(true);
    advanceSources();
    return true;
}
