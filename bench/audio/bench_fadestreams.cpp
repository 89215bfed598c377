// Speed of the fade streams as the disk threads read them: a crossfade of two sources and a
// volume-curve stream over one, both with natural spline curves across their whole length, read
// in blocks of 4096 frames of 96 kHz stereo float audio, beside a plain copy of the same frames
// (memcpy from memory; for the crossfade also of both its sources' frames) and a plain read of the
// source stream through its reader (what every stream over a stream pays before its own work).
// Each runs over sources of one second (in the caches) and of ten seconds (beyond them). The goal:
// each fade stream at least 25 % of the plain copy's speed.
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
// The sources' lengths: one second (a long crossfade; the sources stay in the caches, so that the
// table shows the streams' own work) and ten seconds (beyond the caches, as audio streamed from
// disk is); the fades run over all of it.
constexpr int64 kSceneFrames[] = {96000, 960000};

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

// The sources, their frames as plain memory and the open streams over them, for one length.
struct Scene {
    explicit Scene(int64 frames)
        : frames(frames), sourceA(streamtesting::floatSource(kChannels, frames, kRate, benchSample)),
          sourceB(streamtesting::floatSource(
              kChannels, frames, kRate,
              [](int64 frame, int32 channel) { return benchSample(frame + 777, channel); })),
          plainA(size_t(frames) * kChannels), plainB(size_t(frames) * kChannels) {
        for (int64 f = 0; f < frames; ++f)
            for (int32 c = 0; c < kChannels; ++c) {
                plainA[size_t(f) * kChannels + size_t(c)] = benchSample(f, c);
                plainB[size_t(f) * kChannels + size_t(c)] = benchSample(f + 777, c);
            }
        SharedPtr<MInterpolator> falling = splineCurve(false);
        SharedPtr<MInterpolator> rising = splineCurve(true);
        const int32 fade = int32(frames - 1);
        crossfade = SharedPtr<ACrossfadeStream>::adopt(new ACrossfadeStream(
            sourceA.get(), 0, falling.get(), fade, sourceB.get(), 0, rising.get(), fade, 0, 0.8f));
        volume = SharedPtr<AudioVolumeCurveStream>::adopt(
            new AudioVolumeCurveStream(sourceA.get(), 0, rising.get(), frames));
        plain = SharedPtr<AudioVolumeCurveStream>::adopt(
            new AudioVolumeCurveStream(sourceB.get(), 0, nullptr, frames));
        crossfadeHandle = crossfade->openDataStream(1);
        volumeHandle = volume->openDataStream(1);
        plainHandle = plain->openDataStream(1);
    }
    ~Scene() {
        for (AudioStreamHandle* handle : {crossfadeHandle, volumeHandle, plainHandle})
            if (handle) handle->close();
    }
    bool isOpen() const { return crossfadeHandle && volumeHandle && plainHandle; }

    // Blocks of A, or of A and B into two buffers as a crossfade must read them.
    void copyBlocks(benchmark::State& state, const std::string& name, bool both) {
        std::vector<float> out(size_t(kBlock) * kChannels);
        std::vector<float> outB(size_t(kBlock) * kChannels);
        int64 position = 0;
        AllocationCount count;
        for (auto _ : state) {
            if (position + kBlock > frames) position = 0;
            std::memcpy(out.data(), plainA.data() + size_t(position) * kChannels, out.size() * sizeof(float));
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
    }

    void run(benchmark::State& state, const std::string& name, int32 which) {
        switch (which) {
        case 0:
            return copyBlocks(state, name, false);
        case 1:
            return copyBlocks(state, name, true);
        case 2:
            return readBlocks(state, name, plainHandle, frames);
        case 3:
            return readBlocks(state, name, crossfadeHandle, crossfade->getFrameCount());
        default:
            return readBlocks(state, name, volumeHandle, frames);
        }
    }

    int64 frames;
    SharedPtr<AudioMemoryStream> sourceA;
    SharedPtr<AudioMemoryStream> sourceB;
    std::vector<float> plainA;
    std::vector<float> plainB;
    SharedPtr<ACrossfadeStream> crossfade;
    SharedPtr<AudioVolumeCurveStream> volume;
    SharedPtr<AudioVolumeCurveStream> plain;
    AudioStreamHandle* crossfadeHandle = nullptr;
    AudioStreamHandle* volumeHandle = nullptr;
    AudioStreamHandle* plainHandle = nullptr;
};

std::string sceneName(int64 frames) {
    return std::to_string(frames / int64(kRate)) + " s";
}

} // namespace

int main(int argc, char** argv) {
    AudioBufferPool::createGlobal();
    std::vector<Scene*> scenes;
    for (int64 frames : kSceneFrames) {
        scenes.push_back(new Scene(frames));
        if (!scenes.back()->isOpen()) {
            std::fprintf(stderr, "the streams do not open\n");
            return 1;
        }
    }
    for (Scene* scene : scenes)
        for (int32 i = 0; i < int32(std::size(kRuns)); ++i) {
            const std::string name = std::string(kRuns[i]) + "/" + sceneName(scene->frames);
            benchmark::RegisterBenchmark(
                name.c_str(), [scene, name, i](benchmark::State& state) { scene->run(state, name, i); });
        }

    TableReporter reporter;
    runForTable(reporter, &argc, argv);

    std::printf("%-36s %10s %8s %16s %12s\n", "4096 frames of 96 kHz stereo", "Mframes/s", "x copy",
                "x copy of frames", "allocations");
    for (Scene* scene : scenes) {
        const std::string tail = "/" + sceneName(scene->frames);
        const double copyNs = reporter.figure(kRuns[0] + tail);
        for (size_t i = 0; i < std::size(kRuns); ++i) {
            const std::string name = kRuns[i] + tail;
            const double ns = reporter.figure(name);
            if (ns <= 0.0) continue;
            const double framesPerSecond = double(kBlock) / (ns * 1e-9);
            std::printf("%-36s %10.1f %8.2f %16.2f %12lld\n", name.c_str(), framesPerSecond / 1e6,
                        copyNs / ns, reporter.figure(kCopyOf[i] + tail) / ns,
                        static_cast<long long>(allocations[name]));
        }
    }
    for (Scene* scene : scenes) delete scene;
    AudioBufferPool::destroyGlobal();
    return 0;
}
