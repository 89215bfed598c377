// Speed of the fade streams as the disk threads read them: a crossfade of two sources and a
// volume-curve stream over one, both with natural spline curves across their whole length, read
// in blocks of 4096 frames of 96 kHz stereo float audio. Each is measured against a plain copy of
// the same frames: the frames as they come out of its source streams (read through a plain
// reader of each source, as the fade streams read them) copied into the caller's buffers; for the
// crossfade those of both its sources. A memcpy of one source's frames from memory is shown as
// well. Each runs over sources of one second (in the caches) and of ten seconds (beyond them).
// The goal: each fade stream at least 25 % of its plain copy's speed.
//
// This program counts every allocation of its thread (tests/support/allocationcount.h replaces
// the global operator new): the table gives million frames per second of each run, its plain
// copy and their ratio, the ratio to the memcpy and the allocations made over all timed reads,
// which must be 0.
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

// Reads block after block through each handle into a buffer of its own, from the start again at
// the end.
void readBlocks(benchmark::State& state, const std::string& name, std::vector<AudioStreamHandle*> handles,
                int64 length) {
    std::vector<std::vector<float>> outs(handles.size(), std::vector<float>(size_t(kBlock) * kChannels));
    int64 position = 0;
    for (size_t h = 0; h < handles.size(); ++h) {
        handles[h]->seek(0);
        handles[h]->read(kBlock, outs[h].data());
        handles[h]->seek(0);
    }
    AllocationCount count;
    for (auto _ : state) {
        if (position + kBlock > length) {
            position = 0;
            for (AudioStreamHandle* handle : handles) handle->seek(0);
        }
        for (size_t h = 0; h < handles.size(); ++h) {
            if (handles[h]->read(kBlock, outs[h].data()) != kBlock) state.SkipWithError("read failed");
            benchmark::DoNotOptimize(outs[h].data());
        }
        position += kBlock;
        benchmark::ClobberMemory();
    }
    allocations[name] = count.made();
    state.SetItemsProcessed(state.iterations() * kBlock);
}

const char* const kRuns[] = {"memcpy", "plain copy", "plain copy of A and B", "crossfade", "volume curve"};
// The plain copy of the frames each run reads: one source, or A's and B's for the crossfade.
const char* const kCopyOf[] = {"memcpy", "plain copy", "plain copy of A and B", "plain copy of A and B",
                               "plain copy"};

// The sources, their frames as plain memory and the open streams over them, for one length.
struct Scene {
    explicit Scene(int64 frames)
        : frames(frames), sourceA(streamtesting::floatSource(kChannels, frames, kRate, benchSample)),
          sourceB(streamtesting::floatSource(
              kChannels, frames, kRate,
              [](int64 frame, int32 channel) { return benchSample(frame + 777, channel); })),
          framesA(size_t(frames) * kChannels) {
        for (int64 f = 0; f < frames; ++f)
            for (int32 c = 0; c < kChannels; ++c)
                framesA[size_t(f) * kChannels + size_t(c)] = benchSample(f, c);
        SharedPtr<MInterpolator> falling = splineCurve(false);
        SharedPtr<MInterpolator> rising = splineCurve(true);
        const int32 fade = int32(frames - 1);
        crossfade = SharedPtr<ACrossfadeStream>::adopt(new ACrossfadeStream(
            sourceA.get(), 0, falling.get(), fade, sourceB.get(), 0, rising.get(), fade, 0, 0.8f));
        volume = SharedPtr<AudioVolumeCurveStream>::adopt(
            new AudioVolumeCurveStream(sourceA.get(), 0, rising.get(), frames));
        // Streams without a curve: the frames of each source as its reader delivers them.
        plainA = SharedPtr<AudioVolumeCurveStream>::adopt(
            new AudioVolumeCurveStream(sourceA.get(), 0, nullptr, frames));
        plainB = SharedPtr<AudioVolumeCurveStream>::adopt(
            new AudioVolumeCurveStream(sourceB.get(), 0, nullptr, frames));
        crossfadeHandle = crossfade->openDataStream(1);
        volumeHandle = volume->openDataStream(1);
        plainHandleA = plainA->openDataStream(1);
        plainHandleB = plainB->openDataStream(1);
    }
    ~Scene() {
        for (AudioStreamHandle* handle : {crossfadeHandle, volumeHandle, plainHandleA, plainHandleB})
            if (handle) handle->close();
    }
    bool isOpen() const { return crossfadeHandle && volumeHandle && plainHandleA && plainHandleB; }

    // Blocks of A's frames from memory.
    void copyBlocks(benchmark::State& state, const std::string& name) {
        std::vector<float> out(size_t(kBlock) * kChannels);
        int64 position = 0;
        AllocationCount count;
        for (auto _ : state) {
            if (position + kBlock > frames) position = 0;
            std::memcpy(out.data(), framesA.data() + size_t(position) * kChannels,
                        out.size() * sizeof(float));
            position += kBlock;
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        allocations[name] = count.made();
        state.SetItemsProcessed(state.iterations() * kBlock);
    }

    void run(benchmark::State& state, const std::string& name, int32 which) {
        switch (which) {
        case 0:
            return copyBlocks(state, name);
        case 1:
            return readBlocks(state, name, {plainHandleA}, frames);
        case 2:
            return readBlocks(state, name, {plainHandleA, plainHandleB}, frames);
        case 3:
            return readBlocks(state, name, {crossfadeHandle}, crossfade->getFrameCount());
        default:
            return readBlocks(state, name, {volumeHandle}, frames);
        }
    }

    int64 frames;
    SharedPtr<AudioMemoryStream> sourceA;
    SharedPtr<AudioMemoryStream> sourceB;
    std::vector<float> framesA;
    SharedPtr<ACrossfadeStream> crossfade;
    SharedPtr<AudioVolumeCurveStream> volume;
    SharedPtr<AudioVolumeCurveStream> plainA;
    SharedPtr<AudioVolumeCurveStream> plainB;
    AudioStreamHandle* crossfadeHandle = nullptr;
    AudioStreamHandle* volumeHandle = nullptr;
    AudioStreamHandle* plainHandleA = nullptr;
    AudioStreamHandle* plainHandleB = nullptr;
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

    std::printf("%-28s %10s %-28s %10s %8s %8s %12s\n", "4096 frames 96 kHz stereo", "Mframes/s",
                "plain copy", "Mframes/s", "x copy", "x memcpy", "allocations");
    for (Scene* scene : scenes) {
        const std::string tail = "/" + sceneName(scene->frames);
        const double memcpyNs = reporter.figure(kRuns[0] + tail);
        for (size_t i = 0; i < std::size(kRuns); ++i) {
            const std::string name = kRuns[i] + tail;
            const std::string copy = kCopyOf[i] + tail;
            const double ns = reporter.figure(name);
            const double copyNs = reporter.figure(copy);
            if (ns <= 0.0 || copyNs <= 0.0) continue;
            std::printf("%-28s %10.1f %-28s %10.1f %8.2f %8.2f %12lld\n", name.c_str(),
                        double(kBlock) / ns * 1e3, copy.c_str(), double(kBlock) / copyNs * 1e3, copyNs / ns,
                        memcpyNs / ns, static_cast<long long>(allocations[name]));
        }
    }
    for (Scene* scene : scenes) delete scene;
    AudioBufferPool::destroyGlobal();
    return 0;
}
