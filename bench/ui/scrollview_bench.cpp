// Speed of scrolling on a real X server ($DISPLAY, e.g. an Xvfb with a 1920 x 1080 screen or
// larger; skipped without one): a scroll view filling a 1920 x 1080 window shows a client of
// 10,000 rows of 20 pixels, each row drawn only where the update asks.
// - scrollByPixelMove: one step of the vertical position by one row, as the wheel or a drag
//   gives it: the change is delivered, the view moves the drawn pixels and the uncovered strip
//   is painted. The goal is a step under 2 ms. The counter "rows" tells how many rows were drawn
//   per step (one or two for the strip).
// - scrollByFullRepaint: the same step with the view's repaint style, which repaints the whole
//   visible area instead (the reference).
#include "bench/ui/controlpanel.h"

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/scroll/uscrollview.h"

#include <algorithm>

namespace {

constexpr int32 kRows = 10000;
constexpr int32 kRowHeight = 20;
constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;

int64 rowsDrawn = 0;

// 10,000 rows in two alternating colours.
class BenchRows : public UView {
public:
    BenchRows(int32 width) : UView(URect(FRect(0, 0, width, kRows * kRowHeight)), u"rows") {}
    bool drawSubViews(const URect& update) override {
        UDrawPort port(this);
        const int32 first = std::max(0, update.rect.top / kRowHeight);
        const int32 last = std::min(kRows - 1, (update.rect.bottom - 1) / kRowHeight);
        for (int32 row = first; row <= last; row++) {
            port.setBrush(UBrush(UColor(row % 2 ? 0xFFE0E8F0u : 0xFFFFFFFFu)));
            port.fillRect(
                URect(FRect(update.rect.left, row * kRowHeight, update.rect.right, (row + 1) * kRowHeight)));
            ++rowsDrawn;
        }
        return true;
    }
};

bool openRows(benchpanel::ControlPanel& session, UScrollView::StyleBits style, UScrollView*& scroll) {
    return session.open(FRect(0, 0, kWidth, kHeight), [&](UPanel& panel) {
        const int32 bar = std::max(0, session.scheme->getMetric(UScheme::kScrollBarWidth));
        scroll = new UScrollView(URect(FRect(0, 0, kWidth, kHeight)), UScrollView::kVerticalBar | style,
                                 new BenchRows(kWidth - bar));
        panel.addSubView(scroll);
    });
}

void scrollSteps(benchmark::State& state, UScrollView::StyleBits style) {
    benchpanel::ControlPanel session;
    UScrollView* scroll = nullptr;
    if (!openRows(session, style, scroll)) {
        state.SkipWithError("no X display");
        return;
    }
    rowsDrawn = 0;
    session.timeChanges(state, [&](int64) {
        UValue* value = scroll->getVScrollValue();
        const int32 next = value->getValue() + kRowHeight;
        value->setValue(next > value->getMax() ? 0 : next);
        return value;
    });
    state.counters.erase("drawn"); // no counted controls here: the rows count themselves
    state.counters["rows"] = state.iterations() ? double(rowsDrawn) / double(state.iterations()) : 0.0;
}

void scrollByPixelMove(benchmark::State& state) {
    scrollSteps(state, 0);
    state.SetLabel("one row of 10,000 at 1920 x 1080, moving the drawn pixels");
}

void scrollByFullRepaint(benchmark::State& state) {
    scrollSteps(state, UScrollView::kRepaintOnScroll);
    state.SetLabel("one row of 10,000 at 1920 x 1080, repainting the view");
}

} // namespace

BENCHMARK(scrollByPixelMove)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(scrollByFullRepaint)->Unit(benchmark::kMicrosecond)->UseManualTime();
