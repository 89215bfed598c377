// `FakeTransportClock`: a clock for the transport engine that stands at `now` (seconds) and moves
// only when the test moves it. Atomic, as tests may tick the engine from a second thread while
// the clock stands still.
#pragma once

#include "sequencer/model/time/transport/tgtransport.h"

#include <atomic>

class FakeTransportClock : public ITransportClockSource {
public:
    double getClockTime() override { return now.load(); }
    std::atomic<double> now{0.0};
};
