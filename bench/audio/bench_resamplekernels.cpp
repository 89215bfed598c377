// Speed of the float resampling kernels (types 1 linear, 2 quadratic, 3 cubic, 5 windowed sinc,
// 6 quintic) reading mono and 8-channel blocks at a varying-speed rate near 1, beside a plain copy
// of the same frames. Each run turns blocks of 512 output frames. The table at the end gives per
// kind and channel count the output frames per second, the copy's as the reference column, and
// how many times the copy is faster.
//
//     build/bench/audio/bench_resamplekernels [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/audio/benchtable.h"
#include "sequencer/audio/math/mresamplekernel.h"

namespace {

constexpr int32 kKernelBlock = 512;
// Slightly faster than real time, as a chasing varispeed read runs: never the copy shortcut.
constexpr float kKernelRate = 1.0009765625f;

std::vector<float> kernelInput(int32 channels) {
    std::vector<float> in(size_t(channels) * (kKernelBlock * 2 + 64));
    for (size_t i = 0; i < in.size(); i++) in[i] = float(std::sin(0.001 * double(i)));
    return in;
}

void BM_ResampleKernel(benchmark::State& state) {
    const int32 type = int32(state.range(0));
    const int32 channels = int32(state.range(1));
    std::unique_ptr<MResampleKernel<float>> kernel(newResampleKernel<float>(type));
    const std::vector<float> in = kernelInput(channels);
    std::vector<float> out(size_t(channels) * kKernelBlock);
    float x = 0.25f;
    for (auto _ : state) {
        if (channels == 1)
            kernel->process(in.data(), out.data(), x, kKernelRate, kKernelBlock);
        else
            kernel->processFrames(in.data(), out.data(), channels, x, kKernelRate, kKernelBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64(state.iterations()) * kKernelBlock);
}

void BM_ResampleCopy(benchmark::State& state) {
    const int32 channels = int32(state.range(0));
    const std::vector<float> in = kernelInput(channels);
    std::vector<float> out(size_t(channels) * kKernelBlock);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), sizeof(float) * out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64(state.iterations()) * kKernelBlock);
}

} // namespace

BENCHMARK(BM_ResampleCopy)->ArgName("channels")->Arg(1)->Arg(8);
BENCHMARK(BM_ResampleKernel)->ArgNames({"type", "channels"})->ArgsProduct({{1, 2, 3, 5, 6}, {1, 8}});

int main(int argc, char** argv) {
    TableReporter reporter;
    runForTable(reporter, &argc, argv);
    // Output frames per second of a run, 0 for one that did not happen.
    auto framesPerSecond = [&](const std::string& name) {
        const double ns = reporter.figure(name);
        return ns > 0 ? kKernelBlock / (ns * 1e-9) : 0.0;
    };
    struct Kind {
        int32 type;
        const char* name;
    };
    const Kind kinds[] = {
        {1, "linear"}, {2, "quadratic"}, {3, "cubic"}, {5, "windowed sinc"}, {6, "quintic"}};
    std::printf("%-16s %8s %14s %16s %14s\n", "kernel (float)", "channels", "Mframes/s", "copy Mframes/s",
                "copy / kernel");
    for (int32 channels : {1, 8}) {
        const double copy = framesPerSecond("BM_ResampleCopy/channels:" + std::to_string(channels));
        for (const Kind& kind : kinds) {
            const double ours = framesPerSecond("BM_ResampleKernel/type:" + std::to_string(kind.type) +
                                                "/channels:" + std::to_string(channels));
            if (ours <= 0) continue;
            std::printf("%d %-14s %8d %14.1f %16.1f %14.1f\n", kind.type, kind.name, channels, ours / 1e6,
                        copy / 1e6, copy > 0 ? copy / ours : 0.0);
        }
    }
    return 0;
}
