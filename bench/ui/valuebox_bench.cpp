// Speed of value boxes on a real X server (skipped without one; scripts/bench runs it under
// Xvfb): a panel of 500 value boxes with borders, arrows and value bars.
// - valueBoxOneChange: one box's value changes; the change message is delivered and the pending
//   paint dispatched, as the main loop does. The goal is well under 1 ms. The counter "drawn"
//   tells how many boxes painted for the change: 1, only the changed one.
// - valueBoxFullRedraw: the whole panel redrawn, as the window redraw measure times it.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/ui/window/windows/uwindowredrawmeasure.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int32 kBoxCount = 500;
constexpr int32 kColumns = 20;
constexpr int32 kBoxWidth = 60;
constexpr int32 kBoxHeight = 24;

// A value box that counts its paints.
class CountedValueBox : public UValueBox {
public:
    CountedValueBox(const FRect& frame, UValue* value)
        : UValueBox(URect(frame), UTextDisplay::kBorder | UValueBox::kValueBar, value, nullptr) {}
    bool draw(const URect& update) override {
        ++paints;
        return UValueBox::draw(update);
    }
    static inline int64 paints = 0;
};

int64 nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The seam on the display, the UI controller and one panel of value boxes.
class BoxPanel {
public:
    bool open() {
        if (!plat::open("")) return false;
        UpdateHandler::instance(true);
        scheme = new UScheme;
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
        const int32 rows = (kBoxCount + kColumns - 1) / kColumns;
        panel =
            new UPanel(URect(FRect(20, 20, 20 + kColumns * (kBoxWidth + 2), 20 + rows * (kBoxHeight + 2))), 0,
                       u"value boxes");
        for (int32 i = 0; i < kBoxCount; ++i) {
            const int32 x = (i % kColumns) * (kBoxWidth + 2), y = (i / kColumns) * (kBoxHeight + 2);
            auto* value = new UIntValue(0, 1000);
            value->setValue(i);
            values.push_back(value);
            panel->addSubView(new CountedValueBox(FRect(x, y, x + kBoxWidth, y + kBoxHeight), value));
        }
        if (!panel->open()) return false;
        pump(300);
        return true;
    }
    ~BoxPanel() {
        if (panel) panel->close();
        delete controller;
        for (UValue* v : values) v->release();
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        plat::close();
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

    UScheme* scheme = nullptr;
    UController* controller = nullptr;
    UPanel* panel = nullptr;
    std::vector<UIntValue*> values;
};

void valueBoxOneChange(benchmark::State& state) {
    BoxPanel session;
    if (!session.open()) {
        state.SkipWithError("no X display");
        return;
    }
    UController* ui = UController::instance();
    const bool wasSuspended = ui->suspendIdle(true);
    int32 index = 0;
    int64 drawn = 0;
    int64 changes = 0;
    for (auto _ : state) {
        UIntValue* value = session.values[size_t(index)];
        index = (index + 37) % kBoxCount;
        const int64 before = CountedValueBox::paints;
        const int64 begin = nanosecondsNow();
        value->setValue((value->getValue() + 1) % 1000);
        UpdateHandler::instance(true)->deliverDeferedChanges(value);
        ui->flushEvents();
        const int64 end = nanosecondsNow();
        state.SetIterationTime(double(end - begin) / 1e9);
        drawn += CountedValueBox::paints - before;
        ++changes;
    }
    ui->suspendIdle(wasSuspended);
    state.counters["drawn"] = changes ? double(drawn) / double(changes) : 0.0;
    state.SetLabel("one of 500 value boxes changes and repaints");
}

void valueBoxFullRedraw(benchmark::State& state) {
    BoxPanel session;
    if (!session.open()) {
        state.SkipWithError("no X display");
        return;
    }
    auto* measure = new UWindowRedrawMeasure;
    for (auto _ : state) {
        const int64 ns = measure->measure(session.panel->getWindowInterface());
        if (ns < 0) {
            state.SkipWithError("the window is not open");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
    measure->release();
    state.SetLabel("500 value boxes redrawn");
}

} // namespace

BENCHMARK(valueBoxOneChange)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(valueBoxFullRedraw)->Unit(benchmark::kMicrosecond)->UseManualTime();
