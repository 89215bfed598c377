// Speed of one snap while the user drags: a 2 s event dragged in the mode "Grid + Events +
// Cursor" through a view that shows 10^4 event edges and finds the nearest by walking them all
// (the dearest view an editor could give: the snap asks it for the start's edge and the end's
// edge), beside a plain loop that finds the nearest of the 10^4 edges once. The aim is well under
// 1 ms a snap, so a drag keeps up with the pointer. The table gives the wall time of one snap in
// ns and the ratio to the loop.
#include "bench/audio/benchtable.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/time/conversion/isnapperowner.h"
#include "sequencer/model/time/conversion/tsnapper.h"
#include "sequencer/ui/values/ustringlistvalue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int32 kEdges = 10000;

double nearestOf(const std::vector<double>& edges, double seconds) {
    double best = edges.front();
    for (double edge : edges)
        if (std::fabs(edge - seconds) < std::fabs(best - seconds)) best = edge;
    return best;
}

// Edges every 0.37 s, 10 pixels per second, a grid of whole seconds, the cursor at 1000 s.
class BenchView : public ISnapperTimeView, public ISnapperOwner {
public:
    BenchView() : context(new MContext(static_cast<MEvent*>(nullptr))) {
        for (int32 i = 0; i < kEdges; i++) edges.push_back(i * 0.37);
    }
    ~BenchView() { context->release(); }

    void snapToGrid(TTime& time, int32) override {
        time.setTime(TTime(gSecondsDomain, std::round(time.convertTo(gSecondsDomain))));
    }
    bool findNearestEventEdge(double seconds, int32, double& edge) override {
        edge = nearestOf(edges, seconds);
        return true;
    }
    FObject* getCurrentTool() override { return nullptr; }
    uint32 getOptions() override { return 0; }
    MContext* getEventContext(MEvent*) override { return context; }
    void getSongCursor(TTime& out) override { out.setTime(TTime(gSecondsDomain, 1000.0)); }
    bool allowsSnapping(UDragPack*) override { return true; }

    bool isSnapOn() override { return true; }
    int32 timeToPixel(const TTime& time) override {
        return static_cast<int32>(std::lround(time.convertTo(gSecondsDomain) * 10.0));
    }
    void pixelToTime(int32 x, TTime& out) override { out = TTime(gSecondsDomain, x / 10.0); }
    bool snapToScaleGrid(TTime&, int32) override { return false; }
    void setGridLinesShown(bool) override {}
    ISnapperTimeView* getCurrentTimeView() override { return this; }
    int32 countViews() override { return 1; }
    ISnapperTimeView* getTimeView(int32) override { return this; }

    std::vector<double> edges;
    MContext* context;
};

class DraggedPart : public MPartEvent {
public:
    CmObject* clone() const override { return new DraggedPart(*this); }
    int32 getStackingKind() const override { return kStackByStart; }
};

void snapAgainstEdges(benchmark::State& state) {
    BenchView view;
    auto* snapper = new PSnapper(&view);
    snapper->getModeValue()->getPlug()->setValueEdited(PSnapper::kGridEventsCursor);
    auto* dragged = new DraggedPart;
    dragged->setLength(2.0);
    double position = 500.0;
    for (auto _ : state) {
        position += 0.013;
        TTime time(gSecondsDomain, position);
        snapper->snapTime(time, dragged, 0);
        benchmark::DoNotOptimize(time.value);
    }
    state.SetLabel("PSnapper::snapTime");
    dragged->release();
    snapper->release();
}

// The nearest of the edges to one time, with nothing else.
void plainLoopReference(benchmark::State& state) {
    std::vector<double> edges;
    for (int32 i = 0; i < kEdges; i++) edges.push_back(i * 0.37);
    double position = 500.0;
    for (auto _ : state) {
        position += 0.013;
        benchmark::DoNotOptimize(nearestOf(edges, position));
    }
    state.SetLabel("plain loop reference");
}

} // namespace

BENCHMARK(snapAgainstEdges);
BENCHMARK(plainLoopReference);

int main(int argc, char** argv) {
    TableReporter reporter;
    runForTable(reporter, &argc, argv);
    const double ours = reporter.figure("snapAgainstEdges");
    const double plain = reporter.figure("plainLoopReference");
    std::printf("%-26s %10s %10s %8s %12s\n", "snap", "ours ns", "plain ns", "x plain", "under 1 ms");
    std::printf("%-26s %10.1f %10.1f %8.2f %12s\n", "10^4 edges, mode 7, drag", ours, plain,
                plain > 0 ? ours / plain : 0.0, ours > 0 && ours < 1e6 ? "yes" : "NO");
    return 0;
}
