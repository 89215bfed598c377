// What the transport benchmarks share: a clock the benchmark moves by hand, and the cycle
// transformer the engine folds its running time through, installed for the length of a scope.
#pragma once

#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/transport/tgtransport.h"

namespace bench {

class BenchClock : public ITransportClockSource {
public:
    double getClockTime() override { return now; }
    double now = 0.0;
};

// Installs a cycle transformer as the default and the current one; both go with the scope.
class CycleTransformerScope {
public:
    CycleTransformerScope() {
        auto* cycle = new TCycleTransformer;
        TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(cycle);
        TEternalToProjectTransformer::getGlobal()->setTransformer(cycle);
        cycle->release();
    }
    ~CycleTransformerScope() {
        TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
        TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
    }
    CycleTransformerScope(const CycleTransformerScope&) = delete;
    CycleTransformerScope& operator=(const CycleTransformerScope&) = delete;
};

} // namespace bench
