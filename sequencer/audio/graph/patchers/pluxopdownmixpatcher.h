// `PluxOpDownmixPatcher`: the "downmix patcher" of a monitoring channel's chain. It is a patcher
// whose arrangement stays the one the chain gave it when it was built: `setArrangement` (and so
// `setArrangements`) changes nothing, so the arrangement does not follow its neighbours and the
// patcher narrows (or widens) the chain to its own speakers, which is the downmix.
//
// Threads and ownership as for every patcher (pluxoppatcher.h).
#pragma once

#include "sequencer/audio/graph/patchers/pluxoppatcher.h"

class PluxOpDownmixPatcher : public PluxOpPatcher {
public:
    CMOBJECT_CLASS(PluxOpDownmixPatcher, PluxOpPatcher)

    explicit PluxOpDownmixPatcher(const String& name = String()) : PluxOpPatcher(name) {}
    PluxOpDownmixPatcher(const PluxOpDownmixPatcher& other) : PluxOpPatcher(other) {}

    CmObject* clone() const override { return new PluxOpDownmixPatcher(*this); }

    // Nothing; true.
    bool setArrangement(const ASpeakerArrangement& arrangement, bool reconnect) override;
};
