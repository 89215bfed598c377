// Speed of the row/column layout: one layout of a view with 1000 children, each of which is moved
// (the margins alternate, so every child gets a new frame through its own setSize). Goal: under
// 5 ms. The cases: a plain column that sizes itself to its content, a column that wraps its
// children into rows, and a row that clips and stretches them, in an open stand-in window so that
// the children count as shown. "Time" is one layout; "children/s" counts the children laid out.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <benchmark/benchmark.h>

namespace {

// A window that stands in for a platform window, so that the layout sees shown children.
class RowColumnBenchWindow : public UWindow {
public:
    RowColumnBenchWindow() : UWindow(URect(FRect(0, 0, 1920, 1080)), 0, u"bench") {}
    int32 getWindowType() const override { return 0; }

protected:
    bool createPlatformWindow() override { return true; }
};

void layoutChildren(benchmark::State& state, uint32 style, const FRect& frame, const char* label) {
    UpdateHandler::instance(true);
    auto* window = new RowColumnBenchWindow;
    window->open();
    const int32 count = int32(state.range(0));
    auto* view = new URowColumn(URect(frame), style);
    for (int32 i = 0; i < count; i++)
        view->addSubView(new UView(URect(FRect(0, 0, 20 + i % 7, 16)), nullptr));
    window->addSubView(view);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        view->setMargins(wide ? 4 : 2, wide ? 3 : 1, 2, 2);
    }
    state.counters["children/s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.SetLabel(label);
    window->removeSubView(view);
    view->release();
    window->release();
}

void plainColumn(benchmark::State& state) {
    layoutChildren(state, 0, FRect(0, 0, 100, 100), "column sized to its content");
}

void wrappedRows(benchmark::State& state) {
    layoutChildren(state, URowColumnLayout::kWordWrap, FRect(0, 0, 1900, 1000), "column wrapped into rows");
}

void clippedStretchedRow(benchmark::State& state) {
    layoutChildren(state,
                   URowColumnLayout::kHorizontal | URowColumnLayout::kClip |
                       URowColumnLayout::kStretchSpacing | URowColumnLayout::kStretchMargin,
                   FRect(0, 0, 1900, 40), "row clipped and stretched");
}

} // namespace

BENCHMARK(plainColumn)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(wrappedRows)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(clippedStretchedRow)->Arg(1000)->Unit(benchmark::kMicrosecond);
