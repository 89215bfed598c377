// Speed of the fade streams as the disk threads read them: a crossfade of two sources and a
// volume-curve stream over one, both with natural spline curves across their whole length, read
// in blocks of 4096 frames of 96 kHz stereo float audio, beside a plain copy of the same frames
// (memcpy from memory; for the crossfade also of both its sources' frames) and a plain read of the
// source stream through its reader (what every stream over a stream pays before its own work).
// The goal: each fade stream at least 25 % of the plain copy's speed.
//
// This program counts every allocation of its thread (tests/support/allocationcount.h replaces
// the global operator new): the table gives million frames per second, the ratio to the plain
// copy, the ratio to the plain copy of the frames the run reads and the allocations made over all
// timed reads, which must be 0.
#include "bench/audio/benchtable.h"
#include "sequencer/audio/streams/acrossfadestream.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audiovolumecurvestream.h"
#include "sequencer/model/audio/mspline.h"
#include "tests/support/allocationcount.h"
#include "tests/support/audio/floatsourcestream.h"
#include "tests/support/model/curvepoints.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr float kRate = 96000.0f;
constexpr int16 kChannels = 2;
constexpr int32 kBlock = 4096;
// One second of audio (a long crossfade; its sources stay in the caches, so that the table shows
// the streams' work rather than the memory bus); the fades run over all of it.
constexpr int64 kFrames = 96000;

float benchSample(int64 frame, int32 channel) {
    return 0.5f * float(std::sin(0.003 * double(frame) + channel));
}

std::map<std::string, int64> allocations;

SharedPtr<MInterpolator> splineCurve(bool rising) {
    auto curve = SharedPtr<MInterpolator>::adopt(new MSpline);
    curvetesting::Points points = {{0.0, 0.0}, {0.2, 0.1}, {0.45, 0.5}, {0.7, 0.85}, {1.0, 1.0}};
    if (!rising)
        for (auto& point : points) point.second = 1.0 - point.second;
    curvetesting::addCurvePoints(curve.get(), points);
    return curve;
}

// Reads block after block through handle, from the start again at the end.
void readBlocks(benchmark::State& state, const std::string& name, AudioStreamHandle* handle, int64 length) {
    std::vector<float> out(size_t(kBlock) * kChannels);
    int64 position = 0;
    handle->seek(0);
    handle->read(kBlock, out.data());
    handle->seek(0);
    AllocationCount count;
    for (auto _ : state) {
        if (position + kBlock > length) {
            position = 0;
            handle->seek(0);
        }
        if (handle->read(kBlock, out.data()) != kBlock) state.SkipWithError("read failed");
        position += kBlock;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    allocations[name] = count.made();
    state.SetItemsProcessed(state.iterations() * kBlock);
}

const char* const kRuns[] = {"plain copy", "plain copy of two sources", "plain read", "crossfade",
                             "volume curve"};
// The plain copy of the frames each run reads: one source, or A's and B's for the crossfade.
const char* const kCopyOf[] = {"plain copy", "plain copy of two sources", "plain copy",
                               "plain copy of two sources", "plain copy"};

} // namespace

int main(int argc, char** argv) {
    AudioBufferPool::createGlobal();
    auto sourceA = streamtesting::floatSource(kChannels, kFrames, kRate, benchSample);
    auto sourceB = streamtesting::floatSource(kChannels, kFrames, kRate, [](int64 frame, int32 channel) {
        return benchSample(frame + 777, channel);
    });
    std::vector<float> plain(size_t(kFrames) * kChannels);
    std::vector<float> plainB(size_t(kFrames) * kChannels);
    for (int64 f = 0; f < kFrames; ++f)
        for (int32 c = 0; c < kChannels; ++c) {
            plain[size_t(f) * kChannels + size_t(c)] = benchSample(f, c);
            plainB[size_t(f) * kChannels + size_t(c)] = benchSample(f + 777, c);
        }

    SharedPtr<MInterpolator> falling = splineCurve(false);
    SharedPtr<MInterpolator> rising = splineCurve(true);
    const int32 fade = int32(kFrames - 1);
    auto crossfade = SharedPtr<ACrossfadeStream>::adopt(new ACrossfadeStream(
        sourceA.get(), 0, falling.get(), fade, sourceB.get(), 0, rising.get(), fade, 0, 0.8f));
    auto volume = SharedPtr<AudioVolumeCurveStream>::adopt(
        new AudioVolumeCurveStream(sourceA.get(), 0, rising.get(), kFrames));
    auto reference = SharedPtr<AudioVolumeCurveStream>::adopt(
        new AudioVolumeCurveStream(sourceB.get(), 0, nullptr, kFrames));
    AudioStreamHandle* crossfadeHandle = crossfade->openDataStream(1);
    AudioStreamHandle* volumeHandle = volume->openDataStream(1);
    AudioStreamHandle* plainHandle = reference->openDataStream(1);
    if (!crossfadeHandle || !volumeHandle || !plainHandle) {
        std::fprintf(stderr, "the streams do not open\n");
        return 1;
    }

    // Blocks of one source, or of both into two buffers as a crossfade must read them.
    auto copyBlocks = [&](benchmark::State& state, const char* name, bool both) {
        std::vector<float> out(size_t(kBlock) * kChannels);
        std::vector<float> outB(size_t(kBlock) * kChannels);
        int64 position = 0;
        AllocationCount count;
        for (auto _ : state) {
            if (position + kBlock > kFrames) position = 0;
            std::memcpy(out.data(), plain.data() + size_t(position) * kChannels, out.size() * sizeof(float));
            if (both)
                std::memcpy(outB.data(), plainB.data() + size_t(position) * kChannels,
                            outB.size() * sizeof(float));
            position += kBlock;
            benchmark::DoNotOptimize(out.data());
            benchmark::DoNotOptimize(outB.data());
            benchmark::ClobberMemory();
        }
        allocations[name] = count.made();
        state.SetItemsProcessed(state.iterations() * kBlock);
    };
    benchmark::RegisterBenchmark(kRuns[0],
                                 [&](benchmark::State& state) { copyBlocks(state, kRuns[0], false); });
    benchmark::RegisterBenchmark(kRuns[1],
                                 [&](benchmark::State& state) { copyBlocks(state, kRuns[1], true); });
    benchmark::RegisterBenchmark(
        kRuns[2], [&](benchmark::State& state) { readBlocks(state, kRuns[2], plainHandle, kFrames); });
    benchmark::RegisterBenchmark(kRuns[3], [&](benchmark::State& state) {
        readBlocks(state, kRuns[3], crossfadeHandle, crossfade->getFrameCount());
    });
    benchmark::RegisterBenchmark(
        kRuns[4], [&](benchmark::State& state) { readBlocks(state, kRuns[4], volumeHandle, kFrames); });

    TableReporter reporter;
    runForTable(reporter, &argc, argv);

    const double copyNs = reporter.figure(kRuns[0]);
    std::printf("%-30s %10s %8s %16s %12s\n", "4096 frames of 96 kHz stereo", "Mframes/s", "x copy",
                "x copy of frames", "allocations");
    for (size_t i = 0; i < std::size(kRuns); ++i) {
        const double ns = reporter.figure(kRuns[i]);
        if (ns <= 0.0) continue;
        const double framesPerSecond = double(kBlock) / (ns * 1e-9);
        std::printf("%-30s %10.1f %8.2f %16.2f %12lld\n", kRuns[i], framesPerSecond / 1e6, copyNs / ns,
                    reporter.figure(kCopyOf[i]) / ns, static_cast<long long>(allocations[kRuns[i]]));
    }
    crossfadeHandle->close();
    volumeHandle->close();
    plainHandle->close();
    AudioBufferPool::destroyGlobal();
    return 0;
}
