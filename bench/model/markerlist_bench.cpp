// Speed of the marker tables' shared row model (`FilteredMarkerList`) over a marker track of 10^4
// markers (every fourth one a cycle marker), as a table meets it when the track changes: one
// rebuild of the rows per sort column (the start order of the track as it stands, ID, end,
// length, description, and a text attribute column whose values every marker has), and one
// refresh (the selection parked on the markers, the rebuild, the selection read back) with a
// tenth of the rows selected. The project's changes are not delivered while it runs: what is
// measured is the list's own work. A rebuild should stay well under 20 ms.
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/filteredmarkerlist.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32 kMarkerListBenchMarkers = 10000;
// Knuth's multiplicative hash spreads the names and values over the markers.
constexpr uint32 kMarkerListSpread = 2654435761u;

struct MarkerBenchProject {
    MarkerBenchProject() {
        track = castToMarkerTrack(root->getMarkerTrack());
        PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(root);
        commentKey = settings ? settings->getIDString(0, false) : nullptr;
        for (int32 i = 0; i < kMarkerListBenchMarkers; ++i) {
            const bool cycle = i % 4 == 3;
            MMarkerEvent* marker = cycle ? new MRangeMarkerEvent : new MMarkerEvent;
            marker->setStart(double(i));
            if (cycle) marker->setLength(double((uint32(i) * kMarkerListSpread) % 97 + 1));
            marker->setIDDirect(cycle ? i / 4 + 1 : i - i / 4 + 1);
            const std::string text = "Marker " + std::to_string((uint32(i) * kMarkerListSpread) % 100000);
            std::u16string name(text.begin(), text.end());
            marker->setName(name.c_str());
            if (commentKey) {
                void* found = nullptr;
                if (marker->queryInterface(IEventObject::iid, &found) == kResultOk && found) {
                    auto* attributes = static_cast<IEventObject*>(found);
                    attributes->setAttribute(commentKey, FTaggedValue(name.c_str()), true);
                    attributes->release();
                }
            }
            track->getDataNode()->addEvent(marker);
        }
    }

    MRoot* root = new MRoot(nullptr);
    MMarkerTrackEvent* track = nullptr;
    const char8* commentKey = nullptr;
    UColumnList* columns = new UColumnList(31);
};

// Made once and kept to the end of the program: released at exit it would outlive the singletons
// it leans on.
MarkerBenchProject& markerBenchProject() {
    static MarkerBenchProject* project = new MarkerBenchProject;
    return *project;
}

void BM_MarkerListRebuild(benchmark::State& state) {
    MarkerBenchProject& project = markerBenchProject();
    project.columns->setSortingColumn(int32(state.range(0)));
    FilteredMarkerList list(project.track, project.columns);
    for (auto _ : state) {
        list.rebuild();
        benchmark::DoNotOptimize(list.getMarker(0));
    }
    state.counters["rows"] = list.count();
    state.SetItemsProcessed(state.iterations() * list.count());
}
BENCHMARK(BM_MarkerListRebuild)
    ->ArgName("column")
    ->Arg(PMarkerViewOptions::kPositionColumn)
    ->Arg(PMarkerViewOptions::kIDColumn)
    ->Arg(PMarkerViewOptions::kEndColumn)
    ->Arg(PMarkerViewOptions::kLengthColumn)
    ->Arg(PMarkerViewOptions::kDescriptionColumn)
    ->Arg(PMarkerViewOptions::kFirstAttributeColumn)
    ->Unit(benchmark::kMillisecond);

void BM_MarkerListRefreshWithSelection(benchmark::State& state) {
    MarkerBenchProject& project = markerBenchProject();
    project.columns->setSortingColumn(PMarkerViewOptions::kPositionColumn);
    FilteredMarkerList list(project.track, project.columns);
    for (int32 i = 0; i < list.count(); i += 10) list.select(i);
    for (auto _ : state) list.refresh();
    state.SetItemsProcessed(state.iterations() * list.count());
}
BENCHMARK(BM_MarkerListRefreshWithSelection)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
