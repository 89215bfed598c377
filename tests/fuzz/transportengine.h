// The transport engine the harnesses of the transport device run over, so that a loaded state is
// pushed to it: made on the first call with the cycle transformer installed as the project's
// transformer, as the clock's start installs it, and kept for the rest of the process.
#pragma once

#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/transport/tgtransport.h"

namespace fuzz {

inline TGTransport* transportEngine() {
    static TGTransport* engine = [] {
        auto* made = new TGTransport;
        auto* cycle = new TCycleTransformer;
        TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(cycle);
        TEternalToProjectTransformer::getGlobal()->setTransformer(cycle);
        cycle->release();
        return made;
    }();
    return engine;
}

} // namespace fuzz
