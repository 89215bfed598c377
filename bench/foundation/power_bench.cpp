// How far 1 ms sleeps overshoot with the audio power scheme off and on. With the scheme on, the
// PM QoS backend holds the processors out of their deep idle states, so a sleeping thread should
// wake closer to its deadline. Reports the median and 99th percentile overshoot in microseconds.
// The "on" run is skipped where the PM QoS device cannot be written.
#include "sequencer/foundation/modules/fpowermanager.h"
#include "sequencer/foundation/modules/pmqospowerbackend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <time.h>
#include <vector>

namespace {

int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void BM_SleepOvershoot(benchmark::State& state) {
    const bool schemeOn = state.range(0) != 0;
    PmQosPowerBackend backend;
    PowerLibrary library(backend);
    FPowerManager* manager = new FPowerManager(library);
    if (schemeOn && !manager->setAudioPowerScheme(true)) {
        state.SkipWithError("the PM QoS device cannot be written");
        manager->release();
        return;
    }
    constexpr int64_t kSleepNs = 1000000;
    std::vector<int64_t> overshoot;
    overshoot.reserve(4096);
    for (auto _ : state) {
        const int64_t start = nowNs();
        const timespec request{0, long(kSleepNs)};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &request, nullptr);
        overshoot.push_back(nowNs() - start - kSleepNs);
    }
    if (schemeOn) manager->setAudioPowerScheme(false);
    manager->release();
    if (overshoot.empty()) return;
    std::sort(overshoot.begin(), overshoot.end());
    auto percentile = [&](double p) {
        return double(overshoot[size_t(p * double(overshoot.size() - 1))]) / 1000.0;
    };
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    state.SetLabel(schemeOn ? "scheme on" : "scheme off");
}
BENCHMARK(BM_SleepOvershoot)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
