// The layer's copy cost per block: one full cycle of the shared engine (client hand-over,
// capture copied in, playback copied out, as the JACK driver does it) for 64, 256 and 1024
// channels each way at 96 kHz and 256 frames, against a plain memcpy of the same bytes.
// Counters: "period_pct" is the share of the 2667 µs period; "vs_memcpy" our time over memcpy's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "components/halyx/core/channel.h"
#include "components/halyx/core/channelcopy.h"
#include "components/halyx/core/engine.h"

using namespace halyx;

namespace {

constexpr int32 kFrames = 256;
constexpr double kPeriodNs = kFrames * 1e9 / 96000.0;

struct NullClient final : ProcessClient {
    int32 onAudioBlock(int64, int64) override { return 0; }
};

// Stands in for a server's per-cycle port buffers.
class PortIo final : public CycleIo {
public:
    explicit PortIo(int32 channels) : ports(2 * channels, std::vector<float>(kFrames, 0.25f)) {
        for (int32 dir = 0; dir < 2; ++dir) {
            for (int32 i = 0; i < channels; ++i) {
                list[dir].emplace_back(new Channel(dir, i, "ch" + std::to_string(i), u"", kFrames));
            }
        }
    }
    void readCapture(int32 frames) noexcept override {
        for (size_t k = 0; k < list[0].size(); ++k) copyCaptureIn(*list[0][k].get(), ports[k].data(), frames);
    }
    void writePlayback(int32 frames) noexcept override {
        const size_t n = list[0].size();
        for (size_t k = 0; k < list[1].size(); ++k)
            copyPlaybackOut(*list[1][k].get(), ports[n + k].data(), frames, kFrames);
    }
    void writeSilence(int32) noexcept override {}

    std::vector<std::vector<float>> ports;
    std::vector<ChannelRef> list[2];
};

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
    PortIo io(channels);
    Engine engine;
    NullClient client;
    engine.getClientSlot().exchange(&client);
    engine.setStarted(true);
    int64 position = 0;
    double elapsedNs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.runCycle(io, kFrames, 0, position);
        benchmark::ClobberMemory();
        elapsedNs +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        position += kFrames;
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
