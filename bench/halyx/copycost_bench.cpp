// The layer's copy cost per block: one full cycle of the shared engine (client hand-over,
// capture copied in, playback copied out and zeroed, as the JACK driver does it; cycleports.h)
// for 64, 256 and 1024 channels each way at 96 kHz and 256 frames, against a plain memcpy of the
// same bytes.
// Counters: "period_pct" is the share of the 2667 µs period; "vs_memcpy" our time over memcpy's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/halyx/cycleports.h"

namespace {

constexpr int32 kFrames = 256;
constexpr double kPeriodNs = kFrames * 1e9 / 96000.0;

double memcpyNs(int32 channels) {
    std::vector<float> from(static_cast<size_t>(2) * channels * kFrames, 0.5f);
    std::vector<float> to(from.size());
    const int iterations = 2000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           iterations;
}

void cycleCopy(benchmark::State& state) {
    const int32 channels = static_cast<int32>(state.range(0));
    halyxbench::CopyCycle cycle(channels, channels, kFrames);
    double elapsedNs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        cycle.run();
        benchmark::ClobberMemory();
        elapsedNs +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    const double ours = elapsedNs / static_cast<double>(std::max<int64>(state.iterations(), 1));
    const double reference = memcpyNs(channels);
    state.counters["us_per_block"] = ours / 1000.0;
    state.counters["memcpy_us"] = reference / 1000.0;
    state.counters["vs_memcpy"] = ours / reference;
    state.counters["period_pct"] = 100.0 * ours / kPeriodNs;
    state.SetBytesProcessed(state.iterations() * 2 * channels * kFrames * static_cast<int64>(sizeof(float)));
    state.SetLabel(std::to_string(channels) + "+" + std::to_string(channels) + " ch, 96 kHz/256, period " +
                   std::to_string(static_cast<int>(kPeriodNs / 1000)) + " us");
}

} // namespace

BENCHMARK(cycleCopy)->Arg(64)->Arg(256)->Arg(1024);

BENCHMARK_MAIN();
