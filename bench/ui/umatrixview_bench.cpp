// Speed of the matrix view on a real X server ($DISPLAY, e.g. an Xvfb; skipped without one): a
// view of 10,000 rows and four columns filling a 800 x 600 window, each cell showing a short
// text through its definition.
// - matrixFullRedraw: the whole window drawn again, as the window redraw measure does it.
// - matrixPageScroll: the vertical position moved by one page (wrapping at the end), the change
//   delivered and the uncovered rows painted.
// The goal is a step under 4 ms.
#include "bench/ui/controlpanel.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uvalue.h"

#include <string>

namespace {

constexpr int32 kMatrixBenchRows = 10000;
constexpr int32 kMatrixBenchWidth = 800;
constexpr int32 kMatrixBenchHeight = 600;

class BenchMatrixDef : public UMatrixDef {
public:
    bool getCellText(int32 column, int32 row, String& out) override {
        const std::string text = "Row " + std::to_string(row) + " / " + std::to_string(column);
        out = String(text.c_str());
        return true;
    }
};

bool openMatrix(benchpanel::ControlPanel& session, UMatrixView*& view) {
    return session.open(FRect(0, 0, kMatrixBenchWidth, kMatrixBenchHeight), [&](UPanel& panel) {
        auto* columns = new UColumnList(UColumnList::kSortColumns);
        for (const char16* title : {u"Name", u"Size", u"Type", u"Date"}) columns->addColumn(190, title, 40);
        view = new UMatrixView(URect(FRect(0, 0, kMatrixBenchWidth, kMatrixBenchHeight)),
                               UMatrixView::kMatrixVScroll | UMatrixView::kMatrixTitle |
                                   UMatrixView::kMatrixSelect | UMatrixView::kMatrixHLines |
                                   UMatrixView::kMatrixVLines,
                               new BenchMatrixDef, columns);
        view->setRowCount(kMatrixBenchRows);
        view->selectRow(3);
        panel.addSubView(view);
    });
}

void matrixFullRedraw(benchmark::State& state) {
    benchpanel::ControlPanel session;
    UMatrixView* view = nullptr;
    if (!openMatrix(session, view)) {
        state.SkipWithError("no X display");
        return;
    }
    session.timeFullRedraws(state);
    state.SetLabel("10,000 rows, 4 columns at 800 x 600");
}

void matrixPageScroll(benchmark::State& state) {
    benchpanel::ControlPanel session;
    UMatrixView* view = nullptr;
    if (!openMatrix(session, view)) {
        state.SkipWithError("no X display");
        return;
    }
    session.timeChanges(state, [&](int64) {
        UValue* value = view->getVScrollValue();
        const int32 unit = std::max(1, view->getVerticalUnit());
        const int32 page = std::max(1, view->getClipHeight() / unit);
        const int32 next = value->getValue() + page;
        value->setValue(next > value->getMax() ? 0 : next);
        return value;
    });
    state.counters.erase("drawn");
    state.SetLabel("one page of 10,000 rows, 4 columns at 800 x 600");
}

} // namespace

BENCHMARK(matrixFullRedraw)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(matrixPageScroll)->Unit(benchmark::kMicrosecond)->UseManualTime();
