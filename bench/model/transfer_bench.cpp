// Speed of moving tracks between projects: a project of 256 tracks holding 10^4 events in all.
// - copying every track's material into a transfer (`MRoot::copyTracksToTransfer`): each track's
//   edit handler copies its events into a transfer track, each with an empty copy of the track;
// - importing that transfer into a project of the same structure (pasting in place) and into an
//   empty project (every track made anew and inserted): building the commands with
//   `MRoot::importTracks` and performing them as one undo step. The undo that restores the
//   destination before the next pass and the release of the transfer are not timed.
// The time per iteration is the figure to read; the counters give tracks and events per second.
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtransfermatrix.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/support/stackedtestevent.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32 kTracks = 256;
constexpr int32 kEvents = 10000;
constexpr double kRangeEnd = 20000.0;

// A track whose empty copy is a track of its own kind, so that an import can make it anew.
class BenchTransferTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(BenchTransferTrack, MTrackEvent)
    BenchTransferTrack() = default;
    explicit BenchTransferTrack(bool withNode) {
        if (!withNode) return;
        auto* node = new MListNode(u"Track");
        setDataNode(node);
        node->release();
    }
    CmObject* clone() const override { return new BenchTransferTrack(*this); }
    MEvent* duplicate(int32 mode) override {
        if (mode != 1) return MTrackEvent::duplicate(mode);
        auto* copy = new BenchTransferTrack(true);
        copy->setName(getName());
        return copy;
    }
};

CMOBJECT_REGISTER(BenchTransferTrack, MTrackEvent, 0)

struct BenchTransferProject {
    // events spread over the tracks, one second long each, two seconds apart on a track.
    explicit BenchTransferProject(int32 tracks, int32 events) {
        root->setQueueingChanges(true);
        root->setLength(kRangeEnd + 100.0);
        root->setDataNode(list);
        list->release();
        for (int32 t = 0; t < tracks; t++) {
            auto* track = new BenchTransferTrack(true);
            track->setName(u"Track");
            list->addEvent(track);
            track->getDataNode()->setRoot(root);
            const int32 count = events / tracks + (t < events % tracks ? 1 : 0);
            for (int32 e = 0; e < count; e++) {
                auto* event = new StackedTestEvent(2.0 * e);
                event->setLength(1.0);
                track->getDataNode()->addEvent(event);
            }
        }
    }
    ~BenchTransferProject() {
        root->getActionProcessor()->clear();
        root->release();
    }
    bool import(MTransferMatrix* matrix) {
        auto* macro = new MMacroCommand;
        root->importTracks(macro, matrix, 0.0, MEventHandler::kPasteContainer, 0);
        const bool performed = MCommand::perform(macro, u"Import Tracks", root);
        macro->release();
        return performed;
    }

    MRoot* root = new MRoot(nullptr);
    MTrackList* list = new MTrackList(u"Tracks");
};

void BM_CopyTracksToTransfer(benchmark::State& state) {
    BenchTransferProject source(kTracks, kEvents);
    for (auto _ : state) {
        MTransferMatrix* matrix = source.root->copyTracksToTransfer(0.0, kRangeEnd, 0, 0);
        benchmark::DoNotOptimize(matrix);
        state.PauseTiming();
        if (matrix) matrix->release();
        state.ResumeTiming();
    }
    state.counters["tracks/s"] =
        benchmark::Counter(double(kTracks), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events/s"] =
        benchmark::Counter(double(kEvents), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CopyTracksToTransfer)->Unit(benchmark::kMillisecond);

// range(0): 1 into a project of the same structure, 0 into an empty project.
void BM_ImportTracks(benchmark::State& state) {
    const bool sameStructure = state.range(0) == 1;
    BenchTransferProject source(kTracks, kEvents);
    BenchTransferProject destination(sameStructure ? kTracks : 0, 0);
    MTransferMatrix* matrix = source.root->copyTracksToTransfer(0.0, kRangeEnd, 0, 0);
    for (auto _ : state) {
        if (!destination.import(matrix)) state.SkipWithError("the import performed nothing");
        state.PauseTiming();
        destination.root->getActionProcessor()->undo();
        destination.root->getActionProcessor()->clear();
        state.ResumeTiming();
    }
    matrix->release();
    state.SetLabel(sameStructure ? "same structure" : "empty project");
    state.counters["tracks/s"] =
        benchmark::Counter(double(kTracks), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events/s"] =
        benchmark::Counter(double(kEvents), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportTracks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
