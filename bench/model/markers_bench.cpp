// Speed of the marker track's numbering with 10^4 markers: the next free ID of a kind, and
// renumbering a kind by time as one undoable edit (performed, then undone, each round). The
// markers start at scattered times with scattered IDs, so every renumbering swaps.
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32 kMarkers = 10000;

struct MarkerBenchProject {
    MarkerBenchProject() : root(new MRoot(nullptr)), track(castToMarkerTrack(root->getMarkerTrack())) {
        MAccessor* accessor = track->getDataNode()->newAccessor(MDataNode::kWrite);
        for (int32 i = 0; i < kMarkers; ++i) {
            auto* marker = new MMarkerEvent;
            // A fixed scatter: starts and IDs in no common order.
            marker->setStart(double((i * 7919) % kMarkers));
            marker->setIDDirect(1 + (i * 104729) % (kMarkers + 7));
            accessor->insert(marker);
        }
        accessor->release();
    }
    ~MarkerBenchProject() { root->release(); }
    MRoot* root;
    MMarkerTrackEvent* track;
};

void nextPositionMarkerId(benchmark::State& state) {
    MarkerBenchProject project;
    for (auto _ : state) benchmark::DoNotOptimize(project.track->nextPositionMarkerId());
    state.SetLabel("10^4 markers");
}

void renumberAndUndo(benchmark::State& state) {
    MarkerBenchProject project;
    for (auto _ : state) {
        project.track->reassignPositionMarkerIds();
        project.root->getActionProcessor()->undo();
    }
    state.SetLabel("10^4 markers, renumber then undo");
}

} // namespace

BENCHMARK(nextPositionMarkerId);
BENCHMARK(renumberAndUndo)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
