// Speed of scrolling on a real X server ($DISPLAY, e.g. an Xvfb with a 1920 x 1080 screen or
// larger; skipped without one): a scroll view filling a 1920 x 1080 window shows a client of
// 10,000 rows of 20 pixels, each row drawn only where the update asks.
// - scrollByPixelMove: one step of the vertical position by one row, as the wheel or a drag
//   gives it: the change is delivered, the view moves the drawn pixels and the uncovered strip
//   is painted. The goal is a step under 2 ms. The counter "rows" tells how many rows were drawn
//   per step (one or two for the strip).
// - scrollByFullRepaint: the same step with the view's repaint style, which repaints the whole
//   visible area instead (the reference).
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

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

class BenchWindow : public UWindow {
public:
    BenchWindow() : UWindow(URect(FRect(0, 0, kWidth, kHeight)), 0, u"scrolling") {}
    int32 getWindowType() const override { return kDocument; }
};

int64 nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void pump(int32 ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    plat::Msg msg;
    while (std::chrono::steady_clock::now() < end)
        while (plat::peekMessage(msg, 0, 0, 0, plat::PM_REMOVE)) {
            plat::translateMessage(msg);
            plat::dispatchMessage(msg);
        }
}

void scrollSteps(benchmark::State& state, UScrollView::StyleBits extraStyle) {
    if (!plat::open("")) {
        state.SkipWithError("no X display");
        return;
    }
    UpdateHandler::instance(true);
    auto* scheme = new UScheme;
    UScheme::setDefaultScheme(scheme);
    auto* controller = new UController(1);
    auto* window = new BenchWindow;
    const int32 bar = std::max(0, scheme->getMetric(UScheme::kScrollBarWidth));
    auto* scroll = new UScrollView(URect(FRect(0, 0, kWidth, kHeight)),
                                   UScrollView::kVerticalBar | extraStyle, new BenchRows(kWidth - bar));
    scroll->setAttach(UView::kAttachAll);
    window->addSubView(scroll);
    // An open window holds itself; the benchmark keeps a reference of its own.
    if (!window->open()) {
        state.SkipWithError("the window did not open");
        window->release();
    } else {
        window->addRef();
        pump(300);
        UValue* value = scroll->getVScrollValue();
        const bool wasSuspended = controller->suspendIdle(true);
        int64 steps = 0;
        rowsDrawn = 0;
        for (auto _ : state) {
            const int64 begin = nanosecondsNow();
            int32 next = value->getValue() + kRowHeight;
            if (next > value->getMax()) next = 0;
            value->setValue(next);
            UpdateHandler::instance(true)->deliverDeferedChanges(value);
            controller->flushEvents();
            state.SetIterationTime(double(nanosecondsNow() - begin) / 1e9);
            ++steps;
        }
        controller->suspendIdle(wasSuspended);
        state.counters["rows"] = steps ? double(rowsDrawn) / double(steps) : 0.0;
        window->close();
        window->release();
    }
    delete controller;
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
    plat::close();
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
