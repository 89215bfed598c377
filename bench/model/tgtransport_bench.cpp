// Speed of the transport engine's tick: one 10 ms tick of a running engine with 0 and 64
// periodic timers (half on eternal time, half on the musical position, each tick firing some),
// beside a plain loop that checks and re-arms 64 due times (the reference: the least a tick
// with 64 timers can cost). The aim is a tick with 64 timers well under 100 µs, 1 % of its
// period. The table gives the wall time of one tick in ns, the ratio to the plain loop and
// whether the tick stays under 100 µs.
#include "bench/audio/benchtable.h"
#include "bench/model/benchengine.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::BenchClock;

class CountingTimer : public ITransportTimer {
public:
    void onTimer(int32, double) override { fired++; }
    int64 fired = 0;
};

void engineTick(benchmark::State& state) {
    const int32 timers = static_cast<int32>(state.range(0));
    const bench::CycleTransformerScope cycle;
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fputc('\n', stderr);
    const std::map<std::string, double>& ns = reporter.nsPerIteration;
    auto figure = [&](const std::string& name) {
        auto found = ns.find(name);
        return found == ns.end() ? 0.0 : found->second;
    };
    const double plain = figure("plainLoopReference");
    std::printf("%-22s %10s %10s %8s %14s\n", "10 ms tick", "ours ns", "plain ns", "x plain", "under 100 us");
    for (int32 timers : {0, 64}) {
        const double ours = figure("engineTick/" + std::to_string(timers));
        // The plain loop checks 64 timers, so it stands beside the tick with 64 only.
        const double reference = timers == 64 ? plain : 0.0;
        std::printf("%-22s %10.1f %10.1f %8.2f %14s\n", (std::to_string(timers) + " timers").c_str(), ours,
                    reference, reference > 0 ? ours / reference : 0.0,
                    ours > 0 && ours < 100000.0 ? "yes" : "NO");
    }
    return 0;
}
