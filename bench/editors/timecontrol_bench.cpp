// Speed of time controls on a real X server (skipped without one; scripts/bench runs it under
// Xvfb): a panel of 500 value boxes and 100 time controls (timecode at 25 fps, with borders).
// - timeControlOneChange: one time control's value changes; the change message is delivered and
//   the pending paint dispatched, as the main loop does. The goal is under 1 ms. The counter
//   "drawn" tells how many controls painted for the change: 1, only the changed one.
// - timeControlFullRedraw: the whole panel redrawn, as the window redraw measure times it.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/editors/time/ttimecontrol.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/values/ttimevalue.h"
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

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int32 kBoxCount = 500;
constexpr int32 kTimeCount = 100;
constexpr int32 kColumns = 20;
constexpr int32 kBoxWidth = 60;
constexpr int32 kTimeColumns = 10;
constexpr int32 kTimeWidth = 120;
constexpr int32 kRowHeight = 24;

int64 paintsOfControls = 0;

// The controls, counting their paints.
class CountedTimeControl : public TTimeControl {
public:
    CountedTimeControl(const FRect& frame, UValue* value)
        : TTimeControl(URect(frame), UTextDisplay::kBorder | UTextDisplay::kNoTitle, value, nullptr) {}
    bool draw(const URect& update) override {
        ++paintsOfControls;
        return TTimeControl::draw(update);
    }
};

class CountedValueBox : public UValueBox {
public:
    CountedValueBox(const FRect& frame, UValue* value)
        : UValueBox(URect(frame), UTextDisplay::kBorder | UValueBox::kValueBar, value, nullptr) {}
    bool draw(const URect& update) override {
        ++paintsOfControls;
        return UValueBox::draw(update);
    }
};

int64 nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The seam on the display, the UI controller and one panel of both kinds of controls.
class ControlPanel {
public:
    bool open() {
        if (!plat::open("")) return false;
        UpdateHandler::instance(true);
        scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
        const int32 boxRows = (kBoxCount + kColumns - 1) / kColumns;
        const int32 timeRows = (kTimeCount + kTimeColumns - 1) / kTimeColumns;
        const int32 width = std::max(kColumns * (kBoxWidth + 2), kTimeColumns * (kTimeWidth + 2));
        panel = new UPanel(URect(FRect(20, 20, 20 + width, 20 + (boxRows + timeRows) * (kRowHeight + 2))), 0,
                           u"time controls");
        for (int32 i = 0; i < kBoxCount; ++i) {
            const int32 x = (i % kColumns) * (kBoxWidth + 2), y = (i / kColumns) * (kRowHeight + 2);
            auto* value = new UIntValue(0, 1000);
            value->setValue(i);
            boxValues.push_back(value);
            panel->addSubView(new CountedValueBox(FRect(x, y, x + kBoxWidth, y + kRowHeight), value));
        }
        const TTimeDomain frames(TTimeDomain::kFrames25, 0.0);
        for (int32 i = 0; i < kTimeCount; ++i) {
            const int32 x = (i % kTimeColumns) * (kTimeWidth + 2);
            const int32 y = (boxRows + i / kTimeColumns) * (kRowHeight + 2);
            auto* value = new TTimeValue(TTime(frames, 25.0 * 3600 + i * 37.0), false);
            value->setNoOffset(true);
            timeValues.push_back(value);
            panel->addSubView(new CountedTimeControl(FRect(x, y, x + kTimeWidth, y + kRowHeight), value));
        }
        if (!panel->open()) return false;
        pump(300);
        return true;
    }
    ~ControlPanel() {
        if (panel) panel->close();
        delete controller;
        for (UValue* v : boxValues) v->release();
        for (UValue* v : timeValues) v->release();
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        TTimeControl::releaseGlyphCache();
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
    std::vector<UIntValue*> boxValues;
    std::vector<TTimeValue*> timeValues;
};

void timeControlOneChange(benchmark::State& state) {
    ControlPanel session;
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
        TTimeValue* value = session.timeValues[size_t(index)];
        index = (index + 7) % kTimeCount;
        const int64 before = paintsOfControls;
        const int64 begin = nanosecondsNow();
        // One frame later.
        value->setValue(value->getTimeValue() + 1.0);
        UpdateHandler::instance(true)->deliverDeferedChanges(value);
        ui->flushEvents();
        const int64 end = nanosecondsNow();
        state.SetIterationTime(double(end - begin) / 1e9);
        drawn += paintsOfControls - before;
        ++changes;
    }
    ui->suspendIdle(wasSuspended);
    state.counters["drawn"] = changes ? double(drawn) / double(changes) : 0.0;
    state.SetLabel("one of 100 time controls among 500 value boxes changes and repaints");
}

void timeControlFullRedraw(benchmark::State& state) {
    ControlPanel session;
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
    state.SetLabel("500 value boxes and 100 time controls redrawn");
}

} // namespace

BENCHMARK(timeControlOneChange)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(timeControlFullRedraw)->Unit(benchmark::kMicrosecond)->UseManualTime();

BENCHMARK_MAIN();
