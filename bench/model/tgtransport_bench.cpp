// Speed of the transport engine's tick: one 10 ms tick of a running engine with 0 and 64
// periodic timers (half on eternal time, half on the musical position, each tick firing some),
// beside a plain loop that checks and re-arms 64 due times (the reference: the least a tick
// with 64 timers can cost). The aim is a tick with 64 timers well under 100 µs, 1 % of its
// period. "Time" is the wall time of one tick.
#include "sequencer/model/time/tcycletransformer.h"
#include "sequencer/model/time/teternaltoprojecttransformer.h"
#include "sequencer/model/time/tgtransport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

class BenchClock : public ITransportClockSource {
public:
    double getClockTime() override { return now; }
    double now = 0.0;
};

class CountingTimer : public ITransportTimer {
public:
    void onTimer(int32, double) override { fired++; }
    int64 fired = 0;
};

void engineTick(benchmark::State& state) {
    const int32 timers = static_cast<int32>(state.range(0));
    TCycleTransformer* cycle = new TCycleTransformer;
    TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(cycle);
    TEternalToProjectTransformer::getGlobal()->setTransformer(cycle);
    cycle->release();
    {
        TGTransport engine;
        BenchClock clock;
        CountingTimer handler;
        engine.setClockSource(&clock);
        for (int32 i = 0; i < timers; i++) engine.addTimer(&handler, i, 0.02 + 0.01 * (i % 8), i % 2, false);
        engine.locate(TTime(gSecondsDomain, 0.0));
        engine.tick();
        engine.start();
        engine.tick();
        clock.now += 1.0;
        engine.tick();
        for (auto _ : state) {
            clock.now += 0.01;
            engine.tick();
        }
        benchmark::DoNotOptimize(handler.fired);
        state.SetLabel(engine.getState() == TGTransport::Running ? "TGTransport::tick" : "not running");
    }
    TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
    TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
}

// 64 due times checked and re-armed once per 10 ms, with nothing else.
void plainLoopReference(benchmark::State& state) {
    std::vector<double> due(64, 0.0);
    std::vector<double> period(64);
    for (size_t i = 0; i < period.size(); i++) period[i] = 0.02 + 0.01 * double(i % 8);
    double now = 0.0;
    int64 fired = 0;
    for (auto _ : state) {
        now += 0.01;
        for (size_t i = 0; i < due.size(); i++) {
            if (now >= due[i]) {
                due[i] = now + period[i];
                fired++;
            }
        }
        benchmark::DoNotOptimize(fired);
    }
    state.SetLabel("plain loop reference");
}

} // namespace

BENCHMARK(engineTick)->Arg(0)->Arg(64);
BENCHMARK(plainLoopReference);
BENCHMARK_MAIN();
