// Speed of the overlap-to-lane expansion over a track of 10^4 events: takes in groups of four
// that overlap one another (as a cycle recording leaves them), all on lane 0. Each round spreads
// them over lanes in one macro and undoes it; the direct form (no macro) sets the lanes back
// outside the timing. With partners, a second track of the same edit group holds the same takes,
// which follow the first track's lanes.
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/project/moverlapexpander.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/support/model/laneproject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32 kLaneBenchEvents = 10000;
constexpr int32 kLaneBenchGroup = 4;

// The product's edition, loaded before any folder is made: a folder keeps its edit-group switch
// only while the edition has edit groups.
bool laneBenchEdition() {
    EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    return true;
}

struct LaneBenchTrack {
    // With partners: a second track in the same edit group holds the same takes.
    explicit LaneBenchTrack(bool partners = false)
        : edition(laneBenchEdition()),
          project(partners ? 2 : 1, partners ? LaneProject::kInEditGroup : LaneProject::kTopLevel) {
        for (int track = 0; track < (partners ? 2 : 1); ++track) {
            for (int32 i = 0; i < kLaneBenchEvents; ++i) {
                const double groupStart = 20.0 * (i / kLaneBenchGroup);
                events.push_back(project.add(track, groupStart + 1.5 * (i % kLaneBenchGroup), 6.0, 0));
            }
        }
        context = project.root->getNodeContext(project.content(), true);
    }
    ~LaneBenchTrack() {
        if (context) context->release();
    }
    void resetLanes() {
        for (MAudioEvent* event : events) event->setLane(0);
    }
    bool edition;
    LaneProject project;
    std::vector<MAudioEvent*> events;
    MEditContext* context = nullptr;
};

void expandWithUndo(benchmark::State& state) {
    LaneBenchTrack track(state.range(0) != 0);
    for (auto _ : state) {
        auto* macro = new MMacroCommand(1);
        benchmark::DoNotOptimize(OverlapToVerticalExpander(track.context, macro).expand());
        MCommand::unexecute(macro);
        macro->release();
    }
    state.SetLabel(state.range(0) ? "10^4 events and their edit-group partners, expand + undo"
                                  : "10^4 events, expand + undo");
}

void expandDirect(benchmark::State& state) {
    LaneBenchTrack track;
    for (auto _ : state) {
        benchmark::DoNotOptimize(OverlapToVerticalExpander(track.context, nullptr).expand());
        state.PauseTiming();
        track.resetLanes();
        state.ResumeTiming();
    }
    state.SetLabel("10^4 events, no macro");
}

} // namespace

BENCHMARK(expandWithUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(expandDirect)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
