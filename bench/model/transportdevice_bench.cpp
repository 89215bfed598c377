// Speed of the transport device's idle step while the engine plays: one idle step (the display
// takes the engine position, the time follows, the tempo and the signature are looked up) with
// 0 and 64 displays bound to the device's time (values that follow it and redraw on each
// change, delivered by the update handler as the idle step does), beside a plain loop that
// copies one double into 64 others. The aim is well under 1 ms a step, so the displays keep up
// at any idle rate. The table gives the wall time of one step in ns and the ratio to the loop.
#include "bench/audio/benchtable.h"
#include "bench/model/benchengine.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/values/ttimevalue.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::BenchClock;

void deliver() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

void deviceIdleStep(benchmark::State& state) {
    const int32 displays = static_cast<int32>(state.range(0));
    const bench::CycleTransformerScope cycle;
    {
        TGTransport engine;
        BenchClock clock;
        engine.setClockSource(&clock);
        auto* device = new TransportDevice;
        device->activate();
        std::vector<TTimeProxyValue*> bound;
        for (int32 i = 0; i < displays; ++i) bound.push_back(new TTimeProxyValue(device->time));
        engine.locate(TTime(gSecondsDomain, 0.0));
        engine.tick();
        engine.start();
        engine.tick();
        clock.now += 1.0;
        engine.tick();
        deliver();
        for (auto _ : state) {
            clock.now += 0.01;
            engine.tick();
            device->onIdle();
            deliver();
        }
        benchmark::DoNotOptimize(device->getDisplayPosition());
        state.SetLabel(device->isPlaying() ? "TransportDevice::onIdle" : "not playing");
        for (TTimeProxyValue* value : bound) value->release();
        device->deactivate();
        device->release();
        deliver();
    }
}

// One position copied into 64 displays, with nothing else.
void plainLoopReference(benchmark::State& state) {
    std::vector<double> shown(64, 0.0);
    double position = 0.0;
    for (auto _ : state) {
        position += 0.01;
        for (double& value : shown) value = position;
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetLabel("plain loop reference");
}

} // namespace

BENCHMARK(deviceIdleStep)->Arg(0)->Arg(64);
BENCHMARK(plainLoopReference);

int main(int argc, char** argv) {
    TableReporter reporter;
    runForTable(reporter, &argc, argv);
    const double plain = reporter.figure("plainLoopReference");
    std::printf("%-22s %10s %10s %8s %12s\n", "idle step", "ours ns", "plain ns", "x plain", "under 1 ms");
    for (int32 displays : {0, 64}) {
        const double ours = reporter.figure("deviceIdleStep/" + std::to_string(displays));
        const double reference = displays == 64 ? plain : 0.0;
        std::printf("%-22s %10.1f %10.1f %8.2f %12s\n", (std::to_string(displays) + " displays").c_str(),
                    ours, reference, reference > 0 ? ours / reference : 0.0,
                    ours > 0 && ours < 1e6 ? "yes" : "NO");
    }
    return 0;
}
