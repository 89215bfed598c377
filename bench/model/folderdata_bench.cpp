// A full rebuild of a folder data lane: a folder of 256 child tracks with 100 events each, the
// events of neighbouring tracks overlapping so that the blocks merge across tracks as they do in
// a real arrangement. A rebuild walks every child event, merges it into the block list and makes
// the blocks anew with their covered events; the goal is under 10 ms per rebuild.
//
// Also the same folder with every event apart from all others, where each event opens a block of
// its own and the merge compares it with every block made so far: the merge's worst case.
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mfolderdatatrack.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/support/timedtestevent.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32 kTracks = 256;
constexpr int32 kEventsPerTrack = 100;

class FolderBenchEvent : public TimedTestEvent<> {
public:
    FolderBenchEvent(double start, double length) : TimedTestEvent(start, length) {}
    CmObject* clone() const override { return new FolderBenchEvent(start, length); }
};

// A project with one folder of kTracks tracks; spacing seconds between a track's events.
struct FolderBenchProject {
    // apart: every event at a time of its own, two seconds from the next one.
    FolderBenchProject(double spacing, bool apart) {
        root->setDataNode(list);
        list->release();
        folder = new MFolderTrack(root, u"Folder");
        list->addEvent(folder);
        for (int32 t = 0; t < kTracks; ++t) {
            auto* node = new MListNode(u"Track");
            auto* track = new MTrackEvent(node, new MTrack(root, PDeviceConnection()));
            track->getTrack()->release();
            node->release();
            folder->getDataNode()->addEvent(track);
            MAccessor* writer = node->newAccessor(MAccessor::kWrite);
            for (int32 e = 0; e < kEventsPerTrack; ++e)
                writer->insert(new FolderBenchEvent(
                    apart ? (e * kTracks + t) * 2.0 : e * spacing + (t % 4) * 0.25, 1.0));
            writer->release();
        }
        auto* top = new MContext(root);
        context = new MContext(top, folder);
        top->release();
        data = new MFolderDataTrack(context);
    }
    ~FolderBenchProject() {
        data->release();
        context->release();
        root->setDataNode(nullptr);
        root->release();
    }
    FolderBenchProject(const FolderBenchProject&) = delete;
    FolderBenchProject& operator=(const FolderBenchProject&) = delete;

    MRoot* root = new MRoot(nullptr);
    MTrackList* list = new MTrackList(u"Tracks");
    MFolderTrack* folder = nullptr;
    MContext* context = nullptr;
    MFolderDataTrack* data = nullptr;
};

void rebuild(benchmark::State& state, bool apart) {
    FolderBenchProject project(2.0, apart);
    for (auto _ : state) {
        project.data->rebuild(true);
        benchmark::DoNotOptimize(project.data->getDataNode()->getEventCount());
    }
    state.counters["blocks"] = double(project.data->getDataNode()->getEventCount());
    state.counters["events"] = double(kTracks * kEventsPerTrack);
}

void BM_FolderDataRebuildMerging(benchmark::State& state) {
    rebuild(state, false);
}
BENCHMARK(BM_FolderDataRebuildMerging)->Unit(benchmark::kMillisecond);

void BM_FolderDataRebuildApart(benchmark::State& state) {
    rebuild(state, true);
}
BENCHMARK(BM_FolderDataRebuildApart)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
