// Speed of the float resampling kernels (types 1 linear, 2 quadratic, 3 cubic, 5 windowed sinc,
// 6 quintic) reading mono and 8-channel blocks at a varying-speed rate near 1, beside a plain copy
// of the same frames as the reference column. Each run turns blocks of 512 output frames; the
// "items" figure is output frames per second.
//
//     build/bench/audio/bench_resamplekernels --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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

BENCHMARK_MAIN();
