// Cost of one move of a size manipulator that sizes the selection: every band follows the
// pointer with its distance (sizeMoveBands/N), or all go to one position while "Common
// Position" is held (sizeMoveBandsCommon/N), for N selected objects. The viewer is in no window,
// so the figure is the manipulator's and the bands' own work without drawing.
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gsizemanipulator.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/win/urect.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class BandBox : public CmObject {
public:
    explicit BandBox(const FRect& rect) : rect(rect) {}
    CmObject* clone() const override { return new BandBox(rect); }
    FRect rect;
};

class BandViewer : public GViewer {
public:
    explicit BandViewer(int32 count) : GViewer(URect(FRect(0, 0, 2000, 20 * count + 20))) {
        for (int32 i = 0; i < count; ++i)
            boxes.push_back(new BandBox(FRect(100, 10 + 20 * i, 200 + i % 50, 25 + 20 * i)));
        for (BandBox* box : boxes) getSelection()->add(box);
    }
    ~BandViewer() override {
        for (BandBox* box : boxes) box->release();
    }
    bool getObjectRect(CmObject* object, URect& rect) override {
        rect.rect = static_cast<BandBox*>(object)->rect;
        return true;
    }
    std::vector<BandBox*> boxes;
};

// Lets the benchmark drive the passes of the loop.
class BenchSizeManipulator : public GSizeManipulator {
public:
    using GSizeManipulator::GSizeManipulator;
    using GSizeManipulator::makeBands;
    using GSizeManipulator::moveBands;
};

void runMoves(benchmark::State& state, bool common) {
    const int32 count = static_cast<int32>(state.range(0));
    auto* viewer = new BandViewer(count);
    {
        BenchSizeManipulator sizing(viewer, UPoint(199, 15),
                                    GSizeManipulator::kRightEdge | GSizeManipulator::kSizeSelection,
                                    viewer->boxes[0]->rect, FRect(0, 0, 2000, 1000), viewer->boxes[0]);
        sizing.makeBands();
        int32 x = 200;
        for (auto _ : state) {
            x = x >= 900 ? 200 : x + 1;
            sizing.moveBands(x, 15, common);
        }
        benchmark::DoNotOptimize(sizing.countBands());
    }
    viewer->release();
}

void sizeMoveBands(benchmark::State& state) {
    runMoves(state, false);
}

void sizeMoveBandsCommon(benchmark::State& state) {
    runMoves(state, true);
}

BENCHMARK(sizeMoveBands)->Arg(200);
BENCHMARK(sizeMoveBandsCommon)->Arg(200);

} // namespace
