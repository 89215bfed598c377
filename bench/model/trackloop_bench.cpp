// Speed of the track loop on the paths playback takes: `TrackLoopHandler::mapPosition` for a
// position near the loop, far from it, far from a tiny loop and in ticks, each one call, and
// the loop transformer's split of one audio block (10 ms) over a loop wrap, the block thread's
// call, with the allocations it made over all timed calls (this program counts every allocation
// of its thread, tests/support/allocationcount.h), which must be 0.
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/conversion/tlooptransformer.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "tests/support/allocationcount.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct MapCase {
    const char* name;
    double start, end;
    double position;
    bool ticks;
};

// Seconds at the default 120 quarter notes a minute.
const MapCase kMapCases[] = {
    {"near", 1.0, 3.0, 2.5, false},
    {"far", 1.0, 3.0, 1e6, false},
    {"tiny loop far away", 1.0, 1.0 + 1e-9, 1e9, false},
    {"ticks", 1.0, 3.0, 7.25, true},
    {"empty loop", 2.0, 2.0, 7.0, false},
};

void mapPosition(benchmark::State& state) {
    const MapCase& c = kMapCases[state.range(0)];
    auto engine = std::make_unique<TGTransport>();
    auto* track = new MTrackEvent;
    TrackLoopHandler* handler = track->getLoopHandler();
    handler->setLoop(true, c.start, c.end);
    const TTime position = c.ticks ? TTime(engine->getMusicalDomain(), TTime(gSecondsDomain, c.position))
                                   : TTime(gSecondsDomain, c.position);
    for (auto _ : state) benchmark::DoNotOptimize(handler->mapPosition(position));
    state.SetLabel(c.name);
    track->release();
}

void loopSplit(benchmark::State& state) {
    TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
    TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
    auto* track = new MTrackEvent;
    TrackLoopHandler* handler = track->getLoopHandler();
    handler->setLoop(true, 2.0, 6.0);
    auto* transformer = new TLoopTransformer(handler, gSecondsDomain);
    TTimePieceList pieces;
    pieces.resize(TLoopTransformer::kMaxPieces);
    int64 allocations = 0;
    double at = 5.995;
    for (auto _ : state) {
        AllocationCount count;
        pieces.removeAll();
        benchmark::DoNotOptimize(transformer->split(at, at + 0.01, gSecondsDomain, pieces));
        allocations += count.made();
    }
    state.counters["allocations"] = double(allocations);
    transformer->release();
    track->release();
}

} // namespace

BENCHMARK(mapPosition)->DenseRange(0, int32(std::size(kMapCases)) - 1);
BENCHMARK(loopSplit);

BENCHMARK_MAIN();
